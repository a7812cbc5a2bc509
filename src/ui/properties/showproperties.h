#pragma once
// The "Properties" command: the window that fits the node, modal.

#include <QDialog>
#include <functional>
#include <memory>

class TDmParse;
class TItemNodeInfo;
class TLeafInfo;
class TVerifyStatusBook;

struct TPropertiesHooks {
    // Shows the revisions of a leaf; the lifecycle button stays disabled while this is empty.
    std::function<void(const TLeafInfo* leaf)> ShowLifecycle;
    // The application node shows the chronology report; nothing happens while this is empty.
    std::function<void(const TItemNodeInfo& node)> ShowChronology;
    // The verification results the trees are painted with; the leaf's own status while null.
    const TVerifyStatusBook* VerifyResults = nullptr;
};

// The window for node, not yet shown; nullptr when the node has no properties window.
std::unique_ptr<QDialog> CreatePropertiesWindow(QWidget* parent, TDmParse& parse, const TItemNodeInfo& node,
                                                const TPropertiesHooks& hooks);
// Creates the window and shows it modally.
void ShowNodeProperties(QWidget* parent, TDmParse& parse, const TItemNodeInfo& node, const TPropertiesHooks& hooks);
