/*
 * Applies a language's strings to a window's widgets and actions by object name. The window's
 * objectName selects the form section, each child's objectName selects the entry, and the child's
 * type chooses the attribute. Children that belong to other windows inside it are skipped, and an
 * empty string from the language leaves the existing text unchanged. FormStrOr returns one such
 * string with a fallback, for code that builds its menus itself.
 */
#include "ui/app/formstrings.h"

#include "app/langmodule.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Tab pages carry their caption in the owning tab widget.
void applyTabCaption(QWidget* page, const QString& text) {
    // QTabWidget keeps its pages in an internal QStackedWidget, so a page's tab widget is its
    // grandparent. A page outside a tab widget is left alone.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return;
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabText(index, text);
}

void applyHeader(QTreeWidget* tree, const QStringList& parts) {
    QTreeWidgetItem* header = tree->headerItem();
    // Stops at the shorter of the name list and the column count: extra names are dropped, and
    // columns without a name keep their headers.
    for (int i = 0; header && i < parts.size() && i < tree->columnCount(); ++i)
        header->setText(i, parts.at(i));
}

void applyHeader(QTableWidget* table, const QStringList& parts) {
    for (int i = 0; i < parts.size() && i < table->columnCount(); ++i) {
        QTableWidgetItem* item = table->horizontalHeaderItem(i);
        // A column without a header item gets a new one so its caption can be set.
        if (!item) {
            item = new QTableWidgetItem();
            table->setHorizontalHeaderItem(i, item);
        }
        item->setText(parts.at(i));
    }
}

// Whether o belongs to form rather than to another window inside it (a dialog parented to the
// main window carries its own strings). Menus are windows of their own but belong to their owner.
bool belongsTo(const QObject* o, const QWidget* form) {
    // Walks up the parents. Reaching form first means the object belongs to it; reaching a
    // non-menu window first means it belongs to that window instead.
    for (const QObject* p = o->parent(); p; p = p->parent()) {
        if (p == form)
            return true;
        const auto* w = qobject_cast<const QWidget*>(p);
        if (w && w->isWindow() && !qobject_cast<const QMenu*>(w))
            return false;
    }
    return false;
}

} // namespace

void ChangeFormDisplayStrings(QWidget* window, const TDmLang& lang) {
    if (!window)
        return;
    const QString form = window->objectName();
    const QString caption = lang.GetFormCaption(form);
    if (!caption.isEmpty())
        window->setWindowTitle(caption);

    // Objects without a name get an empty string, which every branch below treats as nothing to
    // apply.
    auto str = [&](const QObject* o, const char* attr) {
        return o->objectName().isEmpty() ? QString() : lang.GetFormStr(form, o->objectName(), QLatin1String(attr));
    };

    // findChildren searches recursively, so nested widgets are visited too; belongsTo then filters
    // out those of nested windows.
    const QList<QObject*> children = window->findChildren<QObject*>();
    for (QObject* o : children) {
        if (!belongsTo(o, window))
            continue;
        if (auto* action = qobject_cast<QAction*>(o)) {
            if (const QString t = str(action, "Caption"); !t.isEmpty()) {
                // An action that opens a submenu gives the same caption to the menu's title.
                action->setText(t);
                if (QMenu* menu = action->menu())
                    menu->setTitle(t);
            }
            if (const QString h = str(action, "Hint"); !h.isEmpty()) {
                action->setToolTip(h);
                action->setStatusTip(h);
            }
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        // Branch order matters where classes overlap: QToolButton is tested before
        // QAbstractButton, and the generic caption case comes last.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            if (const QString t = str(menu, "Caption"); !t.isEmpty())
                menu->setTitle(t);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (const QString t = str(label, "Caption"); !t.isEmpty())
                label->setText(t);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (const QString t = str(edit, "Text"); !t.isEmpty())
                edit->setText(t);
            // The grey text an empty edit shows.
            if (const QString t = str(edit, "TextHint"); !t.isEmpty())
                edit->setPlaceholderText(t);
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (const QString t = str(tool, "Caption"); !t.isEmpty())
                tool->setText(t);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (const QString t = str(button, "Caption"); !t.isEmpty())
                button->setText(t);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (const QString t = str(group, "Caption"); !t.isEmpty())
                group->setTitle(t);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            const QStringList parts = SplitLangList(str(combo, "Strings"));
            if (!parts.isEmpty()) {
                // The items are replaced only when the string yields some; clearing the combo also
                // drops its current selection.
                combo->clear();
                combo->addItems(parts);
            }
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            const QStringList parts = SplitLangList(str(memo, "Strings"));
            if (!parts.isEmpty())
                memo->setPlainText(parts.join(QLatin1Char('\n')));
        } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
            const QStringList parts = SplitLangList(str(rich, "Strings"));
            if (!parts.isEmpty())
                rich->setPlainText(parts.join(QLatin1Char('\n')));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            const QString value = str(list, "Strings");
            // The list is cleared and refilled only when a string exists for it.
            if (!value.isEmpty()) {
                list->clear();
                list->addItems(SplitLangList(value));
            }
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            // A list view stands for both value-list editors and list views: either property names its columns.
            QStringList parts = SplitLangList(str(tree, "TitleCaptions"));
            if (parts.isEmpty())
                parts = SplitLangList(str(tree, "Strings"));
            applyHeader(tree, parts);
        } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
            // Value-list editors and list views both keep their column titles in the header.
            QStringList parts = SplitLangList(str(table, "TitleCaptions"));
            if (parts.isEmpty())
                parts = SplitLangList(str(table, "Strings"));
            applyHeader(table, parts);
        } else if (const QString t = str(w, "Caption"); !t.isEmpty()) {
            // Tab sheets, panels and tool bars; a control with a caption property takes it directly.
            if (w->metaObject()->indexOfProperty("caption") >= 0)
                w->setProperty("caption", t);
            else
                applyTabCaption(w, t);
        }
        // Every widget branch reaches this step, so a Hint attribute becomes the tooltip of any
        // named widget in the form.
        if (const QString hint = str(w, "Hint"); !hint.isEmpty())
            w->setToolTip(hint);
    }
}

QString FormStrOr(const QString& form, const QString& component, const QString& fallback, const QString& attr) {
    // An empty result falls back, so a missing entry and an empty translation both give fallback.
    const QString s = DmLang().GetFormStr(form, component, attr);
    return s.isEmpty() ? fallback : s;
}
