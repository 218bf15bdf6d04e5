#pragma once

#include "C_Form5.h"

#include <memory>

class QPrintDialog;
class QToolButton;

namespace norva::ui {
class DataGrid;
}

namespace Ui {
class F_Consult_Form5;
}

// The base of consultation screens: the consultation buttons, and the re-sorting of a grid's
// query by a click on a column title.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);
    ~TF_Consult_Form5() override;

    QToolButton *B_Localiza() const;
    QToolButton *b_detalhe() const;
    QToolButton *b_imprime() const;
    QToolButton *b_grafico() const;
    // Created on first use; the base's code does not use it.
    QPrintDialog *PrintDialog1();

    // Re-sorts the grid's query by the clicked column (ascending, through the marker lines)
    // and re-opens it; the wait cursor shows meanwhile.
    virtual void CliqueTitulo(norva::ui::DataGrid *grid, int column);
    // Takes the focus from the focused control, so that its exit handling runs (a value
    // being typed is committed).
    virtual void B_LocalizaClick(QObject *sender);

    // Binds a grid's title clicks to CliqueTitulo through the routing point.
    void bindTitleClick(norva::ui::DataGrid *grid);

private:
    std::unique_ptr<Ui::F_Consult_Form5> ui;
    QWidget *m_layoutRoot = nullptr;
    QPrintDialog *m_printDialog = nullptr;
};
