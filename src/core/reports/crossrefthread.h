#pragma once
// Background cross-reference checks. The list of leaves sharing a file is computed on a worker
// thread from the model; the main thread receives it and writes the marks into its tree, so painting
// never reads a half-written note. Stop() (closing a dossier, shutting down) ends every check and
// waits for it; results of a check started before the last Stop() are dropped.

#include "model/model.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class TDmParse;
class TVirtualTree;

class TCrossReferenceMarker final : public QObject {
    Q_OBJECT
public:
    enum TKind {
        ckTree,       // table of contents or sequences tree, after a fill
        ckFolderView, // file rows of the folder view
        ckStudyView   // documents of the study trees
    };

    explicit TCrossReferenceMarker(const TDmParse& parse, QObject* parent = nullptr);
    ~TCrossReferenceMarker() override;

    // Checks the leaf or sequence record (nullptr: the whole application) in the background; the
    // record's fields are copied, so it may go away meanwhile. tree is handed back with the result.
    void Start(TKind kind, const TItemNodeInfo* record, TVirtualTree* tree);
    void Stop();
    bool IsRunning() const { return !m_jobs.empty(); }

    // Main thread, once per finished check that was not stopped.
    std::function<void(TKind kind, TVirtualTree* tree, const std::vector<TLeafInfo*>& list)> OnReady;

private:
    struct TJob;
    void finished(TJob* job);

    const TDmParse& m_parse;
    std::vector<std::unique_ptr<TJob>> m_jobs;
    quint64 m_generation = 0;
};
