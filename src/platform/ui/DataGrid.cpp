/*
 * A read-only, single-row-selection table over a query's rows that keeps its current row and the
 * query's current row in step in both directions. m_syncing marks a move the grid causes itself,
 * so the echo coming back from the other side is ignored. A footer widget, painted in a bottom
 * viewport margin that updateGeometries() reserves, shows per-column texts aligned with the
 * scrolled columns.
 */
#include "DataGrid.h"

#include "Application.h"
#include "platform/db/Query.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace norva::ui {

// The footer row under the grid's rows, aligned with the columns.
class DataGridFooter : public QWidget
{
public:
    explicit DataGridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const auto footer = m_grid->m_sheet.style(GridStyleSheet::Role::Footer);
        // Without a footer style the palette's button colours are used.
        const QColor bg = footer ? footer->background : palette().color(QPalette::Button);
        p.fillRect(rect(), bg);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        if (footer) {
            p.setFont(footer->font);
            // An invalid text colour leaves the Mid pen of the top line for the text.
            if (footer->text.isValid())
                p.setPen(footer->text);
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
        }
        for (auto it = m_grid->m_footerTexts.cbegin(); it != m_grid->m_footerTexts.cend(); ++it) {
            const int col = it.key();
            // Texts for columns the model lacks stay stored but are not drawn.
            if (col < 0 || !m_grid->model() || col >= m_grid->model()->columnCount())
                continue;
            // The viewport position includes horizontal scrolling, which is why scrolling repaints
            // the footer.
            const int x = m_grid->columnViewportPosition(col);
            // Inset 2 pixels on each side: a 100-pixel column gets a 96-pixel text box.
            const QRect cell(x + 2, 1, m_grid->columnWidth(col) - 4, height() - 2);
            p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, it.value());
        }
    }

private:
    DataGrid *m_grid;
};

DataGrid::DataGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    m_footer = new DataGridFooter(this);
    m_footer->hide();
    // Repainted on every column resize and horizontal scroll so the texts stay over their columns.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
}

DataGrid::~DataGrid() = default;

void DataGrid::setQuery(db::Query *query, const QList<QueryTableModel::Column> &columns)
{
    // The new model is set before the old one is deleted, so the view never holds a freed model.
    auto *old = m_model;
    m_model = new QueryTableModel(query, this);
    m_model->setColumns(columns);
    setModel(m_model);
    delete old;
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::modelWasReset);
    if (query)
        connect(query, &db::Query::currentRowChanged, this, &DataGrid::followQueryRow);
    applyColumnWidths();
    modelWasReset();
}

db::Query *DataGrid::query() const
{
    return m_model ? m_model->query() : nullptr;
}

QString DataGrid::fieldName(int column) const
{
    return m_model ? m_model->fieldName(column) : QString();
}

int DataGrid::selectedColumn() const
{
    // With no current index, column 0 is reported.
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

void DataGrid::setSelectedColumn(int column)
{
    if (!model() || column < 0 || column >= model()->columnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    // With no rows nothing is selected.
    if (row < model()->rowCount())
        setCurrentIndex(model()->index(row, column));
}

void DataGrid::setStyleSheetOf(const GridStyleSheet &sheet)
{
    m_sheet = sheet;
    sheet.apply(this);
    m_footer->update();
}

void DataGrid::applyColumnWidths()
{
    if (!m_model)
        return;
    const auto cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        // Positive width gives a fixed, user-resizable column; 0 stretches it; a negative width
        // leaves its resize mode as it is.
        if (cols[c].width > 0) {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Interactive);
            setColumnWidth(c, cols[c].width);
        } else if (cols[c].width == 0) {
            horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

void DataGrid::modelWasReset()
{
    // A re-opened query shows its first row.
    applyColumnWidths();
    if (m_model && m_model->rowCount() > 0) {
        m_syncing = true;
        // m_syncing keeps this selection from moving the query.
        setCurrentIndex(m_model->index(0, 0));
        m_syncing = false;
    }
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only row changes reach the query; moving between columns of the same row does not.
    if (m_syncing || !current.isValid() || current.row() == previous.row())
        return;
    if (db::Query *q = query()) {
        m_syncing = true;
        const int row = current.row();
        // A failing move is reported through runHandler while the grid's index stays on the new
        // row; during moveTo, followQueryRow ignores the query's row signal.
        Application::runHandler(this, [q, row] { q->moveTo(row); });
        m_syncing = false;
    }
}

void DataGrid::followQueryRow(int row)
{
    if (m_syncing || !m_model)
        return;
    // A query moved to row 250 while only 100 rows are loaded makes the model fetch more until row
    // 250 exists or nothing more can be fetched.
    while (row >= m_model->rowCount() && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_syncing = true;
    // The current column is kept.
    const int col = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, col));
    m_syncing = false;
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    // Reserves or releases the footer's margin at once.
    updateGeometries();
}

bool DataGrid::isFooterVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::setFooterText(int column, const QString &text)
{
    m_footerTexts[column] = text;
    m_footer->update();
}

void DataGrid::clearFooter()
{
    m_footerTexts.clear();
    m_footer->update();
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The table view lays its headers out with no bottom margin: the footer takes it back.
    const int h = isFooterVisible() ? fontMetrics().height() + 8 : 0;
    const QMargins m = viewportMargins();
    // Changed only when the height differs, e.g. from 0 while hidden to font height + 8 once
    // shown.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    if (h > 0) {
        const QRect vp = viewport()->geometry();
        // QRect::bottom() is inclusive, so +1 places the footer just below the viewport, inside
        // the reserved margin.
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
        m_footer->raise();
    }
}

} // namespace norva::ui
