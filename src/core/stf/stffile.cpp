// Reading one study tagging file from disk: version bookkeeping, layout choice, unreadable files.

#include "app/langmodule.h"
#include "app/log.h"
#include "app/safefile.h"
#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "stf/stfreader.h"
#include "stf/stfxml.h"

#include <QFileInfo>
#include <exception>

// Lines follow the order in which files were first reported. A file with no recorded reason shows
// as its name alone; otherwise it shows as "name: reason".
QStringList TDmParse::STFUnreadableLines() const {
    QStringList lines;
    for (const QString& f : STFFileNameList) {
        const QString reason = STFUnreadableReason.value(f);
        lines.append(reason.isEmpty() ? f : f + QStringLiteral(": ") + reason);
    }
    return lines;
}

void TDmParse::ClearSTFUnreadable() {
    STFFileNameList.clear();
    STFUnreadableReason.clear();
}

// The list is shown to the user after a build; one line per file is enough.
void TDmParse::addUnreadableSTF(const QString& fileName, const QString& reason) {
    // A file reported twice stays listed once. An empty reason leaves any earlier reason in place,
    // so a later bare report does not erase an explained one.
    if (!STFFileNameList.contains(fileName))
        STFFileNameList.append(fileName);
    if (!reason.isEmpty())
        STFUnreadableReason.insert(fileName, reason);
}

QString TDmParse::DossierFolder() const {
    const QString opened = BackboneInfoManager.BackbonePath;
    if (opened.isEmpty() || BackboneInfoManager.BackboneType == btNone)
        return QString();
    // A single sequence refers to earlier sequences beside it ("../0000/..."): its application's
    // folder is the boundary, as for the DTDs it reads.
    const QString folder = RealPath(opened);
    // For a single sequence the boundary is the parent of the opened folder, so an opened
    // ".../app/0003" gives ".../app". Otherwise it is the opened folder itself, and nothing opened
    // gives an empty text.
    return BackboneInfoManager.BackboneType == btSubmission ? QFileInfo(folder).absolutePath() : folder;
}

bool TDmParse::LiesInsideDossier(const QString& fileName) const {
    const QString folder = DossierFolder();
    // With no dossier opened there is no boundary, so every file counts as inside.
    return folder.isEmpty() || LiesInsideFolder(fileName, folder);
}

std::unique_ptr<TSTFLeafInfo> TDmParse::ParseSTFLeafInfo(const QString& fileName, bool headerOnly) {
    // Checked before anything else: a file elsewhere on the disk is not looked at at all.
    if (!LiesInsideDossier(fileName)) {
        addUnreadableSTF(fileName, LangStrOr(QStringLiteral("msg.checksum.reason.outside.submission"),
                                             QStringLiteral("outside the submission")));
        WriteLog(QStringLiteral("STF outside the submission not read: ") + fileName);
        return nullptr;
    }
    if (!QFileInfo::exists(fileName)) {
        addUnreadableSTF(fileName, CheckRegularFile(fileName).Reason);
        return nullptr;
    }
    // A name not ending in ".xml" (case and surrounding spaces ignored) is only logged, not listed
    // as unreadable.
    if (!fileName.trimmed().toLower().endsWith(QLatin1String(".xml"))) {
        WriteLog(QStringLiteral("Invalid STF name: ") + fileName);
        return nullptr;
    }
    try {
        qx::ParseResult parsed = qx::parseFile(fileName);
        if (!parsed.doc) {
            addUnreadableSTF(fileName, parsed.error);
            WriteLog(QStringLiteral("ParseSTFLeafInfo raise errors: ") + parsed.error);
            return nullptr;
        }
        const xmlNode* root = qx::root(parsed.doc.get());
        // An empty root, or one without dtd-version, yields nothing and is not listed as
        // unreadable.
        if (!root || !stfxml::HasContentChild(root) || !qx::hasAttr(root, "dtd-version"))
            return nullptr;

        const QString version = qx::attr(root, "dtd-version");
        // The version is recorded before it is checked, so a file with a non-numeric version still
        // sets STFFileVersion and joins the version list.
        STFFileVersion = version;
        if (!STFFileVersionList.contains(version))
            STFFileVersionList.append(version);

        bool isNumber = false;
        const double number = version.toDouble(&isNumber);
        // A non-numeric text, or zero such as "0.0", yields nothing without listing the file.
        if (!isNumber || number == 0.0)
            return nullptr;

        // The resolver holds fileName by reference; the layout readers call it only while they
        // run, within this call.
        const TSTFHrefResolver resolve = [this, &fileName](const QString& href) {
            return GetLeafInfoByHref(fileName, href);
        };
        std::unique_ptr<TSTFLeafInfo> info;
        // Only the exact text "2.2" takes the newer layout. Texts sorting before it, such as
        // "1.0", take the older one. Anything else, such as "2.3" or "3.0", gets no reader and is
        // listed as unreadable below.
        if (version == QLatin1String("2.2"))
            info = ParseSTFLeafInfo22(root, headerOnly, resolve);
        else if (IsSTFVersionBefore22(version))
            info = ParseSTFLeafInfo10(root, headerOnly, resolve);
        if (!info) {
            addUnreadableSTF(fileName, QStringLiteral("version %1 could not be read").arg(version));
            return nullptr;
        }
        info->STFFileName = fileName;
        return info;
    } catch (const std::exception& e) {
        addUnreadableSTF(fileName, QString::fromLocal8Bit(e.what()));
        WriteLog(QStringLiteral("ParseSTFLeafInfo raise errors: ") + QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
}

// True when at most one distinct dtd-version has been recorded, including when no file has been
// read.
bool TDmParse::IsSingleSTFDTDVersion() const { return STFFileVersionList.size() <= 1; }
