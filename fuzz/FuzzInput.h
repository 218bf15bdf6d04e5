#pragma once

// Helpers shared by the fuzz targets: turning raw bytes into the texts the routines see.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norva::fuzz {

// A property that must hold; a failure aborts so that libFuzzer keeps the input.
#define NORVA_FUZZ_CHECK(cond)                                                                    \
    do {                                                                                          \
        if (!(cond)) {                                                                            \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);     \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

// The bytes as text. The first byte picks the reading: mostly UTF-8 (invalid sequences become
// replacement characters, as text read from a file or the database would), sometimes raw
// UTF-16 so that lone surrogates and other odd code units reach the routine too.
inline QString textFrom(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    if (data[0] == 0xFF) {
        ++data;
        --size;
        return QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Splits on the byte 0x01, so one input can carry several texts.
inline QStringList partsFrom(const uint8_t *data, size_t size)
{
    return textFrom(data, size).split(QChar(1));
}

} // namespace norva::fuzz
