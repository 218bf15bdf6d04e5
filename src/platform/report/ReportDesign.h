#pragma once

#include "ReportUnits.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace norva::report {

class Pipeline;
class ReportDesign;

enum class ElementKind {
    Label,    // fixed caption
    DBText,   // a field of the current row
    Memo,     // caption or field, wrapped over as many lines as it needs; its band grows
    Sum,      // sum of a field over the rows of a group (or of the whole report)
    Variable, // value set by a handler
    SystemVariable,
    Line,
    Shape,    // rectangle, optionally filled
    Image,
};

enum class SystemValue { PageNumber, PrintDate, PrintDateTime };
enum class WrapMode { Word, Anywhere };
enum class LineOrientation { Horizontal, Vertical };

// One printed element of a band. Geometry in millimetres from the band's top-left corner
// (the band's left edge is the page's left margin).
struct Element
{
    ElementKind kind = ElementKind::Label;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true;
    int tag = 0;

    // text elements
    QString caption;   // Label, Memo without a field
    QString field;     // DBText, Memo, Sum
    FontStyle font;
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor color = Qt::black;
    QString mask;      // number mask (DisplayFormat)
    bool blankWhenZero = false;
    WrapMode wrap = WrapMode::Word;
    SystemValue systemValue = SystemValue::PageNumber;
    QString resetGroup; // Sum: the group whose start resets it ("" = never)

    // graphics
    LineOrientation orientation = LineOrientation::Horizontal;
    double penWidthPt = 0.75;  // Line, Shape frame (0 = no frame)
    QColor brush;              // Shape fill; invalid = none
    bool stretchWithBand = false; // Shape, Line (vertical): grow with the band
    QImage image;              // Image: stretched into the box

    // runtime value of Sum and Variable; handlers read and set it
    QVariant value;
};

struct PrintContext;
using BeforePrint = std::function<void(PrintContext &)>;

class Band
{
public:
    Band() = default;
    Band(QString name, double height) : name(std::move(name)), height(height) {}
    Band(Band &&) = default;
    Band &operator=(Band &&) = default;

    QString name;
    double height = 0;
    bool visible = true;
    BeforePrint beforePrint;
    std::vector<std::unique_ptr<Element>> elements;

    Element &add(Element e);
    Element *find(const QString &elementName) const;
};

class Group
{
public:
    QString name;
    QString breakField;
    bool keepTogether = true;
    bool startNewPage = false;
    Band header;
    Band footer;
};

struct PageSetup
{
    QSizeF paperMm{210, 297}; // as printed (landscape already applied)
    bool landscape = false;
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};
    QString documentName = QStringLiteral("Report");

    double printableWidth() const { return paperMm.width() - marginsMm.left() - marginsMm.right(); }
};

// A banded report design: page set-up, page header and footer, detail, nested groups from
// outermost to innermost, and a summary. Handlers find elements by name and change them.
class ReportDesign
{
public:
    explicit ReportDesign(QString name = {}) : m_name(std::move(name)) {}
    ReportDesign(const ReportDesign &) = delete;
    ReportDesign &operator=(const ReportDesign &) = delete;

    QString name() const { return m_name; }

    PageSetup pageSetup;
    Band pageHeader{QStringLiteral("PageHeader"), 0};
    Band detail{QStringLiteral("Detail"), 0};
    Band pageFooter{QStringLiteral("PageFooter"), 0};
    Band summary{QStringLiteral("Summary"), 0};
    std::vector<std::unique_ptr<Group>> groups;
    BeforePrint beforePrint; // once at the start of each generation
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");

    Group &addGroup(const QString &name, const QString &breakField);
    Group *group(const QString &name) const;
    // Every band: page header, group headers (outer first), detail, group footers (inner
    // first), summary, page footer.
    std::vector<Band *> bands();
    Band *band(const QString &name);
    Element *element(const QString &name); // nullptr when missing
    Element &elementRef(const QString &name); // throws std::out_of_range

private:
    QString m_name;
};

// What a before-print handler sees.
struct PrintContext
{
    ReportDesign &design;
    Pipeline &row;       // positioned on the current row (the group's last row in a footer)
    int pageNumber = 0;
};

} // namespace norva::report
