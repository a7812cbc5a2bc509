#pragma once
// Pictures in a document tab (JPEG, PNG, GIF, TIFF, BMP): centred, fitted to the tab or shown at a
// chosen zoom (toolbar, Ctrl+wheel, Ctrl++ / Ctrl+- / Ctrl+0); animated GIFs play.

#include "ui/docs/docviewer.h"

#include <QImage>
#include <memory>

class QLabel;
class QMovie;
class QScrollArea;
class QToolBar;
class TImageCanvas;

class TImageViewer final : public TDocViewer {
    Q_OBJECT
public:
    static constexpr double MinZoom = 1.0 / 32;
    static constexpr double MaxZoom = 32.0;

    explicit TImageViewer(QWidget* parent = nullptr);
    ~TImageViewer() override;

    bool OpenFile(const QString& path) override;

    // Fit: as large as the tab allows, never above 100 %.
    void ZoomToFit();
    void SetZoom(double factor); // 1.0 = 100 %
    void ZoomIn();
    void ZoomOut();
    bool IsFitMode() const { return m_fit; }
    double Zoom() const { return m_zoom; } // the factor in effect, also in fit mode

    QSize ImageSize() const { return m_imageSize; }
    bool IsAnimated() const { return m_movie != nullptr; }
    int FrameNumber() const; // current frame of an animation, 0 otherwise

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyZoom();
    void UpdateZoomLabel();
    void Clear();

    QToolBar* m_toolBar = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
    TImageCanvas* m_canvas = nullptr;
    std::unique_ptr<QMovie> m_movie;
    QImage m_image;
    QSize m_imageSize;
    bool m_fit = true;
    double m_zoom = 1.0;
};
