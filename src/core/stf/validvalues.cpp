/*
 * Reads valid-values XML files into a TValidValueObject: a list of named categories, plus at most
 * one property list and one file-tag list. The plain layout distinguishes the lists by element
 * name and reads items from realm and value attributes. The "3.3" layout writes every list as a
 * category element, told apart by its name attribute, and reads items from info-type and name.
 * Both layouts share readItems, which gives each item a back-pointer to its owning list. The
 * lookup methods scan linearly and return the first exact, case-sensitive match.
 */
#include "stf/validvalues.h"

#include "app/xmlutil.h"
#include "model/model.h"
#include "stf/stfxml.h"

namespace {

// Adds one item per valid-value child; other children (comments, stray elements) add nothing.
template <typename Owner, typename SetOwner>
void readItems(const xmlNode* list, Owner* owner, const char* realmAttr, const char* valueAttr, SetOwner setOwner) {
    for (xmlNode* c = qx::firstElementChild(list); c; c = qx::nextElementSibling(c)) {
        if (!qx::isElement(c, "valid-value"))
            continue;
        auto item = std::make_unique<TValidValueItem>();
        item->Realm = qx::attr(c, realmAttr);
        item->Value = qx::attr(c, valueAttr);
        // Each owner type has its own back-pointer field on the item, so setOwner fills the one
        // matching the owner.
        setOwner(*item, owner);
        owner->ValidValueItemList.push_back(std::move(item));
    }
}

void setCategory(TValidValueItem& item, TValidValueCategory* owner) { item.ValidValueCategory = owner; }
void setProperty(TValidValueItem& item, TValidValueProperty* owner) { item.ValidValueProperty = owner; }
void setFileTag(TValidValueItem& item, TValidValueFileTag* owner) { item.ValidValueFileTag = owner; }

// Loads fileName; null with error filled when it cannot be read. A root without child nodes is
// reported through hasChildren so the caller returns no object without treating it as a failure.
xmlNode* loadRoot(const QString& fileName, qx::DocPtr& doc, QString* error) {
    // The document is moved into the caller's doc so the returned root stays valid while the
    // caller walks it; the root must not outlive doc.
    qx::ParseResult r = qx::parseFile(fileName);
    if (!r.doc) {
        if (error)
            *error = r.error;
        return nullptr;
    }
    doc = std::move(r.doc);
    xmlNode* root = qx::root(doc.get());
    // A missing root is reported only when the caller asked for an error text.
    if (!root && error)
        *error = QStringLiteral("no root element: ") + fileName;
    return root;
}

} // namespace

const TValidValueItem* FindValidValueItem(const TValidValueItemList& items, const QString& value) {
    // Returns the first item whose value matches exactly; null on an empty list or no match.
    for (const auto& item : items)
        if (item->Value == value)
            return item.get();
    return nullptr;
}

const TValidValueCategory* TValidValueObject::FindCategory(const QString& name) const {
    // With repeated names, only the first category of that name is returned.
    for (const auto& category : ValidValueCategoryList)
        if (category->name == name)
            return category.get();
    return nullptr;
}

const TValidValueItem* TValidValueObject::FindCategoryValue(const QString& categoryName, const QString& value) const {
    // Names may repeat across lists; a value counts when any category of that name permits it.
    for (const auto& category : ValidValueCategoryList)
        if (category->name == categoryName)
            if (const TValidValueItem* item = FindValidValueItem(category->ValidValueItemList, value))
                return item;
    return nullptr;
}

const TValidValueItem* TValidValueObject::FindProperty(const QString& value) const {
    // Null when the file had no property list.
    return ValidValueProperty ? FindValidValueItem(ValidValueProperty->ValidValueItemList, value) : nullptr;
}

const TValidValueItem* TValidValueObject::FindFileTag(const QString& value) const {
    return ValidValueFileTag ? FindValidValueItem(ValidValueFileTag->ValidValueItemList, value) : nullptr;
}

std::unique_ptr<TValidValueObject> ReadValidValueFile(const QString& fileName, QString* error) {
    qx::DocPtr doc;
    xmlNode* root = loadRoot(fileName, doc, error);
    // A root holding only white space yields no object and leaves error untouched.
    if (!root || !stfxml::HasContentChild(root))
        return nullptr;
    auto object = std::make_unique<TValidValueObject>();
    for (xmlNode* c = qx::firstElementChild(root); c; c = qx::nextElementSibling(c)) {
        if (qx::isElement(c, "category")) {
            auto category = std::make_unique<TValidValueCategory>();
            category->name = qx::attr(c, "name");
            readItems(c, category.get(), "realm", "value", setCategory);
            object->ValidValueCategoryList.push_back(std::move(category));
        } else if (qx::isElement(c, "property")) {
            auto property = std::make_unique<TValidValueProperty>();
            readItems(c, property.get(), "realm", "value", setProperty);
            // A second property element replaces the first one instead of adding to it.
            object->ValidValueProperty = std::move(property);
        } else if (qx::isElement(c, "file-tag")) {
            auto fileTag = std::make_unique<TValidValueFileTag>();
            readItems(c, fileTag.get(), "realm", "value", setFileTag);
            object->ValidValueFileTag = std::move(fileTag);
        }
    }
    return object;
}

std::unique_ptr<TValidValueObject> ReadValidValueFile33(const QString& fileName, QString* error) {
    qx::DocPtr doc;
    xmlNode* root = loadRoot(fileName, doc, error);
    if (!root || !stfxml::HasContentChild(root))
        return nullptr;
    auto object = std::make_unique<TValidValueObject>();
    for (xmlNode* c = qx::firstElementChild(root); c; c = qx::nextElementSibling(c)) {
        if (!qx::isElement(c, "category"))
            continue;
        const QString name = qx::attr(c, "name");
        // "property" and "leaf-tag" names fill the two single lists; any other name, empty
        // included, becomes a category. For example, <category name="species"><valid-value
        // info-type="ich" name="rat"/></category> gives category "species" with an item of Realm
        // "ich" and Value "rat".
        if (name == QLatin1String("property")) {
            auto property = std::make_unique<TValidValueProperty>();
            readItems(c, property.get(), "info-type", "name", setProperty);
            object->ValidValueProperty = std::move(property);
        } else if (name == QLatin1String("leaf-tag")) {
            auto fileTag = std::make_unique<TValidValueFileTag>();
            readItems(c, fileTag.get(), "info-type", "name", setFileTag);
            object->ValidValueFileTag = std::move(fileTag);
        } else {
            auto category = std::make_unique<TValidValueCategory>();
            category->name = name;
            readItems(c, category.get(), "info-type", "name", setCategory);
            object->ValidValueCategoryList.push_back(std::move(category));
        }
    }
    return object;
}

bool HasDTDVersion33(const TApplicationInfo& application) {
    // A prefix test, so "3.3.1" counts as well; an application with no submissions gives false.
    for (int i = 0; i < application.GetSubmissionCount(); ++i)
        if (application.GetSubmissionByIndex(i)->DTDVersion.startsWith(QLatin1String("3.3")))
            return true;
    return false;
}
