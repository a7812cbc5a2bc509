/*
 * Each message is first written to standard error and flushed. Then either a real modal box is
 * shown, or, when dialogs are suppressed, the default answer comes back at once and no window
 * opens.
 */
#include "ui/app/messages.h"

#include <QGuiApplication>
#include <cstdio>

bool DialogsSuppressed() {
    return qEnvironmentVariableIsSet("QUELLON_NO_DIALOGS") ||
           QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                           const QString& caption, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    std::fflush(stderr);
    // The caller still gets an answer without a box: the default button, or Ok when none was
    // given.
    if (DialogsSuppressed())
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
