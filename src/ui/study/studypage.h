#pragma once
// The "Study View" page of the navigation pane: the outline and category trees of the study view,
// their popups, and the build with its wait window and list of unreadable study files.

#include "nav/display.h"
#include "study/studyview.h"

#include <QWidget>
#include <memory>

class QLabel;
class QTabWidget;
class QTreeView;
class QMenu;
class TTreeModel;
class TDmParse;
struct TConfigItem;

// Commands of the study popups that other windows carry out.
enum class TStudyCommand { ViewRevisions, TrackingTable, VerifyChecksum, Studies, Properties };

class TStudyPage final : public QWidget {
    Q_OBJECT
public:
    // state is the main window's: the view type decides which documents a study shows.
    TStudyPage(TDmParse& parse, TNodeDisplayState& state, const TConfigItem* config, QWidget* parent = nullptr);
    ~TStudyPage() override;

    TStudyView& View() { return *m_view; }
    QTreeView* OutlineView() const { return m_outlineView; }
    QTreeView* CategoryView() const { return m_categoryView; }
    QTabWidget* Pages() const { return m_pages; }
    // Above the trees while a built view shows nothing: why it is empty.
    QLabel* EmptyLabel() const { return m_emptyLabel; }
    // The tree in front (outline or category).
    TVirtualTree& ActiveTree();
    QTreeView* ActiveView() const;
    TTreeModel* ModelOf(const TVirtualTree& tree) const;
    TVirtualNode* FocusedNode() const;

    // The trees point at the table of contents' leaves: they go whenever that tree is rebuilt, and
    // the page builds again when it is next shown.
    void Invalidate();
    // Invalidates the page whenever nodes of the table of contents go away (a view root collapsed
    // and rebuilt, the tree cleared). Call once; toc must outlive the page or be cleared first.
    void WatchTableOfContents(TVirtualTree& toc);
    bool NeedsBuild() const { return m_needsBuild; }
    // Builds the outline from the table of contents with the wait window up, focuses its first node,
    // and lists the study files that could not be read. Returns whether anything was built.
    bool Build(TVirtualTree& toc);

    // Re-words the page tabs and the trees' texts for the current language.
    void ChangeLanguage();
    // The popup of node in the outline (outline true) or the category view.
    std::unique_ptr<QMenu> MakePopup(bool outline, TVirtualNode* node);

Q_SIGNALS:
    void NodeActivated(TVirtualNode* node);
    void OpenExternallyRequested(TVirtualNode* node);
    void CrossReferencesRequested(TVirtualNode* node);
    void AddToPrintJobRequested(TVirtualNode* node);
    void AddToBookmarksRequested(TVirtualNode* node);
    // node is the focused node of tree (outline or category).
    void CommandRequested(TStudyCommand command, TVirtualTree* tree, TVirtualNode* node);
    void SwitchViewTypeRequested();
    // A study's documents were loaded into tree (the cross-reference check starts here).
    void StudyLoaded(TVirtualTree* tree, TVirtualNode* study);
    void StatusText(const QString& text);

private:
    QTreeView* makeView(TVirtualTree& tree, const QString& name, TTreeModel*& model);
    void pageChanged();
    void showPopup(QTreeView* view, const QPoint& pos);
    void updateEmptyLabel();

    TDmParse& m_parse;
    TNodeDisplayState& m_state;
    const TConfigItem* m_config;
    std::unique_ptr<TStudyView> m_view;
    QTabWidget* m_pages = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QTreeView* m_outlineView = nullptr;
    QTreeView* m_categoryView = nullptr;
    TTreeModel* m_outlineModel = nullptr;
    TTreeModel* m_categoryModel = nullptr;
    bool m_needsBuild = true;
    bool m_building = false;
    // Window events are being let through from inside a build or a study's load.
    bool m_inPendingEvents = false;
    bool m_dropPending = false;
    // Invalidates the page once no build or load is under way.
    void dropWhenIdle();
    class TSourceWatch;
    std::unique_ptr<TSourceWatch> m_watch;
};
