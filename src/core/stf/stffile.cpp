// Reading one study tagging file from disk: version bookkeeping, layout choice, unreadable files.

#include "app/log.h"
#include "app/xmlutil.h"
#include "model/dmparse.h"
#include "stf/stfreader.h"
#include "stf/stfxml.h"

#include <QFileInfo>
#include <exception>

namespace {

// The list is shown to the user after a build; one line per file is enough.
void addUnreadable(QStringList& list, const QString& fileName) {
    if (!list.contains(fileName))
        list.append(fileName);
}

} // namespace

std::unique_ptr<TSTFLeafInfo> TDmParse::ParseSTFLeafInfo(const QString& fileName, bool headerOnly) {
    if (!QFileInfo::exists(fileName)) {
        addUnreadable(STFFileNameList, fileName);
        return nullptr;
    }
    if (!fileName.trimmed().toLower().endsWith(QLatin1String(".xml"))) {
        WriteLog(QStringLiteral("Invalid STF name: ") + fileName);
        return nullptr;
    }
    try {
        qx::ParseResult parsed = qx::parseFile(fileName);
        if (!parsed.doc) {
            addUnreadable(STFFileNameList, fileName);
            WriteLog(QStringLiteral("ParseSTFLeafInfo raise errors: ") + parsed.error);
            return nullptr;
        }
        const xmlNode* root = qx::root(parsed.doc.get());
        if (!root || !stfxml::HasContentChild(root) || !qx::hasAttr(root, "dtd-version"))
            return nullptr;

        const QString version = qx::attr(root, "dtd-version");
        STFFileVersion = version;
        if (!STFFileVersionList.contains(version))
            STFFileVersionList.append(version);

        bool isNumber = false;
        const double number = version.toDouble(&isNumber);
        if (!isNumber || number == 0.0)
            return nullptr;

        const TSTFHrefResolver resolve = [this, &fileName](const QString& href) {
            return GetLeafInfoByHref(fileName, href);
        };
        std::unique_ptr<TSTFLeafInfo> info;
        if (version == QLatin1String("2.2"))
            info = ParseSTFLeafInfo22(root, headerOnly, resolve);
        else if (IsSTFVersionBefore22(version))
            info = ParseSTFLeafInfo10(root, headerOnly, resolve);
        if (!info) {
            addUnreadable(STFFileNameList, fileName);
            return nullptr;
        }
        info->STFFileName = fileName;
        return info;
    } catch (const std::exception& e) {
        addUnreadable(STFFileNameList, fileName);
        WriteLog(QStringLiteral("ParseSTFLeafInfo raise errors: ") + QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
}

bool TDmParse::IsSingleSTFDTDVersion() const { return STFFileVersionList.size() <= 1; }
