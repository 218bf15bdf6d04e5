#pragma once

#include "MovimentacaoPrintHandlers.h"
#include "Report.h"

#include <QObject>

namespace norva::designs {

// The report window's two reports (ppReport1, ppReport2) with their before-print handlers
// bound, and the part of a run that touches the designs: heading lines, family bands and
// the choice of design. Used by the report window and by the command line.
class MovimentacaoReports : public QObject
{
    Q_OBJECT
public:
    struct Run
    {
        bool modoRomaneio = false;       // manifest mode: the headings name the manifest
        bool visualizarRomaneio = false; // "Visualizar Romaneio": the manifest design
        QString headingText;             // the period text, or the manifest description
        bool quebraFamilia = true; // "Incluir Quebra por Família"
        MovimentacaoPrintValues values;
    };

    explicit MovimentacaoReports(std::function<QImage()> logotipoEmpresa, QObject *parent = nullptr);
    ~MovimentacaoReports() override;

    report::Report &ppReport1() { return *m_standard; }
    report::Report &ppReport2() { return *m_manifest; }
    MovimentacaoPrintHandlers &handlers() { return m_handlers; }

    // Applies a run to both designs and returns the report to preview or print, fed by
    // `rows` (which must outlive the output).
    report::Report &prepare(const Run &run, report::Pipeline &rows);

private:
    MovimentacaoPrintHandlers m_handlers;
    report::Report *m_standard; // children of this object
    report::Report *m_manifest;
};

} // namespace norva::designs
