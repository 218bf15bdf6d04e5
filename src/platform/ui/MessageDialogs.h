#pragma once

#include <QFlags>
#include <QString>

class QWidget;

namespace norva::ui {

enum class MessageType { Warning, Error, Information, Confirmation, Custom };

enum class MessageButton {
    None = 0,
    Ok = 0x01,
    Cancel = 0x02,
    Yes = 0x04,
    No = 0x08,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

// The module's captions (".:: Advertência ::." for warnings) and Portuguese button texts.
QString messageCaption(MessageType type);
QString messageButtonText(MessageButton button);

// A modal message box in the module's style; returns the button pressed (Cancel, No or the
// only button when the box is closed otherwise). The first button is the default one.
// An empty caption takes the caption of the type.
MessageButton messageDialog(const QString &text, MessageType type, MessageButtons buttons,
                            QWidget *parent = nullptr, const QString &caption = QString());

// The user warnings of the module: warning type, one "OK" button.
void showWarning(const QString &text, QWidget *parent = nullptr);
void showError(const QString &text, QWidget *parent = nullptr);
void showInformation(const QString &text, QWidget *parent = nullptr);
// "&Sim" / "&Não"; true for "&Sim".
bool confirm(const QString &text, QWidget *parent = nullptr);

} // namespace norva::ui
