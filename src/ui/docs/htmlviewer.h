#pragma once
// Local HTML pages and XML files in a document tab. XML with a stylesheet (its xml-stylesheet
// instruction, or the backbone stylesheets of its sequence) is shown transformed; other XML as
// source text. Links are never followed here: every click goes out through LinkRequested, and the
// document area decides; it may then call NavigateTo() to show an HTML or XML file in this tab,
// with back/forward history.

#include "ui/docs/docviewer.h"

#include <QUrl>
#include <vector>

class QLabel;
class QStackedWidget;
class QTextBrowser;
class THtmlBrowser;
class TTextViewer;

class THtmlViewer final : public TDocViewer {
    Q_OBJECT
public:
    explicit THtmlViewer(QWidget* parent = nullptr);

    bool OpenFile(const QString& path) override;
    bool CanShowInPlace(const QString& path) const override;
    bool NavigateTo(const QString& path, int page = -1, const QString& namedDestination = QString()) override;
    bool CanGoBack() const override { return !m_back.empty(); }
    bool CanGoForward() const override { return !m_forward.empty(); }
    void GoBack() override;
    void GoForward() override;

    // What the tab shows now.
    enum class TMode { Html, TransformedXml, Source };
    TMode Mode() const { return m_mode; }
    // The message shown above the source when a stylesheet failed; empty otherwise.
    QString Notice() const;
    QTextBrowser* Browser() const;
    TTextViewer* SourceView() const { return m_source; }

    // What a click on `href` inside the current file asks for, as LinkRequested reports it:
    // target (absolute local path, or the URL when it is not a local file; empty when the link
    // stays inside the page or is a script), 0-based page from "#page=N", and the named
    // destination from "#nameddest=X" or any other fragment.
    struct TLinkTarget {
        QString Target;
        int Page = -1;
        QString NamedDestination;
    };
    TLinkTarget ResolveLink(const QUrl& href) const;

private:
    struct THistoryEntry {
        QString Path;
        int Scroll = 0;
    };
    bool Load(const QString& path, QString* error);
    void ShowAnchor(const QString& anchor);
    void OnAnchorClicked(const QUrl& url);
    THistoryEntry CurrentEntry() const;
    void Restore(const THistoryEntry& entry);

    QLabel* m_notice = nullptr;
    QStackedWidget* m_stack = nullptr;
    THtmlBrowser* m_browser = nullptr;
    TTextViewer* m_source = nullptr;
    TMode m_mode = TMode::Html;
    std::vector<THistoryEntry> m_back;
    std::vector<THistoryEntry> m_forward;
};
