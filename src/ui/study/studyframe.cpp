/*
 * Shows one study from its leaf info. The upper part of a vertical splitter holds the ID, the
 * title and the categories. The lower part holds the study tagging files that BuildStudyFileList
 * returns for the study ID. Each file item stores a raw TLeafInfo pointer from that list, and
 * double-click and the popup pass it on through OpenLeafRequested and PropertiesRequested.
 * ChangeLanguage rewords the labels and headers, and applyFileHeaders retitles the third file
 * column when the list asks for a link caption.
 */
#include "ui/study/studyframe.h"

#include "app/langmodule.h"
#include "model/dmparse.h"
#include "nav/display.h"
#include "stf/stftypes.h"
#include "study/studyfiles.h"
#include "ui/app/formstrings.h"
#include "ui/app/treeicons.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The item data role under which each file item stores its leaf pointer as void*.
constexpr int kLeafRole = Qt::UserRole + 1;

// The label copies its own font and only turns on bold, so the size stays the default.
QLabel* boldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TFrameStudy::TFrameStudy(TDmParse& parse, const TSTFLeafInfo& study, QWidget* parent)
    : QWidget(parent), m_parse(parse), m_studyId(study.STFStudyID), m_studyTitle(study.STFTitle) {
    setObjectName(QStringLiteral("FrameStudy"));
    auto* layout = new QVBoxLayout(this);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    auto* upper = new QWidget(splitter);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    m_idLabel = new QLabel(upper);
    m_idLabel->setObjectName(QStringLiteral("lblStudyID"));
    m_titleLabel = new QLabel(upper);
    m_titleLabel->setObjectName(QStringLiteral("lblStudyTitle"));
    m_titleLabel->setWordWrap(true);
    upperLayout->addWidget(m_idLabel);
    upperLayout->addWidget(m_titleLabel);
    m_categoriesLabel = boldLabel(upper);
    m_categoriesLabel->setObjectName(QStringLiteral("lblCategories"));
    upperLayout->addWidget(m_categoriesLabel);
    m_categories = new QTreeWidget(upper);
    m_categories->setObjectName(QStringLiteral("lvCategories"));
    m_categories->setRootIsDecorated(false);
    m_categories->setColumnCount(2);
    // Each category becomes a row of its name and "[InfoType] Value"; for example, info type "a"
    // and value "b" show as "[a] b".
    for (const TSTFCategory& c : study.STFCategoryList)
        new QTreeWidgetItem(m_categories, {c.Name, QLatin1Char('[') + c.InfoType + QStringLiteral("] ") + c.Value});
    m_categories->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    upperLayout->addWidget(m_categories);

    auto* lower = new QWidget(splitter);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_filesLabel = boldLabel(lower);
    m_filesLabel->setObjectName(QStringLiteral("lblSTFList"));
    lowerLayout->addWidget(m_filesLabel);
    m_files = new QTreeWidget(lower);
    m_files->setObjectName(QStringLiteral("lvSTFList"));
    m_files->setRootIsDecorated(false);
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    m_files->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lowerLayout->addWidget(m_files);
    // Items whose stored pointer is null are ignored on double-click.
    connect(m_files, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (auto* leaf = static_cast<TLeafInfo*>(item->data(0, kLeafRole).value<void*>()))
            Q_EMIT OpenLeafRequested(leaf);
    });
    connect(m_files, &QWidget::customContextMenuRequested, this, &TFrameStudy::showPopup);
    splitter->setStretchFactor(0, 1);
    // The file list gets twice the stretch of the study details.
    splitter->setStretchFactor(1, 2);
    // DisplaySTFList runs first so that m_linkCaption is set before ChangeLanguage applies the
    // file headers again.
    DisplaySTFList();
    ChangeLanguage();
}

void TFrameStudy::ChangeLanguage() {
    const QString form = QStringLiteral("FrameStudy");
    auto caption = [&](const QLabel* label, const char* fallback) {
        return FormStrOr(form, label->objectName(), QString::fromUtf8(fallback));
    };
    // The caption is followed by the stored ID or title, which are copied at construction and not
    // re-read.
    m_idLabel->setText(caption(m_idLabel, "Study ID: ") + m_studyId);
    m_titleLabel->setText(caption(m_titleLabel, "Study Title: ") + m_studyTitle);
    m_categoriesLabel->setText(caption(m_categoriesLabel, "Categories:"));
    m_filesLabel->setText(caption(m_filesLabel, "STF List:"));
    m_categories->setHeaderLabels(SplitLangList(
        FormStrOr(form, m_categories->objectName(), QStringLiteral("Attribute|Value"), QStringLiteral("Strings"))));
    applyFileHeaders();
}

void TFrameStudy::applyFileHeaders() {
    QStringList titles = SplitLangList(FormStrOr(QStringLiteral("FrameStudy"), m_files->objectName(),
                                                 QStringLiteral(" | |Sequence/ID|Title|Operation|Path|Status"),
                                                 QStringLiteral("Strings")));
    // With a link caption, the third title is replaced by the common "sequence" and "link" words
    // joined by '/'. The size check keeps a translated list with fewer titles from being indexed
    // past its end.
    if (m_linkCaption && titles.size() > 2)
        titles[2] = DmLang().GetCommonStr(QStringLiteral("ectd.sequence")) + QLatin1Char('/') +
                    DmLang().GetCommonStr(QStringLiteral("ectd.link"));
    m_files->setHeaderLabels(titles);
}

// Rebuilds the file list from the parse model on every call, first clearing the old items.
void TFrameStudy::DisplaySTFList() {
    m_files->clear();
    const TStudyFileList list = BuildStudyFileList(m_parse, m_studyId);
    m_linkCaption = list.LinkCaption;
    applyFileHeaders();
    for (const TStudyFileRow& row : list.Rows) {
        auto* item = new QTreeWidgetItem(
            m_files, {QString(), QString(), row.SequenceId, row.Title, row.Operation, row.Path, row.Status});
        // A negative StatusImage means no status icon; column 1 always gets the study tagging file
        // icon.
        if (row.StatusImage >= 0)
            item->setIcon(0, TreeIcons::Icon(row.StatusImage));
        item->setIcon(1, TreeIcons::Icon(TreeIcon::StudyTaggingFile));
        item->setData(0, kLeafRole, QVariant::fromValue(static_cast<void*>(row.Leaf)));
    }
}

TLeafInfo* TFrameStudy::selectedLeaf() const {
    const QTreeWidgetItem* item = m_files->currentItem();
    // Returns null when there is no selected current item, or when the item stored a null pointer.
    return item && item->isSelected() ? static_cast<TLeafInfo*>(item->data(0, kLeafRole).value<void*>()) : nullptr;
}

void TFrameStudy::showPopup(const QPoint& pos) {
    // MakePopup returns no menu when nothing is selected, and then no popup appears.
    if (std::unique_ptr<QMenu> menu = MakePopup())
        menu->exec(m_files->viewport()->mapToGlobal(pos));
}

// The leaf is captured by pointer in the action handlers. The actions belong to the returned menu,
// so they can fire only while that menu exists.
std::unique_ptr<QMenu> TFrameStudy::MakePopup() {
    TLeafInfo* leaf = selectedLeaf();
    if (!leaf)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("pmSTFList"));
    auto add = [&](const char* name, const char* text) {
        QAction* a =
            menu->addAction(FormStrOr(QStringLiteral("FrameStudy"), QLatin1String(name), QString::fromUtf8(text)));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    connect(add("miOpen", "Open"), &QAction::triggered, this, [this, leaf] { Q_EMIT OpenLeafRequested(leaf); });
    // Properties is offered only while ShowProperties is set.
    if (ShowProperties)
        connect(add("miProperties", "Properties..."), &QAction::triggered, this,
                [this, leaf] { Q_EMIT PropertiesRequested(leaf); });
    return menu;
}
