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
class F_PesquisaGlobal2;
}

// The second generation of the lookup dialog: the caller's query in a read-only grid, narrowed
// by a word on a chosen column ("Contendo" first in the operator list), ordered by a click on
// a column title. A single row found stays on screen; the row identifier column is shown.
//
//   QVariant v = F_PesquisaGlobal2->Open(sql, 1, 2, 1, pgWordSearch);   // 1 = "Contendo"
//   if (!v.isNull()) ...   // Null: cancelled
class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Shows the dialog modally over SQL and returns column ResultField (1-based) of the
    // confirmed row, or Null when cancelled. DefaultField and DefaultOperator are 1-based
    // positions in the column and operator lists; OrderField orders the first opening.
    // A query the database refuses raises its error; the dialog is then not shown.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    // Comparison text of a search: operator and the value as an SQL literal.
    static QString Predicado(const QString &operador, const QString &valor);

    norva::db::Query *Query() const { return m_query; }
    int Tag() const { return m_tag; }

    // The search of the search panel (B_Pesquisa, F3, Enter in the search box).
    void B_PesquisaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void localizar(bool fromWordBox);
    void cliqueTitulo(int column);
    void queryAfterOpen();

    std::unique_ptr<Ui::F_PesquisaGlobal2> ui;
    norva::db::Query *m_query = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QMenu *m_popupMenu2 = nullptr;
    QAction *m_localizar1 = nullptr;
    QString m_callerSql;
    int m_tag = 0;
};
