/*
 * Writes workbooks through libxlsxwriter into a temporary file beside the target and renames it
 * over the target when save succeeds, so a failed export leaves the old file as it was. XlsxSheet
 * wraps one worksheet and turns every library error into an XlsxError; XlsxWorkbook owns the
 * sheets, the two date formats and the temporary file. The query exports walk a query from its
 * first row to eof, writing a header in row 0 and one sheet row per record, either by value types
 * or by parsing display texts.
 */
#include "XlsxWriter.h"

#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace norva::ui {

namespace {

// Cell texts beyond this are refused by the file format.
constexpr int kMaxCellText = 32767;
// How far ahead a null looks for the type of its column.
constexpr int kTypeLookAhead = 1000;

// The cut counts UTF-16 units of the QString, before encoding to UTF-8.
QByteArray cellText(const QString &text)
{
    return (text.size() > kMaxCellText ? text.left(kMaxCellText) : text).toUtf8();
}

// The listed characters become underscores, then the name is cut to 31 characters.
QString sheetName(QString name)
{
    for (QChar &c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    }
    return name.left(31);
}

} // namespace

// Whole days from the epoch plus the time of day as a fraction: two days after the epoch at noon
// gives 2 + 0.5 = 2.5; one day before it at 06:00 gives -1 - 0.25 = -1.25.
double dateTimeToSerial(const QDateTime &value)
{
    static const QDate epoch(1899, 12, 30);
    const double days = double(epoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the fraction counts the other way (as the module's dates do).
    return days < 0 ? days - fraction : days + fraction;
}

// ---------------------------------------------------------------- XlsxSheet

void XlsxSheet::check(int error) const
{
    // Every library call of a sheet goes through here; the message joins the workbook's file name
    // and the library's error text.
    if (error != LXW_NO_ERROR)
        throw XlsxError(QStringLiteral("%1: %2")
                            .arg(m_book->fileName(), QString::fromUtf8(lxw_strerror(lxw_error(error))))
                            .toStdString());
}

void XlsxSheet::writeNumber(int row, int column, double value)
{
    // NaN and infinities cannot be stored as numbers, so they are written as their text.
    if (!std::isfinite(value)) {
        writeText(row, column, QString::number(value));
        return;
    }
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr));
}

void XlsxSheet::writeText(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return; // a blank cell
    const QByteArray utf8 = cellText(text);
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr));
}

void XlsxSheet::writeDateTime(int row, int column, const QDateTime &value)
{
    // The time part selects the format: midnight gets the date-only format.
    writeDateSerial(row, column, dateTimeToSerial(value), value.time() != QTime(0, 0));
}

void XlsxSheet::writeDateSerial(int row, int column, double serial, bool withTime)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), serial,
                                 m_book->dateFormat(withTime)));
}

void XlsxSheet::setColumnWidth(int column, double width)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr));
}

// ---------------------------------------------------------------- XlsxWorkbook

XlsxWorkbook::XlsxWorkbook(const QString &fileName) : m_target(QFileInfo(fileName).absoluteFilePath())
{
    // Checked here so a missing folder fails before any file is made.
    const QFileInfo target(m_target);
    if (!target.dir().exists())
        throw XlsxError(QStringLiteral("%1: the folder does not exist").arg(m_target).toStdString());
    // A name of our own beside the target, so the final rename stays on one file system.
    QTemporaryFile placeholder(target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    // The placeholder must outlive the QTemporaryFile object: the workbook writes to its name and
    // save renames it.
    placeholder.setAutoRemove(false);
    if (!placeholder.open())
        throw XlsxError(QStringLiteral("%1: %2").arg(m_target, placeholder.errorString()).toStdString());
    m_temporary = placeholder.fileName();
    // The finished file keeps the permissions of the one it replaces, or the usual ones.
    placeholder.setPermissions(target.exists() ? QFile::permissions(m_target)
                                               : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                     | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    placeholder.close();

    // Constant memory mode writes each row out as it comes, so every sheet must be filled in row
    // order; zip64 lets the file pass the plain zip size limits.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray path = QFile::encodeName(m_temporary);
    m_book = workbook_new_opt(path.constData(), &options);
    // The placeholder is removed here because the destructor does not run when the constructor
    // throws.
    if (!m_book) {
        QFile::remove(m_temporary);
        throw XlsxError(QStringLiteral("%1: cannot create the workbook").arg(m_target).toStdString());
    }
}

XlsxWorkbook::~XlsxWorkbook()
{
    abandon();
}

void XlsxWorkbook::abandon() noexcept
{
    // Frees the workbook without writing it and deletes the temporary file; after a successful
    // save both are already cleared, so the renamed target is left alone.
    if (m_book) {
        lxw_workbook_free(m_book);
        m_book = nullptr;
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}

XlsxSheet &XlsxWorkbook::addSheet(const QString &name)
{
    if (!m_book)
        throw XlsxError("the workbook is closed");
    const QByteArray utf8 = sheetName(name).toUtf8();
    // An empty name lets the library choose the sheet's name.
    lxw_worksheet *ws = workbook_add_worksheet(m_book, utf8.isEmpty() ? nullptr : utf8.constData());
    if (!ws)
        throw XlsxError(QStringLiteral("%1: cannot add the sheet '%2'").arg(m_target, name).toStdString());
    // Sheets are held by unique_ptr so a returned reference stays valid as more sheets are added.
    m_sheets.push_back(std::unique_ptr<XlsxSheet>(new XlsxSheet(this, ws)));
    return *m_sheets.back();
}

lxw_format *XlsxWorkbook::dateFormat(bool withTime)
{
    // One format per flavour, created on first use and shared by every date cell of the workbook.
    lxw_format *&format = withTime ? m_dateTimeFormat : m_dateFormat;
    if (!format) {
        format = workbook_add_format(m_book);
        if (!format)
            throw XlsxError("out of memory");
        format_set_num_format(format, withTime ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy");
    }
    return format;
}

void XlsxWorkbook::save()
{
    if (!m_book)
        throw XlsxError("the workbook is closed");
    if (m_sheets.empty())
        addSheet(QString()); // a workbook holds at least one sheet
    lxw_workbook *book = m_book;
    m_book = nullptr; // closing frees it, whatever the outcome
    // errno is cleared first so a value left by an earlier call is not reported as this failure's
    // reason.
    errno = 0;
    const lxw_error error = workbook_close(book);
    const int systemError = errno;
    if (error != LXW_NO_ERROR) {
        // The writer's own text says only which step failed ("Zip generic error"); the
        // system's reason (a full disk, a refused folder) is what the user can act on.
        QString message = QString::fromUtf8(lxw_strerror(error));
        if (systemError != 0)
            message += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
        // The temporary file is removed before throwing; the target stays untouched.
        abandon();
        throw XlsxError(QStringLiteral("%1: %2").arg(m_target, message).toStdString());
    }
    // rename(2) replaces the target in one step.
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(m_target);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        abandon();
        throw XlsxError(QStringLiteral("%1: cannot replace the file (%2)").arg(m_target, why).toStdString());
    }
    // Cleared so the destructor's abandon does not remove the file now at the target's name.
    m_temporary.clear();
}

// ---------------------------------------------------------------- query exports

namespace {

enum class Kind { Unknown, Float, Integer, DateTime, Other };

Kind kindOfType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Float;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Kind::Integer;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Kind::DateTime;
    case QMetaType::UnknownType:
    case QMetaType::QString:
        return Kind::Unknown; // text, or a null the engine did not type
    default:
        return Kind::Other;
    }
}

// The type of a column from its values: a typed null tells it; an untyped one looks at the
// rows ahead for the first value.
Kind columnKind(db::Query &query, int column, std::vector<Kind> &known)
{
    // A kind recorded earlier for the column is returned without looking at the value.
    if (known[size_t(column)] != Kind::Unknown)
        return known[size_t(column)];
    const QVariant v = query.field(column).value();
    Kind kind = kindOfType(v.typeId());
    // A non-null text value is Other at once; only a null goes on to look ahead.
    if (kind == Kind::Unknown && !v.isNull())
        kind = Kind::Other;
    if (kind == Kind::Unknown) {
        const int row = query.recNo();
        // Looks at up to 1000 rows after the current one, fetching one row at a time past those
        // already read, and stops at the first non-null value or when the query has no more rows.
        for (int ahead = 1; ahead <= kTypeLookAhead && kind == Kind::Unknown; ++ahead) {
            if (row + ahead >= query.fetchedRowCount() && !query.fetchMore(1))
                break;
            const QVariant next = query.valueAt(row + ahead, column);
            if (next.isNull())
                continue;
            kind = kindOfType(next.typeId());
            if (kind == Kind::Unknown)
                kind = Kind::Other;
        }
    }
    // A column whose rows ahead are all null stays Unknown and is not recorded, so its next null
    // looks ahead again.
    if (kind != Kind::Unknown)
        known[size_t(column)] = kind;
    return kind;
}

std::optional<QDateTime> readDate(const QString &text, const QString &dateFormat)
{
    const QString t = text.trimmed();
    // Tries the plain date format first, then with seconds, then with minutes; the first valid
    // parse wins.
    for (const QString &format : {dateFormat, dateFormat + QStringLiteral(" HH:mm:ss"),
                                  dateFormat + QStringLiteral(" HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid())
            return dt;
    }
    return std::nullopt;
}

} // namespace

int writeQueryRowsByType(XlsxSheet &sheet, db::Query &query)
{
    const int fields = query.fieldCount();
    // The header row is written even when the query is closed or empty; the return value counts
    // only data rows.
    for (int c = 0; c < fields; ++c)
        sheet.writeText(0, c, query.fieldNames().at(c));
    std::vector<Kind> known(size_t(fields), Kind::Unknown);
    int r = 0;
    if (query.isActive() && !query.isEmpty()) {
        query.first();
        while (!query.eof()) {
            ++r;
            for (int c = 0; c < fields; ++c) {
                const db::Field f = query.field(c);
                const QVariant v = f.value();
                // A null value takes its column's kind, so a null number or date keeps the cell
                // type of its column.
                const Kind kind = v.isNull() ? columnKind(query, c, known) : kindOfType(v.typeId());
                // Each typed value updates the column's kind, so later nulls follow the most
                // recent typed value.
                if (!v.isNull() && kind != Kind::Unknown)
                    known[size_t(c)] = kind;
                switch (kind) {
                case Kind::Float:
                case Kind::Integer:
                    // A null number is written as 0, and a null date as serial 0 below.
                    sheet.writeNumber(r, c, v.isNull() ? 0.0 : f.asFloat());
                    break;
                case Kind::DateTime:
                    if (v.isNull())
                        sheet.writeDateSerial(r, c, 0);
                    else
                        sheet.writeDateTime(r, c, f.asDateTime());
                    break;
                case Kind::Unknown:
                case Kind::Other:
                    // Text and untyped columns get the field's display text; an empty text leaves
                    // the cell blank.
                    sheet.writeText(r, c, f.displayText());
                    break;
                }
            }
            // The query is left at eof.
            query.next();
        }
    }
    return r;
}

int writeQueryRowsByText(XlsxSheet &sheet, db::Query &query, int columns, const QLocale &locale,
                         const QString &dateFormat)
{
    // A non-positive count means every field; a larger one is cut to the field count.
    if (columns <= 0 || columns > query.fieldCount())
        columns = columns <= 0 ? query.fieldCount() : std::min(columns, query.fieldCount());
    QLocale numbers = locale;
    // Texts with group separators are not read as numbers and fall through to the date and text
    // checks.
    numbers.setNumberOptions(QLocale::RejectGroupSeparator);
    std::vector<double> widths(size_t(columns), kDefaultColumnWidth);
    // Widths only grow: a text longer than the current width sets it to its length plus extra, 3
    // for the header and 10 for data, so a 20-character value in a column narrower than 20 gives
    // width 30.
    auto grow = [&](int c, qsizetype length, double extra) {
        if (widths[size_t(c)] < double(length)) {
            widths[size_t(c)] = double(length) + extra;
            sheet.setColumnWidth(c, widths[size_t(c)]);
        }
    };
    int r = 0;
    // Unlike writeQueryRowsByType, a closed or empty query gives a sheet without a header row.
    if (!query.isActive() || query.isEmpty())
        return 0;
    query.first();
    // The header comes with the first row (rows are streamed in order, so it is written first).
    for (int c = 0; c < columns; ++c) {
        const QString name = query.field(c).name();
        grow(c, name.size(), 3);
        sheet.writeText(0, c, name);
    }
    while (!query.eof()) {
        ++r;
        for (int c = 0; c < columns; ++c) {
            const db::Field f = query.field(c);
            const QString text = f.displayText();
            // Null fields do not widen the column.
            if (!f.isNull())
                grow(c, text.size(), 10);
            bool isNumber = false;
            // Numbers are tried first, so a text readable both as a number and as a date becomes a
            // number.
            const double number = numbers.toDouble(text.trimmed(), &isNumber);
            if (isNumber) {
                sheet.writeNumber(r, c, number);
            } else if (const auto date = readDate(text, dateFormat)) {
                const QVariant v = f.value();
                // A QDateTime value is written from the value itself rather than from the parse of
                // its text.
                sheet.writeDateTime(r, c, v.typeId() == QMetaType::QDateTime ? v.toDateTime() : *date);
            } else {
                sheet.writeText(r, c, text);
            }
        }
        query.next();
    }
    return r;
}

} // namespace norva::ui
