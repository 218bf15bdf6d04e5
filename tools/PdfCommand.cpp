// The pdf verb: the report window's run into the "PDFFile" device, headless.

#include "Command.h"
#include "CommandLine.h"
#include "MovimentacaoReports.h"
#include "PlantSession.h"
#include "QueryPipeline.h"
#include "ReportOptions.h"
#include "module/U_NORVA.h"
#include "platform/db/Query.h"
#include "report/MovimentacaoRun.h"

#include <QFileInfo>

#include <cstdio>

namespace norva::tools {

namespace {

int runPdf(const QStringList &arguments)
{
    // Built from the ReportOptions lists, so pdf accepts the row options together with --db and
    // --out, which those lists include.
    const CommandLine cl(arguments, ReportOptions::valueOptions, ReportOptions::flags);
    const QString db = cl.required(QStringLiteral("db"));
    const QString out = cl.required(QStringLiteral("out"));
    // Created before anything reads the plant and kept until runPdf returns, so its connection
    // stays open while the report prints.
    PlantSession session(db);
    // The module's current company is used only when --company is absent.
    const MovimentacaoParametros p = ReportOptions::parse(cl, EmpresaAtual().toDouble());

    norva::db::Query q(QStringLiteral("Data_Base"));
    const auto outcome = MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
    // Only this status stops the run here; the message goes to stderr and the exit code is 1.
    if (outcome.status == MovimentacaoRun::Status::ManifestMissing) {
        std::fprintf(stderr, "Informe um Romaneio!\n");
        return ExitFailure;
    }

    // The headings and values the window shows for the same choices.
    norva::designs::MovimentacaoReports reports([] { return LogotipoEmpresa(); });
    norva::designs::MovimentacaoReports::Run run;
    run.modoRomaneio = p.modoRomaneio;
    run.visualizarRomaneio = p.visualizarRomaneio;
    if (p.modoRomaneio) {
        // In manifest mode the heading is the manifest's date and vehicle plate, looked up by its
        // number; otherwise it is the period as "dd/MM/yyyy a dd/MM/yyyy".
        run.headingText = BuscaValor(QStringLiteral("NORVA_VEN.ROMANEIO"),
                                     QStringLiteral("TO_CHAR(DATA, 'DD/MM/YYYY') || ' - ' || PLACA_VEICULO"),
                                     QStringLiteral("SEQUENCIAL_ROMANEIO"), QString(), p.romaneio)
                              .toString();
    } else {
        run.headingText = p.dataInicial.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ")
                          + p.dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
    }
    run.quebraFamilia = p.quebraFamilia;
    run.values.quebraCamara = p.quebraCamara;
    run.values.dataBase = p.dataBase;
    run.values.codigoEmpresa = qint64(p.codigoEmpresa);
    // Company 0 means every company and is shown as <Todas>; any other code is looked up for its
    // name.
    run.values.razaoSocial = p.codigoEmpresa == 0 ? QStringLiteral("<Todas>")
                                                  : BuscaValor(QStringLiteral("NORVA_FIS.EMPRESA"),
                                                               QStringLiteral("RAZAO_SOCIAL"),
                                                               QStringLiteral("CODIGO_EMPRESA"), QString(),
                                                               p.codigoEmpresa)
                                                        .toString();
    // Reads from the same query q that execute was given and feeds the prepared report.
    norva::report::QueryPipeline rows(q);
    norva::report::Report &report = reports.prepare(run, rows);
    report.setDeviceType(QStringLiteral("PDFFile"));
    // Made absolute so the file lands where the message below says, whatever the working
    // directory.
    report.setFileName(QFileInfo(out).absoluteFilePath());
    const int pages = report.print();
    // The page count goes to stderr, like the manifest message above.
    std::fprintf(stderr, "%d page(s) written to %s\n", pages, qPrintable(QFileInfo(out).absoluteFilePath()));
    return ExitOk;
}

} // namespace

Command pdfCommand()
{
    return {"pdf",
            "--db FILE|URL --out FILE.pdf [the options of rows]",
            "writes the report as PDF: the standard design, or the manifest design with --manifest-view 1",
            runPdf};
}

} // namespace norva::tools
