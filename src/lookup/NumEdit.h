#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringView>
#include <functional>

namespace norva::numedit {

// The text forms of a number and their reading, independent of any control (the control
// calls them with the process's regional separators).

// Reads a text: digits and the first decimal separator count, everything else is skipped;
// a leading "-" negates a non-zero result ("12-3" reads 123, "" and "-" read 0).
double textToValue(QStringView text, QChar decimalSeparator);

// Fixed form: optional "-", integer digits without grouping, then the separator and exactly
// `decimals` digits (rounded half away from zero); zero never carries a sign.
QString fixedForm(double value, int decimals, QChar decimalSeparator);

// Number form: the fixed form with the integer digits grouped by three.
QString numberForm(double value, int decimals, QChar decimalSeparator, QChar groupSeparator);

// The separators of the process's regional format settings (QLocale()).
QChar regionalDecimalSeparator();
QChar regionalGroupSeparator();

} // namespace norva::numedit

// A single-line edit holding a number. Focused, it edits the fixed form (no grouping);
// not focused, it paints the number form (or the fixed form without ShowSeparator). Typed
// characters are filtered so that only a well-formed number with at most Decimals fraction
// digits can be typed; "-" toggles the sign. Leaving the control checks the optional range.
//
// Handlers set through setOnOutOfRange / setOnKeyPress run through the module's routing
// point; entered() and exited() are the enter and exit events (exited() is not emitted when
// the range check fails).
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)

    using NotifyEvent = std::function<void(QObject *sender)>;
    using KeyPressEvent = std::function<void(QObject *sender, QChar &key)>;

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals); // 0..255
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);

    // Always derived from the text.
    double Value() const;
    void setValue(double value);

    void setOnOutOfRange(NotifyEvent handler) { m_onOutOfRange = std::move(handler); }
    // Runs before the filter and may change the key or clear it (a null QChar).
    void setOnKeyPress(KeyPressEvent handler) { m_onKeyPress = std::move(handler); }

    // False (after OnOutOfRange or a beep, with the whole text selected and the focus kept)
    // when a range is set and the value lies outside it.
    bool CheckRange();

    // The text the control paints while it does not have the focus.
    QString paintedText() const;
    // Colour of the painted text of a disabled control (the system's grey text).
    static QColor grayTextColor();

    static double TextToValue(const QString &text);

signals:
    void entered();
    void exited();
    // The default system beep of a refused key or a failed range check.
    void beeped();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    virtual void messageBeep();

private:
    int selStart() const;
    bool wholeTextSelected() const;
    bool fitsWidth(const QString &candidate) const;
    void FilterKey();
    void ToggleSign();
    void PlaceDecimalSeparator();
    void LimitDecimals();
    void applyKey(QChar key);

    TAlignment m_alignment = taRightJustify;
    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    NotifyEvent m_onOutOfRange;
    KeyPressEvent m_onKeyPress;
    bool m_focusByMouse = false;
    bool m_refocusing = false;
};
