// Opening a node's document, up to the choice of viewer and the new tab's texts.

#include "docs/docopen.h"

#include "app/folders.h"
#include "docs/piarchive.h"
#include "model/model.h"
#include "nav/display.h"

#include <QFileInfo>

QString DefaultPimsFolder() {
    return GetAppDataFolder() + QStringLiteral("Pims");
}

TOpenDecision DecideOpenDocument(const TItemNodeInfo& node, bool newTab, const TSettings& settings,
                                 const TDmParse* parse, const QString& pimsFolder, const QString& programFolder) {
    TOpenDecision d;
    if (IsStudyTab(node)) {
        if (!node.STFLeafInfo)
            return d;
        d.Action = TOpenAction::StudyTab;
        d.Caption = TabCaptionOf(node);
        d.ImageIndex = TreeIcon::Study;
        return d;
    }
    QString path = DocumentPathOf(node);
    if (path.isEmpty())
        return d;
    if (!QFileInfo(path).isFile()) {
        d.Action = TOpenAction::WarnMissing;
        d.Path = path;
        d.TitleKey = QStringLiteral("msg.mainunit.file.cannot.open.window.title");
        d.MessageKey = QStringLiteral("msg.mainunit.file.cannot.open");
        return d;
    }
    if (IsPimArchive(path)) {
        QString pimXml, error;
        if (!UnpackPimArchive(path, pimsFolder, programFolder, &pimXml, &error)) {
            d.LogText = error;
            return d;
        }
        path = pimXml;
    }
    if (!newTab)
        return d;
    d.Viewer = ChooseViewer(path, settings);
    if (d.Viewer == TViewerKind::None)
        return d;
    d.Action = TOpenAction::OpenTab;
    d.Path = path;
    d.Caption = TabCaptionOf(node);
    d.ImageIndex = GetImageIndex(path);
    d.Tag = TabTagOf(node, d.Viewer, parse);
    return d;
}
