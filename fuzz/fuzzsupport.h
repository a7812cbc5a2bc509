#pragma once
// Shared set-up of the fuzz targets: a Qt application object, a private scratch folder that
// stands in for the user's home and data folders, and helpers to lay inputs out as files there.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// An invariant of a target: when it does not hold, says which and ends the run as a crash.
#define FUZZ_CHECK(condition)                                                                             \
    do {                                                                                                  \
        if (!(condition)) {                                                                               \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                 \
        }                                                                                                 \
    } while (false)

namespace fuzz {

// Creates the application object and the scratch folder once (removed again at exit) and points
// HOME and XDG_DATA_HOME into it, so nothing a reader does reaches the real user's files.
void Init(int* argc, char*** argv);

// The scratch folder, with a trailing '/'.
const QString& Scratch();

// A folder below the scratch folder, emptied (or created) for the current input.
QString FreshFolder(const QString& name);

// Writes data to path, creating the folders on the way. False when it cannot.
bool WriteFile(const QString& path, const QByteArray& data);

QByteArray Bytes(const uint8_t* data, size_t size);

// Splits an input at the first separator line; second is null when there is none.
std::pair<QByteArray, QByteArray> SplitInput(const QByteArray& input);

// The separator line between two files of one input.
inline constexpr char kSeparator[] = "\n#--8<--\n";

} // namespace fuzz
