#include "ModuleLifecycle.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "ModuleInstances.h"
#include "PlantDatabaseSqlite.h"
#include "module/U_Datamodule_Library.h"
#include "module/U_Erro.h"
#include "module/U_NORVA.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"
#include "InconsistencyListingDesign.h"
#include "QueryPipeline.h"
#include "Report.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialogs.h"
#include "report/U_RMovimentacaoProdutosRastreabilidade.h"

#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <stdexcept>

using norva::ui::Application;

namespace norva::module {

namespace {

// B_ImprimeClick of the inconsistency listing: its printed design, on the printer.
void imprimeInconsistencias(TF_ProcessarContabilizacaoInconsistencia &janela)
{
    norva::db::Query *rows = janela.Q_Inconsistencia();
    if (!rows)
        return;
    rows->first();
    norva::report::Report relatorio(norva::designs::inconsistencyListingDesign());
    norva::report::QueryPipeline pipeline(*rows);
    relatorio.setPipeline(&pipeline);
    norva::designs::relatorioInconsistenciaBeforePrint(relatorio.design(), janela.sEmpresaContabil(),
                                                       janela.sPeriodoContabil());
    relatorio.setDeviceType(QStringLiteral("Printer"));
    relatorio.print();
}

// The module's application object (owner of the module-wide objects and report windows).
std::unique_ptr<Application> g_aplicacao;

Application &aplicacao()
{
    if (!g_aplicacao)
        throw std::runtime_error("O módulo não foi carregado.");
    return *g_aplicacao;
}

TDataModule_Library &dataModule()
{
    if (!DataModule_Library)
        throw std::runtime_error("O módulo foi liberado (LibExit).");
    return *DataModule_Library;
}

// Milliseconds of a wall-clock time, whatever its time zone setting says.
qint64 relogio(const QDateTime &t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

void CarregaModulo()
{
    if (g_aplicacao)
        return;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw std::runtime_error("The module needs the host's QApplication");
    // The stand-in engine's server functions on every connection the module opens itself.
    norva::db::Database::setConnectionInitializer(norva::plantdb::initializeConnection);
    // The windows' font where it is not installed: the same metrics as the print's Arial.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    g_aplicacao = std::make_unique<Application>();
    Application &app = *g_aplicacao;
    app.createInstance(F_PesquisaGlobal, std::make_unique<TF_PesquisaGlobal>());
    app.createInstance(F_PesquisaGlobal2, std::make_unique<TF_PesquisaGlobal2>());
    app.createInstance(F_PesquisaGlobal5, std::make_unique<TF_PesquisaGlobal5>());
    app.createInstance(F_PesquisaGlobal5Report, std::make_unique<TF_PesquisaGlobal5Report>());
    app.createInstance(F_Erro, std::make_unique<TF_Erro>());
    F_Erro->setListingPrintHandler(imprimeInconsistencias);
    app.createInstance(DataModule_Library, std::make_unique<TDataModule_Library>());
    app.setShortDateFormat(QStringLiteral("dd/MM/yyyy"));
    if (!DataModule_Library->localizerError().isEmpty())
        Application::showDefaultErrorBox(DataModule_Library->localizerError());
}

void DescarregaModulo()
{
    if (!g_aplicacao)
        return;
    if (!QCoreApplication::instance()) {
        // The host quit without unloading: its windows are gone with its application object,
        // and nothing may be destroyed without one.
        (void)g_aplicacao.release();
        return;
    }
    g_aplicacao.reset();
}

void DBSync(const QString &hostConnectionName)
{
    Application &app = aplicacao();
    TDataModule_Library &dm = dataModule();
    // 1. Windows of a library need nothing of their own here: Qt shows them from any module.
    // 2. Every error from here on goes to the error window.
    app.setExceptionHandler([](QObject *sender, const std::exception &error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            Application::showDefaultErrorBox(QString::fromUtf8(error.what()));
    });
    // 3. Datasets of an earlier handle closed; an adopted connection is only detached.
    norva::db::Database &db = dm.Database1;
    db.closeDatasets();
    db.close();
    // 4. The host's session: its role, date format and current company apply from here on.
    db.adopt(hostConnectionName);
    // 5. The hand-over rows, consumed.
    const QString parametros = LeParametrosSessao();
    // 6-8. Parameters can only be replaced while not connected.
    db.detach();
    db.setParamsText(parametros);
    db.adopt(hostConnectionName);
    // 9. The language: 1 when missing or not a whole number.
    bool ok = false;
    int idioma = db.param(QStringLiteral("LANGUAGE")).toInt(&ok);
    if (!ok)
        idioma = 1;
    dm.siLangDispatcher_Main.setActiveLanguage(idioma);
}

bool RelogiosDivergem(const QDateTime &servidor, const QDateTime &local)
{
    constexpr qint64 tresHoras = 3 * 60 * 60 * 1000;
    const qint64 s = relogio(servidor);
    const qint64 l = relogio(local) / 1000 * 1000;
    return s - tresHoras > l || s + tresHoras < l;
}

void Ex_F_RMovimentacaoProdutosRastreabilidade(bool modal)
{
    aplicacao();
    dataModule();
    AbreJanelaRelatorio(TF_Print_Form5::create<TF_RMovimentacaoProdutosRastreabilidade>(), modal);
}

void AbreJanelaRelatorio(std::unique_ptr<TF_RMovimentacaoProdutosRastreabilidade> janela, bool modal)
{
    F_RMovimentacaoProdutosRastreabilidade = janela.get();
    if (modal) {
        const QDateTime servidor = DataHoraServidor();
        const QDateTime local = QDateTime::currentDateTime();
        if (RelogiosDivergem(servidor, local)) {
            norva::ui::showWarning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
            return; // the window goes unshown
        }
        janela->exec();
        return;
    }
    Application &app = aplicacao();
    janela->setAttribute(Qt::WA_DeleteOnClose);
    TF_RMovimentacaoProdutosRastreabilidade *aberta = janela.release();
    app.adoptWindow(aberta); // the application object frees it if it is still open at unload
    aberta->show();
}

void LibExit()
{
    if (!g_aplicacao)
        return;
    // No error may reach the error window once it is gone.
    g_aplicacao->setExceptionHandler(nullptr);
    g_aplicacao->destroyInstances();
}

namespace ponto {

void carregar() noexcept
{
    Application::runHandler(nullptr, [] { CarregaModulo(); });
}

void descarregar() noexcept
{
    Application::runHandler(nullptr, [] { DescarregaModulo(); });
}

void dbSync(const char *hostConnectionName) noexcept
{
    Application::runHandler(nullptr, [hostConnectionName] {
        if (!hostConnectionName)
            throw std::invalid_argument("DBSync: no connection handle");
        DBSync(QString::fromUtf8(hostConnectionName));
    });
}

void abrirRelatorio(bool modal) noexcept
{
    Application::runHandler(nullptr, [modal] { Ex_F_RMovimentacaoProdutosRastreabilidade(modal); });
}

void libExit() noexcept
{
    Application::runHandler(nullptr, [] { LibExit(); });
}

} // namespace ponto

} // namespace norva::module
