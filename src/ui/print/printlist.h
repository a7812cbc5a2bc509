#pragma once
// The "Print Job" window: the documents collected for printing, their sizes and page counts, and
// the commands that send them to a printer.

#include "print/printjobs.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class TFrmPrintList final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPrintList(QWidget* parent = nullptr);

    TPrintList& List() { return m_list; }
    TPrintSender& Sender() { return m_sender; }
    QTreeWidget* ListView() const { return m_view; }
    QLabel* TotalsLabel() const { return m_totals; }
    QMenu* PopupMenu() const { return m_menu; }

    // The printer dialog: the printer chosen, or nothing when the user cancelled. By default
    // QPrintDialog; tests answer without a dialog.
    using TPrinterChooser = std::function<std::optional<QString>(QWidget* parent)>;
    void SetPrinterChooser(TPrinterChooser chooser) { m_chooser = std::move(chooser); }
    // The LibreOffice program for ".doc" page counts (found on the PATH unless set).
    void SetOfficeProgram(const QString& program) { m_officeProgram = program; }

    // The dossier opened: the rows of another one go (TPrintList::SetDossier).
    void SetDossier(const TDmParse* parse, const QString& folder);
    // Rows added from the trees and tabs.
    bool AddNode(const TItemNodeInfo& node);
    int AddBranch(TVirtualTree& tree, TVirtualNode* node);

    // Page counts (while the list changed) and totals; run when the window is shown.
    void Prepare();
    void PrintAll();
    void PrintSelected();
    void RemoveSelected();
    void RemoveAll();
    void SortByColumn(int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refill();
    void updateTotals();
    std::vector<int> selectedRows() const;

    TPrintList m_list;
    TPrintSender m_sender;
    TPrinterChooser m_chooser;
    QString m_officeProgram;
    bool m_officeProgramSet = false;
    QTreeWidget* m_view = nullptr;
    QLabel* m_totals = nullptr;
    QLabel* m_computing = nullptr;
    QProgressBar* m_progress = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_removeAction = nullptr;
};
