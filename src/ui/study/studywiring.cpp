// The main window's part of the study view and the cross-references: the study page in the
// navigation pane, the study nodes of the sequences tree, the background cross-reference checks
// and the commands that open the cross-references window.

#include "ui/bookmarks/bookmarkcommands.h"
#include "ui/mainwindow.h"
#include "nav/popuprules.h"
#include "ui/verify/verifycontroller.h"
#include "ui/revisions/submissionhistory.h"
#include "ui/reports/reportcommands.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "docs/doclinks.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "reports/crossrefs.h"
#include "reports/crossrefthread.h"
#include "reports/reportlists.h"
#include "study/studydocs.h"
#include "study/studyview.h"
#include "ui/app/messages.h"
#include "ui/docs/documentarea.h"
#include "ui/nav/mainmenus.h"
#include "ui/nav/treemodel.h"
#include "ui/navtree.h"
#include "ui/study/studypage.h"
#include "ui/xref/referrencedsf.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <exception>

// Finds the "tsStudyView" tab by object name and places the study page in it. Each page signal is
// then handed to the main window's handler, which always receives the node's record. The same
// method also sets up the cross-reference window, the background marker and the enabling of the
// Cross-references command.
void TFrmMain::buildStudyView() {
    QWidget* studyTab = nullptr;
    for (int i = 0; i < m_leftPages->count(); ++i)
        if (m_leftPages->widget(i)->objectName() == QLatin1String("tsStudyView"))
            studyTab = m_leftPages->widget(i);
    auto* layout = new QVBoxLayout(studyTab);
    layout->setContentsMargins(0, 0, 0, 0);
    m_study = new TStudyPage(*DmParse, m_displayState, &ConfigItem, studyTab);
    layout->addWidget(m_study);
    // The study trees point at the table of contents' nodes, so the page clears itself when those
    // nodes are removed.
    m_study->WatchTableOfContents(m_toc->Tree());
    connect(m_study, &TStudyPage::NodeActivated, this,
            [this](TVirtualNode* node) { Q_EMIT OpenNodeRequested(&node->Data(), true); });
    connect(m_study, &TStudyPage::OpenExternallyRequested, this,
            [this](TVirtualNode* node) { Q_EMIT OpenNodeExternallyRequested(&node->Data()); });
    connect(m_study, &TStudyPage::CrossReferencesRequested, this,
            [this](TVirtualNode* node) { ShowCrossReferences(&node->Data()); });
    connect(m_study, &TStudyPage::AddToPrintJobRequested, this,
            [this](TVirtualNode* node) { m_bookmarkCommands->AddNodeToPrintList(&node->Data()); });
    connect(m_study, &TStudyPage::AddToBookmarksRequested, this,
            [this](TVirtualNode* node) { m_bookmarkCommands->AddNodeToBookmarks(&node->Data()); });
    connect(m_study, &TStudyPage::CommandRequested, this,
            [this](TStudyCommand command, TVirtualTree* tree, TVirtualNode* node) {
                // linked is the leaf that a study document row links to, and it may be null.
                // Verify Checksum does nothing when linked is null or a verification is already
                // running (isVerifing).
                TItemNodeInfo& record = node->Data();
                TLeafInfo* linked = StudyDocumentLeaf(record);
                switch (command) {
                case TStudyCommand::ViewRevisions:
                    ShowRevisionsInTree(record, tree);
                    break;
                case TStudyCommand::TrackingTable:
                    m_reports->ShowTrackingTable();
                    break;
                case TStudyCommand::VerifyChecksum:
                    if (linked && !isVerifing)
                        m_verify->VerifyLeaf(linked, DmParse->ApplicationInfo->Caption);
                    break;
                case TStudyCommand::Studies:
                    m_reports->ShowStudies();
                    break;
                case TStudyCommand::Properties:
                    ShowProperties(record);
                    break;
                }
            });
    connect(m_study, &TStudyPage::SwitchViewTypeRequested, this,
            [this] { SetTOCViewType(TOCViewType() == vtCumulativeView ? vtCurrentView : vtCumulativeView); });
    // repaint paints at once instead of waiting for the event loop, so the text shows while a
    // study is still loading.
    connect(m_study, &TStudyPage::StatusText, this, [this](const QString& text) {
        m_statusText->setText(text);
        m_statusText->repaint();
    });
    // A loaded study starts a check over its whole tree, since the start node is null.
    connect(m_study, &TStudyPage::StudyLoaded, this,
            [this](TVirtualTree* tree, TVirtualNode*) { startCrossReferenceCheck(tree, nullptr); });

    // Study nodes of the sequences tree load their documents as the study view does.
    m_seq->Populator().OnFillStudy = [this](TVirtualNode* node) {
        LoadStudyNode(*DmParse, m_seq->Tree(), node, m_displayState.TOCViewType, &ConfigItem);
        // The newly loaded documents of the sequences tree are checked as a whole tree too.
        startCrossReferenceCheck(&m_seq->Tree(), nullptr);
    };

    m_xrefForm = new TFrmReferrencedSF(*DmParse, m_displayState, this);
    // The window hands over a leaf, which is found again by its url path. When no record matches,
    // nothing opens.
    connect(m_xrefForm, &TFrmReferrencedSF::OpenLeafRequested, this, [this](TLeafInfo* leaf) {
        if (TItemNodeInfo* record = FindLeafRecordByPath(*DmParse, leaf->url))
            Q_EMIT OpenNodeRequested(record, true);
    });
    connect(m_xrefForm, &TFrmReferrencedSF::PropertiesRequested, this,
            [this](const TItemNodeInfo* record) { ShowProperties(*record); });
    m_xrefMarker = new TCrossReferenceMarker(*DmParse, this);
    // Folder-view results mark the referenced files. Other kinds mark cross-references using the
    // region and language. Afterwards the command's enabled state is worked out again.
    m_xrefMarker->OnReady = [this](TCrossReferenceMarker::TKind kind, TVirtualTree* tree,
                                   const std::vector<TLeafInfo*>& list) {
        if (kind == TCrossReferenceMarker::ckFolderView)
            MarkReferencedFiles(*tree, list);
        else
            MarkCrossReferences(*tree, list, DmParse->ApplicationInfo->Region, DmLang());
        updateCrossReferenceCommand();
    };
    // Filling a node in the table of contents or the sequences tree starts a check for that tree
    // from that node.
    for (TNavTree* tree : {m_toc, m_seq})
        tree->AfterFilled = [this, tree](TVirtualNode* node) { startCrossReferenceCheck(&tree->Tree(), node); };
    // Starts from the focused node of the tree in front. With no focused node, the record is null
    // and the whole application is listed.
    connect(m_menus.CrossReferences, &QAction::triggered, this, [this] {
        TVirtualNode* node = crossReferenceStartNode();
        ShowCrossReferences(node ? &node->Data() : nullptr);
    });
    // The command follows the focused node of whichever tree is in front, and the marks as they come.
    for (TNavTree* tree : {m_toc, m_seq})
        connect(tree, &TNavTree::FocusChanged, this, &TFrmMain::updateCrossReferenceCommand);
    for (QTreeView* view : {m_study->OutlineView(), m_study->CategoryView()})
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &TFrmMain::updateCrossReferenceCommand);
    connect(m_study->Pages(), &QTabWidget::currentChanged, this, &TFrmMain::updateCrossReferenceCommand);
    // Activity groups come and go: their trees are looked at when the menu opens.
    connect(m_menus.Report, &QMenu::aboutToShow, this, &TFrmMain::updateCrossReferenceCommand);
    connect(m_leftPages, &QTabWidget::currentChanged, this, &TFrmMain::updateCrossReferenceCommand);
    // Sets the command's state once before any of the signals above have fired.
    updateCrossReferenceCommand();
}

// When the study tab is in front, the study page's focused node is used, from either the outline
// or the category view. Otherwise the active navigation tree's focused node is used, or null when
// there is no tree.
TVirtualNode* TFrmMain::crossReferenceStartNode() const {
    if (m_leftPages->currentWidget() == page("tsStudyView"))
        return m_study->FocusedNode();
    TNavTree* tree = ActiveTree();
    return tree ? tree->FocusedNode() : nullptr;
}

// Skipped while the window tears down. The command stays disabled when the table of contents is
// empty, the backbone is NeeS or the region is JP. For example, a study document whose linked leaf
// has referSameFile false disables it, while a sequence node enables it.
void TFrmMain::updateCrossReferenceCommand() {
    if (m_tearingDown)
        return;
    bool enabled = false;
    if (m_toc->Tree().GetFirst() && DmParse->BackboneInfoManager.BackboneType != btNeeS &&
        DmParse->ApplicationInfo->Region != Regions::JP) {
        const TVirtualNode* node = crossReferenceStartNode();
        const TItemNodeInfo* record = node ? &node->Data() : nullptr;
        // A leaf offers the list of its own file only when that file is shared; a sequence lists its
        // leaves' shared files, anything else those of the whole application.
        if (record && record->NodeType == ntLeaf)
            enabled = record->LeafInfo && record->LeafInfo->referSameFile;
        else if (record && record->NodeType == ntSTFLeaf)
            enabled = StudyDocumentLeaf(*record) && StudyDocumentLeaf(*record)->referSameFile;
        else
            enabled = true;
    }
    m_menus.CrossReferences->setEnabled(enabled);
}

// The two study trees use ckStudyView and every other tree uses ckTree. A record is passed only
// for a filled submission node. For example, AfterFilled on a view root passes null, so every leaf
// is checked.
void TFrmMain::startCrossReferenceCheck(TVirtualTree* tree, TVirtualNode* node) {
    // Japanese dossiers have no cross-references; a NeeS folder has no leaves to share.
    if (DmParse->ApplicationInfo->Region == Regions::JP || DmParse->BackboneInfoManager.BackboneType == btNeeS)
        return;
    const bool studyTree = tree == &m_study->View().Outline() || tree == &m_study->View().Category();
    // A filled sequence asks about its own leaves; a view root or a study about every leaf.
    const TItemNodeInfo* record = node && node->Data().NodeType == ntSubmission ? &node->Data() : nullptr;
    m_xrefMarker->Start(studyTree ? TCrossReferenceMarker::ckStudyView : TCrossReferenceMarker::ckTree, record, tree);
}

// A study document is turned into a local ntLeaf record for the leaf its row links, or into null
// when no document or leaf is found. Any node other than a leaf or a submission becomes null,
// which means the whole application. The local record is used only within this call.
bool TFrmMain::ShowCrossReferences(const TItemNodeInfo* record) {
    // A study document asks about the leaf it links.
    TItemNodeInfo linked;
    if (record && record->NodeType == ntSTFLeaf) {
        const TSTFDocContent* doc = StudyDocumentOf(*record);
        linked.NodeType = ntLeaf;
        linked.LeafInfo = doc ? RowLeaf(*record) : nullptr;
        record = linked.LeafInfo ? &linked : nullptr;
    } else if (record && record->NodeType != ntLeaf && record->NodeType != ntSubmission) {
        record = nullptr;
    }
    std::vector<TLeafInfo*> list;
    // A failed list is logged and stays empty, so the user then gets the information box below.
    try {
        list = BuildReferrencedFileList(*DmParse, record);
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Error occured in btnReferenceListClick(). Error msg: ") +
                 QString::fromLocal8Bit(e.what()));
    }
    // Returns false and opens no window when nothing shares a file.
    if (list.empty()) {
        ShowMessageBox(this, QMessageBox::Information,
                       LangStrOr(QStringLiteral("msg.no.reference.same.file"),
                                 QStringLiteral("No other leaf refers to the same file.")),
                       LangStrOr(QStringLiteral("str.cross.references"), QStringLiteral("Cross-references")));
        return false;
    }
    // The caption is the display name when one is set, and the application caption otherwise.
    // fromTag is cleared so a previous leaf request does not carry over to a sequence or
    // application request.
    m_xrefForm->DisplayInfo =
        m_displayState.AppDisplayInfo.isEmpty() ? DmParse->ApplicationInfo->Caption : m_displayState.AppDisplayInfo;
    m_xrefForm->fromTag.clear();
    // For a leaf request, the window shows the leaf's title and relative path. The leaf's own
    // record is looked up in its sequence by matching ID and url, and its pointer is put first in
    // the list. If no record matches, the list is left as built.
    if (record && record->NodeType == ntLeaf && record->LeafInfo) {
        m_xrefForm->DisplayInfo = record->LeafInfo->title;
        m_xrefForm->fromTag = GetLeafRelativePath(*record->LeafInfo);
        // The requested leaf is part of what the window shows, as the sequence's own leaf.
        if (const TSubmissionInfo* s = record->LeafInfo->SubmInfo)
            for (const auto& rec : s->ItemNodeInfoList)
                if (rec->NodeType == ntLeaf && rec->LeafInfo && rec->LeafInfo->ID == record->LeafInfo->ID &&
                    rec->LeafInfo->url == record->LeafInfo->url) {
                    list.insert(list.begin(), rec->LeafInfo);
                    break;
                }
    }
    // The list is moved into the window, which fills its rows from it. show and raise bring back a
    // window that is already open.
    m_xrefForm->ALeafList = std::move(list);
    m_xrefForm->AddLeafInfoToLV();
    m_xrefForm->show();
    m_xrefForm->raise();
    return true;
}

// Wires the reports module's study-list callbacks to this window's study page.
void TFrmMain::connectStudyList() {
    // The list comes up over the study view, built first when it was not yet.
    m_reports->ShowStudyView = [this] {
        QWidget* studyTab = page("tsStudyView");
        if (m_leftPages->isTabVisible(m_leftPages->indexOf(studyTab)))
            m_leftPages->setCurrentWidget(studyTab);
        if (m_study->NeedsBuild() && m_toc->Tree().TotalCount() > 0)
            m_study->Build(m_toc->Tree());
        m_study->Pages()->setCurrentWidget(m_study->OutlineView());
    };
    // Returns null when the study is not in the outline, for example before it is built. Otherwise
    // it brings the outline tab forward, scrolls to the row and makes it current.
    const auto focus = [this](const TStudyListItem& study) -> TVirtualNode* {
        TVirtualTree& outline = m_study->View().Outline();
        TVirtualNode* node = FindStudyListNode(outline, study);
        if (!node)
            return nullptr;
        m_study->Pages()->setCurrentWidget(m_study->OutlineView());
        const QModelIndex index = m_study->ModelOf(outline)->IndexOf(node);
        m_study->OutlineView()->scrollTo(index);
        m_study->OutlineView()->setCurrentIndex(index);
        return node;
    };
    // Beside the navigation pane, a little below the window's top edge.
    m_reports->StudyListPosition = [this] { return pos() + QPoint(m_leftPages->width() + 20, 100); };
    m_reports->FocusStudy = [focus](const TStudyListItem& study) { focus(study); };
    // Opens the study only when focus found its node.
    m_reports->OpenStudy = [this, focus](const TStudyListItem& study) {
        if (TVirtualNode* node = focus(study))
            Q_EMIT OpenNodeRequested(&node->Data(), true);
    };
}
