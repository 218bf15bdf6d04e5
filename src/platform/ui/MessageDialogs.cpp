/*
 * Shows modal message boxes with the module's Portuguese captions and button texts, and maps the
 * pressed button back to a MessageButton. messageDialog builds the box from a type and a set of
 * button flags; showWarning, showError, showInformation and confirm each call it with fixed flags.
 */
#include "MessageDialogs.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <map>

namespace norva::ui {

// Custom has no caption of its own: with an empty caption argument its box has an empty title.
QString messageCaption(MessageType type)
{
    switch (type) {
    case MessageType::Warning:
        return QStringLiteral(".:: Advertência ::.");
    case MessageType::Error:
        return QStringLiteral(".:: Erro ::.");
    case MessageType::Information:
        return QStringLiteral(".:: Informação ::.");
    case MessageType::Confirmation:
        return QStringLiteral(".:: Confirmação ::.");
    case MessageType::Custom:
        break;
    }
    return QString();
}

// The ampersand marks the mnemonic letter; None gives an empty text.
QString messageButtonText(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
        return QStringLiteral("OK");
    case MessageButton::Cancel:
        return QStringLiteral("&Cancelar");
    case MessageButton::Yes:
        return QStringLiteral("&Sim");
    case MessageButton::No:
        return QStringLiteral("&Não");
    case MessageButton::Abort:
        return QStringLiteral("&Abortar");
    case MessageButton::Retry:
        return QStringLiteral("&Repetir");
    case MessageButton::Ignore:
        return QStringLiteral("&Ignorar");
    case MessageButton::None:
        break;
    }
    return QString();
}

MessageButton messageDialog(const QString &text, MessageType type, MessageButtons buttons,
                            QWidget *parent, const QString &caption)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageDialog"));
    box.setWindowTitle(caption.isEmpty() ? messageCaption(type) : caption);
    box.setText(text);
    switch (type) {
    case MessageType::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageType::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageType::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageType::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageType::Custom:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // An empty flag set still shows one OK button, so the box can always be closed by a button.
    if (!buttons)
        buttons = MessageButton::Ok;

    // Buttons are added in this fixed order whatever order the flags were combined in, so the
    // first set flag here becomes the default button; for Yes|No, Yes is the default.
    static const std::pair<MessageButton, QMessageBox::ButtonRole> order[] = {
        {MessageButton::Yes, QMessageBox::YesRole},       {MessageButton::No, QMessageBox::NoRole},
        {MessageButton::Ok, QMessageBox::AcceptRole},     {MessageButton::Cancel, QMessageBox::RejectRole},
        {MessageButton::Abort, QMessageBox::RejectRole},  {MessageButton::Retry, QMessageBox::AcceptRole},
        {MessageButton::Ignore, QMessageBox::AcceptRole},
    };
    std::map<QAbstractButton *, MessageButton> which;
    QPushButton *first = nullptr;
    QPushButton *escape = nullptr;
    MessageButton escapeResult = MessageButton::None;
    for (const auto &[button, role] : order) {
        if (!buttons.testFlag(button))
            continue;
        QPushButton *b = box.addButton(messageButtonText(button), role);
        which[b] = button;
        if (!first)
            first = b;
        // Cancel always takes the escape role; No takes it only when nothing holds it yet. Cancel
        // comes after No in the order, so with Yes|No|Cancel the escape button is Cancel.
        if (button == MessageButton::Cancel || (button == MessageButton::No && !escape)) {
            escape = b;
            escapeResult = button;
        }
    }
    box.setDefaultButton(first);
    // A lone button doubles as the escape button; with two or more and neither Cancel nor No, as
    // with Ok|Retry, there is none and escapeResult stays None.
    if (!escape && which.size() == 1) {
        escape = first;
        escapeResult = which.begin()->second;
    }
    if (escape)
        box.setEscapeButton(escape);
    box.exec();
    // A close that hit no mapped button returns escapeResult.
    const auto it = which.find(box.clickedButton());
    return it != which.end() ? it->second : escapeResult;
}

void showWarning(const QString &text, QWidget *parent)
{
    messageDialog(text, MessageType::Warning, MessageButton::Ok, parent);
}

void showError(const QString &text, QWidget *parent)
{
    messageDialog(text, MessageType::Error, MessageButton::Ok, parent);
}

void showInformation(const QString &text, QWidget *parent)
{
    messageDialog(text, MessageType::Information, MessageButton::Ok, parent);
}

bool confirm(const QString &text, QWidget *parent)
{
    // Closing the box counts as No, the escape button, so it returns false.
    return messageDialog(text, MessageType::Confirmation, MessageButton::Yes | MessageButton::No, parent)
           == MessageButton::Yes;
}

} // namespace norva::ui
