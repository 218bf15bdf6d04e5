// The Oracle built-in functions the module's SQL uses, with Oracle's rules: an empty text
// is Null, DECODE matches Null with Null, dates are text "YYYY-MM-DD HH:MM:SS".

#include "SqliteFunctions_p.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <stdexcept>
#include <vector>

namespace norva::plantdb::detail {

namespace {

ConnectionState *stateOf(sqlite3_context *ctx)
{
    // The user data is the ConnectionState given to registerOracleBuiltins, shared by every
    // function on that connection; it holds the clock offset and the date format.
    return static_cast<ConnectionState *>(sqlite3_user_data(ctx));
}

std::string_view textOf(sqlite3_value *v)
{
    // The text is fetched before its byte count, so the length is that of the UTF-8 form; a null
    // pointer gives an empty view.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

// Oracle has no empty text: '' is Null.
bool isNull(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL)
        return true;
    // A zero-length blob is not Null; only Null and the empty text are.
    return type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0;
}

bool isNumber(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    // A text of digits is not a number here; callers convert it with numberOf.
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

std::string_view trimmedView(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

struct Number
{
    // integral chooses which of i or d holds the value.
    bool integral = false;
    sqlite3_int64 i = 0;
    double d = 0;
    double asDouble() const { return integral ? static_cast<double>(i) : d; }
};

// A number from a text as Oracle's TO_NUMBER reads it ("12", "-1.5", ".5", "1e3").
bool parseNumber(std::string_view text, Number &out)
{
    text = trimmedView(text);
    if (text.empty())
        return false;
    const std::string s(text);
    bool sawDigit = false, decimal = false;
    // Signs are allowed only first or after an exponent, and any '.', 'e' or 'E' makes the value
    // decimal, so "1,000" fails and "+" alone fails for lack of a digit.
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c)))
            sawDigit = true;
        else if ((c == '+' || c == '-') && (i == 0 || s[i - 1] == 'e' || s[i - 1] == 'E'))
            continue;
        else if (c == '.' || c == 'e' || c == 'E')
            decimal = true;
        else
            return false;
    }
    if (!sawDigit)
        return false;
    char *end = nullptr;
    // "12" becomes the integer 12; a value too large for 64 bits sets ERANGE and falls through to
    // strtod as a double.
    if (!decimal) {
        errno = 0;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        if (errno == 0 && end && *end == '\0') {
            out = {true, v, 0};
            return true;
        }
    }
    errno = 0;
    const double d = std::strtod(s.c_str(), &end);
    // Leftovers such as "1.2.3" and out-of-range values such as "1e999" are refused.
    if (!end || *end != '\0' || errno == ERANGE)
        return false;
    out = {false, 0, d};
    return true;
}

bool numberOf(sqlite3_value *v, Number &out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: out = {true, sqlite3_value_int64(v), 0}; return true;
    case SQLITE_FLOAT: out = {false, 0, sqlite3_value_double(v)}; return true;
    case SQLITE_TEXT: return parseNumber(textOf(v), out);
    // Null and blobs are no numbers.
    default: return false;
    }
}

void resultNumber(sqlite3_context *ctx, const Number &n)
{
    if (n.integral)
        sqlite3_result_int64(ctx, n.i);
    else
        sqlite3_result_double(ctx, n.d);
}

void resultText(sqlite3_context *ctx, const std::string &s)
{
    // An empty result is Null, following Oracle's rule; SQLITE_TRANSIENT makes SQLite copy the
    // local buffer.
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const std::string &message)
{
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// Oracle's implicit conversion of a value to text (numbers in Oracle's form).
std::string textForm(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return integerText(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return numberText(sqlite3_value_double(v));
    case SQLITE_NULL: return {};
    default: return std::string(textOf(v));
    }
}

// A date held as text in the stored form.
std::optional<DateTime> dateOf(sqlite3_value *v)
{
    // Only texts can be dates; a number is never read as one.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    return parseStoredDate(textOf(v));
}

int compareNumbers(const Number &a, const Number &b)
{
    // Two integers compare exactly; any mix compares as doubles.
    if (a.integral && b.integral)
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    const double x = a.asDouble(), y = b.asDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Equality as DECODE sees it: numbers compare as numbers (a text that is no number never
// matches a number), texts byte by byte, Null equals Null.
bool decodeMatches(sqlite3_value *expr, sqlite3_value *search)
{
    const bool exprNull = isNull(expr), searchNull = isNull(search);
    if (exprNull || searchNull)
        return exprNull && searchNull;
    // When either side is a number, both must read as numbers: text "1.0" matches 1, while "abc"
    // matches nothing.
    if (isNumber(expr) || isNumber(search)) {
        Number a, b;
        return numberOf(expr, a) && numberOf(search, b) && compareNumbers(a, b) == 0;
    }
    return textForm(expr) == textForm(search);
}

void fnDecode(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, "ORA-00938: not enough arguments for function");
        return;
    }
    // Arguments after the first come as (search, result) pairs. For DECODE(x,1,'a',2,'b','z'),
    // argc 6, i stops at 5 and 'z' is the default; with argc 5, i reaches 5 and the result is
    // Null.
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        if (decodeMatches(argv[0], argv[i])) {
            // The matched value is returned as is, keeping its type.
            sqlite3_result_value(ctx, argv[i + 1]);
            return;
        }
    }
    if (i < argc)
        sqlite3_result_value(ctx, argv[i]); // the default
    else
        sqlite3_result_null(ctx);
}

void fnNvl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // An empty text counts as Null here, as in isNull.
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

double truncateDigits(double value, sqlite3_int64 digits)
{
    // truncateDigits(3.789, 2) gives trunc(378.9)/100 = 3.78; with -1, 1234.5 gives
    // trunc(123.45)/0.1 = 1230.
    const double scale = std::pow(10.0, static_cast<double>(digits));
    return std::trunc(value * scale) / scale;
}

void fnTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    // A text in the stored date form is truncated as a date before any number reading is tried.
    if (const auto date = dateOf(argv[0])) {
        DateTime dt = *date;
        std::string unit = argc > 1 ? std::string(textOf(argv[1])) : std::string("DD");
        for (auto &c : unit)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Every unit clears the time; DD, DDD and J keep the day.
        dt.hour = dt.minute = dt.second = 0;
        if (unit == "MM" || unit == "MON" || unit == "MONTH") {
            dt.day = 1;
        } else if (unit == "YYYY" || unit == "YEAR" || unit == "Y" || unit == "YY" || unit == "RR"
                   || unit == "RRRR") {
            dt.day = 1;
            dt.month = 1;
        } else if (unit != "DD" && unit != "DDD" && unit != "J") {
            resultError(ctx, "ORA-01898: too many precision specifiers");
            return;
        }
        const std::string s = formatStoredDate(dt);
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
    }
    Number n;
    if (!numberOf(argv[0], n)) {
        resultError(ctx, "ORA-01722: invalid number");
        return;
    }
    Number digits{true, 0, 0};
    if (argc > 1 && !numberOf(argv[1], digits)) {
        resultError(ctx, "ORA-01722: invalid number");
        return;
    }
    // A fractional precision is cut toward zero.
    const auto places = digits.integral ? digits.i : static_cast<sqlite3_int64>(digits.d);
    // An integer with non-negative places is already exact.
    if (n.integral && places >= 0) {
        sqlite3_result_int64(ctx, n.i);
        return;
    }
    const double v = truncateDigits(n.asDouble(), places);
    // With no decimal places the result is an integer when it fits below the 64-bit limit of about
    // 9.22e18.
    if (places <= 0 && std::fabs(v) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// UTF-8 code points of a text.
std::vector<std::string_view> characters(std::string_view s)
{
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte sets the length; a stray continuation byte counts as one character, and
        // the length is clamped at the end of the text.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        len = std::min(len, s.size() - i);
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool left)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    Number n;
    if (!numberOf(argv[1], n)) {
        resultError(ctx, "ORA-01722: invalid number");
        return;
    }
    const double wanted = std::trunc(n.asDouble());
    // A width below 1 or above 32767 gives Null instead of an error.
    if (wanted < 1 || wanted > 32767) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto width = static_cast<size_t>(wanted);
    const std::string text = textForm(argv[0]);
    const std::string padText = argc > 2 ? textForm(argv[2]) : std::string(" ");
    const auto chars = characters(text);
    std::string out;
    // A longer text is cut to width characters, so LPAD('abcdef',3) is 'abc'.
    if (chars.size() >= width) {
        for (size_t i = 0; i < width; ++i)
            out += chars[i];
    } else {
        const auto padChars = characters(padText);
        std::string filler;
        for (size_t i = 0; i < width - chars.size(); ++i)
            filler += padChars[i % padChars.size()];
        out = left ? filler + text : text + filler;
    }
    resultText(ctx, out);
}

void fnLpad(sqlite3_context *ctx, int argc, sqlite3_value **argv) { pad(ctx, argc, argv, true); }
void fnRpad(sqlite3_context *ctx, int argc, sqlite3_value **argv) { pad(ctx, argc, argv, false); }

void fnToChar(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool hasFormat = argc > 1 && !isNull(argv[1]);
    // A Null format gives Null even for a non-Null value.
    if (argc > 1 && !hasFormat) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out, error;
    if (isNumber(argv[0])) {
        if (!hasFormat) {
            out = textForm(argv[0]);
        } else if (!formatNumber(sqlite3_value_double(argv[0]), textOf(argv[1]), out, error)) {
            resultError(ctx, error);
            return;
        }
        resultText(ctx, out);
        return;
    }
    if (const auto date = dateOf(argv[0])) {
        // Without a format the session's date format is used, which is why one-argument TO_CHAR is
        // not registered as pure.
        const std::string format = hasFormat ? std::string(textOf(argv[1])) : stateOf(ctx)->nlsDateFormat;
        if (!formatDate(*date, format, out, error)) {
            resultError(ctx, error);
            return;
        }
        resultText(ctx, out);
        return;
    }
    if (hasFormat) {
        // A text with a number format is first read as a number, as Oracle does.
        Number n;
        if (!numberOf(argv[0], n)) {
            resultError(ctx, "ORA-01722: invalid number");
            return;
        }
        if (!formatNumber(n.asDouble(), textOf(argv[1]), out, error)) {
            resultError(ctx, error);
            return;
        }
        resultText(ctx, out);
        return;
    }
    // A text that is no date and has no format comes back unchanged.
    sqlite3_result_value(ctx, argv[0]);
}

void fnToDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string text = textForm(argv[0]);
    DateTime dt;
    std::string error;
    if (argc == 1) {
        // No format: the session's format, or the stored form the engine itself uses.
        if (const auto stored = parseStoredDate(text)) {
            dt = *stored;
        } else if (!parseDate(text, stateOf(ctx)->nlsDateFormat,
                              currentDateTime(stateOf(ctx)->clockOffsetSeconds), dt, error)) {
            resultError(ctx, error);
            return;
        }
    } else if (!parseDate(text, textOf(argv[1]), currentDateTime(stateOf(ctx)->clockOffsetSeconds),
                          dt, error)) {
        resultError(ctx, error);
        return;
    }
    // Every result is in the stored form, whatever the input format.
    resultText(ctx, formatStoredDate(dt));
}

void fnToNumber(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    Number n;
    bool ok = numberOf(argv[0], n);
    // Only a text with a format is retried with commas removed, so "1,234.5" reads as 1234.5; the
    // format itself is not consulted.
    if (!ok && argc > 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // With a format, group separators are allowed in the text.
        std::string s(textOf(argv[0]));
        s.erase(std::remove(s.begin(), s.end(), ','), s.end());
        ok = parseNumber(s, n);
    }
    if (!ok) {
        resultError(ctx, "ORA-01722: invalid number");
        return;
    }
    resultNumber(ctx, n);
}

// GREATEST / LEAST: Null when any argument is; compared as numbers when the first argument
// is a number, else as texts (stored dates order correctly as texts).
void extreme(sqlite3_context *ctx, int argc, sqlite3_value **argv, int wantedSign)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    int best = 0;
    // The first argument decides the mode, and a numeric first argument always reads as a number.
    if (isNumber(argv[0])) {
        Number bestValue;
        numberOf(argv[0], bestValue);
        for (int i = 1; i < argc; ++i) {
            Number n;
            if (!numberOf(argv[i], n)) {
                resultError(ctx, "ORA-01722: invalid number");
                return;
            }
            // Ties keep the earlier argument; a sign of -1 turns the search into LEAST.
            if (compareNumbers(n, bestValue) * wantedSign > 0) {
                bestValue = n;
                best = i;
            }
        }
        // Returns the number itself, so GREATEST(1,'3') gives the integer 3.
        resultNumber(ctx, bestValue);
        return;
    }
    std::string bestText = textForm(argv[0]);
    for (int i = 1; i < argc; ++i) {
        std::string t = textForm(argv[i]);
        // Texts compare byte by byte, so GREATEST('10','9') is '9'.
        if (t.compare(bestText) * wantedSign > 0) {
            bestText = std::move(t);
            best = i;
        }
    }
    // A winning text comes back as the original value; a number that wins in text mode comes back
    // as its text form.
    if (sqlite3_value_type(argv[best]) == SQLITE_TEXT)
        sqlite3_result_value(ctx, argv[best]);
    else
        resultText(ctx, bestText);
}

void fnGreatest(sqlite3_context *ctx, int argc, sqlite3_value **argv) { extreme(ctx, argc, argv, 1); }
void fnLeast(sqlite3_context *ctx, int argc, sqlite3_value **argv) { extreme(ctx, argc, argv, -1); }

// Oracle's CONCAT and || treat Null as an empty text; the result '' is Null again.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i)
        out += textForm(argv[i]);
    resultText(ctx, out);
}

void fnSysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The current time is shifted by the session's clock offset.
    resultText(ctx, formatStoredDate(currentDateTime(stateOf(ctx)->clockOffsetSeconds)));
}

void fnSetClockOffset(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Number n;
    // Null resets the offset to zero; a fractional value is cut toward zero.
    if (isNull(argv[0]))
        n = {true, 0, 0};
    else if (!numberOf(argv[0], n)) {
        resultError(ctx, "ORA-01722: invalid number");
        return;
    }
    stateOf(ctx)->clockOffsetSeconds = n.integral ? n.i : static_cast<sqlite3_int64>(n.d);
    sqlite3_result_null(ctx);
}

void fnSetNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Always sets DD/MM/YYYY; the routine takes no arguments.
    stateOf(ctx)->nlsDateFormat = "DD/MM/YYYY";
    sqlite3_result_null(ctx);
}

struct Builtin
{
    const char *name;
    int argc;
    // An argc of -1 accepts any number of arguments; pure marks results that depend only on the
    // arguments.
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool pure;
};

} // namespace

void registerOracleBuiltins(sqlite3 *db, ConnectionState *state)
{
    // A name listed with several counts is registered once per count, and SQLite picks by the
    // number of arguments. TO_DATE, one-argument TO_CHAR, SYSDATE and the SET_ routines read or
    // change session state, so they are not pure.
    static constexpr Builtin builtins[] = {
        {"DECODE", -1, fnDecode, true},        {"NVL", 2, fnNvl, true},
        {"NVL2", 3, fnNvl2, true},             {"TRUNC", 1, fnTrunc, true},
        {"TRUNC", 2, fnTrunc, true},           {"LPAD", 2, fnLpad, true},
        {"LPAD", 3, fnLpad, true},             {"RPAD", 2, fnRpad, true},
        {"RPAD", 3, fnRpad, true},             {"TO_CHAR", 1, fnToChar, false},
        {"TO_CHAR", 2, fnToChar, true},        {"TO_DATE", 1, fnToDate, false},
        {"TO_DATE", 2, fnToDate, false},       {"TO_NUMBER", 1, fnToNumber, true},
        {"TO_NUMBER", 2, fnToNumber, true},    {"GREATEST", -1, fnGreatest, true},
        {"LEAST", -1, fnLeast, true},          {"CONCAT", -1, fnConcat, true},
        {"SYSDATE", 0, fnSysdate, false},      {"SET_CLOCK_OFFSET", 1, fnSetClockOffset, false},
        {"SET_NLS_PARAMETERS", 0, fnSetNlsParameters, false},
    };
    for (const Builtin &b : builtins) {
        // TO_CHAR of a date without format and TO_DATE depend on the session's settings.
        // The SET_ routines change the session: never from a trigger or a view.
        const bool setter = std::strncmp(b.name, "SET_", 4) == 0;
        // Pure functions become deterministic and innocuous; SET_ routines become direct-only, so
        // triggers, views and the schema cannot call them.
        const int flags = SQLITE_UTF8 | (b.pure ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0)
                          | (setter ? SQLITE_DIRECTONLY : 0);
        // The state pointer is the one stateOf returns; no destructor is given, so the state must
        // outlive these functions.
        const int rc = sqlite3_create_function_v2(db, b.name, b.argc, flags, state, b.fn, nullptr,
                                                  nullptr, nullptr);
        // Registration stops at the first failure; functions already registered stay in place.
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register ") + b.name + ": " + sqlite3_errmsg(db));
    }
}

} // namespace norva::plantdb::detail
