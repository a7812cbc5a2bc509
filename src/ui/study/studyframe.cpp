#include "ui/study/studyframe.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "stf/stftypes.h"
#include "study/studyfiles.h"
#include "ui/app/treeicons.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kLeafRole = Qt::UserRole + 1;

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TFrameStudy::TFrameStudy(TDmParse& parse, const TSTFLeafInfo& study, QWidget* parent)
    : QWidget(parent), m_parse(parse), m_studyId(study.STFStudyID) {
    setObjectName(QStringLiteral("FrameStudy"));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto* upper = new QWidget(splitter);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    auto* id = new QLabel(QStringLiteral("Study ID: ") + study.STFStudyID, upper);
    id->setObjectName(QStringLiteral("lblStudyID"));
    auto* title = new QLabel(QStringLiteral("Study Title: ") + study.STFTitle, upper);
    title->setObjectName(QStringLiteral("lblStudyTitle"));
    title->setWordWrap(true);
    upperLayout->addWidget(id);
    upperLayout->addWidget(title);
    upperLayout->addWidget(boldLabel(QStringLiteral("Categories:"), upper));
    m_categories = new QTreeWidget(upper);
    m_categories->setObjectName(QStringLiteral("lvCategories"));
    m_categories->setRootIsDecorated(false);
    m_categories->setHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Value")});
    for (const TSTFCategory& c : study.STFCategoryList)
        new QTreeWidgetItem(m_categories, {c.Name, QLatin1Char('[') + c.InfoType + QStringLiteral("] ") + c.Value});
    m_categories->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    upperLayout->addWidget(m_categories);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(boldLabel(QStringLiteral("STF List:"), lower));
    m_files = new QTreeWidget(lower);
    m_files->setObjectName(QStringLiteral("lvSTFList"));
    m_files->setRootIsDecorated(false);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    m_files->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lowerLayout->addWidget(m_files);
    connect(m_files, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (auto* leaf = static_cast<TLeafInfo*>(item->data(0, kLeafRole).value<void*>()))
            Q_EMIT OpenLeafRequested(leaf);
    });
    connect(m_files, &QWidget::customContextMenuRequested, this, &TFrameStudy::showPopup);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    DisplaySTFList();
}

void TFrameStudy::DisplaySTFList() {
    m_files->clear();
    const TStudyFileList list = BuildStudyFileList(m_parse, m_studyId);
    const QString first = list.LinkCaption ? DmLang().GetCommonStr(QStringLiteral("ectd.sequence")) + QLatin1Char('/') +
                                                 DmLang().GetCommonStr(QStringLiteral("ectd.link"))
                                           : QStringLiteral("Sequence/ID");
    m_files->setHeaderLabels({QString(), QString(), first, QStringLiteral("Title"), QStringLiteral("Operation"),
                              QStringLiteral("Path"), QStringLiteral("Status")});
    for (const TStudyFileRow& row : list.Rows) {
        auto* item = new QTreeWidgetItem(
            m_files, {QString(), QString(), row.SequenceId, row.Title, row.Operation, row.Path, row.Status});
        if (row.StatusImage >= 0)
            item->setIcon(0, TreeIcons::Icon(row.StatusImage));
        item->setIcon(1, TreeIcons::Icon(TreeIcon::StudyTaggingFile));
        item->setData(0, kLeafRole, QVariant::fromValue(static_cast<void*>(row.Leaf)));
    }
}

TLeafInfo* TFrameStudy::selectedLeaf() const {
    const QTreeWidgetItem* item = m_files->currentItem();
    return item && item->isSelected() ? static_cast<TLeafInfo*>(item->data(0, kLeafRole).value<void*>()) : nullptr;
}

void TFrameStudy::showPopup(const QPoint& pos) {
    TLeafInfo* leaf = selectedLeaf();
    if (!leaf)
        return;
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Open")), &QAction::triggered, this,
            [this, leaf] { Q_EMIT OpenLeafRequested(leaf); });
    if (ShowProperties)
        connect(menu.addAction(QStringLiteral("Properties...")), &QAction::triggered, this,
                [this, leaf] { Q_EMIT PropertiesRequested(leaf); });
    menu.exec(m_files->viewport()->mapToGlobal(pos));
}
