#pragma once
// The list of section attributes (FrmSectionAttr): the sections that carry attributes, grouped by
// sequence, with an HTML or spreadsheet export.

#include "reports/reportlists.h"

#include <QDialog>
#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TItemNodeInfo;

class TFrmSectionAttr final : public QDialog {
    Q_OBJECT
public:
    TFrmSectionAttr(const std::vector<const TSectionInfo*>& sections, const QString& region, const QString& displayInfo,
                    QWidget* parent = nullptr);

    // Called when a section node is clicked: the main window shows it in the sequences tree.
    std::function<void(const TSectionInfo*)> OnSectionClicked;
    // "Properties..." on a node: a record of the sequence or section, alive during the call.
    std::function<void(const TItemNodeInfo& record)> OnProperties;
    // Exports by the name's ending (".html" or ".xlsx"); false with error set when nothing was written.
    bool ExportTo(const QString& fileName, QString* error = nullptr) const;
    QString ProposedExportName() const;
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* ExportButton() const { return m_export; }
    // The tree's menu as it would show now: "Properties..." for a selected node; a section or
    // sequence has no document of its own, so "Open selected document" stays disabled.
    QMenu* TreeMenu();
    void ShowPropertiesOfSelected();

protected:
    // The language's strings and layout for this window.
    void showEvent(QShowEvent* event) override;

private:
    void updateIcon(QTreeWidgetItem* item);
    std::vector<TSectionAttrGroup> m_groups;
    QString m_region;
    QString m_displayInfo;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_export = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_openDocument = nullptr;
    QAction* m_properties = nullptr;
};
