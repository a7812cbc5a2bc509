#pragma once
// The permitted study categories, document properties and document file tags, read from the
// valid-values files of the system folder. The study search offers them as its choices.

#include <QString>
#include <memory>
#include <vector>

class TDmParse;
class TApplicationInfo;
struct TValidValueCategory;
struct TValidValueProperty;
struct TValidValueFileTag;

// One permitted value. Exactly one owner reference is set.
struct TValidValueItem {
    QString Realm;
    QString Value;
    TValidValueCategory* ValidValueCategory = nullptr;
    TValidValueProperty* ValidValueProperty = nullptr;
    TValidValueFileTag* ValidValueFileTag = nullptr;
};

using TValidValueItemList = std::vector<std::unique_ptr<TValidValueItem>>;

// First item whose Value equals value exactly, or nullptr.
const TValidValueItem* FindValidValueItem(const TValidValueItemList& items, const QString& value);

struct TValidValueCategory {
    QString name;
    TValidValueItemList ValidValueItemList;
};

struct TValidValueProperty {
    TValidValueItemList ValidValueItemList;
};

struct TValidValueFileTag {
    TValidValueItemList ValidValueItemList;
};

class TValidValueObject final {
public:
    std::vector<std::unique_ptr<TValidValueCategory>> ValidValueCategoryList; // document order
    std::unique_ptr<TValidValueProperty> ValidValueProperty;
    std::unique_ptr<TValidValueFileTag> ValidValueFileTag;

    // Look-ups by code, exact comparisons; nullptr when absent.
    const TValidValueCategory* FindCategory(const QString& name) const;
    const TValidValueItem* FindCategoryValue(const QString& categoryName, const QString& value) const;
    const TValidValueItem* FindProperty(const QString& value) const;
    const TValidValueItem* FindFileTag(const QString& value) const;
};

// Reads a file of the standard layout (category / property / file-tag with realm and value).
// Returns nullptr when the root has no children; when the file cannot be loaded, also fills error.
std::unique_ptr<TValidValueObject> ReadValidValueFile(const QString& fileName, QString* error = nullptr);
// Reads a file of the category layout (every list is a category; "property" and "leaf-tag" are the
// property and file-tag lists; items carry info-type and name). Same results as above.
std::unique_ptr<TValidValueObject> ReadValidValueFile33(const QString& fileName, QString* error = nullptr);

// Whether any sequence of the application has a backbone of version 3.3, which selects the
// category-layout valid values.
bool HasDTDVersion33(const TApplicationInfo& application);
