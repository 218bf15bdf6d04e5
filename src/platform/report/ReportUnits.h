#pragma once

#include <QString>
#include <QtGlobal>

namespace norva::report {

// Pages are laid out in millimetres; text is measured and drawn in reference units of
// 1/7200 inch, so a font of p points is exactly p*100 units high on every device.
inline constexpr double kReferenceDpi = 7200.0;
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kUnitsPerMm = kReferenceDpi / kMmPerInch;
inline constexpr double kMmPerPoint = kMmPerInch / 72.0;

inline constexpr double mmToUnits(double mm) { return mm * kUnitsPerMm; }
inline constexpr double unitsToMm(double units) { return units / kUnitsPerMm; }

// A font as a design names it; resolved to a QFont only where text is measured or drawn.
struct FontStyle
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    friend bool operator==(const FontStyle &, const FontStyle &) = default;
};

} // namespace norva::report
