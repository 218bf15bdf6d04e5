// The xlsx verb: the movement rows as a workbook, written as the report window's spreadsheet
// export writes them (sheet "Relatório", cells by field type, header row), without questions.

#include "Command.h"
#include "CommandLine.h"
#include "PlantSession.h"
#include "ReportOptions.h"
#include "module/U_NORVA.h"
#include "platform/db/Query.h"
#include "platform/ui/XlsxWriter.h"
#include "report/MovimentacaoRun.h"

#include <cstdio>

namespace norva::tools {

namespace {

int runXlsx(const QStringList &arguments)
{
    const CommandLine cl(arguments, ReportOptions::valueOptions + QStringList{QStringLiteral("out")},
                         ReportOptions::flags);
    const QString db = cl.required(QStringLiteral("db"));
    const QString out = cl.required(QStringLiteral("out"));
    PlantSession session(db);
    const MovimentacaoParametros p = ReportOptions::parse(cl, EmpresaAtual().toDouble());

    norva::db::Query q(QStringLiteral("Data_Base"));
    q.setUnidirectional(true);
    const auto outcome = MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
    if (outcome.status == MovimentacaoRun::Status::ManifestMissing) {
        std::fprintf(stderr, "Informe um Romaneio!\n");
        return ExitFailure;
    }

    // Replaces the file in one step once complete; a failure leaves any old file as it was.
    norva::ui::XlsxWorkbook book(out);
    norva::ui::XlsxSheet &sheet = book.addSheet(QStringLiteral("Relatório"));
    book.addSheet(QStringLiteral("Sheet2"));
    const int rows = norva::ui::writeQueryRowsByType(sheet, q);
    book.save();
    std::fprintf(stderr, "%s: %d row(s)\n", qPrintable(out), rows);
    return ExitOk;
}

} // namespace

Command xlsxCommand()
{
    return {"xlsx",
            "--db FILE|URL --out FILE.xlsx [--company N] [--from dd/mm/yyyy] [--to dd/mm/yyyy] "
            "[--base dd/mm/yyyy] [--manifest N] [--manifest-mode] [--family N] [--product N] [--use-mix] [--mix N] "
            "[--country N] [--chamber N] [--break-family 0|1] [--break-chamber 0|1] [--without-trace 0|1] "
            "[--manifest-view 0|1]",
            "writes the movement rows to a spreadsheet (sheet \"Relatório\"), replacing the file when complete",
            runXlsx};
}

} // namespace norva::tools
