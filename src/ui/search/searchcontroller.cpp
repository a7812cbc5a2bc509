/*
 * Takes a search from the dialog to the results pane while keeping the window responsive.
 * ShowSearch runs the dialog. StartSearch resets the results and starts a zero-interval timer
 * whose fillNext initialises one pending node per turn of the event loop. runWorker then takes a
 * snapshot and starts the worker thread, whose HitsFound and SearchFinished signals feed hitsFound
 * and finished. A generation counter, raised on each start and on Forget, makes late signals and
 * delayed status clears from an older search do nothing. As a tree listener the controller records
 * nodes freed during a search so their hits are skipped, and drops rows that point at freed nodes.
 */
#include "ui/search/searchcontroller.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "search/searchthread.h"
#include "search/searchwalk.h"
#include "ui/app/messages.h"
#include "ui/navtree.h"
#include "ui/reports/reportlist.h"
#include "ui/search/searchdialog.h"
#include "ui/search/searchpane.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>

// Queues six timers 120 ms apart (120 to 720 ms). Odd steps deselect and even steps select the
// current row, so after the last step the row is selected again. The view is the timers' context
// and the QPointer is checked, so a destroyed view is not touched; a step also does nothing when
// the view has no current index by then.
void FlashCurrentRow(QAbstractItemView* view) {
    // Three blinks of the selection draw the eye to the located row.
    QPointer<QAbstractItemView> guard(view);
    for (int i = 1; i <= 6; ++i)
        QTimer::singleShot(120 * i, view, [guard, i] {
            if (!guard || !guard->currentIndex().isValid())
                return;
            const QModelIndex current = guard->currentIndex();
            guard->selectionModel()->select(current,
                                            (i % 2 ? QItemSelectionModel::Deselect : QItemSelectionModel::Select) |
                                                QItemSelectionModel::Rows);
        });
}

namespace {

QString lang(const char* key, const char* fallback) {
    return LangStrOr(QLatin1String(key), QLatin1String(fallback));
}

} // namespace

// The pane is given m_results when it is built, so the results must be updated before each Reload
// or AppendRows call on it. With a 0 ms interval, fillNext runs once per turn of the event loop
// for as long as the timer is active.
TSearchController::TSearchController(TDmParse& parse, TNodeDisplayState& state, TNavTree* toc, QWidget* window)
    : QObject(window), m_parse(parse), m_state(state), m_toc(toc), m_window(window) {
    m_dialog = new TfrmSearch(parse, window);
    m_pane = new TSearchPane(m_results);
    m_fillTimer = new QTimer(this);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, &TSearchController::fillNext);
    connect(m_pane, &TSearchPane::StopClicked, this, &TSearchController::StopSearch);
    connect(m_pane, &TSearchPane::ExportClicked, this, &TSearchController::ExportResults);
    connect(m_pane, &TSearchPane::CaptionChanged, this, [this](const QString& caption) {
        if (SetPageCaption)
            SetPageCaption(caption);
    });
    connect(m_pane, &TSearchPane::LocateRequested, this, [this](const TSearchResultRow& row, bool study) {
        // The row's node must not change under a running walk's feet.
        if (!study)
            WaitForSearch();
        // The hook runs only when it is set and the row still has a node.
        if (Locate && row.Node)
            Locate(row, study);
    });
    connect(m_pane, &TSearchPane::OpenRequested, this, [this](const TSearchResultRow& row) {
        if (Open && row.Node)
            Open(row);
    });
    // m_toc is a QPointer, so the destructor repeats this check before it stops listening.
    if (m_toc)
        listen(&m_toc->Tree(), true);
}

TSearchController::~TSearchController() {
    m_thread.reset();
    if (m_toc)
        listen(&m_toc->Tree(), false);
    if (m_studyTree)
        listen(m_studyTree, false);
}

void TSearchController::listen(TVirtualTree* tree, bool on) {
    if (on)
        tree->AddListener(this);
    else
        tree->RemoveListener(this);
}

// Moves the listener from the old study tree to the new one. Passing nullptr only detaches it.
void TSearchController::SetStudyTree(TVirtualTree* tree) {
    if (m_studyTree)
        listen(m_studyTree, false);
    m_studyTree = tree;
    if (m_studyTree)
        listen(m_studyTree, true);
}

void TSearchController::ShowSearch(bool studyPage) {
    // Nothing happens while a search runs, or when the table of contents is missing or empty. The
    // last Prepare argument lets the dialog offer its study page only when a study tree is set.
    if (!m_toc || !m_toc->Tree().GetFirst() || m_searching)
        return;
    const TApplicationInfo* app = m_parse.ApplicationInfo.get();
    m_dialog->Prepare(studyPage, SearchRegion(app), app, m_studyTree != nullptr);
    if (m_dialog->exec() == QDialog::Accepted)
        StartSearch();
}

void TSearchController::StartSearch() {
    const bool study = m_dialog->IsStudy();
    // A study search needs m_studyTree. When the chosen kind has no tree, the search does not
    // start and no state is touched.
    TVirtualTree* tree = study ? m_studyTree : (m_toc ? &m_toc->Tree() : nullptr);
    if (!tree)
        return;
    m_searchedTree = tree;
    m_freedDuringSearch.clear();
    m_stopRequested = false;
    // Raising the generation makes any HitsFound, SearchFinished or delayed status clear still
    // pending from the previous search be ignored.
    ++m_generation;
    m_results.StartSearch(study);
    // m_rowNodes is rebuilt from whatever rows m_results keeps after StartSearch.
    // NodeAboutToBeFreed uses it to tell which freed nodes rows still point at.
    m_rowNodes.clear();
    for (const auto* rows : {&m_results.TocRows, &m_results.StudyRows})
        for (const TSearchResultRow& r : *rows)
            m_rowNodes.insert(r.Node);
    m_pane->Reload();
    if (ShowResultsPage)
        ShowResultsPage();
    setSearching(true);
    if (ShowStatus)
        ShowStatus(lang("msg.searchunit.preparing.search", "Preparing the search..."));
    // The table of contents fills its sequence nodes on the GUI thread first, one per turn of the
    // event loop, so the window keeps answering; the study tree is walked as it stands.
    m_toFill = study ? std::vector<TVirtualNode*>{} : UnfilledSearchNodes(*tree);
    m_fillTimer->start();
}

void TSearchController::fillNext() {
    // A stop during filling ends the search here, because no worker exists yet. The pane is told
    // first, and endSearch then finds no thread to wait for.
    if (m_stopRequested) {
        m_fillTimer->stop();
        m_pane->SetSearching(false);
        endSearch(QStringLiteral("msg.searchthread.search.stopped"));
        return;
    }
    if (!m_toFill.empty()) {
        // Nodes are taken from the back. A node freed since the list was built is skipped rather
        // than initialised.
        TVirtualNode* node = m_toFill.back();
        m_toFill.pop_back();
        if (!m_freedDuringSearch.contains(node))
            m_searchedTree->InitChildren(node);
        // The tree is scanned again only once the list runs empty. The worker starts only after a
        // scan finds nothing, so nodes that appear while filling are filled too.
        if (m_toFill.empty())
            m_toFill = UnfilledSearchNodes(*m_searchedTree); // filling may have added more
        return;
    }
    m_fillTimer->stop();
    runWorker();
}

void TSearchController::runWorker() {
    if (ShowStatus)
        ShowStatus(lang("msg.searchthread.search.running", "Searching..."));
    if (m_dialog->IsStudy()) {
        // The worker's hit indices refer to items of the snapshot taken here. The TOC snapshot
        // also receives a callback that refreshes each node's leaf status against m_state.
        m_thread = std::make_unique<TSearchThread>(TakeStudySnapshot(*m_searchedTree), m_dialog->StudyCriteria(),
                                                   m_generation);
    } else {
        const TTocSearchCriteria criteria = m_dialog->TocCriteria();
        TNodeDisplayState& state = m_state;
        m_thread =
            std::make_unique<TSearchThread>(TakeTocSnapshot(*m_searchedTree, criteria, m_parse.UserSettings,
                                                            [&state](TVirtualNode* n) { RefreshLeafStatus(state, n); }),
                                            criteria, m_generation);
    }
    // The signals are connected before start, so no signal from this worker is emitted before the
    // controller is listening.
    connect(m_thread.get(), &TSearchThread::HitsFound, this, &TSearchController::hitsFound);
    connect(m_thread.get(), &TSearchThread::SearchFinished, this, &TSearchController::finished);
    m_thread->start();
}

void TSearchController::hitsFound(quint64 generation, const QList<int>& indices) {
    // A stale generation or an already reset thread means the search these hits belong to has
    // ended.
    if (generation != m_generation || !m_thread)
        return;
    const bool study = m_thread->IsStudy();
    const TSearchSnapshot& items = m_thread->Snapshot();
    // first is the row count before this batch. AppendRows adds only the rows from that index on.
    const int first = int(m_results.VisibleRows().size());
    // The array is indexed by module digit (1 to 5; 0 is unused). Each module is released at most
    // once per batch.
    bool released[6] = {};
    for (int index : indices) {
        const TSearchItem& item = items[size_t(index)];
        if (m_freedDuringSearch.contains(item.Node))
            continue;
        m_results.Add(study ? MakeStudyResultRow(item, m_searchedTree) : MakeTocResultRow(item, m_searchedTree));
        m_rowNodes.insert(item.Node);
        // A hit in a hidden module could not be located: the module is shown again.
        const int module =
            item.Module.size() == 2 && item.Module.at(0) == QLatin1Char('m') ? item.Module.at(1).digitValue() : -1;
        if (!study && module >= 1 && module <= 5 && !released[module] && ReleaseModule) {
            released[module] = true;
            ReleaseModule(module);
        }
    }
    m_pane->AppendRows(study, first);
}

void TSearchController::finished(quint64 generation, bool completed) {
    if (generation != m_generation)
        return;
    // The pane leaves searching mode and is reloaded in full before endSearch shows the completed
    // or stopped text.
    m_results.FinishSearch(completed);
    m_pane->SetSearching(false);
    m_pane->Reload();
    endSearch(completed ? QStringLiteral("msg.searchthread.search.completed")
                        : QStringLiteral("msg.searchthread.search.stopped"));
}

void TSearchController::endSearch(const QString& statusKey) {
    // The key is looked up with the key itself as its fallback text.
    if (ShowStatus)
        ShowStatus(LangStrOr(statusKey, statusKey));
    // The final status stays for a second; the window is not held up meanwhile.
    QTimer::singleShot(1000, this, [this, generation = m_generation] {
        if (generation == m_generation && !m_searching && ShowStatus)
            ShowStatus(QString());
    });
    if (m_thread) {
        // This waits for the worker to end before it is destroyed.
        m_thread->wait();
        m_thread.reset();
    }
    setSearching(false);
}

// Keeps the flag, the pane and the main window's commands in step. Every start and end of a search
// goes through here.
void TSearchController::setSearching(bool searching) {
    m_searching = searching;
    m_pane->SetSearching(searching);
    if (SearchingChanged)
        SearchingChanged(searching);
}

void TSearchController::StopSearch() {
    // fillNext reads the flag while nodes are being filled. A running worker is also told
    // directly.
    m_stopRequested = true;
    if (m_thread)
        m_thread->StopSearch();
}

void TSearchController::WaitForSearch() {
    // Handles events in slices of up to 50 ms, so fillNext or finished can end the search. Returns
    // at once when no search runs.
    while (m_searching)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

void TSearchController::Forget() {
    // A running search is stopped and waited for here. Raising the generation turns its pending
    // signals into no-ops, which is why setSearching(false) is called directly rather than by
    // finished.
    if (m_searching) {
        StopSearch();
        if (m_thread)
            m_thread->wait();
        m_fillTimer->stop();
        ++m_generation; // results of the stopped walk are dropped
        m_thread.reset();
        setSearching(false);
    }
    m_results = TSearchResults();
    m_rowNodes.clear();
    m_pane->Reload();
    m_dialog->DossierChanged();
}

void TSearchController::dropForgottenRows() {
    // The flag is cleared first so a node freed later queues a new pass. Rows with a null node are
    // erased from both lists, and the pane reloads only if any were removed.
    m_dropQueued = false;
    bool dropped = false;
    for (auto* rows : {&m_results.TocRows, &m_results.StudyRows}) {
        const auto gone = std::remove_if(rows->begin(), rows->end(), [](const TSearchResultRow& r) { return !r.Node; });
        dropped = dropped || gone != rows->end();
        rows->erase(gone, rows->end());
    }
    if (dropped)
        m_pane->Reload();
}

void TSearchController::ExportResults() {
    if (m_results.IsEmpty()) {
        ShowMessageBox(m_window, QMessageBox::Information, lang("str.no.search.result", "There are no search results."),
                       lang("str.information", "Information"));
        return;
    }
    // The suggested name comes from the current date and time. The chooser offers HTML, text and
    // Excel, with html as the default suffix; an empty name means the user cancelled.
    const QString proposed = ProposedSearchExportName(QDateTime::currentDateTime()) + QStringLiteral(".html");
    const QString fileName = ChooseExportFile(
        m_window, QString(), proposed,
        {QStringLiteral("HTML Files(*.html)"), QStringLiteral("Text Files(*.txt)"), QStringLiteral("Excel Files(*.xlsx)")},
        QStringLiteral("html"));
    if (fileName.isEmpty())
        return;
    QString error;
    const TSearchExportResult result =
        ExportSearchResults(m_results, fileName, ApplicationTitle ? ApplicationTitle() : QString(), nullptr, &error);
    // Only a Failed result shows a message, carrying the error text the export filled in.
    if (result == TSearchExportResult::Failed)
        ShowMessageBox(m_window, QMessageBox::Warning, error, lang("str.warning", "Warning"));
}

void TSearchController::NodeAboutToBeFreed(TVirtualNode* node) {
    // During a search every freed node is recorded, whether or not a row points at it, so fillNext
    // skips it and hitsFound drops its hits.
    if (m_searching)
        m_freedDuringSearch.insert(node);
    // remove returns true only for a node some row points at.
    if (m_rowNodes.remove(node)) {
        m_results.ForgetNode(node);
        // Freed nodes come one by one (a whole tree at a time when it is cleared): the pane is
        // tidied once they are all gone.
        if (!m_dropQueued) {
            m_dropQueued = true;
            QTimer::singleShot(0, this, &TSearchController::dropForgottenRows);
        }
    }
}

void TSearchController::Cleared() {
    // Rows are dropped at once here. A pass already queued then finds nothing and does not reload.
    dropForgottenRows();
}

void TSearchController::AboutToBeCleared() {
    // Clearing frees every node; each is also told on its own, this only saves the look-ups.
    if (m_searching)
        StopSearch();
}

void TSearchController::TreeAboutToBeDestroyed() {
    // Stops any running search, whichever tree it walks. fillNext and the worker both see the stop
    // request.
    if (m_searching)
        StopSearch();
}
