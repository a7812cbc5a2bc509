#pragma once
// SAS datasets (.xpt, .sas7bdat) in a document tab: a header line with the dataset's name, label
// and counts above a table of its observations. Small files are read at once; larger ones in a
// background thread while a progress bar runs, so the window never waits for a big dataset.

#include "ui/docs/docviewer.h"

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QThread;
class TSasDataset;
class TSasTableModel;

class TSasViewer final : public TDocViewer {
    Q_OBJECT
public:
    static constexpr qint64 DefaultBackgroundThreshold = 8LL * 1024 * 1024;

    explicit TSasViewer(QWidget* parent = nullptr);
    ~TSasViewer() override; // stops and waits for a background read

    // Files at least this large are read in the background (OpenFile returns true at once and
    // Failed may follow); smaller ones before OpenFile returns.
    void SetBackgroundThreshold(qint64 bytes) { m_backgroundThreshold = bytes; }

    bool OpenFile(const QString& path) override;

    bool IsLoading() const { return m_thread != nullptr; }
    TSasTableModel* Model() const { return m_model; }
    QTableView* Table() const { return m_table; }
    QString HeaderText() const;

Q_SIGNALS:
    // The dataset is shown (after a background read too).
    void Loaded();

private:
    void StopLoading();
    void Show(std::shared_ptr<TSasDataset> dataset);
    void ShowError(const QString& path, const QString& error);

    QLabel* m_header = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_table = nullptr;
    QWidget* m_busy = nullptr;
    QLabel* m_busyLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_error = nullptr;
    TSasTableModel* m_model = nullptr;
    QThread* m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_stop;
    qint64 m_backgroundThreshold = DefaultBackgroundThreshold;
    quint64 m_generation = 0;
};
