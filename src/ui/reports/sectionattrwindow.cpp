/*
 * Builds a modal dialog that lists section attributes as a two-level tree: one top-level node per
 * group returned by GroupSectionAttributes, and one child node per section in that group. Section
 * nodes keep a pointer to their TSectionInfo under Qt::UserRole. Sequence nodes keep only their
 * group index under kGroupRole, and this difference is how the click handler and
 * ShowPropertiesOfSelected tell the two kinds apart. The groups, region and display text stay in
 * members so the Export button can write them as HTML or a spreadsheet, with the format picked
 * from the file ending. updateIcon keeps each node's picture in step with its expanded state.
 */
#include "ui/reports/sectionattrwindow.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "model/model.h"
#include "nav/display.h"
#include "nav/popuprules.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/treeicons.h"
#include "ui/app/windowlayout.h"
#include "ui/nav/menuicons.h"
#include "ui/reports/reportlist.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Index of a sequence node's group.
constexpr int kGroupRole = Qt::UserRole + 1;

} // namespace

// m_groups is filled in the initializer list before any tree node exists, because nodes refer to
// groups by their index in this vector; the vector must not be reordered afterwards.
TFrmSectionAttr::TFrmSectionAttr(const std::vector<const TSectionInfo*>& sections, const QString& region,
                                 const QString& displayInfo, QWidget* parent)
    : QDialog(parent), m_groups(GroupSectionAttributes(sections)), m_region(region), m_displayInfo(displayInfo) {
    setObjectName(QStringLiteral("FrmSectionAttr"));
    setWindowTitle(QStringLiteral("List of Section Attributes"));
    setModal(true);
    resize(560, 460);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(displayInfo, this);
    label->setObjectName(QStringLiteral("lblAN"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("vstSectionAttr"));
    m_tree->setHeaderHidden(true);
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const TSectionAttrGroup& group = m_groups[g];
        auto* seq = new QTreeWidgetItem(m_tree, {group.SequenceNumber});
        seq->setData(0, kGroupRole, int(g));
        for (const TSectionInfo* s : group.Sections) {
            auto* item = new QTreeWidgetItem(seq, {SectionAttrText(*s, region)});
            // The pointer is stored untyped and dereferenced later by the click handler and
            // ShowPropertiesOfSelected, so every section passed in must stay alive as long as the
            // dialog is used.
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(s)));
            updateIcon(item);
        }
        // The sequence icon is set after its children are added because updateIcon checks
        // childCount.
        updateIcon(seq);
    }
    // updateIcon reads isExpanded, so each expand or collapse switches between the open and closed
    // picture.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TFrmSectionAttr::updateIcon);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &TFrmSectionAttr::updateIcon);
    m_tree->expandAll();
    layout->addWidget(m_tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_export = new QPushButton(QStringLiteral("Export"), this);
    m_export->setObjectName(QStringLiteral("btnExport"));
    // With no groups there is nothing to export, so the button starts disabled.
    m_export->setEnabled(!m_groups.empty());
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addWidget(m_export);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A sequence node gives a null pointer here, so only section nodes reach OnSectionClicked.
        const auto* s = static_cast<const TSectionInfo*>(item->data(0, Qt::UserRole).value<const void*>());
        if (s && OnSectionClicked)
            OnSectionClicked(s);
    });
    m_menu = new QMenu(this);
    m_openDocument = m_menu->addAction(QStringLiteral("Open selected document"));
    m_openDocument->setObjectName(QStringLiteral("miOpenDocument"));
    m_properties = m_menu->addAction(QStringLiteral("Properties..."));
    m_properties->setObjectName(QStringLiteral("miProperties"));
    m_properties->setIcon(MenuIcons::Image(MenuImage::Properties));
    connect(m_properties, &QAction::triggered, this, &TFrmSectionAttr::ShowPropertiesOfSelected);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { TreeMenu()->exec(m_tree->viewport()->mapToGlobal(pos)); });
    connect(m_export, &QPushButton::clicked, this, [this] {
        const QString file = ChooseExportFile(
            this, QStringLiteral("Export"), ProposedExportName(),
            {QStringLiteral("HTML Files (*.html)"), QStringLiteral("Excel Files (*.xlsx)")}, QStringLiteral("html"));
        // An empty name ends the export with no message.
        if (file.isEmpty())
            return;
        QString error;
        if (ExportTo(file, &error)) {
            AskOpenExportedFile(this, file);
        } else if (!error.isEmpty()) {
            WriteLog(QStringLiteral("Export search results to excel error: ") + error);
            ShowMessageBox(this, QMessageBox::Warning, error,
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        }
    });
}

void TFrmSectionAttr::updateIcon(QTreeWidgetItem* item) {
    // Sequences show the view-root pictures, sections the folders, open while expanded.
    const bool sequence = item->parent() == nullptr;
    // Section nodes have no children, so they always get FolderClosed. Only a sequence that is
    // expanded and has sections shows ViewRootOpen.
    const bool open = item->isExpanded() && item->childCount() > 0;
    item->setIcon(0, TreeIcons::Icon(sequence ? (open ? TreeIcon::ViewRootOpen : TreeIcon::ViewRootClosed)
                                              : (open ? TreeIcon::FolderOpen : TreeIcon::FolderClosed)));
}

QMenu* TFrmSectionAttr::TreeMenu() {
    m_openDocument->setEnabled(false);
    // Having a current item is not enough; it must also be selected, which matches the check in
    // ShowPropertiesOfSelected.
    m_properties->setEnabled(m_tree->currentItem() != nullptr && m_tree->currentItem()->isSelected());
    return m_menu;
}

void TFrmSectionAttr::ShowPropertiesOfSelected() {
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || !item->isSelected() || !OnProperties)
        return;
    TItemNodeInfo record;
    // A null pointer here means the current node is a sequence node.
    if (const auto* s = static_cast<const TSectionInfo*>(item->data(0, Qt::UserRole).value<const void*>())) {
        record.NodeType = ntSection;
        // The record only needs to stay valid for the OnProperties call; the const_cast is there
        // because the record's field is not const.
        record.SectionInfo = const_cast<TSectionInfo*>(s);
        record.SubmInfo = s->SubmInfo;
    } else {
        const int g = item->data(0, kGroupRole).toInt();
        // The stored index is checked against m_groups. A group with no sections has no SubmInfo
        // to report, so nothing is shown for it.
        if (g < 0 || size_t(g) >= m_groups.size() || m_groups[size_t(g)].Sections.empty())
            return;
        record.NodeType = ntSubmission;
        // A sequence's submission is taken from the first section of its group.
        record.SubmInfo = m_groups[size_t(g)].Sections.front()->SubmInfo;
    }
    OnProperties(record);
}

void TFrmSectionAttr::showEvent(QShowEvent* event) {
    // Each time the dialog is shown, its strings and layout are reapplied for the current language
    // before the base class handles the event.
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    QDialog::showEvent(event);
}

QString TFrmSectionAttr::ProposedExportName() const {
    // windowTitle is read at call time, so the proposed name follows any title set by the language
    // strings.
    return SectionAttrExportName(m_groups, windowTitle());
}

bool TFrmSectionAttr::ExportTo(const QString& fileName, QString* error) const {
    switch (ExportFormatOfFile(fileName)) {
    case TExportFormat::Html:
        return ExportSectionAttributesToHtml(fileName, m_groups, m_region, m_displayInfo, error);
    case TExportFormat::Spreadsheet:
        return ExportSectionAttributesToExcel(fileName, m_groups, m_region, m_displayInfo, error);
    // For any other ending the error is cleared and false is returned, which makes the Export
    // button handler show nothing.
    default:
        if (error)
            error->clear();
        return false;
    }
}
