#pragma once

#include "C_Global_Form5.h"

#include <QChar>
#include <memory>
#include <utility>

class QAction;
class QMenu;
class QToolButton;

namespace Ui {
class F_Single_Form5;
}

// The base of ordinary screens: the close button "&Sair" (Esc runs whatever handler B_Sair
// carries, a descendant's replacement included), Enter moving to the next control (in a grid
// to the next column, in a memo a line break), resizable.
//
// Handlers run through the module's routing point. FormCreate runs once the window is fully
// built: create<T>() runs it right away, otherwise the first show does.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    // Builds a window of class T and runs its creation handler.
    template <class T, class... Args>
    static std::unique_ptr<T> create(Args &&...args)
    {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        form->runFormCreate();
        return form;
    }
    void runFormCreate();

    QToolButton *B_Sair() const;
    QAction *Sair1() const;
    QMenu *PopupMenu3() const { return m_popupMenu3; }

    // Handlers (a descendant's handler of the same name calls the base one first).
    virtual void B_SairClick(QObject *sender);
    virtual void FormCreate(QObject *sender);
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void Sair1Click(QObject *sender);
    virtual void FormShow(QObject *sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::F_Single_Form5> ui;
    QWidget *m_layoutRoot = nullptr;
    QMenu *m_popupMenu3 = nullptr;
    bool m_created = false;
};
