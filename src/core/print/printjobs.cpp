/*
 * Keeps the rows of the print list and sends files to a printer through the lp command. A dossier
 * folder is set first; rows are added from tree leaves, one per distinct file path.
 * ComputePageCounts then fills the Pages column, but only after the list has changed. Sorting,
 * removal and the totals line all work on the row vector in place. TPrintSender runs lp once per
 * file and collects a failure record for each file that could not be queued.
 */
#include "print/printjobs.h"

#include "bookmarks/bookmarks.h"
#include "docs/doctabs.h"
#include "model/dmparse.h"
#include "model/model.h"
#include "nav/display.h"
#include "nav/virtualtree.h"
#include "print/pagecount.h"
#include "reports/listexport.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <set>

namespace {

// Each lp run gets one minute before it is killed and reported as not finished.
constexpr int kLpTimeoutMs = 60000;

} // namespace

void TPrintList::SetDossier(const TDmParse* parse, const QString& folder) {
    // Rows are kept when only the parse changes for the same folder; a different folder starts an
    // empty list.
    if (folder != m_folder)
        m_rows.clear();
    m_parse = parse;
    m_folder = folder;
}

bool TPrintList::AddNode(const TItemNodeInfo& node) {
    if (node.NodeType != ntLeaf && node.NodeType != ntSTFLeaf)
        return false;
    TLeafInfo* leaf = DocumentLeafOf(node);
    // Only existing regular files: lp would wait forever on a pipe somebody put in a dossier.
    if (!leaf || leaf->url.isEmpty() || !QFileInfo(leaf->url).isFile())
        return false;
    const QString path = leaf->url.trimmed();
    // Paths are compared trimmed on both sides, so the same file with stray whitespace is not
    // added twice; the stored FileLocation stays untrimmed.
    if (std::any_of(m_rows.begin(), m_rows.end(), [&](const auto& row) { return row.FileLocation.trimmed() == path; }))
        return false;
    TPrintJobRow row;
    row.SequenceNumber = leaf->SubmInfo ? leaf->SubmInfo->SequenceNumber : QString();
    row.Title = leaf->title;
    row.FileLocation = leaf->url;
    row.FileSize = FormatFileSize(leaf->url);
    row.ImageIndex = GetImageIndex(leaf->url);
    row.Status = TDmParse::GetLifecycleStatusText(RefreshDocumentStatus(m_parse, *leaf));
    m_rows.push_back(std::move(row));
    // Setting this flag makes the next ComputePageCounts recount every row.
    m_listChanged = true;
    return true;
}

int TPrintList::AddBranch(TVirtualTree& tree, TVirtualNode* node) {
    if (!node)
        return 0;
    // InitChildren runs the tree's lazy filling first, so an unexpanded folder still contributes
    // its documents.
    tree.InitChildren(node);
    if (node->ChildCount() == 0)
        return AddNode(node->Data()) ? 1 : 0;
    // An ntLeaf that has children (for example, a document with its versions below it) is added
    // itself, before its visible children; an ntSTFLeaf with children is not.
    int added = node->Data().NodeType == ntLeaf && AddNode(node->Data()) ? 1 : 0;
    // The loop walks a copy of the child list, so changes to the node's children made by the lazy
    // filling cannot invalidate the iteration.
    for (TVirtualNode* child : std::vector<TVirtualNode*>(node->Children())) {
        // What the view hides (the versions a current document replaced, what a filter hides) is
        // not part of what the user chose.
        if (!child->IsVisible())
            continue;
        tree.InitChildren(child);
        if (child->ChildCount() > 0)
            added += AddBranch(tree, child);
        else
            added += AddNode(child->Data()) ? 1 : 0;
    }
    return added;
}

void TPrintList::ComputePageCounts(const QString& officeProgram, const std::function<void(int, int)>& progress) {
    if (!m_listChanged)
        return;
    // The destructor clears m_listChanged on every way out of this function, including an
    // exception thrown by a callback.
    struct TClearFlag {
        bool& flag;
        ~TClearFlag() { flag = false; }
    } clear{m_listChanged};
    const int total = RowCount();
    for (int i = 0; i < total; ++i) {
        if (progress)
            progress(i, total);
        TPrintJobRow& row = m_rows[size_t(i)];
        // The same (i, total) progress call is passed in as keepAlive, so a long .doc conversion
        // keeps reporting the current row.
        row.Pages = PageCountText(row.FileLocation, officeProgram,
                                  progress ? [&] { progress(i, total); } : std::function<void()>());
    }
}

void TPrintList::Remove(const std::vector<int>& indices) {
    // Putting the indices in a set ignores duplicates; indices outside the row range match
    // nothing. The kept rows keep their order. Example: rows 0..3 with indices {2, 0, 2} leaves
    // old rows 1 and 3.
    const std::set<int> gone(indices.begin(), indices.end());
    std::vector<TPrintJobRow> kept;
    kept.reserve(m_rows.size());
    for (int i = 0; i < RowCount(); ++i)
        if (!gone.count(i))
            kept.push_back(std::move(m_rows[size_t(i)]));
    m_rows = std::move(kept);
}

QStringList PrintRowTexts(const TPrintJobRow& row) {
    // The empty first text fills the leading column; the other six follow the row fields in column
    // order.
    return {QString(), row.SequenceNumber, row.Title, row.FileLocation, row.FileSize, row.Pages, row.Status};
}

void TPrintList::Sort(int column, bool ascending) {
    auto asRow = [](const TPrintJobRow& r) {
        QStringList texts = PrintRowTexts(r);
        // The first text becomes the TRow's first member and the remaining six become the rest,
        // matching the column numbering CompareListItemsByColumn expects.
        return TListViewData::TRow{texts.takeFirst(), texts};
    };
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TPrintJobRow& a, const TPrintJobRow& b) {
        // The rows are rebuilt as text for every comparison. The stable sort keeps rows that
        // compare equal in their current order.
        return CompareListItemsByColumn(asRow(a), asRow(b), column, ascending) < 0;
    });
}

int TPrintList::CountedFiles() const {
    // Only .pdf, .doc and .docx rows get a non-empty Pages value, so other files, and rows counted
    // before ComputePageCounts ran, are left out.
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return !r.Pages.trimmed().isEmpty(); }));
}

int TPrintList::PageSum() const {
    int sum = 0;
    for (const TPrintJobRow& r : m_rows)
        sum += r.Pages.trimmed().toInt();
    return sum;
}

QString TPrintList::TotalsText(const QString& filesLabel, const QString& pagesLabel) const {
    // For example, labels "Files:" and "Pages:" with 3 counted files and 17 pages give "Files: 3",
    // twelve spaces, then "Pages: 17".
    return filesLabel + QLatin1Char(' ') + QString::number(CountedFiles()) + QString(12, QLatin1Char(' ')) +
           pagesLabel + QLatin1Char(' ') + QString::number(PageSum());
}

// ---- sending ----

QString FindLpProgram() {
    // The result is empty when lp is not on the PATH; Send then fails every file.
    return QStandardPaths::findExecutable(QStringLiteral("lp"));
}

QStringList LpArguments(const QString& printer, const QString& file) {
    QStringList args;
    // Without a printer name, no -d is passed and lp uses its default destination. Example:
    // printer "office" and file "a.pdf" give "-d office /full/path/a.pdf".
    if (!printer.isEmpty())
        args << QStringLiteral("-d") << printer;
    args << QFileInfo(file).absoluteFilePath();
    return args;
}

std::vector<TPrintFailure> TPrintSender::Send(const QStringList& files, const QString& printer,
                                              const std::function<void(int, int)>& progress) {
    // The given printer is used only for this call; the earlier m_current is restored before
    // returning.
    const QString remembered = m_current;
    m_current = printer;
    std::vector<TPrintFailure> failures;
    for (int i = 0; i < files.size(); ++i) {
        if (progress)
            progress(i, int(files.size()));
        const QString& file = files.at(i);
        if (m_program.isEmpty()) {
            failures.push_back({file, QStringLiteral("lp (CUPS) is not installed")});
            continue;
        }
        QProcess lp;
        lp.setProcessChannelMode(QProcess::SeparateChannels);
        lp.start(m_program, LpArguments(m_current, file));
        if (!lp.waitForStarted()) {
            failures.push_back({file, lp.errorString()});
            continue;
        }
        // Closing lp's standard input means it sees end of input and does not wait on it.
        lp.closeWriteChannel();
        if (!lp.waitForFinished(kLpTimeoutMs)) {
            lp.kill();
            lp.waitForFinished();
            failures.push_back({file, QStringLiteral("lp did not finish")});
            continue;
        }
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
            const QString err = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            // lp's own error text is preferred; if it wrote nothing to stderr, the exit code is
            // reported instead.
            failures.push_back({file, err.isEmpty() ? QStringLiteral("lp exit code %1").arg(lp.exitCode()) : err});
        }
    }
    // A final (n, n) call tells the caller that every file has been handled.
    if (progress)
        progress(int(files.size()), int(files.size()));
    m_current = remembered;
    return failures;
}
