// Opening a folder: what it holds, which sequences it has, reading them, caption and date range.

#include "app/langmodule.h"
#include "app/log.h"
#include "app/writetarget.h"
#include "app/xmlutil.h"
#include "model/backboneload_p.h"
#include "model/displaylookup.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "regional/admintypes.h"
#include "regional/captions.h"

#include <QDir>
#include <QFileInfo>
#include <future>
#include <system_error>

void UpdateReopenList(QStringList& reopenList, const QString& path) {
    reopenList.removeAll(path);
    reopenList.prepend(path);
    while (reopenList.size() > kReopenListMax)
        reopenList.removeLast();
}

namespace {

std::future<std::unique_ptr<TSequenceDocs>> parseAhead(const TBackboneInfo* info, bool validate, TDtdCache* dtds,
                                                       std::unique_ptr<TSequenceDocs> done) {
    try {
        return std::async(std::launch::async, [info, validate, dtds, done = std::move(done)]() mutable {
            done.reset();
            return std::make_unique<TSequenceDocs>(LoadSequenceDocs(*info, validate, dtds));
        });
    } catch (const std::system_error&) {
        // No thread to be had: parse here and now.
        std::promise<std::unique_ptr<TSequenceDocs>> ready;
        ready.set_value(std::make_unique<TSequenceDocs>(LoadSequenceDocs(*info, validate, dtds)));
        return ready.get_future();
    }
}

std::unique_ptr<TSequenceDocs> takeParsed(std::future<std::unique_ptr<TSequenceDocs>>& pending,
                                          const TBackboneInfo& info, bool validate, TDtdCache* dtds) {
    try {
        if (pending.valid())
            if (std::unique_ptr<TSequenceDocs> docs = pending.get())
                return docs;
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Error message: ") + QString::fromUtf8(e.what()));
    }
    return std::make_unique<TSequenceDocs>(LoadSequenceDocs(info, validate, dtds));
}

// The absolute form of a folder without "." or ".." steps: references are resolved by text, and
// dropping "./" from a resolved path must not touch the folder's own name.
QString cleanFolder(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.isEmpty() ? p : QDir::cleanPath(QFileInfo(p).absoluteFilePath());
}

QString withSlash(const QString& path) {
    QString p = cleanFolder(path);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// Subfolders in name order: the order the sequences are read in decides which of two folders with
// the same sequence number is kept, so it must not depend on the file system's listing order.
QStringList subfolders(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

// Last path component of a folder path ending with '/'.
QString folderName(const QString& folderWithSlash) {
    QString p = folderWithSlash;
    p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? p : p.mid(slash + 1);
}

} // namespace

TBackboneType TDmParse::DetectBackboneType(const QString& folder) {
    const QString root = withSlash(folder);
    if (QFileInfo(root + QStringLiteral("index.xml")).isFile())
        return btSubmission;
    for (const QString& name : subfolders(root))
        if (QFileInfo(root + name + QStringLiteral("/index.xml")).isFile())
            return btApplication;
    return btNeeS;
}

TBackboneType TDmParse::OpenDossier(const QString& folder) {
    const TBackboneType type = DetectBackboneType(folder);
    BackboneInfoManager.BackboneType = type;
    BackboneInfoManager.BackbonePath = cleanFolder(folder);
    // DTDs and their modules are read from inside the dossier only; a single sequence finds the
    // application's shared DTDs beside it.
    const QString opened = QFileInfo(folder).absoluteFilePath();
    QStringList dtdFolders{opened};
    if (type == btSubmission)
        dtdFolders.append(QFileInfo(opened).absolutePath());
    qx::setDossierFolders(dtdFolders);
    // Nothing the program writes may land in the folder now open.
    SetOpenedDossierFolders(this, {opened});
    if (type == btNeeS) {
        // A NeeS folder has no backbones; nothing of the previous dossier stays.
        BackboneInfoManager.ClearBackboneInfoList();
        ApplicationInfo->ClearSubmissionList();
        m_refusedSubmissions.clear();
        SubmissionInfo = m_emptySubmission.get();
        return type;
    }
    FillBackboneInfoList(folder);
    return type;
}

void TDmParse::FillBackboneInfoList(const QString& rootPath) {
    const QString root = withSlash(rootPath);
    TBackboneInfoManager& m = BackboneInfoManager;
    m.ClearBackboneInfoList();

    if (m.BackboneType == btSubmission) {
        auto info = std::make_unique<TBackboneInfo>();
        info->BackboneUrl = root + QStringLiteral("index.xml");
        info->BackboneRootUrl = root;
        info->seqFolderName = folderName(root);
        m.SingleBackboneInfo = m.AddToBackboneInfoList(std::move(info));
    }

    ApplicationInfo->AppFolderName = folderName(root);
    ApplicationInfo->PhysicalFolderName = ApplicationInfo->AppFolderName;

    if (m.BackboneType == btApplication) {
        for (const QString& name : subfolders(root)) {
            const QString indexFile = root + name + QStringLiteral("/index.xml");
            if (QFileInfo(indexFile).isFile()) {
                auto info = std::make_unique<TBackboneInfo>();
                info->seqFolderName = name;
                info->BackboneUrl = indexFile;
                info->BackboneRootUrl = root + name + QLatin1Char('/');
                m.AddToBackboneInfoList(std::move(info));
            } else {
                addOpenWarning(DmLang().GetCommonStr(QStringLiteral("log.index.xml.not.exist")) + QLatin1Char('\r') +
                               root + name);
            }
        }
    }
    BuildInternalAppInfo();
}

void TDmParse::BuildInternalAppInfo() {
    ParseTitleList();
    ApplicationInfo->ClearSubmissionList();
    SubmissionInfo = m_emptySubmission.get();
    m_refusedSubmissions.clear();
    m_leafAttrSkipBuilt = false;
    m_pool.Map.clear();
    ForgetCurrentViewDocuments();

    TSubmissionInfo* first = nullptr;
    TSubmissionInfo* last = nullptr; // the sequence of the last location, when it gave one
    const int count = BackboneInfoManager.GetBackboneInfoCount();
    const bool validate = showWarningInfo();
    // The next sequence is parsed on a worker while this one is read. Besides the overlap, this keeps
    // the short-lived documents in the worker's heap apart from the long-lived model, so freeing a
    // document leaves no holes between model objects.
    TDtdCache dtds; // declared before the future: a parse still running when this returns ends first
    std::future<std::unique_ptr<TSequenceDocs>> pending;
    std::unique_ptr<TSequenceDocs> done; // documents already read, freed on the worker's side
    if (count > 0)
        pending = parseAhead(BackboneInfoManager.GetBackboneInfoByIndex(0), validate, &dtds, nullptr);
    for (int i = 0; i < count; ++i) {
        if (ProcessPendingEvents)
            ProcessPendingEvents();
        TBackboneInfo* info = BackboneInfoManager.GetBackboneInfoByIndex(i);
        std::unique_ptr<TSequenceDocs> docs = takeParsed(pending, *info, validate, &dtds);
        if (i + 1 < count)
            pending = parseAhead(BackboneInfoManager.GetBackboneInfoByIndex(i + 1), validate, &dtds, std::move(done));
        std::unique_ptr<TSubmissionInfo> q = readSequence(info, *docs);
        info->LeftOutAsDuplicate = false;
        done = std::move(docs);
        last = q.get();
        if (!q)
            continue;
        if (!first)
            first = q.get();
        SubmissionInfo = q.get();
        q->InProcessType = info->InProcessType;
        ApplicationInfo->Region = q->Region;
        if (!ApplicationInfo->AddToSubmissionList(q)) {
            // A second folder of a listed sequence number: it cannot stand beside the first in the
            // tree, so the user is told and verification lists it as left out.
            const TSubmissionInfo* kept = ApplicationInfo->GetSubmissionBySequenceNum(q->SequenceNumber);
            const QString keptFolder =
                kept && kept->BackboneInfo ? kept->BackboneInfo->seqFolderName : q->SequenceNumber;
            info->LeftOutAsDuplicate = true;
            info->ReadError = FormatMessage(LangStrOr(QStringLiteral("msg.open.sequence.duplicate"),
                                                      QStringLiteral("The folder '%s' claims sequence %s, which "
                                                                     "the folder '%s' already holds; it is left out.")),
                                            {info->seqFolderName, q->SequenceNumber, keptFolder});
            addOpenWarning(info->ReadError);
            WriteLog(info->ReadError);
            m_refusedSubmissions.push_back(std::move(q));
        }
    }

    TApplicationInfo& app = *ApplicationInfo;
    const QString& region = app.Region;
    if (last) {
        const QString caption = BuildApplicationCaption(region, first, last);
        app.Caption = caption;
        app.AppFolderName = caption;
    }

    if (BackboneInfoManager.BackboneType == btApplication)
        app.SortSubmissions(stSequence);
    if (!app.AppFolderName.isEmpty()) {
        app.Caption = app.AppFolderName;
    } else {
        app.AppFolderName = app.PhysicalFolderName;
        app.Caption = app.PhysicalFolderName;
    }

    if (region != Regions::EU && region != Regions::CH && region != Regions::GC && region != Regions::ZA &&
        app.GetSubmissionCount() > 0) {
        const TSubmissionInfo* newest = app.GetSubmissionByIndex(0);
        const TSubmissionInfo* oldest = app.GetSubmissionByIndex(app.GetSubmissionCount() - 1);
        app.MaxSeqNum = newest->SequenceNumber;
        BackboneInfoManager.MinSubmissionDate = GetSubmissionDate(getFormattedSubmissionDate(oldest->SubmissionDate));
        BackboneInfoManager.MaxSubmissionDate = GetSubmissionDate(getFormattedSubmissionDate(newest->SubmissionDate));
    }
}

bool TDmParse::IsSequenceNum(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return text >= QLatin1String("0000") && text <= QLatin1String("9999");
}

QDateTime TDmParse::GetSubmissionDate(const QString& formattedDate) {
    if (formattedDate.isEmpty())
        return {};
    bool okYear = false, okMonth = false, okDay = false;
    const int year = formattedDate.mid(0, 4).toInt(&okYear);
    const int month = formattedDate.mid(5, 2).toInt(&okMonth);
    const int day = formattedDate.mid(8, 2).toInt(&okDay);
    const QDate date(year, month, day);
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return {};
    return QDateTime(date, QTime(0, 0));
}

bool TDmParse::CheckBackboneFile(const TBackboneInfo& info) {
    if (!QFileInfo(info.BackboneUrl).isFile()) {
        addOpenWarning(DmLang().GetCommonStr(QStringLiteral("log.index.xml.not.exist")) + QLatin1Char('\r') +
                       info.BackboneUrl);
        return false;
    }
    qx::ParseResult index = qx::parseFile(info.BackboneUrl);
    xmlNode* root = qx::root(index.doc.get());
    if (!root) {
        addOpenWarning(DmLang().GetCommonStr(QStringLiteral("msg.open.index.xml.failed")) + QLatin1Char('\r') +
                       info.BackboneUrl + QStringLiteral(". ") + index.error);
        return false;
    }
    TSubmissionInfo probe;
    TBackboneInfo location = info;
    probe.BackboneInfo = &location;
    const QString regionalPath = getModule1FileName(root, &probe);
    if (regionalPath.isEmpty())
        return true;
    if (QFileInfo(regionalPath).isFile()) {
        qx::ParseResult regional = qx::parseFile(regionalPath);
        if (!qx::root(regional.doc.get())) {
            addOpenWarning(DmLang().GetCommonStr(QStringLiteral("msg.open.regional.xml.failed")) + QLatin1Char('\r') +
                           regionalPath + QStringLiteral(". ") + regional.error);
            return false;
        }
        return true;
    }
    addOpenWarning(DmLang().GetCommonStr(QStringLiteral("log.regional.xml.not.exist")) + QLatin1Char('\r') +
                   regionalPath);
    return false;
}
