/*
 * Reads the window's layout file for a language and applies each entry to the child control with
 * the same objectName. Controls placed by a Qt layout get only a minimum width from their entry;
 * other controls are moved and resized outright. A window without an objectName, a missing file,
 * or a file that cannot be read (logged) leaves every control as it is.
 */
#include "ui/app/windowlayout.h"

#include "app/layoutfile.h"
#include "app/log.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Only simple controls move; panels, tab pages, trees and the window keep their design.
bool isPositionable(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QTableWidget*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QListWidget*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QTreeWidget*>(w) || qobject_cast<const QDateTimeEdit*>(w);
}

// Searches depth-first through nested layouts and stops at the first item whose widget is w, so a
// widget inside a sub-layout also counts as held.
bool layoutHolds(const QLayout* layout, const QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w)
            return true;
        if (item->layout() && layoutHolds(item->layout(), w))
            return true;
    }
    return false;
}

// Whether a layout places w; it then owns the position and size.
bool managedByLayout(const QWidget* w) {
    const QWidget* parent = w->parentWidget();
    // Only the direct parent's layout is searched. A widget without a parent, or whose parent has
    // no layout, is placed by geometry.
    return parent && parent->layout() && layoutHolds(parent->layout(), w);
}

} // namespace

void ApplyWindowLayout(QWidget* window, const QString& lang) {
    if (!window || window->objectName().isEmpty())
        return;
    const QString file = GetLayoutFileName(window->objectName(), lang);
    if (!QFile::exists(file))
        return;
    std::vector<TPositionItem> items;
    QString error;
    if (!GetPositionItems(file, items, &error)) {
        WriteLog(QStringLiteral("GetPositionItems() raised an error: ") + error);
        return;
    }
    // findChildren is recursive, so controls at any depth are matched. Two controls with the same
    // objectName both take the same entry.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !isPositionable(w))
            continue;
        const TPositionItem* item = FindPositionItem(items, w->objectName());
        if (!item)
            continue;
        // A layout decides where its controls go; the file can only ask for room for a longer text.
        if (managedByLayout(w))
            w->setMinimumWidth(item->width);
        else
            w->setGeometry(item->left, item->top, item->width, item->height);
    }
}
