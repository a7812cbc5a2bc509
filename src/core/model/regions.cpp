/*
 * A fixed table of per-region constants is built once on first use and answers lookups by region
 * code and by the path of a regional file. Separately, the region of a parsed regional root
 * element is read from its namespace or its qualified name, and anything unlisted falls back to
 * "us".
 */
#include "model/regions.h"

#include "app/xmlutil.h"

#include <libxml/tree.h>

namespace {

// Fields follow the declaration order of TRegionInfo. Literals are read as Latin-1, and an empty
// lifecycle or xpath string leaves that field empty.
TRegionInfo row(const char* code, const char* path, QStringList roots, QStringList m1, const char* titles,
                const char* lifecycle, QStringList filters, const char* xpath) {
    return TRegionInfo{QString::fromLatin1(code),     QString::fromLatin1(path),      std::move(roots),
                       std::move(m1),                  QString::fromLatin1(titles),    QString::fromLatin1(lifecycle),
                       std::move(filters),             QString::fromLatin1(xpath)};
}

} // namespace

// A function-local static is built once, initialised thread-safely by the language rules, and
// lives until exit, so row pointers handed out by the lookups below stay valid.
const std::vector<TRegionInfo>& RegionTable() {
    static const std::vector<TRegionInfo> table = {
        row("us", "m1/us/us-regional.xml", {QStringLiteral("fda-regional:fda-regional")},
            {QStringLiteral("m1-regional")}, "US-NodeTitle.xml", "us-lifecycle-model",
            {QStringLiteral("US_FiltersSettings.xml")}, ""),
        row("eu", "m1/eu/eu-regional.xml", {QStringLiteral("eu:eu-backbone")}, {QStringLiteral("m1-eu")},
            "EU-NodeTitle.xml", "eu-lifecycle-model", {QStringLiteral("EU_FiltersSettings.xml")}, ""),
        row("ca", "m1/ca/ca-regional.xml", {QStringLiteral("hcsc:ectd"), QStringLiteral("hcsc_ectd")},
            {QStringLiteral("m1-administrative-information-and-prescribing-information"),
             QStringLiteral("m1-administrative-and-product-information")},
            "CA-NodeTitle.xml", "ca-lifecycle-model", {QStringLiteral("CA_FiltersSettings.xml")}, ""),
        row("ch", "m1/ch/ch-regional.xml", {QStringLiteral("ch:ch-backbone")}, {QStringLiteral("m1-ch")},
            "CH-NodeTitle.xml", "ch-lifecycle-model", {QStringLiteral("CH_FiltersSettings.xml")},
            "XPath/XPATH_CH.ini"),
        row("za", "m1/za/za-regional.xml", {QStringLiteral("mcc:za-backbone")}, {QStringLiteral("m1-za")},
            "ZA-NodeTitle.xml", "", {QStringLiteral("ZA_FiltersSettings.xml")}, "XPath/XPATH_ZA.ini"),
        row("gc", "m1/gc/gc-regional.xml", {QStringLiteral("gc:gc-backbone")}, {QStringLiteral("m1-gc")},
            "GC-NodeTitle.xml", "", {QStringLiteral("GC_FiltersSettings.xml")}, "XPath/XPATH_GC.ini"),
        row("tw", "m1/tw/tw-regional.xml", {QStringLiteral("doh:doh"), QStringLiteral("tw:tw-backbone")},
            {QStringLiteral("m1-tw-regional"), QStringLiteral("m1-tw")}, "TW-NodeTitle.xml", "tw-lifecycle-model",
            {QStringLiteral("TW_FiltersSettings-EN.xml"), QStringLiteral("TW_FiltersSettings-TW.xml")}, ""),
        row("jp", "m1/jp/jp-regional-index.xml", {QStringLiteral("universal")}, {QStringLiteral("document")},
            "JP-NodeTitle.xml", "jp-lifecycle-model", {QStringLiteral("JP_FiltersSettings.xml")}, ""),
    };
    return table;
}

// Linear scan with an exact, case-sensitive match, so "US" finds nothing.
const TRegionInfo* RegionByCode(const QString& code) {
    for (const TRegionInfo& r : RegionTable())
        if (r.Code == code)
            return &r;
    return nullptr;
}

// Backslashes become '/' first, so "D:\dossier\0001\m1\eu\eu-regional.xml" ends with
// "m1/eu/eu-regional.xml" and gives the eu row. The suffix need not begin at a folder boundary.
const TRegionInfo* RegionByRegionalPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const TRegionInfo& r : RegionTable())
        if (p.endsWith(r.RegionalBackbonePath, Qt::CaseSensitive))
            return &r;
    return nullptr;
}

// Compares the qualified name exactly, prefix and case included. "universal" is the Japanese root;
// every other name, the empty one too, yields US.
QString RegionFromRootName(const QString& n) {
    // The order of the tests matters only for readability; the names are distinct.
    if (n == QLatin1String("eu:eu-backbone"))
        return Regions::EU;
    if (n == QLatin1String("hcsc:ectd") || n == QLatin1String("hcsc_ectd"))
        return Regions::CA;
    if (n == QLatin1String("universal"))
        return Regions::JP;
    if (n == QLatin1String("ch:ch-backbone"))
        return Regions::CH;
    // Taiwan's 2.0 backbone replaced the older doh:doh layout; both are still sent.
    if (n == QLatin1String("doh:doh") || n == QLatin1String("tw:tw-backbone"))
        return Regions::TW;
    if (n == QLatin1String("mcc:za-backbone"))
        return Regions::ZA;
    if (n == QLatin1String("gc:gc-backbone"))
        return Regions::GC;
    return Regions::US;
}

// A null root is US. A root is Canadian when its namespace URI contains Health Canada's domain or
// is literally "hcsc_ectd", and its local name is "ectd" or "hcsc_ectd". Every other root falls
// through to the qualified-name test.
QString RegionOfRegionalRoot(const _xmlNode* root) {
    if (!root)
        return Regions::US;
    // The namespace names the format; the prefix is the writer's choice. Both published forms of
    // the Canadian root are known: "ectd" in Health Canada's namespace and the older "hcsc_ectd".
    if (root->type == XML_ELEMENT_NODE && root->ns && root->ns->href) {
        const QString uri = qx::toQString(root->ns->href).trimmed();
        const QString local = qx::localName(root);
        const bool canadian = uri.contains(QLatin1String("hc-sc.gc.ca"), Qt::CaseInsensitive) ||
                              uri == QLatin1String("hcsc_ectd");
        if (canadian && (local == QLatin1String("ectd") || local == QLatin1String("hcsc_ectd")))
            return Regions::CA;
    }
    return RegionFromRootName(qx::name(root));
}

// An unknown region gives false; "ca" accepts either of its two listed Module 1 names.
bool IsModule1ElementName(const QString& region, const QString& name) {
    const TRegionInfo* r = RegionByCode(region);
    return r && r->Module1ElementNames.contains(name);
}
