#pragma once

#include <QString>

class QWidget;

// Moves and resizes the window's controls from the layout file of the current language.
void ApplyWindowLayout(QWidget* window, const QString& lang);
