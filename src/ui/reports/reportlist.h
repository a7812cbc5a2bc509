#pragma once
// The report list window every list report shares: the application caption on top, the rows in
// a sortable list, "&Export" and "OK". Reports add their own controls around the list.

#include "reports/listexport.h"

#include <QDialog>
#include <QIcon>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QTreeWidget;

// Offers to open a written export with the desktop's application for its type.
void AskOpenExportedFile(QWidget* parent, const QString& fileName);

// Asks for the file to export to; empty when cancelled (or when dialogs are suppressed). A name
// whose ending the filters do not offer is checked by CheckExportFileName; a file inside an opened
// dossier is refused with a message (WriteTargetRefusal), kept as LastExportRefusal.
QString ChooseExportFile(QWidget* parent, const QString& title, const QString& proposedName,
                         const QStringList& nameFilters, const QString& defaultSuffix);
// The same for a file of any name: only a file inside an opened dossier is refused.
QString ChooseSaveFile(QWidget* parent, const QString& title, const QString& proposedName,
                       const QStringList& nameFilters, const QString& defaultSuffix);

// The file an export goes to: fileName when it ends in an ending the filters offer (any letter
// case), fileName + "x" for ".xls" when ".xlsx" is offered. Any other name is refused: the user is
// told which endings can be written, and the result is empty.
QString CheckExportFileName(QWidget* parent, const QString& fileName, const QStringList& nameFilters);
// The message of the refusal of the last choice (CheckExportFileName, a file inside a dossier);
// empty when the last choice was not refused.
QString LastExportRefusal();

// Stands in for the save dialog of ChooseExportFile (scripts, tests): gets the proposed name and the
// filters and returns the chosen file, empty for a cancel. An empty function brings the dialog back.
using TExportFileChooser = std::function<QString(const QString& proposedName, const QStringList& nameFilters)>;
void SetExportFileChooser(TExportFileChooser chooser);

class TFrmReportList : public QDialog {
    Q_OBJECT
public:
    // Writes the shown rows to a file; false with error set when nothing was written.
    using TExportFn = std::function<bool(const QString& fileName, const TListViewData& rows, QString* error)>;

    TFrmReportList(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    // The caption shown above the list (the main window's application caption).
    void SetDisplayCaption(const QString& text);
    QString DisplayCaption() const { return m_displayCaption; }
    // Replaces the rows; the first row is not selected.
    void SetRows(const TListViewData& rows);
    const TListViewData& Rows() const { return m_rows; }
    // Original position (as given to SetRows) of the selected row, or -1.
    int SelectedSource() const;
    void SetColumnWidths(const std::vector<int>& widths);
    // The picture a row shows in its first column (an icon column); set before SetRows.
    std::function<QIcon(const TListViewData::TRow& row)> RowIcon;
    // Columns whose clicks do not sort (the icon columns of some reports).
    void SetUnsortedColumns(const QList<int>& columns) { m_unsorted = columns; }
    // A header click: sorts by the column in the current direction and flips it.
    void SortByColumn(int column);

    // The export: dialog title, filters and suffix; the writer; and what follows a successful
    // write (by default the question whether to open the file).
    void SetExport(const QString& dialogTitle, const QStringList& filters, const QString& defaultSuffix,
                   TExportFn writer);
    std::function<QString()> ProposedExportName;
    std::function<void(const QString& fileName)> AfterExport;
    // What follows a failed write (after it is logged); by default a warning with the error.
    std::function<void(const QString& fileName, const QString& error)> AfterExportError;
    // Exports to fileName without a dialog; what the Export button does after choosing the file.
    bool ExportTo(const QString& fileName, QString* error = nullptr);

    // Adds a button before "&Export".
    void AddButton(QPushButton* button);

    QTreeWidget* List() const { return m_list; }
    QPushButton* ExportButton() const { return m_export; }
    QLabel* CaptionLabel() const { return m_caption; }

protected:
    // Applies the language's strings for this window; a window whose caption names its content
    // keeps that caption.
    void showEvent(QShowEvent* event) override;
    bool KeepCaptionOnShow = false;
    // Where subclasses put their own controls: above the list, below it, beside the buttons.
    QBoxLayout* TopArea() const { return m_top; }
    QBoxLayout* BottomArea() const { return m_bottom; }
    QBoxLayout* ButtonArea() const { return m_buttons; }
    void exportClicked();

private:
    void fill();
    QString m_displayCaption;
    TListViewData m_rows;
    std::vector<int> m_source; // original index of each row of m_rows
    QList<int> m_unsorted;
    QLabel* m_caption = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_export = nullptr;
    QBoxLayout* m_top = nullptr;
    QBoxLayout* m_bottom = nullptr;
    QBoxLayout* m_buttons = nullptr;
    QString m_dialogTitle;
    QStringList m_filters;
    QString m_suffix;
    TExportFn m_writer;
};
