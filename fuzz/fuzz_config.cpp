// The options file: read, written back and read again, as the viewer does at start and exit.

#include "app/config.h"
#include "fuzzsupport.h"
#include "nav/globalfilter.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzz::FreshFolder(QStringLiteral("config"));
    const QString file = folder + QStringLiteral("config.xml");
    if (!fuzz::WriteFile(file, fuzz::Bytes(data, size)))
        return 0;
    TConfigItem cfg;
    TGlobalFilter filter;
    LoadConfigItemFromXml(cfg, file, &filter);
    QString error;
    if (WriteConfigItemToXml(cfg, file, &filter, &error)) {
        TConfigItem again;
        TGlobalFilter againFilter;
        LoadConfigItemFromXml(again, file, &againFilter);
    }
    return 0;
}
