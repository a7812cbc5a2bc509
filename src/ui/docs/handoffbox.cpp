#include "ui/docs/handoffbox.h"

#include "app/langmodule.h"
#include "ui/app/messages.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

bool AskShowRefusedInFolder(QWidget* parent, const THandOffDecision& decision) {
    const QString text =
        FormatMessage(LangStrOr(QStringLiteral("msg.link.not.handed.over"),
                                QStringLiteral("The file '%s' was not opened: %s. You can look at it in its folder.")),
                      {QDir::toNativeSeparators(decision.Path), decision.Reason});
    const QString caption = LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning"));
    if (DialogsSuppressed()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        std::fflush(stderr);
        return false;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Close, parent);
    box.setObjectName(QStringLiteral("HandOffRefusedBox"));
    QPushButton* show = box.addButton(LangStrOr(QStringLiteral("str.show.in.folder"), QStringLiteral("Show in folder")),
                                      QMessageBox::ActionRole);
    box.setDefaultButton(QMessageBox::Close);
    box.exec();
    return box.clickedButton() == show;
}
