#pragma once
// The parse module: owns the program vocabulary and (later) the opened dossier.

#include "app/settings.h"

class TDmParse {
public:
    // Reads system/UserSettings.xml from the installation folder.
    TDmParse();
    virtual ~TDmParse() = default;
    TDmParse(const TDmParse&) = delete;
    TDmParse& operator=(const TDmParse&) = delete;

    TSettings UserSettings;
    QString STFVersion = QStringLiteral("2.2");
};
