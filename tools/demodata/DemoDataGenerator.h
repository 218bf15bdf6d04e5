#pragma once

#include "RowSink.h"

#include <cstdint>
#include <map>
#include <string>

namespace norva::demodata {

struct DemoOptions
{
    std::uint64_t seed = 1;
    // 1 = one month of a plant (about 50,000 boxes); 12 = a plant year; fractions allowed.
    double scale = 1.0;
    // Last production day, as days since 1970-01-01 (the generated period ends on it).
    std::int64_t lastDay = daysFromCivil(2024, 12, 31);
};

struct DemoStats
{
    std::map<std::string, std::int64_t> rowsPerTable;
    std::int64_t days = 0;
    std::int64_t totalRows() const;
};

// Fills a sink with a deterministic plant: the same options give the same rows in the same
// order. Throws std::invalid_argument for a scale that is not positive or too large.
DemoStats generateDemoData(const DemoOptions &options, RowSink &sink);

// Company logos as the demo stores them (PNG and BMP bytes, drawn without any text).
std::string demoLogoPng();
std::string demoLogoBmp();

} // namespace norva::demodata
