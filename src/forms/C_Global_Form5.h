#pragma once

#include <QDialog>
#include <memory>

class QBoxLayout;
class QFrame;

namespace Ui {
class F_Global_Form5;
}

// The root window of the host's screens: a white tool-bar band across the top (ToolBar1
// holds the buttons of the descendants) and the client area below it. A fixed-size frame;
// the descendants make it resizable.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    QWidget *ToolBar1() const;
    QFrame *Panel_ToolBar() const;

    // Moves the widgets of a descendant's tool-bar holder (a widget of its layout whose
    // layout lists the buttons in order) to the end of ToolBar1; the holder is hidden.
    void appendToolBarItems(QWidget *holder);
    // The client area below the tool bar: a descendant's layout root goes here.
    QBoxLayout *clientLayout() const;
    void setClientWidget(QWidget *widget, int stretch = 1);

private:
    std::unique_ptr<Ui::F_Global_Form5> ui;
};
