#pragma once

#include "ReportDesign.h"

#include <memory>

namespace norva::designs {

// The printed listing of the accounting-inconsistency window ("Relatorio"), over the
// rows of Q_Inconsistencia: A4 portrait, the whole DESCRICAO_ERRO wrapped in the detail,
// printing date and page number in the footer.
std::unique_ptr<report::ReportDesign> inconsistencyListingDesign();

// RelatorioBeforePrint: the company and period lines of the header.
void relatorioInconsistenciaBeforePrint(report::ReportDesign &design, const QString &sEmpresaContabil,
                                        const QString &sPeriodoContabil);

} // namespace norva::designs
