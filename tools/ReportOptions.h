#pragma once

#include "CommandLine.h"
#include "report/MovimentacaoRun.h"

#include <QStringList>

namespace norva::tools {

// The options shared by the verbs that run the movement report (rows, pdf, xlsx), each
// defaulting to the report window's default.
struct ReportOptions
{
    static const QStringList valueOptions;
    static const QStringList flags;

    // Reads the options; the company defaults to the session's current company.
    static MovimentacaoParametros parse(const CommandLine &cl, double currentCompany);
};

} // namespace norva::tools
