#pragma once
// The rows of the checksum verification report and their exports: what a run adds for each listed
// entry, the table the report window shows, and its HTML, text and spreadsheet files.

#include "reports/listexport.h"
#include "verify/verifylist.h"

#include <QColor>
#include <QHash>
#include <optional>
#include <vector>

struct TVerifyResult;

// One report row. Status, checksum and reason are the values the run reported for it (a later
// run may change the leaf's own); the leaf gives the fixed fields (ID, title, url, stated checksum).
struct TVerifyReportRow {
    TLeafInfo* Leaf = nullptr;
    TChecksumVerifyStatus Status = cvsUnverified;
    QString ActualChecksum;
    TVerifyNote Note;

    bool Succeeded() const { return Status == cvsVerifiedSucc; }
    QString SequenceNumber() const;
    // A backbone entry shows its file, a document its title.
    QString TitleOrPath() const;
    QString ResultText() const { return GetVerifyResultText(Status, Note); }
};

TVerifyReportRow MakeVerifyReportRow(const TVerifyResult& result);

// Report columns: the two icon columns (status, file type), then these.
enum TVerifyReportColumn { vrcStatusIcon, vrcFileIcon, vrcSequence, vrcLeafID, vrcOperation, vrcTitle, vrcCount };
QStringList VerifyReportColumnCaptions();
// The rows as the list view holds them: caption " ", sub-items " ", sequence, ID, operation, title
// or path.
TListViewData::TRow VerifyReportListRow(const TVerifyReportRow& row);

// Sorts by a column the way a header click does; the icon columns do not sort (false).
bool SortVerifyReportRows(std::vector<TVerifyReportRow>& rows, int column, bool ascending);

// Counts of a report: rows that passed and rows that did not.
struct TVerifyCounts {
    int Passed = 0;
    int Failed = 0;
};
TVerifyCounts CountVerifyReportRows(const std::vector<TVerifyReportRow>& rows);

// The exports of the report. caption is the application caption the report was made for;
// resultCaption the caption of the result column ("Verification Result").
bool ExportVerifyReportToHtml(const QString& fileName, const std::vector<TVerifyReportRow>& rows,
                              const QString& caption, const QString& resultCaption, QString* error = nullptr);
bool ExportVerifyReportToText(const QString& fileName, const std::vector<TVerifyReportRow>& rows,
                              const QString& caption, const QString& resultCaption, QString* error = nullptr);
bool ExportVerifyReportToExcel(const QString& fileName, const std::vector<TVerifyReportRow>& rows,
                               const QString& caption, const QString& resultCaption, QString* error = nullptr);

// The latest verification result of each document, for every tree that shows it: the trees hold
// their own leaf objects for the same document (the current view reads the backbones afresh), so
// a result belongs to the document (its file and stated checksum), not to one leaf object. Kept
// on the GUI thread, so painting never reads a status a worker is writing.
class TVerifyStatusBook final {
public:
    void Record(const TLeafInfo& leaf, TChecksumVerifyStatus status);
    // The status of the latest run that verified this document, if one did.
    std::optional<TChecksumVerifyStatus> Find(const TLeafInfo& leaf) const;
    void Clear() { m_byDocument.clear(); }
    int Count() const { return int(m_byDocument.size()); }

private:
    static QString key(const TLeafInfo& leaf);
    QHash<QString, TChecksumVerifyStatus> m_byDocument;
};

// The status a leaf is shown with: from book when there is one (not verified when the book has no
// result for it), else the leaf's own.
TChecksumVerifyStatus EffectiveChecksumStatus(const TLeafInfo& leaf, const TVerifyStatusBook* book);

// Font colour of a leaf by its checksum status, over base (the colour the leaf would have without
// a run): verified in a dark green that reads on white, failed in red; not verified black; a
// missing file or path keeps base.
QColor ChecksumStatusColor(TChecksumVerifyStatus status, const QColor& base);
