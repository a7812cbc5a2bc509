// A product-information archive unpacked into a scratch data folder, with lower limits so a
// run stays within the fuzzer's memory budget.

#include "docs/piarchive.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = fuzz::FreshFolder(QStringLiteral("zip-in"));
    const QString pims = fuzz::FreshFolder(QStringLiteral("zip-out"));
    const QString program = fuzz::FreshFolder(QStringLiteral("zip-program"));
    const QString archive = in + QStringLiteral("package.zip");
    if (!fuzz::WriteFile(archive, fuzz::Bytes(data, size)))
        return 0;
    TPimUnpackLimits limits;
    limits.MaxTotalBytes = quint64(64) << 20;
    limits.MaxEntryBytes = quint64(32) << 20;
    limits.MaxEntries = 2000;
    QString pimXml;
    QString error;
    UnpackPimArchive(archive, pims, program, &pimXml, &error, limits);
    return 0;
}
