#include "ui/reports/sectionattrwindow.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/windowlayout.h"
#include "ui/reports/reportlist.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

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
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon section = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const TSectionAttrGroup& group : m_groups) {
        auto* seq = new QTreeWidgetItem(m_tree, {group.SequenceNumber});
        seq->setIcon(0, folder);
        for (const TSectionInfo* s : group.Sections) {
            auto* item = new QTreeWidgetItem(seq, {SectionAttrText(*s, region)});
            item->setIcon(0, section);
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(s)));
        }
    }
    m_tree->expandAll();
    layout->addWidget(m_tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_export = new QPushButton(QStringLiteral("Export"), this);
    m_export->setObjectName(QStringLiteral("btnExport"));
    m_export->setEnabled(!m_groups.empty());
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    buttons->addWidget(m_export);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const auto* s = static_cast<const TSectionInfo*>(item->data(0, Qt::UserRole).value<const void*>());
        if (s && OnSectionClicked)
            OnSectionClicked(s);
    });
    connect(m_export, &QPushButton::clicked, this, [this] {
        const QString file = ChooseExportFile(
            this, QStringLiteral("Export"), ProposedExportName(),
            {QStringLiteral("HTML Files (*.html)"), QStringLiteral("Excel Files (*.xlsx)")}, QStringLiteral("html"));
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

void TFrmSectionAttr::showEvent(QShowEvent* event) {
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    QDialog::showEvent(event);
}

QString TFrmSectionAttr::ProposedExportName() const {
    return SectionAttrExportName(m_groups, windowTitle());
}

bool TFrmSectionAttr::ExportTo(const QString& fileName, QString* error) const {
    switch (ExportFormatOfFile(fileName)) {
    case TExportFormat::Html:
        return ExportSectionAttributesToHtml(fileName, m_groups, m_region, m_displayInfo, error);
    case TExportFormat::Spreadsheet:
        return ExportSectionAttributesToExcel(fileName, m_groups, m_region, m_displayInfo, error);
    default:
        if (error)
            error->clear();
        return false;
    }
}
