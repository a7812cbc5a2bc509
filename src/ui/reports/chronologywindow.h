#pragma once
// The chronology report window and the regulatory activities list window.

#include "ui/reports/reportlist.h"

#include <vector>

class TApplicationInfo;
class TSubmissionInfo;
struct TReguActListItem;
struct TSettings;

// "Chronology Report": one row per sequence; exports as text, HTML or spreadsheet and confirms a
// written file with an information box.
TFrmReportList* CreateChronologyWindow(const TApplicationInfo& app, const TSettings& settings,
                                       const QString& displayCaption, QWidget* parent);

// "Regulatory Activities": one row per activity. onOpen receives the chosen activity (double click
// or "Open Regulatory Activity View") after the window has closed with OK.
TFrmReportList* CreateActivityListWindow(const std::vector<TReguActListItem>& items, const QString& displayCaption,
                                         QWidget* parent, TSubmissionInfo** chosen);
