// The main window's keys for the document tabs and the folder a user drops on the window.

#include "ui/mainwindow.h"

#include "ui/docs/documentarea.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The folder a drag carries: exactly one local folder, else empty.
QString droppedFolder(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isDir())
        return {};
    return url.toLocalFile();
}

} // namespace

void TFrmMain::connectKeys() {
    connect(m_menus.CloseTab, &QAction::triggered, m_docArea, [this] {
        if (m_docArea->TabCount() > 0)
            m_docArea->CloseActiveTab();
    });
    connect(m_menus.TabBack, &QAction::triggered, m_docArea, &TDocumentArea::GoBack);
    connect(m_menus.TabForward, &QAction::triggered, m_docArea, &TDocumentArea::GoForward);
    setAcceptDrops(true);
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFolder(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    const QString folder = droppedFolder(event->mimeData());
    if (folder.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened as if picked in the open dialog, once the drag has ended.
    QMetaObject::invokeMethod(this, [this, folder] { OpenApplication(folder, false); }, Qt::QueuedConnection);
}
