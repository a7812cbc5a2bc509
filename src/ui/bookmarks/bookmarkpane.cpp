/*
 * Shows a TBookmarkList as a flat six-column list and turns popup entries, double-clicks and
 * header clicks into operations on that list. Every change goes through m_list first; refill then
 * rebuilds all rows from m_list.Rows(), so row i of the view is element i of the list and
 * SelectedRow can index the list directly. Write failures are reported from m_list.LastError. A
 * notice left by the last add is taken from the list and shown once.
 */
#include "ui/bookmarks/bookmarkpane.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

TBookmarkPane::TBookmarkPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tsBookmarks"));
    m_view = new QTreeWidget(this);
    m_view->setObjectName(QStringLiteral("lvOfflineList"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // The six columns match the six parts of the default header string: an icon column, sequence,
    // title, lifecycle status, file location and file size.
    m_view->setColumnCount(6);
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setSortIndicatorShown(false);
    m_view->setColumnWidth(0, 28);
    m_view->setColumnWidth(1, 70);
    m_view->setColumnWidth(2, 260);
    m_view->setColumnWidth(3, 110);
    m_view->setColumnWidth(4, 360);
    // The popup is opened by the customContextMenuRequested handler, which first refreshes which
    // entries are enabled.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmOfflineList"));
    m_open = m_menu->addAction(QString(), this, &TBookmarkPane::OpenSelected);
    m_open->setObjectName(QStringLiteral("miOfflineOpen"));
    m_menu->addSeparator();
    m_remove = m_menu->addAction(QString(), this, &TBookmarkPane::RemoveSelected);
    m_remove->setObjectName(QStringLiteral("miOfflineRemove"));
    m_removeAll = m_menu->addAction(QString(), this, &TBookmarkPane::RemoveAll);
    m_removeAll->setObjectName(QStringLiteral("miOfflineRemoveAll"));
    ChangeLanguage();

    connect(m_view, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        updateMenu();
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view, &QTreeWidget::itemSelectionChanged, this, &TBookmarkPane::updateMenu);
    connect(m_view->header(), &QHeaderView::sectionClicked, this, &TBookmarkPane::SortByColumn);
    updateMenu();
}

void TBookmarkPane::ChangeLanguage() {
    const QString form = QStringLiteral("FrmMain");
    // All header titles come from one language entry, the Strings property of lvOfflineList, split
    // into one title per column. In the built-in default the first part is a single space, for the
    // icon column.
    const QStringList titles = SplitLangList(FormStrOr(
        form, m_view->objectName(), QStringLiteral(" |Sequence|Title|Lifecycle Status|File Location|File Size"),
        QStringLiteral("Strings")));
    m_view->setHeaderLabels(titles);
    m_open->setText(FormStrOr(form, m_open->objectName(), QStringLiteral("&Open")));
    m_remove->setText(FormStrOr(form, m_remove->objectName(), QStringLiteral("&Remove")));
    m_removeAll->setText(FormStrOr(form, m_removeAll->objectName(), QStringLiteral("Remove &All")));
}

void TBookmarkPane::LoadFrom(const QString& fileName) {
    m_list.Load(fileName);
    // A load error is only logged; the view then shows whatever rows the list holds.
    if (!m_list.LastError().isEmpty())
        WriteLog(m_list.LastError());
    refill();
}

void TBookmarkPane::refill() {
    // clear() deletes every old item, so the selection is lost and the updateMenu call below
    // disables the popup entries again.
    m_view->clear();
    QList<QTreeWidgetItem*> items;
    for (const TOfflineNodeInfo& row : m_list.Rows()) {
        // Each row gets its texts from BookmarkRowTexts and its column-0 icon from the row's
        // DocImageIndex; an index without a picture gives a null icon.
        auto* item = new QTreeWidgetItem(BookmarkRowTexts(row));
        item->setIcon(0, TreeIcons::Icon(row.DocImageIndex));
        items << item;
    }
    m_view->addTopLevelItems(items);
    updateMenu();
}

int TBookmarkPane::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_view->selectedItems();
    // Only top-level items exist, so the top-level index is the row number in m_list.
    return selected.isEmpty() ? -1 : m_view->indexOfTopLevelItem(selected.first());
}

void TBookmarkPane::updateMenu() {
    const bool selected = SelectedRow() >= 0;
    m_open->setEnabled(selected);
    m_remove->setEnabled(selected);
    m_removeAll->setEnabled(selected);
}

void TBookmarkPane::showWriteError() {
    ShowMessageBox(this, QMessageBox::Warning, m_list.LastError(), QCoreApplication::applicationName());
}

void TBookmarkPane::showNotice() {
    const QString notice = m_list.TakeNotice();
    if (!notice.isEmpty())
        ShowMessageBox(this, QMessageBox::Warning, notice, QCoreApplication::applicationName());
}

void TBookmarkPane::showExists(const TOfflineNodeInfo& item) {
    // The message is the common "exists" text, followed on a new line by the bookmark's local file
    // name in brackets.
    ShowMessageBox(this, QMessageBox::Information,
                   DmLang().GetCommonStr(QStringLiteral("msg.bookmark.exists")) + QStringLiteral("\r\n[") +
                       item.LocalFileName + QLatin1Char(']'),
                   DmLang().GetCommonStr(QStringLiteral("str.confirm")));
}

void TBookmarkPane::AddNode(const TItemNodeInfo& node, const TDmParse* parse) {
    // The callback runs for each entry that is already in the list and shows its message. Only
    // WriteFailed shows an error; the notice is shown and the view refilled in every case.
    const auto result = m_list.AddNode(node, parse, [this](const TOfflineNodeInfo& item) { showExists(item); });
    if (result == TBookmarkList::TAddResult::WriteFailed)
        showWriteError();
    showNotice();
    refill();
}

void TBookmarkPane::AddBranch(TVirtualTree& tree, TVirtualNode* node, const TDmParse* parse) {
    // The branch add returns no result, so any non-empty LastError after the walk is reported as a
    // write failure.
    m_list.AddBranch(tree, node, parse, [this](const TOfflineNodeInfo& item) { showExists(item); });
    if (!m_list.LastError().isEmpty())
        showWriteError();
    showNotice();
    refill();
}

void TBookmarkPane::OpenSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The row comes from the view that refill built from Rows(), so it is a valid index into the
    // list.
    const QString path = m_list.Rows()[size_t(row)].LocalFileName;
    // A bookmark whose file is gone, or is not a regular file, gets a warning with its path
    // instead of a tab.
    if (!QFileInfo(path).isFile()) {
        ShowMessageBox(this, QMessageBox::Warning,
                       FormatMessage(DmLang().GetCommonStr(QStringLiteral("msg.mainunit.file.cannot.open")), {path}),
                       DmLang().GetCommonStr(QStringLiteral("msg.mainunit.file.cannot.open.window.title")));
        return;
    }
    Q_EMIT OpenRequested(path);
}

void TBookmarkPane::RemoveSelected() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The view is refilled even when the write fails, so it shows m_list as it stands after the
    // attempt.
    if (!m_list.Remove(row))
        showWriteError();
    refill();
}

void TBookmarkPane::RemoveAll() {
    if (!m_list.RemoveAll())
        showWriteError();
    refill();
}

void TBookmarkPane::SortByColumn(int column) {
    // An empty FileName means LoadFrom got no dossier, so header clicks do nothing.
    if (m_list.FileName().isEmpty())
        return;
    m_list.SortByColumn(column);
    refill();
}
