#include "model/dmparse.h"

#include "app/folders.h"

TDmParse::TDmParse() { LoadUserSettings(UserSettings, GetSystemFolder() + QStringLiteral("UserSettings.xml")); }
