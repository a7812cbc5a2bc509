/*
 * Shows a non-modal tool window listing the revisions and lifecycle status of one leaf.
 * ShowLifecycleListToLV and ShowLifecycleListSTFToLV build m_rows with BuildRevisionRows, and fill
 * redraws the list from m_rows. Actions on rows go through myVSTTree, which may disappear.
 * treeUsable checks it, through TreeExists when that callback is set, before any click or open. A
 * click asks the owner to locate the row, a double click opens it and hides the window, and Open
 * All opens every row. Header clicks sort m_rows itself in alternating directions and keep the
 * same leaf selected.
 */
#include "ui/revisions/submissionhistory.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order matches the header labels set in the constructor.
enum TColumn { colStatusIcon, colFileIcon, colSequence, colTitle, colOperation, colModified, colStatus, colCount };

// Comparing the header with this caption shows whether the header currently holds the link caption
// rather than the ID caption.
QString linkCaption() {
    return LangStrOr(QStringLiteral("ectd.sequence"), QStringLiteral("Sequence")) + QLatin1Char('/') +
           LangStrOr(QStringLiteral("ectd.link"), QStringLiteral("Link"));
}

} // namespace

TFrmSubmissionHistory::TFrmSubmissionHistory(const TDmParse& parse, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_parse(parse) {
    setObjectName(QStringLiteral("FrmSubmissionHistory"));
    setWindowTitle(QStringLiteral("Revisions and Lifecycle Status"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvSubmissionHistory"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(colCount);
    m_list->setHeaderLabels({QStringLiteral(" "), QStringLiteral(" "), m_idCaption, QStringLiteral("Title"),
                             QStringLiteral("Operation"), QStringLiteral("Modified File"), QStringLiteral("Status")});
    m_list->header()->setSectionsClickable(true);
    m_list->header()->resizeSection(colStatusIcon, 24);
    m_list->header()->resizeSection(colFileIcon, 24);
    m_list->header()->resizeSection(colSequence, 110);
    m_list->header()->resizeSection(colTitle, 260);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_openAll = new QPushButton(QStringLiteral("Open &All Documents"), this);
    m_openAll->setObjectName(QStringLiteral("btnOpenAll"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addWidget(m_openAll);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    resize(720, 260);

    // OK only hides the window, so it can be shown again with new rows.
    connect(m_ok, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_openAll, &QPushButton::clicked, this, &TFrmSubmissionHistory::OpenAllDocuments);
    connect(m_list, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ClickRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenRow(m_list->indexOfTopLevelItem(item)); });
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &TFrmSubmissionHistory::SortByColumn);
}

void TFrmSubmissionHistory::showEvent(QShowEvent* event) {
    ChangeFormDisplayStrings(this, DmLang());
    // The language gives the ID caption; Japanese Module 1 rows keep the link caption over it.
    if (m_list->headerItem()->text(colSequence) != linkCaption())
        m_idCaption = m_list->headerItem()->text(colSequence);
    if (m_rows.SequenceLinkCaption)
        m_list->headerItem()->setText(colSequence, linkCaption());
    QDialog::showEvent(event);
}

QPoint TFrmSubmissionHistory::PlaceBeside(const QRect& pane, int mainWidth, int windowWidth) {
    // For example, with a pane at left 0 and width 300 and a window 400 wide: a main width of 700
    // is less than 750, so x is 400; a main width of 800 gives x = 310. y is always the pane's top
    // plus 150.
    const int left = mainWidth < pane.width() + 50 + windowWidth ? 400 : pane.left() + pane.width() + 10;
    return QPoint(left, pane.top() + 150);
}

void TFrmSubmissionHistory::ShowLifecycleListToLV(const TLeafInfo* leaf, TVirtualTree* tree, const QString& region) {
    // The tree is kept for later clicks. The status text set here is cleared at the end of fill.
    myVSTTree = tree;
    if (ShowStatusText)
        ShowStatusText(LangStrOr(QStringLiteral("msg.mainunit.processing.data"), QStringLiteral("Processing data...")));
    m_rows = BuildRevisionRows(m_parse, leaf, region);
    fill();
}

void TFrmSubmissionHistory::ShowLifecycleListSTFToLV(const TLeafInfo* linkedLeaf, TVirtualTree* tree,
                                                     const QString& region) {
    myVSTTree = tree;
    if (ShowStatusText)
        ShowStatusText(LangStrOr(QStringLiteral("msg.mainunit.processing.data"), QStringLiteral("Processing data...")));
    // This is the same build as ShowLifecycleListToLV but with the extra argument true.
    m_rows = BuildRevisionRows(m_parse, linkedLeaf, region, true);
    fill();
}

void TFrmSubmissionHistory::ChangeLanguage() {
    ChangeFormDisplayStrings(this, DmLang());
    if (m_list->headerItem()->text(colSequence) != linkCaption())
        m_idCaption = m_list->headerItem()->text(colSequence);
    // Status texts are worded by the language; the rows keep their order and selection.
    const int selected = m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1;
    for (TRevisionRow& row : m_rows.Rows)
        if (row.Leaf)
            row.Status = RevisionStatusText(m_parse, *row.Leaf);
    const int savedSelection = m_rows.SelectedRow;
    m_rows.SelectedRow = selected;
    fill();
    m_rows.SelectedRow = savedSelection;
}

void TFrmSubmissionHistory::Clear() {
    myVSTTree = nullptr;
    // With the tree pointer cleared, treeUsable fails until a new list is shown.
    m_rows = {};
    m_list->clear();
}

void TFrmSubmissionHistory::fill() {
    m_list->clear();
    m_list->headerItem()->setText(colSequence, m_rows.SequenceLinkCaption ? linkCaption() : m_idCaption);
    for (const TRevisionRow& row : m_rows.Rows) {
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(colStatusIcon, QStringLiteral(" "));
        item->setText(colFileIcon, QStringLiteral(" "));
        // A negative image index means the cell gets no icon.
        if (row.StatusImage >= 0)
            item->setIcon(colStatusIcon, TreeIcons::Icon(row.StatusImage));
        if (row.FileImage >= 0)
            item->setIcon(colFileIcon, TreeIcons::Icon(row.FileImage));
        item->setText(colSequence, row.SequenceId);
        item->setText(colTitle, row.Title);
        item->setText(colOperation, row.Operation);
        item->setText(colModified, row.ModifiedFile);
        item->setText(colStatus, row.Status);
    }
    if (m_rows.SelectedRow >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(m_rows.SelectedRow));
    if (ShowStatusText)
        ShowStatusText(QString());
}

bool TFrmSubmissionHistory::treeUsable(bool warn) {
    // With no TreeExists callback set, a stored tree pointer alone counts as usable.
    if (myVSTTree && (!TreeExists || TreeExists(myVSTTree)))
        return true;
    if (warn) {
        ShowMessageBox(this, QMessageBox::Warning,
                       LangStrOr(QStringLiteral("msg.mainunit.av.window.closed"),
                                 QStringLiteral("The window this list was opened from has been closed.")),
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        // TreeGoneWarned is emitted only when the warning was shown.
        Q_EMIT TreeGoneWarned();
    }
    return false;
}

void TFrmSubmissionHistory::ClickRow(int row) {
    // A click on a row fails silently when the tree is gone, while opening a row warns.
    if (row < 0 || row >= int(m_rows.Rows.size()) || !treeUsable(false))
        return;
    if (TVirtualNode* node = FindVersionNode(*myVSTTree, m_rows.Rows[size_t(row)].Leaf))
        Q_EMIT LocateRequested(myVSTTree, node);
}

void TFrmSubmissionHistory::OpenRow(int row) {
    if (row < 0 || row >= int(m_rows.Rows.size()) || !treeUsable(true))
        return;
    if (TVirtualNode* node = FindVersionNode(*myVSTTree, m_rows.Rows[size_t(row)].Leaf))
        Q_EMIT OpenRequested(&node->Data());
    // The window hides even when the version node was not found.
    hide();
}

void TFrmSubmissionHistory::OpenAllDocuments() {
    if (!treeUsable(true))
        return;
    // A version that cannot be found or opened does not stop the others.
    for (const TRevisionRow& row : m_rows.Rows)
        if (TVirtualNode* node = FindVersionNode(*myVSTTree, row.Leaf))
            Q_EMIT OpenRequested(&node->Data());
    hide();
}

void TFrmSubmissionHistory::SortByColumn(int column) {
    // The image columns do not sort.
    if (column < colSequence)
        return;
    // A single flag serves every column, so the direction flips on each sortable click; the first
    // click on a new column may therefore sort descending.
    const bool ascending = m_sortAscending;
    m_sortAscending = !m_sortAscending;
    TRevisionRow* selected =
        m_list->currentItem() ? &m_rows.Rows[size_t(m_list->indexOfTopLevelItem(m_list->currentItem()))] : nullptr;
    const TLeafInfo* selectedLeaf = selected ? selected->Leaf : nullptr;
    std::stable_sort(m_rows.Rows.begin(), m_rows.Rows.end(), [&](const TRevisionRow& a, const TRevisionRow& b) {
        return CompareListItemsByColumn(RevisionListRow(a), RevisionListRow(b), column, ascending) < 0;
    });
    m_rows.SelectedRow = -1;
    // If two rows share the leaf, the last match becomes the selected row.
    for (size_t i = 0; i < m_rows.Rows.size(); ++i)
        if (selectedLeaf && m_rows.Rows[i].Leaf == selectedLeaf)
            m_rows.SelectedRow = int(i);
    fill();
}
