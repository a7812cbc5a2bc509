#pragma once
// The filter passes over the navigation trees. A pass only changes node visibility: every node is
// made visible, judged against the global filter, the section lists and the view-this-section-only
// mode, and hidden when it fails; containers left without visible content follow the empty-section
// option; a tree is never left without a row.
//
// The main window owns one TTreeFilters; the command line builds one per run. What a pass needs
// from the window (expanding with progress, status text, the filter button, repainting) comes in
// through the hooks, so the passes run the same with and without a display.

#include "nav/globalfilter.h"
#include "nav/virtualtree.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TDmParse;
class TSubmissionInfo;
class TLeafInfo;
struct TConfigItem;

// Tree kinds of a filter pass.
enum TFilterTreeKind { fkTableOfContents = 0, fkSequences = 1, fkActivity = 2 };

// Nodes of one tree kept between passes. A node the tree frees leaves the list, so a list never
// points at a freed node (or at another node later built in its place).
class TFilterNodeList final : public TVirtualTreeListener {
public:
    TFilterNodeList() = default;
    ~TFilterNodeList() override;
    TFilterNodeList(const TFilterNodeList&) = delete;
    TFilterNodeList& operator=(const TFilterNodeList&) = delete;

    // Empties the list and makes it a list of tree's nodes (nullptr: of no tree).
    void Reset(TVirtualTree* tree);
    void Clear() { Reset(nullptr); }
    // The same nodes as other, of the same tree.
    void Assign(const TFilterNodeList& other);
    // A node of Tree(); ignored when the list belongs to no tree.
    void Add(TVirtualNode* node);
    bool Contains(const TVirtualNode* node) const { return m_nodes.count(const_cast<TVirtualNode*>(node)) > 0; }
    bool IsEmpty() const { return m_nodes.empty(); }
    int Count() const { return int(m_nodes.size()); }
    TVirtualTree* Tree() const { return m_tree; }
    const std::unordered_set<TVirtualNode*>& Nodes() const { return m_nodes; }

    void NodeAboutToBeFreed(TVirtualNode* node) override;
    void AboutToBeCleared() override;
    void TreeAboutToBeDestroyed() override;

private:
    TVirtualTree* m_tree = nullptr;
    std::unordered_set<TVirtualNode*> m_nodes;
};

// Leaves a pass moved out of a leaf it hid, so that the versions of other sequences nested in it
// stay in view, each with the place it came from. A node the tree frees leaves the list.
class TLiftedLeaves final : public TVirtualTreeListener {
public:
    TLiftedLeaves() = default;
    ~TLiftedLeaves() override;
    TLiftedLeaves(const TLiftedLeaves&) = delete;
    TLiftedLeaves& operator=(const TLiftedLeaves&) = delete;

    // Forgets every entry and makes it a list of tree's nodes (nullptr: of no tree).
    void Reset(TVirtualTree* tree);
    TVirtualTree* Tree() const { return m_tree; }
    bool IsEmpty() const { return m_entries.empty(); }
    // Moves the leaf children of hidden, a hidden leaf, to follow it among its siblings.
    void Lift(TVirtualNode* hidden);
    // Puts every lifted node back where it came from, the last lifted first, and empties the list.
    void PutBack();

    void NodeAboutToBeFreed(TVirtualNode* node) override;
    void AboutToBeCleared() override;
    void TreeAboutToBeDestroyed() override;

private:
    struct TEntry {
        TVirtualNode* Node;
        TVirtualNode* From;
        int Index;
    };
    TVirtualTree* m_tree = nullptr;
    std::vector<TEntry> m_entries;
};

// What the filter settings dialog hands back on OK.
struct TFilterDialogResult {
    bool FromChecked = false;
    bool ToChecked = false;
    QDate From;
    QDate To;
    QStringList TickedTypeCodes;
    int ListedTypeCount = 0;
    QStringList UntickedSequences;
    QString CountryString; // unticked country names, comma-separated
    bool AnyCountryUnticked = false;
    bool ModuleShown[5] = {true, true, true, true, true};
    bool NewShown = true;
    bool AppendShown = true;
    bool ReplaceShown = true;
    bool DeleteShown = true;
};

// The dialog refuses OK when both bounds are ticked and From lies after To.
bool FilterDatesInOrder(bool fromChecked, const QDate& from, bool toChecked, const QDate& to);

enum class TSubjectMatter { All, Administrative, Quality, NonClinical, Clinical };

class TTreeFilters final {
public:
    TTreeFilters(TDmParse& parse, TGlobalFilter& filter, const TConfigItem* config = nullptr);
    TTreeFilters(const TTreeFilters&) = delete;
    TTreeFilters& operator=(const TTreeFilters&) = delete;

    TGlobalFilter& Filter() const { return m_filter; }

    // Section keys to hide: tag names, and in view-this-section-only mode tag names joined with
    // their attribute values by "_". Change it through SetFilteredSections so look-ups stay fast.
    const QStringList& FilteredSectionsNameList() const { return m_sectionNames; }
    void SetFilteredSections(const QStringList& keys);
    // Nodes hidden by view-this-section-only mode. Every tree keeps its own list (the table of
    // contents, the sequences tree and each activity group), so turning the mode on in one tree
    // does not bring back what another tree hides. The list of tree, created (and the mode on in
    // tree) on first use.
    TFilterNodeList& OnlySectionList(TVirtualTree& tree);
    // Whether the mode is on in tree.
    bool SectionOnly(const TVirtualTree& tree) const;
    // Ends the mode in every tree without a pass (another application is opened, filters reset).
    void ClearSectionOnly();
    bool TocSectionOnly = false;
    bool SeqSectionOnly = false;
    // A subject-matter preset is being applied.
    bool isBuildingSM = false;
    // The nodes each tree kind's last pass hid.
    TFilterNodeList GlobleFilterdList;
    TFilterNodeList GlobleFilterdListSV;
    TFilterNodeList GlobleFilterdListAV;
    TFilterNodeList& HiddenNodes(TFilterTreeKind kind);

    // --- Hooks; all optional.
    // Builds every node below node before it is judged; default: the tree's full expansion.
    std::function<void(TVirtualTree&, TVirtualNode*)> ExpandForFilter;
    // A language key for the status bar while nodes are built; empty clears it.
    std::function<void(const QString& key)> ShowStatus;
    // Nodes built so far out of all to build in a filtered pass (done == total ends it).
    std::function<void(int done, int total)> Progress;
    // The filter button's look (on: some filter is active).
    std::function<void(bool on)> SetFilterSettingsBtnStatus;
    // After a pass: the rules painting applies (current view hiding, empty-parent pruning).
    std::function<void(TVirtualTree&, TFilterTreeKind)> Repaint;
    // The pass over the tree of the open regulatory activity (DoAllAVFilters).
    std::function<void()> DoAllAVFilters;

    // The trees ApplyAll filters; either may be nullptr.
    void SetTrees(TVirtualTree* toc, TVirtualTree* sequences);

    // --- Judging.
    // True when the date filter is off, the date cannot be read, or it lies within the range.
    bool SubmissionDatePasses(const QString& date) const;
    // The sequence tests: date, submission type, sequence number.
    bool KeepSequence(const TSubmissionInfo& submission) const;
    // Whether node passes the filters in a tree of kind; the empty-container rule is not applied.
    bool KeepNode(const TVirtualNode* node, TFilterTreeKind kind) const;

    // --- Passes.
    // Full pass over tree (algorithm A). fullExpand is accepted for the callers' sake and unused.
    void DoAllFilters(TVirtualTree& tree, TFilterTreeKind kind, bool fullExpand = false);
    // Pass over the subtree of node, just filled (B).
    void DoAllFilters_2(TVirtualTree& tree, TVirtualNode* node, TFilterTreeKind kind);
    // The full pass over the table of contents and the sequences tree, then DoAllAVFilters.
    void ApplyAll();
    // Whether the passes would hide anything at all; without that, a fill needs no pass.
    bool AnythingToFilter() const;
    // Empties the three hidden-node lists (an application is closed or opened).
    void ClearGlobalFilteredNodes();

    // --- Commands; none runs a pass, the caller does (ApplyAll) after saving the configuration.
    // Filtered := some module or operation filter, a hidden section, the date range or a hidden
    // sequence.
    void UpdateFiltered();
    // Module n (1..5) shown or hidden; its own entries leave the hidden-section list first.
    void ToggleModule(int n);
    // "Reverse Module Selections".
    void ReverseModuleSelections();
    // Everything off: modules, operations, dates, sequences, countries, types, sections, the
    // view-this-section-only mode.
    void ResetFilters();
    // A subject-matter preset: tags is the content of the preset's file (empty for All). Hides all
    // modules but the preset's own.
    void ApplySubjectMatter(TSubjectMatter preset, const QStringList& tags);
    // The settings dialog's OK; appStart/appEnd stand in for an unticked bound. hiddenSections is
    // the new hidden-section list.
    void ApplySettings(const TFilterDialogResult& result, const QDateTime& appStart, const QDateTime& appEnd,
                       const QStringList& hiddenSections, bool countriesApply);

    // View this section only: node (a section or a sequence), its ancestors and descendants stay,
    // every other node of tree is hidden. Runs the pass on tree.
    void ViewThisSectionOnly(TVirtualTree& tree, TVirtualNode* node, TFilterTreeKind kind);
    // Ends that mode in tree and runs the pass.
    void ViewAllSections(TVirtualTree& tree, TFilterTreeKind kind);

private:
    TDmParse& m_parse;
    TGlobalFilter& m_filter;
    const TConfigItem* m_config;
    QStringList m_sectionNames;
    QSet<QString> m_sectionSet;
    std::vector<std::unique_ptr<TFilterNodeList>> m_onlyLists;
    TVirtualTree* m_toc = nullptr;
    TVirtualTree* m_sequences = nullptr;
    bool m_inPass = false;
    // Per tree kind, the leaves moved out of hidden leaves by the last passes.
    TLiftedLeaves m_lifted[3];

    // The mode's list of tree, or nullptr when the mode is off there.
    TFilterNodeList* findOnlyList(const TVirtualTree& tree) const;
    // Hides the nodes of tree's list (adding them to hidden when given).
    void hideOnlySection(TVirtualTree& tree, TFilterNodeList* hidden);

    QString region() const;
    bool showEmptySections() const;
    bool countryExcluded(const QString& displayName) const;
    bool keepSequenceFields(const QString& date, const QString& type, const QString& number,
                            const TSubmissionInfo& submission) const;
    bool keepSection(const TVirtualNode* node, TFilterTreeKind kind) const;
    bool keepLeaf(const TVirtualNode* node, TFilterTreeKind kind) const;
    // The lifted-leaf list of kind, made a list of tree's nodes first when it was another tree's.
    TLiftedLeaves& liftedLeaves(TVirtualTree& tree, TFilterTreeKind kind);
    // A hidden leaf does not take the leaves nested in it along when they pass themselves (the older
    // versions the cumulative view nests below a newer one): they are lifted beside it.
    void liftKeptVersions(TVirtualTree& tree, TVirtualNode* first, TVirtualNode* stop, TFilterTreeKind kind);
    void expandForFilter(TVirtualTree& tree);
    void judge(TVirtualTree& tree, TVirtualNode* first, TVirtualNode* stop, TFilterTreeKind kind,
               TFilterNodeList& hidden);
    // Over the whole tree, or over top's subtree and its ancestors.
    void hideEmptyContainers(TVirtualTree& tree, TVirtualNode* top = nullptr);
    void keepOneRow(TVirtualTree& tree, TFilterTreeKind kind);
    void finishPass(TVirtualTree& tree, TFilterTreeKind kind);
};

class TApplicationInfo;
struct TSettings;

// The distinct submission type codes of the application's sequences in order of first appearance
// (ch: every type of every Swiss envelope; tw: the Taiwanese header's type).
QStringList SubmissionTypeCodes(const TApplicationInfo& app, const QString& region);
// The display names of the countries of the application's envelopes, sorted, each once.
QStringList EnvelopeCountryNames(const TApplicationInfo& app, const TSettings& settings);
