#pragma once
// The study tab: the study's identifier, title and categories above, the list of its tagging files
// in every sequence below. Opening a row or asking for its properties goes to the window that owns
// the frame.

#include <QWidget>

class QTreeWidget;
class QLabel;
class TDmParse;
class TSTFLeafInfo;
class TLeafInfo;

class TFrameStudy final : public QWidget {
    Q_OBJECT
public:
    TFrameStudy(TDmParse& parse, const TSTFLeafInfo& study, QWidget* parent = nullptr);

    QTreeWidget* Categories() const { return m_categories; }
    QTreeWidget* STFList() const { return m_files; }
    // Whether the popup offers "Properties..." (a properties window is connected).
    bool ShowProperties = false;
    // Fills the file list afresh (the lifecycle statuses may have changed).
    void DisplaySTFList();

Q_SIGNALS:
    // "Open" or a double-click on a row.
    void OpenLeafRequested(TLeafInfo* leaf);
    void PropertiesRequested(TLeafInfo* leaf);

private:
    TLeafInfo* selectedLeaf() const;
    void showPopup(const QPoint& pos);

    TDmParse& m_parse;
    QString m_studyId;
    QTreeWidget* m_categories = nullptr;
    QTreeWidget* m_files = nullptr;
};
