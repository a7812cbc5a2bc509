#pragma once
// What the properties windows show: which window a node opens, the pages and fields of the
// sequence, leaf, section and study windows, and the values that fill them.
//
// The windows are built from the field lists below (one label "lbl" + Name and one edit "edt" + Name
// per field, one table "lv" + Name per table), so the labels translate by component name and the
// window layer holds no rule of its own.

#include "model/model.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TSettings;

// Pages of the properties window, in page-control order.
enum class TDetailPage {
    SubmissionInfo = 0, // US and TW
    Envelopes = 1,      // EU and CH groups
    LeafDocument = 2,
    Technical = 3,
    CASubmission = 4,
    StudyLeaf = 5,
    JPHeader = 6,
    RecordDescriptor = 7, // never shown
    GCSubmission = 8,
    ZASubmission = 9,
    Count = 10
};

struct TDetailField {
    QString Name;        // field id; the window names its controls after it
    QString Label;       // designed caption (the language file may replace it)
    QStringList Columns; // not empty: a table with these designed column titles
    bool Multiline = false;
};

struct TDetailGroup {
    QString Name;    // group box component name; empty: fields sit on the page itself
    QString Caption; // designed caption
    std::vector<TDetailField> Fields;
};

struct TDetailPageDef {
    TDetailPage Page;
    QString Name;    // tab sheet component name
    QString Caption; // designed caption
    std::vector<TDetailGroup> Groups;
};

// The designed pages of the properties window, in page order.
const std::vector<TDetailPageDef>& DetailPages();
const TDetailPageDef& DetailPageDef(TDetailPage page);

struct TDetailTable {
    std::vector<QStringList> Rows;
};

// Everything a properties window shows for one node.
struct TDetailContent {
    std::vector<TDetailPage> Pages; // the visible pages; the first is activated
    QString Caption;                // window caption
    QHash<QString, QString> Values; // field id -> text; fields not listed stay empty
    QHash<QString, TDetailTable> Tables;
    QStringList HiddenFields; // rows hidden for this node
    QString FrontGroup;       // group shown in front on the envelopes page ("gbEU" / "gbCH")
    // Country list of the EU and GC pages, one line per envelope.
    QStringList Countries;
    int CountryIndex = 0;
    // Leaf pages.
    bool FileMissing = false; // the file size field shows the not-found text in red
    bool LifecycleButtonVisible = false;
    bool LifecycleButtonEnabled = false;
    unsigned char LifecycleStatus = 0;
    const TLeafInfo* Leaf = nullptr;
};

// The sequence window of a sequence's region; no pages for an unknown region.
TDetailContent GetSequenceDetail(const TSettings& settings, const TSubmissionInfo& sequence, int envelopeIndex = 0);

struct TLeafDetailInput {
    const TLeafInfo* Leaf = nullptr; // nullptr: file mode
    QString FilePath;                // file mode: the file shown
    QString BackbonePath;            // folder of the opened set (file mode root)
    TBackboneType BackboneType = btNone;
    unsigned char LifecycleStatus = 0; // the leaf's lifecycle status code
    // The checksum result the trees show for the document; without one, the leaf's own.
    std::optional<TChecksumVerifyStatus> ChecksumStatus;
    // Study data: an STF document (its study and document), or the leaf's study section.
    const TSTFLeafInfo* Study = nullptr;
    int StudyDocContentIndex = -1;
};
TDetailContent GetLeafDetail(const TLeafDetailInput& input);

// "12 Bytes", "1,023 Bytes", "1.5 KB", "2.0 MB".
QString FormatFileSizeText(qint64 size);

// The section window: title and attribute rows (header row first).
struct TSectionDetail {
    QString Title;
    std::vector<QStringList> Rows;
};
TSectionDetail GetSectionDetail(const TSectionInfo& section);

// The study window: study number, title and one row per category (header row first).
struct TStudyDetail {
    QString Caption;
    QString StudyNumber;
    QString Title;
    std::vector<QStringList> Rows;
};
TStudyDetail GetStudyDetail(const TStudySection& study);
TStudyDetail GetStudyDetail(const TSTFLeafInfo& study);

// Which window the properties command opens for a node.
enum class TPropertiesKind { None, Chronology, Sequence, Section, Leaf, File, Study, StudyLeaf, StudySection };
struct TPropertiesTarget {
    TPropertiesKind Kind = TPropertiesKind::None;
    const TSubmissionInfo* Sequence = nullptr;
    const TSectionInfo* Section = nullptr;
    const TLeafInfo* Leaf = nullptr;
    QString FilePath;
};
TPropertiesTarget ResolvePropertiesTarget(const TItemNodeInfo& node);
