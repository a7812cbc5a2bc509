#pragma once
// The revisions window (FrmSubmissionHistory): every version of one document across the sequences,
// with its status. Modeless and on top; hidden, never freed, when closed. The rows are the core's
// (nav/revisions.h); this window shows them and hands the row actions to its owner.

#include "nav/revisions.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;
class TDmParse;
class TItemNodeInfo;
class TVirtualNode;
class TVirtualTree;

class TFrmSubmissionHistory final : public QDialog {
    Q_OBJECT
public:
    TFrmSubmissionHistory(const TDmParse& parse, QWidget* parent);

    // Fills the list with the versions of leaf, shown from tree; region is the application's.
    void ShowLifecycleListToLV(const TLeafInfo* leaf, TVirtualTree* tree, const QString& region);
    // The same for a study document: the versions of the leaf it links to.
    void ShowLifecycleListSTFToLV(const TLeafInfo* linkedLeaf, TVirtualTree* tree, const QString& region);
    // Empties the list (the dossier it showed is closed).
    void Clear();
    // Re-words the window, its column titles and the rows' status texts for the current language.
    void ChangeLanguage();

    // Where the window goes when shown: beside the navigation pane (its geometry in the main
    // window's coordinates), or at 400 when the main window is too narrow for both.
    static QPoint PlaceBeside(const QRect& pane, int mainWidth, int windowWidth);

    TVirtualTree* myVSTTree = nullptr;
    // Whether a tree still belongs to a window (an activity tree goes with its group).
    std::function<bool(const TVirtualTree*)> TreeExists;
    // Status texts while the list is filled (empty text: done).
    std::function<void(const QString&)> ShowStatusText;

    QTreeWidget* List() const { return m_list; }
    const TRevisionList& Rows() const { return m_rows; }
    // Row actions, also for tests: click, double-click, "Open All Documents", header click.
    void ClickRow(int row);
    void OpenRow(int row);
    void OpenAllDocuments();
    void SortByColumn(int column);

Q_SIGNALS:
    // Select and show node of tree (a row was clicked).
    void LocateRequested(TVirtualTree* tree, TVirtualNode* node);
    // Open the document of node in a tab.
    void OpenRequested(TItemNodeInfo* node);
    // The tree the list came from is gone; the user was told.
    void TreeGoneWarned();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    // The tree still exists; otherwise, when warn is set, says so.
    bool treeUsable(bool warn);

    const TDmParse& m_parse;
    TRevisionList m_rows;
    bool m_sortAscending = true;
    QString m_idCaption = QStringLiteral("Sequence/ID");
    QTreeWidget* m_list = nullptr;
    QPushButton* m_openAll = nullptr;
    QPushButton* m_ok = nullptr;
};
