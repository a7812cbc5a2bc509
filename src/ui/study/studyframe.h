#pragma once
// The study tab: the study's identifier, title and categories above, the list of its tagging files
// in every sequence below. Opening a row or asking for its properties goes to the window that owns
// the frame.

#include <QWidget>
#include <memory>

class QMenu;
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
    // Labels and column titles in the current language.
    void ChangeLanguage();
    // The popup for the selected row; null when no row is selected.
    std::unique_ptr<QMenu> MakePopup();

Q_SIGNALS:
    // "Open" or a double-click on a row.
    void OpenLeafRequested(TLeafInfo* leaf);
    void PropertiesRequested(TLeafInfo* leaf);

private:
    TLeafInfo* selectedLeaf() const;
    void showPopup(const QPoint& pos);

    void applyFileHeaders();

    TDmParse& m_parse;
    QString m_studyId;
    QString m_studyTitle;
    // The first file column is captioned by sequence and link rather than sequence and ID.
    bool m_linkCaption = false;
    QLabel* m_idLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_categoriesLabel = nullptr;
    QLabel* m_filesLabel = nullptr;
    QTreeWidget* m_categories = nullptr;
    QTreeWidget* m_files = nullptr;
};
