/*
 * Builds the root frame from its designer layout, with white window text and a fixed 398×210 size
 * that descendants undo. appendToolBarItems moves a descendant's buttons, in order, into
 * ToolBar1Layout ahead of its last item.
 */
#include "C_Global_Form5.h"

#include "ui_C_Global_Form5.h"

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::F_Global_Form5>())
{
    ui->setupUi(this);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFixedSize(398, 210);
}

TF_Global_Form5::~TF_Global_Form5() = default;

QWidget *TF_Global_Form5::ToolBar1() const
{
    return ui->ToolBar1;
}

QFrame *TF_Global_Form5::Panel_ToolBar() const
{
    return ui->Panel_ToolBar;
}

void TF_Global_Form5::appendToolBarItems(QWidget *holder)
{
    if (!holder || !holder->layout())
        return;
    QLayout *from = holder->layout();
    QHBoxLayout *to = ui->ToolBar1Layout;
    // Before the trailing stretch.
    int at = to->count() - 1;
    while (from->count() > 0) {
        // Taking index 0 each time keeps the holder's button order.
        QLayoutItem *item = from->takeAt(0);
        if (QWidget *w = item->widget()) {
            to->insertWidget(at++, w);
            delete item; // the item only, the widget moved
        } else {
            delete item; // spacers of the holder have no meaning in the tool bar
        }
    }
    holder->hide();
}

QBoxLayout *TF_Global_Form5::clientLayout() const
{
    return ui->ClientLayout;
}

void TF_Global_Form5::setClientWidget(QWidget *widget, int stretch)
{
    ui->ClientLayout->addWidget(widget, stretch);
}
