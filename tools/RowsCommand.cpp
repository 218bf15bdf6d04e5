// The rows verb: the movement query's result as CSV on standard output.

#include "Command.h"
#include "CommandLine.h"
#include "CsvWriter.h"
#include "PlantSession.h"
#include "ReportOptions.h"
#include "module/U_NORVA.h"
#include "platform/db/Query.h"
#include "report/MovimentacaoRun.h"

#include <QFile>

#include <cstdio>

namespace norva::tools {

namespace {

// Runs the movement query with the shared report options and streams every row as CSV. If the run
// reports that the manifest is missing, it prints a message and returns ExitFailure without
// writing anything to standard output.
int runRows(const QStringList &arguments)
{
    const CommandLine cl(arguments, ReportOptions::valueOptions, ReportOptions::flags);
    const QString db = cl.required(QStringLiteral("db"));
    PlantSession session(db);
    // The options are parsed only after the session is created. Their default company is
    // EmpresaAtual() converted to a number.
    const MovimentacaoParametros p = ReportOptions::parse(cl, EmpresaAtual().toDouble());

    norva::db::Query q(QStringLiteral("Data_Base"));
    // The loop below reads each record once, forward, with next().
    q.setUnidirectional(true);
    const auto outcome = MovimentacaoRun::execute(q, MovimentacaoRun::designText(), p);
    if (outcome.status == MovimentacaoRun::Status::ManifestMissing) {
        std::fprintf(stderr, "Informe um Romaneio!\n");
        return ExitFailure;
    }

    // Wraps the process's existing standard output handle, so the CSV goes wherever stdout is
    // redirected.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        throw std::runtime_error("cannot write to standard output");
    CsvWriter csv(out);
    // The header row comes from the query's field names, followed by one row per record in the
    // same column order.
    csv.writeRow(q.fieldNames());
    QVariantList values;
    while (!q.eof()) {
        // The buffer is reused for every record and cleared first, so each row holds exactly
        // fieldCount() values.
        values.clear();
        for (int c = 0; c < q.fieldCount(); ++c)
            values << q.field(c).value();
        csv.writeValues(values);
        q.next();
    }
    // Flushes buffered CSV before the command returns.
    out.flush();
    return ExitOk;
}

} // namespace

Command rowsCommand()
{
    return {"rows",
            "--db FILE|URL [--company N] [--from dd/mm/yyyy] [--to dd/mm/yyyy] [--base dd/mm/yyyy] "
            "[--manifest N] [--manifest-mode] [--family N] [--product N] [--use-mix] [--mix N] [--country N] "
            "[--chamber N] [--break-family 0|1] [--break-chamber 0|1] [--without-trace 0|1] [--manifest-view 0|1]",
            "prints the movement rows with their running balances as CSV", runRows};
}

} // namespace norva::tools
