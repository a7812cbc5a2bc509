#pragma once
// Message boxes that also work for scripts: the text goes to standard error as well, and on a
// display-less platform (offscreen) no box is shown at all, so nothing can block.

#include <QMessageBox>
#include <QString>

class QWidget;

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                           const QString& caption,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// True when boxes are suppressed (offscreen platform or QUELLON_NO_DIALOGS set).
bool DialogsSuppressed();
