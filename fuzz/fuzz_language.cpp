// A language file, then the look-ups every window makes through it.

#include "app/langmodule.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzz::FreshFolder(QStringLiteral("language"));
    const QString file = folder + QStringLiteral("language_xx.xml");
    if (!fuzz::WriteFile(file, fuzz::Bytes(data, size)))
        return 0;
    TDmLang lang;
    lang.LoadFile(file);
    // Look up what the file itself holds, so keys that exist are found and formatted.
    int n = 0;
    for (const TLangStringItem& item : lang.LangStringItems) {
        if (++n > 64)
            break;
        lang.GetCommonStr(item.AttrName);
        lang.GetFormCaption(item.Category);
        const QString text = lang.GetFormStr(item.Category, item.ComponentName, item.AttrName);
        SplitLangList(text);
        FormatMessage(text, {QStringLiteral("a"), QStringLiteral("1")});
        lang.GetLangCodeFromDisplayStr(item.Value);
        lang.GetLangDisplayStrFromCode(item.Value);
    }
    return 0;
}
