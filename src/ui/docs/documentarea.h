#pragma once
// The right-hand side of the main window: the information bar, the document tabs with their
// viewers, and the start page shown while no tab is open.

#include "docs/doctabs.h"
#include "docs/physicsfile.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTextBrowser;
class TDmParse;
class TDocViewer;
class TItemNodeInfo;
class TKvtzPageControl;
struct TOpenDecision;
struct TConfigItem;

// The information bar: two lines describing the active tab's document.
class TDocInfoBar : public QWidget {
    Q_OBJECT
public:
    explicit TDocInfoBar(QWidget* parent = nullptr);
    void Show(const struct TInfoBar& bar);
    QString Line1Left() const;
    QString Line1Right() const;
    QString Line2() const;
    QComboBox* CountryChooser() const { return m_country; }

Q_SIGNALS:
    void CountryChosen(int envelopeIndex);

private:
    QLabel* m_line1Left = nullptr;
    QLabel* m_line1Right = nullptr;
    QLabel* m_line2 = nullptr;
    QLabel* m_status = nullptr;
    QComboBox* m_country = nullptr;
    std::vector<int> m_envelopes;
};

class TDocumentArea : public QWidget {
    Q_OBJECT
public:
    TDocumentArea(TDmParse* parse, TConfigItem* config, QWidget* parent = nullptr);
    ~TDocumentArea() override;
    // The dossier reader whose leaves the tabs show (the main window makes it after its layout).
    void SetParse(TDmParse* parse) { m_parse = parse; }

    // Opens the document of a node (or activates the tab already showing it). Returns the tab
    // index, or -1 when nothing was opened.
    int OpenDocFile(TItemNodeInfo* node, bool newTab = true);
    // Opens a file that is not a leaf of the trees (or the leaf that names it).
    int OpenPath(const QString& path);
    // Opens a file of the folder views as the file itself, never as a leaf; the tab owns its
    // record, so it outlives the tree the file was chosen in.
    int OpenFile(const QString& path);

    int GetOpenedPageIndex_2(const TItemNodeInfo& node) const;
    int GetOpenedPageIndex(const QString& path) const;

    int TabCount() const;
    int ActiveTab() const;
    void SetActiveTab(int index);
    TDocViewer* Viewer(int index) const;
    TItemNodeInfo* TabRecord(int index) const;
    QString TabCaption(int index) const;
    int TabStatus(int index) const;
    int TabImage(int index) const;
    bool StartPageShown() const;

    void CloseTab(int index);
    void CloseActiveTab();
    void CloseOtherTabs();
    void CloseAllTabs();
    void GoBack();
    void GoForward();

    // The "&Document" menu: one radio item per tab, then "Cl&ose All Tabs".
    void FillDocumentMenu(QMenu* menu);
    // Texts of the active tab for the tab popup.
    QString LinkOfTab(int index) const;
    // "Open In New Window" of a tab: its document handed to the system, or an archive saved as a copy.
    void OpenTabInNewWindow(int index);
    // The same for a node's document (warns when the file is gone).
    void OpenOutside(const TItemNodeInfo* node);
    // Where "Save As..." writes; by default the save dialog. Tests answer without a dialog.
    using TSaveFileChooser = std::function<QString(const QString& proposedPath)>;
    void SetSaveFileChooser(TSaveFileChooser chooser) { m_saveFileChooser = std::move(chooser); }

    TKvtzPageControl* PageControl() const { return m_pages; }
    QTextBrowser* StartPage() const { return m_startPage; }
    TDocInfoBar* InfoBar() const { return m_infoBar; }

Q_SIGNALS:
    void StatusText(const QString& text);
    void LoadProgress(int percent); // -1: done
    void DocumentMenuChanged();
    void ActiveDocumentChanged(TItemNodeInfo* node);

private:
    struct TTab;

    TOpenDecision decideOpen(const TItemNodeInfo& node, bool newTab) const;
    int openOwnedFile(const QString& path, bool asNotLeaf);
    int addTab(TItemNodeInfo* record, TOwnedFileRecord owned, TViewerKind kind, const QString& path,
               const QString& caption, int image, int tag);
    int addStudyTab(TItemNodeInfo* node);
    TDocViewer* createViewer(TViewerKind kind);
    void connectViewer(TDocViewer* viewer);
    int tabOfViewer(const TDocViewer* viewer) const;
    std::vector<const TItemNodeInfo*> openedRecords() const;
    // The record a tab describes: the dossier's record of its leaf, found again by the tab's key,
    // or one the tab owns (a file, a study, a study document, a leaf the dossier lost).
    TItemNodeInfo* recordOf(TTab& tab) const;
    // Remembers node's document in tab: the leaf's key, or a copy of what is not a leaf.
    void adoptDocument(TTab& tab, const TItemNodeInfo& node) const;
    void onLink(TDocViewer* viewer, const QString& target, int page, const QString& namedDestination);
    void onNavigationChanged(TDocViewer* viewer);
    void redescribeTab(int index, const QString& path);
    void replaceRecord(int index, TItemNodeInfo* record, TOwnedFileRecord owned);
    void onTabChanged();
    void updateButtons();
    void refreshInfoBar();
    void afterTabsChanged();
    void showStartPage(bool show);
    void removeTab(int index);
    void systemOpen(const QString& path, const QString& titleKey, const QString& messageKey);
    void openOutside(const QString& pathOrAddress);
    QString chooseSaveFile(const QString& proposed);
    void saveArchiveCopy(const QString& archive, const QString& proposedName);

    TDmParse* m_parse;
    TConfigItem* m_config;
    TDocInfoBar* m_infoBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTextBrowser* m_startPage = nullptr;
    TKvtzPageControl* m_pages = nullptr;
    std::vector<std::unique_ptr<TTab>> m_tabs;
    int m_chosenEnvelope = -1;
    TSaveFileChooser m_saveFileChooser;
};
