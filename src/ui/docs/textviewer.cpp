/*
 * Opens a text file, reads at most the size cap of bytes, trims a cut read back to a line break or
 * a UTF-8 character boundary, and decodes it. The text is then handed to a read-only plain-text
 * editor in slices of about a million characters, one slice per event-loop turn driven by a
 * zero-interval timer. A yellow note strip above the editor appears only when the file was cut.
 * LoadProgress reports the share of characters appended and ends with -1. OpenFile first stops the
 * timer and drops any pending text, so opening a file during feeding discards the rest of the
 * previous one.
 */
#include "ui/docs/textviewer.h"

#include "app/langmodule.h"
#include "app/log.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Characters handed to the editor per event-loop turn: large enough to finish quickly, small
// enough that one slice never stalls the window noticeably.
constexpr qsizetype kSliceChars = 1 << 20;

// The desktop's fixed font; some platforms (offscreen, bare X sessions) report a proportional one.
QFont MonospaceFont() {
    // A fixed-pitch font gives 'i' and 'M' the same advance. If they differ, the generic
    // "monospace" family with a typewriter hint is requested instead.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('M')))
        return font;
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// One decimal in the traditional format with powers of 1024, so 52428800 bytes reads as "50.0 MB".
QString SizeText(qint64 bytes) {
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

TTextViewer::TTextViewer(QWidget* parent) : TDocViewer(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setContentsMargins(6, 4, 6, 4);
    m_note->setAutoFillBackground(true);
    QPalette pal = m_note->palette();
    // A fixed pale yellow background with black text keeps the note readable whatever the theme's
    // colours.
    pal.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
    pal.setColor(QPalette::WindowText, Qt::black);
    m_note->setPalette(pal);
    m_note->hide();
    layout->addWidget(m_note);

    m_edit = new QPlainTextEdit(this);
    m_edit->setReadOnly(true);
    m_edit->setUndoRedoEnabled(false);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_edit->setFont(MonospaceFont());
    layout->addWidget(m_edit, 1);
    setFocusProxy(m_edit);

    // A zero-interval timer fires on each turn of the event loop, and each timeout appends one
    // slice, so input and painting run between slices.
    m_feeder = new QTimer(this);
    m_feeder->setInterval(0);
    connect(m_feeder, &QTimer::timeout, this, &TTextViewer::AppendNextSlice);
}

// A byte-order mark selects its own encoding. Otherwise the stateless UTF-8 decode is accepted
// only when it reports no error. For example, a lone byte 0xE9 is invalid UTF-8 and falls through
// to Windows-1252, where it reads as 'é'.
QString TTextViewer::DecodeText(const QByteArray& bytes) {
    // Only a byte-order mark is recognised here; the mark itself is not part of the text.
    if (const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // The codec is looked up by name and may be missing on some systems; isValid is then false and
    // Latin-1 is used.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

bool TTextViewer::OpenFile(const QString& path) {
    m_feeder->stop();
    m_pending.clear();
    m_pendingPos = 0;
    m_truncated = false;
    m_note->hide();
    m_edit->clear();

    QFile file(path);
    // On failure the editor is already empty and the current file is left unchanged; the detailed
    // reason goes only to the log.
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = FormatMessage(LangStrOr(QStringLiteral("msg.mainunit.file.cannot.open"),
                                                        QStringLiteral("The file '%s' cannot be opened.")),
                                              {path});
        WriteLog(QStringLiteral("TTextViewer.OpenFile(): ") + path + QStringLiteral(": ") + file.errorString());
        Q_EMIT Failed(message);
        return false;
    }
    SetCurrentFile(path);
    const qint64 size = file.size();
    QByteArray bytes = file.read(qMin(size, m_sizeCap));
    if (size > m_sizeCap) {
        m_truncated = true;
        // End at a line break, and never inside a UTF-8 sequence.
        const qsizetype lastBreak = bytes.lastIndexOf('\n');
        if (lastBreak > 0) {
            bytes.truncate(lastBreak + 1);
        } else {
            qsizetype end = bytes.size();
            // Without a line break, the loop steps back over trailing continuation bytes
            // (10xxxxxx), and then the lead byte they belonged to (0xC0 or higher) is dropped. For
            // example, a read ending E2 82 keeps neither byte.
            while (end > 0 && (uchar(bytes.at(end - 1)) & 0xc0) == 0x80)
                --end;
            if (end > 0 && uchar(bytes.at(end - 1)) >= 0xc0)
                --end;
            bytes.truncate(end);
        }
        m_note->setText(FormatMessage(LangStrOr(QStringLiteral("viewer.text.truncated"),
                                                QStringLiteral("This file is %s long; only its first %s are shown.")),
                                      {SizeText(size), SizeText(bytes.size())}));
        m_note->show();
    }
    m_pending = DecodeText(bytes);
    // The raw bytes are released as soon as the decoded text exists, so both are not held while
    // slices are fed.
    bytes = QByteArray();
    // The first slice is appended before OpenFile returns, and the timer runs only if text
    // remains.
    AppendNextSlice();
    if (m_pendingPos < m_pending.size())
        m_feeder->start();
    return true;
}

// For 2,500,000 characters, slices end at 1,048,576 and 2,097,152 with progress 41 and 83, then at
// 2,500,000, where the timer stops and -1 is emitted.
void TTextViewer::AppendNextSlice() {
    qsizetype end = qMin(m_pending.size(), m_pendingPos + kSliceChars);
    // Keep surrogate pairs together.
    if (end < m_pending.size() && m_pending.at(end - 1).isHighSurrogate())
        --end;
    const QString slice = m_pending.mid(m_pendingPos, end - m_pendingPos);
    // The first slice replaces the editor's contents. Later ones are inserted at the document's
    // end through a separate cursor, which leaves the editor's own cursor and selection in place.
    if (m_pendingPos == 0) {
        m_edit->setPlainText(slice);
    } else {
        QTextCursor cursor(m_edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(slice);
    }
    m_pendingPos = end;
    if (m_pendingPos >= m_pending.size()) {
        m_feeder->stop();
        m_pending.clear();
        m_pendingPos = 0;
        Q_EMIT LoadProgress(-1);
    } else {
        Q_EMIT LoadProgress(int(m_pendingPos * 100 / m_pending.size()));
    }
}

QString TTextViewer::Text() const {
    return m_edit->toPlainText();
}

// True from OpenFile until the last slice has been appended. A file that fits in one slice never
// sets it.
bool TTextViewer::IsLoading() const {
    return m_feeder->isActive();
}
