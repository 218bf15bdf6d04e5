#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

// Acts on a dialog while its modal loop runs: the action starts once the dialog is the active
// modal window. A dialog the action leaves open is cancelled after a while, so that a broken
// expectation fails the test instead of hanging it.
inline void whenShown(QDialog *dialog, std::function<void()> action, bool *leftOpen = nullptr)
{
    auto *timer = new QTimer(dialog); // never outlives the dialog, also when it is not shown
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, action = std::move(action), leftOpen] {
        if (!dialog->isVisible() || QApplication::activeModalWidget() != dialog)
            return;
        timer->stop();
        timer->deleteLater();
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
        action();
        QPointer<QDialog> guard(dialog);
        QTimer::singleShot(3000, [guard, leftOpen] {
            if (guard && guard->isVisible()) {
                if (leftOpen)
                    *leftOpen = true;
                guard->reject();
            }
        });
    });
    timer->start();
}

// Answers the next message box (a modal window other than the dialog) and keeps its text.
inline void answerNextMessage(QWidget *owner, QString *text)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, owner, text] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == owner || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (text) {
            QStringList parts;
            for (const QLabel *l : modal->findChildren<QLabel *>())
                parts << l->text();
            *text = parts.join(u'\n');
        }
        if (auto *d = qobject_cast<QDialog *>(modal))
            d->accept();
        else
            modal->close();
    });
    timer->start();
}

// Types a word over the selected text of the search box and presses Enter there.
inline void typeAndSearch(QLineEdit *word, const QString &text)
{
    word->setFocus();
    word->selectAll();
    bool typeable = true;
    for (QChar c : text)
        typeable = typeable && c.unicode() >= 32 && c.unicode() < 127;
    if (!typeable)
        word->insert(text); // accents and line breaks arrive pasted, not typed key by key
    else
        QTest::keyClicks(word, text.isEmpty() ? QString() : text);
    if (text.isEmpty())
        QTest::keyClick(word, Qt::Key_Delete);
    QTest::keyClick(word, Qt::Key_Return);
}

// Every row of a view's column as displayed (fetching the rest of the rows first).
inline QStringList columnTexts(QAbstractItemView *view, int column)
{
    QAbstractItemModel *m = view->model();
    while (m->canFetchMore(QModelIndex()))
        m->fetchMore(QModelIndex());
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

// A click on a column title of a table view, as the user does it.
inline void clickTitle(QHeaderView *header, int section)
{
    const int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}
