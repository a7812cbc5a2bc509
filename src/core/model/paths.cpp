// Relative references, the regional backbone's location, and finding leaves by reference.

#include "app/xmlutil.h"
#include "model/backboneload_p.h"
#include "model/dmparse.h"
#include "model/leafindex_p.h"
#include "model/regions.h"

#include <QDir>
#include <libxml/uri.h>

namespace {

// Every "./" and "../" contains this text, so when neither half contains it GetAbsolutePathEx can
// skip segment handling. A trailing "." or ".." without a slash is caught by a separate test.
const QString kDot = QStringLiteral("./");

// Turns every backslash into '/' and changes nothing else: no cleaning and no absolute form.
QString slashed(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace

// Joins base and reference, drops "." segments and lets each ".." remove the segment before it.
// Example: base "C:\a\b" and "../c/./d.pdf" join to "C:/a/b/../c/./d.pdf". Below the root "C:/"
// the parts a, b, .., c, ., d.pdf leave a, c, d.pdf, giving "C:/a/c/d.pdf".
QString TDmParse::GetAbsolutePathEx(const QString& basePath, const QString& relativePath) {
    QString base = basePath;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString rel = slashed(relativePath);

    // Common case: nothing to climb or drop, so the steps below would change nothing.
    if (!rel.contains(kDot) && !base.contains(kDot) && !rel.endsWith(QLatin1Char('.')))
        return base + rel;

    // "." and ".." count only as whole segments: "ACME Inc./" and "v2../" are folder names. The
    // root ("/" or a drive "C:/") is never climbed out of.
    const QString joined = base + rel;
    // The root is kept verbatim and is not part of the split, so it cannot be removed: its length
    // is 1 for "/x", 3 for "C:/x" and 0 for a relative path.
    qsizetype rootLength = 0;
    if (joined.startsWith(QLatin1Char('/')))
        rootLength = 1;
    else if (joined.size() >= 3 && joined[0].isLetter() && joined[1] == QLatin1Char(':') &&
             joined[2] == QLatin1Char('/'))
        rootLength = 3;
    const QStringList parts = joined.mid(rootLength).split(QLatin1Char('/'));
    QStringList kept;
    kept.reserve(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        // A ".." with nothing to remove is dropped under a root ("/../x" gives "/x") but kept on a
        // relative path. A kept ".." is never popped by a later one, so "../../x" stays as
        // written.
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.last() != QLatin1String(".."))
                kept.removeLast();
            else if (rootLength == 0)
                kept.append(part); // a relative base keeps what it cannot climb
            continue;
        }
        // Empty parts from doubled slashes are dropped, except the last, so a trailing '/'
        // survives: "a//b/" gives a, b and "", which join back to "a/b/".
        if (part.isEmpty() && i + 1 < parts.size())
            continue;
        kept.append(part);
    }
    return joined.left(rootLength) + kept.join(QLatin1Char('/'));
}

// Removes each "." and ".." segment outright without climbing, so "a/../b" gives "a/b", not "b".
// Text with no '.' at all comes back unchanged.
QString DropDotSegments(const QString& reference) {
    if (!reference.contains(QLatin1Char('.')))
        return reference;
    QStringList kept;
    const QStringList segments = reference.split(QLatin1Char('/'));
    kept.reserve(segments.size());
    for (const QString& segment : segments)
        if (segment != QLatin1String(".") && segment != QLatin1String(".."))
            kept.append(segment);
    return kept.join(QLatin1Char('/'));
}

QString TDmParse::GetFullPath(const QString& basePath, const QString& relativePath) {
    // Native paths already use '/', so the full path is the absolute path itself.
    return GetAbsolutePathEx(basePath, relativePath);
}

// Percent escapes are decoded over the UTF-8 bytes by libxml, with length 0 meaning the whole
// string, so "a%20b.pdf" gives "a b.pdf". Text without '%' comes back as given, and so does text
// whose decode fails.
QString TDmParse::DecodeHref(const QString& href) {
    if (!href.contains(QLatin1Char('%')))
        return href;
    const QByteArray utf8 = href.toUtf8();
    qx::XmlCharPtr decoded(reinterpret_cast<xmlChar*>(xmlURIUnescapeString(utf8.constData(), 0, nullptr)));
    return decoded ? QString::fromUtf8(reinterpret_cast<const char*>(decoded.get())) : href;
}

QString TDmParse::LeafPath(const QString& baseFolder, const QString& href) {
    return GetAbsolutePathEx(baseFolder, DecodeHref(href));
}

// Keeps the trailing slash so a file name can be appended directly: "a\b\c.xml" gives "a/b/". A
// bare file name gives an empty string.
QString TDmParse::FolderOfFile(const QString& fileName) {
    const QString p = slashed(fileName);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : p.left(slash + 1);
}

// Empty when the index points to no regional leaf. Otherwise the leaf is read, its checksum is
// stored when a submission is given, and its href is resolved against the sequence's root folder.
// Without a submission or backbone location it is resolved against an empty root.
QString TDmParse::getModule1FileName(xmlNode* indexRoot, TSubmissionInfo* submission) {
    const TModule1Pointer pointer = FindModule1Pointer(indexRoot);
    if (!pointer.RegionalLeaf)
        return {};
    std::unique_ptr<TLeafInfo> leaf = ReadLeaf(pointer.RegionalLeaf, submission);
    if (submission)
        submission->RegionXmlCheckSum = leaf->checksum;
    const QString root =
        submission && submission->BackboneInfo ? submission->BackboneInfo->BackboneRootUrl : QString();
    return Module1FileNameFromHref(root, leaf->xlink_href);
}

TSubmissionInfo* TDmParse::GetSubmissionByContainerFile(const QString& containerFileName) const {
    return ApplicationInfo->FindByContainerPath(NormalizeContainerPath(containerFileName));
}

// ---- GetLeafInfoByHref ----


namespace {

// Owner paths are the index file, the regional file and each leaf url. The first sequence indexed
// claims a path, so a later sequence listing the same file does not take it over. FirstByUrl
// likewise keeps the first leaf for each normalized url.
void indexSequence(TSubmissionInfo* s, QHash<QString, TSubmissionInfo*>& owners, QHash<QString, TLeafInfo*>& byUrl,
                   QMultiHash<QString, TLeafInfo*>& byId) {
    const auto addOwner = [&](const QString& path) {
        const QString key = NormalizeContainerPath(path);
        if (!owners.contains(key))
            owners.insert(key, s);
    };
    if (s->BackboneInfo)
        addOwner(s->BackboneInfo->BackboneUrl);
    addOwner(s->RegionXmlFileName);
    // Reverse order so that QMultiHash::values() (newest insert first) lists leaves in reading order.
    for (auto it = s->ItemNodeInfoList.rbegin(); it != s->ItemNodeInfoList.rend(); ++it) {
        const TItemNodeInfo* rec = it->get();
        if (rec->NodeType != ntLeaf || !rec->LeafInfo)
            continue;
        byId.insert(rec->LeafInfo->ID, rec->LeafInfo);
    }
    for (const auto& recPtr : s->ItemNodeInfoList) {
        const TItemNodeInfo* rec = recPtr.get();
        if (rec->NodeType != ntLeaf || !rec->LeafInfo)
            continue;
        const QString url = NormalizeContainerPath(rec->LeafInfo->url);
        addOwner(url);
        if (!byUrl.contains(url))
            byUrl.insert(url, rec->LeafInfo);
    }
}

} // namespace

// Built lazily and reused while the model's generation, the backbone type and, for a single
// sequence, the current sequence stay unchanged; any change rebuilds every map. Sequences are
// indexed in submission-list order, which decides who owns a shared path.
const TDmParse::TLeafIndex& TDmParse::leafIndex() const {
    const bool single = BackboneInfoManager.BackboneType == btSubmission;
    if (m_leafIndex && m_leafIndex->Generation == ApplicationInfo->Generation() &&
        m_leafIndex->Type == BackboneInfoManager.BackboneType && (!single || m_leafIndex->Single == SubmissionInfo))
        return *m_leafIndex;
    m_leafIndex = std::make_unique<TLeafIndex>();
    m_leafIndex->Generation = ApplicationInfo->Generation();
    m_leafIndex->Type = BackboneInfoManager.BackboneType;
    m_leafIndex->Single = single ? SubmissionInfo : nullptr;
    const auto add = [&](TSubmissionInfo* s) {
        TLeafIndex::PerSequence& per = m_leafIndex->Sequences[s];
        indexSequence(s, m_leafIndex->OwnerByPath, per.FirstByUrl, per.ById);
        // Only the Japanese display rule asks which sequence lists a file last.
        if (ApplicationInfo->Region != Regions::JP)
            return;
        for (auto it = per.FirstByUrl.cbegin(); it != per.FirstByUrl.cend(); ++it) {
            // Holds the highest sequence number listing each cleaned path, compared as text. A new
            // entry starts empty, so any number replaces it.
            QString& newest = m_leafIndex->NewestSequenceByFile[QDir::cleanPath(it.key())];
            if (s->SequenceNumber > newest)
                newest = s->SequenceNumber;
        }
    };
    if (single) {
        if (SubmissionInfo)
            add(SubmissionInfo);
    } else {
        for (int i = 0; i < ApplicationInfo->GetSubmissionCount(); ++i)
            add(ApplicationInfo->GetSubmissionByIndex(i));
    }
    return *m_leafIndex;
}

// The owner's sequence comes from the index's owner map; without one nothing is found. An href
// without '#' is a file reference looked up by url in that sequence. An href with '#' names a leaf
// ID, possibly in another sequence.
TLeafInfo* TDmParse::GetLeafInfoByHref(const QString& ownerFileName, const QString& linkHref) const {
    if (linkHref.trimmed().isEmpty())
        return nullptr;
    const QString owner = slashed(ownerFileName);
    const QString href = slashed(linkHref);
    const TLeafIndex& index = leafIndex();

    TSubmissionInfo* s = index.OwnerByPath.value(NormalizeContainerPath(owner), nullptr);
    if (!s)
        return nullptr;

    const qsizetype hash = href.indexOf(QLatin1Char('#'));
    if (hash < 0) {
        // Urls are indexed trimmed; the target is compared as built.
        const QString target = FolderOfFile(owner) + DecodeHref(href);
        return index.Sequences.value(s).FirstByUrl.value(target, nullptr);
    }

    const QString targetId = href.mid(hash + 1);
    QString seqNumber;
    // The first four consecutive digits before '#' name the sequence, so "../0003/index.xml#L1"
    // gives "0003". A window reaching the '#' holds a non-digit and fails IsSequenceNum. Without
    // such a run, the owner's own sequence is searched.
    for (qsizetype i = 0; i < hash; ++i) {
        const QString run = href.mid(i, 4);
        if (run.size() == 4 && IsSequenceNum(run)) {
            seqNumber = run;
            break;
        }
    }
    if (seqNumber.isEmpty())
        seqNumber = s->SequenceNumber;
    // A reference to index.xml matches only leaves read from an index file, and one to
    // regional.xml only leaves from a regional file. Any other reference accepts every leaf with
    // the ID.
    const bool wantIndex = href.contains(QLatin1String("index.xml"));
    const bool wantRegional = !wantIndex && href.contains(QLatin1String("regional.xml"));

    const auto search = [&](const TSubmissionInfo* seq) -> TLeafInfo* {
        const auto per = index.Sequences.constFind(seq);
        if (per == index.Sequences.constEnd())
            return nullptr;
        // values() lists leaves in reading order, so among repeated IDs the earliest acceptable
        // leaf wins.
        for (TLeafInfo* leaf : per->ById.values(targetId)) {
            if (wantIndex && !leaf->OwnerFileName.contains(QLatin1String("index.xml")))
                continue;
            if (wantRegional && !leaf->OwnerFileName.contains(QLatin1String("regional.xml")))
                continue;
            return leaf;
        }
        return nullptr;
    };
    // With a single sequence open, only that sequence can answer, and only when its number is the
    // one asked for.
    if (BackboneInfoManager.BackboneType == btSubmission)
        return SubmissionInfo && SubmissionInfo->SequenceNumber == seqNumber ? search(SubmissionInfo) : nullptr;
    // Each listed sequence with the number is tried in list order; refused duplicates are not
    // listed and so are never searched.
    for (int i = 0; i < ApplicationInfo->GetSubmissionCount(); ++i) {
        const TSubmissionInfo* seq = ApplicationInfo->GetSubmissionByIndex(i);
        if (seq->SequenceNumber != seqNumber)
            continue;
        if (TLeafInfo* leaf = search(seq))
            return leaf;
    }
    return nullptr;
}

// True only when a higher-numbered sequence also lists the same cleaned file. The map is filled
// only for Japanese dossiers, so elsewhere the lookup yields an empty string and the result is
// false.
bool TDmParse::IsFileListedByLaterSequence(const TLeafInfo& leaf) const {
    if (!leaf.SubmInfo || leaf.url.trimmed().isEmpty())
        return false;
    const QString file = QDir::cleanPath(NormalizeContainerPath(leaf.url));
    return leafIndex().NewestSequenceByFile.value(file) > leaf.SubmInfo->SequenceNumber;
}
