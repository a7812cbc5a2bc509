// A bookmark file as somebody may have left it: read, a bookmark added, the same removed again.
// What could be read survives every rewrite field for field; a file that could not be read at
// all is kept aside byte for byte; a file read only in part is never rewritten.

#include "app/safefile.h"
#include "bookmarks/bookmarks.h"
#include "fuzzsupport.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace {


bool sameFields(const TOfflineNodeInfo& a, const TOfflineNodeInfo& b) {
    return a.SameDocument(b) && a.FileSize == b.FileSize && a.LifecycleStatus == b.LifecycleStatus &&
           a.Location == b.Location && a.DocImageIndex == b.DocImageIndex;
}

bool sameList(const std::vector<TOfflineNodeInfo>& a, const std::vector<TOfflineNodeInfo>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameFields(a[i], b[i]))
            return false;
    return true;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::Bytes(data, size);
    const QString folder = fuzz::FreshFolder(QStringLiteral("bookmarks"));
    const QString name = folder + QStringLiteral("offline-info.xml");
    if (!fuzz::WriteFile(name, input))
        return 0;
    const TBookmarkFile file(name);

    QString loadError;
    const std::vector<TOfflineNodeInfo> before = file.Load(&loadError);

    // The new bookmark carries texts an XML file must escape.
    TOfflineNodeInfo item;
    item.SectionName = QStringLiteral("m1 <&> \"section\"");
    item.SequenceNumber = QStringLiteral("0001");
    item.DocumentTitle = QStringLiteral("Title ]]> \u00e9\u4e2d\U0001F600 'x'");
    item.LocalFileName = QStringLiteral("m1/eu/a&b.pdf");
    item.FileSize = QStringLiteral("1,024 Bytes");
    item.LifecycleStatus = QStringLiteral("current");
    item.DocImageIndex = -7;
    item.Location = QStringLiteral("/dossier/0001/m1/eu/a&b.pdf");

    QString error, keptAside;
    const bool appended = file.Append(item, &error, &keptAside);
    if (!loadError.isEmpty() && !before.empty()) {
        // Read in part: rewriting would lose the rest, so the file stays as it was.
        FUZZ_CHECK(!appended && !error.isEmpty());
        FUZZ_CHECK(contentOf(name) == input);
        return 0;
    }
    if (!appended)
        return 0; // a write failure in the scratch folder; nothing to compare
    FUZZ_CHECK(error.isEmpty());
    QString afterError;
    const std::vector<TOfflineNodeInfo> after = file.Load(&afterError);
    FUZZ_CHECK(afterError.isEmpty());
    if (!loadError.isEmpty()) {
        // Nothing of it could be read: kept aside unchanged, and a new file holds the bookmark.
        FUZZ_CHECK(!keptAside.isEmpty());
        FUZZ_CHECK(contentOf(BadFileName(name)) == input);
        FUZZ_CHECK(after.size() == 1 && sameFields(after[0], item));
        return 0;
    }
    FUZZ_CHECK(keptAside.isEmpty());
    // Everything read before is still there, unchanged, with the new bookmark at the end.
    std::vector<TOfflineNodeInfo> expected = before;
    expected.push_back(item);
    FUZZ_CHECK(sameList(after, expected));

    // Removing it again gives back what there was (unless an older entry is the same document:
    // the first one goes).
    bool older = false;
    for (const TOfflineNodeInfo& b : before)
        older = older || b.SameDocument(item);
    if (!older) {
        FUZZ_CHECK(file.Remove(item, &error));
        QString againError;
        FUZZ_CHECK(sameList(file.Load(&againError), before));
        FUZZ_CHECK(againError.isEmpty());
    }
    FUZZ_CHECK(file.RemoveAll(&error));
    FUZZ_CHECK(file.Load().empty());
    return 0;
}
