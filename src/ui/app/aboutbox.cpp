/*
 * Shows the about dialog: the built-in splash picture, the edition label and, when a website is
 * given, a clickable link. Language strings are applied each time the dialog is shown, and then
 * the build number is appended to the edition label.
 */
#include "ui/app/aboutbox.h"

#include "app/folders.h"
#include "app/langmodule.h"
#include "ui/app/formstrings.h"
#include "ui/app/splash.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const QString& website, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgPicture"));
    // Scaled to 400 pixels wide with smooth filtering; the height keeps the aspect ratio.
    picture->setPixmap(TFrmSplash::BuiltInPicture().scaledToWidth(400, Qt::SmoothTransformation));
    layout->addWidget(picture);
    auto* edition = new QLabel(QStringLiteral("Lumivex Quellon eCTD Viewer"), this);
    edition->setObjectName(QStringLiteral("lblEdition"));
    layout->addWidget(edition);
    auto* comments = new QLabel(this);
    comments->setObjectName(QStringLiteral("lblComments"));
    // The same escaped address serves as both href and link text.
    comments->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(website.toHtmlEscaped()));
    // Without a real address there is nothing to click.
    comments->setVisible(!website.isEmpty());
    // The activated link is handed to QDesktopServices, which opens it outside the application.
    connect(comments, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    layout->addWidget(comments);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TAboutBox::showEvent(QShowEvent* event) {
    ChangeFormDisplayStrings(this, DmLang());
    auto* edition = findChild<QLabel*>(QStringLiteral("lblEdition"));
    const QString build = LangStrOr(QStringLiteral("str.build"), QStringLiteral("Build"));
    // The '(' test stops a second suffix on later shows, e.g. "Viewer" becomes "Viewer (Build 42)"
    // once. If the language pass above has replaced the text, the suffix is added again.
    if (edition && !edition->text().contains(QLatin1Char('(')))
        edition->setText(edition->text() + QStringLiteral(" (") + build + QLatin1Char(' ') + GetBuildNumber() +
                         QLatin1Char(')'));
    QDialog::showEvent(event);
}
