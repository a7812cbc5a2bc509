#pragma once
// The print list: documents collected from the trees and tabs, their sizes and page counts, and
// sending them to a CUPS printer with "lp". Nothing here touches a widget.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TDmParse;
class TItemNodeInfo;
class TLeafInfo;
class TVirtualNode;
class TVirtualTree;

struct TPrintJobRow {
    QString SequenceNumber;
    QString Title;
    QString FileLocation;
    QString FileSize;
    QString Pages; // empty until counted, and for types that are not counted
    QString Status; // the leaf's lifecycle status when it was added ("Current", "Replaced", ...)
    int ImageIndex = 0;
};

class TPrintList final {
public:
    const std::vector<TPrintJobRow>& Rows() const { return m_rows; }
    int RowCount() const { return int(m_rows.size()); }
    // Set whenever a row is added, cleared once the page counts are computed.
    bool ListChanged() const { return m_listChanged; }
    // The dossier rows come from (its reader and folder). Rows of another dossier are dropped: the
    // list belongs to the dossier it was made for.
    void SetDossier(const TDmParse* parse, const QString& folder);

    // AddPrintJob: a leaf (or the leaf a study document stands for) whose file is an existing
    // regular file not listed yet. Returns whether a row was added.
    bool AddNode(const TItemNodeInfo& node);
    // AddBranchToPrintJobs: the node and every node below it the view shows (filling lazy children
    // first). Returns the number of rows added.
    int AddBranch(TVirtualTree& tree, TVirtualNode* node);

    // Counts the pages of every row while the list changed. progress(done, total) runs before each
    // row; the flag is cleared even when counting stops early.
    void ComputePageCounts(const QString& officeProgram, const std::function<void(int, int)>& progress = {});

    // Removes the rows at the given indices (any order, duplicates ignored).
    void Remove(const std::vector<int>& indices);
    void RemoveAll() { m_rows.clear(); }
    // Sorts by a column of the window (0 icon, 1 sequence, 2 title, 3 location, 4 size, 5 pages).
    void Sort(int column, bool ascending);

    // Rows whose page cell is filled, and their page sum.
    int CountedFiles() const;
    int PageSum() const;
    // "<files label> N" + twelve blanks + "<pages label> M".
    QString TotalsText(const QString& filesLabel, const QString& pagesLabel) const;

private:
    std::vector<TPrintJobRow> m_rows;
    bool m_listChanged = false;
    const TDmParse* m_parse = nullptr;
    QString m_folder;
};

QStringList PrintRowTexts(const TPrintJobRow& row);

// ---- sending ----

// "lp", looked up on the PATH; empty when CUPS' client is not installed.
QString FindLpProgram();
// Arguments of "lp" for one file: "-d PRINTER FILE", without "-d" when no printer is named (the
// system's default then). The file is made absolute, so it never reads as an option.
QStringList LpArguments(const QString& printer, const QString& file);

struct TPrintFailure {
    QString File;
    QString Reason;
};

// The printer print runs use. A run may choose another one; the previous choice comes back when
// the run ends, whatever happened in it.
class TPrintSender final {
public:
    explicit TPrintSender(QString program = FindLpProgram()) : m_program(std::move(program)) {}

    // The printer files go to when a run chooses none: empty means the system's default.
    QString CurrentPrinter() const { return m_current; }
    void SetCurrentPrinter(const QString& printer) { m_current = printer; }

    // Sends each file to printer, in order; progress(done, total) runs before each file. Returns
    // the files lp refused (or could not be started for), with the reason.
    std::vector<TPrintFailure> Send(const QStringList& files, const QString& printer,
                                    const std::function<void(int, int)>& progress = {});

private:
    QString m_program;
    QString m_current;
};
