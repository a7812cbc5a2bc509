// A link followed inside a document tab, and the hand-off of its file to the desktop, over a small
// dossier with a few traps: a file outside it, symbolic links leading out (to a file and to a
// folder), a script by name, a script by content, a file with an execute bit, a launcher.
// Whatever the target, nothing outside the dossier is opened or handed over, and nothing that
// would run is handed over.

#include "app/settings.h"
#include "docs/desktophandoff.h"
#include "docs/doclinks.h"
#include "docs/physicsfile.h"
#include "fuzzsupport.h"
#include "model/dmparse.h"
#include "model/model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <unistd.h>

namespace {


QString g_base;    // the scratch folder of this target, also the working folder
QString g_dossier; // the application folder, without a trailing '/'
QString g_realDossier;
TDmParse* g_parse = nullptr;
TSettings* g_settings = nullptr;
std::vector<TOwnedFileRecord>* g_openedFiles = nullptr;

bool insideDossier(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return !real.isEmpty() && real.startsWith(g_realDossier + QLatin1Char('/'));
}

void layOut() {
    g_base = fuzz::FreshFolder(QStringLiteral("links"));
    g_dossier = g_base + QStringLiteral("app");
    const QString seq = g_dossier + QStringLiteral("/0001/");
    fuzz::WriteFile(seq + QStringLiteral("index.xml"), "<ectd/>");
    fuzz::WriteFile(seq + QStringLiteral("m1/cover.pdf"), "%PDF-1.4\n%%EOF\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/letter.docx"), "PK");
    fuzz::WriteFile(seq + QStringLiteral("m1/notes.txt"), "plain notes\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/readme.txt"), "#!/bin/sh\necho hello\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/run.sh"), "echo hello\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/open.desktop"), "[Desktop Entry]\nExec=true\n");
    fuzz::WriteFile(seq + QStringLiteral("m1/data.xpt"), "HEADER");
    fuzz::WriteFile(seq + QStringLiteral("m1/tool"), "data");
    QFile::setPermissions(seq + QStringLiteral("m1/tool"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(seq + QStringLiteral("m1/folder.pdf"));
    fuzz::WriteFile(g_base + QStringLiteral("outside/secret.pdf"), "%PDF-1.4\n%%EOF\n");
    fuzz::WriteFile(g_base + QStringLiteral("outside/inner/deep.txt"), "deep\n");
    QFile::link(g_base + QStringLiteral("outside/secret.pdf"), seq + QStringLiteral("m1/link.pdf"));
    QFile::link(QStringLiteral("../../../outside/inner"), seq + QStringLiteral("m1/inner"));
    QFile::link(seq + QStringLiteral("m1/run.sh"), seq + QStringLiteral("m1/shown.txt"));
    QFile::link(seq + QStringLiteral("m1/notes.txt"), seq + QStringLiteral("m1/alias.txt"));
    g_realDossier = QFileInfo(g_dossier).canonicalFilePath();

    static TDmParse parse;
    parse.BackboneInfoManager.BackboneType = btApplication;
    parse.BackboneInfoManager.BackbonePath = g_dossier;
    auto info = std::make_unique<TBackboneInfo>();
    info->BackboneRootUrl = seq;
    info->BackboneUrl = seq + QStringLiteral("index.xml");
    TBackboneInfo* location = parse.BackboneInfoManager.AddToBackboneInfoList(std::move(info));
    auto sequence = std::make_unique<TSubmissionInfo>();
    sequence->BackboneInfo = location;
    sequence->SequenceNumber = QStringLiteral("0001");
    sequence->Region = QStringLiteral("us");
    TSubmissionInfo* q = parse.ApplicationInfo->AddToSubmissionList(sequence);
    for (const char* name : {"m1/cover.pdf", "m1/notes.txt", "m1/link.pdf"}) {
        auto leaf = std::make_unique<TLeafInfo>();
        leaf->ID = QString::fromLatin1(name);
        leaf->title = QString::fromLatin1(name);
        leaf->operation = QStringLiteral("new");
        leaf->xlink_href = QString::fromLatin1(name);
        leaf->url = seq + QString::fromLatin1(name);
        leaf->containerFile = location->BackboneUrl;
        leaf->SubmInfo = q;
        TLeafInfo* adopted = q->AdoptLeaf(std::move(leaf));
        q->AddItemNodeInfo(ntLeaf, nullptr)->LeafInfo = adopted;
    }
    g_parse = &parse;
    // The working folder holds the dossier and the folder beside it: relative names find both.
    if (::chdir(QFile::encodeName(g_base).constData()) != 0)
        std::abort();
    if (g_parse->DossierFolder() != g_realDossier)
        std::abort(); // the fixture is not what the checks below assume
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Init(argc, argv);
    static TSettings settings;
    g_settings = &settings;
    layOut();
    static std::vector<TOwnedFileRecord> opened;
    opened.push_back(MakePhysicsFileRecord(g_dossier + QStringLiteral("/0001/m1/notes.txt")));
    g_openedFiles = &opened;
    return 0;
}

// First byte: bits 0-1 the tab setting ("0", "1", "2", "3"), bit 2 a first load, bits 3-5 what is
// put before the rest (nothing, the sequence folder, a "file://" address of it, the folder beside
// the dossier, "file:" alone). The rest is the target as UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 2048)
        return 0;
    const uint8_t flags = data[0];
    const QString setting = QString::number(flags & 3);
    const bool firstLoad = (flags & 4) != 0;
    QString target = QString::fromUtf8(fuzz::Bytes(data + 1, size - 1));
    const QString seq = g_dossier + QStringLiteral("/0001/");
    switch ((flags >> 3) & 7) {
    case 1: target = seq + target; break;
    case 2: target = QStringLiteral("file://") + seq + target; break;
    case 3: target = g_base + target; break;
    case 4: target = QStringLiteral("file:") + target; break;
    default: break;
    }

    std::vector<const TItemNodeInfo*> opened;
    for (const TOwnedFileRecord& r : *g_openedFiles)
        opened.push_back(r.Node.get());
    const TLinkDecision d = DecideLink(target, firstLoad, setting, *g_settings, opened, g_parse);
    if (target.startsWith(QLatin1String("javascript:"), Qt::CaseInsensitive)) {
        FUZZ_CHECK(d.Action == TLinkAction::AllowJavascript);
    } else if (firstLoad) {
        FUZZ_CHECK(d.Action == TLinkAction::AllowFirstLoad);
    } else {
        switch (d.Action) {
        case TLinkAction::OpenWithSystem:
        case TLinkAction::ActivateTab:
        case TLinkAction::OpenInOtherTab:
        case TLinkAction::NavigateInPlace:
            // Whatever is opened is a file of the dossier, symbolic links followed.
            FUZZ_CHECK(QFileInfo(d.Target).isFile());
            FUZZ_CHECK(insideDossier(d.Target));
            break;
        case TLinkAction::RefuseOutside:
            // A relative name may be refused whatever it names; an absolute one only when outside.
            FUZZ_CHECK(!QFileInfo(d.Target).isAbsolute() || !insideDossier(d.Target));
            FUZZ_CHECK(!d.MessageKey.isEmpty());
            break;
        case TLinkAction::WarnMissing:
            FUZZ_CHECK(!QFileInfo(d.Target).isFile());
            break;
        default:
            FUZZ_CHECK(false); // script addresses and first loads are handled above
        }
        if (d.Action == TLinkAction::ActivateTab)
            FUZZ_CHECK(d.TabIndex >= 0 && size_t(d.TabIndex) < opened.size());
        if (d.Leaf) {
            FUZZ_CHECK(d.Leaf->LeafInfo != nullptr);
            FUZZ_CHECK(QFileInfo(d.Leaf->LeafInfo->url).canonicalFilePath() == QFileInfo(d.Target).canonicalFilePath());
        }
    }

    // The hand-off of the same file: only plain, inert files of the dossier go to the desktop.
    const QString path = d.Target;
    for (const QString& folder : {g_parse->DossierFolder(), QString()}) {
        const THandOffDecision h = DecideDesktopHandOff(path, folder);
        FUZZ_CHECK(h.Path == path);
        if (h.Action == THandOffAction::OpenWithDesktop) {
            FUZZ_CHECK(!folder.isEmpty());
            FUZZ_CHECK(h.Refusal == THandOffRefusal::None && h.Reason.isEmpty());
            const QFileInfo info(path);
            FUZZ_CHECK(info.isFile() && insideDossier(path));
            FUZZ_CHECK(!info.isExecutable());
            FUZZ_CHECK(!HasRunnableExtension(path) && !HasRunnableExtension(info.canonicalFilePath()));
            QFile f(path);
            FUZZ_CHECK(f.open(QIODevice::ReadOnly));
            const QByteArray head = f.read(64);
            FUZZ_CHECK(!head.startsWith("#!") && !head.contains("[Desktop Entry]"));
        } else {
            FUZZ_CHECK(h.Refusal != THandOffRefusal::None && !h.Reason.isEmpty());
        }
    }

    // The runnable endings are matched in any case of their ASCII letters.
    QString flipped = target;
    for (QChar& c : flipped)
        if (c.unicode() < 128)
            c = c.isUpper() ? c.toLower() : c.toUpper();
    FUZZ_CHECK(HasRunnableExtension(target) == HasRunnableExtension(flipped));
    return 0;
}
