#pragma once

// The viewer inside one document tab. The document area owns the tabs and decides, by the link
// rules of the program, what a link inside a document does; viewers only report links and, when
// told to, show another file in place (with their own back/forward history).

#include <QString>
#include <QWidget>

class TDocViewer : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~TDocViewer() override = default;

    // Loads the file; false when it cannot be shown (the viewer says why through Failed()).
    virtual bool OpenFile(const QString& path) = 0;

    // True when this viewer can show the file in place (same tab), e.g. a PDF viewer and another PDF.
    virtual bool CanShowInPlace(const QString& path) const {
        Q_UNUSED(path);
        return false;
    }
    // Shows another file in this tab and records the current one in the back history. `page` is
    // 0-based (-1: keep the start of the document); `namedDestination` wins over `page` when set.
    virtual bool NavigateTo(const QString& path, int page = -1, const QString& namedDestination = QString()) {
        Q_UNUSED(path);
        Q_UNUSED(page);
        Q_UNUSED(namedDestination);
        return false;
    }
    virtual bool CanGoBack() const { return false; }
    virtual bool CanGoForward() const { return false; }
    virtual void GoBack() {}
    virtual void GoForward() {}

    // The file shown now (after in-place navigation it differs from the one first opened).
    virtual QString CurrentFile() const { return m_currentFile; }

Q_SIGNALS:
    // A link inside the document asks for `target`: an absolute local path, or a URL that is not a
    // local file (http, mailto...). `page` 0-based or -1; `namedDestination` empty when none.
    void LinkRequested(const QString& target, int page, const QString& namedDestination);
    // Back/forward availability or the shown file changed.
    void NavigationChanged();
    // Loading progress 0..100; -1 when loading finished.
    void LoadProgress(int percent);
    // Loading failed; `message` is meant for the user.
    void Failed(const QString& message);

protected:
    void SetCurrentFile(const QString& path) { m_currentFile = path; }

private:
    QString m_currentFile;
};
