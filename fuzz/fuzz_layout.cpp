// A window layout file (positions/<lang>/<window>.xml).

#include "app/layoutfile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzz::FreshFolder(QStringLiteral("layout"));
    const QString file = folder + QStringLiteral("frmMain.xml");
    // When the input cannot be written into the scratch folder there is nothing to read, so it is
    // skipped.
    if (!fuzz::WriteFile(file, fuzz::Bytes(data, size)))
        return 0;
    std::vector<TPositionItem> items;
    QString error;
    // The last item's name is one the list surely holds, so the look-up has a name to find; a
    // failed read or an empty list skips it.
    if (GetPositionItems(file, items, &error) && !items.empty())
        FindPositionItem(items, items.back().CtrlName);
    return 0;
}
