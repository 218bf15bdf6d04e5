#pragma once

#include "ReportDesign.h"

#include <memory>

namespace norva::designs {

// The two designs of the traceability movement report, over the rows of Q_Relatorio.
// ppReport1: standard design (count, net and gross weight per movement).
// ppReport2: manifest design (pieces and documents, grouped per traceability code with a
// closing balance line).
std::unique_ptr<report::ReportDesign> ppReport1Design();
std::unique_ptr<report::ReportDesign> ppReport2Design();

// Heading lines and family bands as the run sets them, for either design.
// Date mode: "Data Produção:" and the period, base-date line shown.
void setPeriodHeading(report::ReportDesign &design, const QString &periodText);
// Manifest mode: "Romaneio:" and the manifest description, base-date line hidden.
void setManifestHeading(report::ReportDesign &design, const QString &manifestText);
// Family header and footer follow "Incluir Quebra por Família" (both designs).
void setFamilyBreak(report::ReportDesign &design, bool on);

} // namespace norva::designs
