#pragma once
// The tracking table of an EU or Swiss application: which sequence went to which country.

#include "model/model.h"
#include "reports/listexport.h"

#include <vector>

struct TEuEnvelope;
struct TSettings;

// Why the table cannot be shown for what is open, as a message key; empty when it can.
QString TrackingTableRefusal(TBackboneType opened, const QString& region);

// Every country code of the EU envelopes of the application's EU sequences, each once (compared
// without regard to case) in order of first appearance. Other regions contribute nothing.
QStringList GetAllEUCountries(const TApplicationInfo& app);

struct TTrackingTable {
    TListViewData List;            // column 0 the sequence, then one column per country code
    std::vector<int> ColumnWidths; // 70 for the sequence, 45 for codes longer than two letters, else 30
};

// One row per sequence in sequence order: "X" where the sequence has an envelope for the
// column's country, " " elsewhere. Countries are sorted.
TTrackingTable BuildTrackingTable(const TApplicationInfo& app);

// What the envelope detail group shows for one envelope.
struct TEnvelopeDetail {
    QString Agency, Applicant, Product, ApplicationNumber, ProcedureType, SequenceNumber, SubmissionType,
        TrackingNumber;
};
TEnvelopeDetail DescribeEuEnvelope(const TSettings& settings, const TEuEnvelope& envelope);
// The country choice of an envelope: its code, " - ", the country's name.
QString EuEnvelopeChoiceText(const TSettings& settings, const TEuEnvelope& envelope);

struct TExportResult {
    bool Successful = false;
    QString ErrorStr;
};

// The table's writers; text and HTML are UTF-16 with a byte-order mark, and caption heads them.
TExportResult ExportTrackingTableToText(const QString& fileName, const TListViewData& list, const QString& caption);
TExportResult ExportTrackingTableToHtml(const QString& fileName, const TListViewData& list, const QString& caption);
TExportResult ExportTrackingTableToExcel(const QString& fileName, const TListViewData& list, const QString& caption);
// By the name's ending: ".txt", ".htm" or ".xlsx". Any other ending (".html" too) writes nothing
// and gives an unsuccessful result without an error text.
TExportResult ExportTrackingTableToFile(const QString& fileName, const TListViewData& list, const QString& caption);
