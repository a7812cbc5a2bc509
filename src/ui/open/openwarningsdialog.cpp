/*
 * Shows the problems met while opening submissions in a fixed-size dialog. The text from
 * FormatOpenWarnings is kept once in m_text, shown read-only in the memo, and can be written to a
 * file through Save As. The checkbox starts from showWarningInfo, and its state is read back
 * through ShowWarningInfo after the dialog closes.
 */
#include "ui/open/openwarningsdialog.h"

#include "app/langmodule.h"
#include "app/writetarget.h"
#include "model/addsequence.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/reports/reportlist.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QVBoxLayout>

TFrmOpenSubmErrorInfo::TFrmOpenSubmErrorInfo(const QStringList& entries, bool showWarningInfo, QWidget* parent)
    : QDialog(parent), m_text(FormatOpenWarnings(entries)) {
    setObjectName(QStringLiteral("FrmOpenSubmErrorInfo"));
    setWindowTitle(QStringLiteral("Warning Information"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("There are some errors occured when opening submissions. These related "
                                            "submissions will be ingored. \nFollowing are the detailed messages:"),
                             this);
    label->setObjectName(QStringLiteral("lblInfo"));
    label->setWordWrap(true);
    layout->addWidget(label);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("mmWarningInfo"));
    m_memo->setReadOnly(true);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // m_text keeps its CRLF line ends for saving; only the copy shown in the memo has them turned
    // into LF, so the editor shows no stray carriage returns.
    m_memo->setPlainText(QString(m_text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(m_memo);
    m_check = new QCheckBox(QStringLiteral("Show warning information when opening Application or Submission"), this);
    m_check->setObjectName(QStringLiteral("chkShowWarnInfo"));
    m_check->setChecked(showWarningInfo);
    layout->addWidget(m_check);
    auto* buttons = new QHBoxLayout();
    auto* saveAs = new QPushButton(QStringLiteral("Save &As..."), this);
    saveAs->setObjectName(QStringLiteral("btnSaveAs"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(saveAs);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(saveAs, &QPushButton::clicked, this, [this] {
        const QString file =
            ChooseSaveFile(this, QString(), QString(), {QStringLiteral("TXT File (*.txt)"), QStringLiteral("All (*.*)")},
                           QStringLiteral("txt"));
        // An empty name means the file chooser was cancelled, so nothing is written and no message
        // appears.
        if (file.isEmpty())
            return;
        QString error;
        // On failure the message shows the error text, or the file name when SaveText left the
        // error empty.
        if (!SaveText(file, &error))
            ShowMessageBox(this, QMessageBox::Warning, error.isEmpty() ? file : error,
                           LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
    });
    setFixedSize(620, 420);
}

bool TFrmOpenSubmErrorInfo::ShowWarningInfo() const { return m_check->isChecked(); }

bool TFrmOpenSubmErrorInfo::SaveText(const QString& fileName, QString* error) const {
    // The encoder writes a UTF-16 little-endian byte-order mark before the text, and the encoded
    // bytes go to WriteFileAtomically in one call.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return WriteFileAtomically(fileName, encoder.encode(m_text), error);
}

void TFrmOpenSubmErrorInfo::showEvent(QShowEvent* event) {
    // The labels go through ChangeFormDisplayStrings with the current language each time the
    // dialog is shown, before the base handler runs.
    ChangeFormDisplayStrings(this, DmLang());
    QDialog::showEvent(event);
}
