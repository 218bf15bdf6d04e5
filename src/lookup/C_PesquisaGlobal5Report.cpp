/*
 * A lookup dialog for report fields, with an optional check-box column for multiple selection and
 * an active/inactive filter. The caller fills parametrosPesquisa and calls Open. Open wraps the
 * SQL in an outer SELECT and maps the query's fields onto the eleven columns of
 * PesquisaReportModel: the SEL box, up to nine data columns and the hidden flag. It also fills the
 * column list and runs the dialog. Searches rebuild the text, add the word and flag conditions and
 * re-open; the model resets on every open and close. Two connections sharing a guard flag keep the
 * grid's current row and the query's current row in step. Open returns the confirmed values, or
 * nullopt on cancel or failure, and parametrosPesquisa is reset after each run.
 */
#include "C_PesquisaGlobal5Report.h"
#include "ui_C_PesquisaGlobal5Report.h"

#include "PesquisaDialog_p.h"
#include "PesquisaGrid_p.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/GridStyle.h"
#include "platform/ui/MessageDialogs.h"
#include "platform/ui/QueryTableModel.h"
#include "platform/ui/SqlMarkers.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QPointer>
#include <QStyledItemDelegate>
#include <array>

using norva::ui::Application;
namespace lk = norva::lookup;

namespace norva::lookup {

// The grid's columns over the query: 0 the "SEL" check box, 1-9 data, 10 the active flag
// (never shown, read for the row colour). Rows are fetched as the view scrolls.
class PesquisaReportModel : public QAbstractTableModel
{
public:
    // With multiple selection, column 0 holds the SEL check box. Otherwise data starts at column
    // 1, and column 0 stays unbound and hidden.
    static constexpr int gridColumns = 11;
    static constexpr int flagColumn = 10;

    PesquisaReportModel(db::Query *query, QObject *parent) : QAbstractTableModel(parent), m_query(query)
    {
        // -1 marks an unbound column: it shows no data and is hidden after each reset.
        m_fields.fill(-1);
        // Both signals reset the model, so the row count follows the query through every rebuild.
        connect(query, &db::Query::opened, this, &PesquisaReportModel::reload);
        connect(query, &db::Query::closed, this, &PesquisaReportModel::reload);
    }

    void bind(int column, int field) { m_fields[size_t(column)] = field; }
    void unbindAll() { m_fields.fill(-1); }
    int fieldOf(int column) const { return m_fields[size_t(column)]; }
    void setTitles(const QStringList &titles) { m_titles = titles; }
    void setFlagInUse(bool on) { m_flagInUse = on; }
    void setSelectionField(int field) { m_selectionField = field; }
    int selectionField() const { return m_selectionField; }

    void reload()
    {
        beginResetModel();
        // The model starts with the rows the query already holds; fetchMore adds more as the view
        // scrolls.
        m_rows = m_query && m_query->isActive() ? m_query->fetchedRowCount() : 0;
        endResetModel();
    }
    // Repaints every row after ticks are changed without going through setData, as marcar does.
    void refreshRows()
    {
        if (m_rows > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, gridColumns - 1));
    }
    // This only ever grows the row count; reload is the only way it shrinks.
    void growTo(int rows)
    {
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : gridColumns;
    }

    // Only a value whose text is "1" counts as ticked.
    bool ticked(int row) const { return m_query->valueAt(row, m_selectionField).toString() == QLatin1String("1"); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows || !m_query->isActive())
            return QVariant();
        const int field = fieldOf(index.column());
        // Column 0 acts as a check box only when it is bound to the selection field. It then gives
        // a check state and no text.
        if (index.column() == 0 && field >= 0 && field == m_selectionField) {
            if (role == Qt::CheckStateRole)
                return ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        }
        // The colour applies to every column except that check box, unbound ones included.
        if (role == Qt::ForegroundRole)
            return QColor(inactive(index.row()) ? Qt::red : Qt::black);
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return int(Qt::AlignCenter);
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || field < 0)
            return QVariant();
        const QVariant v = m_query->valueAt(index.row(), field);
        // Display gets the formatted text, and Edit gets the raw query value.
        return role == Qt::DisplayRole ? QVariant(ui::QueryTableModel::displayText(v)) : v;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Only check-state changes on column 0 are taken. Clicking the box reaches this through
        // the item delegate despite NoEditTriggers, because toggling needs only
        // ItemIsUserCheckable and ItemIsEnabled.
        if (role != Qt::CheckStateRole || index.column() != 0 || m_selectionField < 0 || index.row() >= m_rows)
            return false;
        // Qt::Checked is 2, so a checked box writes 1 and anything else writes 0.
        const bool on = value.toInt() == Qt::Checked;
        m_query->setLocalValue(index.row(), m_selectionField, on ? 1 : 0);
        emit dataChanged(index, index);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && m_selectionField >= 0 && fieldOf(0) == m_selectionField)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (role == Qt::DisplayRole)
            return m_titles.value(section);
        return QVariant();
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        // Stays true while the model trails the rows already fetched, or while the query still has
        // rows to fetch.
        return !parent.isValid() && m_query->isActive()
            && (m_rows < m_query->fetchedRowCount() || !m_query->allFetched());
    }

    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        try {
            // Asks for 256 more rows only when the model has caught up. Otherwise it just catches
            // up with rows the query already holds.
            if (m_rows >= m_query->fetchedRowCount())
                m_query->fetchMore(256);
        } catch (...) {
            // The error is handed to the event loop, so no exception leaves fetchMore, which the
            // view calls.
            QMetaObject::invokeMethod(
                this, [this, e = std::current_exception()] { Application::handleException(m_query, e); },
                Qt::QueuedConnection);
        }
        // Runs even after a failed fetch, growing to whatever was fetched.
        growTo(m_query->fetchedRowCount());
    }

private:
    // The row is painted red while the flag panel is in use and its flag is not "1".
    bool inactive(int row) const
    {
        // A flag that is null or "0" counts as inactive and turns the row red; an unbound flag
        // never does.
        const int flag = fieldOf(flagColumn);
        if (!m_flagInUse || flag < 0)
            return false;
        return ui::QueryTableModel::displayText(m_query->valueAt(row, flag)) != QLatin1String("1");
    }

    QPointer<db::Query> m_query;
    std::array<int, gridColumns> m_fields{};
    QStringList m_titles;
    int m_rows = 0;
    int m_selectionField = -1;
    bool m_flagInUse = false;
};

namespace {

// Row backgrounds of the "Default" sheet; the text colour is the model's (black or red), the
// highlighted row white on navy.
class PesquisaReportDelegate : public QStyledItemDelegate
{
public:
    PesquisaReportDelegate(const ui::GridStyleSheet &sheet, QObject *parent)
        : QStyledItemDelegate(parent),
          m_even(sheet.style(ui::GridStyleSheet::Role::ContentEven)),
          m_odd(sheet.style(ui::GridStyleSheet::Role::ContentOdd))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Row 0, the first row, takes ContentOdd, and row 1 takes ContentEven, counting rows from
        // one.
        const auto &style = index.row() % 2 == 1 ? m_even : m_odd;
        // A role the sheet lacks leaves the default background and font.
        if (style) {
            option->backgroundBrush = style->background;
            option->font = style->font;
        }
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        option->palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    }

private:
    std::optional<ui::GridStyle> m_even;
    std::optional<ui::GridStyle> m_odd;
};

} // namespace
} // namespace norva::lookup

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::F_PesquisaGlobal5Report>())
{
    ui->setupUi(this);
    m_query = new norva::db::Query(QStringLiteral("Data_Base"), this);
    m_query->setObjectName(QStringLiteral("Query"));
    m_model = new lk::PesquisaReportModel(m_query, this);

    QTableView *grid = ui->cxGrid1;
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setMinimumSectionSize(20);
    const norva::ui::GridStyleSheet sheet = norva::ui::GridStyleSheet::windowsStandard(QStringLiteral("Default"), false);
    sheet.apply(grid);
    // The delegate takes the two row styles from the sheet when it is built.
    grid->setItemDelegate(new lk::PesquisaReportDelegate(sheet, grid));
    QPalette pal = grid->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    grid->setPalette(pal);

    // The grid's current row is the query's current row, both ways.
    auto syncing = std::make_shared<bool>(false);
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, syncing](const QModelIndex &current) {
                if (*syncing || !current.isValid())
                    return;
                *syncing = true;
                Application::runHandler(ui->cxGrid1, [this, row = current.row()] { m_query->moveTo(row); });
                *syncing = false;
            });
    connect(m_query, &norva::db::Query::currentRowChanged, this, [this, syncing](int row) {
        if (*syncing || row < 0)
            return;
        *syncing = true;
        // The query can stand on a row the model does not hold yet, so the model grows before the
        // index is made.
        m_model->growTo(m_query->fetchedRowCount());
        // The current column is kept. Without a current index, column 1, the first data column, is
        // used.
        const int col = ui->cxGrid1->currentIndex().isValid() ? ui->cxGrid1->currentIndex().column() : 1;
        ui->cxGrid1->setCurrentIndex(m_model->index(row, col));
        *syncing = false;
    });
    // Each reload re-applies which columns are hidden, from the current binding.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, syncing] {
        // Column visibility is the opening's, re-applied after every reload of the rows.
        for (int c = 0; c < lk::PesquisaReportModel::gridColumns; ++c)
            ui->cxGrid1->setColumnHidden(c, c == lk::PesquisaReportModel::flagColumn || m_model->fieldOf(c) < 0);
        if (m_model->rowCount() > 0) {
            *syncing = true;
            // This runs under the guard, so highlighting the first row after a reload does not
            // move the query.
            ui->cxGrid1->setCurrentIndex(m_model->index(0, 1));
            *syncing = false;
        }
    });

    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_localizar1 = lk::addMenuAction(m_popupMenu1, this, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                                     {QKeySequence(Qt::Key_F3)});
    m_popupMenu1->addSeparator();
    QAction *ok1 = lk::addMenuAction(m_popupMenu1, this, QStringLiteral("OK1"), QStringLiteral("OK"),
                                     {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QAction *cancela1 = lk::addMenuAction(m_popupMenu1, this, QStringLiteral("Cancela1"), QStringLiteral("Cancela"),
                                          {QKeySequence(Qt::Key_Escape)});
    lk::setPopupMenu(this, m_popupMenu1);

    m_popupMenu2 = new QMenu(this);
    m_popupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *localizar2 = m_popupMenu2->addAction(QStringLiteral("Localizar"));
    localizar2->setObjectName(QStringLiteral("Localizar2"));
    localizar2->setShortcut(QKeySequence(Qt::Key_Return));
    lk::setPopupMenu(ui->Word_Search, m_popupMenu2);
    ui->Word_Search->installEventFilter(new lk::EnterKeyFilter(this, [localizar2] { localizar2->trigger(); }));

    Application::bind(ui->B_OK, &QToolButton::clicked, this, [this] { accept(); });
    Application::bind(ui->B_Cancela, &QToolButton::clicked, this, [this] { reject(); });
    Application::bind(ui->B_Localiza, &QToolButton::clicked, this, [this] { localizar(false); });
    Application::bind(m_localizar1, &QAction::triggered, this, [this] { localizar(false); });
    Application::bind(localizar2, &QAction::triggered, this, [this] { localizar(true); });
    connect(ok1, &QAction::triggered, ui->B_OK, &QToolButton::click);
    connect(cancela1, &QAction::triggered, ui->B_Cancela, &QToolButton::click);
    connect(ui->Word_Search, &QLineEdit::textChanged, this,
            [this](const QString &text) { ui->B_Localiza->setEnabled(!text.isEmpty()); });
    // Either box, when toggled, runs the search again with the new situation.
    Application::bind(ui->chkAtivos, &QCheckBox::toggled, this, [this] { checkBoxClicked(); });
    Application::bind(ui->chkInativos, &QCheckBox::toggled, this, [this] { checkBoxClicked(); });
    Application::bind(ui->b_SelecionarTodos, &QToolButton::clicked, this, [this] { marcar(Tick::All); });
    Application::bind(ui->b_DesmarcarTodos, &QToolButton::clicked, this, [this] { marcar(Tick::None); });
    Application::bind(ui->b_InverterSelecao, &QToolButton::clicked, this, [this] { marcar(Tick::Invert); });
    Application::bind(grid, &QAbstractItemView::doubleClicked, this, [this] { cxGrid1DblClick(); });

    // The dialog starts with default parameters.
    resetParametros();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() = default;

QString TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor)
{
    return lk::predicado(operador, valor);
}

void TF_PesquisaGlobal5Report::resetParametros()
{
    // Runs after an accepted Open, on any other result through done, and on any exception in Open.
    // Each lookup therefore starts from defaults.
    parametrosPesquisa = TParametrosPesquisa();
}

bool TF_PesquisaGlobal5Report::flagPanelInUse() const
{
    // isHidden reflects the explicit setVisible in Open, so this answer also holds before the
    // dialog itself is shown.
    return !ui->pnlAtivo->isHidden();
}

void TF_PesquisaGlobal5Report::buildQuery(bool openIt)
{
    m_query->close();
    // Closing first lets the text change. With openIt false, the caller can append conditions
    // before opening.
    m_query->setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                     norva::ui::whereMarker, norva::ui::orderByMarker});
    if (openIt)
        m_query->open();
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::optional<QStringList> result;
    try {
        lk::QueryCloser closer(m_query);
        const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
        ui->pnlMultiplasSelecao->setVisible(multi);
        // Without a flag name, any "ATIVO" in the upper-cased SQL makes "ATIVO" the flag. The name
        // stays in parametrosPesquisa until the next reset.
        if (parametrosPesquisa.nomeCampoAtivo.isEmpty() && parametrosPesquisa.Sql.toUpper().contains(QLatin1String("ATIVO")))
            parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        const QString flagName = parametrosPesquisa.nomeCampoAtivo;
        ui->pnlAtivo->setVisible(!flagName.isEmpty());
        m_model->setFlagInUse(!flagName.isEmpty());

        // The query is opened so that its field names are known below.
        buildQuery(true);
        ui->B_Localiza->setVisible(true);
        ui->Panel1->setVisible(true);
        m_localizar1->setEnabled(true);

        // Column list and grid binding, from the field list as the query returns it.
        QComboBox *columns = ui->ComboBox1;
        columns->clear();
        m_model->unbindAll();
        m_model->setSelectionField(-1);
        QStringList titles(lk::PesquisaReportModel::gridColumns);
        int flagEntry = -1;
        int selectionEntry = -1;
        const QStringList names = m_query->fieldNames();
        // Multiple selection allows ten fields, with SEL taking column 0; otherwise nine fit
        // columns 1 to 9. The throw lands in the catch below, so Open returns nullopt without
        // showing the dialog.
        if (names.size() > (multi ? 10 : 9))
            throw std::runtime_error("The lookup grid shows at most 9 data columns");
        for (int i = 0; i < names.size(); ++i) {
            columns->addItem(lk::columnTitle(parametrosPesquisa.Sql, names[i]), names[i]);
            if (!flagName.isEmpty() && names[i].toUpper() == flagName)
                flagEntry = i;
            // Multiple selection puts field i in column i; otherwise field i goes to column i + 1.
            const int column = multi ? i : i + 1;
            if (multi && names[i].toUpper() == QLatin1String("SEL")) {
                selectionEntry = i;
                m_model->setSelectionField(i);
            }
            m_model->bind(column, i);
            titles[column] = lk::columnTitle(parametrosPesquisa.Sql, names[i]);
        }
        if (flagEntry >= 0)
            m_model->bind(lk::PesquisaReportModel::flagColumn, flagEntry);
        // Example without multiple selection: fields COD, NOME and ATIVO with the flag ATIVO. COD
        // goes to column 1, NOME to 2 and ATIVO to 3, and column 10 is bound to field 2. count is
        // 2, so the loop unbinds columns 3 to 9, which hides ATIVO as data.
        const int count = columns->count() - (flagEntry >= 0 ? 1 : 0);
        // Data columns beyond the searchable ones stay hidden (the flag, when it comes last).
        for (int c = multi ? count : count + 1; c < lk::PesquisaReportModel::flagColumn; ++c)
            m_model->bind(c, -1);
        if (multi)
            titles[0].clear();
        m_model->setTitles(titles);
        // The reload fires modelReset, which hides the flag and unbound columns before the widths
        // and the column-0 check below.
        m_model->reload();
        QHeaderView *header = ui->cxGrid1->horizontalHeader();
        // More than three data columns get their own widths fitted to content; fewer share the
        // width.
        if (count > 3) {
            header->setSectionResizeMode(QHeaderView::Interactive);
            ui->cxGrid1->resizeColumnsToContents();
        } else {
            header->setSectionResizeMode(QHeaderView::Stretch);
        }
        if (!ui->cxGrid1->isColumnHidden(0)) {
            header->setSectionResizeMode(0, QHeaderView::Fixed);
            ui->cxGrid1->setColumnWidth(0, 41);
        }
        // Removing the higher position first keeps the other one right.
        for (int entry : {std::max(flagEntry, selectionEntry), std::min(flagEntry, selectionEntry)})
            if (entry >= 0)
                columns->removeItem(entry);
        // These positions count the list after the flag and SEL entries are removed, and are
        // 1-based: DefaultField 1 selects index 0.
        columns->setCurrentIndex(parametrosPesquisa.DefaultField.toInt() - 1);
        ui->ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);
        m_tag = 1;

        if (exec() == QDialog::Accepted) {
            const TParametrosPesquisa p = parametrosPesquisa;
            result = QStringList();
            if (p.utilizaMultiplasSelecao) {
                // Here ResultField indexes the fields directly (2 reads field(2)), while the
                // single-row path below subtracts one.
                const int field = p.ResultField.toInt();
                if (m_query->first()) {
                    // A result of one row is returned whether or not it is ticked.
                    if (m_query->recordCount() == 1) {
                        result->append(m_query->field(field).asString());
                    } else {
                        const int sel = m_model->selectionField();
                        // Walks every row from the first, collecting the result column of each row
                        // whose SEL value is "1". The query is left at its last row.
                        do {
                            if (sel >= 0 && m_query->field(sel).asString() == QLatin1String("1"))
                                result->append(m_query->field(field).asString());
                        } while (m_query->next());
                    }
                }
            } else {
                // Without a current row, the list holds a single empty string rather than being
                // empty.
                result->append(m_query->recNo() >= 0 ? m_query->field(p.ResultField.toInt() - 1).asString()
                                                     : QString());
            }
            resetParametros();
        }
    } catch (...) {
        // Nothing reaches the caller nor the user: it gets what was read so far.
        resetParametros();
    }
    // This is nullopt when the dialog was cancelled, or when anything threw before exec returned.
    return result;
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // Escape and B_Cancela reset here. On accept the parameters stay until Open has read them.
    if (result != QDialog::Accepted)
        resetParametros();
    QDialog::done(result);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_tag == 1) {
        ui->Word_Search->setFocus();
        ui->Word_Search->selectAll();
        // Activating the window may place the cursor again: offer the old word once more after it.
        QTimer::singleShot(0, ui->Word_Search, &QLineEdit::selectAll);
    } else {
        ui->cxGrid1->setFocus();
    }
    // Whatever these searches find, the dialog stays open.
    m_showing = true;
    ui->chkAtivos->setChecked(true); // first, so that no state in between has neither box checked
    ui->chkInativos->setChecked(false);
    // This search runs even when neither box changed state, since setChecked only emits on a
    // change.
    Application::runHandler(this, [this] { localizar(false); });
    m_showing = false;
}

void TF_PesquisaGlobal5Report::checkBoxClicked()
{
    localizar(false);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    localizar(false);
}

void TF_PesquisaGlobal5Report::localizar(bool fromWordBox)
{
    const bool ativos = ui->chkAtivos->isChecked();
    const bool inativos = ui->chkInativos->isChecked();
    // With the flag panel in use, a search needs at least one situation checked; otherwise it
    // shows the message and does nothing.
    if (flagPanelInUse() && !ativos && !inativos) {
        norva::ui::showInformation(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), this);
        return;
    }
    {
        lk::WaitCursor wait;
        // The text is rebuilt from the caller's SQL each time, so conditions never pile up from
        // one search to the next.
        buildQuery(false);
        lk::writeSearch(*m_query, lk::sqlColumnName(parametrosPesquisa.Sql, ui->ComboBox1->currentData().toString()),
                        lk::caseModeOf(ui->RadioMaiuscula, ui->RadioMinuscula), ui->ComboBox2->currentText(),
                        ui->Word_Search->text());
        if (flagPanelInUse()) {
            const QString flag = lk::sqlColumnName(parametrosPesquisa.Sql, parametrosPesquisa.nomeCampoAtivo);
            // Ativo alone adds "= 1" and Inativo alone adds "= 0". With both checked, only an
            // empty line is added, so no flag condition applies.
            if (ativos && !inativos)
                m_query->addSql(QStringLiteral("AND ") + flag + QStringLiteral(" = 1"));
            else if (inativos && !ativos)
                m_query->addSql(QStringLiteral("AND ") + flag + QStringLiteral(" = 0"));
            else
                m_query->addSql(QString());
        }
        m_query->open();
    }
    // A single match confirms the dialog, except during the searches run from showEvent.
    if (lk::countUpToTwo(*m_query) == 1 && !m_showing) {
        ui->B_OK->click();
        return;
    }
    // After a single-row accept the dialog is hidden, so only a search that stays open from the
    // word box moves the focus.
    if (fromWordBox && isVisible())
        ui->cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::marcar(Tick tick)
{
    const int sel = m_model->selectionField();
    // Needs a bound SEL field and at least one row.
    if (sel < 0 || !m_query->isActive() || m_query->isEmpty())
        return;
    const int current = m_query->recNo();
    const int rows = m_query->recordCount();
    // Every row the query counts is set, including rows the grid has not fetched into view yet.
    // growTo then lets the model cover them.
    for (int r = 0; r < rows; ++r) {
        int value = 1;
        if (tick == Tick::None)
            value = 0;
        else if (tick == Tick::Invert)
            value = m_model->ticked(r) ? 0 : 1;
        m_query->setLocalValue(r, sel, value);
    }
    m_model->growTo(m_query->fetchedRowCount());
    m_model->refreshRows();
    // Returns to the row saved before the loop, so the grid's highlighted row, which follows the
    // query, stays where it was.
    m_query->moveTo(current);
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick()
{
    if (!m_query->isActive() || m_query->isEmpty())
        return;
    // A double-click with multiple selection ticks the current row first, so that row is always
    // part of the result.
    if (parametrosPesquisa.utilizaMultiplasSelecao && m_model->selectionField() >= 0 && m_query->recNo() >= 0) {
        m_query->setLocalValue(m_query->recNo(), m_model->selectionField(), 1);
        m_model->refreshRows();
    }
    ui->B_OK->click();
}
