#pragma once

// Internals of the SQLite plant database: the registered server functions. Not for use
// outside db/sqlite.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace norva::plantdb::detail {

// What Oracle keeps per session and the SQLite stand-in keeps per connection. Owned by the
// connection (freed by SQLite when the connection closes).
struct ConnectionState
{
    std::optional<sqlite3_int64> company;
    std::string sessionUser;
    sqlite3_int64 clockOffsetSeconds = 0;
    // Format of dates converted from and to text without an explicit format.
    std::string nlsDateFormat = "YYYY-MM-DD HH24:MI:SS";

    // Traceability prefixes by company, valid while the database is unchanged.
    std::map<sqlite3_int64, std::optional<std::string>> prefixCache;
    unsigned prefixCacheDataVersion = 0;
    sqlite3_int64 prefixCacheChanges = -1;
};

// A civil date and time without time zone, as Oracle's DATE.
struct DateTime
{
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

bool isLeapYear(int year);
int daysInMonth(int year, int month);
bool isValid(const DateTime &dt);
// "YYYY-MM-DD HH:MM:SS"; also accepts "YYYY-MM-DD", a 'T' separator and fractional seconds.
std::optional<DateTime> parseStoredDate(std::string_view text);
std::string formatStoredDate(const DateTime &dt);
DateTime currentDateTime(sqlite3_int64 offsetSeconds);

// Oracle-style conversions used by TO_CHAR / TO_DATE; on failure they return false and set
// error to an Oracle-style message.
bool formatDate(const DateTime &dt, std::string_view format, std::string &out, std::string &error);
bool parseDate(std::string_view text, std::string_view format, const DateTime &now, DateTime &out,
               std::string &error);
bool formatNumber(double value, std::string_view format, std::string &out, std::string &error);
// Oracle's text form of a number without format: "12", "1.5", ".5", "-.25".
std::string numberText(double value);
std::string integerText(sqlite3_int64 value);

void registerOracleBuiltins(sqlite3 *db, ConnectionState *state);
void registerServerObjects(sqlite3 *db, ConnectionState *state);

} // namespace norva::plantdb::detail
