/*
 * Parses an .xlsx file back into plain values for test assertions, running unzip for each part it
 * needs, so every call re-reads the archive. sheet() combines three parts: the shared-string table
 * for text cells, the style table to tell dates from numbers, and the worksheet XML for cell
 * values and column widths. Parsing follows the XML order: a cell's reference, type and style come
 * from its c element and apply to the v or t element read after it.
 */
#pragma once

#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Reads back what a test needs of a workbook: sheet names, cells (kind and value) and column
// widths. The parts are taken out of the zip container with `unzip -p`.
struct XlsxCell
{
    // Text cells come from shared or inline strings; any other value is a Number, or a Date when
    // its style's number format is a date format.
    enum Kind { Number, Text, Date };
    Kind kind = Text;
    QString text;     // Text
    double number = 0; // Number and Date (the serial day number)
};

struct XlsxSheetData
{
    QString name;
    QMap<QString, XlsxCell> cells;  // by reference: "A1"
    QMap<int, double> widths;       // by column, 0-based
    // Strips the leading column letters from each reference and keeps the largest row number. With
    // cells A1 and C4 it returns 4 even if rows 2 and 3 are blank; an empty sheet gives 0.
    int rowCount() const
    {
        int rows = 0;
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            QString digits = it.key();
            digits.remove(QRegularExpression(QStringLiteral("^[A-Z]+")));
            rows = std::max(rows, digits.toInt());
        }
        return rows;
    }
};

class XlsxReader
{
public:
    explicit XlsxReader(const QString &file) : m_file(file) {}

    // Runs unzip -p on the stored path and returns its standard output, waiting up to 30 seconds.
    // ok, when given, is true only for a normal exit with code 0. The output is returned either
    // way, so a caller that passes no ok cannot tell a missing part from an empty one.
    QByteArray part(const QString &name, bool *ok = nullptr) const
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_file, name});
        unzip.waitForFinished(30000);
        if (ok)
            *ok = unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
        return unzip.readAllStandardOutput();
    }

    // Collects the name attribute of each sheet element of the workbook part, in document order.
    QStringList sheetNames() const
    {
        QStringList names;
        QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                names << xml.attributes().value(QLatin1String("name")).toString();
        }
        return names;
    }

    // Index 0 reads xl/worksheets/sheet1.xml, so sheet files are taken to be numbered in workbook
    // order; an index past the last sheet leaves the name empty.
    XlsxSheetData sheet(int index) const // 0-based
    {
        XlsxSheetData data;
        data.name = sheetNames().value(index);
        const QList<bool> dateStyles = this->dateStyles();
        const QStringList shared = sharedStrings();
        QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1)));
        // Kept across loop passes: each c element sets them, and the v or t element inside it
        // reads them.
        QString ref, type;
        int style = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("col")) {
                const int min = a.value(QLatin1String("min")).toInt();
                const int max = a.value(QLatin1String("max")).toInt();
                // A col element covers the 1-based columns min to max, and each is stored 0-based.
                // So min=2 max=3 width=34 sets widths[1] and widths[2] to 34.
                for (int c = min; c <= max; ++c)
                    data.widths[c - 1] = a.value(QLatin1String("width")).toDouble();
            } else if (xml.name() == QLatin1String("c")) {
                ref = a.value(QLatin1String("r")).toString();
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
            } else if (xml.name() == QLatin1String("v")) {
                const QString v = xml.readElementText();
                XlsxCell cell;
                // For t="s" the value is an index into the shared strings; an index beyond the
                // table yields an empty text.
                if (type == QLatin1String("s")) {
                    cell.text = shared.value(v.toInt());
                } else {
                    cell.number = v.toDouble();
                    // Any other type is parsed as a number. Style s picks its entry in dateStyles,
                    // and a style beyond that list counts as a plain number.
                    cell.kind = dateStyles.value(style) ? XlsxCell::Date : XlsxCell::Number;
                }
                data.cells.insert(ref, cell);
            } else if (xml.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
                XlsxCell cell;
                cell.text = xml.readElementText();
                data.cells.insert(ref, cell);
            }
        }
        return data;
    }

private:
    QStringList sharedStrings() const
    {
        QStringList strings;
        bool ok = false;
        const QByteArray bytes = part(QStringLiteral("xl/sharedStrings.xml"), &ok);
        // A workbook with no shared-string part yields an empty table instead of an error.
        if (!ok)
            return strings;
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                strings << xml.readElementText();
        }
        return strings;
    }

    // Per cell style: whether its number format shows a date.
    QList<bool> dateStyles() const
    {
        // numFmt codes are looked up by id when the xf elements are reached, which relies on
        // numFmt elements coming before cellXfs in styles.xml.
        QMap<int, QString> formats;
        QList<bool> styles;
        QXmlStreamReader xml(part(QStringLiteral("xl/styles.xml")));
        // xf elements also appear outside cellXfs. Only those inside it are appended, so list
        // position n matches a cell whose style is s = n.
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            // Checked before the start-element test so that leaving cellXfs is noticed.
            if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            if (!xml.isStartElement())
                continue;
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                formats[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                // A custom format counts as a date when its code contains "yy"; an id absent from
                // the map gives an empty code, which does not match.
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // 14 to 22: the built-in date and time formats.
                styles << ((id >= 14 && id <= 22) || formats.value(id).contains(QLatin1String("yy")));
            }
        }
        return styles;
    }

    QString m_file;
};
