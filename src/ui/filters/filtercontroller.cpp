/*
 * Connects the filter engine to the table-of-contents and sequences trees and to the toolbars,
 * preset menu and main menus around them. The constructor gives the engine callbacks for
 * expanding, repainting, status and progress, and hooks each tree's OnFilled so that nodes filled
 * in later are filtered as they appear. Module buttons, subject-matter presets and the settings
 * dialog change the shared global filter through the engine, call SaveConfig when it is set,
 * reapply the filters and refresh the button icons. Section-only mode and the hierarchical or
 * sequential arrangement are switched here too. AfterOpen must run after a dossier is loaded to
 * reset the per-dossier filter state and rebuild the "Go to" list, and Clear empties that state
 * again.
 */
#include "ui/filters/filtercontroller.h"

#include "app/config.h"
#include "app/langmodule.h"
#include "model/dmparse.h"
#include "model/regions.h"
#include "nav/display.h"
#include "nav/filterfiles.h"
#include "nav/sequencearrange.h"
#include "regional/captions.h"
#include "ui/filters/filterimages.h"
#include "ui/filters/filtersettingdialog.h"
#include "ui/nav/mainmenus.h"
#include "ui/navtree.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// Entry n-1 holds the language key and the default title for module n, for modules 1 to 5.
const char* const kModuleTitleKeys[] = {"ectd.m1.title", "ectd.m2.title", "ectd.m3.title", "ectd.m4.title",
                                        "ectd.m5.title"};
const char* const kModuleTitles[] = {"Module 1", "Module 2", "Module 3", "Module 4", "Module 5"};

// The hourglass for the length of a command.
struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFilterController::TFilterController(TDmParse& parse, TGlobalFilter& filter, TConfigItem& config, TNavTree* toc,
                                     TNavTree* sequences, QWidget* window)
    : QObject(window), m_parse(parse), m_filter(filter), m_config(config), m_toc(toc), m_sequences(sequences),
      m_window(window), m_filters(std::make_unique<TTreeFilters>(parse, filter, &config)) {
    TTreeFilters& f = *m_filters;
    f.SetTrees(&toc->Tree(), &sequences->Tree());
    // Events are processed during long filter runs so the window repaints, but user input is
    // excluded so a click cannot start another command midway.
    f.ExpandForFilter = [this](TVirtualTree& tree, TVirtualNode* node) {
        if (TNavTree* t = treeOf(tree))
            t->ExpandForFilter(node);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    f.ShowStatus = [this](const QString& key) {
        if (ShowStatus)
            ShowStatus(key);
    };
    f.Progress = [this](int done, int total) {
        if (ShowProgress)
            ShowProgress(done, total);
    };
    f.SetFilterSettingsBtnStatus = [this](bool on) { SetFilterSettingsBtnStatus(on); };
    f.Repaint = [this](TVirtualTree& tree, TFilterTreeKind) {
        if (TNavTree* t = treeOf(tree))
            t->Repaint();
    };
    // These hooks filter nodes as a tree fills them; the destructor clears them.
    toc->OnFilled = [this](TVirtualNode* node) { filled(m_toc, node); };
    sequences->OnFilled = [this](TVirtualNode* node) { filled(m_sequences, node); };

    m_presetMenu = new QMenu(window);
    m_presetMenu->setObjectName(QStringLiteral("pmSubjectMatter"));
    auto* group = new QActionGroup(m_presetMenu);
    // The order here must match the order array in checkPreset, which checks the actions by index;
    // index 4 is All.
    const struct {
        const char* name;
        const char* text;
        TSubjectMatter preset;
    } presets[] = {{"miSMAdministrative", "Administrative", TSubjectMatter::Administrative},
                   {"miSMQuality", "Quality", TSubjectMatter::Quality},
                   {"miSMNonClinical", "Non-Clinical", TSubjectMatter::NonClinical},
                   {"miSMClinical", "Clinical ", TSubjectMatter::Clinical},
                   {"miSMAll", "All", TSubjectMatter::All}};
    for (int i = 0; i < 5; ++i) {
        QAction* a = m_presetMenu->addAction(QLatin1String(presets[i].text));
        a->setObjectName(QLatin1String(presets[i].name));
        a->setCheckable(true);
        group->addAction(a);
        const TSubjectMatter preset = presets[i].preset;
        connect(a, &QAction::triggered, this, [this, preset] { SubjectMatterClick(preset); });
        m_presetActions[i] = a;
    }
    // All is checked at first, matching an unfiltered start.
    m_presetActions[4]->setChecked(true);

    // "Go to:" above the sequences tree.
    if (QWidget* page = sequences->View()->parentWidget()) {
        auto* row = new QWidget(page);
        row->setObjectName(QStringLiteral("pnlGoTo"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(2, 2, 2, 2);
        auto* label = new QLabel(QStringLiteral("Go to:"), row);
        label->setObjectName(QStringLiteral("lblGoTo"));
        m_goTo = new QComboBox(row);
        m_goTo->setObjectName(QStringLiteral("cbSequencesList"));
        rowLayout->addWidget(label);
        rowLayout->addWidget(m_goTo, 1);
        if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
            box->insertWidget(0, row);
        // The combo index is turned back into a node of the same tree that RebuildGoToList built
        // the entries from.
        connect(m_goTo, &QComboBox::activated, this, [this](int index) {
            if (TVirtualNode* node = SequenceGoToNode(m_sequences->Tree(), index)) {
                m_sequences->FocusNode(node);
                m_sequences->View()->setFocus();
            }
        });
    }
    ToolBar(toc->View()->parentWidget());
    ToolBar(sequences->View()->parentWidget());
    UpdateModuleButtons();
    SetFilterSettingsBtnStatus(m_filter.Filtered);
}

TFilterController::~TFilterController() {
    // Trees that outlive this object must not call into it.
    if (m_toc)
        m_toc->OnFilled = nullptr;
    if (m_sequences)
        m_sequences->OnFilled = nullptr;
}

// Returns the bar already built for the page, so each page gets at most one. A new bar has toggles
// tagged 1 to 5 for the modules, a reverse action tagged 6 and a filter button tagged 7 that
// shares the one preset menu.
QToolBar* TFilterController::ToolBar(QWidget* page) {
    for (const TBar& b : m_bars)
        if (b.Bar->parentWidget() == page)
            return b.Bar;
    TBar bar;
    bar.Bar = new QToolBar(page);
    bar.Bar->setObjectName(page->objectName() + QStringLiteral("ToolBar"));
    bar.Bar->setIconSize(QSize(20, 20));
    for (int tag = 1; tag <= 6; ++tag) {
        QAction* a = bar.Bar->addAction(QString());
        a->setObjectName(QStringLiteral("tbModule%1").arg(tag));
        a->setData(tag);
        if (tag <= 5) {
            a->setCheckable(true);
        } else {
            a->setIcon(FilterImages::Image(FilterImages::Reverse));
            a->setToolTip(QStringLiteral("Reverse Module Selections"));
        }
        connect(a, &QAction::triggered, this, [this, tag] { ModuleButtonClick(tag); });
        bar.Modules[tag - 1] = a;
    }
    bar.Bar->addSeparator();
    bar.FilterButton = new QToolButton(bar.Bar);
    bar.FilterButton->setObjectName(QStringLiteral("tbFilter"));
    // Clicking the button opens the settings dialog, while its arrow opens the preset menu.
    bar.FilterButton->setPopupMode(QToolButton::MenuButtonPopup);
    bar.FilterButton->setMenu(m_presetMenu);
    bar.FilterButton->setProperty("tag", 7);
    connect(bar.FilterButton, &QToolButton::clicked, this, [this] { ShowFilterSettings(); });
    bar.Bar->addWidget(bar.FilterButton);
    if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
        box->insertWidget(0, bar.Bar);
    m_bars.push_back(bar);
    // A bar added later starts with the same icons, checks and tooltips as the existing ones.
    UpdateModuleButtons();
    SetFilterSettingsBtnStatus(m_filter.Filtered);
    return bar.Bar;
}

// Only after this call does syncArrangementMenus have menus to update.
void TFilterController::ConnectMenus(const TMainMenus& menus) {
    m_menus = &menus;
    connect(menus.Filters, &QAction::triggered, this, [this] { ShowFilterSettings(); });
    menus.Filters->setEnabled(true);
    for (QAction* a : {menus.HierarchicalDisplay, menus.SequentialDisplay, menus.GroupByRelated}) {
        a->setCheckable(true);
        a->setEnabled(true);
    }
    connect(menus.HierarchicalDisplay, &QAction::triggered, this, [this] {
        SetHierarchical(true);
        syncArrangementMenus();
    });
    connect(menus.SequentialDisplay, &QAction::triggered, this, [this] {
        SetHierarchical(false);
        syncArrangementMenus();
    });
    // The action has already toggled its own check when triggered. If SetHierarchical refuses,
    // syncArrangementMenus puts every check back to match m_hierarchical.
    connect(menus.GroupByRelated, &QAction::triggered, this, [this] {
        SetHierarchical(!m_hierarchical);
        syncArrangementMenus();
    });
    syncArrangementMenus();
}

void TFilterController::syncArrangementMenus() {
    if (!m_menus)
        return;
    m_menus->HierarchicalDisplay->setChecked(m_hierarchical);
    m_menus->SequentialDisplay->setChecked(!m_hierarchical);
    m_menus->GroupByRelated->setChecked(m_hierarchical);
}

// isBuildingSM is set only while a subject-matter preset is applied. The table of contents is then
// scanned for a visible section whose tag starts with "m2-", and a hidden Module 2 with such a
// section gets the partial icon. A hidden module's action is checked and its tooltip reads "Show
// Module n"; a shown one reads "Hide".
void TFilterController::UpdateModuleButtons() {
    // While a preset is applied, a hidden Module 2 that still shows some sections says so.
    bool module2Partly = false;
    if (m_filters && m_filters->isBuildingSM)
        for (TVirtualNode* n : m_toc->Tree().Nodes())
            if (n->Data().NodeType == ntSection && n->Data().SectionInfo &&
                n->Data().SectionInfo->TagName.startsWith(QLatin1String("m2-")) && n->IsVisible()) {
                module2Partly = true;
                break;
            }
    for (const TBar& b : m_bars)
        for (int n = 1; n <= 5; ++n) {
            QAction* a = b.Modules[n - 1];
            const bool hidden = m_filter.ModuleHidden(n);
            int image = hidden ? FilterImages::ModuleHidden(n) : FilterImages::ModuleShown(n);
            if (n == 2 && hidden && module2Partly)
                image = FilterImages::Module2Partial;
            a->setIcon(FilterImages::Image(image));
            const QString title =
                LangStrOr(QLatin1String(kModuleTitleKeys[n - 1]), QLatin1String(kModuleTitles[n - 1]));
            a->setToolTip((hidden ? LangStrOr(QStringLiteral("str.show"), QStringLiteral("Show"))
                                  : LangStrOr(QStringLiteral("str.hide"), QStringLiteral("Hide"))) +
                          QLatin1Char(' ') + title);
            a->setChecked(hidden);
        }
}

// Turning the filter off also checks the All preset, since no preset is in force.
void TFilterController::SetFilterSettingsBtnStatus(bool on) {
    for (const TBar& b : m_bars) {
        b.FilterButton->setIcon(FilterImages::Image(on ? FilterImages::FilterOn : FilterImages::FilterOff));
        b.FilterButton->setToolTip(
            on ? LangStrOr(QStringLiteral("msg.mainunit.filter.is.on"), QStringLiteral("Filter is on"))
               : LangStrOr(QStringLiteral("msg.mainunit.filter.is.off"), QStringLiteral("Filter is off")));
    }
    if (!on)
        checkPreset(TSubjectMatter::All);
}

void TFilterController::checkPreset(TSubjectMatter preset) {
    const TSubjectMatter order[] = {TSubjectMatter::Administrative, TSubjectMatter::Quality,
                                    TSubjectMatter::NonClinical, TSubjectMatter::Clinical, TSubjectMatter::All};
    for (int i = 0; i < 5; ++i)
        m_presetActions[i]->setChecked(order[i] == preset);
}

// Filters are applied only when at least one tree has nodes, so no dossier means no work.
void TFilterController::applyAll() {
    const bool hasDossier = m_toc->Tree().GetFirst() || m_sequences->Tree().GetFirst();
    if (!hasDossier)
        return;
    m_filters->ApplyAll();
}

// Trees other than these two are looked up through FindOtherTree. With no match the result is
// null, and the engine's expand and repaint callbacks then do nothing for that tree.
TNavTree* TFilterController::treeOf(const TVirtualTree& tree) const {
    if (m_toc && &tree == &m_toc->Tree())
        return m_toc.data();
    if (m_sequences && &tree == &m_sequences->Tree())
        return m_sequences.data();
    return FindOtherTree ? FindOtherTree(tree) : nullptr;
}

// Activity trees are filtered as they fill, but only when some filter is set.
void TFilterController::ActivityFilled(TNavTree* tree, TVirtualNode* node) {
    if (tree && m_filters->AnythingToFilter())
        m_filters->DoAllFilters_2(tree->Tree(), node, fkActivity);
}

void TFilterController::filled(TNavTree* tree, TVirtualNode* node) {
    if (!m_filters->AnythingToFilter())
        return;
    m_filters->DoAllFilters_2(tree->Tree(), node, tree == m_toc.data() ? fkTableOfContents : fkSequences);
}

// The order matters: the old dossier's filtered nodes, section-only state and type filters are
// cleared and the arrangement is reset before the section filter file for this region and backbone
// encoding is loaded. A missing file gives no hidden sections and a status message. The "Go to"
// list is rebuilt before filters are applied under the wait cursor.
void TFilterController::AfterOpen() {
    TTreeFilters& f = *m_filters;
    f.ClearGlobalFilteredNodes();
    f.ClearSectionOnly();
    // Type codes of another dossier mean nothing here.
    m_filter.SubmissionTypeFilterOn = false;
    m_filter.SubmissionTypeFilters.clear();
    m_hierarchical = false;
    syncArrangementMenus();
    const QString region = m_parse.ApplicationInfo ? m_parse.ApplicationInfo->Region : QString();
    const QString name = GetSectionFilterSettingsFileName(region, m_parse.BackboneInfoManager.BackboneEncoding);
    ResetUserSectionFilterFile(name);
    const QString file = EnsureUserSectionFilterFile(name);
    f.SetFilteredSections(file.isEmpty() ? QStringList() : ReadHiddenSectionTags(file));
    if (file.isEmpty() && ShowStatus)
        ShowStatus(QStringLiteral("msg.mainunit.no.filter.settings.file"));
    RebuildGoToList();
    TWaitCursor wait;
    applyAll();
    UpdateModuleButtons();
}

void TFilterController::Clear() {
    m_filters->ClearGlobalFilteredNodes();
    m_filters->ClearSectionOnly();
    if (m_goTo)
        m_goTo->clear();
}

// Tags outside 1 to 6 are ignored; 6 reverses every module's selection, and 1 to 5 toggle one
// module. The status message is shown while filters apply and is cleared with an empty string
// afterwards.
void TFilterController::ModuleButtonClick(int tag) {
    if (tag < 1 || tag > 6)
        return;
    TWaitCursor wait;
    if (tag == 6)
        m_filters->ReverseModuleSelections();
    else
        m_filters->ToggleModule(tag);
    SetFilterSettingsBtnStatus(m_filter.Filtered);
    UpdateModuleButtons();
    if (SaveConfig)
        SaveConfig();
    if (ShowStatus)
        ShowStatus(QStringLiteral("msg.mainunit.processing.data"));
    applyAll();
    if (ShowStatus)
        ShowStatus(QString());
}

// Each preset starts from a full reset. All applies no section tags and stops there. Any other
// preset reads its tags from the region's subject-matter file, and the filter button then shows
// whether that made the view filtered.
void TFilterController::SubjectMatterClick(TSubjectMatter preset) {
    if (m_filters->isBuildingSM)
        return;
    TWaitCursor wait;
    // Reset: the current view, no filter, no section-only mode. The sequences tree keeps its
    // arrangement, and so do the display menu items that tell it.
    if (ShowCurrentView)
        ShowCurrentView();
    m_filters->ResetFilters();
    SetFilterSettingsBtnStatus(false);
    UpdateModuleButtons();
    if (SaveConfig)
        SaveConfig();
    if (preset == TSubjectMatter::All) {
        m_filters->ApplySubjectMatter(preset, {});
        checkPreset(TSubjectMatter::All);
        return;
    }
    const QString region = m_parse.ApplicationInfo ? m_parse.ApplicationInfo->Region : QString();
    m_filters->ApplySubjectMatter(preset, ReadSubjectMatterTags(SubjectMatterFile(region, preset)));
    SetFilterSettingsBtnStatus(m_filter.Filtered);
    // The flag is raised only around UpdateModuleButtons so that Module 2 can show the partial
    // icon for this preset.
    m_filters->isBuildingSM = true;
    UpdateModuleButtons();
    m_filters->isBuildingSM = false;
    if (SaveConfig)
        SaveConfig();
    checkPreset(preset);
}

// Returns false when there is no application or no submission, or when the dialog is cancelled.
// Sequences are listed from the last submission index down to the first.
bool TFilterController::ShowFilterSettings() {
    const TApplicationInfo* app = m_parse.ApplicationInfo.get();
    if (!app || app->GetSubmissionCount() == 0)
        return false;
    const QString region = app->Region;
    TFilterDialogInput in;
    in.Region = region;
    for (int i = app->GetSubmissionCount() - 1; i >= 0; --i)
        in.Sequences.append(app->GetSubmissionByIndex(i)->SequenceNumber);
    in.HiddenSequences = m_filter.SequenceFilters;
    const QDateTime minDate = m_parse.BackboneInfoManager.MinSubmissionDate;
    const QDateTime maxDate = m_parse.BackboneInfoManager.MaxSubmissionDate;
    // In the eu region, with the date filter set, the stored bounds are used where valid; any
    // other case shows the dossier's earliest and latest submission dates.
    if (region == Regions::EU && m_filter.SubmissionDateFilter) {
        in.From = (m_filter.SubmDateFrom.isValid() ? m_filter.SubmDateFrom : minDate).date();
        in.To = (m_filter.SubmDateTo.isValid() ? m_filter.SubmDateTo : maxDate).date();
    } else {
        in.From = minDate.date();
        in.To = maxDate.date();
    }
    in.TypeCodes = SubmissionTypeCodes(*app, region);
    for (const QString& code : in.TypeCodes)
        in.TypeDisplays.append(GetFormatedSubmissionType(m_parse.UserSettings, code, region));
    // With the type filter off, every type code starts ticked.
    in.TickedTypes = m_filter.SubmissionTypeFilterOn ? m_filter.SubmissionTypeFilters : in.TypeCodes;
    in.Countries = EnvelopeCountryNames(*app, m_parse.UserSettings);
    in.CountryFilterStr = m_filter.CountryFilterStr;
    for (int n = 1; n <= 5; ++n)
        in.ModuleShown[n - 1] = !m_filter.ModuleHidden(n);
    in.NewShown = !m_filter.OperationNewFilter;
    in.AppendShown = !m_filter.OperationAppendFilter;
    in.ReplaceShown = !m_filter.OperationReplaceFilter;
    in.DeleteShown = !m_filter.OperationDeleteFilter;
    in.SectionFile = EnsureUserSectionFilterFile(
        GetSectionFilterSettingsFileName(region, m_parse.BackboneInfoManager.BackboneEncoding));

    TFrmFiltersSetting dialog(in, m_window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TWaitCursor wait;
    // Outside eu the date group is hidden, and its bounds do not apply.
    TFilterDialogResult result = dialog.Result();
    // The final flag passed to ApplySettings is true only for the eu and gc regions.
    if (region != Regions::EU)
        result.FromChecked = result.ToChecked = false;
    m_filters->ApplySettings(result, minDate, maxDate, dialog.HiddenSections(),
                             region == Regions::EU || region == Regions::GC);
    if (SaveConfig)
        SaveConfig();
    applyAll();
    SetFilterSettingsBtnStatus(m_filter.Filtered);
    UpdateModuleButtons();
    return true;
}

bool TFilterController::SectionOnly(TNavTree* tree) const {
    return tree && m_filters->SectionOnly(tree->Tree());
}

// A tree that is neither the table of contents nor the sequences tree is filtered as an activity
// tree. Section-only mode is left for all sections, or entered only when the focused node is a
// section or a submission; any other node type changes nothing. Focus is put back on the node that
// had it.
void TFilterController::ToggleSectionOnly(TNavTree* tree) {
    if (!tree)
        return;
    // Any other tree is the tree of an activity group.
    const TFilterTreeKind kind =
        tree == m_toc.data() ? fkTableOfContents : (tree == m_sequences.data() ? fkSequences : fkActivity);
    TWaitCursor wait;
    TVirtualNode* focused = tree->FocusedNode();
    if (SectionOnly(tree)) {
        m_filters->ViewAllSections(tree->Tree(), kind);
    } else if (focused) {
        const TNodeType t = focused->Data().NodeType;
        if (t == ntSection || t == ntSubmission)
            m_filters->ViewThisSectionOnly(tree->Tree(), focused, kind);
    }
    tree->FocusNode(focused);
}

// Returns false and changes nothing unless the backbone is an application, the sequences tree has
// nodes, application info exists and the arrangement actually changes. After nesting or
// flattening, the sequences filters are reapplied and the "Go to" list rebuilt, since the tree's
// nodes were rearranged.
bool TFilterController::SetHierarchical(bool nested) {
    TVirtualTree& tree = m_sequences->Tree();
    if (m_parse.BackboneInfoManager.BackboneType != btApplication || !tree.GetFirst() || nested == m_hierarchical ||
        !m_parse.ApplicationInfo)
        return false;
    TWaitCursor wait;
    TSequenceArranger arranger(tree, *m_parse.ApplicationInfo);
    arranger.LoadingText = LangStrOr(QStringLiteral("str.loading"), QStringLiteral("Loading")) + QStringLiteral("...");
    arranger.SetBuildingHierarchical = [this](bool building) { m_sequences->SetBuildingHierarchical(building); };
    if (nested)
        arranger.Nest();
    else
        arranger.Flatten();
    m_hierarchical = nested;
    m_filters->DoAllFilters(tree, fkSequences, true);
    RebuildGoToList();
    return true;
}

// Entries come from the sequences tree, with the root's text and submission captions formatted by
// the user settings. The first entry is selected.
void TFilterController::RebuildGoToList() {
    if (!m_goTo)
        return;
    m_goTo->clear();
    TVirtualTree& tree = m_sequences->Tree();
    TVirtualNode* root = tree.GetFirst();
    if (!root)
        return;
    const QString rootText = m_sequences->NodeText(root);
    m_goTo->addItems(SequenceGoToEntries(tree, rootText, [this](const TSubmissionInfo& s) {
        return GetFormatSubmissionCaption(m_parse.UserSettings, s);
    }));
    m_goTo->setCurrentIndex(0);
}
