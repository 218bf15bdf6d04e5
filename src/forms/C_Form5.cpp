/*
 * Implements the base for ordinary windows: a resizable frame with black text, a close button, and
 * a Sair1 action reached by shortcut or by right-click menu. An application-wide event filter
 * sends each key meant for this window to FormKeyPress as a character; a handler that clears the
 * character consumes the key. FormCreate runs once, guarded by m_created, either from create<T>()
 * or from the first programmatic show. FormShow follows every programmatic show.
 */
#include "C_Form5.h"

#include "platform/ui/Application.h"
#include "ui_C_Form5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

using norva::ui::Application;

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent), ui(std::make_unique<Ui::F_Single_Form5>())
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    m_layoutRoot = new QWidget(this);
    ui->setupUi(m_layoutRoot);
    appendToolBarItems(ui->SingleToolBarItems);
    m_layoutRoot->hide();

    // Replaces all of the window's flags, so this is a plain window with no maximize button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // Together with the next line, this undoes the fixed size that TF_Global_Form5 sets.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    // The action must belong to the window for its shortcut to fire, and the window context limits
    // it to this window.
    addAction(ui->Sair1);
    ui->Sair1->setShortcutContext(Qt::WindowShortcut);
    m_popupMenu3 = new QMenu(this);
    m_popupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    m_popupMenu3->addAction(ui->Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popupMenu3->popup(mapToGlobal(pos)); });

    Application::bind(ui->B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(ui->B_Sair); });
    Application::bind(ui->Sair1, &QAction::triggered, this, [this] { Sair1Click(ui->Sair1); });

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Paired with the installation in the constructor.
    qApp->removeEventFilter(this);
}

QToolButton *TF_Single_Form5::B_Sair() const
{
    return ui->B_Sair;
}

QAction *TF_Single_Form5::Sair1() const
{
    return ui->Sair1;
}

void TF_Single_Form5::runFormCreate()
{
    // Stops a second run when create<T>() has already called this and the window is then shown.
    if (m_created)
        return;
    m_created = true;
    Application::runHandler(this, [this] { FormCreate(this); });
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::FormCreate(QObject *)
{
    // Lets the messages already queued (the window's own set-up) run before the
    // descendant's creation work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &key)
{
    // Return and Enter both reach this point as character 13, set by eventFilter.
    if (key != QChar(13))
        return;
    QWidget *focused = QApplication::focusWidget();
    // A focus widget in another window counts as none, so the key falls through to moving focus.
    if (focused && focused->window() != this)
        focused = nullptr;
    if (qobject_cast<QTextEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return; // a line break
    if (auto *grid = qobject_cast<QTableView *>(focused)) {
        // The key goes on to the grid; the selected column moves right, wrapping.
        QAbstractItemModel *model = grid->model();
        const QModelIndex current = grid->currentIndex();
        if (model && current.isValid() && model->columnCount() > 0) {
            // With 5 columns, column 4 wraps to 0 and column 2 moves to 3.
            const int next = current.column() >= model->columnCount() - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(model->index(current.row(), next));
        }
        return;
    }
    // Clearing the key makes eventFilter return true, so the control never receives the Enter.
    key = QChar();
    focusNextChild();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // Clicking emits the button's signal, so Sair1 runs whatever handler is bound to B_Sair.
    ui->B_Sair->click();
}

void TF_Single_Form5::FormShow(QObject *) {}

bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on the application, the filter sees events for every object in every window.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != this)
        return false;
    // Only the first delivery: a key the control ignores travels on to its parents.
    QWidget *focused = QApplication::focusWidget();
    // With no focus widget, only events addressed to the window itself are handled.
    if (focused ? target != focused : target != this)
        return false;
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    QChar key;
    // Other keys pass on their first typed character, and keys with no text are not handled.
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (!keyEvent->text().isEmpty())
        key = keyEvent->text().front();
    else
        return false;
    Application::runHandler(this, [&] { FormKeyPress(this, key); });
    return key.isNull();
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and run
    // no handlers.
    if (event->spontaneous())
        return;
    runFormCreate();
    Application::runHandler(this, [this] { FormShow(this); });
}
