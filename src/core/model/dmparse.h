#pragma once
// The parse module: owns the program vocabulary, the node titles and the opened dossier, and reads
// dossiers into the model. Its methods are split by concern over several files:
//   dmparse.cpp        construction, title forwarding
//   opening.cpp        classifying a folder, listing and reading its sequences, caption and dates
//   backbonereader.cpp reading one sequence: documents, region, sections, leaves
//   paths.cpp          relative references, regional file location, leaf look-ups by reference
//   lifecycle*.cpp     current-view documents, version navigation and lifecycle statuses
//   jplifecycle.cpp    Japanese Module 1 documents

#include "app/config.h"
#include "app/settings.h"
#include "model/model.h"
#include "model/titles.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <libxml/tree.h>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct TConfigItem;
struct TSequenceDocs;

// The leaf attributes the reader knows by name.
enum class TLeafAttr {
    Other,
    ID,
    Checksum,
    ChecksumType,
    Operation,
    Href,
    Type,
    Role,
    Show,
    Actuate,
    ModifiedFile,
    ModifiedLeaf,
    AbsUrl,
    ApplicationVersion,
    Version,
    FontLibrary,
    Keywords,
    Xlink,
    XmlLang,
    ContainerFile,
    Count
};
TLeafAttr classifyLeafAttr(const xmlAttr* a);
class TValidValueObject;
struct TCurrentViewDocuments;
class TLifecycleIndex;

// Most recent first, at most this many folders (as many as the configuration keeps).
constexpr int kReopenListMax = kConfigReopenListMax;
// Moves path to the front of the recent-folders list, dropping the oldest entry beyond the maximum.
void UpdateReopenList(QStringList& reopenList, const QString& path);

class TDmParse {
public:
    // Reads system/UserSettings.xml and the node-title files from the installation folder.
    TDmParse();
    virtual ~TDmParse();
    TDmParse(const TDmParse&) = delete;
    TDmParse& operator=(const TDmParse&) = delete;

    TSettings UserSettings;
    TTitleLists TitleLists;
    QStringList ChildWindowsHandleList;
    std::unique_ptr<TApplicationInfo> ApplicationInfo;
    // The single opened sequence, else the sequence read last. Never null.
    TSubmissionInfo* SubmissionInfo = nullptr;
    QString STFFileVersion = QStringLiteral("2.2");
    QStringList STFFileVersionList;
    TBackboneInfoManager BackboneInfoManager;

    // Problems met while opening, one entry per problem, each followed by an empty entry.
    // The window that opened the dossier shows and clears it.
    QStringList BrokenSubmissionsInfoList;

    // User options the reader consults (ShowWarningInfo); not owned. Without one the defaults apply.
    const TConfigItem* Config = nullptr;
    // Called before each sequence is read so a window can stay responsive; may be empty.
    std::function<void()> ProcessPendingEvents;

    // ---- Opening (opening.cpp) ----

    // What a folder holds: a sequence (index.xml inside), an application (a subfolder holds one)
    // or neither (NeeS).
    static TBackboneType DetectBackboneType(const QString& folder);
    // Classifies folder, records it as BackbonePath and, unless it is a NeeS folder, reads it.
    TBackboneType OpenDossier(const QString& folder);
    void FillBackboneInfoList(const QString& rootPath);
    void BuildInternalAppInfo();
    static bool IsSequenceNum(const QString& text);
    // Checks that a sequence's backbone and regional file load; problems go to the open-warnings list.
    bool CheckBackboneFile(const TBackboneInfo& info);
    // Date of a normalised "YYYY-MM-DD" submission date; null (the zero date) when it does not convert.
    static QDateTime GetSubmissionDate(const QString& formattedDate);

    // ---- Reading one sequence (backbonereader.cpp) ----

    std::unique_ptr<TSubmissionInfo> GetSubmissionInfoByBackboneInfo(TBackboneInfo* info);
    std::unique_ptr<TSectionInfo> ReadSectionElement(xmlNode* element, TSubmissionInfo* submission);
    std::unique_ptr<TLeafInfo> ReadLeaf(xmlNode* element, TSubmissionInfo* submission);
    // A tree reads leaves again from the backbones: the path it computed for one is shared with
    // the model's record of the same leaf when the two are equal.
    void ShareLeafPathWithModel(TLeafInfo* leaf);
    void ReadSectionChildren(xmlNode* element, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                             TSubmissionInfo* submission);
    static void RemoveComments(xmlNode* element);
    // The Module 1 element below a regional root of the given region, or nullptr.
    static xmlNode* FindModule1Element(xmlNode* regionalRoot, const QString& region);

    // Study elements inside sections: read by the study reader.
    std::unique_ptr<TStudySection> ParseStudySection(xmlNode* study, TSubmissionInfo* submission);
    std::unique_ptr<TLeafInfo> ParseStudyLeaf(xmlNode* studyLeaf, TSubmissionInfo* submission);
    // A study-leaf and the older versions the lifecycle nested inside it, in document order.
    void addStudyLeaves(TStudySection& section, xmlNode* studyLeaf, TSubmissionInfo* submission);

    // ---- Study tagging files (stf/stffile.cpp, stf/validvaluefiles.cpp) ----

    // Study tagging files that could not be read; the study view shows them once it is built.
    QStringList STFFileNameList;
    // Why each file of STFFileNameList could not be read, by file name.
    QHash<QString, QString> STFUnreadableReason;
    // The files of STFFileNameList, each followed by its reason when one is known ("file: reason").
    QStringList STFUnreadableLines() const;
    void ClearSTFUnreadable();
    // The folder the opened dossier's files must lie in, symlinks resolved: the opened folder, or
    // for a single sequence its application's folder. Empty before a dossier is opened.
    QString DossierFolder() const;
    // Whether a file lies inside DossierFolder (symlinks followed); always true before one is opened.
    bool LiesInsideDossier(const QString& fileName) const;
    // Reads one study tagging file; nullptr when it is missing, unreadable or of another version.
    std::unique_ptr<TSTFLeafInfo> ParseSTFLeafInfo(const QString& fileName, bool headerOnly);
    bool IsSingleSTFDTDVersion() const;
    // Valid values of the study search, from the system folder (stf/validvalues.h).
    std::unique_ptr<TValidValueObject> ParseValidValueObject();
    std::unique_ptr<TValidValueObject> ParseValidValueObject33();
    std::unique_ptr<TValidValueObject> ParseValidValueObjectExt(const QString& fileName);
    // The category-layout file when a sequence has a 3.3 backbone, else the standard choice.
    std::unique_ptr<TValidValueObject> ParseValidValueObjectForDossier();
    // Japanese Module 1 block: section of a content block and the walk below it.
    std::unique_ptr<TSectionInfo> ReadJPContentBlockSection(xmlNode* contentBlock, TSubmissionInfo* submission);
    void ReadJPModule1Children(xmlNode* element, TItemNodeInfo* parentRecord, TSectionInfo* parentSection,
                               TSubmissionInfo* submission);

    // ---- Paths (paths.cpp) ----

    static QString GetAbsolutePathEx(const QString& basePath, const QString& relativePath);
    static QString GetFullPath(const QString& basePath, const QString& relativePath);
    // Folder of a file: the path cut after its last separator.
    static QString FolderOfFile(const QString& fileName);
    // An href is a URI reference: "%20" in it stands for a blank. Decoded once, so a file whose
    // name really holds "%41" is written "%2541"; a "%" not followed by two hex digits stays.
    static QString DecodeHref(const QString& href);
    // The file an href names: the href decoded once, resolved against the folder as
    // GetAbsolutePathEx does.
    static QString LeafPath(const QString& baseFolder, const QString& href);
    QString getModule1FileName(xmlNode* indexRoot, TSubmissionInfo* submission);
    TSubmissionInfo* GetSubmissionByContainerFile(const QString& containerFileName) const;
    TLeafInfo* GetLeafInfoByHref(const QString& ownerFileName, const QString& linkHref) const;
    // Whether a sequence newer than the leaf's own lists a leaf for the same file.
    bool IsFileListedByLaterSequence(const TLeafInfo& leaf) const;

    // ---- Lifecycle (lifecycleview.cpp, lifecyclestatus.cpp, jplifecycle.cpp) ----

    // Merges every sequence's backbones, oldest first, into the current-view documents.
    // app: the sequences to merge, by default those of the open application.
    TCurrentViewDocuments BuildCurrentViewDocuments(const TApplicationInfo* app = nullptr);
    // The same documents, built on first use and kept while the sequences, their order and the
    // settings the build reads stay the same, so expanding the view again costs no new merge.
    // Readers must not change them.
    std::shared_ptr<const TCurrentViewDocuments> CurrentViewDocuments();
    // Builds the version index the statuses are read from, when it is out of date, letting window
    // events through meanwhile (ProcessPendingEvents). Main thread only.
    void PrepareLifecycleIndex();
    // Starts building the kept documents of the opened application on a worker thread, so the first
    // expansion of the current view finds them ready or under way. Main thread.
    void StartCurrentViewDocuments();
    // Drops the kept documents, and stops a build of them (a new application is read).
    void ForgetCurrentViewDocuments();
    TLeafInfo* GetPreviousVersion(const TLeafInfo* leaf) const;
    TLeafInfo* GetNextVersion(const TLeafInfo* leaf) const;
    // Nothing when the leaf's sequence is not one of the application's.
    std::optional<std::vector<TLeafInfo*>> GetLaterVersions(const TLeafInfo* leaf) const;
    TLeafInfo* GetAppendBase(const TLeafInfo* leaf) const;
    unsigned char GetLeafLifecycleStatus(const TLeafInfo* leaf) const;
    static QString GetLifecycleStatusText(unsigned char status);
    std::vector<TLeafInfo*> GetLifecycleList(const TLeafInfo* leaf) const;
    // The leaf of an ntLeaf record and the later leaves acting on it, read afresh from the backbones.
    std::vector<std::unique_ptr<TLeafInfo>> GetLeafStatusByItemNodeInfo(const TItemNodeInfo* node);
    // The look-up tables behind the version queries, built on first use for the current application.
    const TLifecycleIndex& LifecycleIndex() const;
    std::unique_ptr<TLeafInfo> ReadJPDocContent(xmlNode* docContent, TSubmissionInfo* submission);

    // ---- Titles (forwarded to the node-title lists) ----

    QString GetTitleFromTitleList(const QString& tagName, const QString& region, bool isCurrTitle) const {
        return TitleLists.GetTitleFromTitleList(tagName, region, isCurrTitle);
    }
    QString GetAttributeDisplayName(const QString& tagName, const QString& attrName, const QString& region) const {
        return TitleLists.GetAttributeDisplayName(tagName, attrName, region);
    }
    // Re-reads the eight node-title files named in the manager.
    void ParseTitleList();

private:
    std::unique_ptr<TSubmissionInfo> m_emptySubmission;
    // Sequences read but refused as duplicates during the last build; kept so SubmissionInfo stays valid.
    std::vector<std::unique_ptr<TSubmissionInfo>> m_refusedSubmissions;

    bool showWarningInfo() const;
    QString effectiveRegion(const TSubmissionInfo* submission) const;
    void addOpenWarning(const QString& text);
    void addUnreadableSTF(const QString& fileName, const QString& reason);

    // Reads a sequence from its parsed documents (parsed by LoadSequenceDocs, possibly on a worker).
    std::unique_ptr<TSubmissionInfo> readSequence(TBackboneInfo* info, TSequenceDocs& docs);
    // Set while the documents being read are private and dropped afterwards: leaves then need not
    // record their container file in the document.
    bool m_docsAreDiscarded = false;
    void reportValidation(const QString& fileName, const QStringList& messages);
    void readRegional(TSubmissionInfo* q, xmlNode* regionalRoot);
    QString decideRegionAndReadAdmin(TSubmissionInfo* q, xmlNode* regionalRoot);

    // Reading caches, valid for one document at a time.
    struct TStringPool {
        struct Hash {
            using is_transparent = void;
            size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
        };
        std::unordered_map<std::string, QString, Hash, std::equal_to<>> Map;
        const QString& Intern(const char* utf8);
    };
    mutable TStringPool m_pool;
    struct TDocCache {
        const xmlDoc* Doc = nullptr;
        std::string Url;
        QString FileName; // the document's file name
        QString Folder;   // its folder, ending with '/'
    };
    TDocCache m_docCache;
    const TDocCache& docInfo(const xmlNode* node);
    // Lower-cased leaf attribute names left out of parentSecProperties.
    std::unordered_set<std::string, TStringPool::Hash, std::equal_to<>> m_leafAttrSkip;
    bool m_leafAttrSkipBuilt = false;
    std::array<bool, size_t(TLeafAttr::Count)> m_leafAttrSkipByKind{};
    bool skipLeafAttribute(TLeafAttr kind, const xmlAttr* a);
    struct TSectionTitleCache {
        QString Name;
        QString Region;
        QString Title;
    };
    TSectionTitleCache m_sectionTitleCache;
    // The model's record of the leaf a view reads again, found by its owner and ID: the view's
    // record shares the texts that are equal instead of holding copies.
    struct TTwinIndex;
    std::shared_ptr<TTwinIndex> m_twins;
    const TLeafInfo* modelTwin(const TSubmissionInfo* owner, const char* id);
    const TLeafInfo* modelTwin(const TSubmissionInfo* owner, QStringView id);
    struct TContainerCache {
        QString ContainerFile;
        TSubmissionInfo* Owner = nullptr;
        quint64 Generation = ~quint64(0);
    };
    TContainerCache m_containerCache;

    // Look-up tables for GetLeafInfoByHref, built on first use for the current application.
    struct TLeafIndex;
    mutable std::unique_ptr<TLeafIndex> m_leafIndex;
    const TLeafIndex& leafIndex() const;

    struct TLifecycleCache;
    mutable std::shared_ptr<TLifecycleCache> m_lifecycleCache;

    struct TViewDocsCache {
        std::shared_ptr<const TCurrentViewDocuments> Docs;
        const TApplicationInfo* App = nullptr;
        quint64 Generation = ~quint64(0);
        int Type = -1;
        QString Region;
        bool Logical = false;
        bool SameKey(const TViewDocsCache& other) const;
    };
    TViewDocsCache currentViewDocsKey(const TApplicationInfo* app) const;
    TViewDocsCache m_viewDocs;
    struct TViewDocsJob;
    // Declared last: destroyed first, so a running build ends before what it was started from.
    std::shared_ptr<TViewDocsJob> m_viewDocsJob;
};
