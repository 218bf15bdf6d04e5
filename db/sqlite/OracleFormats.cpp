// Oracle's date and number texts, as the module's SQL relies on them.

#include "SqliteFunctions_p.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace norva::plantdb::detail {

namespace {

// word must be uppercase, because only the text side is upper-cased. A word that would run past
// the end of text never matches.
bool startsWithNoCase(std::string_view text, size_t pos, std::string_view word)
{
    if (pos + word.size() > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[pos + i])) != word[i])
            return false;
    return true;
}

// Each element is one piece of a date format model. FillMode switches zero padding and matches no
// input.
enum class Element { Year4, Year2, Month, Day, Hour24, Hour12, Minute, Second, Meridian, Literal, FillMode };

// One element of a tokenized format. Literal tokens carry their text, and every other kind leaves
// literal empty.
struct Token
{
    Element element;
    std::string literal; // Literal only
};

// Splits a date format into its elements; false for an element Oracle would not know here.
bool tokenizeDateFormat(std::string_view format, std::vector<Token> &out, std::string &error)
{
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // A quoted run becomes one Literal holding the text between the quotes. A quote that is
        // never closed is an error.
        if (c == '"') {
            const size_t end = format.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "ORA-01861: literal does not match format string";
                return false;
            }
            out.push_back({Element::Literal, std::string(format.substr(i + 1, end - i - 1))});
            i = end + 1;
            continue;
        }
        // A digit, space or punctuation character becomes a one-character Literal.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            out.push_back({Element::Literal, std::string(1, c)});
            ++i;
            continue;
        }
        struct Name { std::string_view text; Element element; };
        // Longer names come before their shorter forms, such as YYYY before YY and HH24 before HH,
        // because the first name that matches wins. Matching ignores case, so "yyyy" is read as
        // Year4.
        static constexpr Name names[] = {
            {"YYYY", Element::Year4},  {"RRRR", Element::Year4}, {"HH24", Element::Hour24},
            {"HH12", Element::Hour12}, {"YY", Element::Year2},   {"RR", Element::Year2},
            {"MM", Element::Month},    {"DD", Element::Day},     {"HH", Element::Hour12},
            {"MI", Element::Minute},   {"SS", Element::Second},  {"AM", Element::Meridian},
            {"PM", Element::Meridian}, {"FM", Element::FillMode},
        };
        bool found = false;
        for (const auto &n : names) {
            if (startsWithNoCase(format, i, n.text)) {
                out.push_back({n.element, {}});
                i += n.text.size();
                found = true;
                break;
            }
        }
        // Any run of letters that starts no known name fails the whole format.
        if (!found) {
            error = "ORA-01821: date format not recognized";
            return false;
        }
    }
    return true;
}

// With fill, the value is zero-padded to width, so 7 at width 2 gives "07". Without fill, it gives
// "7", and width is passed but not used by "%d".
void appendNumber(std::string &out, int value, int width, bool fill)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, fill ? "%0*d" : "%d", width, value);
    out += buf;
}

} // namespace

bool isLeapYear(int year)
{
    // Gregorian rule: 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1–12, since it indexes the table directly.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Years are limited to 1–9999. This is also the range of the four-digit stored form.
bool isValid(const DateTime &dt)
{
    return dt.year >= 1 && dt.year <= 9999 && dt.month >= 1 && dt.month <= 12 && dt.day >= 1
           && dt.day <= daysInMonth(dt.year, dt.month) && dt.hour >= 0 && dt.hour < 24
           && dt.minute >= 0 && dt.minute < 60 && dt.second >= 0 && dt.second < 60;
}

// Accepts YYYY-MM-DD, optionally followed by a space or 'T' and hh:mm:ss, and then optionally '.'
// and digits. The fraction is checked but dropped. Any other length or separator, or an impossible
// date such as day 30 of month 2, gives nullopt.
std::optional<DateTime> parseStoredDate(std::string_view s)
{
    // Reads exactly n digits starting at pos. It fails if the text ends early or any of those
    // characters is not a digit.
    auto digits = [&](size_t pos, size_t n, int &value) {
        if (pos + n > s.size())
            return false;
        value = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i])))
                return false;
            value = value * 10 + (s[i] - '0');
        }
        return true;
    };
    DateTime dt;
    if (s.size() < 10 || !digits(0, 4, dt.year) || s[4] != '-' || !digits(5, 2, dt.month)
        || s[7] != '-' || !digits(8, 2, dt.day))
        return std::nullopt;
    // A length from 11 to 18 fails here, because s.size() < 19.
    if (s.size() > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || s.size() < 19 || !digits(11, 2, dt.hour)
            || s[13] != ':' || !digits(14, 2, dt.minute) || s[16] != ':' || !digits(17, 2, dt.second))
            return std::nullopt;
        if (s.size() > 19) {
            if (s[19] != '.')
                return std::nullopt;
            for (size_t i = 20; i < s.size(); ++i)
                if (!std::isdigit(static_cast<unsigned char>(s[i])))
                    return std::nullopt;
        }
    }
    if (!isValid(dt))
        return std::nullopt;
    return dt;
}

// Always writes 19 characters in the form parseStoredDate accepts, so a stored value round-trips.
std::string formatStoredDate(const DateTime &dt)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", dt.year, dt.month, dt.day,
                  dt.hour, dt.minute, dt.second);
    return buf;
}

DateTime currentDateTime(sqlite3_int64 offsetSeconds)
{
    // The offset is added to the system clock before conversion. localtime_r then gives local
    // wall-clock time with a 0-based month and years counted from 1900.
    const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(offsetSeconds);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

bool formatDate(const DateTime &dt, std::string_view format, std::string &out, std::string &error)
{
    std::vector<Token> tokens;
    if (!tokenizeDateFormat(format, tokens, error))
        return false;
    // Each FM switches padding, so a second FM turns zero padding back on.
    bool fill = true; // FM toggles the zero padding off
    out.clear();
    for (const Token &t : tokens) {
        switch (t.element) {
        case Element::Year4: appendNumber(out, dt.year, 4, fill); break;
        // Only the last two digits are written: year 1987 gives 87, and year 2005 gives 05 when
        // padded.
        case Element::Year2: appendNumber(out, dt.year % 100, 2, fill); break;
        case Element::Month: appendNumber(out, dt.month, 2, fill); break;
        case Element::Day: appendNumber(out, dt.day, 2, fill); break;
        case Element::Hour24: appendNumber(out, dt.hour, 2, fill); break;
        // Maps 0–23 onto 12,1–11: hour 0 becomes 12, and hour 13 becomes 1.
        case Element::Hour12: appendNumber(out, dt.hour % 12 == 0 ? 12 : dt.hour % 12, 2, fill); break;
        case Element::Minute: appendNumber(out, dt.minute, 2, fill); break;
        case Element::Second: appendNumber(out, dt.second, 2, fill); break;
        case Element::Meridian: out += dt.hour < 12 ? "AM" : "PM"; break;
        case Element::Literal: out += t.literal; break;
        case Element::FillMode: fill = !fill; break;
        }
    }
    return true;
}

// Reads text against format. Fields the format omits keep the defaults. Numeric fields are
// range-checked as they are read. Meridian, the year range and the day of the month are checked
// only after all input is consumed.
bool parseDate(std::string_view text, std::string_view format, const DateTime &now, DateTime &out,
               std::string &error)
{
    std::vector<Token> tokens;
    if (!tokenizeDateFormat(format, tokens, error))
        return false;
    // Oracle's defaults for elements the format leaves out: this year and month, day 1, midnight.
    DateTime dt{now.year, now.month, 1, 0, 0, 0};
    // The meridian is applied after the loop, so AM/PM may come before or after the hour in the
    // format.
    bool pm = false, meridian = false;
    size_t pos = 0;
    // Reads up to maxDigits digits and stops early at a non-digit, so "5/" gives 5 for DD. When no
    // digit is read at all, it sets ORA-01858 and fails.
    auto readNumber = [&](size_t maxDigits, int &value) {
        size_t n = 0;
        value = 0;
        while (pos < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        if (n == 0) {
            error = "ORA-01858: a non-numeric character was found where a numeric was expected";
            return false;
        }
        return true;
    };
    for (const Token &t : tokens) {
        int v = 0;
        switch (t.element) {
        case Element::Year4:
            if (!readNumber(4, v))
                return false;
            dt.year = v;
            break;
        case Element::Year2: {
            // Up to four digits are read, and start records how many were used. With two digits or
            // fewer, the current century is prepended: in year 2024, "7" gives 2007. Three or four
            // digits are taken as the year itself.
            const size_t start = pos;
            if (!readNumber(4, v))
                return false;
            // RR/YY with two digits: this century, as Oracle does for the dates a plant types.
            dt.year = pos - start <= 2 ? (now.year / 100) * 100 + v : v;
            break;
        }
        case Element::Month:
            if (!readNumber(2, v))
                return false;
            if (v < 1 || v > 12) {
                error = "ORA-01843: not a valid month";
                return false;
            }
            dt.month = v;
            break;
        case Element::Day:
            if (!readNumber(2, v))
                return false;
            dt.day = v;
            break;
        case Element::Hour24:
            if (!readNumber(2, v))
                return false;
            if (v > 23) {
                error = "ORA-01850: hour must be between 0 and 23";
                return false;
            }
            dt.hour = v;
            break;
        case Element::Hour12:
            if (!readNumber(2, v))
                return false;
            if (v < 1 || v > 12) {
                error = "ORA-01849: hour must be between 1 and 12";
                return false;
            }
            // 12 is stored as hour 0, so the later PM step turns 12 PM into 12 and leaves 12 AM as
            // 0.
            dt.hour = v % 12;
            break;
        case Element::Minute:
            if (!readNumber(2, v))
                return false;
            if (v > 59) {
                error = "ORA-01851: minutes must be between 0 and 59";
                return false;
            }
            dt.minute = v;
            break;
        case Element::Second:
            if (!readNumber(2, v))
                return false;
            if (v > 59) {
                error = "ORA-01852: seconds must be between 0 and 59";
                return false;
            }
            dt.second = v;
            break;
        case Element::Meridian:
            meridian = true;
            // Checks two letters, case-insensitively, and consumes exactly two characters.
            if (startsWithNoCase(text, pos, "PM"))
                pm = true;
            else if (!startsWithNoCase(text, pos, "AM")) {
                error = "ORA-01855: AM/A.M. or PM/P.M. required";
                return false;
            }
            pos += 2;
            break;
        case Element::Literal:
            // Oracle accepts any punctuation where the format has punctuation.
            for (size_t i = 0; i < t.literal.size(); ++i) {
                // Each literal character consumes one non-alphanumeric input character, whatever
                // it is, so "/" in the format also accepts "-". When the input offers none, a
                // punctuation literal is simply skipped, and only a letter or digit literal fails.
                if (pos < text.size() && !std::isalnum(static_cast<unsigned char>(text[pos])))
                    ++pos;
                else if (std::isalnum(static_cast<unsigned char>(t.literal[i]))) {
                    error = "ORA-01861: literal does not match format string";
                    return false;
                }
            }
            break;
        case Element::FillMode:
            break;
        }
    }
    // Trailing spaces are allowed. Any other leftover input is an error.
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    if (pos != text.size()) {
        error = "ORA-01830: date format picture ends before converting entire input string";
        return false;
    }
    if (meridian && pm)
        dt.hour += 12;
    if (dt.year < 1 || dt.year > 9999) {
        error = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
        return false;
    }
    // Checked after every field is read, so the month and year in force are final. The month comes
    // from now when the format has none.
    if (dt.day < 1 || dt.day > daysInMonth(dt.year, dt.month)) {
        error = "ORA-01847: day of month must be between 1 and last day of month";
        return false;
    }
    out = dt;
    return true;
}

// The exact integer as decimal digits, with no rounding through double.
std::string integerText(sqlite3_int64 value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    return buf;
}

std::string numberText(double value)
{
    // +∞ gives "~" and −∞ gives "-~". NaN is neither above nor below zero, so it gives "NaN".
    if (std::isnan(value) || std::isinf(value))
        return value > 0 ? "~" : (value < 0 ? "-~" : "NaN");
    // Whole values below 1e15 print without a fraction, so 3.0 gives "3". Everything else uses up
    // to 15 significant digits.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return integerText(static_cast<sqlite3_int64>(value));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    // Oracle writes no zero before the decimal point: .5 and -.5
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

// Builds a normalized model fmt out of 9, 0, '.' and ','. Digits are produced by printf rounding.
// Integer slots are filled right to left, and the sign goes just before the first non-blank
// character. A value too wide for the model becomes all '#'.
bool formatNumber(double value, std::string_view format, std::string &out, std::string &error)
{
    // Elements: 9 (digit, blank when leading zero), 0 (digit, kept), . or D (decimal point),
    // , or G (group separator), FM (no padding), leading S or trailing MI are not needed here.
    bool fillMode = false;
    std::string fmt;
    for (size_t i = 0; i < format.size(); ++i) {
        // FM can appear anywhere in the model. ++i and the loop step together skip both of its
        // letters.
        if (startsWithNoCase(format, i, "FM")) {
            fillMode = true;
            ++i;
            continue;
        }
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(format[i])));
        if (c == 'D')
            c = '.';
        else if (c == 'G')
            c = ',';
        if (c != '9' && c != '0' && c != '.' && c != ',') {
            error = "ORA-01481: invalid number format model";
            return false;
        }
        fmt += c;
    }
    const size_t point = fmt.find('.');
    const std::string intPart = fmt.substr(0, point);
    const std::string fracPart = point == std::string::npos ? std::string() : fmt.substr(point + 1);
    // A second decimal point, or a group separator after the point, makes the model invalid.
    if (fracPart.find_first_of(".,") != std::string::npos) {
        error = "ORA-01481: invalid number format model";
        return false;
    }
    const int decimals = static_cast<int>(fracPart.size());
    char buf[400];
    // Rounds to as many decimals as the model has fraction slots: 1234.5 with two slots gives
    // "1234.50".
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
    std::string digits = buf;
    const size_t dp = digits.find('.');
    std::string intDigits = digits.substr(0, dp);
    const std::string fracDigits = dp == std::string::npos ? std::string() : digits.substr(dp + 1);
    // A negative value that rounds to all zeros, such as −0.001 with two decimals, prints without
    // a minus sign.
    const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
    const int slots = static_cast<int>(std::count_if(intPart.begin(), intPart.end(),
                                                     [](char c) { return c == '9' || c == '0'; }));
    // Worked trace: 0.5 in 999.99 has its "0" removed, so all three integer slots become blanks.
    // The sign blank is appended, giving "    .50".
    if (intDigits == "0" && intPart.find('0') == std::string::npos && decimals > 0)
        intDigits.clear(); // Oracle writes "  .50" for 0.5 in 999.99
    // Overflow: 1234 in model 999 gives "####", which is one character more than the model, for
    // the sign.
    if (static_cast<int>(intDigits.size()) > slots) {
        out.assign(fmt.size() + 1, '#');
        return true;
    }
    // Fill the integer slots right to left; from the first 0 of the format on, zeros are kept.
    const size_t firstZeroSlot = intPart.find('0');
    // Trace for 1234.5 in 9,999.99: the slots take 4,3,2 and then the ',' (digits remain) and 1,
    // giving "1,234". The sign blank makes " 1,234". With ".50", the result is " 1,234.50".
    std::string intOut;
    int di = static_cast<int>(intDigits.size()) - 1;
    for (int i = static_cast<int>(intPart.size()) - 1; i >= 0; --i) {
        const auto at = static_cast<size_t>(i);
        const char f = intPart[at];
        if (f == ',') {
            // A separator keeps its ',' only when a digit or a forced zero lies to its left.
            // Otherwise it becomes a blank, so 12 in 9,999 gives "   12".
            const bool digitLeft = di >= 0 || (firstZeroSlot != std::string::npos && firstZeroSlot < at);
            intOut.insert(intOut.begin(), digitLeft ? ',' : ' ');
        } else if (di >= 0) {
            intOut.insert(intOut.begin(), intDigits[static_cast<size_t>(di--)]);
        } else {
            // Empty slots at or to the right of the model's first 0 are written as zeros: 5 in
            // 0999 gives "0005".
            const bool forced = firstZeroSlot != std::string::npos && at >= firstZeroSlot;
            intOut.insert(intOut.begin(), forced ? '0' : ' ');
        }
    }
    // The sign takes the place just before the first character written; blank for plus.
    const char sign = negative ? '-' : ' ';
    // When every position is blank, the sign goes at the end instead.
    const size_t firstNonBlank = intOut.find_first_not_of(' ');
    if (firstNonBlank == std::string::npos)
        intOut.push_back(sign);
    else
        intOut.insert(firstNonBlank, 1, sign);
    std::string result = intOut;
    if (point != std::string::npos)
        result += "." + fracDigits;
    // FM drops only the leading blanks, including the sign blank. A result that is all blanks
    // becomes an empty string.
    if (fillMode) {
        const size_t start = result.find_first_not_of(' ');
        result = start == std::string::npos ? std::string() : result.substr(start);
    }
    out = result;
    return true;
}

} // namespace norva::plantdb::detail
