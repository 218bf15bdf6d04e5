#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace norva::report {

// Display formats of report values.
//
// Number masks: "0" a required digit, "#" an optional digit, "," anywhere in the integer part
// asks for thousands separators, the first "." places the decimal point; ";" separates the
// sections for positive, negative and zero values. Without a negative section a negative
// value gets a leading minus. A value that rounds to zero uses the zero section (or the
// positive one), so no "-0,000" is printed. Literal text before and after the digits is
// kept; quoted text ('...' or "...") is literal. Separators come from the locale.
class DisplayFormat
{
public:
    static QString formatNumber(double value, const QString &mask, const QLocale &locale);

    // A number with no mask: the regional decimal point, no grouping, as few decimals as
    // the value needs.
    static QString plainNumber(const QVariant &value, const QLocale &locale);

    // Date-time in the field's default text: the short date, plus the time when not midnight.
    static QString dateTimeText(const QDateTime &value, const QString &shortDateFormat);

    // Any value as a report element shows it. Null prints nothing; numbers use the mask (or
    // the plain form without one) and print nothing for zero when blankWhenZero is set.
    static QString valueText(const QVariant &value, const QString &mask, bool blankWhenZero,
                             const QLocale &locale, const QString &shortDateFormat);

    static bool isNumber(const QVariant &value);
};

} // namespace norva::report
