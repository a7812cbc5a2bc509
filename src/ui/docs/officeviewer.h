#pragma once
// Office documents (Word, Excel, PowerPoint, RTF...) in a document tab. With LibreOffice installed
// the document is converted to PDF in the background (busy indicator, Cancel, time limit) and
// ConvertedToPdf reports the PDF; the document area shows it with its PDF viewer, best inside this
// tab through ShowConverted(), because the PDF lives in a temporary folder owned by this viewer.
// Without LibreOffice the tab says so and offers to open the file in the system's application.

#include "ui/docs/docviewer.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class TOfficeConvertJob;

class TOfficeViewer final : public TDocViewer {
    Q_OBJECT
public:
    enum class TPanel { Empty, Converting, NoConverter, Failed, Converted };

    explicit TOfficeViewer(QWidget* parent = nullptr);
    ~TOfficeViewer() override;

    // The converter program; FindOfficeConverter() when never set (an empty string: none).
    void SetConverterProgram(const QString& program);
    void SetTimeout(int milliseconds);

    // False only when the file does not exist; a missing converter shows its panel and is true.
    bool OpenFile(const QString& path) override;

    TPanel Panel() const { return m_panel; }
    QString PanelText() const; // the message of the panel shown
    QString PdfPath() const;   // empty until converted
    void Cancel();
    // Asks for the document to be opened with the application the system associates with it:
    // reports SystemOpenRequested, and the document area decides (as for every hand-off to the
    // desktop) whether the file may go there. False when no document is shown.
    bool OpenInSystemApplication();

    // Shows `viewer` (already opened on PdfPath()) in this tab and takes ownership. Its link,
    // navigation, progress and failure signals become this viewer's; navigation calls go to it.
    void ShowConverted(TDocViewer* viewer);
    TDocViewer* ConvertedViewer() const { return m_converted; }

    bool CanShowInPlace(const QString& path) const override;
    bool NavigateTo(const QString& path, int page = -1, const QString& namedDestination = QString()) override;
    bool CanGoBack() const override;
    bool CanGoForward() const override;
    void GoBack() override;
    void GoForward() override;
    // The office document, or the file the converted view moved on to.
    QString CurrentFile() const override;

Q_SIGNALS:
    void ConvertedToPdf(const QString& pdfPath);
    void SystemOpenRequested(const QString& path);

private:
    void OnFinished(bool ok);
    void ShowPanel(TPanel panel, const QString& message);

    QStackedWidget* m_stack = nullptr;
    QWidget* m_busyPage = nullptr;
    QLabel* m_busyLabel = nullptr;
    QWidget* m_infoPage = nullptr;
    QLabel* m_infoName = nullptr;
    QLabel* m_infoMessage = nullptr;
    QPushButton* m_openButton = nullptr;
    TDocViewer* m_converted = nullptr;
    TOfficeConvertJob* m_job = nullptr;
    TPanel m_panel = TPanel::Empty;
    QString m_program;
    bool m_programSet = false;
    int m_timeoutMs = 0;
};
