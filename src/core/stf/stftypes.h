#pragma once
// Study data: study tagging files and the study sections written inside backbones.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct TSTFCategory {
    QString Name;
    QString InfoType;
    QString Value;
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
