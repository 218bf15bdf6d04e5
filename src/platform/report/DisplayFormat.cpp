/*
 * Turns report values into display text. A number with a mask follows up to three ';'-separated
 * sections for positive, negative and zero values: splitSections cuts the mask, parseSection reads
 * a section's placeholders and literals, roundedDigits rounds the value as decimal digit strings,
 * and applySection pads, groups and joins them with the locale's separators. Numbers without a
 * mask, dates and other values go through plainNumber, dateTimeText or the variant's own text.
 */
#include "DisplayFormat.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace norva::report {

namespace {

// minIntDigits counts integer '0's, maxDecimals every placeholder after the point and minDecimals
// the position of the last decimal '0'.
struct Section
{
    QString prefix;
    QString suffix;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Splits a mask on ";" outside quotes.
QStringList splitSections(const QString &mask)
{
    QStringList out;
    QString cur;
    QChar quote;
    // Quotes stay in the section text and ';' inside them does not split, so "0;(0);'n;a'" gives
    // three sections; an empty mask gives one empty section.
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

Section parseSection(const QString &text)
{
    Section s;
    bool inDecimals = false;
    bool digitsSeen = false;
    bool digitsEnded = false;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (digitsSeen ? s.suffix : s.prefix) += c;
            continue;
        }
        // '$ #,##0.00 USD' gives prefix '$ ', grouping, minIntDigits 1, two minimum and maximum
        // decimals and suffix ' USD'. After a literal follows the digits, any later 0 # , . is
        // suffix text.
        const bool placeholder = c == u'0' || c == u'#';
        const bool structural = placeholder || c == u',' || c == u'.';
        if (c == u'\'' || c == u'"') {
            quote = c;
            if (digitsSeen)
                digitsEnded = true;
        } else if (structural && !digitsEnded) {
            if (placeholder)
                digitsSeen = true;
            if (c == u'.') {
                inDecimals = true;
                digitsSeen = true;
            } else if (c == u',') {
                if (!inDecimals)
                    s.thousands = true;
            } else if (inDecimals) {
                ++s.maxDecimals;
                if (c == u'0')
                    s.minDecimals = s.maxDecimals;
            } else if (c == u'0') {
                ++s.minIntDigits;
            }
        } else {
            if (digitsSeen)
                digitsEnded = true;
            (digitsSeen ? s.suffix : s.prefix) += c;
        }
    }
    s.hasDigits = digitsSeen;
    return s;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places, taken from
// its shortest 17-significant-digit form rounded to 15 digits, so 2.0005 becomes 2.001.
struct Digits
{
    QString integer;  // no leading zeros ("" for 0)
    QString fraction; // exactly `decimals` digits
};

Digits roundedDigits(double value, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QString mantissa;
    int exponent = 0;
    {
        const QString s = QString::fromLatin1(buf);
        const int e = s.indexOf(u'e');
        mantissa = s.left(e);
        mantissa.remove(u'.');
        exponent = s.mid(e + 1).toInt();
    }
    // Digit string D with the decimal point after position exponent+1.
    int pointPos = exponent + 1;
    QString digits = mantissa;
    // 0.00123 has exponent -3, so two zeros go in front and the point sits before the first digit.
    if (pointPos < 0) {
        digits = QString(-pointPos, u'0') + digits;
        pointPos = 0;
    }
    // Padding guarantees the digit after the kept ones exists to decide the rounding.
    if (digits.size() < pointPos + decimals + 1)
        digits += QString(pointPos + decimals + 1 - digits.size(), u'0');
    const int keep = pointPos + decimals;
    QString kept = digits.left(keep);
    const bool roundUp = digits.at(keep) >= u'5';
    if (roundUp) {
        int i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // Every kept digit was 9: 9.996 at two decimals turns '999' into '000' plus a leading 1,
        // giving 10 and 00.
        if (i < 0) {
            kept.prepend(u'1');
            ++pointPos;
        }
    }
    Digits d;
    d.integer = kept.left(pointPos);
    d.fraction = kept.mid(pointPos);
    // 0.3 at no decimals gives an empty integer and fraction, which formatNumber then treats as
    // zero.
    while (d.integer.startsWith(u'0'))
        d.integer.remove(0, 1);
    return d;
}

QString applySection(const Section &s, const Digits &d, const QLocale &locale)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    QString integer = d.integer;
    // An empty integer stays empty under '#.##', so 0.5 shows as '.5', while '0.##' pads it to
    // '0'.
    if (integer.size() < s.minIntDigits)
        integer = QString(s.minIntDigits - integer.size(), u'0') + integer;
    if (s.thousands && integer.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = integer.size();
        for (int i = 0; i < n; ++i) {
            // A separator goes before each digit leaving a multiple of three after it: 1234567
            // becomes 1,234,567 with a comma separator.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += integer[i];
        }
        integer = grouped;
    }
    QString fraction = d.fraction;
    // Zeros beyond minDecimals are trimmed; no decimal point is written when nothing is left.
    while (fraction.size() > s.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString out = s.prefix + integer;
    if (!fraction.isEmpty())
        out += locale.decimalPoint() + fraction;
    return out + s.suffix;
}

bool digitsAreZero(const Digits &d)
{
    return d.integer.isEmpty() && d.fraction.count(u'0') == d.fraction.size();
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &mask, const QLocale &locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    const QStringList texts = splitSections(mask);
    const Section positive = parseSection(texts.value(0));
    const bool hasNegative = texts.size() > 1 && !texts.at(1).isEmpty();
    const bool hasZero = texts.size() > 2 && !texts.at(2).isEmpty();
    const bool negative = value < 0;

    // The chosen section's decimals drive rounding, and a negative section carries its own sign:
    // -3.456 under '0.00;(0.00)' gives (3.46).
    const Section section = negative && hasNegative ? parseSection(texts.at(1)) : positive;
    const Digits digits = roundedDigits(value, section.maxDecimals);

    // A value rounding to zero takes the zero section, or the positive one, so -0.004 under '0.00'
    // shows 0.00 with no minus.
    if (digitsAreZero(digits)) {
        const Section zero = hasZero ? parseSection(texts.at(2)) : positive;
        return applySection(zero, roundedDigits(0.0, zero.maxDecimals), locale);
    }
    QString out = applySection(section, digits, locale);
    if (negative && !hasNegative)
        out.prepend(u'-');
    return out;
}

bool DisplayFormat::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString DisplayFormat::plainNumber(const QVariant &value, const QLocale &locale)
{
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        QString s = QString::number(value.toLongLong());
        return s;
    }
    const double v = value.toDouble();
    // Whole doubles below 1e15 print without decimals, so 3.0 shows as 3.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e'))
        return locale.toString(v, 'g', 15);
    // Only the decimal point is localised: 2.5 under a comma locale becomes 2,5, with no grouping.
    s.replace(u'.', locale.decimalPoint());
    return s;
}

QString DisplayFormat::dateTimeText(const QDateTime &value, const QString &shortDateFormat)
{
    if (!value.isValid())
        return {};
    QString s = value.date().toString(shortDateFormat);
    if (value.time() != QTime(0, 0))
        s += u' ' + value.time().toString(QStringLiteral("HH:mm:ss"));
    return s;
}

QString DisplayFormat::valueText(const QVariant &value, const QString &mask, bool blankWhenZero,
                                 const QLocale &locale, const QString &shortDateFormat)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (isNumber(value)) {
        const double v = value.toDouble();
        // The raw value is tested, so 0.004 under mask '0.00' prints 0.00 rather than blank.
        if (blankWhenZero && v == 0.0)
            return {};
        return mask.isEmpty() ? plainNumber(value, locale) : formatNumber(v, mask, locale);
    }
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime(), shortDateFormat);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(shortDateFormat);
    return value.toString();
}

} // namespace norva::report
