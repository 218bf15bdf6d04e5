/*
 * Implements a single-line numeric edit. Free functions read a text as a number and write it back
 * in fixed or grouped form, and TNumEdit calls them with the locale's separators. A key press
 * passes through characterOf, then the optional key handler, then FilterKey, ToggleSign,
 * PlaceDecimalSeparator and LimitDecimals. These steps share the pending character through g_key,
 * and any step swallows the key by clearing it; a character that survives is applied by applyKey.
 * Focus in rewrites the text into fixed form and selects it, focus out runs CheckRange, and an
 * unfocused control paints paintedText instead of its own text.
 */
#include "NumEdit.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>
#include <limits>

namespace norva::numedit {

double textToValue(QStringView text, QChar decimalSeparator)
{
    QString digits = QStringLiteral("0");
    bool separator = false;
    for (const QChar ch : text) {
        if (ch == decimalSeparator) {
            if (!separator) {
                digits += QLatin1Char('.');
                separator = true;
            }
        } else if (ch >= u'0' && ch <= u'9') {
            digits += ch;
        }
    }
    // A text ending in the separator, such as "12,", yields "012." here and is completed to
    // "012.0".
    if (digits.endsWith(u'.'))
        digits += QLatin1Char('0');
    // More digits than a double holds (a pasted text) read as the largest number rather than
    // infinity, which no query could bind and no form could show.
    const double value = std::min(digits.toDouble(), std::numeric_limits<double>::max());
    // Only a text without a single digit or separator leaves digits at "0" and is never negated.
    // The sign is taken from the first character alone, so "12-3" stays positive.
    const bool isZeroText = digits == QLatin1String("0");
    if (!isZeroText && !text.isEmpty() && text.front() == u'-')
        return -value;
    return value;
}

// Rounds before formatting so that halves go away from zero. For example, 0.125 with 2 decimals
// scales to 12.5, rounds to 13 and is written "0.13".
QString fixedForm(double value, int decimals, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = std::clamp(decimals, 0, 255);
    double rounded = value;
    // Scaling is done only for up to 15 decimals and while the scaled value stays below 9e15,
    // where a double still holds every integer; beyond that the value is formatted without this
    // rounding.
    if (decimals <= 15) {
        const double scale = std::pow(10.0, decimals);
        const double scaled = value * scale;
        if (std::isfinite(scaled) && std::fabs(scaled) < 9.0e15)
            rounded = std::round(scaled) / scale; // half away from zero
    }
    QString s = QString::number(rounded, 'f', decimals);
    // A value that rounds to zero is written without a sign.
    if (s.startsWith(u'-')) {
        bool allZero = true;
        for (const QChar c : QStringView(s).mid(1))
            if (c != u'0' && c != u'.')
                allZero = false;
        if (allZero)
            s.remove(0, 1);
    }
    if (decimalSeparator != u'.')
        s.replace(u'.', decimalSeparator);
    return s;
}

// Groups only the digits between the sign and the decimal separator, counting from the right. With
// ',' as decimal and '.' as group separator, "-1234567,89" has the 7-digit integer "1234567",
// which gets a separator before positions 1 and 4, giving "-1.234.567,89".
QString numberForm(double value, int decimals, QChar decimalSeparator, QChar groupSeparator)
{
    const QString fixed = fixedForm(value, decimals, decimalSeparator);
    const qsizetype start = fixed.startsWith(u'-') ? 1 : 0;
    // With 0 decimals the fixed form has no separator, so the integer digits run to the end of the
    // text.
    qsizetype end = decimals > 0 ? fixed.lastIndexOf(decimalSeparator) : fixed.size();
    if (end < 0)
        end = fixed.size();
    QString grouped;
    const QStringView integer = QStringView(fixed).mid(start, end - start);
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += integer[i];
    }
    return fixed.left(start) + grouped + fixed.mid(end);
}

// Falls back to '.' here, and to ',' for the group separator, when the locale gives an empty
// string.
QChar regionalDecimalSeparator()
{
    const QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QChar(u'.') : s.front();
}

QChar regionalGroupSeparator()
{
    const QString s = QLocale().groupSeparator();
    return s.isEmpty() ? QChar(u',') : s.front();
}

} // namespace norva::numedit

using namespace norva::numedit;

namespace {

// The character being filtered: one for the whole unit, the filter runs on the
// user-interface thread only.
QChar g_key;

// Control characters as characterOf produces them: Ctrl plus a letter maps to the letter's
// position in the alphabet (C is 3, V is 22, X is 24), and Backspace maps to 8.
constexpr char16_t ctrlC = 3, keyBackspace = 8, ctrlV = 22, ctrlX = 24;

// taRightJustify and any unlisted value fall through to right alignment.
Qt::Alignment qtAlignment(TNumEdit::TAlignment a)
{
    switch (a) {
    case TNumEdit::taLeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TNumEdit::taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TNumEdit::taRightJustify:
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// The character a key press types, as the edit's character handling sees it; null for keys
// that type nothing (navigation, function keys) and for Enter, Esc and Tab, which belong to
// the window.
QChar characterOf(const QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Tab
        || key == Qt::Key_Backtab)
        return QChar();
    if (key == Qt::Key_Backspace)
        return QChar(keyBackspace);
    // Ctrl with a letter becomes its control character; any other Ctrl combination types nothing
    // and is left to QLineEdit.
    if (e->modifiers() & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return QChar();
    }
    const QString text = e->text();
    if (text.isEmpty() || !text.front().isPrint())
        return QChar();
    return text.front();
}

} // namespace

// Starts out showing zero in fixed form with the default 2 decimals, for example "0.00".
TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(qtAlignment(m_alignment));
    setText(fixedForm(0, m_decimals, regionalDecimalSeparator()));
}

TNumEdit::~TNumEdit() = default;

double TNumEdit::TextToValue(const QString &text)
{
    return textToValue(text, regionalDecimalSeparator());
}

void TNumEdit::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment));
    if (hasFocus())
        selectAll();
    update();
}

// Reads the value before changing the precision so the text is rewritten at the new precision. For
// example, 1.25 with 1 decimal becomes "1.3". Unlike the other setters it reformats even when the
// count is unchanged.
void TNumEdit::setDecimals(int decimals)
{
    const double v = Value();
    m_decimals = std::clamp(decimals, 0, 255);
    setText(fixedForm(v, m_decimals, regionalDecimalSeparator()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    // A new control in a form designer carries its name as its text.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return TextToValue(text());
}

void TNumEdit::setValue(double value)
{
    setText(fixedForm(value, m_decimals, regionalDecimalSeparator()));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::paintedText() const
{
    const double v = Value();
    return m_showSeparator ? numberForm(v, m_decimals, regionalDecimalSeparator(), regionalGroupSeparator())
                           : fixedForm(v, m_decimals, regionalDecimalSeparator());
}

QColor TNumEdit::grayTextColor()
{
    return QColor(0x6D, 0x6D, 0x6D);
}

void TNumEdit::messageBeep()
{
    emit beeped();
    QApplication::beep();
}

// The caret position when nothing is selected, otherwise the left end of the selection.
int TNumEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::wholeTextSelected() const
{
    // An empty text counts as wholly selected.
    return selectedText().size() == text().size();
}

// Measures the whole candidate text against the contents rectangle minus the text margins.
bool TNumEdit::fitsWidth(const QString &candidate) const
{
    // The edit does not scroll horizontally: only what fits in the visible width can be typed.
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    const int room = r.width() - m.left() - m.right() - 4;
    return fontMetrics().horizontalAdvance(candidate) <= room;
}

// Keys that type no character reach QLineEdit unchanged. Character keys are accepted here and
// never reach QLineEdit's own typing; any step below can clear g_key to swallow the key.
void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    QChar key = characterOf(event);
    if (key.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // The handler gets key by reference, so a change it makes is what the filter then sees.
    if (m_onKeyPress)
        norva::ui::Application::runHandler(this, [&] { m_onKeyPress(this, key); });
    g_key = key;
    if (!g_key.isNull())
        FilterKey();
    if (g_key == u'-')
        ToggleSign();
    if (!g_key.isNull() && g_key == regionalDecimalSeparator())
        PlaceDecimalSeparator();
    if (!g_key.isNull())
        LimitDecimals();
    const QChar result = g_key;
    g_key = QChar();
    if (!result.isNull())
        applyKey(result);
}

// Both ',' and '.' become the locale's separator, so either key types the decimal point.
void TNumEdit::FilterKey()
{
    const QChar dec = regionalDecimalSeparator();
    if (g_key == u',' || g_key == u'.')
        g_key = dec;
    const char16_t k = g_key.unicode();
    bool allowed = k == ctrlC || k == keyBackspace || k == ctrlV || k == ctrlX || k == u',' || k == u'-'
                   || k == u'.' || (k >= u'0' && k <= u'9') || g_key == dec;
    // Nothing can be typed in front of the sign.
    if (allowed && Value() < 0 && selStart() == 0 && !hasSelectedText() && k != u'-')
        allowed = false;
    // With 0 decimals the separator can never be typed.
    if (allowed && g_key == dec && m_decimals == 0)
        allowed = false;
    if (!allowed) {
        messageBeep();
        g_key = QChar();
    }
}

// Adds or removes the leading '-' wherever the caret is, and shifts the caret by the change in
// length so it stays on the same digit: "12.50" with the caret at 2 becomes "-12.50" with the
// caret at 3. A zero value stays unchanged, and the key is consumed either way.
void TNumEdit::ToggleSign()
{
    if (wholeTextSelected())
        return; // typed normally, replacing the selection
    const qsizetype length = text().size();
    const int caret = selStart();
    const double v = Value();
    if (v > 0)
        setText(u'-' + text());
    else if (v < 0)
        setText(text().mid(1));
    setCursorPosition(int(caret + text().size() - length));
    g_key = QChar();
}

// When a separator already exists, typing it moves the caret just past that separator instead of
// adding a second one. Otherwise the text right of the caret is cut down to Decimals characters
// and the key goes on to be inserted: "12345" with the caret at 2 and 2 decimals becomes "1234",
// then "12.34".
void TNumEdit::PlaceDecimalSeparator()
{
    const QChar dec = regionalDecimalSeparator();
    const qsizetype existing = text().indexOf(dec);
    if (existing >= 0 && !wholeTextSelected()) {
        setCursorPosition(int(existing + 1));
        g_key = QChar();
        return;
    }
    const int caret = selStart();
    if (!wholeTextSelected() && caret + m_decimals < text().size()) {
        // At most Decimals digits may follow the separator about to be typed.
        setText(text().left(caret + m_decimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitDecimals()
{
    // Copy and cut change nothing in the text: they are left out of the limit, which would
    // otherwise drop the last digit of a full fraction.
    if (g_key == QChar(ctrlC) || g_key == QChar(ctrlX))
        return;
    const qsizetype p = text().indexOf(regionalDecimalSeparator()) + 1; // 1-based, 0: none
    const qsizetype length = text().size();
    const int caret = selStart();
    // Acts only when the caret is inside a fraction that already holds Decimals digits and nothing
    // is selected. For example, in "1.25" with the caret at 3, typing 7 first cuts the text to
    // "1.2", then inserts to give "1.27". At the end of the text the key is refused, except
    // Backspace.
    if (p == 0 || caret < p || length - p < m_decimals || hasSelectedText())
        return;
    if (caret < length) {
        // Typing inside a full fraction pushes its last digit out.
        setText(text().left(length - 1));
        setCursorPosition(caret);
    } else if (g_key != QChar(keyBackspace)) {
        messageBeep();
        g_key = QChar();
    }
}

// Clipboard keys and Backspace use QLineEdit's own actions, so pasted text is not filtered. Value
// later reads only its digits, and the next focus in rewrites it.
void TNumEdit::applyKey(QChar key)
{
    switch (key.unicode()) {
    case ctrlC:
        copy();
        return;
    case ctrlX:
        cut();
        return;
    case ctrlV:
        paste();
        return;
    case keyBackspace:
        backspace();
        return;
    default:
        break;
    }
    // Other characters are inserted only when the edit is writable and the resulting text still
    // fits the visible width.
    if (isReadOnly())
        return;
    QString candidate = text();
    if (hasSelectedText())
        candidate.replace(selectionStart(), selectedText().size(), key);
    else
        candidate.insert(cursorPosition(), key);
    if (!fitsWidth(candidate))
        return;
    insert(QString(key));
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_refocusing) {
        // The window came back, or the range check kept the focus here: not an enter.
        QLineEdit::focusInEvent(event);
        if (m_refocusing)
            selectAll();
        update();
        return;
    }
    // Drops whatever the filter let through that is not part of the number.
    setText(fixedForm(Value(), m_decimals, regionalDecimalSeparator()));
    QLineEdit::focusInEvent(event);
    // Remembered so that mousePressEvent selects everything again after the click that gave the
    // focus, instead of letting that click place the caret.
    m_focusByMouse = reason == Qt::MouseFocusReason;
    emit entered();
    selectAll();
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    m_focusByMouse = false;
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        update();
        return;
    }
    if (!CheckRange())
        return;
    update();
    emit exited();
}

bool TNumEdit::CheckRange()
{
    // Both limits at 0 mean no range is set, so a range of exactly zero to zero cannot be
    // enforced.
    if (m_maxValue == 0 && m_minValue == 0)
        return true;
    const double v = Value();
    if (m_minValue <= v && v <= m_maxValue)
        return true;
    if (m_onOutOfRange)
        norva::ui::Application::runHandler(this, [this] { m_onOutOfRange(this); });
    else
        messageBeep();
    // m_refocusing makes focusInEvent take its early branch: no fixed-form rewrite and no
    // entered(), only the whole text selected.
    selectAll();
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    return false;
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool entering = m_focusByMouse;
    m_focusByMouse = false;
    QLineEdit::mousePressEvent(event);
    if (entering)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    // When focused, QLineEdit paints the real text. Otherwise the style draws the frame and
    // paintedText is drawn clipped to the contents, so the grouped form never enters the edited
    // text. A disabled control uses grayTextColor.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    r = r.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    p.setFont(font());
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : grayTextColor());
    p.setClipRect(r);
    p.drawText(r, int(qtAlignment(m_alignment)), paintedText());
}
