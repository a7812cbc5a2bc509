/*
 * Reads a SAS dataset file and shows it as a table under a one-line HTML header, with a busy page
 * and an error page stacked in the same area. OpenFile checks the path and its kind, then reads
 * files below the background threshold at once and larger ones on a QThread. The reader thread
 * posts progress back through queued calls, and its finished signal hands the dataset to Show or
 * the error text to ShowError. A generation counter, raised by StopLoading on every open, lets
 * late progress and finish callbacks of an abandoned read see that they are stale and do nothing.
 * A per-read stop flag shared with the reader asks a running read to end.
 */
#include "ui/docs/sasviewer.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "docs/sasdataset.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

// The stack holds three pages: the table, the busy page with label and progress bar, and the error
// label. OpenFile, Show and ShowError switch between them.
TSasViewer::TSasViewer(QWidget* parent) : TDocViewer(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QLabel(this);
    m_header->setContentsMargins(6, 4, 6, 4);
    m_header->setTextFormat(Qt::RichText);
    m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_header);

    m_stack = new QStackedWidget(this);
    m_table = new QTableView(m_stack);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // resizeColumnsToContents measures a sample of about 200 rows instead of every observation,
    // and no column grows past 400 pixels.
    m_table->horizontalHeader()->setResizeContentsPrecision(200);
    m_table->horizontalHeader()->setMaximumSectionSize(400);
    // Every row gets the same fixed height of the font's height plus 6 pixels, so rows need no
    // per-row measuring.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_stack->addWidget(m_table);

    m_busy = new QWidget(m_stack);
    auto* busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addStretch();
    m_busyLabel = new QLabel(m_busy);
    m_busyLabel->setAlignment(Qt::AlignCenter);
    busyLayout->addWidget(m_busyLabel);
    m_progress = new QProgressBar(m_busy);
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(320);
    busyLayout->addWidget(m_progress, 0, Qt::AlignHCenter);
    busyLayout->addStretch();
    m_stack->addWidget(m_busy);

    m_error = new QLabel(m_stack);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setMargin(24);
    m_stack->addWidget(m_error);

    layout->addWidget(m_stack, 1);
    setFocusProxy(m_table);
}

// The reader lambdas capture this, so the read is asked to stop and waited for before the viewer's
// members go away.
TSasViewer::~TSasViewer() {
    if (m_thread) {
        m_stop->store(true);
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

// The generation is raised even without a thread. A finished slot already queued for the stopped
// read then sees a mismatch and leaves m_thread alone, whether it is null or a newer read's
// thread.
void TSasViewer::StopLoading() {
    ++m_generation; // results of an older read are dropped
    if (!m_thread)
        return;
    m_stop->store(true);
    m_thread->wait();
    m_thread->deleteLater();
    m_thread = nullptr;
}

QString TSasViewer::HeaderText() const {
    return m_header->text();
}

// Returns false for a missing file, a file of unknown kind or a failed synchronous read. A
// background read returns true at once and reports a failure later through ShowError and Failed.
bool TSasViewer::OpenFile(const QString& path) {
    StopLoading();
    const QFileInfo info(path);
    if (!info.isFile()) {
        ShowError(path, FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.file.cannot.open"),
                                                QStringLiteral("The file '%s' does not exist and cannot be opened.")),
                                      {path}));
        return false;
    }
    if (TSasDataset::KindOf(path) == TSasDataset::TFileKind::Unknown) {
        ShowError(path, FormatMessage(LangStrOr(QStringLiteral("viewer.sas.not.dataset"),
                                                QStringLiteral("%s is not a SAS dataset (transport or sas7bdat file).")),
                                      {info.fileName()}));
        return false;
    }
    // The current file changes only after both checks pass.
    SetCurrentFile(path);

    // With the default threshold of 8 MiB, a 5 MB file is read here before returning, while a file
    // of 8 MiB or more goes to the thread.
    if (info.size() < m_backgroundThreshold) {
        auto dataset = std::make_shared<TSasDataset>();
        QString error;
        if (!dataset->Read(path, &error)) {
            ShowError(path, error);
            return false;
        }
        Show(std::move(dataset));
        return true;
    }

    const quint64 generation = m_generation;
    // Each read gets a fresh stop flag, so a new read never starts with the flag an earlier,
    // stopped read had set.
    m_stop = std::make_shared<std::atomic<bool>>(false);
    auto dataset = std::make_shared<TSasDataset>();
    // The error text and success flag are written by the thread and read by the finished slot, so
    // both lambdas hold the same shared objects.
    auto error = std::make_shared<QString>();
    auto ok = std::make_shared<bool>(false);
    std::shared_ptr<std::atomic<bool>> stop = m_stop;
    m_thread = QThread::create([this, path, dataset, error, ok, stop, generation] {
        *ok = dataset->Read(path, error.get(), stop.get(), [this, generation](int percent) {
            // The progress callback runs on the reader thread. The queued call moves the widget
            // update to the viewer's thread, and it is dropped if a newer open has started since.
            QMetaObject::invokeMethod(
                this,
                [this, generation, percent] {
                    if (generation != m_generation)
                        return;
                    m_progress->setValue(percent);
                    Q_EMIT LoadProgress(percent);
                },
                Qt::QueuedConnection);
        });
    });
    connect(m_thread, &QThread::finished, this, [this, path, dataset, error, ok, generation] {
        if (generation != m_generation)
            return;
        // This slot runs for the thread's own finished signal, so the thread object is released
        // later by the event loop, not deleted here.
        m_thread->deleteLater();
        m_thread = nullptr;
        if (*ok)
            Show(dataset);
        else
            ShowError(path, *error);
    });
    // While reading, the header shows only the file name; Show replaces it with the dataset's name
    // and counts.
    m_header->setText(QStringLiteral("<b>%1</b>").arg(info.fileName().toHtmlEscaped()));
    m_busyLabel->setText(FormatMessage(
        LangStrOr(QStringLiteral("viewer.sas.reading"), QStringLiteral("Reading %s ...")), {info.fileName()}));
    m_progress->setValue(0);
    m_stack->setCurrentWidget(m_busy);
    m_thread->start(QThread::LowPriority);
    return true;
}

// The header name falls back to the file's complete base name when the dataset has no table name;
// for example "ae.xpt" gives "ae". Counts are formatted in the current locale, such as 12,345, and
// the whole counts message is HTML-escaped.
void TSasViewer::Show(std::shared_ptr<TSasDataset> dataset) {
    const QLocale locale;
    QString head =
        QStringLiteral("<b>%1</b>")
            .arg((dataset->TableName().isEmpty() ? QFileInfo(CurrentFile()).completeBaseName() : dataset->TableName())
                     .toHtmlEscaped());
    if (!dataset->Label().isEmpty())
        head += QStringLiteral("&nbsp;&nbsp;") + dataset->Label().toHtmlEscaped();
    head +=
        QStringLiteral("&nbsp;&nbsp;&mdash;&nbsp;&nbsp;") +
        FormatMessage(LangStrOr(QStringLiteral("viewer.sas.counts"), QStringLiteral("%s variables, %s observations")),
                      {locale.toString(dataset->VariableCount()), locale.toString(dataset->RowCount())})
            .toHtmlEscaped();
    m_header->setText(head);

    // The new model is set on the view before the old one is deleted, so the view never refers to
    // a deleted model.
    TSasTableModel* old = m_model;
    m_model = new TSasTableModel(std::move(dataset), this);
    m_table->setModel(m_model);
    delete old;
    m_table->resizeColumnsToContents();
    m_stack->setCurrentWidget(m_table);
    // A progress of -1 tells listeners that loading has ended.
    Q_EMIT LoadProgress(-1);
    Q_EMIT Loaded();
}

// Logs the error, shows it on the error page and drops any model, detaching it from the view
// before deleting it.
void TSasViewer::ShowError(const QString& path, const QString& error) {
    WriteLog(QStringLiteral("TSasViewer.OpenFile(): ") + path + QStringLiteral(": ") + error);
    m_header->setText(QStringLiteral("<b>%1</b>").arg(QFileInfo(path).fileName().toHtmlEscaped()));
    m_error->setText(error);
    m_stack->setCurrentWidget(m_error);
    m_table->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    Q_EMIT LoadProgress(-1);
    Q_EMIT Failed(error);
}
