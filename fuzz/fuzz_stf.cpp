// A study tagging file, read with its document list as the study view reads it.

#include "fuzzsupport.h"
#include "model/dmparse.h"
#include "stf/stftypes.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made once: it reads the installation's settings and node titles, which the input never
    // touches. The lists it keeps are cleared for each input so runs do not depend on each other.
    static TDmParse* const dm = new TDmParse;
    dm->STFFileNameList.clear();
    dm->STFFileVersionList.clear();
    dm->STFFileVersion = QStringLiteral("2.2");

    const QString folder = fuzz::FreshFolder(QStringLiteral("stf"));
    const QString file = folder + QStringLiteral("stf-study-1.xml");
    if (!fuzz::WriteFile(file, fuzz::Bytes(data, size)))
        return 0;
    dm->ParseSTFLeafInfo(file, false);
    dm->ParseSTFLeafInfo(file, true);
    return 0;
}
