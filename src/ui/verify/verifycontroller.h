#pragma once
// Runs checksum verifications for the main window: builds the list from a tree node or a leaf,
// starts the worker, feeds the report window, and tells the window when leaves changed colour. One
// run at a time; a run is stopped and waited for before the model it reads goes away.

#include "verify/validatethread.h"
#include "verify/verifylist.h"
#include "verify/verifyreport.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QTimer;
class TBackboneInfoManager;
class TFrmVerifyResult;
class TVirtualNode;
class TVirtualTree;

class TVerifyController final : public QObject {
    Q_OBJECT
public:
    explicit TVerifyController(TFrmVerifyResult* window, QObject* parent = nullptr);
    // Stops a running verification and waits for it.
    ~TVerifyController() override;

    // The four commands. Each clears the list and the report, fills the list, shows the report
    // window and starts a run; refused (false) while a run is in progress, or when there is
    // nothing to verify. caption becomes the report's title when not empty.
    // A node standing for the whole dossier (the application, the current view) lists the files of
    // app and locations, sequences whose backbone could not be read included, without building the
    // current view on this thread; other nodes list the leaves below them in the tree.
    bool VerifyNode(TVirtualTree& tree, TVirtualNode* node, TApplicationInfo* app,
                    const TBackboneInfoManager* locations, const QString& caption);
    bool VerifyLeaf(TLeafInfo* leaf, const QString& caption);
    // Verifies the current list again ("Re-verify"); its rows replace the listed ones.
    bool ReVerify();
    // Asks the running verification to stop ("Cancel"); rows already listed stay.
    void Cancel();
    // Stops a running verification, waits for it, and forgets the list and the report rows: the
    // model they point into is about to be freed (another dossier, closing).
    void StopAndForget();

    bool IsVerifing() const { return m_isVerifing; }
    const TVerifyList& List() const { return m_list; }
    TFrmVerifyResult* Window() const { return m_window; }
    // The results every tree colours its leaves by.
    const TVerifyStatusBook& Results() const { return m_results; }

    // Whether a node stands for the whole dossier (so unreadable sequences belong to its run).
    static bool IsWholeDossierNode(const TVirtualNode* node);

Q_SIGNALS:
    void RunningChanged(bool running);
    // Text for the main window's status bar; kept until the next one.
    void StatusText(const QString& text);
    // Leaves changed their checksum status: trees showing them repaint.
    void LeavesChanged();
    void Finished(bool completed, const TVerifyCounts& counts);
    // An entry's result reached the GUI thread (index in the list).
    void EntryReceived(int index);

private:
    bool startPrepared(const QString& caption);
    bool startRun();
    void entryVerified(const TVerifyResult& result);
    void entriesVerified(const QList<TVerifyResult>& results);
    void runFinished(quint64 generation, bool completed, int rows);
    void flush();

    TFrmVerifyResult* m_window;
    TVerifyList m_list;
    TVerifyStatusBook m_results;
    std::unique_ptr<TValidateThread> m_thread;
    quint64 m_generation = 0;
    bool m_isVerifing = false;
    bool m_listing = false;          // the list is being built (the window stays responsive meanwhile)
    bool m_listingAbandoned = false; // StopAndForget came while listing
    // Results arrive per file; the list, the progress display and the trees catch up on a timer, so
    // that tens of thousands of files cost the GUI thread little.
    QTimer* m_flushTimer = nullptr;
    int m_lastIndex = -1; // the last entry the run reported
    bool m_progressDirty = false;
    bool m_leavesDirty = false;
};
