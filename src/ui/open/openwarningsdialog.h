#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;

// Lists the problems met while opening, numbered, with a switch to stop showing it.
class TFrmOpenSubmErrorInfo final : public QDialog {
    Q_OBJECT
public:
    TFrmOpenSubmErrorInfo(const QStringList& entries, bool showWarningInfo, QWidget* parent = nullptr);

    bool ShowWarningInfo() const;
    QString WarningText() const { return m_text; }
    // Writes the text as UTF-16 (with byte-order mark); false when the file cannot be written.
    bool SaveText(const QString& fileName, QString* error = nullptr) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_text;
    QPlainTextEdit* m_memo = nullptr;
    QCheckBox* m_check = nullptr;
};
