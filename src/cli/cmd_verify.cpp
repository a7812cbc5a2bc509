// quellon-cli verify DIR [--json] [--jobs N]: verifies the MD5 checksums of every leaf and both
// backbone files of every sequence, as the viewer's verification of the whole dossier does.

#include "cli/commands.h"
#include "model/dmparse.h"
#include "verify/collectleaves.h"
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

// Prints the usage text on stderr and returns 64, the exit code every argument error of this
// command ends with.
int usage() {
    std::fputs(kUsage, stderr);
    return 64;
}

QString orDash(const QString& s) {
    return s.isEmpty() ? QStringLiteral("-") : s;
}

// A backbone file entry is named by its title and a leaf by its ID. The failure lines and the text
// rows use this name, while the JSON object carries both fields.
QString entryName(const TLeafInfo* e) {
    return e->ChecksumVerifyItem == cviBackboneFile ? e->title : e->ID;
}

// Builds one JSON object per listed entry. The sequence is empty when the entry has no SubmInfo,
// and "reason" is only added when the note records a failure.
QJsonObject toJson(const TLeafInfo* e, const TVerifyNote& note) {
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
    if (note.Failure != vfNone)
        o.insert(QStringLiteral("reason"), GetVerifyFailureText(note));
    return o;
}

} // namespace

int RunVerify(const QStringList& args) {
    QString dir;
    bool json = false;
    bool timing = false;
    int jobs = 1;
    // --json and --timing are plain flags. "--jobs N" and "--jobs=N" both fill jobsText and fall
    // through to the shared range check below. Any other "--" option, or a second positional
    // argument, ends with the usage text.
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
            // "--jobs" given as the last argument has no value, so it is a usage error.
            if (++i >= args.size())
                return usage();
            jobsText = args.at(i);
        } else if (a.startsWith(QLatin1String("--jobs="))) {
            // mid(7) skips the seven characters of "--jobs=", so "--jobs=8" yields "8".
            jobsText = a.mid(7);
        } else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            return usage();
        } else {
            dir = a;
            continue;
        }
        bool ok = false;
        jobs = jobsText.toInt(&ok);
        // Text that is not a number, such as "--jobs=x", or a value outside 1..256, such as
        // "--jobs 0", ends with exit 64 and its own message.
        if (!ok || jobs < 1 || jobs > 256) {
            std::fprintf(stderr, "quellon-cli: --jobs takes a number from 1 to 256\n");
            return 64;
        }
    }
    // A missing DIR prints the usage text; a DIR that is not a folder exits 2.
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
    // A dossier whose every backbone is unreadable still has something to report: those failures.
    if (dm.OpenDossier(folder) == btNeeS || dm.BackboneInfoManager.GetBackboneInfoCount() == 0) {
        std::fprintf(stderr, "quellon-cli: no eCTD sequence to verify in %s\n", qPrintable(folder));
        return 2;
    }
    // The clock keeps running. openNs is the time up to here, listNs is the difference after
    // collecting, and the verify time is whatever remains at the end.
    openNs = clock.nsecsElapsed();
    TVerifyList list;
    // The submissions are sorted by sequence before the verify list is collected from them.
    dm.ApplicationInfo->SortSubmissions(stSequence);
    CollectDossierToVerify(*dm.ApplicationInfo, dm.BackboneInfoManager, list);
    listNs = clock.nsecsElapsed() - openNs;

    // The counts cover what the report window lists: "delete" leaves name no file and are left out.
    int counts[cvsVerifiedFailed + 1] = {};
    int listed = 0;
    QJsonArray rows;
    QStringList reasons; // failures with a reason, named before the counts
    // The callback gets an index into the list. Entries that the report would not list are dropped
    // before anything is counted or printed.
    VerifyListInParallel(list, jobs, [&](int index) {
        const TLeafInfo* e = list.At(index);
        if (!IsListedInReport(e))
            return;
        ++listed;
        ++counts[e->ChecksumVerifyStatus];
        const TVerifyNote note = list.Note(e);
        // Each entry whose note holds a failure adds a line "failed: SEQ NAME: reason (url)", with
        // "-" for empty fields. These lines are printed together, ahead of the summary.
        if (note.Failure != vfNone)
            reasons << QStringLiteral("failed: ") % orDash(e->SubmInfo ? e->SubmInfo->SequenceNumber : QString()) %
                           u' ' % orDash(entryName(e)) % QStringLiteral(": ") % GetVerifyFailureText(note) %
                           QStringLiteral(" (") % orDash(e->url) % QStringLiteral(")\n");
        // With --json the rows are only gathered and printed as one array at the end. Otherwise
        // each entry is written to stdout straight away.
        if (json) {
            rows.append(toJson(e, note));
            return;
        }
        // Six tab-separated columns: sequence, name, status, stated checksum, actual checksum and
        // url. TabField keeps stray tabs or line breaks in the text fields from shifting the
        // columns.
        const QByteArray line =
            (TabField(orDash(e->SubmInfo ? e->SubmInfo->SequenceNumber : QString())) % u'\t' %
             TabField(orDash(entryName(e))) % u'\t' % GetVerifyStatusName(e->ChecksumVerifyStatus) % u'\t' %
             TabField(orDash(e->checksum)) % u'\t' % TabField(orDash(e->ActualChecksum)) % u'\t' %
             TabField(orDash(e->url)) % u'\n')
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
    const QByteArray summaryText = (reasons.join(QString()) + summary).toLocal8Bit();
    // In JSON mode stdout carries only the JSON array, and the failure lines and the summary go to
    // stderr. In text mode both follow the rows on stdout.
    if (json) {
        std::fputs(QJsonDocument(rows).toJson(QJsonDocument::Indented).constData(), stdout);
        std::fputs(summaryText.constData(), stderr);
    } else {
        std::fputs(summaryText.constData(), stdout);
    }
    // Exits 0 only when every listed entry verified. For example, 10 listed with 9 verified and 1
    // file not found exits 1; nothing listed exits 0.
    return counts[cvsVerifiedSucc] == listed ? 0 : 1;
}
