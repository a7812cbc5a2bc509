#pragma once
// The arrangement of the sequences tree: a flat list in ascending order, or sequences nested under
// the sequences they name as related, and the entries of the "Go to:" list.

#include "model/model.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TVirtualTree;
class TVirtualNode;
struct TSettings;

// A sequence node that names a related sequence.
struct TRelatedSeq {
    TVirtualNode* selfNode = nullptr;
    QString relatedSeqName; // trimmed
};

// The related sequence numbers a sequence names, by the application's region; blanks skipped.
QStringList RelatedSequenceNumbers(const TSubmissionInfo& submission, const QString& region);

class TSequenceArranger final {
public:
    // app: the application whose sequence list orders the flat list.
    TSequenceArranger(TVirtualTree& tree, const TApplicationInfo& app);

    // Set while the hierarchy is rebuilt; display handlers stay idle meanwhile.
    std::function<void(bool building)> SetBuildingHierarchical;
    // The text of a sequence node's loading placeholder.
    QString LoadingText = QStringLiteral("Loading...");

    // Every sequence node once, on the application root, ascending by sequence number.
    void Flatten();
    // Sequences under the sequences they name as related; false when no sequence names one (the
    // tree is left as it was).
    bool Nest();

private:
    TVirtualTree& m_tree;
    const TApplicationInfo& m_app;

    TVirtualNode* appRoot() const;
    std::vector<TRelatedSeq> collectPairs() const;
};

// Entry 0: rootText; then one entry per top-level sequence node, in tree order.
QStringList SequenceGoToEntries(TVirtualTree& tree, const QString& rootText,
                                const std::function<QString(const TSubmissionInfo&)>& caption);
// The node entry k of that list stands for (0: the application root), or nullptr.
TVirtualNode* SequenceGoToNode(TVirtualTree& tree, int entry);
