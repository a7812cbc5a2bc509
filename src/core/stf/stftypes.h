#pragma once
// Study data: study tagging files and the study sections written inside backbones.
//
// Ownership: a study (TSTFLeafInfo) owns every document entry and content block of its file in two
// flat lists; blocks and documents refer to each other without owning. Tags and properties belong
// to the object that lists them.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Name, info-type and value shown for a study or document that carries no category or tag.
inline const QString kStudyDocuments = QStringLiteral("Study Documents");

struct TSTFCategory {
    QString Name;
    QString InfoType;
    QString Value;

    bool operator==(const TSTFCategory&) const = default;
};

struct TSTFProperty {
    QString Name;
    QString InfoType;
    QString Value;
};

struct TSTFFileTag {
    QString Name;
    QString InfoType;
    QString Value;
    std::vector<std::unique_ptr<TSTFProperty>> STFPropertyList;
    int STFDocContentIndex = -1;
    int STFFileTagIndex = -1;
};

struct TSTFContentBlock;

// One document of a study.
struct TSTFDocContent {
    QString title;
    QString LinkHref;         // xlink:href as written
    QString RelativeLinkHref; // the same text
    int FileTagIndex = -1;
    TLeafInfo* LinkLeafInfo = nullptr; // the backbone leaf the link designates; not owned
    std::vector<std::unique_ptr<TSTFProperty>> STFPropertyList;
    std::vector<std::unique_ptr<TSTFFileTag>> STFFileTagList;
    TSTFFileTag* ActiveSTFFileTag = nullptr;
    TSTFContentBlock* ParentContentBlock = nullptr; // enclosing block, not owned
};

// A group of documents that share properties and tags.
struct TSTFContentBlock {
    QString BlockTitle;
    std::vector<std::unique_ptr<TSTFProperty>> STFPropertyList;
    std::vector<std::unique_ptr<TSTFFileTag>> STFFileTagList;
    // Direct members of the block, in document order. The study's flat lists own them.
    std::vector<TSTFDocContent*> STFDocContentList;
    std::vector<TSTFContentBlock*> STFContentBlockList;
};

// One study tagging file.
class TSTFLeafInfo final {
public:
    TSTFLeafInfo() = default;
    TSTFLeafInfo(const TSTFLeafInfo&) = delete;
    TSTFLeafInfo& operator=(const TSTFLeafInfo&) = delete;

    QString LeafID;        // ID of the backbone leaf pointing to the file
    QString LeafOperation; // that leaf's operation
    int LeafIndex = -1;    // position of that leaf in STFLeafInfoList
    QString STFTitle;
    QString STFStudyID;
    std::vector<TSTFCategory> STFCategoryList;
    // Every document of the file, nested ones included, in reading order.
    std::vector<std::unique_ptr<TSTFDocContent>> STFDocContentList;
    // Every content block; a nested block comes before the block that encloses it.
    std::vector<std::unique_ptr<TSTFContentBlock>> STFContentBlockList;
    // Lifecycle history of the pointing leaf, oldest first; the leaves belong to their sequences.
    std::vector<TLeafInfo*> STFLeafInfoList;
    bool GotDetailInfo = false; // the body (documents) has been read
    QString STFFileName;        // full path of the file
    QString ParentSectAttr;

    // Appends unless an equal (name, info-type, value) entry is listed.
    void AddCategoryUnique(const TSTFCategory& category);
    // Index of doc in STFDocContentList, or -1.
    int IndexOfDocContent(const TSTFDocContent* doc) const;
};

// A study element inside a backbone section, with the leaves it lists.
class TStudySection final {
public:
    QString StudyID;
    QString StudyTitle;
    std::vector<TSTFCategory> STFCategoryList;
    QStringList RelatedStudyList;
    std::vector<std::unique_ptr<TLeafInfo>> StudyLeafList; // owned
    std::vector<TChildeCTDObj> ChildECTDsList;
};
