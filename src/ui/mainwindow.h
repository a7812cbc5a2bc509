#pragma once
// The main window: navigation pane, document area, menus, status bar.

#include "app/config.h"
#include "nav/display.h"
#include "model/model.h"
#include "nav/globalfilter.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QTextBrowser;
class QTimer;
class TDmParse;
class TNavTree;

class TFrmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFrmMain() override;

    TConfigItem ConfigItem;
    TGlobalFilter GlobalFilter;
    std::unique_ptr<TDmParse> DmParse;

    void LoadConfigItemFromXml();
    // Writes config.xml; a failure is shown to the user and reported as false.
    bool WriteConfigItemToXml();
    // The start-up upgrade steps, run when a configuration from an earlier run exists.
    void RunUpgradeSteps();
    void RebuildReopenMenu();
    QString PluginExchangeFileName() const;

    // The folder the start timer opens (the first command-line argument when it is a folder).
    QString PendingOpenFolder() const { return m_pendingOpen; }
    // The open command: a folder from the dialog, the recent list or the command line.
    void OpenApplication(const QString& folder, bool isReopen);
    QString LastOpenRequest() const { return m_lastOpenRequest; }
    // Reads the folder as a sequence, an application or a NeeS folder and shows it.
    void OpenFolder(const QString& folder);
    // The "Add Sequence..." command.
    void AddInprogressSequence();
    // Shows the open-warnings dialog when there is anything to show, then clears the list.
    void ShowOpenWarnings(bool always);
    QTabWidget* LeftPages() const { return m_leftPages; }
    TNavTree* TocTree() const { return m_toc; }
    TNavTree* SequenceTree() const { return m_seq; }
    // Switches the table of contents between the current and the cumulative view.
    void SetTOCViewType(TTOCViewType type);
    TTOCViewType TOCViewType() const { return m_displayState.TOCViewType; }

Q_SIGNALS:
    void OpenRequested(const QString& folder, bool isReopen);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Timer2Timer();
    void buildMenus();
    void buildLayout();
    void writePluginExchangeFile();
    void openHelp();
    void showAbout();
    bool confirmCloseDocuments(bool asWarning);
    void setStatusText(const QString& key, const QString& fallback);
    void applyRegionVisibility();
    QWidget* page(const char* name) const;
    void setPageVisible(const char* name, bool visible);

    QStringList m_arguments;
    QString m_pendingOpen;
    QString m_lastOpenRequest;
    bool m_shownOnce = false;
    QTimer* m_timer2 = nullptr;
    QMenu* m_fileMenu = nullptr;
    QTabWidget* m_leftPages = nullptr;
    QTabWidget* m_documents = nullptr;
    QTextBrowser* m_startPage = nullptr;
    QLabel* m_statusText = nullptr;
    QLabel* m_viewType = nullptr;
    QList<QAction*> m_reopenActions;
    QAction* m_addSequence = nullptr;
    QAction* m_currentView = nullptr;
    QAction* m_cumulativeView = nullptr;
    TNodeDisplayState m_displayState;
    TNavTree* m_toc = nullptr;
    TNavTree* m_seq = nullptr;
    void populateTrees(TBackboneType type);
};
