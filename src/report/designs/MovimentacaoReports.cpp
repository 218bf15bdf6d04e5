#include "MovimentacaoReports.h"

#include "MovimentacaoDesigns.h"

namespace norva::designs {

MovimentacaoReports::MovimentacaoReports(std::function<QImage()> logotipoEmpresa, QObject *parent)
    : QObject(parent),
      m_handlers(std::move(logotipoEmpresa)),
      m_standard(new report::Report(ppReport1Design(), this)),
      m_manifest(new report::Report(ppReport2Design(), this))
{
    m_handlers.install(m_standard->design());
    m_handlers.install(m_manifest->design());
}

// The reports (children) go before the handlers they call.
MovimentacaoReports::~MovimentacaoReports()
{
    delete m_standard;
    delete m_manifest;
}

report::Report &MovimentacaoReports::prepare(const Run &run, report::Pipeline &rows)
{
    m_handlers.setValues(run.values);
    for (report::Report *r : {m_standard, m_manifest}) {
        if (run.modoRomaneio)
            setManifestHeading(r->design(), run.headingText);
        else
            setPeriodHeading(r->design(), run.headingText);
        setFamilyBreak(r->design(), run.quebraFamilia);
    }
    // The manifest column and design, and the manifest restriction of the rows, are two
    // separate choices of the window.
    report::Report &chosen = run.visualizarRomaneio ? *m_manifest : *m_standard;
    chosen.setPipeline(&rows);
    return chosen;
}

} // namespace norva::designs
