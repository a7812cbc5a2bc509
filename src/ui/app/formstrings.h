#pragma once

class QWidget;
class TDmLang;

// Applies a window's language strings to it and its children, keyed by objectName.
void ChangeFormDisplayStrings(QWidget* window, const TDmLang& lang);
