#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace norva::demodata {

// One value of a generated row. Texts and blobs point into the generator's buffers and are
// valid only during the RowSink::row call that receives them.
struct Value
{
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, DateTime, Blob };

    Kind kind = Kind::Null;
    std::int64_t integer = 0; // Integer; DateTime: seconds since 1970-01-01 00:00:00 (civil, no zone)
    double real = 0;
    std::string_view bytes; // Text (UTF-8) or Blob

    static Value null() { return {}; }
    static Value of(std::int64_t v) { return {Kind::Integer, v, 0, {}}; }
    static Value of(double v) { return {Kind::Real, 0, v, {}}; }
    static Value text(std::string_view v) { return {Kind::Text, 0, 0, v}; }
    static Value blob(std::string_view v) { return {Kind::Blob, 0, 0, v}; }
    static Value dateTime(std::int64_t secondsSinceEpoch) { return {Kind::DateTime, secondsSinceEpoch, 0, {}}; }
};

// A table of the plant database as the generator fills it: its name and the columns it
// writes, in the order of the values of every row.
struct TableLayout
{
    std::string_view name;
    std::span<const std::string_view> columns;
};

// Where generated rows go. Rows arrive parent first (a row only refers to rows already
// given), but rows of different tables interleave.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void row(const TableLayout &table, std::span<const Value> values) = 0;
};

// "YYYY-MM-DD HH:MM:SS" of a DateTime value into out (at least 20 bytes); returns 19.
int formatDateTime(std::int64_t secondsSinceEpoch, char *out);
// Days since 1970-01-01 of a civil date, and back.
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int &year, int &month, int &day);

} // namespace norva::demodata
