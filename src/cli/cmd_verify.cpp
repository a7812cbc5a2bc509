// quellon-cli verify DIR [--json] [--jobs N]: verifies the MD5 checksums of every leaf and both
// backbone files of every sequence, as the viewer's verification of the whole dossier does.

#include "cli/commands.h"
#include "model/dmparse.h"
#include "verify/parallelverify.h"
#include "verify/verifylist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringBuilder>
#include <cstdio>

namespace {

const char* const kUsage = "Usage: quellon-cli verify DIR [--json] [--jobs N] [--timing]\n"
                            "  --timing  print the time of each phase (open, list, verify) on stderr\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 64;
}

// Oldest sequence first; in each, its backbone files, then its leaves in reading order.
void collectDossier(TApplicationInfo& app, TVerifyList& list) {
    app.SortSubmissions(stSequence);
    int leaves = 0;
    for (int i = 0; i < app.GetSubmissionCount(); ++i)
        leaves += int(app.GetSubmissionByIndex(i)->ItemNodeInfoList.size());
    list.Reserve(leaves + 2 * app.GetSubmissionCount());
    for (int i = app.GetSubmissionCount() - 1; i >= 0; --i) {
        TSubmissionInfo* sequence = app.GetSubmissionByIndex(i);
        AddBackboneFilesToVerifyList(sequence, list);
        for (const auto& record : sequence->ItemNodeInfoList)
            if (record->NodeType == ntLeaf && record->LeafInfo)
                AddLeafToVerifyList(record->LeafInfo, list);
    }
}

QString orDash(const QString& s) {
    return s.isEmpty() ? QStringLiteral("-") : s;
}

QString entryName(const TLeafInfo* e) {
    return e->ChecksumVerifyItem == cviBackboneFile ? e->title : e->ID;
}

QJsonObject toJson(const TLeafInfo* e) {
    QJsonObject o;
    o.insert(QStringLiteral("sequence"), e->SubmInfo ? e->SubmInfo->SequenceNumber : QString());
    o.insert(QStringLiteral("id"), e->ID);
    o.insert(QStringLiteral("title"), e->title);
    o.insert(QStringLiteral("url"), e->url);
    o.insert(QStringLiteral("item"),
             e->ChecksumVerifyItem == cviBackboneFile ? QStringLiteral("backbone") : QStringLiteral("leaf"));
    o.insert(QStringLiteral("stated"), e->checksum);
    o.insert(QStringLiteral("actual"), e->ActualChecksum);
    o.insert(QStringLiteral("status"), GetVerifyStatusName(e->ChecksumVerifyStatus));
    return o;
}

} // namespace

int RunVerify(const QStringList& args) {
    QString dir;
    bool json = false;
    bool timing = false;
    int jobs = 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        QString jobsText;
        if (a == QLatin1String("--json")) {
            json = true;
            continue;
        }
        if (a == QLatin1String("--timing")) {
            timing = true;
            continue;
        }
        if (a == QLatin1String("--jobs")) {
            if (++i >= args.size())
                return usage();
            jobsText = args.at(i);
        } else if (a.startsWith(QLatin1String("--jobs="))) {
            jobsText = a.mid(7);
        } else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            return usage();
        } else {
            dir = a;
            continue;
        }
        bool ok = false;
        jobs = jobsText.toInt(&ok);
        if (!ok || jobs < 1 || jobs > 256) {
            std::fprintf(stderr, "quellon-cli: --jobs takes a number from 1 to 256\n");
            return 64;
        }
    }
    if (dir.isEmpty())
        return usage();
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "quellon-cli: folder not found: %s\n", qPrintable(dir));
        return 2;
    }
    const QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());

    // Phase times let the benchmark compare the hashing with md5sum apart from reading the XML.
    QElapsedTimer clock;
    clock.start();
    qint64 openNs = 0, listNs = 0;
    TDmParse dm;
    if (dm.OpenDossier(folder) == btNeeS || dm.ApplicationInfo->GetSubmissionCount() == 0) {
        std::fprintf(stderr, "quellon-cli: no eCTD sequence to verify in %s\n", qPrintable(folder));
        return 2;
    }
    openNs = clock.nsecsElapsed();
    TVerifyList list;
    collectDossier(*dm.ApplicationInfo, list);
    listNs = clock.nsecsElapsed() - openNs;

    // The counts cover what the report window lists: "delete" leaves name no file and are left out.
    int counts[cvsVerifiedFailed + 1] = {};
    int listed = 0;
    QJsonArray rows;
    VerifyListInParallel(list, jobs, [&](int index) {
        const TLeafInfo* e = list.At(index);
        if (!IsListedInReport(e))
            return;
        ++listed;
        ++counts[e->ChecksumVerifyStatus];
        if (json) {
            rows.append(toJson(e));
            return;
        }
        const QByteArray line =
            (orDash(e->SubmInfo ? e->SubmInfo->SequenceNumber : QString()) % u'\t' % orDash(entryName(e)) % u'\t' %
             GetVerifyStatusName(e->ChecksumVerifyStatus) % u'\t' % orDash(e->checksum) % u'\t' %
             orDash(e->ActualChecksum) % u'\t' % orDash(e->url) % u'\n')
                .toLocal8Bit();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    });

    if (timing)
        std::fprintf(stderr, "timing: open %.6f s, list %.6f s, verify %.6f s\n", double(openNs) / 1e9,
                     double(listNs) / 1e9, double(clock.nsecsElapsed() - openNs - listNs) / 1e9);
    const QString summary = QStringLiteral("%1 entries: %2 verified, %3 failed, %4 file not found, %5 empty path, "
                                           "%6 not verified\n")
                                .arg(listed)
                                .arg(counts[cvsVerifiedSucc])
                                .arg(counts[cvsVerifiedFailed])
                                .arg(counts[cvsFileNotFound])
                                .arg(counts[cvsEmptyUrl])
                                .arg(counts[cvsUnverified]);
    if (json) {
        std::fputs(QJsonDocument(rows).toJson(QJsonDocument::Indented).constData(), stdout);
        std::fputs(summary.toLocal8Bit().constData(), stderr);
    } else {
        std::fputs(summary.toLocal8Bit().constData(), stdout);
    }
    return counts[cvsVerifiedSucc] == listed ? 0 : 1;
}
