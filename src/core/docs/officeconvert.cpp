/*
 * Runs LibreOffice without a window to turn an office document into a PDF, in the background.
 * Start copies the input into a fresh temporary folder with "in", "out" and "profile" subfolders,
 * launches the converter in a process group of its own and arms a single-shot timeout. A running
 * job then ends through the process finishing, a failed start, the timeout or Cancel; each of
 * these paths checks for the Running state before it emits Finished. The temporary folder, and so
 * the PDF, belongs to the job and is replaced by the next Start.
 */
#include "docs/officeconvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcOffice, "quellon.docs.office", QtInfoMsg)

QString FindOfficeConverter(const QStringList& searchPaths) {
    // "soffice" is tried before "libreoffice", and the first one found wins; findExecutable
    // searches the system PATH when searchPaths is empty.
    for (const QString& name : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        const QString found = QStandardPaths::findExecutable(name, searchPaths);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QStringList OfficeConvertArguments(const QString& inputFile, const QString& outDir, const QString& profileDir) {
    // The profile location must be a file URL; FullyEncoded percent-escapes spaces and other
    // special characters in the folder path.
    return {QStringLiteral("-env:UserInstallation=") +
                QUrl::fromLocalFile(QFileInfo(profileDir).absoluteFilePath()).toString(QUrl::FullyEncoded),
            QStringLiteral("--headless"), QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
            QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
            QStringLiteral("--outdir"), QFileInfo(outDir).absoluteFilePath(),
            // Absolute, so a file name starting with "-" is never taken for an option.
            QFileInfo(inputFile).absoluteFilePath()};
}

QString OfficeConvertedPdfPath(const QString& inputFile, const QString& outDir) {
    // completeBaseName drops only the last suffix: "report.v2.docx" with outDir "/tmp/w/out" gives
    // "/tmp/w/out/report.v2.pdf".
    return QDir(outDir).absoluteFilePath(QFileInfo(inputFile).completeBaseName() + QStringLiteral(".pdf"));
}

TOfficeConvertJob::TOfficeConvertJob(QObject* parent) : QObject(parent) {}

TOfficeConvertJob::~TOfficeConvertJob() {
    if (m_process && m_process->state() != QProcess::NotRunning)
        KillProcess();
}

void TOfficeConvertJob::KillProcess() {
    // The process is disconnected before it is killed, so the finished and error signals that the
    // kill raises never reach this job.
    m_process->disconnect(this);
    const qint64 pid = m_process->processId();
    // A negative pid sends the signal to the whole process group that Start created with setpgid,
    // so the office process the launcher spawned dies too; a pid of 0 means no process is running
    // and is skipped.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    m_process->kill();
    // Waits at most 3 seconds for the killed process to be reaped.
    m_process->waitForFinished(3000);
}

void TOfficeConvertJob::SetProgram(const QString& program) {
    m_program = program;
    m_programSet = true;
}

QString TOfficeConvertJob::WorkFolder() const {
    return m_dir ? m_dir->path() : QString();
}

bool TOfficeConvertJob::Start(const QString& inputFile) {
    if (m_state == TState::Running) {
        m_error = QStringLiteral("A conversion is already running.");
        return false;
    }
    // Failed is set up front, so every early return below leaves a state that is not Running and
    // an m_error that says why.
    m_state = TState::Failed;
    m_error.clear();
    m_pdfPath.clear();
    m_output.clear();
    // Until SetProgram is called, the search runs again on each Start, so an install made after a
    // failed attempt is picked up.
    if (!m_programSet)
        m_program = FindOfficeConverter();
    if (m_program.isEmpty()) {
        m_error = QStringLiteral("LibreOffice is not installed, so the document cannot be converted.");
        return false;
    }
    const QFileInfo input(inputFile);
    m_inputName = input.fileName();
    if (!input.isFile()) {
        m_error = QStringLiteral("The file %1 does not exist.").arg(QDir::toNativeSeparators(inputFile));
        return false;
    }
    // Assigning a new folder destroys the previous job's folder, along with its PDF; QTemporaryDir
    // fills in the XXXXXX with a unique name.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quellon-office-XXXXXX"));
    const QDir work(m_dir->path());
    if (!m_dir->isValid() || !work.mkpath(QStringLiteral("in")) || !work.mkpath(QStringLiteral("out")) ||
        !work.mkpath(QStringLiteral("profile"))) {
        m_error = QStringLiteral("No temporary folder could be created for the conversion.");
        m_dir.reset();
        return false;
    }
    // The copy keeps the original file name, so the PDF path computed below matches what the
    // converter writes.
    const QString copy = work.filePath(QStringLiteral("in/") + input.fileName());
    if (!QFile::copy(input.absoluteFilePath(), copy)) {
        m_error = QStringLiteral("%1 could not be copied for the conversion.").arg(input.fileName());
        m_dir.reset();
        return false;
    }
    // The copy may be read-only like the original; LibreOffice only reads it.
    const QString outDir = work.filePath(QStringLiteral("out"));
    m_pdfPath = OfficeConvertedPdfPath(copy, outDir);

    // The process from any earlier conversion is deleted before a new one is made for this run.
    delete m_process;
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->setProgram(m_program);
    m_process->setArguments(OfficeConvertArguments(copy, outDir, work.filePath(QStringLiteral("profile"))));
    m_process->setWorkingDirectory(work.path());
    // A process group of its own: LibreOffice's launcher starts the real office as a child, and a
    // cancelled conversion must stop both.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    // Output is kept only to explain failures. Once it grows past 16384 characters, only the last
    // 8192 are kept, which bounds memory on chatty runs.
    connect(m_process, &QProcess::readyRead, this, [this] {
        m_output += QString::fromLocal8Bit(m_process->readAll());
        if (m_output.size() > 16384)
            m_output = m_output.right(8192);
    });
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { OnProcessFinished(exitCode, int(status)); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) { OnProcessError(int(e)); });

    // The timer is created once and reused by later runs. Its message reports whole seconds, e.g.
    // 120000 ms gives "120 seconds".
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] {
            Stop(TState::TimedOut, QStringLiteral("The conversion of %1 took longer than %2 seconds and was stopped.")
                                       .arg(m_inputName)
                                       .arg(m_timeoutMs / 1000));
        });
    }
    // Running is set before start(), so a failed start that start() reports is still handled by
    // OnProcessError, which ignores errors in any other state.
    m_state = TState::Running;
    qCDebug(lcOffice) << "converting" << inputFile << "with" << m_program << m_process->arguments();
    m_timer->start(m_timeoutMs);
    m_process->start();
    return true;
}

void TOfficeConvertJob::Cancel() {
    if (m_state == TState::Running)
        Stop(TState::Cancelled, QStringLiteral("The conversion was cancelled."));
}

// The Running guard makes Stop a no-op once the job has ended, so Finished is emitted at most once
// for each run.
void TOfficeConvertJob::Stop(TState state, const QString& error) {
    if (m_state != TState::Running)
        return;
    m_state = state;
    m_error = error;
    m_pdfPath.clear();
    if (m_timer)
        m_timer->stop();
    if (m_process)
        KillProcess();
    Q_EMIT Finished(false);
}

void TOfficeConvertJob::OnProcessFinished(int exitCode, int exitStatus) {
    if (m_state != TState::Running)
        return;
    m_timer->stop();
    m_output += QString::fromLocal8Bit(m_process->readAll());
    // A zero exit alone is not taken as success: the PDF must also exist and be non-empty.
    if (exitStatus == QProcess::NormalExit && exitCode == 0 && QFileInfo(m_pdfPath).size() > 0) {
        m_state = TState::Succeeded;
        Q_EMIT Finished(true);
        return;
    }
    m_state = TState::Failed;
    QString detail = m_output.trimmed();
    // Only the last line of the trimmed output becomes the detail. For output "a\nError: load
    // failed\n" the detail is "Error: load failed"; when there is no newline, lastIndexOf gives -1
    // and the whole text is used.
    detail = detail.mid(detail.lastIndexOf(QLatin1Char('\n')) + 1).trimmed();
    m_error = QStringLiteral("LibreOffice could not convert %1 to PDF").arg(m_inputName);
    if (exitStatus != QProcess::NormalExit)
        m_error += QStringLiteral(" (it stopped unexpectedly)");
    else if (exitCode != 0)
        m_error += QStringLiteral(" (exit code %1)").arg(exitCode);
    m_error += detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + detail;
    m_pdfPath.clear();
    qCDebug(lcOffice) << m_error << m_output;
    Q_EMIT Finished(false);
}

void TOfficeConvertJob::OnProcessError(int error) {
    // Crashes and non-zero exits arrive through finished(); only a failed start ends here.
    if (m_state != TState::Running || error != QProcess::FailedToStart)
        return;
    m_timer->stop();
    m_state = TState::Failed;
    m_error = QStringLiteral("LibreOffice (%1) could not be started: %2").arg(m_program, m_process->errorString());
    m_pdfPath.clear();
    Q_EMIT Finished(false);
}
