// quellon-cli leaves DIR [--json]: every leaf of every sequence with its lifecycle status.

#include "app/langmodule.h"
#include "cli/commands.h"
#include "model/dmparse.h"
#include "model/lifecycle.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

namespace {

void print(const QString& s) { std::fputs(s.toLocal8Bit().constData(), stdout); }

// Prints the usage line to stderr and returns 64, the exit code this command uses for a usage
// error.
int usage() {
    std::fprintf(stderr, "Usage: quellon-cli leaves DIR [--json]\n");
    return 64;
}

} // namespace

// Returns 64 on bad arguments, 2 for a missing folder and 1 when the folder opens as NeeS.
// Otherwise it returns 0 after one row per leaf: tab-separated under a header line, or a JSON
// array with --json.
int RunLeaves(const QStringList& args) {
    QString dir;
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty())
            return usage();
        else
            dir = a;
    }
    if (dir.isEmpty())
        return usage();
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "quellon-cli: folder not found: %s\n", qPrintable(dir));
        return 2;
    }
    const QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());

    TDmParse dm;
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    const TBackboneType type = dm.OpenDossier(folder);
    if (type == btNeeS) {
        std::fprintf(stderr, "quellon-cli: %s holds no eCTD sequence\n", qPrintable(folder));
        return 1;
    }

    // Oldest sequence first, as the sequence tree lists them; leaves in reading order.
    std::vector<TSubmissionInfo*> sequences;
    for (int i = 0; i < dm.ApplicationInfo->GetSubmissionCount(); ++i)
        sequences.push_back(dm.ApplicationInfo->GetSubmissionByIndex(i));
    // Sequence numbers compare as text, ignoring case, so order follows the digits only when the
    // widths match: "10" sorts before "9", but "0009" before "0010". stable_sort keeps the
    // application's order among numbers that compare equal.
    std::stable_sort(sequences.begin(), sequences.end(), [](const TSubmissionInfo* a, const TSubmissionInfo* b) {
        return a->SequenceNumber.compare(b->SequenceNumber, Qt::CaseInsensitive) < 0;
    });

    QJsonArray rows;
    if (!json)
        print(QStringLiteral("sequence\tid\toperation\tmodified\tstatus\tstatus_text\ttitle\turl\n"));
    for (const TSubmissionInfo* s : sequences) {
        for (const auto& rec : s->ItemNodeInfoList) {
            // Only leaf nodes that carry leaf data give a row; every other node of the item list
            // is skipped.
            if (rec->NodeType != ntLeaf || !rec->LeafInfo)
                continue;
            TLeafInfo* leaf = rec->LeafInfo;
            // The status is computed per leaf and stored back in the leaf, so the model keeps it
            // after the command has printed.
            leaf->Status = dm.GetLeafLifecycleStatus(leaf);
            const QString statusText = TDmParse::GetLifecycleStatusText(leaf->Status);
            if (json) {
                QJsonObject o;
                o.insert(QStringLiteral("sequence"), s->SequenceNumber);
                o.insert(QStringLiteral("id"), leaf->ID);
                o.insert(QStringLiteral("operation"), leaf->operation);
                o.insert(QStringLiteral("modified"), leaf->modified_file);
                o.insert(QStringLiteral("status"), int(leaf->Status));
                o.insert(QStringLiteral("status_text"), statusText);
                o.insert(QStringLiteral("title"), leaf->title);
                o.insert(QStringLiteral("url"), leaf->url);
                rows.append(o);
            } else {
                // The status appears twice: its number, then its text in the next column. Every
                // cell passes through TabField before the join, while the header line does not.
                const QStringList cells{s->SequenceNumber, leaf->ID,          leaf->operation,
                                        leaf->modified_file, QString::number(leaf->Status), statusText,
                                        leaf->title,         leaf->url};
                QStringList cleaned;
                for (const QString& c : cells)
                    cleaned.append(TabField(c));
                print(cleaned.join(QLatin1Char('\t')) + QLatin1Char('\n'));
            }
        }
    }
    // The JSON array is printed once, after all sequences. With no leaves it is empty, and the
    // plain output then holds only the header.
    if (json)
        std::fputs(QJsonDocument(rows).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}
