#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <map>
#include <optional>
#include <vector>

class QAbstractItemView;

namespace norva::ui {

// One style of a grid style sheet: background, text colour and font.
struct GridStyle
{
    QColor background;
    QColor text; // invalid: the palette's window text
    QFont font;
};

// A named set of grid styles applied to item views (content rows alternating even / odd,
// selection, header, footer...).
class GridStyleSheet
{
public:
    enum class Role {
        Content,
        ContentEven,
        ContentOdd,
        Inactive,
        Selection,
        Footer,
        Group,
        GroupByBox,
        Header,
        Indicator,
        Preview,
        BandHeader,
    };

    GridStyleSheet() = default;
    GridStyleSheet(QString name, QString caption) : m_name(std::move(name)), m_caption(std::move(caption)) {}

    QString name() const { return m_name; }
    QString caption() const { return m_caption; }

    void setStyle(Role role, const GridStyle &style) { m_styles[role] = style; }
    bool hasStyle(Role role) const { return m_styles.count(role) != 0; }
    std::optional<GridStyle> style(Role role) const;

    // Fonts, palette, alternating rows, header and indicator colours; installs a delegate
    // owned by the view for the row colours. Footer styles are read by DataGrid.
    void apply(QAbstractItemView *view) const;

    // The "Windows Standard" sheet: Verdana 8 pt, the classic grey and navy colours; the
    // banded variant adds the band header style.
    static GridStyleSheet windowsStandard(const QString &name, bool banded);

private:
    QString m_name;
    QString m_caption;
    std::map<Role, GridStyle> m_styles;
};

// The style sheets of the module: "Default" for plain table views, "Default2" for banded ones.
class GridStyleRepository
{
public:
    GridStyleRepository();

    void add(const GridStyleSheet &sheet);
    const GridStyleSheet *styleSheet(const QString &name) const; // nullptr when missing
    QStringList names() const;

private:
    std::vector<GridStyleSheet> m_sheets;
};

} // namespace norva::ui
