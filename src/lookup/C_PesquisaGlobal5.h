#pragma once

#include "PesquisaSql.h"

#include <QDialog>
#include <QVariant>
#include <memory>

class QAction;
class QMenu;

namespace norva::db {
class Query;
}

namespace Ui {
class F_PesquisaGlobal5;
}

// The lookup dialog through which the report's code fields are filled: the caller's query in a
// read-only grid, narrowed by a word on a chosen column, ordered by a click on a column title;
// the value of one column of the confirmed row comes back.
//
//   QVariant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
//   if (!v.isNull()) ...   // Null: cancelled
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Shows the dialog modally over SQL and returns column ResultField (1-based) of the
    // confirmed row, or Null when cancelled. DefaultField and DefaultOperator are 1-based
    // positions in the column and operator lists; OrderField orders the first opening.
    // A query the database refuses raises its error; the dialog is then not shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    // Comparison text of a search: operator and the value as an SQL literal.
    static QString Predicado(const QString &operador, const QString &valor);

    norva::db::Query *Query() const { return m_query; }
    int Tag() const { return m_tag; }

    // The search of the search panel (B_Localiza, F3, Enter in the search box).
    void B_LocalizaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void localizar(bool fromWordBox);
    void cliqueTitulo(int column);
    void queryAfterOpen();

    std::unique_ptr<Ui::F_PesquisaGlobal5> ui;
    norva::db::Query *m_query = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QMenu *m_popupMenu2 = nullptr;
    QAction *m_localizar1 = nullptr;
    QString m_callerSql;
    int m_tag = 0;
};
