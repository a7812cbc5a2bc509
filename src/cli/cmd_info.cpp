// quellon-cli info DIR [--json]: opens DIR like the viewer and summarises what was read.

#include "app/langmodule.h"
#include "cli/commands.h"
#include "model/backbonerefs.h"
#include "model/dmparse.h"
#include "regional/admintypes.h"
#include "regional/captions.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Maps the backbone type to the name used in both outputs. btNone falls through to "none", and so
// does any value outside the listed cases.
const char* typeName(TBackboneType t) {
    switch (t) {
    case btApplication:
        return "application";
    case btSubmission:
        return "sequence";
    case btNeeS:
        return "nees";
    case btNone:
        break;
    }
    return "none";
}

// Warning entries carry CR or CR LF line breaks; a terminal and JSON readers want LF.
QString unixLines(QString s) {
    // CR LF is replaced first. Replacing lone CR first would turn each CR LF into two breaks:
    // "a\r\nb" would become "a\n\nb" instead of "a\nb".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Writes in the local 8-bit encoding and adds no line break, so every caller ends its text with
// \n.
void print(const QString& s) { std::fputs(s.toLocal8Bit().constData(), stdout); }

// The type code and date as the regional data give them; Taiwan keeps both in its own header.
QString submissionType(const TSubmissionInfo& s) {
    // For "tw" the sequence's TWSubmInfo is dereferenced, so it must be set on every Taiwan
    // sequence that reaches these helpers.
    return s.Region == QLatin1String("tw") ? s.TWSubmInfo->SubmType : s.SubmissionType;
}
QString submissionDate(const TSubmissionInfo& s) {
    return getFormattedSubmissionDate(s.Region == QLatin1String("tw") ? s.TWSubmInfo->SubmDate : s.SubmissionDate);
}

} // namespace

// Returns 64 on a usage error (an unknown option, a second folder or no folder) and 2 when the
// folder does not exist. Otherwise it returns 0 after printing plain text or, with --json, one
// indented JSON object.
int RunInfo(const QStringList& args) {
    QString dir;
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a.startsWith(QLatin1String("--")) || !dir.isEmpty()) {
            std::fprintf(stderr, "Usage: quellon-cli info DIR [--json]\n");
            return 64;
        } else {
            dir = a;
        }
    }
    if (dir.isEmpty()) {
        std::fprintf(stderr, "Usage: quellon-cli info DIR [--json]\n");
        return 64;
    }
    if (!QFileInfo(dir).isDir()) {
        std::fprintf(stderr, "quellon-cli: folder not found: %s\n", qPrintable(dir));
        return 2;
    }
    // The folder is made absolute and cleaned, so a NeeS caption is a real folder name: "." in
    // /data/x becomes /data/x, and its caption is "x".
    const QString folder = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());

    // The process ends right after printing: the model is left to the operating system instead of
    // being taken apart object by object. Held by a static so leak checkers see it as reachable.
    static TDmParse* const parse = new TDmParse;
    TDmParse& dm = *parse;
    // The language module reads this model's own user settings. English is chosen so that texts
    // made during opening come out the same whatever those settings hold.
    DmLang().SetSettings(&dm.UserSettings);
    DmLang().ChangeApplicationLanguage(QStringLiteral("en"));
    const TBackboneType type = dm.OpenDossier(folder);
    // ApplicationInfo is dereferenced whatever OpenDossier returned, so it must be set even for a
    // NeeS folder. Its fields are only read when the type is not NeeS.
    const TApplicationInfo& app = *dm.ApplicationInfo;

    QStringList warnings;
    // Blank warning entries are dropped. The rest keep their order, with their line breaks made
    // LF.
    for (const QString& w : dm.BrokenSubmissionsInfoList)
        if (!w.trimmed().isEmpty())
            warnings.append(unixLines(w));

    if (json) {
        QJsonObject root;
        root.insert(QStringLiteral("type"), QLatin1String(typeName(type)));
        QJsonArray sequences;
        // A NeeS folder gets an empty region, its folder name as caption and an empty sequences
        // array. The JSON object therefore has the same keys for every type.
        if (type != btNeeS) {
            root.insert(QStringLiteral("region"), app.Region);
            root.insert(QStringLiteral("caption"), app.Caption);
            for (int i = 0; i < app.GetSubmissionCount(); ++i) {
                const TSubmissionInfo* s = app.GetSubmissionByIndex(i);
                QJsonObject o;
                o.insert(QStringLiteral("number"), s->SequenceNumber);
                // A sequence without backbone info gets an empty folder name instead of being
                // dereferenced.
                o.insert(QStringLiteral("folder"), s->BackboneInfo ? s->BackboneInfo->seqFolderName : QString());
                o.insert(QStringLiteral("region"), s->Region);
                o.insert(QStringLiteral("dtd_version"), s->DTDVersion);
                o.insert(QStringLiteral("leaves"), s->LeafCount());
                o.insert(QStringLiteral("leaves_without_file_reference"), LeavesWithoutHrefCount(*s));
                o.insert(QStringLiteral("caption"), GetFormatSubmissionCaption(dm.UserSettings, *s));
                o.insert(QStringLiteral("submission_type"), submissionType(*s));
                o.insert(QStringLiteral("submission_date"), submissionDate(*s));
                o.insert(QStringLiteral("application_number"), s->ApplicationNumber);
                sequences.append(o);
            }
        } else {
            root.insert(QStringLiteral("region"), QString());
            root.insert(QStringLiteral("caption"), QFileInfo(folder).fileName());
        }
        root.insert(QStringLiteral("sequences"), sequences);
        root.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
        // toJson yields UTF-8 bytes, written straight to stdout. The plain-text path instead goes
        // through the local encoding.
        std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
        return 0;
    }

    print(QStringLiteral("Type:    %1\n").arg(QLatin1String(typeName(type))));
    if (type != btNeeS) {
        print(QStringLiteral("Region:  %1\n").arg(app.Region));
        print(QStringLiteral("Caption: %1\n").arg(app.Caption));
        print(QStringLiteral("Sequences: %1\n").arg(app.GetSubmissionCount()));
        for (int i = 0; i < app.GetSubmissionCount(); ++i) {
            const TSubmissionInfo* s = app.GetSubmissionByIndex(i);
            // The first arg fills %1 to %3 with strings. Each later arg then fills the lowest
            // placeholder left, so %4 gets the leaf count and %5 the DTD version.
            print(QStringLiteral("  %1\n      region %2  folder %3  leaves %4  dtd-version %5\n")
                      .arg(GetFormatSubmissionCaption(dm.UserSettings, *s), s->Region,
                           s->BackboneInfo ? s->BackboneInfo->seqFolderName : QString())
                      .arg(s->LeafCount())
                      .arg(s->DTDVersion));
            // The extra line appears only when some leaves lack a file reference; a count of zero
            // prints nothing.
            if (const int unlinked = LeavesWithoutHrefCount(*s))
                print(QStringLiteral("      leaves without file reference %1\n").arg(unlinked));
        }
    } else {
        print(QStringLiteral("Caption: %1\n").arg(QFileInfo(folder).fileName()));
    }
    if (!warnings.isEmpty()) {
        print(QStringLiteral("Warnings:\n"));
        // Warnings are numbered from 1, with each bracketed number on its own line above its text.
        for (int i = 0; i < warnings.size(); ++i)
            print(QStringLiteral("[%1]\n%2\n").arg(i + 1).arg(warnings.at(i)));
    }
    return 0;
}
