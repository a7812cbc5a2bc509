#pragma once
// The list of section attributes (FrmSectionAttr): the sections that carry attributes, grouped by
// sequence, with an HTML or spreadsheet export.

#include "reports/reportlists.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;

class TFrmSectionAttr final : public QDialog {
    Q_OBJECT
public:
    TFrmSectionAttr(const std::vector<const TSectionInfo*>& sections, const QString& region, const QString& displayInfo,
                    QWidget* parent = nullptr);

    // Called when a section node is clicked: the main window shows it in the sequences tree.
    std::function<void(const TSectionInfo*)> OnSectionClicked;
    // Exports by the name's ending (".html" or ".xlsx"); false with error set when nothing was written.
    bool ExportTo(const QString& fileName, QString* error = nullptr) const;
    QString ProposedExportName() const;
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* ExportButton() const { return m_export; }

protected:
    // The language's strings and layout for this window.
    void showEvent(QShowEvent* event) override;

private:
    std::vector<TSectionAttrGroup> m_groups;
    QString m_region;
    QString m_displayInfo;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_export = nullptr;
};
