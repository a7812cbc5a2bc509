#include "ui/docs/imageviewer.h"

#include "app/langmodule.h"
#include "app/log.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

// Paints the picture (or the animation's current frame) scaled to its own size; the scroll area
// centres it. A scaled copy of a still picture is kept so repaints stay cheap.
class TImageCanvas final : public QWidget {
public:
    using QWidget::QWidget;

    void SetImage(const QImage& image) {
        m_image = image;
        m_movie = nullptr;
        m_scaled = QPixmap();
        update();
    }
    void SetMovie(QMovie* movie) {
        m_image = QImage();
        m_movie = movie;
        m_scaled = QPixmap();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_movie) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawPixmap(rect(), m_movie->currentPixmap());
            return;
        }
        if (m_image.isNull())
            return;
        if (m_scaled.size() != size()) {
            m_scaled =
                size() == m_image.size()
                    ? QPixmap::fromImage(m_image)
                    : QPixmap::fromImage(m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        painter.drawPixmap(0, 0, m_scaled);
    }

private:
    QImage m_image;
    QMovie* m_movie = nullptr;
    QPixmap m_scaled;
};

TImageViewer::TImageViewer(QWidget* parent) : TDocViewer(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    auto makeAction = [this](const QString& key, const QString& text, const QKeySequence& shortcut, auto slot) {
        QAction* a = m_toolBar->addAction(LangStrOr(key, text));
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        this->addAction(a); // shortcuts work while the picture has the focus
        return a;
    };
    makeAction(QStringLiteral("viewer.zoom.fit"), QStringLiteral("Fit"), QKeySequence(Qt::CTRL | Qt::Key_0),
               [this] { ZoomToFit(); });
    makeAction(QStringLiteral("viewer.zoom.actual"), QStringLiteral("100 %"), QKeySequence(Qt::CTRL | Qt::Key_1),
               [this] { SetZoom(1.0); });
    makeAction(QStringLiteral("viewer.zoom.out"), QStringLiteral("Zoom out"), QKeySequence::ZoomOut,
               [this] { ZoomOut(); });
    makeAction(QStringLiteral("viewer.zoom.in"), QStringLiteral("Zoom in"), QKeySequence::ZoomIn, [this] { ZoomIn(); });
    m_toolBar->addSeparator();
    m_zoomLabel = new QLabel(m_toolBar);
    m_zoomLabel->setMinimumWidth(m_zoomLabel->fontMetrics().horizontalAdvance(QStringLiteral("3200 %")) + 8);
    m_toolBar->addWidget(m_zoomLabel);
    layout->addWidget(m_toolBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setBackgroundRole(QPalette::Base);
    m_canvas = new TImageCanvas;
    m_canvas->resize(0, 0);
    m_scroll->setWidget(m_canvas);
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_scroll, 1);
    setFocusProxy(m_scroll);
    UpdateZoomLabel();
}

TImageViewer::~TImageViewer() {
    m_canvas->SetMovie(nullptr);
}

void TImageViewer::Clear() {
    m_canvas->SetImage(QImage());
    m_movie.reset();
    m_image = QImage();
    m_imageSize = QSize();
    m_canvas->resize(0, 0);
}

bool TImageViewer::OpenFile(const QString& path) {
    Clear();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QString problem;
    if (!reader.canRead()) {
        problem = reader.errorString();
    } else if (reader.supportsAnimation() && reader.imageCount() != 1) {
        // GIF reports 0 frames until read through; QMovie finds out by itself.
        auto movie = std::make_unique<QMovie>(path);
        movie->setCacheMode(QMovie::CacheNone);
        if (movie->isValid() && movie->frameCount() != 1 && movie->jumpToFrame(0)) {
            m_imageSize = movie->currentImage().size();
            m_movie = std::move(movie);
            connect(m_movie.get(), &QMovie::frameChanged, m_canvas, qOverload<>(&QWidget::update));
            m_canvas->SetMovie(m_movie.get());
        }
    }
    if (problem.isEmpty() && !m_movie) {
        m_image = reader.read();
        if (m_image.isNull())
            problem = reader.errorString();
        m_imageSize = m_image.size();
    }
    if (m_imageSize.isEmpty()) {
        Clear();
        const QString message =
            FormatMessage(LangStrOr(QStringLiteral("viewer.image.unreadable"),
                                    QStringLiteral("The picture '%s' cannot be shown: %s")),
                          {QFileInfo(path).fileName(), problem.isEmpty() ? LangStrOr(QStringLiteral("viewer.image.unknown.format"),
                                                                              QStringLiteral("unknown format"))
                                                                  : problem});
        WriteLog(QStringLiteral("TImageViewer.OpenFile(): ") + path + QStringLiteral(": ") + problem);
        Q_EMIT Failed(message);
        return false;
    }
    if (!m_movie)
        m_canvas->SetImage(m_image);
    SetCurrentFile(path);
    m_fit = true;
    ApplyZoom();
    if (m_movie)
        m_movie->start();
    Q_EMIT LoadProgress(-1);
    return true;
}

void TImageViewer::ZoomToFit() {
    m_fit = true;
    ApplyZoom();
}

void TImageViewer::SetZoom(double factor) {
    m_fit = false;
    m_zoom = qBound(MinZoom, factor, MaxZoom);
    ApplyZoom();
}

void TImageViewer::ZoomIn() {
    SetZoom(m_zoom * 1.25);
}

void TImageViewer::ZoomOut() {
    SetZoom(m_zoom / 1.25);
}

int TImageViewer::FrameNumber() const {
    return m_movie ? m_movie->currentFrameNumber() : 0;
}

void TImageViewer::ApplyZoom() {
    if (m_imageSize.isEmpty()) {
        UpdateZoomLabel();
        return;
    }
    if (m_fit) {
        const QSize room = m_scroll->maximumViewportSize();
        const double fx = double(room.width()) / m_imageSize.width();
        const double fy = double(room.height()) / m_imageSize.height();
        m_zoom = qBound(MinZoom, qMin(1.0, qMin(fx, fy)), 1.0);
    }
    const QSize scaled(qMax(1, int(std::lround(m_imageSize.width() * m_zoom))),
                       qMax(1, int(std::lround(m_imageSize.height() * m_zoom))));
    m_canvas->resize(scaled);
    m_canvas->update();
    UpdateZoomLabel();
}

void TImageViewer::UpdateZoomLabel() {
    if (m_imageSize.isEmpty()) {
        m_zoomLabel->clear();
        return;
    }
    m_zoomLabel->setText(QStringLiteral("%1 %").arg(int(std::lround(m_zoom * 100))));
    m_zoomLabel->setToolTip(QStringLiteral("%1 × %2").arg(m_imageSize.width()).arg(m_imageSize.height()));
}

bool TImageViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                const int steps = wheel->angleDelta().y();
                if (steps > 0)
                    ZoomIn();
                else if (steps < 0)
                    ZoomOut();
                return true;
            }
        } else if (event->type() == QEvent::Resize && m_fit) {
            ApplyZoom();
        }
    }
    return TDocViewer::eventFilter(watched, event);
}
