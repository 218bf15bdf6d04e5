#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace norva::db {
class Query;
}

namespace norva::ui {

class XlsxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class XlsxWorkbook;

// One worksheet of an XlsxWorkbook. Rows must be written in ascending order (the workbook
// streams its rows to disk so that memory stays flat); cells of one row in any order.
class XlsxSheet
{
public:
    void writeNumber(int row, int column, double value);
    void writeText(int row, int column, const QString &text);
    // A date/time cell: the serial day number with a date format ("dd/mm/yyyy", plus the
    // time when it is not midnight).
    void writeDateTime(int row, int column, const QDateTime &value);
    void writeDateSerial(int row, int column, double serial, bool withTime = false);
    void setColumnWidth(int column, double width);

private:
    friend class XlsxWorkbook;
    XlsxSheet(XlsxWorkbook *book, lxw_worksheet *sheet) : m_book(book), m_sheet(sheet) {}
    void check(int error) const;

    XlsxWorkbook *m_book;
    lxw_worksheet *m_sheet;
};

// An Office Open XML workbook written with libxlsxwriter. The file is assembled beside the
// target under a temporary name and renamed over the target by save(): a failed or abandoned
// export never leaves a partial file in place of an existing one.
class XlsxWorkbook
{
public:
    explicit XlsxWorkbook(const QString &fileName);
    ~XlsxWorkbook(); // without save(): the temporary file is removed, the target untouched
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    QString fileName() const { return m_target; }
    // Sheet names: at most 31 characters, none of []:*?/\ (replaced by '_').
    XlsxSheet &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    XlsxSheet &sheet(int index) { return *m_sheets.at(size_t(index)); }

    // Writes the file and moves it over the target. Throws XlsxError.
    void save();

private:
    friend class XlsxSheet;
    lxw_format *dateFormat(bool withTime);
    void abandon() noexcept;

    QString m_target;
    QString m_temporary;
    lxw_workbook *m_book = nullptr;
    std::vector<std::unique_ptr<XlsxSheet>> m_sheets;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
};

// Days since 30/12/1899 with the time as a fraction of the day: the serial number of a
// spreadsheet date (and of a date in the module).
double dateTimeToSerial(const QDateTime &value);

// --- query exports -------------------------------------------------------------------------

// Row 0 takes the display names of all fields; each row of the query fills the next sheet row,
// each field by its data type: floating point as a number, integers as a number, dates as
// date/time, anything else as the field's display text. A null number or date is written as 0
// (a null whose column type cannot be told stays empty). Reads from the query's current row on.
// Returns the number of data rows written.
int writeQueryRowsByType(XlsxSheet &sheet, db::Query &query);

// Row 0 takes the display names of the first `columns` fields (all when 0), written only when
// the query has a row; each row fills the next sheet row by the field's text: a text that reads
// as a number under `locale` is written as a number, one that reads as a date under
// `dateFormat` as a date/time, anything else as text. Column widths start at the spreadsheet's
// default and only grow: to the name's length + 3 for the header, to the text's length + 10
// for a non-null value. Returns the number of data rows written.
int writeQueryRowsByText(XlsxSheet &sheet, db::Query &query, int columns, const QLocale &locale,
                         const QString &dateFormat);

// The width a new sheet's columns have until one is set.
constexpr double kDefaultColumnWidth = 8.43;

} // namespace norva::ui
