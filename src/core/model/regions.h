#pragma once
// Region codes of the regional Module 1 variants and the constants keyed on them.

#include <QString>
#include <QStringList>
#include <vector>

struct _xmlNode;

struct TRegionInfo {
    QString Code;                    // "us", "eu", ...
    QString RegionalBackbonePath;    // expected path relative to the sequence folder, '/' separated
    QStringList RootElementNames;    // qualified names of the regional root; the first names a synthetic root
    QStringList Module1ElementNames; // accepted names of the Module 1 element
    QString NodeTitleFile;           // in the system folder
    QString LifecycleModelKey;       // config.xml key; empty when the region has none
    QStringList SectionFilterFiles;  // default section filter file(s)
    QString XPathMappingFile;        // relative to the application folder; empty when none
};

namespace Regions {
inline const QString US = QStringLiteral("us");
inline const QString EU = QStringLiteral("eu");
inline const QString CA = QStringLiteral("ca");
inline const QString CH = QStringLiteral("ch");
inline const QString ZA = QStringLiteral("za");
inline const QString GC = QStringLiteral("gc");
inline const QString TW = QStringLiteral("tw");
inline const QString JP = QStringLiteral("jp");
inline const QString AU = QStringLiteral("au"); // only in look-up tables; never detected
} // namespace Regions

// The detected regions in table order: us, eu, ca, ch, za, gc, tw, jp.
const std::vector<TRegionInfo>& RegionTable();
// Row of a region code, or nullptr.
const TRegionInfo* RegionByCode(const QString& code);
// First row (table order) whose expected regional path is a case-sensitive suffix of path
// ("\" in path counts as "/"), or nullptr.
const TRegionInfo* RegionByRegionalPath(const QString& path);
// Region of a regional root element, by its qualified name; unlisted names are "us".
QString RegionFromRootName(const QString& qualifiedName);
// Region of a parsed regional root. Health Canada's namespace makes it Canadian whatever prefix
// (or default namespace) the file binds it with; any other root goes by RegionFromRootName.
QString RegionOfRegionalRoot(const _xmlNode* root);
// Whether name is the Module 1 element name of the region.
bool IsModule1ElementName(const QString& region, const QString& name);
