#pragma once
// The message shown instead of handing a linked file to the desktop: the path, why it was not
// opened, and a "Show in folder" choice that opens the folder holding it.

#include "docs/desktophandoff.h"

class QWidget;

// Shows the message; returns true when the user chose "Show in folder". Without dialogs (scripts,
// tests) the text goes to standard error and the answer is false.
bool AskShowRefusedInFolder(QWidget* parent, const THandOffDecision& decision);
