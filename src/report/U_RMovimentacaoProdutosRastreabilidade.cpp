/*
 * Runs the window of the product movement traceability report. It gathers the company, period,
 * family, product, mix, destination, manifest and chamber choices; on preview or print it hands
 * them to MovimentacaoRun and then to the report designs. The company query is opened on the first
 * show, and its current row follows the combo box, so a run reads the chosen company from the
 * query. Code fields are wired through bindCodeField: leaving a field runs its lookup, and F3 in
 * it opens a search dialog that writes the chosen code back and runs that same lookup. FormShow
 * must run before a report, since it saves the text every run restores.
 */
#include "U_RMovimentacaoProdutosRastreabilidade.h"

#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "MovimentacaoDesigns.h"
#include "MovimentacaoReports.h"
#include "QueryPipeline.h"
#include "Report.h"
#include "lookup/NumEdit.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_NORVA.h"
#include "module/entry/ModuleInstances.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialogs.h"
#include "report/MovimentacaoRun.h"
#include "ui_U_RMovimentacaoProdutosRastreabilidade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <stdexcept>

using norva::ui::Application;

// A QPointer that resets itself to null when the window is destroyed.
QPointer<TF_RMovimentacaoProdutosRastreabilidade> F_RMovimentacaoProdutosRastreabilidade;

namespace {

using Janela = TF_RMovimentacaoProdutosRastreabilidade;

// Shown in a description label when its code is 0 (or, for the checked lookups, empty). kTodas
// serves family and chamber; kTodos serves product, mix, destination and manifest.
const QString kTodas = QStringLiteral("< Todas >");
const QString kTodos = QStringLiteral("< Todos >");

// The company list: every company the session's user may see, and "<Todas>".
const QString kSqlEmpresa = QStringLiteral(
    "SELECT /*PRG#8480*/ CODIGO_EMPRESA,\n"
    "       '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL RAZAO_SOCIAL\n"
    "  FROM NORVA_FIS.EMPRESA\n"
    " WHERE NORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1\n"
    "UNION\n"
    "SELECT 0 CODIGO_EMPRESA, '<Todas>' RAZAO_SOCIAL FROM DUAL\n"
    " ORDER BY 2");

// Search operators by their position in the dialogs' operator list.
constexpr int kIniciado = 1;
// kIniciado is preselected for the mix and manifest searches, kContendo for the product,
// destination and chamber searches.
constexpr int kContendo = 3;

// A number of ours written into a query text (never text the user typed).
QString numeroSql(double value)
{
    // Fixed notation with no decimals: 12.0 gives "12", 1e6 gives "1000000" rather than "1e+06",
    // and fractions are rounded, so 2.6 gives "3".
    return QString::number(value, 'f', 0);
}

// Draws a navy magnifying glass on a transparent 16x16 pixmap. The constructor builds it once and
// shares it among all six search buttons.
QIcon glyphPesquisa()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawEllipse(QRectF(2, 2, 8, 8));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pm);
}

// Changes only the Base role of the field's own palette. It takes the style's standard Base colour
// when windowColour is set and the standard Button colour otherwise, so a switched-off field looks
// like a button face.
void setFieldColour(TNumEdit *field, bool windowColour)
{
    QPalette pal = field->palette();
    const QPalette standard = field->style()->standardPalette();
    pal.setColor(QPalette::Base, windowColour ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    field->setPalette(pal);
}

// Throws std::runtime_error when the shared dialog object is not there, instead of handing out a
// null reference; pesquisa5Report does the same for the report variant.
TF_PesquisaGlobal5 &pesquisa5()
{
    if (!F_PesquisaGlobal5)
        throw std::runtime_error("O diálogo de pesquisa não está disponível.");
    return *F_PesquisaGlobal5;
}

TF_PesquisaGlobal5Report &pesquisa5Report()
{
    if (!F_PesquisaGlobal5Report)
        throw std::runtime_error("O diálogo de pesquisa não está disponível.");
    return *F_PesquisaGlobal5Report;
}

} // namespace

TF_RMovimentacaoProdutosRastreabilidade::TF_RMovimentacaoProdutosRastreabilidade(QWidget *parent)
    : TF_Print_Form5(parent), ui(std::make_unique<Ui::F_RMovimentacaoProdutosRastreabilidade>()),
      m_dataAtual([] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("F_RMovimentacaoProdutosRastreabilidade"));
    // The designed widgets live in the base form's client area, and the window takes its title
    // from that area.
    ui->setupUi(ClientArea());
    setWindowTitle(ClientArea()->windowTitle());
    setFixedSize(565, 449);

    // "&Imprime" runs the same handler; the sender tells the two apart.
    setImprimeOnClick([this](QObject *sender) { B_VisualizaClick(sender); });

    // Both queries are children of the window, so Qt deletes them with it. The report query starts
    // from the design text, which FormShow later saves as vSqlRelatorio.
    m_qEmpresa = new norva::db::Query(QStringLiteral("Data_Base"), this);
    m_qEmpresa->setObjectName(QStringLiteral("Q_Empresa"));
    m_qEmpresa->setSqlText(kSqlEmpresa);
    m_qRelatorio = new norva::db::Query(QStringLiteral("Data_Base"), this);
    m_qRelatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    m_qRelatorio->setSqlText(MovimentacaoRun::designText());
    m_reports = new norva::designs::MovimentacaoReports([] { return LogotipoEmpresa(); }, this);

    const QIcon glyph = glyphPesquisa();
    for (QToolButton *b : {ui->SpeedButton1, ui->SpeedButton2, ui->btnMixProduto, ui->btnRomaneio, ui->btnDestino,
                           ui->btnCamara})
        b->setIcon(glyph);
    setFieldColour(ui->edtMixProduto, false);

    // Index -1 (no company) leaves the query where it was. Before FormShow opens the query,
    // nothing moves.
    connect(ui->DBLookupComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The list's current row follows the chosen company (the run and the headers read it).
        if (index >= 0 && m_qEmpresa->isActive())
            m_qEmpresa->moveTo(index);
    });

    Application::bind(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(ui->SpeedButton1); });
    Application::bind(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(ui->SpeedButton2); });
    Application::bind(ui->btnMixProduto, &QToolButton::clicked, this,
                      [this] { btnMixProdutoClick(ui->btnMixProduto); });
    Application::bind(ui->btnRomaneio, &QToolButton::clicked, this, [this] { btnRomaneioClick(ui->btnRomaneio); });
    Application::bind(ui->btnDestino, &QToolButton::clicked, this, [this] { btnDestinoClick(ui->btnDestino); });
    Application::bind(ui->btnCamara, &QToolButton::clicked, this, [this] { btnCamaraClick(ui->btnCamara); });

    // Each code field is paired here with its exit handler and its key handler; these pairings are
    // what leaving the field and pressing F3 in it call.
    bindCodeField(ui->NumEdit1, &Janela::NumEdit1Exit, &Janela::NumEdit1KeyDown);
    bindCodeField(ui->NumEdit2, &Janela::NumEdit2Exit, &Janela::NumEdit2KeyDown);
    bindCodeField(ui->edtMixProduto, &Janela::edtMixProdutoExit, &Janela::edtMixProdutoKeyDown);
    bindCodeField(ui->edtRomaneio, &Janela::edtRomaneioExit, &Janela::edtRomaneioKeyDown);
    bindCodeField(ui->edtDestino, &Janela::edtDestinoExit, &Janela::edtDestinoKeyDown);
    bindCodeField(ui->neditCamara, &Janela::neditCamaraExit, &Janela::neditCamaraKeyDown);

    // Check-box handlers follow every change of state, the program's as well as the user's.
    for (QCheckBox *box : {ui->ckbIncluirCamara, ui->ckbIncluirFamilia, ui->ckbIncluirRastreabilidade})
        Application::bind(box, &QCheckBox::toggled, this, [this, box] { ckbIncluirCamaraClick(box); });
    Application::bind(ui->ckbMixProduto, &QCheckBox::toggled, this, [this] { ckbMixProdutoClick(ui->ckbMixProduto); });
    Application::bind(ui->chkRomaneio, &QCheckBox::toggled, this, [this] { chkRomaneioClick(ui->chkRomaneio); });
    Application::bind(ui->cxRomaneio, &QCheckBox::toggled, this, [this] { cxRomaneioClick(ui->cxRomaneio); });
}

// Detaches both designs from the pipeline. m_pipeline is destroyed with this object's members,
// before the base QObject deletes its child m_reports, so the designs must not keep pointing at
// it.
TF_RMovimentacaoProdutosRastreabilidade::~TF_RMovimentacaoProdutosRastreabilidade()
{
    for (norva::report::Report *r : {&m_reports->ppReport1(), &m_reports->ppReport2()})
        r->setPipeline(nullptr);
}

norva::report::Report &TF_RMovimentacaoProdutosRastreabilidade::ppReport1() const
{
    return m_reports->ppReport1();
}

norva::report::Report &TF_RMovimentacaoProdutosRastreabilidade::ppReport2() const
{
    return m_reports->ppReport2();
}

// The exit signal is bound at once, while the key handler is only recorded in m_keyHandlers, keyed
// by the field, for eventFilter to dispatch.
void TF_RMovimentacaoProdutosRastreabilidade::bindCodeField(
    TNumEdit *field, void (Janela::*exitHandler)(QObject *),
    void (Janela::*keyHandler)(QObject *, int, Qt::KeyboardModifiers))
{
    Application::bind(field, &TNumEdit::exited, this, [this, field, exitHandler] { (this->*exitHandler)(field); });
    m_keyHandlers.insert(field, keyHandler);
}

// Key presses on a registered code field run its handler inside Application::runHandler. The event
// always goes on to the base filter afterwards, so the handling here never consumes it by itself.
bool TF_RMovimentacaoProdutosRastreabilidade::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto it = m_keyHandlers.constFind(watched);
        if (it != m_keyHandlers.constEnd()) {
            auto *keyEvent = static_cast<QKeyEvent *>(event);
            const auto handler = it.value();
            Application::runHandler(watched, [&] {
                (this->*handler)(watched, keyEvent->key(), keyEvent->modifiers());
            });
        }
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

// ---------------------------------------------------------------- company list

void TF_RMovimentacaoProdutosRastreabilidade::fillCompanyList()
{
    // Copies every row of the company query into the combo, with RAZAO_SOCIAL as the text and
    // CODIGO_EMPRESA as the data, so combo index i and query row i are the same company.
    QComboBox *combo = ui->DBLookupComboBox1;
    // Signals are blocked so that clearing and filling do not run the index handler and move the
    // query in the middle of the loop.
    const QSignalBlocker block(combo);
    combo->clear();
    // The loop ends when moveTo fails past the last row; an empty result leaves the combo empty.
    for (int row = 0; m_qEmpresa->moveTo(row); ++row)
        combo->addItem(m_qEmpresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                       m_qEmpresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    // Nothing is selected at the end and the query rests on its first row; FormShow then picks the
    // session's company.
    combo->setCurrentIndex(-1);
    m_qEmpresa->first();
}

QVariant TF_RMovimentacaoProdutosRastreabilidade::DBLookupComboBox1KeyValue() const
{
    // Index -1 yields a null QVariant, which companyKeyLiteral reads as 0 (every company).
    return ui->DBLookupComboBox1->currentIndex() < 0 ? QVariant() : ui->DBLookupComboBox1->currentData();
}

// Matches by numeric value, so a key of 3 finds item data 3.0, and the first match wins. A null or
// non-numeric key, or one that is not listed, clears the selection. Signals are not blocked here,
// so a match also moves the company query.
void TF_RMovimentacaoProdutosRastreabilidade::setDBLookupComboBox1KeyValue(const QVariant &key)
{
    QComboBox *combo = ui->DBLookupComboBox1;
    int found = -1;
    if (!key.isNull()) {
        bool ok = false;
        const double wanted = key.toDouble(&ok);
        for (int i = 0; ok && i < combo->count(); ++i) {
            if (combo->itemData(i).toDouble() == wanted) {
                found = i;
                break;
            }
        }
    }
    combo->setCurrentIndex(found);
}

QString TF_RMovimentacaoProdutosRastreabilidade::companyKeyLiteral() const
{
    // The key as a quoted text literal; no company chosen counts as "<Todas>".
    const QVariant key = DBLookupComboBox1KeyValue();
    // Example: company 5 gives '5' with its quotes, and no choice gives '0'.
    return QLatin1Char('\'') + numeroSql(key.isNull() ? 0.0 : key.toDouble()) + QLatin1Char('\'');
}

// ---------------------------------------------------------------- show

void TF_RMovimentacaoProdutosRastreabilidade::FormShow(QObject *sender)
{
    TF_Print_Form5::FormShow(sender);
    // Read once per window.
    if (!m_qEmpresa->isActive()) {
        m_qEmpresa->open();
        fillCompanyList();
    }
    // The final and base dates are set to today and the initial date to one month earlier.
    // addMonths clamps to the month's last day, so the 31st can give the 28th, 29th or 30th.
    const QDate hoje = m_dataAtual();
    ui->cxDateEdit1->setDate(hoje);
    ui->cxDateEdit2->setDate(hoje);
    ui->cxDateEdit3->setDate(hoje.addMonths(-1));
    // Selecting the session's company also moves the company query, through the combo's index
    // handler.
    setDBLookupComboBox1KeyValue(EmpresaAtual());
    // Called directly because toggled fires only on a change, so the manifest and date controls
    // must be set to match the box's current state.
    chkRomaneioClick(ui->chkRomaneio);
    // The report query's text at this point becomes the text that every run restores before
    // switching its sections.
    vSqlRelatorio = m_qRelatorio->sqlText();
}

// ---------------------------------------------------------------- searches

void TF_RMovimentacaoProdutosRastreabilidade::searchInto(TNumEdit *field, const QString &sql, int defaultOperator,
                                                         void (Janela::*exitHandler)(QObject *))
{
    // Opens the shared search dialog on sql, with defaultOperator preselected. A null result means
    // nothing was chosen and leaves the field alone. Otherwise the code is stored and the field's
    // exit handler runs, just as if the user had typed the code and left the field.
    const QVariant value = pesquisa5().Open(sql, 1, 2, defaultOperator, pgWordSearch, QString());
    if (value.isNull())
        return;
    field->setValue(value.toDouble());
    (this->*exitHandler)(field);
}

void TF_RMovimentacaoProdutosRastreabilidade::SpeedButton1Click(QObject *)
{
    ui->NumEdit1->setFocus();
    TF_PesquisaGlobal5Report &dialog = pesquisa5Report();
    dialog.parametrosPesquisa.Sql = QStringLiteral(
        "SELECT /*PRG#8480*/ codigo_familia \"Código\", descricao \"Descrição\", ativo FROM norva_pcp.familia");
    // The report variant of the dialog returns a list of keys; only the first is used, read as a
    // number in the current locale. A cancel or an empty list changes nothing.
    const std::optional<QStringList> keys = dialog.Open();
    if (!keys || keys->isEmpty())
        return;
    ui->NumEdit1->setValue(QLocale().toDouble(keys->first()));
    NumEdit1Exit(ui->NumEdit1);
}

void TF_RMovimentacaoProdutosRastreabilidade::SpeedButton2Click(QObject *)
{
    ui->NumEdit2->setFocus();
    // The family code goes into the product search as a number. For family 12 the condition reads
    // DECODE(12, 0, f.codigo_familia, 12); for 0 it compares each family with itself, so products
    // of every family are listed.
    const QString familia = numeroSql(ui->NumEdit1->Value());
    searchInto(ui->NumEdit2,
               QStringLiteral("SELECT /*PRG#8480*/ p.codigo_produto \"Código\", p.descricao \"Descrição\"\n"
                              "  FROM norva_ven.produto p\n"
                              "  JOIN norva_pcp.grupo g ON g.Id_Grupo = p.Id_Grupo\n"
                              "  JOIN norva_pcp.familia f ON f.id_familia = g.id_familia\n"
                              " WHERE f.codigo_familia = DECODE(%1, 0, f.codigo_familia, %1)")
                   .arg(familia),
               kContendo, &Janela::NumEdit2Exit);
}

void TF_RMovimentacaoProdutosRastreabilidade::btnMixProdutoClick(QObject *)
{
    // F3 reaches this handler even while the button is off, so the button's state guards the
    // search.
    if (!ui->btnMixProduto->isEnabled())
        return;
    searchInto(ui->edtMixProduto,
               QStringLiteral("SELECT pm.id_produto_mix \"Código\", pm.descricao \"Descrição\"\n"
                              "  FROM norva_ven.produto_mix pm\n"
                              " ORDER BY pm.id_produto_mix"),
               kIniciado, &Janela::edtMixProdutoExit);
}

void TF_RMovimentacaoProdutosRastreabilidade::btnRomaneioClick(QObject *)
{
    if (!ui->btnRomaneio->isEnabled())
        return;
    ui->edtRomaneio->setFocus();
    QString sql = QStringLiteral("SELECT r.sequencial_romaneio \"Código\", trunc(r.data) \"Data\", "
                                 "r.placa_veiculo \"Placa Veículo\"\n  FROM norva_ven.romaneio r");
    // The list is narrowed to the chosen company only for a nonzero key. No choice, or "<Todas>",
    // lists every company's manifests, newest first.
    const QVariant key = DBLookupComboBox1KeyValue();
    if (!key.isNull() && key.toDouble() != 0)
        sql += QStringLiteral(" WHERE r.codigo_empresa = ") + companyKeyLiteral();
    sql += QStringLiteral(" ORDER BY r.data DESC");
    searchInto(ui->edtRomaneio, sql, kIniciado, &Janela::edtRomaneioExit);
}

void TF_RMovimentacaoProdutosRastreabilidade::btnDestinoClick(QObject *)
{
    if (!ui->btnDestino->isEnabled())
        return;
    ui->edtDestino->setFocus();
    searchInto(ui->edtDestino, QStringLiteral("SELECT codigo_pais \"Código\", descricao \"Nome\" FROM norva_fis.pais"),
               kContendo, &Janela::edtDestinoExit);
}

void TF_RMovimentacaoProdutosRastreabilidade::btnCamaraClick(QObject *)
{
    ui->neditCamara->setFocus();
    searchInto(ui->neditCamara,
               QStringLiteral("SELECT /*PRG#8480*/ numero_camara \"Código\", descricao \"Descrição\" "
                              "FROM norva_mat.camara"),
               kContendo, &Janela::neditCamaraExit);
}

// ---------------------------------------------------------------- F3

void TF_RMovimentacaoProdutosRastreabilidade::NumEdit1KeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F3)
        SpeedButton1Click(ui->SpeedButton1);
}

void TF_RMovimentacaoProdutosRastreabilidade::NumEdit2KeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F3)
        SpeedButton2Click(ui->SpeedButton2);
}

void TF_RMovimentacaoProdutosRastreabilidade::edtMixProdutoKeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F3)
        btnMixProdutoClick(ui->btnMixProduto);
}

void TF_RMovimentacaoProdutosRastreabilidade::edtRomaneioKeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F3)
        btnRomaneioClick(ui->btnRomaneio);
}

void TF_RMovimentacaoProdutosRastreabilidade::edtDestinoKeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F3)
        btnDestinoClick(ui->btnDestino);
}

void TF_RMovimentacaoProdutosRastreabilidade::neditCamaraKeyDown(QObject *, int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_F3)
        btnCamaraClick(ui->btnCamara);
}

// ---------------------------------------------------------------- leaving a code field

void TF_RMovimentacaoProdutosRastreabilidade::plainLookup(TNumEdit *field, QLabel *label, const QString &table,
                                                          const QString &column, const QString &keyColumn,
                                                          const QString &allText)
{
    // A code of 0 means "all" and needs no lookup.
    if (field->Value() == 0) {
        label->setText(allText);
        return;
    }
    // An unknown code keeps its number; the description stays empty.
    const QVariant v = BuscaValor(table, column, keyColumn, QString(), field->Value());
    label->setText(v.isNull() ? QString() : v.toString());
}

void TF_RMovimentacaoProdutosRastreabilidade::checkedLookup(TNumEdit *field, QLabel *label, const QString &table,
                                                            const QString &column, const QString &keyColumn,
                                                            const QString &condition, const QString &notFound,
                                                            const QString &allText)
{
    // Unlike plainLookup, an empty field also counts as "all" and an unknown code is refused:
    // after a warning, the field and its label are both cleared. The condition can narrow the
    // lookup, as it does to the company for manifests.
    if (field->text().isEmpty() || field->Value() == 0) {
        label->setText(allText);
        return;
    }
    const QVariant v = BuscaValor(table, column, keyColumn, condition, field->Value());
    if (!v.isNull()) {
        label->setText(v.toString());
        return;
    }
    norva::ui::showWarning(notFound, this);
    field->clear();
    label->clear();
}

void TF_RMovimentacaoProdutosRastreabilidade::NumEdit1Exit(QObject *)
{
    plainLookup(ui->NumEdit1, ui->Label7, QStringLiteral("NORVA_pcp.FAMILIA"), QStringLiteral("descricao"),
                QStringLiteral("codigo_familia"), kTodas);
}

void TF_RMovimentacaoProdutosRastreabilidade::NumEdit2Exit(QObject *)
{
    plainLookup(ui->NumEdit2, ui->Label8, QStringLiteral("NORVA_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                QStringLiteral("CODIGO_PRODUTO"), kTodos);
}

void TF_RMovimentacaoProdutosRastreabilidade::neditCamaraExit(QObject *)
{
    plainLookup(ui->neditCamara, ui->txtCamaraTodas, QStringLiteral("NORVA_MAT.CAMARA"), QStringLiteral("DESCRICAO"),
                QStringLiteral("NUMERO_CAMARA"), kTodas);
}

void TF_RMovimentacaoProdutosRastreabilidade::edtMixProdutoExit(QObject *)
{
    // While the mix box is off, leaving the field does nothing; the field then stays at the 0 that
    // ckbMixProdutoClick set.
    if (!ui->ckbMixProduto->isChecked())
        return;
    checkedLookup(ui->edtMixProduto, ui->txtMixProduto, QStringLiteral("NORVA_VEN.PRODUTO_MIX"),
                  QStringLiteral("DESCRICAO"), QStringLiteral("ID_PRODUTO_MIX"), QString(),
                  QStringLiteral("Mix de Produto não encontrado ou não cadastrado no sistema!"), kTodos);
}

void TF_RMovimentacaoProdutosRastreabilidade::edtDestinoExit(QObject *)
{
    checkedLookup(ui->edtDestino, ui->txtDestino, QStringLiteral("NORVA_FIS.PAIS"), QStringLiteral("DESCRICAO"),
                  QStringLiteral("CODIGO_PAIS"), QString(),
                  QStringLiteral("Destino não encontrado ou não cadastrado no sistema!"), kTodos);
}

void TF_RMovimentacaoProdutosRastreabilidade::edtRomaneioExit(QObject *)
{
    // "<Todas>" (0) accepts a manifest of any company.
    const QString k = companyKeyLiteral();
    // Example: company 5 makes the condition CODIGO_EMPRESA = DECODE('5', 0, CODIGO_EMPRESA, '5').
    checkedLookup(ui->edtRomaneio, ui->txtRomaneio, QStringLiteral("NORVA_VEN.ROMANEIO"),
                  QStringLiteral("TO_CHAR(DATA, 'DD/MM/YYYY') || ' - ' || PLACA_VEICULO"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
                  QStringLiteral("CODIGO_EMPRESA = DECODE(%1, 0, CODIGO_EMPRESA, %1)").arg(k),
                  QStringLiteral("Romaneio não encontrado ou não cadastrado no sistema!"), kTodos);
}

// ---------------------------------------------------------------- check boxes

void TF_RMovimentacaoProdutosRastreabilidade::setChamberControls(bool enabled)
{
    ui->btnCamara->setEnabled(enabled);
    ui->neditCamara->setEnabled(enabled);
    // Switching off also resets the chamber to 0 and runs its exit handler, so the label goes back
    // to kTodas and the run binds no chamber.
    if (!enabled) {
        ui->neditCamara->setValue(0);
        neditCamaraExit(ui->neditCamara);
    }
}

void TF_RMovimentacaoProdutosRastreabilidade::ckbIncluirCamaraClick(QObject *)
{
    // Bound to three boxes; only the chamber break decides.
    setChamberControls(ui->ckbIncluirCamara->isChecked());
}

void TF_RMovimentacaoProdutosRastreabilidade::ckbMixProdutoClick(QObject *)
{
    const bool on = ui->ckbMixProduto->isChecked();
    // Both directions reset the mix to 0 with kTodos, so a mix chosen earlier never outlives a
    // toggle.
    ui->edtMixProduto->setValue(0);
    ui->txtMixProduto->setText(kTodos);
    ui->edtMixProduto->setEnabled(on);
    setFieldColour(ui->edtMixProduto, on);
    ui->btnMixProduto->setEnabled(on);
}

void TF_RMovimentacaoProdutosRastreabilidade::chkRomaneioClick(QObject *)
{
    // The manifest number and its description stay as they are in both directions.
    const bool manifesto = ui->chkRomaneio->isChecked();
    ui->edtRomaneio->setEnabled(manifesto);
    ui->btnRomaneio->setEnabled(manifesto);
    setFieldColour(ui->edtRomaneio, manifesto);
    // Manifest mode takes its dates from the manifest, so the three date editors are off while it
    // is on.
    for (QDateEdit *d : {ui->cxDateEdit3, ui->cxDateEdit2, ui->cxDateEdit1})
        d->setEnabled(!manifesto);
}

void TF_RMovimentacaoProdutosRastreabilidade::cxRomaneioClick(QObject *)
{
    // Its state chooses the printed design and the manifest column when the report runs; the
    // chamber controls belong to "Incluir quebra por Câmara" alone.
}

// ---------------------------------------------------------------- the run

void TF_RMovimentacaoProdutosRastreabilidade::B_VisualizaClick(QObject *sender)
{
    TF_Print_Form5::B_VisualizaClick(sender);

    MovimentacaoParametros p;
    p.modoRomaneio = ui->chkRomaneio->isChecked();
    // recNo() >= 0 means the query stands on a row, namely the one the combo selected; otherwise
    // the company stays 0.
    if (m_qEmpresa->isActive() && m_qEmpresa->recNo() >= 0)
        p.codigoEmpresa = m_qEmpresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    p.dataInicial = ui->cxDateEdit3->date();
    p.dataFinal = ui->cxDateEdit1->date();
    p.dataBase = ui->cxDateEdit2->date();
    p.romaneio = ui->edtRomaneio->Value();
    p.codigoFamilia = ui->NumEdit1->Value();
    p.produtoTexto = ui->NumEdit2->text();
    p.utilizaMix = ui->ckbMixProduto->isChecked();
    p.idProdutoMix = ui->edtMixProduto->Value();
    p.codigoPais = ui->edtDestino->Value();
    p.numeroCamara = ui->neditCamara->Value();
    p.quebraFamilia = ui->ckbIncluirFamilia->isChecked();
    p.quebraCamara = ui->ckbIncluirCamara->isChecked();
    p.semRastreabilidade = ui->ckbIncluirRastreabilidade->isChecked();
    p.visualizarRomaneio = ui->cxRomaneio->isChecked();

    // Errors from the run leave this handler unhandled. A missing manifest returns here with a
    // warning and no report.
    const MovimentacaoRun::Outcome outcome = MovimentacaoRun::execute(*m_qRelatorio, vSqlRelatorio, p);
    if (outcome.status == MovimentacaoRun::Status::ManifestMissing) {
        norva::ui::showWarning(QStringLiteral("Informe um Romaneio!"), this);
        return;
    }

    // Headings of both designs follow the mode; the design follows "Visualizar Romaneio".
    const QString formato = Application::shortDateFormat();
    norva::designs::MovimentacaoReports::Run run;
    run.modoRomaneio = p.modoRomaneio;
    run.visualizarRomaneio = p.visualizarRomaneio;
    // The heading is the manifest's description label in manifest mode, and otherwise the window's
    // period as "start a end" in the application's short date format.
    run.headingText = p.modoRomaneio ? ui->txtRomaneio->text()
                                     : p.dataInicial.toString(formato) + QStringLiteral(" a ")
                                           + p.dataFinal.toString(formato);
    run.quebraFamilia = p.quebraFamilia;
    run.values.quebraCamara = p.quebraCamara;
    run.values.dataBase = ui->cxDateEdit2->date();
    if (m_qEmpresa->isActive() && m_qEmpresa->recNo() >= 0) {
        run.values.codigoEmpresa = m_qEmpresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger();
        run.values.razaoSocial = m_qEmpresa->fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
    }
    // A new pipeline is made for each run over the report query that was just opened; the designs
    // read it until the next run replaces it or the destructor detaches them.
    m_pipeline = std::make_unique<norva::report::QueryPipeline>(*m_qRelatorio);
    norva::report::Report &report = m_reports->prepare(run, *m_pipeline);
    // A workstation without a printer: the host names the PDF file printing goes to.
    if (DataModule_Library && DataModule_Library->Database1.hasParam(QStringLiteral("PRINT FILE")))
        report.printSettings().outputFileName = DataModule_Library->Database1.param(QStringLiteral("PRINT FILE"));

    // Only the Visualiza button previews. Any other sender, the Imprime action included, sends the
    // report to the printer.
    if (sender == B_Visualiza()) {
        report.setDeviceType(QStringLiteral("Screen"));
        Preview(sender, &report);
    } else {
        report.setDeviceType(QStringLiteral("Printer"));
        report.print();
    }
}
