/*
 * Locates, copies, reads and writes the XML files behind the section filters, and maps
 * subject-matter presets to their tag files. A per-region settings file name is chosen first.
 * EnsureUserSectionFilterFile gives the per-user copy, made from the installation default when it
 * is absent, and ResetUserSectionFilterFile deletes that copy. The settings are read either as a
 * flat list of hidden tags or as a module and section tree for the settings dialog, and
 * WriteSectionFilterTree writes that tree back onto the same file by position. Subject-matter
 * files are read as plain lists of element names.
 */
#include "nav/filterfiles.h"

#include "app/folders.h"
#include "app/log.h"
#include "app/safefile.h"
#include "app/xmlutil.h"
#include "model/regions.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

// Any region not matched below, including an empty one, gets the US file. For TW the encoding is
// compared in lower case, so "BIG5" and "Big5" both pick the -TW file.
QString GetSectionFilterSettingsFileName(const QString& region, const QString& backboneEncoding) {
    if (region == Regions::EU)
        return QStringLiteral("EU_FiltersSettings.xml");
    if (region == Regions::CH)
        return QStringLiteral("CH_FiltersSettings.xml");
    if (region == Regions::ZA)
        return QStringLiteral("ZA_FiltersSettings.xml");
    if (region == Regions::GC)
        return QStringLiteral("GC_FiltersSettings.xml");
    if (region == Regions::CA)
        return QStringLiteral("CA_FiltersSettings.xml");
    if (region == Regions::JP)
        return QStringLiteral("JP_FiltersSettings.xml");
    if (region == Regions::TW)
        return backboneEncoding.toLower() == QLatin1String("big5") ? QStringLiteral("TW_FiltersSettings-TW.xml")
                                                                   : QStringLiteral("TW_FiltersSettings-EN.xml");
    return QStringLiteral("US_FiltersSettings.xml");
}

QString DefaultSectionFilterFile(const QString& fileName) {
    // No separator is inserted between the folder and the name.
    return GetSectionFilterFolder() + fileName;
}

QString UserSectionFilterFile(const QString& fileName) {
    return GetAppDataFolder() + fileName;
}

QString EnsureUserSectionFilterFile(const QString& fileName) {
    const QString user = UserSectionFilterFile(fileName);
    // An existing user copy is returned as it is; the default is not compared with it.
    if (QFileInfo(user).isFile())
        return user;
    const QString def = DefaultSectionFilterFile(fileName);
    if (!QFileInfo(def).isFile())
        return {};
    QString error;
    // When copying fails, the error is logged and the default's path is returned, so the filters
    // can still be read.
    if (!CopyFileTo(def, user, &error)) {
        WriteLog(QStringLiteral("Error occured when copying the section filter settings file: ") + error);
        return def;
    }
    // The shipped file may be read-only; the user's copy is written by the settings dialog.
    QFile::setPermissions(user, QFile::permissions(user) | QFileDevice::WriteOwner);
    return user;
}

void ResetUserSectionFilterFile(const QString& fileName) {
    const QString user = UserSectionFilterFile(fileName);
    if (QFileInfo(user).isFile())
        QFile::remove(user);
}

namespace {

qx::DocPtr loadDoc(const QString& path, QString* error) {
    // A missing file gives a null document and leaves error untouched, so a missing file can be
    // told apart from one that failed to parse. Files are parsed only up to kMaxSettingsFileBytes.
    if (!QFileInfo(path).isFile())
        return {};
    qx::ParseResult parsed = qx::parseFile(path, XML_PARSE_NOBLANKS, kMaxSettingsFileBytes);
    if (!parsed.doc && error)
        *error = parsed.error;
    return std::move(parsed.doc);
}

void readNode(xmlNode* e, TSectionFilterNode& node) {
    node.Tag = qx::name(e);
    node.Title = qx::attr(e, "title");
    // Any value other than "0" counts as shown.
    node.Shown = qx::attr(e, "filtered") != QLatin1String("0");
    for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c)) {
        // The child is appended first and then filled in place through back().
        node.Children.emplace_back();
        readNode(c, node.Children.back());
    }
}

void collectHidden(const TSectionFilterNode& node, QStringList& out) {
    const QString tag = node.Tag.trimmed();
    // Tags are trimmed and each is listed once, so a section hidden under two modules appears only
    // once.
    if (!node.Shown && !out.contains(tag))
        out.append(tag);
    for (const TSectionFilterNode& c : node.Children)
        collectHidden(c, out);
}

} // namespace

QStringList ReadHiddenSectionTags(const QString& path, QString* error) {
    QStringList tags;
    qx::DocPtr doc = loadDoc(path, error);
    xmlNode* root = doc ? qx::root(doc.get()) : nullptr;
    if (!root)
        return tags;
    // Unlike HiddenSectionTagsOf, names are neither trimmed nor deduplicated, and the walk starts
    // at the root's children, so hidden module elements count too.
    const std::function<void(xmlNode*)> walk = [&](xmlNode* e) {
        for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c)) {
            if (qx::attr(c, "filtered") == QLatin1String("0"))
                tags.append(qx::name(c));
            walk(c);
        }
    };
    walk(root);
    return tags;
}

std::vector<TSectionFilterNode> ReadSectionFilterTree(const QString& path, QString* error) {
    std::vector<TSectionFilterNode> modules;
    qx::DocPtr doc = loadDoc(path, error);
    xmlNode* root = doc ? qx::root(doc.get()) : nullptr;
    if (!root)
        return modules;
    for (xmlNode* c = qx::firstElementChild(root); c; c = qx::nextElementSibling(c)) {
        modules.emplace_back();
        readNode(c, modules.back());
    }
    return modules;
}

bool WriteSectionFilterTree(const QString& path, const std::vector<TSectionFilterNode>& modules, QString* error) {
    QString parseError;
    // The existing file is parsed again and only the "filtered" attributes change, so titles, tags
    // and other attributes stay as they were.
    qx::DocPtr doc = loadDoc(path, &parseError);
    xmlNode* root = doc ? qx::root(doc.get()) : nullptr;
    if (!root) {
        // A missing file leaves parseError empty, and the message then names the path instead.
        if (error)
            *error = parseError.isEmpty() ? QStringLiteral("no section filter settings in ") + path : parseError;
        return false;
    }
    // Elements and nodes are matched by position; an element without a node keeps its value.
    const std::function<void(xmlNode*, const std::vector<TSectionFilterNode>&)> write =
        [&](xmlNode* parent, const std::vector<TSectionFilterNode>& nodes) {
            size_t i = 0;
            // The loop stops when either list runs out: extra nodes are ignored and extra elements
            // keep their values.
            for (xmlNode* c = qx::firstElementChild(parent); c && i < nodes.size();
                 c = qx::nextElementSibling(c), ++i) {
                xmlSetProp(c, BAD_CAST "filtered", BAD_CAST(nodes[i].Shown ? "1" : "0"));
                write(c, nodes[i].Children);
            }
        };
    write(root, modules);
    // The save result and its error are passed straight back to the caller.
    return qx::saveAtomically(doc.get(), path, error);
}

QStringList HiddenSectionTagsOf(const std::vector<TSectionFilterNode>& modules) {
    QStringList out;
    // Only descendants of the modules are collected; a hidden module node adds no tag of its own.
    for (const TSectionFilterNode& module : modules)
        for (const TSectionFilterNode& c : module.Children)
            collectHidden(c, out);
    return out;
}

QString SubjectMatterFileBaseName(TSubjectMatter preset) {
    switch (preset) {
    case TSubjectMatter::Administrative:
        return QStringLiteral("admin.xml");
    case TSubjectMatter::Quality:
        return QStringLiteral("CMC.xml");
    case TSubjectMatter::NonClinical:
        return QStringLiteral("nonclinical.xml");
    case TSubjectMatter::Clinical:
        return QStringLiteral("clinical.xml");
    case TSubjectMatter::All:
        break;
    }
    // All has no file, and SubjectMatterFile turns this empty name into an empty path.
    return {};
}

QString SubjectMatterFile(const QString& region, TSubjectMatter preset) {
    const QString base = SubjectMatterFileBaseName(preset);
    if (base.isEmpty())
        return {};
    // Region "EU" with Quality gives the system folder followed by
    // "SubjectMatterFilterFiles/EU/CMC.xml".
    return GetSystemFolder() + QStringLiteral("SubjectMatterFilterFiles/") + region + QLatin1Char('/') + base;
}

QStringList ReadSubjectMatterTags(const QString& path) {
    QStringList tags;
    if (!QFileInfo(path).isFile())
        return tags;
    qx::ParseResult parsed = qx::parseFile(path, XML_PARSE_NOBLANKS, kMaxSettingsFileBytes);
    if (!parsed.doc) {
        WriteLog(QStringLiteral("An error occured when parsing Subject Matter Filter file. Error msg: ") +
                 parsed.error);
        return tags;
    }
    xmlNode* root = qx::root(parsed.doc.get());
    if (!root)
        return tags;
    const std::function<void(xmlNode*)> walk = [&](xmlNode* e) {
        for (xmlNode* c = qx::firstElementChild(e); c; c = qx::nextElementSibling(c)) {
            tags.append(qx::name(c));
            walk(c);
        }
    };
    // The root's direct children are groups, and their own names are skipped; walk adds every
    // element below a group, each parent before its children.
    for (xmlNode* group = qx::firstElementChild(root); group; group = qx::nextElementSibling(group))
        walk(group);
    return tags;
}

bool ParseSubjectMatter(const QString& word, TSubjectMatter& preset) {
    // Surrounding spaces and case are ignored, so " CMC " parses as Quality. An unknown word
    // returns false and leaves preset unchanged.
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("all"))
        preset = TSubjectMatter::All;
    else if (w == QLatin1String("admin") || w == QLatin1String("administrative"))
        preset = TSubjectMatter::Administrative;
    else if (w == QLatin1String("quality") || w == QLatin1String("cmc"))
        preset = TSubjectMatter::Quality;
    else if (w == QLatin1String("nonclinical") || w == QLatin1String("non-clinical"))
        preset = TSubjectMatter::NonClinical;
    else if (w == QLatin1String("clinical"))
        preset = TSubjectMatter::Clinical;
    else
        return false;
    return true;
}
