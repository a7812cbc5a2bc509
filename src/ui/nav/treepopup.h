#pragma once
// The popup menu of the table-of-contents and sequences trees (pmTOC): one action per command,
// shown, enabled and captioned as the command rules compute for the focused node.

#include "nav/popuprules.h"

#include <QMenu>
#include <array>

class QAction;

class TTreePopup final : public QMenu {
    Q_OBJECT
public:
    explicit TTreePopup(QWidget* parent = nullptr);

    QAction* Action(TTreePopupItem item) const { return m_actions[size_t(item)]; }
    // Applies a computed state. A command the program does not offer yet is shown as the rules say
    // but stays disabled.
    void Apply(const TTreePopupState& state);
    static bool HasCommand(TTreePopupItem item);

private:
    std::array<QAction*, size_t(TTreePopupItem::Count)> m_actions{};
    std::array<QIcon, size_t(TTreePopupItem::Count)> m_icons;
};

// Sets an action from a rule's item state; the icon comes from the state's image, else fallback.
void ApplyMenuItemState(QAction* action, const TMenuItemState& state, const QIcon& fallback = {});
