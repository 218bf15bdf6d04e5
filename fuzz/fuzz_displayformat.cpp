// Display-format masks of the report engine.
//
// Input: eight bytes of a double, then the mask. Any mask and value give a text without
// crashing; a value that is not finite never reaches the digit code; a mask of one plain
// section reads back as the rounded value.

#include "FuzzInput.h"
#include "DisplayFormat.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstring>

using norva::report::DisplayFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const QString mask = norva::fuzz::textFrom(data + 8, size - 8);
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    static const QLocale c = QLocale::c();

    for (const QLocale &locale : {brazil, c}) {
        (void)DisplayFormat::formatNumber(value, mask, locale);
        (void)DisplayFormat::valueText(QVariant(value), mask, true, locale, QStringLiteral("dd/MM/yyyy"));
        const qint64 whole = std::isfinite(value) && std::fabs(value) < 9.2e18 ? qint64(value) : 0;
        (void)DisplayFormat::valueText(QVariant(whole), mask, false, locale, mask);
        (void)DisplayFormat::valueText(QVariant(mask), mask, false, locale, mask);
        (void)DisplayFormat::plainNumber(QVariant(value), locale);
    }
    // A date formatted with the mask as the short date format (the design's field).
    (void)DisplayFormat::dateTimeText(QDateTime(QDate(2026, 12, 15), QTime(1, 2, 3)), mask.left(64));

    // "#,##0.00"-style masks read back as the value rounded to their decimals.
    if (std::isfinite(value) && std::fabs(value) < 1e12) {
        const QString text = DisplayFormat::formatNumber(value, QStringLiteral("#,##0.000"), c);
        bool ok = false;
        const double back = QString(text).remove(u',').toDouble(&ok);
        NORVA_FUZZ_CHECK(ok);
        // Rounding works on the decimal digits, so it may differ from binary rounding by one
        // unit in the last place shown.
        NORVA_FUZZ_CHECK(std::fabs(back - value) <= 0.0005 + 1e-12 * std::fabs(value) + 1e-9);
    }
    return 0;
}
