#pragma once
// Runs the searches of the main window: shows the dialog, fills the nodes a walk needs through
// the GUI thread a few at a time, takes the snapshot, runs the worker and puts its hits into the
// results page as they arrive. The rules and the walk are the core's (search/).

#include "nav/virtualtree.h"
#include "search/searchresults.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TDmParse;
class TNavTree;
class TfrmSearch;
class TSearchPane;
class TSearchThread;
struct TNodeDisplayState;

class QAbstractItemView;
// Blinks the current row of view a few times (locating a search hit).
void FlashCurrentRow(QAbstractItemView* view);

// Plug-in point of the study view: SetStudyTree(&outlineTree) once the study view exists, and
// SetStudyTree(nullptr) before that tree goes away.
class TSearchController final : public QObject, private TVirtualTreeListener {
    Q_OBJECT
public:
    TSearchController(TDmParse& parse, TNodeDisplayState& state, TNavTree* toc, QWidget* window);
    ~TSearchController() override;

    TfrmSearch* Dialog() const { return m_dialog; }
    TSearchPane* Pane() const { return m_pane; }
    TSearchResults& Results() { return m_results; }
    bool IsSearching() const { return m_searching; }

    // The study view's outline tree, once the window has one; a study search walks it. nullptr
    // makes study searches unavailable.
    void SetStudyTree(TVirtualTree* tree);
    bool HasStudyTree() const { return m_studyTree != nullptr; }

    // The search commands: nothing when the table of contents is empty; otherwise the dialog on the
    // given page and, when confirmed, the search.
    void ShowSearch(bool studyPage);
    // Starts the search the dialog holds (the dialog has been accepted).
    void StartSearch();
    void StopSearch();
    // Waits (letting events through) until a running search has ended.
    void WaitForSearch();
    // The dossier goes away: the search stops, the results pane is emptied and the dialog is filled
    // for the next dossier when it is shown again.
    void Forget();
    // The Export button: asks for a file and writes the visible list.
    void ExportResults();

    // Hooks of the main window.
    std::function<void(const QString& text)> ShowStatus;
    std::function<void()> ShowResultsPage;              // bottom pane shown, page selected
    std::function<void(const QString&)> SetPageCaption; // the page's caption
    std::function<void(bool)> SearchingChanged;         // commands disabled while true
    std::function<void(int module)> ReleaseModule;      // a hit in module n, which may be hidden
    std::function<void(const TSearchResultRow&, bool study)> Locate;
    std::function<void(const TSearchResultRow&)> Open;
    std::function<QString()> ApplicationTitle;
    std::function<bool()> StudyViewShown;

private:
    TDmParse& m_parse;
    TNodeDisplayState& m_state;
    QPointer<TNavTree> m_toc;
    TVirtualTree* m_studyTree = nullptr;
    QWidget* m_window;
    TfrmSearch* m_dialog = nullptr;
    TSearchPane* m_pane = nullptr;
    TSearchResults m_results;
    std::unique_ptr<TSearchThread> m_thread;
    QTimer* m_fillTimer = nullptr;
    std::vector<TVirtualNode*> m_toFill;
    QSet<const TVirtualNode*> m_freedDuringSearch; // hits on them are dropped
    QSet<const TVirtualNode*> m_rowNodes;          // nodes the rows point at
    TVirtualTree* m_searchedTree = nullptr;
    quint64 m_generation = 0;
    bool m_searching = false;
    bool m_stopRequested = false;

    void fillNext();
    void runWorker();
    void hitsFound(quint64 generation, const QList<int>& indices);
    void finished(quint64 generation, bool completed);
    void endSearch(const QString& statusKey);
    void setSearching(bool searching);
    void listen(TVirtualTree* tree, bool on);
    // Rows whose node was freed can neither be located nor opened: they leave the pane.
    void dropForgottenRows();
    bool m_dropQueued = false;

    // Rows keep node pointers; a freed node is forgotten.
    void NodeAboutToBeFreed(TVirtualNode* node) override;
    void AboutToBeCleared() override;
    void Cleared() override;
    void TreeAboutToBeDestroyed() override;
};
