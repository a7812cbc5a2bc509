#pragma once
// "Regulatory Activities" (FrmReguActivityList): one row per activity; the chosen one opens in the
// regulatory activity view once the window has closed.

#include "reports/reportlists.h"
#include "ui/reports/reportlist.h"

class QAction;
class QMenu;

class TFrmReguActivityList final : public TFrmReportList {
    Q_OBJECT
public:
    TFrmReguActivityList(std::vector<TReguActListItem> items, const QString& displayCaption, QWidget* parent = nullptr);

    // The activity chosen with "Open Regulatory Activity View" (button, menu item or double click),
    // or nullptr while none was chosen.
    TSubmissionInfo* ChosenActivity() const { return m_chosen; }
    QPushButton* OpenButton() const { return m_open; }
    QAction* OpenAction() const { return m_openAction; }
    // The list's menu as it would show now.
    QMenu* ListMenu() const { return m_menu; }
    // Closes the window with OK on the selected row's activity; nothing without a selected row.
    void OpenActivityView();

protected:
    // A press on a row allows opening it, a press elsewhere in the list takes that back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOpenEnabled(bool enabled);
    std::vector<TReguActListItem> m_items;
    TSubmissionInfo* m_chosen = nullptr;
    QPushButton* m_open = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_openAction = nullptr;
};
