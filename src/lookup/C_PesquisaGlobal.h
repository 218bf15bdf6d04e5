#pragma once

#include <QDialog>
#include <QVariant>
#include <memory>
#include <vector>

class QAction;
class QMenu;

namespace norva::db {
class Query;
}

namespace Ui {
class F_PesquisaGlobal;
}

// The first generation of the lookup dialog. The caller writes the query text into Query
// itself, with a parameter WordSearch in its condition when searching is wanted:
//
//   F_PesquisaGlobal->Query()->setSqlText("SELECT ... WHERE UPPER(DESCRICAO) LIKE :WordSearch");
//   F_PesquisaGlobal->ResultField = 1;
//   F_PesquisaGlobal->WordSearch = true;
//   QVariant v = F_PesquisaGlobal->Open();          // Null: cancelled
//   QVariant other = F_PesquisaGlobal->GetResults(2); // any column of the confirmed row
class TF_PesquisaGlobal : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    int ResultField = 1;     // 1-based column returned by Open
    bool WordSearch = false; // search panel shown, parameter WordSearch set by the search

    QVariant Open();
    // Column index (1-based) of the last confirmed row; Null when out of range.
    QVariant GetResults(int index) const;

    norva::db::Query *Query() const { return m_query; }

    // The search: the parameter WordSearch from the word and the search mode, query re-opened.
    void B_PesquisaClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setWordParameter();
    void cliqueTitulo(int column);

    std::unique_ptr<Ui::F_PesquisaGlobal> ui;
    norva::db::Query *m_query = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QAction *m_pesquisar1 = nullptr;
    std::vector<QVariant> m_results;
};
