#pragma once
// Office documents (Word, Excel, PowerPoint, RTF...) have no viewer of their own in the program:
// when LibreOffice is installed they are converted to PDF in a private temporary folder and shown
// as PDF; otherwise the user opens them in the system's application.
//
// The conversion never writes beside the original: the file is copied into the temporary folder
// first (LibreOffice leaves lock files next to what it opens), and LibreOffice runs with a profile
// of its own in that folder, so it works while the user's office suite is open.

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;
class QTemporaryDir;
class QTimer;

// The LibreOffice program: "soffice", else "libreoffice", looked up in `searchPaths` (the PATH
// when empty). Empty when neither is installed.
QString FindOfficeConverter(const QStringList& searchPaths = {});

// Arguments for converting `inputFile` to PDF into `outDir`, with the profile in `profileDir`.
QStringList OfficeConvertArguments(const QString& inputFile, const QString& outDir, const QString& profileDir);

// Where LibreOffice writes the PDF of `inputFile`: its name without the last extension + ".pdf".
QString OfficeConvertedPdfPath(const QString& inputFile, const QString& outDir);

// One conversion in the background. Owns its temporary folder: the PDF lives as long as the job.
class TOfficeConvertJob final : public QObject {
    Q_OBJECT
public:
    enum class TState { Idle, Running, Succeeded, Failed, Cancelled, TimedOut };
    static constexpr int DefaultTimeoutMs = 120000;

    explicit TOfficeConvertJob(QObject* parent = nullptr);
    ~TOfficeConvertJob() override; // stops a running conversion

    // The converter to run; FindOfficeConverter() when never set.
    void SetProgram(const QString& program);
    QString Program() const { return m_program; }
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Starts converting. False when it cannot start (no converter, missing file, no temporary
    // folder): Error() says why and Finished is not emitted. Otherwise Finished follows.
    bool Start(const QString& inputFile);
    // Stops a running conversion; Finished(false) follows with state Cancelled.
    void Cancel();

    TState State() const { return m_state; }
    bool IsRunning() const { return m_state == TState::Running; }
    QString Error() const { return m_error; }
    QString PdfPath() const { return m_pdfPath; } // valid after Finished(true)
    QString WorkFolder() const;

Q_SIGNALS:
    void Finished(bool ok);

private:
    void Stop(TState state, const QString& error);
    // Ends the converter and everything it started (it runs in its own process group).
    void KillProcess();
    void OnProcessFinished(int exitCode, int exitStatus);
    void OnProcessError(int error);

    QString m_program;
    bool m_programSet = false;
    int m_timeoutMs = DefaultTimeoutMs;
    TState m_state = TState::Idle;
    QString m_error;
    QString m_inputName;
    QString m_pdfPath;
    QString m_output;
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
};
