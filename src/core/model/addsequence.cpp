/*
 * Checks a folder holding an in-progress sequence against the open application and, when it is
 * accepted, registers its backbone and rebuilds the application. It also formats the open-warnings
 * list. AddInProcessSequence reads the candidate once through a throwaway TBackboneInfo and
 * compares it with the open sequences. It then frees the candidate and runs the caller's hook, and
 * only after that hands the backbone to the manager and rebuilds.
 */
#include "model/addsequence.h"

#include "model/dmparse.h"

#include <QFileInfo>

namespace {
// Backslashes become slashes and a trailing slash is added, so "a\b" gives "a/b/" and file names
// can be appended directly.
QString withSlash(QString p) {
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}
} // namespace

TAddSequenceVerdict AddInProcessSequence(TDmParse& parse, const QString& folder,
                                         const std::function<void()>& beforeRebuild) {
    const QString root = withSlash(folder);
    if (!QFileInfo(root + QStringLiteral("index.xml")).isFile())
        return TAddSequenceVerdict::NoIndex;

    auto probe = std::make_unique<TBackboneInfo>();
    probe->BackboneUrl = root + QStringLiteral("index.xml");
    probe->BackboneRootUrl = root;
    probe->InProcessType = iptInProcess;
    // The probe is read as a whole sequence only to learn its number and region; it is not yet in
    // the manager's list.
    parse.CheckBackboneFile(*probe);
    std::unique_ptr<TSubmissionInfo> candidate = parse.GetSubmissionInfoByBackboneInfo(probe.get());
    if (!candidate)
        return TAddSequenceVerdict::Unreadable;

    // The first same-numbered sequence refuses; before it, the first of another region does.
    TApplicationInfo& app = *parse.ApplicationInfo;
    for (int i = 0; i < app.GetSubmissionCount(); ++i) {
        const TSubmissionInfo* s = app.GetSubmissionByIndex(i);
        if (s->SequenceNumber == candidate->SequenceNumber)
            return TAddSequenceVerdict::Exists;
        if (s->Region != candidate->Region)
            return TAddSequenceVerdict::WrongRegion;
    }
    // The candidate's record points at probe, so it is freed before probe moves into the manager
    // and the application is rebuilt.
    candidate.reset();
    if (beforeRebuild)
        beforeRebuild();
    parse.BackboneInfoManager.AddToBackboneInfoList(std::move(probe));
    parse.BuildInternalAppInfo();
    return TAddSequenceVerdict::Accepted;
}

QString FormatOpenWarnings(const QStringList& entries) {
    QString text;
    int n = 0;
    // A blank entry is copied unnumbered, and every entry ends with CRLF. For {"a", "", "b"} the
    // text is "[1]\r\na\r\n\r\n[2]\r\nb\r\n".
    for (const QString& e : entries) {
        if (e.trimmed().isEmpty())
            text += e;
        else
            text += QStringLiteral("[%1]\r\n").arg(++n) + e;
        text += QStringLiteral("\r\n");
    }
    return text;
}
