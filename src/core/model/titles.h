#pragma once
// Section titles, attribute labels and the canonical section order, read from the per-region
// node-title files, plus the optional logical regrouping of repeated sections.

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <libxml/tree.h>
#include <utility>
#include <vector>

struct TSettings;
class TSectionInfo;

// Ordered name=value list: a later Set() of a known name overwrites the value in place,
// so every name keeps the position it was first seen at. Look-ups by name are O(1).
class TNameValueList final {
public:
    void Set(const QString& name, const QString& value);
    void Clear();

    // Value stored for name; empty when the name is not listed.
    QString Value(const QString& name) const;
    // Position of the name in the list, -1 when not listed.
    int IndexOf(const QString& name) const { return Index.value(name, -1); }
    bool Contains(const QString& name) const { return Index.contains(name); }
    int Count() const { return int(Items.size()); }
    const QString& NameAt(int i) const { return Items[size_t(i)].first; }
    const QString& ValueAt(int i) const { return Items[size_t(i)].second; }

private:
    std::vector<std::pair<QString, QString>> Items;
    QHash<QString, int> Index;
};

// One attribute label of an attribute-qualified section: attribute name and its label.
struct TAttributeLabel {
    QString AttrName;
    QString DisplayName;
};

class TTitleLists final {
public:
    // Slots of the per-region lists; "au" has lists that no file ever fills.
    enum RegionSlot { rsUS, rsEU, rsCH, rsTW, rsCA, rsJP, rsZA, rsGC, rsAU, rsCount };

    // The eight node-title files in the order they are read.
    static const std::array<std::pair<const char*, const char*>, 8>& NodeTitleFiles(); // region, file name
    // Slot of an exact region code ("us", "eu", ...), or -1.
    static int SlotOf(const QString& region);

    // Reads every node-title file from systemFolder (which ends with '/'). The lists are not cleared
    // first, so reading again overwrites values in place. A file that cannot be read is logged and skipped.
    void ParseTitleList(const QString& systemFolder);
    // Reads one node-title file into the lists of region. Returns false with error set when it cannot be read.
    bool ParseTitleFile(const QString& region, const QString& fileName, QString* error);
    void Clear();

    // The lists of a region; nullptr for a code without lists.
    const TNameValueList* TitleList(const QString& region) const;
    const TNameValueList* DisplayNameList(const QString& region) const;

    // Position of an element name in the region's node-title file: the canonical section order.
    // -1 when the name (or the region) is not listed.
    int TitlePosition(const QString& region, const QString& tagName) const;

    // Title of an element name; falls back to the (mapped) tag name.
    QString GetTitleFromTitleList(const QString& tagName, const QString& region, bool isCurrTitle) const;
    // Title of a section: its composite name unless its tag is one of the renamed EU Module 1 names,
    // in which case the section's tag may be updated to the current name (isCurrTitle) and its title looked up.
    QString GetTitleFromTitleList(TSectionInfo& section, const QString& region, bool isCurrTitle) const;
    // The same rule on the two fields; tagName may be rewritten.
    QString GetSectionTitle(QString& tagName, const QString& compositeName, const QString& region,
                            bool isCurrTitle) const;

    // Label of an attribute of an attribute-qualified section; falls back to the attribute name.
    QString GetAttributeDisplayName(const QString& tagName, const QString& attrName, const QString& region) const;
    // Every attribute listed for tagName in the region's display-name list, in list order, with its label.
    // Serves the reading of attribute-qualified sections, which consults the lists of all nine codes.
    std::vector<TAttributeLabel> AttributeLabels(const QString& region, const QString& tagName) const;

private:
    struct TRegionLists {
        TNameValueList Titles;
        TNameValueList DisplayNames;
        // Attribute names per element name, in display-list order.
        QHash<QString, QStringList> AttrsByTag;
    };
    std::array<TRegionLists, rsCount> Lists;

    void AddDisplayName(TRegionLists& lists, const QString& tagName, const QString& attrName, const QString& value);
};

// Maps an older EU Module 1 element name to its current name (only when isCurrTitle), and "m1-regional"
// to the Module 1 element name the US titles use.
QString MapTitleTagName(const QString& tagName, bool isCurrTitle);
// True for the four older EU Module 1 names and their four current names.
bool IsRenamedEUTagName(const QString& tagName);

// Current name of a Swiss section whose name changed between Module 1 versions; any other
// application region, or a name that is not listed, gives the name unchanged.
QString GetLatestSpecSectionName(const QString& preVerSpecName, const QString& appRegion, const TSettings& settings);

// Folds same-named sibling sections into the first of them (recursively). The attributes that told them
// apart move onto their leaves; the names of folded sections are appended to needReorderList.
void RestructureSectionLogical(xmlNode* element, QStringList& needReorderList);
// Sorts the children of the regrouped sections by element name, node-extensions first in their order.
void ReorderLogicalSection(xmlNode* element, const QStringList& needReorderList);
