// One sequence: index.xml and its regional backbone in one input, separated by a separator line.
// Both are laid out as a dossier folder (with the DTDs the samples ship) and opened as the viewer
// opens a dossier; then every leaf's lifecycle status is worked out.

#include "app/langmodule.h"
#include "app/xmlutil.h"
#include "fuzzsupport.h"
#include "model/backboneload_p.h"
#include "model/dmparse.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

namespace {

// DTDs and modules of the sample dossiers, by their path inside a sequence folder.
std::vector<std::pair<QString, QByteArray>> g_dtds;

void loadDtds(const QString& sequenceFolder) {
    const QString root = sequenceFolder + QLatin1Char('/');
    QDirIterator it(root + QStringLiteral("util"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            g_dtds.emplace_back(QDir(root).relativeFilePath(path), f.readAll());
    }
}

// Where the regional backbone goes: where the index's first Module 1 leaf points, when that is
// inside the sequence folder and not index.xml itself.
QString regionalPath(const QByteArray& index, const QString& sequenceFolder) {
    qx::ParseResult parsed = qx::parseMemory(index);
    if (!parsed.doc)
        return {};
    bool found = false;
    const QString href = Module1Href(qx::root(parsed.doc.get()), &found);
    if (!found || href.isEmpty())
        return {};
    const QString path = QDir::cleanPath(Module1FileNameFromHref(sequenceFolder, href));
    if (!path.startsWith(sequenceFolder) || path.size() <= sequenceFolder.size() ||
        path == sequenceFolder + QStringLiteral("index.xml") || path.count(QLatin1Char('/')) > 64)
        return {};
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    for (const char* folder : {QUELLON_SAMPLES_DIR "/eu-demo/0000", QUELLON_SAMPLES_DIR "/us-demo/0000"})
        loadDtds(QString::fromUtf8(folder));
    // The language strings the reader's messages are made from.
    static TSettings settings;
    DmLang().SetSettings(&settings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto [index, regional] = fuzz::SplitInput(fuzz::Bytes(data, size));
    const QString dossier = fuzz::FreshFolder(QStringLiteral("dossier"));
    const QString sequence = dossier + QStringLiteral("0000/");
    for (const auto& [rel, bytes] : g_dtds)
        fuzz::WriteFile(sequence + rel, bytes);
    if (!fuzz::WriteFile(sequence + QStringLiteral("index.xml"), index))
        return 0;
    if (!regional.isNull()) {
        const QString path = regionalPath(index, sequence);
        if (!path.isEmpty() && !QFileInfo(path).isDir())
            fuzz::WriteFile(path, regional);
    }

    // Made once, as the viewer keeps one for every dossier it opens: it reads the installation's
    // settings and node titles, which the input never touches.
    static TDmParse* const parse = new TDmParse;
    TDmParse& dm = *parse;
    dm.BrokenSubmissionsInfoList.clear();
    dm.STFFileNameList.clear();
    dm.STFFileVersionList.clear();
    const TBackboneType type = dm.OpenDossier(dossier.chopped(1));
    if (type == btNeeS || !dm.ApplicationInfo)
        return 0;
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i) {
        const TSubmissionInfo* s = dm.ApplicationInfo->GetSubmissionByIndex(i);
        for (const auto& rec : s->ItemNodeInfoList)
            if (rec->NodeType == ntLeaf && rec->LeafInfo)
                rec->LeafInfo->Status = dm.GetLeafLifecycleStatus(rec->LeafInfo);
    }
    return 0;
}
