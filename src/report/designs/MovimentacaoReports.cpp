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
        if (run.romaneio)
            setManifestHeading(r->design(), run.headingText);
        else
            setPeriodHeading(r->design(), run.headingText);
        setFamilyBreak(r->design(), run.quebraFamilia);
    }
    report::Report &chosen = run.romaneio ? *m_manifest : *m_standard;
    chosen.setPipeline(&rows);
    return chosen;
}

} // namespace norva::designs
