#pragma once
// Per-language window layouts: positions/<lang>/<window>.xml moves and resizes single controls.

#include <QString>
#include <vector>

struct TPositionItem {
    QString CtrlName;
    int height = 0;
    int left = 0;
    int top = 0;
    int width = 0;
};

// positions/<lang>/<window>.xml under the installation folder; "en" when lang is blank.
QString GetLayoutFileName(const QString& windowName, const QString& lang);

// Reads the items in file order. Returns false and fills error when an entry lacks one of the
// four numbers or the file is not well-formed; items is then empty.
bool GetPositionItems(const QString& fileName, std::vector<TPositionItem>& items, QString* error);

// The first item for a control name, or nullptr.
const TPositionItem* FindPositionItem(const std::vector<TPositionItem>& items, const QString& ctrlName);
