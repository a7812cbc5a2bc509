/*
 * Builds the bookmark pane inside a dock limited to the bottom area, plus a print-list dialog, all
 * parented to the main window. It then connects menu, toolbar and tree-popup actions to them.
 * DossierOpened has to run after the main window's DmParse changes, so that both the pane and the
 * print list read the bookmark file of the new dossier; with no dossier they get an empty name.
 * Adds from a tree take the focused node's branch, while the record adds take one node. Adding to
 * bookmarks also reveals the dock.
 */
#include "ui/bookmarks/bookmarkcommands.h"

#include "app/langmodule.h"
#include "bookmarks/bookmarks.h"
#include "model/dmparse.h"
#include "ui/app/formstrings.h"
#include "ui/bookmarks/bookmarkpane.h"
#include "ui/docs/documentarea.h"
#include "ui/mainwindow.h"
#include "ui/nav/treepopup.h"
#include "ui/navtree.h"
#include "ui/print/printlist.h"

#include <QAction>
#include <QDockWidget>

TBookmarkCommands::TBookmarkCommands(TFrmMain* window) : QObject(window), m_window(window) {
    m_pane = new TBookmarkPane(window);
    m_dock = new QDockWidget(window);
    m_dock->setObjectName(QStringLiteral("pnlBookmarks"));
    // The dock's objectName has to be set first, because its title is looked up by that name.
    ChangeLanguage();
    m_dock->setWidget(m_pane);
    m_dock->setAllowedAreas(Qt::BottomDockWidgetArea);
    window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    // The dock starts hidden; it appears only through the Bookmarks commands or a bookmark add.
    m_dock->hide();
    m_printList = new TFrmPrintList(window);

    connect(m_pane, &TBookmarkPane::OpenRequested, window,
            [window](const QString& path) { window->DocumentArea()->OpenPath(path); });

    const TMainMenus& menus = window->Menus();
    // All three show actions are enabled here and lead to the same ShowBookmarks.
    for (QAction* show : {menus.MyBriefcase, menus.TbBookmarks, menus.FileBookmarks}) {
        show->setEnabled(true);
        connect(show, &QAction::triggered, this, &TBookmarkCommands::ShowBookmarks);
    }
    menus.TbPrintJob->setEnabled(true);
    connect(menus.TbPrintJob, &QAction::triggered, this, &TBookmarkCommands::ShowPrintList);

    using P = TTreePopupItem;
    connect(window->TreePopup()->Action(P::AddToBookmarks), &QAction::triggered, this,
            [this] { AddTreeNodeToBookmarks(m_window->ActiveTree()); });
    connect(window->TreePopup()->Action(P::AddToPrintJob), &QAction::triggered, this,
            [this] { AddTreeNodeToPrintList(m_window->ActiveTree()); });
}

void TBookmarkCommands::ChangeLanguage() {
    m_dock->setWindowTitle(FormStrOr(QStringLiteral("FrmMain"), m_dock->objectName(), QStringLiteral("Bookmarks")));
    m_pane->ChangeLanguage();
}

void TBookmarkCommands::DossierOpened() {
    // The same bookmark file name goes to both the pane and the print list. With no dossier, both
    // get an empty name.
    m_pane->LoadFrom(m_window->DmParse ? GetBookmarkFileName(*m_window->DmParse) : QString());
    m_printList->SetDossier(m_window->DmParse.get(),
                            m_window->DmParse ? GetBookmarkFileName(*m_window->DmParse) : QString());
}

void TBookmarkCommands::ShowBookmarks() {
    m_dock->show();
    m_dock->raise();
}

void TBookmarkCommands::ShowPrintList() {
    m_printList->exec();
}

void TBookmarkCommands::AddTreeNodeToBookmarks(TNavTree* tree) {
    TVirtualNode* node = tree ? tree->FocusedNode() : nullptr;
    if (!node)
        return;
    // The tree and its focused node are passed on together so the pane can walk the branch below
    // the node.
    m_pane->AddBranch(tree->Tree(), node, m_window->DmParse.get());
    ShowBookmarks();
}

void TBookmarkCommands::AddTreeNodeToPrintList(TNavTree* tree) {
    TVirtualNode* node = tree ? tree->FocusedNode() : nullptr;
    if (node)
        m_printList->AddBranch(tree->Tree(), node);
}

void TBookmarkCommands::AddNodeToBookmarks(const TItemNodeInfo* node) {
    if (!node)
        return;
    m_pane->AddNode(*node, m_window->DmParse.get());
    ShowBookmarks();
}

void TBookmarkCommands::AddNodeToPrintList(const TItemNodeInfo* node) {
    if (node)
        m_printList->AddNode(*node);
}
