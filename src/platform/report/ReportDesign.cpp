/*
 * Builds and searches a banded design. Every lookup scans linearly by name and returns the first
 * match, so duplicate names resolve to the earliest element of a band, or to the earliest band in
 * bands() order.
 */
#include "ReportDesign.h"

#include <stdexcept>

namespace norva::report {

Element &Band::add(Element e)
{
    // Each element sits behind its own pointer, as groups do in addGroup, so references returned
    // here stay valid when later adds grow the vector.
    elements.push_back(std::make_unique<Element>(std::move(e)));
    return *elements.back();
}

Element *Band::find(const QString &elementName) const
{
    for (const auto &e : elements)
        if (e->name == elementName)
            return e.get();
    return nullptr;
}

Group &ReportDesign::addGroup(const QString &name, const QString &breakField)
{
    auto g = std::make_unique<Group>();
    g->name = name;
    g->breakField = breakField;
    groups.push_back(std::move(g));
    return *groups.back();
}

Group *ReportDesign::group(const QString &name) const
{
    for (const auto &g : groups)
        if (g->name == name)
            return g.get();
    return nullptr;
}

std::vector<Band *> ReportDesign::bands()
{
    // With groups A (outer) then B the order is PageHeader, A header, B header, Detail, B footer,
    // A footer, Summary, PageFooter.
    std::vector<Band *> out{&pageHeader};
    for (const auto &g : groups)
        out.push_back(&g->header);
    out.push_back(&detail);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        out.push_back(&(*it)->footer);
    out.push_back(&summary);
    out.push_back(&pageFooter);
    return out;
}

Band *ReportDesign::band(const QString &name)
{
    for (Band *b : bands())
        if (b->name == name)
            return b;
    return nullptr;
}

Element *ReportDesign::element(const QString &name)
{
    for (Band *b : bands())
        if (Element *e = b->find(name))
            return e;
    return nullptr;
}

Element &ReportDesign::elementRef(const QString &name)
{
    if (Element *e = element(name))
        return *e;
    throw std::out_of_range("report element not found: " + name.toStdString());
}

} // namespace norva::report
