// The user-settings file of the installation (system/UserSettings.xml).

#include "app/settings.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

// Each input becomes the whole UserSettings.xml in a folder emptied first, so nothing from an
// earlier input remains. An input that cannot be written is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString folder = fuzz::FreshFolder(QStringLiteral("settings"));
    const QString file = folder + QStringLiteral("UserSettings.xml");
    if (!fuzz::WriteFile(file, fuzz::Bytes(data, size)))
        return 0;
    TSettings settings;
    LoadUserSettings(settings, file);
    return 0;
}
