/*
 * Builds the two helper windows of the study view build with English texts, and then hands each
 * window to ChangeFormDisplayStrings with DmLang() to reword them for the current language.
 */
#include "ui/study/studydialogs.h"

#include "app/langmodule.h"
#include "ui/app/formstrings.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

// CustomizeWindowHint together with only WindowTitleHint leaves a title bar without close or other
// buttons.
TFrmWait::TFrmWait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmWait"));
    setWindowTitle(QStringLiteral("Please wait..."));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(QStringLiteral("Processing Study Tagging Files and building the Study View. Please wait... "), this);
    label->setObjectName(QStringLiteral("lblWait"));
    layout->addWidget(label);
    ChangeFormDisplayStrings(this, DmLang());
    setModal(false);
    // The size is fixed from sizeHint after the language strings are applied, so the reworded
    // label decides the size. The window is then centred on the primary screen's available area,
    // when there is a primary screen.
    setFixedSize(sizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFrmSTFFileNameList::TFrmSTFFileNameList(const QStringList& files, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSTFFileNameList"));
    setWindowTitle(QStringLiteral("Parsing STF Error"));
    auto* layout = new QVBoxLayout(this);
    auto* info =
        new QLabel(QStringLiteral("The following files do not exist. The Study View can not be constructed."), this);
    info->setObjectName(QStringLiteral("lblInfo"));
    layout->addWidget(info);
    // One file name per line, read-only; OK accepts the dialog.
    auto* memo = new QPlainTextEdit(files.join(QLatin1Char('\n')), this);
    memo->setObjectName(QStringLiteral("mmFileNames"));
    memo->setReadOnly(true);
    layout->addWidget(memo);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(560, 300);
    ChangeFormDisplayStrings(this, DmLang());
}
