/*
 * A modal lookup over a query whose text the caller writes. The constructor wires the grid, its
 * popup menu and the keys. showEvent clears the search box and re-opens the query, setting the
 * WordSearch parameter first when searching is on. B_PesquisaClick rebuilds the LIKE pattern from
 * the word and the chosen mode, then re-opens the query. A click on a column title rewrites the
 * SQL text to order by that column and flips between ASC and DESC on repeated clicks. Open runs
 * the dialog, copies every field of the confirmed row into m_results for GetResults, and returns
 * column ResultField.
 */
#include "C_PesquisaGlobal.h"
#include "ui_C_PesquisaGlobal.h"

#include "PesquisaDialog_p.h"
#include "PesquisaGrid_p.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialogs.h"
#include "platform/ui/SilentAbort.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

using norva::ui::Application;
namespace lk = norva::lookup;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::F_PesquisaGlobal>())
{
    ui->setupUi(this);
    m_query = new norva::db::Query(QStringLiteral("Data_Base"), this);
    m_query->setObjectName(QStringLiteral("Query"));
    ui->DBGrid1->setQuery(m_query);
    lk::styleLookupGrid(ui->DBGrid1);

    // The menu belongs to the grid only: its keys do nothing while the search panel has the focus.
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_pesquisar1 = lk::addMenuAction(m_popupMenu1, ui->DBGrid1, QStringLiteral("Pesquisar1"),
                                     QStringLiteral("&Pesquisar"), {QKeySequence(Qt::Key_F3)});
    m_popupMenu1->addSeparator();
    QAction *ok1 = lk::addMenuAction(m_popupMenu1, ui->DBGrid1, QStringLiteral("OK1"), QStringLiteral("OK"),
                                     {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    QAction *cancela1 = lk::addMenuAction(m_popupMenu1, ui->DBGrid1, QStringLiteral("Cancela1"),
                                          QStringLiteral("Cancela"), {QKeySequence(Qt::Key_Escape)});
    lk::setPopupMenu(ui->DBGrid1, m_popupMenu1);

    // Enter in the search box searches and moves to the grid.
    auto *enter = new lk::EnterKeyFilter(this, [this] {
        // The search finishes before the focus moves, so the grid already holds the new rows when
        // it gets the focus.
        Application::runHandler(ui->Word_Search, [this] {
            B_PesquisaClick();
            ui->DBGrid1->setFocus();
        });
    });
    // The filter also sits on the three mode options, so Enter pressed on a radio button searches
    // as well.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->Word_Search, ui->RadioConteudo, ui->RadioIniciado,
                                                       ui->RadioFinalizado})
        w->installEventFilter(enter);

    Application::bind(ui->B_OK, &QToolButton::clicked, this, [this] { accept(); });
    Application::bind(ui->B_Cancela, &QToolButton::clicked, this, [this] { reject(); });
    Application::bind(ui->B_Pesquisa, &QToolButton::clicked, this, [this] { B_PesquisaClick(); });
    Application::bind(m_pesquisar1, &QAction::triggered, this, [this] { B_PesquisaClick(); });
    // The menu keys and the grid's double-click go through the buttons' click. Accept and reject
    // therefore run on the same path however they are reached.
    connect(ok1, &QAction::triggered, ui->B_OK, &QToolButton::click);
    connect(cancela1, &QAction::triggered, ui->B_Cancela, &QToolButton::click);
    connect(ui->DBGrid1, &QAbstractItemView::doubleClicked, ui->B_OK, &QToolButton::click);
    connect(ui->DBGrid1, &norva::ui::DataGrid::titleClicked, this,
            [this](int column) { Application::runHandler(ui->DBGrid1, [this, column] { cliqueTitulo(column); }); });
}

TF_PesquisaGlobal::~TF_PesquisaGlobal() = default;

QVariant TF_PesquisaGlobal::Open()
{
    lk::QueryCloser closer(m_query);
    // Centres the dialog on the primary screen's free area before exec. The step is skipped when
    // there is no primary screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (exec() != QDialog::Accepted)
        return QVariant();
    // Pressing OK on an empty result leaves recNo below zero and gives Null. In that case
    // m_results keeps the row of the previous confirmed lookup.
    if (!m_query->isActive() || m_query->recNo() < 0)
        return QVariant();
    m_results.clear();
    // Each field is copied while the row is current, so GetResults reads the confirmed row even
    // after the query moves or closes.
    for (int i = 0; i < m_query->fieldCount(); ++i)
        m_results.push_back(m_query->field(i).value());
    // ResultField is 1-based and is not range-checked here: ResultField 1 reads field(0).
    return m_query->field(ResultField - 1).value();
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // The same 1-based rule holds here: with three columns, GetResults(3) gives m_results[2] and
    // GetResults(4) gives Null.
    if (index < 1 || index > int(m_results.size()))
        return QVariant();
    return m_results[size_t(index - 1)];
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Application::runHandler(this, [this] {
        // F3 (Pesquisar) is usable only while searching is on.
        m_pesquisar1->setEnabled(WordSearch);
        // With the box just cleared, the pattern becomes "%" or "%%". That matches every non-null
        // value, so the first opening lists all rows.
        ui->Word_Search->clear();
        if (WordSearch) {
            ui->Panel1->setVisible(true);
            ui->Word_Search->setFocus();
            setWordParameter();
        } else {
            ui->Panel1->setVisible(false);
            ui->DBGrid1->setFocus();
        }
        // Closing first makes the open re-read the rows even when the query is already active.
        m_query->close();
        m_query->open();
    });
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent *event)
{
    // Escape and Enter belong to the grid's menu; the form itself does nothing with them.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // These keys are kept from QDialog::keyPressEvent, so Escape does not reject and Enter
        // does not press a default button. Only the grid's menu shortcuts act on them.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_PesquisaGlobal::setWordParameter()
{
    // The word is trimmed and upper-cased. For example, "  abc " with Iniciado checked gives the
    // pattern "ABC%".
    const QString word = lk::asciiCase(ui->Word_Search->text().trimmed(), lk::CaseMode::Upper);
    QString pattern;
    // Contendo is the fallback when neither other mode is checked: "abc" becomes "%ABC%".
    if (ui->RadioIniciado->isChecked())
        pattern = word + u'%';
    else if (ui->RadioFinalizado->isChecked())
        pattern = u'%' + word;
    else
        pattern = u'%' + word + u'%';
    m_query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::B_PesquisaClick()
{
    lk::WaitCursor wait;
    setWordParameter();
    m_query->close();
    m_query->open();
}

void TF_PesquisaGlobal::cliqueTitulo(int column)
{
    const QString field = ui->DBGrid1->fieldName(column);
    if (field.isEmpty())
        return;
    lk::WaitCursor wait;
    const QStringList previous = m_query->sql();
    // The trailing line break makes withoutBreak the index of that break, so condition and
    // ordering end before it.
    const QString text = previous.join(u'\n') + u'\n';
    const QString lower = text.toLower();
    const QString quoted = lk::sqlColumnName(text, field);
    // Both searches run on the lower-cased copy, so the keywords match in any case. Only their
    // first occurrence counts.
    const int where = int(lower.indexOf(QLatin1String("where")));
    const int order = int(lower.indexOf(QLatin1String("order by")));
    const int withoutBreak = int(text.size()) - 1;

    int headEnd = int(text.size());
    if (where >= 0)
        headEnd = where;
    if (order >= 0 && order < headEnd)
        headEnd = order;
    QString condition;
    if (where >= 0) {
        // Skips "where" and the character after it.
        const int from = where + 6;
        const int to = order > where ? order : withoutBreak;
        condition = text.mid(from, std::max(0, to - from));
    }
    QString oldOrdering;
    if (order >= 0)
        oldOrdering = text.mid(order + 9, std::max(0, withoutBreak - (order + 9)));

    QString newText = text.left(headEnd);
    if (!condition.trimmed().isEmpty())
        newText += QStringLiteral(" where ") + condition.trimmed();
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString direction = text.contains(QStringLiteral(" order by ") + quoted + ascending)
        ? QStringLiteral(" DESC /* ORDER DESC */")
        : ascending;
    if (oldOrdering != quoted)
        newText += QStringLiteral(" order by ") + quoted + direction;

    // Parameter values survive the new text (same names); kept explicitly all the same.
    std::vector<std::pair<QString, norva::db::Param>> kept;
    for (const QString &name : m_query->paramNames())
        kept.emplace_back(name, m_query->paramByName(name));
    // Copies each saved value into the parameter of the same name, if the new text still has one.
    const auto giveBack = [this, &kept] {
        for (auto &[name, value] : kept)
            if (norva::db::Param *p = m_query->findParam(name))
                *p = value;
    };
    m_query->setSqlText(newText);
    giveBack();
    try {
        m_query->close();
        m_query->open();
    } catch (const std::exception &) {
        // If the database refuses the new text, the previous lines and parameter values are
        // restored and re-opened before silentAbort. The grid is left on the old ordering.
        norva::ui::messageDialog(QStringLiteral("Erro no filtro!"), norva::ui::MessageType::Error,
                                 norva::ui::MessageButton::Ok, this);
        m_query->setSql(previous);
        giveBack();
        m_query->close();
        m_query->open();
        norva::ui::silentAbort();
    }
}
