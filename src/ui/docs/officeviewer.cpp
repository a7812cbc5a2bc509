#include "ui/docs/officeviewer.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "docs/officeconvert.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

TOfficeViewer::TOfficeViewer(QWidget* parent) : TDocViewer(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_stack->addWidget(new QWidget(m_stack)); // empty until a file is opened

    m_busyPage = new QWidget(m_stack);
    auto* busy = new QVBoxLayout(m_busyPage);
    busy->addStretch();
    m_busyLabel = new QLabel(m_busyPage);
    m_busyLabel->setAlignment(Qt::AlignCenter);
    m_busyLabel->setWordWrap(true);
    busy->addWidget(m_busyLabel);
    auto* bar = new QProgressBar(m_busyPage);
    bar->setRange(0, 0); // busy indicator: LibreOffice reports no progress
    bar->setMaximumWidth(320);
    busy->addWidget(bar, 0, Qt::AlignHCenter);
    auto* cancel = new QPushButton(LangStrOr(QStringLiteral("str.cancel"), QStringLiteral("Cancel")), m_busyPage);
    connect(cancel, &QPushButton::clicked, this, &TOfficeViewer::Cancel);
    busy->addWidget(cancel, 0, Qt::AlignHCenter);
    busy->addStretch();
    m_stack->addWidget(m_busyPage);

    m_infoPage = new QWidget(m_stack);
    auto* info = new QVBoxLayout(m_infoPage);
    info->addStretch();
    m_infoName = new QLabel(m_infoPage);
    m_infoName->setAlignment(Qt::AlignCenter);
    m_infoName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_infoName->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_infoName->setFont(bold);
    info->addWidget(m_infoName);
    m_infoMessage = new QLabel(m_infoPage);
    m_infoMessage->setAlignment(Qt::AlignCenter);
    m_infoMessage->setWordWrap(true);
    info->addWidget(m_infoMessage);
    info->addSpacing(12);
    m_openButton = new QPushButton(
        LangStrOr(QStringLiteral("viewer.office.open.system"), QStringLiteral("Open in system application")),
        m_infoPage);
    m_openButton->setObjectName(QStringLiteral("btnOpenInSystemApplication"));
    connect(m_openButton, &QPushButton::clicked, this, &TOfficeViewer::OpenInSystemApplication);
    info->addWidget(m_openButton, 0, Qt::AlignHCenter);
    info->addStretch();
    m_stack->addWidget(m_infoPage);
}

TOfficeViewer::~TOfficeViewer() = default; // the job (a child) stops its conversion

void TOfficeViewer::SetConverterProgram(const QString& program) {
    m_program = program;
    m_programSet = true;
}

void TOfficeViewer::SetTimeout(int milliseconds) {
    m_timeoutMs = milliseconds;
}

bool TOfficeViewer::OpenFile(const QString& path) {
    delete m_job;
    m_job = nullptr;
    delete m_converted;
    m_converted = nullptr;
    const QFileInfo info(path);
    if (!info.isFile()) {
        const QString message =
            FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.file.cannot.open"),
                                    QStringLiteral("The file '%s' does not exist and cannot be opened.")),
                          {path});
        ShowPanel(TPanel::Failed, message);
        Q_EMIT Failed(message);
        return false;
    }
    SetCurrentFile(info.absoluteFilePath());
    m_infoName->setText(info.fileName());

    const QString program = m_programSet ? m_program : FindOfficeConverter();
    if (program.isEmpty()) {
        ShowPanel(TPanel::NoConverter,
                  LangStrOr(QStringLiteral("viewer.office.own.application"),
                            QStringLiteral("This document type is shown by its own application.")));
        return true;
    }
    m_job = new TOfficeConvertJob(this);
    m_job->SetProgram(program);
    if (m_timeoutMs > 0)
        m_job->SetTimeout(m_timeoutMs);
    connect(m_job, &TOfficeConvertJob::Finished, this, &TOfficeViewer::OnFinished);
    if (!m_job->Start(info.absoluteFilePath())) {
        WriteLog(QStringLiteral("TOfficeViewer.OpenFile(): ") + m_job->Error());
        ShowPanel(TPanel::Failed, m_job->Error());
        Q_EMIT Failed(m_job->Error());
        return true;
    }
    ShowPanel(TPanel::Converting, FormatMessage(LangStrOr(QStringLiteral("viewer.office.converting"),
                                                          QStringLiteral("Converting %s to PDF ...")),
                                                {info.fileName()}));
    Q_EMIT LoadProgress(0);
    return true;
}

void TOfficeViewer::OnFinished(bool ok) {
    Q_EMIT LoadProgress(-1);
    if (ok) {
        m_panel = TPanel::Converted;
        Q_EMIT ConvertedToPdf(m_job->PdfPath());
        return;
    }
    if (m_job->State() != TOfficeConvertJob::TState::Cancelled)
        WriteLog(QStringLiteral("TOfficeViewer: ") + m_job->Error());
    ShowPanel(TPanel::Failed, m_job->Error());
    if (m_job->State() != TOfficeConvertJob::TState::Cancelled)
        Q_EMIT Failed(m_job->Error());
}

void TOfficeViewer::ShowPanel(TPanel panel, const QString& message) {
    m_panel = panel;
    switch (panel) {
    case TPanel::Converting:
        m_busyLabel->setText(message);
        m_stack->setCurrentWidget(m_busyPage);
        break;
    case TPanel::NoConverter:
    case TPanel::Failed:
        m_infoMessage->setText(message);
        m_openButton->setVisible(QFileInfo(CurrentFile()).isFile());
        m_stack->setCurrentWidget(m_infoPage);
        break;
    case TPanel::Empty:
    case TPanel::Converted:
        break;
    }
}

QString TOfficeViewer::PanelText() const {
    switch (m_panel) {
    case TPanel::Converting:
        return m_busyLabel->text();
    case TPanel::NoConverter:
    case TPanel::Failed:
        return m_infoMessage->text();
    default:
        return {};
    }
}

QString TOfficeViewer::PdfPath() const {
    return m_job ? m_job->PdfPath() : QString();
}

void TOfficeViewer::Cancel() {
    if (m_job)
        m_job->Cancel();
}

bool TOfficeViewer::OpenInSystemApplication() {
    const QString path = TDocViewer::CurrentFile();
    if (path.isEmpty())
        return false;
    Q_EMIT SystemOpenRequested(path);
    return true;
}

void TOfficeViewer::ShowConverted(TDocViewer* viewer) {
    if (!viewer)
        return;
    delete m_converted;
    m_converted = viewer;
    m_stack->addWidget(viewer);
    m_stack->setCurrentWidget(viewer);
    m_panel = TPanel::Converted;
    connect(viewer, &TDocViewer::LinkRequested, this, &TDocViewer::LinkRequested);
    connect(viewer, &TDocViewer::NavigationChanged, this, &TDocViewer::NavigationChanged);
    connect(viewer, &TDocViewer::LoadProgress, this, &TDocViewer::LoadProgress);
    connect(viewer, &TDocViewer::Failed, this, &TDocViewer::Failed);
    setFocusProxy(viewer);
}

bool TOfficeViewer::CanShowInPlace(const QString& path) const {
    return m_converted && m_converted->CanShowInPlace(path);
}

bool TOfficeViewer::NavigateTo(const QString& path, int page, const QString& namedDestination) {
    return m_converted && m_converted->NavigateTo(path, page, namedDestination);
}

bool TOfficeViewer::CanGoBack() const {
    return m_converted && m_converted->CanGoBack();
}

bool TOfficeViewer::CanGoForward() const {
    return m_converted && m_converted->CanGoForward();
}

void TOfficeViewer::GoBack() {
    if (m_converted)
        m_converted->GoBack();
}

void TOfficeViewer::GoForward() {
    if (m_converted)
        m_converted->GoForward();
}

QString TOfficeViewer::CurrentFile() const {
    if (m_converted) {
        const QString shown = m_converted->CurrentFile();
        if (!shown.isEmpty() && QFileInfo(shown) != QFileInfo(PdfPath()))
            return shown;
    }
    return TDocViewer::CurrentFile();
}
