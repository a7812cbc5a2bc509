#pragma once
// The chronology report window.

#include "ui/reports/reportlist.h"

class TApplicationInfo;
struct TSettings;

// "Chronology Report": one row per sequence; exports as text, HTML or spreadsheet and confirms a
// written file with an information box.
TFrmReportList* CreateChronologyWindow(const TApplicationInfo& app, const TSettings& settings,
                                       const QString& displayCaption, QWidget* parent);
