// The numeric edit's text forms.
//
// Input: a separator byte, a decimals byte, eight bytes of a double, then text. The reading
// of any text is a finite number; the fixed and number forms of any value read back as
// the value rounded to the decimals; the number form is the fixed form with groups.

#include "FuzzInput.h"
#include "lookup/NumEdit.h"

#include <cmath>
#include <cstring>

using namespace norva::numedit;

namespace {

double roundedHalfAway(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 10)
        return 0;
    const QChar decimal = (data[0] & 1) ? QChar(u',') : QChar(u'.');
    const QChar group = decimal == u',' ? QChar(u'.') : QChar(u',');
    const int decimals = (data[1] & 0x80) ? int(int8_t(data[1])) * 3 : data[1] % 20; // some out of range
    double value;
    std::memcpy(&value, data + 2, sizeof value);
    const QString text = norva::fuzz::textFrom(data + 10, size - 10);

    const double read = textToValue(text, decimal);
    // A code field's value is always a number a query can bind: never NaN nor infinite.
    NORVA_FUZZ_CHECK(std::isfinite(read));
    NORVA_FUZZ_CHECK(std::isfinite(TNumEdit::TextToValue(text)));

    const QString fixed = fixedForm(value, decimals, decimal);
    const QString number = numberForm(value, decimals, decimal, group);
    NORVA_FUZZ_CHECK(!fixed.isEmpty());
    NORVA_FUZZ_CHECK(QString(number).remove(group) == fixed);
    // Zero never carries a sign.
    if (fixed.startsWith(u'-'))
        NORVA_FUZZ_CHECK(QStringView(fixed).mid(1).toString().remove(u'0').remove(decimal).size() > 0);

    // Read back: exact where the double can hold every digit the form shows.
    const int d = std::clamp(decimals, 0, 255);
    if (std::isfinite(value) && std::fabs(value) < 1e12 && d <= 6) {
        const double back = textToValue(fixed, decimal);
        const double expected = roundedHalfAway(value, d);
        NORVA_FUZZ_CHECK(std::fabs(back - expected) <= 1e-9 * std::max(1.0, std::fabs(expected)));
        NORVA_FUZZ_CHECK(textToValue(number, decimal) == back);
    }
    return 0;
}
