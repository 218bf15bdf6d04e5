/*
 * Builds a paged, grouped report for the preview tests. The design has one group whose header
 * prints GRUPO_NOME and a detail band that prints NOME, and both read from an in-memory table
 * pipeline. The constructor fills that pipeline with pages × 25 rows, hands the design to the
 * report and then points the report at the pipeline.
 */
#pragma once

#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesign.h"

#include <memory>

// A report of `pages` A4 pages (25 detail rows a page) in groups of 50 rows, each group
// headed by its name: enough structure for paging, the outline and the search.
struct LongReport
{
    norva::report::TablePipeline rows;
    // Declared after rows, so it is destroyed first and never outlives the pipeline it reads
    // through setPipeline.
    std::unique_ptr<norva::report::Report> report;

    explicit LongReport(int pages)
    {
        using namespace norva::report;
        auto design = std::make_unique<ReportDesign>("Longo");
        design->pageSetup.paperMm = QSizeF(210, 297);
        design->pageSetup.marginsMm = QMarginsF(10, 10, 10, 10);
        Group &g = design->addGroup("ppGroup1", "GRUPO");
        g.keepTogether = false;
        g.header = Band("ppGroupHeaderBand1", 6);
        Element head;
        head.kind = ElementKind::DBText;
        head.name = "ppDBTextGrupo";
        head.field = "GRUPO_NOME";
        head.width = 100;
        head.height = 5;
        g.header.add(head);
        design->detail = Band("Detail", 10.8);
        Element e;
        e.kind = ElementKind::DBText;
        e.name = "ppDBTextNome";
        e.field = "NOME";
        e.width = 150;
        e.height = 5;
        design->detail.add(e);

        rows.setFields({"GRUPO", "GRUPO_NOME", "NOME"});
        const int count = pages * 25;
        // Row i goes to group i / 50 and its label counts from 1. With 6 pages, 150 rows fall into
        // groups 0, 1 and 2, and row index 79 reads "Linha 80".
        for (int i = 0; i < count; ++i)
            rows.addRow(std::vector<QVariant>{i / 50, QStringLiteral("Grupo %1").arg(i / 50),
                                              QStringLiteral("Linha %1").arg(i + 1)});
        report = std::make_unique<Report>(std::move(design));
        report->setPipeline(&rows);
    }
};
