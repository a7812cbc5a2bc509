/*
 * Maps a tree node to its properties window. ResolvePropertiesTarget picks the kind, the core
 * builds the content, and the matching dialog is returned or run modally. Leaf, file and
 * study-leaf kinds share leafWindow, which adds backbone data and, for backbone leaves, lifecycle
 * and checksum status.
 */
#include "ui/properties/showproperties.h"

#include "model/dmparse.h"
#include "regional/properties.h"
#include "stf/stftypes.h"
#include "ui/properties/detaildialog.h"
#include "verify/verifyreport.h"

namespace {

unsigned char statusOf(TDmParse& parse, const TLeafInfo* leaf) {
    // The lifecycle index is prepared before every status query.
    parse.PrepareLifecycleIndex();
    return parse.GetLeafLifecycleStatus(leaf);
}

std::unique_ptr<QDialog> leafWindow(QWidget* parent, TDmParse& parse, TLeafDetailInput in,
                                    const TPropertiesHooks& hooks) {
    in.BackbonePath = parse.BackboneInfoManager.BackbonePath;
    in.BackboneType = parse.BackboneInfoManager.BackboneType;
    // Lifecycle and checksum status are looked up only for a backbone leaf, not for a plain file
    // path. The checksum also needs VerifyResults.
    if (in.Leaf && in.FilePath.isEmpty()) {
        in.LifecycleStatus = statusOf(parse, in.Leaf);
        if (hooks.VerifyResults)
            in.ChecksumStatus = EffectiveChecksumStatus(*in.Leaf, hooks.VerifyResults);
    }
    auto window = std::make_unique<TFrmDetail>(parent);
    // The handler is set before SetContent, because fill reads it when enabling the lifecycle
    // button.
    window->ShowLifecycle = hooks.ShowLifecycle;
    window->SetContent(GetLeafDetail(in));
    return window;
}

} // namespace

std::unique_ptr<QDialog> CreatePropertiesWindow(QWidget* parent, TDmParse& parse, const TItemNodeInfo& node,
                                                const TPropertiesHooks& hooks) {
    const TPropertiesTarget target = ResolvePropertiesTarget(node);
    switch (target.Kind) {
    case TPropertiesKind::Sequence: {
        auto window = std::make_unique<TFrmDetail>(parent);
        const TSettings* settings = &parse.UserSettings;
        const TSubmissionInfo* q = target.Sequence;
        // The lambda keeps pointers to the settings and the submission, so both must outlive the
        // window for later country changes.
        window->CountryChanged = [settings, q](int index) { return GetSequenceDetail(*settings, *q, index); };
        const TDetailContent content = GetSequenceDetail(parse.UserSettings, *q);
        // A sequence whose content has no pages gets no window.
        if (content.Pages.empty())
            return nullptr;
        window->SetContent(content);
        return window;
    }
    case TPropertiesKind::Section:
        return std::make_unique<TFrmNodeDetail>(GetSectionDetail(*target.Section), parent);
    case TPropertiesKind::Leaf: {
        TLeafDetailInput in;
        in.Leaf = target.Leaf;
        return leafWindow(parent, parse, in, hooks);
    }
    case TPropertiesKind::File: {
        TLeafDetailInput in;
        in.FilePath = target.FilePath;
        return leafWindow(parent, parse, in, hooks);
    }
    case TPropertiesKind::StudyLeaf: {
        TLeafDetailInput in;
        in.Leaf = target.Leaf;
        // A study leaf also carries its study and document content index from the node.
        in.Study = node.STFLeafInfo;
        in.StudyDocContentIndex = node.STFDocContentIndex;
        return leafWindow(parent, parse, in, hooks);
    }
    case TPropertiesKind::Study:
        return std::make_unique<TFrmSTFLeafInfoDetail>(GetStudyDetail(*node.STFLeafInfo), parent);
    case TPropertiesKind::StudySection:
        return std::make_unique<TFrmSTFLeafInfoDetail>(GetStudyDetail(*node.StudySection), parent);
    // Chronology and None produce no window, and ShowNodeProperties routes chronology nodes
    // elsewhere.
    case TPropertiesKind::Chronology:
    case TPropertiesKind::None:
        break;
    }
    return nullptr;
}

void ShowNodeProperties(QWidget* parent, TDmParse& parse, const TItemNodeInfo& node, const TPropertiesHooks& hooks) {
    // Chronology nodes go to the ShowChronology hook instead of a dialog, and nothing happens
    // without that hook.
    if (ResolvePropertiesTarget(node).Kind == TPropertiesKind::Chronology) {
        if (hooks.ShowChronology)
            hooks.ShowChronology(node);
        return;
    }
    // The window runs modally and is destroyed when this function returns; a null result shows
    // nothing.
    if (std::unique_ptr<QDialog> window = CreatePropertiesWindow(parent, parse, node, hooks))
        window->exec();
}
