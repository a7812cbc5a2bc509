#pragma once

#include <QString>

class QWidget;
class TDmLang;

// Applies a window's language strings to it and its children, keyed by objectName.
void ChangeFormDisplayStrings(QWidget* window, const TDmLang& lang);

// Window string of a component (its Caption unless attr names another property), or fallback
// when the language file has no text for it. For texts made when a popup opens.
QString FormStrOr(const QString& form, const QString& component, const QString& fallback,
                  const QString& attr = QStringLiteral("Caption"));
