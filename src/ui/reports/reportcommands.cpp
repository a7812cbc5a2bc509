/*
 * Runs the main window's report commands against the parsed data in TDmParse; each opens a modal
 * window and returns once it closes. The content-based commands do nothing while the contents tree
 * has no nodes. The tracking table is instead gated by a refusal text that depends on backbone
 * type and region. Follow-up actions are function members the owner sets; this code calls
 * OpenActivity and ShowStudyView itself and hands the others to the report windows.
 */
#include "ui/reports/reportcommands.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "model/dmparse.h"
#include "nav/virtualtree.h"
#include "reports/reportlists.h"
#include "reports/trackingtable.h"
#include "reports/treeexport.h"
#include "ui/app/messages.h"
#include "ui/navtree.h"
#include "ui/reports/activitylistwindow.h"
#include "ui/reports/chronologywindow.h"
#include "ui/reports/sectionattrwindow.h"
#include "ui/reports/studylistwindow.h"
#include "ui/reports/trackingtablewindow.h"

#include <QApplication>
#include <QDateTime>
#include <memory>

TReportCommands::TReportCommands(TDmParse& parse, TNavTree* toc, TNavTree* sequences,
                                 std::function<QString()> appCaption, QWidget* window)
    : QObject(window), m_parse(parse), m_toc(toc), m_seq(sequences), m_appCaption(std::move(appCaption)),
      m_window(window) {}

bool TReportCommands::hasContents() const {
    // False with no contents tree or an empty one. Chronology, activities, studies and section
    // attributes stop on it.
    return m_toc && m_toc->Tree().GetFirst() != nullptr;
}

void TReportCommands::ShowChronology() {
    if (!hasContents())
        return;
    // CreateChronologyWindow returns a raw new window; the unique_ptr deletes it once exec
    // returns.
    std::unique_ptr<TFrmReportList> w(
        CreateChronologyWindow(*m_parse.ApplicationInfo, m_parse.UserSettings, m_appCaption(), m_window));
    w->exec();
}

void TReportCommands::ShowTrackingTable() {
    const QString refusal =
        TrackingTableRefusal(m_parse.BackboneInfoManager.BackboneType, m_parse.ApplicationInfo->Region);
    // The refusal is passed as both key and fallback text to LangStrOr.
    if (!refusal.isEmpty()) {
        ShowMessageBox(m_window, QMessageBox::Information, LangStrOr(refusal, refusal),
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        return;
    }
    TFrmSubmissionMatrix w(*m_parse.ApplicationInfo, m_parse.UserSettings, m_window);
    w.exec();
}

void TReportCommands::ShowActivities() {
    if (!hasContents())
        return;
    // The wait cursor covers only building the list and is restored before exec, so the modal
    // window shows a normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmReguActivityList w(BuildReguActList(*m_parse.ApplicationInfo), m_appCaption(), m_window);
    QApplication::restoreOverrideCursor();
    // OpenActivity runs only when the window was accepted with a chosen activity and the hook is
    // set.
    if (w.exec() == QDialog::Accepted && w.ChosenActivity() && OpenActivity)
        OpenActivity(w.ChosenActivity());
}

void TReportCommands::ShowStudies() {
    if (!hasContents())
        return;
    // Taken first: while the study view builds, the application's caption reads "Loading...".
    const QString caption = m_appCaption();
    if (ShowStudyView)
        ShowStudyView();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<TStudyListItem> studies = CollectStudies(m_parse);
    const QString region = m_parse.ApplicationInfo->Region;
    // These regions call the study number by another name in their study details.
    const bool otherIdName = region == QLatin1String("eu") || region == QLatin1String("ca") ||
                             region == QLatin1String("za") || region == QLatin1String("gc");
    // Other regions leave idHeader empty.
    const QString idHeader = otherIdName ? DmLang().GetFormCaption(QStringLiteral("FrmNodeDetail")) : QString();
    TFrmStudyList w(std::move(studies), caption, idHeader, m_window);
    w.OnStudySelected = FocusStudy;
    w.OnDisplayStudyInfo = OpenStudy;
    // Moved before exec so the window first appears at the requested place.
    if (StudyListPosition)
        w.move(StudyListPosition());
    QApplication::restoreOverrideCursor();
    w.exec();
}

void TReportCommands::ShowSectionAttributes() {
    if (!hasContents())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TFrmSectionAttr w(CollectAttributeSections(*m_parse.ApplicationInfo), m_parse.ApplicationInfo->Region,
                      m_appCaption(), m_window);
    w.OnSectionClicked = ShowSection;
    w.OnProperties = ShowProperties;
    QApplication::restoreOverrideCursor();
    w.exec();
}

// Unlike the other commands this does not check hasContents. A missing tree or a tree with no
// focused node ends it.
void TReportCommands::ExportTree(TNavTree* tree) {
    TVirtualNode* node = tree ? tree->FocusedNode() : nullptr;
    if (!node)
        return;
    const TApplicationInfo& app = *m_parse.ApplicationInfo;
    // An application is named by its caption, a single sequence by its application number.
    QString base = m_appCaption();
    if (m_parse.BackboneInfoManager.BackboneType == btSubmission && app.GetSubmissionCount() > 0)
        base = app.GetSubmissionByIndex(0)->ApplicationNumber;
    const QString file =
        ChooseExportFile(m_window, QStringLiteral("Export"), DefaultTreeExportName(base, QDateTime::currentDateTime()),
                         {QStringLiteral("HTML File (*.html)"), QStringLiteral("Txt File (*.txt)"),
                          QStringLiteral("Excel File (*.xlsx)")},
                         QStringLiteral("html"));
    // Empty after a cancel, a refused ending or a dossier target; the refusals have already shown
    // their message.
    if (file.isEmpty())
        return;
    TTreeExport branch;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool built = BuildTreeExport(
        tree->Tree(), node, m_appCaption(), [tree](TVirtualNode* n) { return tree->NodeText(n); }, branch);
    QString error;
    // When building fails the write is skipped and error stays empty, so nothing is logged or
    // shown below.
    const bool written = built && ExportTreeToFile(file, branch, &error);
    QApplication::restoreOverrideCursor();
    if (written) {
        AskOpenExportedFile(m_window, file);
    } else if (!error.isEmpty()) {
        WriteLog(QStringLiteral("Export Excel file exception:") + error);
        ShowMessageBox(m_window, QMessageBox::Warning, error,
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    }
}
