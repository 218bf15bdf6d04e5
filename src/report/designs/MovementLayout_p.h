#pragma once

#include "DesignBuilder.h"

#include <vector>

namespace norva::designs::detail {

// One column of a movement design: heading cell, detail value, and its footer sum.
struct Column
{
    const char *heading;
    const char *field;
    double left;
    double width;
    Qt::Alignment align;
    const char *mask;
    bool blankWhenZero;
    bool summed = false; // shows a sum in the group footers
    bool memo = false;   // wraps at any character; the detail band grows
};

// A grey heading box over a run of columns; the caption stands over [captionLeft, right].
struct Section
{
    const char *caption;
    double left;
    double right;
    double captionLeft;
};

struct PageHeaderNames
{
    const char *band;
    const char *image;
    double imageLeft, imageTop, imageWidth, imageHeight;
    const char *title, *companyCaption, *company, *periodCaption, *period, *baseCaption, *base, *line;
};

constexpr double kHeadingRowHeight = 4.0;

void buildPageHeader(report::ReportDesign &design, const PageHeaderNames &names);
// Two heading rows (sections, then column headings) at `top` of a band.
void addColumnHeading(report::Band &band, double top, const std::vector<Section> &sections,
                      const std::vector<Column> &columns);
// Framed blocks of a detail or footer band, one per section.
void addBlocks(report::Band &band, const QString &prefix, const std::vector<Section> &sections);
// "Caption:" and a field, 8 point bold, with an optional line below.
void addCaptionRow(report::Band &band, const QString &captionName, const QString &caption,
                   const QString &field, bool rightAlignedCaption, bool lineBelow);
QString sumName(const QString &groupTag, const QString &field);

} // namespace norva::designs::detail
