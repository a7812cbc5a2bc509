#pragma once
// The in-memory model of an opened dossier: the application, its sequences, their sections and
// leaves, where each sequence lives, and the record attached to every tree node.
//
// Ownership: the application owns its sequences; a sequence owns the sections, leaves, study
// sections, records and envelopes its reader created; the manager owns the locations. Everything
// else (records, child lists, back references) points at those objects without owning them.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

enum TBackboneType { btApplication, btSubmission, btNeeS, btNone };
enum TInProcessType { iptNormal, iptInProcess };
enum TSortType { stSequence, stDate };
enum TChecksumVerifyStatus { cvsUnverified, cvsEmptyUrl, cvsFileNotFound, cvsVerifiedSucc, cvsVerifiedFailed };
enum TChecksumVerifyItem { cviLeafFile, cviBackboneFile };
enum TNodeType {
    ntApplication,
    ntCurrent,
    ntSubmission,
    ntSection,
    ntLeaf,
    ntPhysicsFolder,
    ntPhysicsFile,
    ntTempLoading,
    ntSTFRoot,
    ntSTFCompositeSection,
    ntSTFSection,
    ntSTFLeaf,
    ntStudySection,
    ntStudyLeaf,
    ntCategory,
    ntCategoryDetail,
    ntAnnotation,
    ntAnnotationSearch,
    ntPhysicalNeES,
    ntReferedFile,
    ntNeeSSubmission,
    ntReferedSection,
    ntNodeExtension,
    ntMetaData,
    ntMetadataRoot
};

// Lifecycle status of a leaf before the lifecycle engine has looked at it.
constexpr unsigned char kLeafStatusNotComputed = 254;

class TApplicationInfo;
class TSubmissionInfo;
class TSectionInfo;
class TLeafInfo;
class TItemNodeInfo;
struct TBackboneInfo;

// Regional administrative objects (regional/admintypes.h).
struct TEnvelope;
struct TUSAdmin;
struct TEuEnvelope;
struct TCAAdmin;
struct TTWSubmission;
struct TJPHeader;
struct TCHEnvelope;
struct TGCEnvelope;
struct TZAEnvelope;
struct TTWEnvelope;

// Study objects (stf/stftypes.h).
struct TSTFProperty;
struct TSTFFileTag;
class TStudySection;
class TSTFLeafInfo;

// Navigation objects a tree-node record can point at (nav/).
struct TMetaDataInfo;
struct TPhysicsFolderInfo;
// A file shown in a document tab without being a leaf of a tree (a link target, a folder-view file).
struct TPhysicsFileInfo {
    QString LongFileName; // full path
    QString FileName;     // name part
    qint64 FileSize = 0;
    bool referSameFile = false;
};
struct TNeeSObject;
class TVirtualNode;
class TVirtualTree;

struct TProductName {
    QString ProdName;
    QString ProdType;
};

// One displayed attribute of a section.
struct TPropertyValueObject {
    QString PropertyName;
    QString DisplayName;
    QString Value;
};

// One entry of a section's child list: a section, a leaf or a study section, by objType. Not owned.
struct TChildeCTDObj {
    TNodeType objType = ntSection;
    void* objeCTD = nullptr;

    TSectionInfo* Section() const { return objType == ntSection ? static_cast<TSectionInfo*>(objeCTD) : nullptr; }
    TLeafInfo* Leaf() const { return objType == ntLeaf ? static_cast<TLeafInfo*>(objeCTD) : nullptr; }
    TStudySection* Study() const {
        return objType == ntStudySection ? static_cast<TStudySection*>(objeCTD) : nullptr;
    }
};

class TSectionInfo final {
public:
    QString TagName;
    QString FriendlyName;
    QString CompositeName;
    std::vector<TPropertyValueObject> PropertyValueObjectList;
    TSubmissionInfo* SubmInfo = nullptr;
    bool IsM1SectionNode = false;
    bool EmptySection = false;
    bool HasEmptySection = false;
    TSectionInfo* parentSectionInfo = nullptr;
    std::vector<TChildeCTDObj> ChildECTDsList;
};

// A text that costs one pointer while it is empty. Tree-node records carry several texts that only
// some views ever fill, and a sequence holds a record for every section and leaf it has.
class TLazyText final {
public:
    TLazyText() = default;
    explicit TLazyText(const QString& text) { assign(text); }
    TLazyText(const TLazyText& other) { assign(other.get()); }
    TLazyText(TLazyText&&) noexcept = default;
    TLazyText& operator=(const TLazyText& other) {
        if (this != &other)
            assign(other.get());
        return *this;
    }
    TLazyText& operator=(TLazyText&&) noexcept = default;
    TLazyText& operator=(const QString& text) {
        assign(text);
        return *this;
    }

    const QString& get() const { return m_text ? *m_text : emptyText(); }
    operator const QString&() const { return get(); }
    bool isEmpty() const { return !m_text || m_text->isEmpty(); }
    qsizetype size() const { return get().size(); }

    friend bool operator==(const TLazyText& a, const TLazyText& b) { return a.get() == b.get(); }
    friend bool operator==(const TLazyText& a, const QString& b) { return a.get() == b; }
    friend bool operator==(const TLazyText& a, const char* b) { return a.get() == QString::fromUtf8(b); }

private:
    std::unique_ptr<QString> m_text;
    void assign(const QString& text) {
        if (text.isEmpty())
            m_text.reset();
        else if (m_text)
            *m_text = text;
        else
            m_text = std::make_unique<QString>(text);
    }
    static const QString& emptyText() {
        static const QString empty;
        return empty;
    }
};

class TLeafInfo final {
public:
    TLeafInfo();
    ~TLeafInfo();
    TLeafInfo(const TLeafInfo&) = delete;
    TLeafInfo& operator=(const TLeafInfo&) = delete;

    QString ID;
    QString checksum;
    QString checksum_type;
    QString operation;
    QString xlink_href;
    QString xlink_type;
    TLazyText xlink_role;
    TLazyText xlink_show;
    TLazyText xlink_actuate;
    QString title;
    QString modified_file;
    QString url;
    QString containerFile;
    QString elementName;
    QString application_version;
    QString version;
    TLazyText font_library;
    TLazyText keywords;
    TLazyText xmlns_xlink;
    TLazyText xml_lang;
    QString SectionNodeName;
    QString SectionValue;
    TLazyText SectionSpecificCountry;
    QString ActualChecksum;
    QString OwnerFileName;
    TLazyText parentSecProperties;
    std::vector<std::unique_ptr<TSTFProperty>> STFPropertyList;
    std::vector<std::unique_ptr<TSTFFileTag>> STFFileTagList;
    TSubmissionInfo* SubmInfo = nullptr;
    TStudySection* StudySection = nullptr;
    TChecksumVerifyStatus ChecksumVerifyStatus = cvsUnverified;
    TChecksumVerifyItem ChecksumVerifyItem = cviLeafFile;
    int ImageIndex = -1;
    unsigned char Status = kLeafStatusNotComputed;
    bool referSameFile = false;
    // The sequence list generation (+1) Status was computed for; 0: never. Trees refresh statuses
    // after every fill, and recomputing unchanged ones dominated expanding a large dossier.
    quint64 StatusStamp = 0;
};

// Placeholder object of a node that is filled on first expansion; views may derive from it.
struct TTempLoadingObject {
    virtual ~TTempLoadingObject() = default;
    QString DisplayName; // what the placeholder row reads
};

struct TCategoryNodeInfo {
    TLazyText cgName;
    TLazyText cgInfoType;
    TLazyText cgValue;
};

class TItemNodeInfo final {
public:
    TItemNodeInfo();
    ~TItemNodeInfo();
    TItemNodeInfo(const TItemNodeInfo&) = delete;
    TItemNodeInfo& operator=(const TItemNodeInfo&) = delete;

    // Members are grouped by size so the record, of which a sequence holds thousands, has no padding.
    TNodeType NodeType = ntSection;
    int STFDocContentIndex = -1;
    int STFFileTagIndex = -1;
    int orderIndex = 0;
    TApplicationInfo* AppInfo = nullptr;
    TSubmissionInfo* SubmInfo = nullptr;
    TSectionInfo* SectionInfo = nullptr;
    TLeafInfo* LeafInfo = nullptr;
    TMetaDataInfo* MetaDataInfo = nullptr;
    TSTFLeafInfo* STFLeafInfo = nullptr;
    TPhysicsFolderInfo* PhysicsFolderInfo = nullptr;
    TPhysicsFileInfo* PhysicsFileInfo = nullptr;
    std::unique_ptr<TTempLoadingObject> TempLoadingObject; // owned
    TItemNodeInfo* ParentItemNodeInfo = nullptr;
    TStudySection* StudySection = nullptr;
    TVirtualNode* BelongToNode = nullptr;
    TNeeSObject* ANeESObj = nullptr;
    TVirtualTree* BelongTovstTree = nullptr;
    // Path or address a tab shows without it being a leaf; when set it alone describes the tab.
    QString NotLeafInfo;
    bool NeedFreeManually = false;
    bool ShowBackButton = false;
    bool ShowForwardButton = false;
    bool NeedFlash = false;
    bool isUnderCurrentView = false;
    bool isRepeatSection = false;
    bool tempNotFiltered = false;
    TCategoryNodeInfo CategoryNodeInfo;
    TLazyText displayText;
    TLazyText colorSequenceText;
    TLazyText colorSDateText;
    TLazyText colorSTypeText;
    TLazyText nodeDisplayStr;
    TLazyText stfSectionFileTagName;
};

// Where one sequence lives. Folder paths end with '/'.
struct TBackboneInfo {
    QString BackboneRootUrl;
    QString BackboneUrl;
    TInProcessType InProcessType = iptNormal;
    QString seqFolderName;
    // Why the sequence could not be read (its backbone or regional backbone); empty when it was read.
    QString ReadError;
    // Read, but left out: another folder already holds its sequence number (ReadError says which).
    bool LeftOutAsDuplicate = false;
};

class TBackboneInfoManager final {
public:
    QString BackbonePath;
    QString BackboneEncoding;
    TBackboneType BackboneType = btNone;
    QString USBackboneTitleUrl;
    QString EUBackboneTitleUrl;
    QString CABackboneTitleUrl;
    QString JPBackboneTitleUrl;
    QString CHBackboneTitleURL;
    QString TWBackboneTitleURL;
    QString ZABackboneTitleURL;
    QString GCBackboneTitleURL;
    // The location of a single opened sequence; it is also an entry of the list. Not owned.
    TBackboneInfo* SingleBackboneInfo = nullptr;
    QDateTime MinSubmissionDate; // null is the zero date
    QDateTime MaxSubmissionDate;
    bool isCroatia = false;

    TBackboneInfo* AddToBackboneInfoList(std::unique_ptr<TBackboneInfo> info);
    void ClearBackboneInfoList();
    void DeleteBackboneInfoIndex(int index);
    TBackboneInfo* GetBackboneInfoByIndex(int index) const;
    int GetBackboneInfoCount() const { return int(m_list.size()); }

private:
    std::vector<std::unique_ptr<TBackboneInfo>> m_list;
};

class TSubmissionInfo final {
public:
    TSubmissionInfo();
    ~TSubmissionInfo();
    TSubmissionInfo(const TSubmissionInfo&) = delete;
    TSubmissionInfo& operator=(const TSubmissionInfo&) = delete;

    std::vector<TEnvelope*> EnvelopeList; // the envelopes below, region-neutral; not owned
    TBackboneInfo* BackboneInfo = nullptr;  // owned by the manager
    QString RegionXmlFileName;
    QString RegionXmlCheckSum;
    QString ApplicationNumber;
    QString ApplicationType;
    QString CompanyName;
    std::vector<TProductName> ProductNameList;
    QString ProductNameString;
    QStringList RelatedSeqNumberList;
    QString SequenceNumber;
    QString SubmissionDate;
    QString SubmissionType;
    QString SequenceDescription;
    QString Region;
    std::vector<std::unique_ptr<TGCEnvelope>> GCEnvelopeList;
    std::vector<std::unique_ptr<TZAEnvelope>> ZAEnvelopeList;
    std::vector<std::unique_ptr<TEuEnvelope>> EuEnvelopeList;
    std::vector<std::unique_ptr<TCHEnvelope>> CHEnvelopeList;
    std::vector<std::unique_ptr<TTWEnvelope>> TWEnvelopeList; // Taiwanese 2.0 backbones
    // Every section and leaf record of the sequence in reading order.
    std::vector<std::unique_ptr<TItemNodeInfo>> ItemNodeInfoList;
    QString Applicant;
    QString SubmissionIdentifier;
    TInProcessType InProcessType = iptNormal;
    QString DTDVersion;
    QString VVVersion;
    QString M1DTDVersion;
    std::unique_ptr<TJPHeader> JPHeader;
    std::unique_ptr<TTWSubmission> TWSubmInfo;
    std::unique_ptr<TUSAdmin> USAdmin;
    std::unique_ptr<TCAAdmin> CAAdmin;
    bool ShowCoverLetterMenu = true;
    bool ShowAppForms = true;
    std::vector<TChildeCTDObj> SectionsList; // Module 1 section first, then the modules of index.xml
    QString dossierType;
    QString regulatoryActivityLead;

    // Objects the reader creates; the sequence owns them and hands out plain pointers.
    TSectionInfo* AdoptSection(std::unique_ptr<TSectionInfo> section);
    TLeafInfo* AdoptLeaf(std::unique_ptr<TLeafInfo> leaf);
    TStudySection* AdoptStudySection(std::unique_ptr<TStudySection> section);
    TItemNodeInfo* AddItemNodeInfo(TNodeType type, TItemNodeInfo* parent);
    // Gives back the spare capacity of the lists once the sequence has been read.
    void Compact();
    int LeafCount() const; // ntLeaf records of ItemNodeInfoList
    const std::vector<std::unique_ptr<TLeafInfo>>& Leaves() const { return m_leaves; }

private:
    std::vector<std::unique_ptr<TSectionInfo>> m_sections;
    std::vector<std::unique_ptr<TLeafInfo>> m_leaves;
    std::vector<std::unique_ptr<TStudySection>> m_studies;
};

class TApplicationInfo final {
public:
    TApplicationInfo();
    ~TApplicationInfo();
    TApplicationInfo(const TApplicationInfo&) = delete;
    TApplicationInfo& operator=(const TApplicationInfo&) = delete;

    QString MaxSeqNum;
    QString Region;
    QString Caption;
    QString FolderName;
    QString DrugNames;
    QString AppFolderName;
    QString PhysicalFolderName;
    QString AUECTDNumber;
    QString AUSubmissionNumber;

    // Appends unless a sequence with the same SequenceNumber is listed; the refused sequence is
    // handed back so the caller decides its fate. Returns the listed sequence or nullptr.
    TSubmissionInfo* AddToSubmissionList(std::unique_ptr<TSubmissionInfo>& submission);
    // Lists a sequence another application owns (a regulatory activity's view of its sequences),
    // unless one with that number is listed. An application that borrows never frees a sequence.
    TSubmissionInfo* BorrowSubmission(TSubmissionInfo* submission);
    void ClearSubmissionList();
    void DeleteSubmissionByIndex(int index);
    TSubmissionInfo* GetSubmissionByIndex(int index) const;
    TSubmissionInfo* GetSubmissionBySequenceNum(const QString& sequenceNumber) const;
    int GetSubmissionCount() const { return int(m_list.size()); }
    int GetIndexBySubmission(const TSubmissionInfo* submission) const;
    void SortSubmissions(TSortType sortType);

    // First sequence in list order whose BackboneUrl equals path, else whose RegionXmlFileName
    // equals it; path must already be normalised with NormalizeContainerPath.
    TSubmissionInfo* FindByContainerPath(const QString& path) const;
    // Changes whenever the sequence list changes, so look-up caches know when to refresh.
    quint64 Generation() const { return m_generation; }

private:
    std::vector<std::unique_ptr<TSubmissionInfo>> m_list;
    bool m_borrows = false;
    quint64 m_generation = 0;
    // Lets go of borrowed sequences in [first, last) before they leave the list.
    void releaseBorrowed(size_t first, size_t last);
    // Look-up index over the list, rebuilt on demand after the list changes.
    mutable QHash<QString, int> m_byBackboneUrl;
    mutable QHash<QString, int> m_byRegionFile;
    mutable bool m_indexDirty = true;
    void rebuildIndex() const;
};

// "\" becomes "/" and surrounding blanks go: the form container paths are compared in.
QString NormalizeContainerPath(const QString& path);
// A '/'-separated reference without its "." and ".." segments (the climbing a relative reference
// does, dropped for comparing it). Only whole segments count: "ACME Inc." and "v2.." are names.
QString DropDotSegments(const QString& reference);
