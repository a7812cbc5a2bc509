#pragma once
// Plain text in a document tab: text files, SAS programs, XML source. Read-only, monospace,
// no wrapping. Big files are read up to a cap and fed to the editor in slices so the window stays
// responsive; what lies beyond the cap is announced above the text.

#include "ui/docs/docviewer.h"

#include <QByteArray>

class QLabel;
class QPlainTextEdit;
class QTimer;

class TTextViewer final : public TDocViewer {
    Q_OBJECT
public:
    static constexpr qint64 DefaultSizeCap = 50LL * 1024 * 1024;

    explicit TTextViewer(QWidget* parent = nullptr);

    bool OpenFile(const QString& path) override;

    // Bytes read at most; the rest of a longer file is not shown.
    void SetSizeCap(qint64 bytes) { m_sizeCap = bytes; }
    qint64 SizeCap() const { return m_sizeCap; }

    // The text shown so far (all of it once loading finished).
    QString Text() const;
    bool IsLoading() const;
    bool IsTruncated() const { return m_truncated; }
    QPlainTextEdit* Editor() const { return m_edit; }

    // Text of a file's bytes: by its byte-order mark when it has one, else UTF-8 when the bytes
    // are valid UTF-8, else Windows-1252 (Latin-1 where the system has no such codec).
    static QString DecodeText(const QByteArray& bytes);

private:
    void AppendNextSlice();

    QLabel* m_note = nullptr;
    QPlainTextEdit* m_edit = nullptr;
    QTimer* m_feeder = nullptr;
    QString m_pending;
    qsizetype m_pendingPos = 0;
    qint64 m_sizeCap = DefaultSizeCap;
    bool m_truncated = false;
};
