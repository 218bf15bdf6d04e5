/*
 * Turns a style sheet's role-to-style map into what a Qt item view uses: palette colours, a font,
 * a row delegate and header CSS. GridStyleSheet::apply reads the sheet once per call, and the
 * delegate copies the row styles when it is built, so a later change to the sheet shows only after
 * another apply. GridStyleRepository keeps named sheets in insertion order, matches names without
 * regard to case, and starts with a plain and a banded variant of the same sheet.
 */
#include "GridStyle.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace norva::ui {

namespace {

// Paints content rows with the even / odd styles of the sheet.
class GridStyleDelegate : public QStyledItemDelegate
{
public:
    // Copies the three row styles at construction; a role missing from the sheet stays empty and
    // falls back to Content when painting.
    GridStyleDelegate(const GridStyleSheet &sheet, QObject *parent)
        : QStyledItemDelegate(parent),
          m_even(sheet.style(GridStyleSheet::Role::ContentEven)),
          m_odd(sheet.style(GridStyleSheet::Role::ContentOdd)),
          m_content(sheet.style(GridStyleSheet::Role::Content))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Rows counted from one, as the user counts them: the second row is the first even one.
        const auto &style = (index.row() % 2 == 1) ? (m_even ? m_even : m_content) : (m_odd ? m_odd : m_content);
        // Neither the parity style nor Content exists, so the default painting stands.
        if (!style)
            return;
        // A background the model gives for the cell wins over the sheet's.
        if (!index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = style->background;
        if (style->text.isValid())
            option->palette.setColor(QPalette::Text, style->text);
        // The font is set whenever a style was found, even when its text colour is left to the
        // palette.
        option->font = style->font;
    }

private:
    std::optional<GridStyle> m_even;
    std::optional<GridStyle> m_odd;
    std::optional<GridStyle> m_content;
};

// Builds the section rule for a header view; a style whose text colour is invalid gives no color
// property, so the header keeps its palette text, as with the Header role of windowsStandard.
QString headerSheet(const GridStyle &s)
{
    QString css = QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid #A0A0A0; padding: 1px;")
                      .arg(s.background.name());
    if (s.text.isValid())
        css += QStringLiteral(" color: %1;").arg(s.text.name());
    css += QStringLiteral(" }");
    return css;
}

} // namespace

// Returns a copy of the stored style, or nullopt when the role was never set.
std::optional<GridStyle> GridStyleSheet::style(Role role) const
{
    const auto it = m_styles.find(role);
    if (it == m_styles.end())
        return std::nullopt;
    return it->second;
}

void GridStyleSheet::apply(QAbstractItemView *view) const
{
    if (!view)
        return;
    QPalette pal = view->palette();
    if (const auto content = style(Role::Content)) {
        pal.setColor(QPalette::Base, content->background);
        if (content->text.isValid())
            pal.setColor(QPalette::Text, content->text);
        view->setFont(content->font);
    }
    if (const auto even = style(Role::ContentEven))
        pal.setColor(QPalette::AlternateBase, even->background);
    // Selection colours go to the Active group and the Inactive role to the Inactive group, so a
    // view without focus shows its own highlight.
    if (const auto sel = style(Role::Selection)) {
        pal.setColor(QPalette::Active, QPalette::Highlight, sel->background);
        pal.setColor(QPalette::Active, QPalette::HighlightedText, sel->text);
    }
    if (const auto inactive = style(Role::Inactive)) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight, inactive->background);
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText, inactive->text);
    }
    view->setPalette(pal);
    // Alternating rows are on only when the sheet has an even style, whose background became
    // AlternateBase above.
    view->setAlternatingRowColors(hasStyle(Role::ContentEven));
    view->setItemDelegate(new GridStyleDelegate(*this, view)); // owned by the view

    // Header and indicator styles apply only to table views, which have these header views.
    if (auto *table = qobject_cast<QTableView *>(view)) {
        if (const auto header = style(Role::Header)) {
            table->horizontalHeader()->setStyleSheet(headerSheet(*header));
            table->horizontalHeader()->setFont(header->font);
        }
        if (const auto indicator = style(Role::Indicator))
            table->verticalHeader()->setStyleSheet(headerSheet(*indicator));
    }
}

GridStyleSheet GridStyleSheet::windowsStandard(const QString &name, bool banded)
{
    GridStyleSheet sheet(name, QStringLiteral("Windows Standard"));
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSize(8);
    const QColor white(Qt::white), black(Qt::black);
    const QColor navy(0x0A, 0x24, 0x6A), face(0xD4, 0xD0, 0xC8);
    sheet.setStyle(Role::Content, {white, black, verdana});
    sheet.setStyle(Role::ContentEven, {QColor(0xF1, 0xF0, 0xED), black, verdana});
    sheet.setStyle(Role::ContentOdd, {white, black, verdana});
    sheet.setStyle(Role::Inactive, {navy, white, verdana});
    sheet.setStyle(Role::Selection, {navy, white, verdana});
    sheet.setStyle(Role::Footer, {face, black, verdana});
    sheet.setStyle(Role::Group, {QColor(0x80, 0x80, 0x80), face, verdana});
    sheet.setStyle(Role::GroupByBox, {QColor(0x3A, 0x6E, 0xA5), white, verdana});
    sheet.setStyle(Role::Header, {QColor(0xDE, 0xDE, 0xBC), QColor(), verdana});
    sheet.setStyle(Role::Indicator, {face, black, verdana});
    sheet.setStyle(Role::Preview, {white, navy, verdana});
    if (banded) {
        QFont tahoma(QStringLiteral("Tahoma"));
        tahoma.setPointSize(10);
        sheet.setStyle(Role::BandHeader, {face, black, tahoma});
    }
    return sheet;
}

GridStyleRepository::GridStyleRepository()
{
    // Default2 differs only by the added band header style.
    add(GridStyleSheet::windowsStandard(QStringLiteral("Default"), false));
    add(GridStyleSheet::windowsStandard(QStringLiteral("Default2"), true));
}

void GridStyleRepository::add(const GridStyleSheet &sheet)
{
    // A sheet with the same name, ignoring case, is replaced in place and keeps its position;
    // otherwise it is appended.
    for (GridStyleSheet &s : m_sheets)
        if (s.name().compare(sheet.name(), Qt::CaseInsensitive) == 0) {
            s = sheet;
            return;
        }
    m_sheets.push_back(sheet);
}

// The pointer refers to the stored sheet; an add that appends can reallocate the storage, while
// one that replaces keeps it in place.
const GridStyleSheet *GridStyleRepository::styleSheet(const QString &name) const
{
    for (const GridStyleSheet &s : m_sheets)
        if (s.name().compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

QStringList GridStyleRepository::names() const
{
    QStringList n;
    for (const GridStyleSheet &s : m_sheets)
        n << s.name();
    return n;
}

} // namespace norva::ui
