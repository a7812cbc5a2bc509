/*
 * Finds and reads per-language layout files that give named controls a new height, left, top and
 * width. GetLayoutFileName builds the path, GetPositionItems turns the file into a list of items,
 * and FindPositionItem picks one item from that list by control name. The list is plain data, so
 * it can be read once per window and searched for many controls.
 */
#include "app/layoutfile.h"

#include "app/folders.h"
#include "app/safefile.h"
#include "app/xmlutil.h"

QString GetLayoutFileName(const QString& windowName, const QString& lang) {
    // A blank or all-space language falls back to "en"; a non-blank one is used as given,
    // untrimmed.
    const QString l = lang.trimmed().isEmpty() ? QStringLiteral("en") : lang;
    return GetAppFolder() + QStringLiteral("positions/") + l + QLatin1Char('/') + windowName + QStringLiteral(".xml");
}

bool GetPositionItems(const QString& fileName, std::vector<TPositionItem>& items, QString* error) {
    items.clear();
    qx::ParseResult parsed = qx::parseFile(fileName, XML_PARSE_NOBLANKS, kMaxSettingsFileBytes);
    if (!parsed.doc) {
        if (error)
            *error = parsed.error;
        return false;
    }
    xmlNode* root = qx::root(parsed.doc.get());
    // Entries are the children of the root's first child, two levels down. XML_PARSE_NOBLANKS
    // drops whitespace text so that this first child is not an indentation node. A root with no
    // children gives true and no items.
    xmlNode* first = root ? root->children : nullptr;
    if (!first)
        return true;
    for (xmlNode* c = first->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        TPositionItem item;
        item.CtrlName = qx::name(c);
        int* targets[] = {&item.height, &item.left, &item.top, &item.width};
        const char* names[] = {"height", "left", "top", "width"};
        // One bad entry fails the whole file, so a caller never applies half a layout: width=" 12
        // " is trimmed and accepted as 12, while width="12px" or a missing width empties the list
        // and returns false.
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            *targets[i] = qx::attr(c, names[i]).trimmed().toInt(&ok);
            if (!ok || !qx::hasAttr(c, names[i])) {
                items.clear();
                if (error)
                    *error = QStringLiteral("'%1' is not a valid integer value for %2 of %3")
                                 .arg(qx::attr(c, names[i]), QLatin1String(names[i]), item.CtrlName);
                return false;
            }
        }
        items.push_back(item);
    }
    return true;
}

// A linear search that returns the first match, so a later entry with the same control name is
// never used; the pointer stays valid only while items is unchanged.
const TPositionItem* FindPositionItem(const std::vector<TPositionItem>& items, const QString& ctrlName) {
    for (const TPositionItem& i : items)
        if (i.CtrlName == ctrlName)
            return &i;
    return nullptr;
}
