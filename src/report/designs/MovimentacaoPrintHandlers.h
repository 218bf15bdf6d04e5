#pragma once

#include "ReportDesign.h"

#include <QDate>
#include <QImage>

#include <functional>

namespace norva::designs {

// What the report window's before-print handlers read from the window. The window keeps
// it current (a run sets it before the preview or print).
struct MovimentacaoPrintValues
{
    bool quebraCamara = false;  // "Incluir quebra por Câmara"
    QDate dataBase;             // cxDateEdit2
    qint64 codigoEmpresa = 0;   // CODIGO_EMPRESA of the current row of Q_Empresa
    QString razaoSocial;        // its display text (RAZAO_SOCIAL)
};

// The before-print handlers of the report window for both designs. Named after the
// events they serve; install() binds them to a design's report, bands and groups.
class MovimentacaoPrintHandlers
{
public:
    // `logotipoEmpresa` reads the current company's logo (LogotipoEmpresa); it may throw
    // or return a null image: the report then prints without a logo.
    explicit MovimentacaoPrintHandlers(std::function<QImage()> logotipoEmpresa);

    MovimentacaoPrintValues &values() { return m_values; }
    void setValues(const MovimentacaoPrintValues &values) { m_values = values; }

    // Binds the handlers to ppReport1 or ppReport2 (by the design's name). The design must
    // not outlive this object.
    void install(report::ReportDesign &design);

    void ppReport1BeforePrint(report::PrintContext &ctx);
    void ppReport2BeforePrint(report::PrintContext &ctx);
    void ppHeaderBand1BeforePrint(report::PrintContext &ctx);
    void ppHeaderBand2BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand1BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand3BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand2BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand4BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand5BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand6BeforePrint(report::PrintContext &ctx);
    void ppGroupHeaderBand7BeforePrint(report::PrintContext &ctx);
    void ppGroupFooterBand7BeforePrint(report::PrintContext &ctx);

private:
    void loadLogo(report::ReportDesign &design, const QString &imageName);
    void showChamberBands(report::ReportDesign &design, const QString &header, const QString &footer);
    void fillHeader(report::ReportDesign &design, const QString &baseValue, const QString &companyValue);

    std::function<QImage()> m_logotipoEmpresa;
    MovimentacaoPrintValues m_values;
};

} // namespace norva::designs
