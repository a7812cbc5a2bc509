#include "ui/docs/htmlviewer.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "docs/xsltview.h"
#include "ui/docs/textviewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>

// A browser that loads pictures and style sheets only from local files next to the page, never
// from the network, and follows no link by itself.
class THtmlBrowser final : public QTextBrowser {
public:
    explicit THtmlBrowser(QWidget* parent) : QTextBrowser(parent) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    QString BaseFile;

    QVariant loadResource(int type, const QUrl& name) override {
        QUrl url = name;
        if (url.isRelative() && !BaseFile.isEmpty())
            url = QUrl::fromLocalFile(BaseFile).resolved(name);
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
            return {};
        return QTextBrowser::loadResource(type, url);
    }
};

namespace {

bool IsXml(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
}

// HTML text by its byte-order mark or meta charset; pages that declare nothing are read as UTF-8
// when valid, else as Windows-1252.
QString DecodeHtml(const QByteArray& bytes) {
    static const QRegularExpression charset(QStringLiteral("<meta[^>]+charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(bytes.left(4096)));
    if (QStringConverter::encodingForData(bytes) || !m.hasMatch())
        return TTextViewer::DecodeText(bytes);
    const QString name = m.captured(1).toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return TTextViewer::DecodeText(bytes);
    QStringDecoder decoder(name.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    return TTextViewer::DecodeText(bytes);
}

} // namespace

THtmlViewer::THtmlViewer(QWidget* parent) : TDocViewer(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    m_notice->setContentsMargins(6, 4, 6, 4);
    m_notice->setAutoFillBackground(true);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = m_notice->palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
    pal.setColor(QPalette::WindowText, Qt::black);
    m_notice->setPalette(pal);
    m_notice->hide();
    layout->addWidget(m_notice);

    m_stack = new QStackedWidget(this);
    m_browser = new THtmlBrowser(m_stack);
    m_source = new TTextViewer(m_stack);
    m_stack->addWidget(m_browser);
    m_stack->addWidget(m_source);
    layout->addWidget(m_stack, 1);
    setFocusProxy(m_browser);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &THtmlViewer::OnAnchorClicked);
    connect(m_source, &TDocViewer::LoadProgress, this, &TDocViewer::LoadProgress);
}

QTextBrowser* THtmlViewer::Browser() const {
    return m_browser;
}

QString THtmlViewer::Notice() const {
    return m_notice->isHidden() ? QString() : m_notice->text();
}

bool THtmlViewer::CanShowInPlace(const QString& path) const {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("xml");
}

bool THtmlViewer::Load(const QString& path, QString* error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.file.cannot.open"),
                                         QStringLiteral("The file '%s' cannot be opened.")),
                               {path});
        return false;
    }
    m_notice->hide();
    m_notice->clear();
    m_browser->BaseFile = QFileInfo(path).absoluteFilePath();
    if (IsXml(path)) {
        file.close();
        QString problem;
        const QString html = TransformXmlForDisplay(path, &problem);
        if (!html.isEmpty()) {
            m_mode = TMode::TransformedXml;
            m_browser->setHtml(html);
            m_stack->setCurrentWidget(m_browser);
            return true;
        }
        if (!problem.isEmpty()) {
            WriteLog(QStringLiteral("THtmlViewer: ") + problem);
            m_notice->setText(problem);
            m_notice->show();
        }
        m_mode = TMode::Source;
        m_stack->setCurrentWidget(m_source);
        if (!m_source->OpenFile(path)) {
            *error = FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.file.cannot.open"),
                                             QStringLiteral("The file '%s' cannot be opened.")),
                                   {path});
            return false;
        }
        return true;
    }
    m_mode = TMode::Html;
    m_browser->setHtml(DecodeHtml(file.readAll()));
    m_stack->setCurrentWidget(m_browser);
    return true;
}

bool THtmlViewer::OpenFile(const QString& path) {
    QString error;
    if (!Load(path, &error)) {
        Q_EMIT Failed(error);
        return false;
    }
    SetCurrentFile(QFileInfo(path).absoluteFilePath());
    m_back.clear();
    m_forward.clear();
    if (m_mode != TMode::Source)
        Q_EMIT LoadProgress(-1);
    Q_EMIT NavigationChanged();
    return true;
}

bool THtmlViewer::NavigateTo(const QString& path, int page, const QString& namedDestination) {
    Q_UNUSED(page);
    if (!CanShowInPlace(path))
        return false;
    const THistoryEntry previous = CurrentEntry();
    QString error;
    if (!Load(path, &error)) {
        // The page shown before stays.
        if (!previous.Path.isEmpty())
            Restore(previous);
        Q_EMIT Failed(error);
        return false;
    }
    if (!previous.Path.isEmpty())
        m_back.push_back(previous);
    m_forward.clear();
    SetCurrentFile(QFileInfo(path).absoluteFilePath());
    if (!namedDestination.isEmpty())
        ShowAnchor(namedDestination);
    if (m_mode != TMode::Source)
        Q_EMIT LoadProgress(-1);
    Q_EMIT NavigationChanged();
    return true;
}

THtmlViewer::THistoryEntry THtmlViewer::CurrentEntry() const {
    THistoryEntry e;
    e.Path = CurrentFile();
    e.Scroll = m_mode == TMode::Source ? m_source->Editor()->verticalScrollBar()->value()
                                       : m_browser->verticalScrollBar()->value();
    return e;
}

void THtmlViewer::Restore(const THistoryEntry& entry) {
    QString error;
    if (!Load(entry.Path, &error)) {
        Q_EMIT Failed(error);
        return;
    }
    SetCurrentFile(entry.Path);
    QScrollBar* bar =
        m_mode == TMode::Source ? m_source->Editor()->verticalScrollBar() : m_browser->verticalScrollBar();
    bar->setValue(entry.Scroll);
}

void THtmlViewer::GoBack() {
    if (m_back.empty())
        return;
    m_forward.push_back(CurrentEntry());
    const THistoryEntry target = m_back.back();
    m_back.pop_back();
    Restore(target);
    Q_EMIT NavigationChanged();
}

void THtmlViewer::GoForward() {
    if (m_forward.empty())
        return;
    m_back.push_back(CurrentEntry());
    const THistoryEntry target = m_forward.back();
    m_forward.pop_back();
    Restore(target);
    Q_EMIT NavigationChanged();
}

void THtmlViewer::ShowAnchor(const QString& anchor) {
    if (m_mode != TMode::Source)
        m_browser->scrollToAnchor(anchor);
}

THtmlViewer::TLinkTarget THtmlViewer::ResolveLink(const QUrl& href) const {
    TLinkTarget t;
    const QString scheme = href.scheme().toLower();
    if (scheme == QLatin1String("javascript"))
        return t;
    // Fragments: "#page=3" and "#nameddest=x" as PDF readers take them, any other as a name.
    const QString fragment = href.fragment(QUrl::FullyDecoded);
    if (!fragment.isEmpty()) {
        static const QRegularExpression pageRe(QStringLiteral("(?:^|&)page=(\\d+)"));
        static const QRegularExpression destRe(QStringLiteral("(?:^|&)nameddest=([^&]+)"));
        const QRegularExpressionMatch pm = pageRe.match(fragment);
        const QRegularExpressionMatch dm = destRe.match(fragment);
        if (dm.hasMatch())
            t.NamedDestination = dm.captured(1);
        else if (pm.hasMatch())
            t.Page = qMax(0, pm.captured(1).toInt() - 1);
        else if (!fragment.contains(QLatin1Char('=')))
            t.NamedDestination = fragment;
    }
    if (!scheme.isEmpty() && scheme.size() > 1 && scheme != QLatin1String("file")) {
        t.Target = href.toString(QUrl::FullyEncoded);
        t.Page = -1;
        t.NamedDestination.clear();
        return t;
    }
    QUrl local = href;
    if (local.isRelative()) {
        if (local.path().isEmpty())
            return t; // "#anchor": stays in this page (Target empty)
        QString path = local.path();
        path.replace(QLatin1Char('\\'), QLatin1Char('/')); // links written on Windows
        local.setPath(path);
        local = QUrl::fromLocalFile(QFileInfo(CurrentFile()).absoluteFilePath()).resolved(local);
    }
    t.Target = QDir::cleanPath(local.toLocalFile());
    return t;
}

void THtmlViewer::OnAnchorClicked(const QUrl& url) {
    const TLinkTarget t = ResolveLink(url);
    if (t.Target.isEmpty()) {
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment())
            ShowAnchor(url.fragment(QUrl::FullyDecoded));
        return;
    }
    Q_EMIT LinkRequested(t.Target, t.Page, t.NamedDestination);
}
