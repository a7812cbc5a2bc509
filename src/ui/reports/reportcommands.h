#pragma once
// The main window's report commands: chronology, tracking table, regulatory activities, studies,
// section attributes, and the export of a tree branch. Each opens its window modally.

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class TDmParse;
class TNavTree;
class TSubmissionInfo;
class TSectionInfo;
class TItemNodeInfo;
class QWidget;
struct TStudyListItem;

class TReportCommands final : public QObject {
    Q_OBJECT
public:
    // appCaption gives the main window's application caption when asked.
    TReportCommands(TDmParse& parse, TNavTree* toc, TNavTree* sequences, std::function<QString()> appCaption,
                    QWidget* window);

    // Chosen activity opens in the regulatory activity view; a section shows in the sequences tree.
    std::function<void(TSubmissionInfo*)> OpenActivity;
    std::function<void(const TSectionInfo*)> ShowSection;
    // "Properties..." of a node in a report window's tree.
    std::function<void(const TItemNodeInfo&)> ShowProperties;
    // The studies list: the study view comes to the front (built when needed) before the list
    // shows; a selected study is focused there, and "Display Study Info" opens it in a tab.
    std::function<void()> ShowStudyView;
    std::function<void(const TStudyListItem&)> FocusStudy;
    std::function<void(const TStudyListItem&)> OpenStudy;
    // Where the studies list's window goes (its frame's top-left corner); Qt places it while empty.
    std::function<QPoint()> StudyListPosition;

    void ShowChronology();
    void ShowTrackingTable();
    void ShowActivities();
    void ShowStudies();
    void ShowSectionAttributes();
    // "Export Table of Contents..." on tree's focused node.
    void ExportTree(TNavTree* tree);

private:
    bool hasContents() const;
    TDmParse& m_parse;
    TNavTree* m_toc;
    TNavTree* m_seq;
    std::function<QString()> m_appCaption;
    QWidget* m_window;
};
