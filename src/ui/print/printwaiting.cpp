/*
 * Shows a stay-on-top window whose progress bar spans the number of files. The sender's callback
 * pushes progress through SetProgress while sending runs synchronously.
 */
#include "ui/print/printwaiting.h"

#include "app/langmodule.h"
#include "ui/app/formstrings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TFrmPrintWaiting::TFrmPrintWaiting(int total, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmPrintWaiting"));
    setWindowTitle(QStringLiteral("Print Job"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Sending print information, please wait......"), this);
    label->setObjectName(QStringLiteral("lblWaiting"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbSending"));
    m_bar->setRange(0, total);
    m_bar->setValue(0);
    layout->addWidget(label);
    layout->addWidget(m_bar);
    setMinimumWidth(360);
    ChangeFormDisplayStrings(this, DmLang());
}

void TFrmPrintWaiting::SetProgress(int done) {
    m_bar->setValue(done);
    // Excluding user input lets the bar repaint while clicks are held back during the send.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
