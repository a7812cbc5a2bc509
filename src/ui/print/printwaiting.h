#pragma once
// The small stay-on-top window shown while files go to the printer.

#include <QDialog>

class QProgressBar;

class TFrmPrintWaiting final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPrintWaiting(int total, QWidget* parent = nullptr);
    void SetProgress(int done);
    QProgressBar* ProgressBar() const { return m_bar; }

private:
    QProgressBar* m_bar = nullptr;
};
