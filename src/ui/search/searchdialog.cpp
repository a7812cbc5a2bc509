/*
 * Builds the search dialog with a table-of-contents page and a study page, and turns their
 * controls into search criteria. Prepare must run before each showing. The first time, it loads
 * the dossier's valid values and fills every list with all items checked; later showings keep the
 * user's last choices. Each time, it fits the study page to the region. The Search button checks
 * the current page's criteria with the core's rules and either warns and stays open, or records
 * the kind and accepts, after which the caller reads TocCriteria or StudyCriteria. m_syncing stops
 * the All boxes, the lists and the category tree from re-triggering each other while one of them
 * updates another.
 */
#include "ui/search/searchdialog.h"

#include "app/langmodule.h"
#include "app/settings.h"
#include "model/dmparse.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString text(const char* key, const char* fallback) {
    return LangStrOr(QLatin1String(key), QLatin1String(fallback));
}

QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent) {
    auto* box = new QCheckBox(QLatin1String(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Each setCheckState emits itemChanged. Callers hold m_syncing so the list's handler does not
// recount after every item.
void setAllItems(QListWidget* list, Qt::CheckState state) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

// Checked when every item is, unchecked when none is, greyed otherwise.
Qt::CheckState summaryState(int checked, int total) {
    // The zero test comes first, so an empty list (0 of 0) is unchecked, not checked. 3 of 5 gives
    // a greyed box.
    if (checked == 0)
        return Qt::Unchecked;
    return checked == total ? Qt::Checked : Qt::PartiallyChecked;
}

// The caption is what the user sees; the value stored under UserRole is what the criteria collect.
// For file tags the two differ.
QListWidgetItem* addCheckable(QListWidget* list, const QString& caption, const QString& value) {
    auto* item = new QListWidgetItem(caption, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    item->setData(Qt::UserRole, value);
    return item;
}

} // namespace

TfrmSearch::TfrmSearch(TDmParse& parse, QWidget* parent) : QDialog(parent), m_parse(parse) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcSearch"));
    // The study page is kept so Prepare can hide its tab and the Search button can tell which page
    // is current.
    m_pages->addTab(buildTocPage(), QStringLiteral("Table of Contents Search"));
    m_studyPage = buildStudyPage();
    m_pages->addTab(m_studyPage, QStringLiteral("Study Search"));
    layout->addWidget(m_pages);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* search = buttons->addButton(QStringLiteral("Search"), QDialogButtonBox::AcceptRole);
    search->setObjectName(QStringLiteral("btnSearch"));
    search->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    // The button only runs the check for its page. QDialogButtonBox's accepted signal is not
    // connected, so the dialog closes as accepted only through GeneralSearch or StudySearch.
    connect(search, &QPushButton::clicked, this, [this] {
        if (m_pages->currentWidget() == m_studyPage)
            StudySearch();
        else
            GeneralSearch();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(620, 560);
}

TfrmSearch::~TfrmSearch() = default;

QWidget* TfrmSearch::buildTocPage() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("tsTOCSearch"));
    auto* layout = new QVBoxLayout(page);
    auto* textGroup = new QGroupBox(QStringLiteral("Search String"), page);
    textGroup->setObjectName(QStringLiteral("gbSearchString"));
    auto* textLayout = new QVBoxLayout(textGroup);
    m_tocText = new QLineEdit(textGroup);
    m_tocText->setObjectName(QStringLiteral("edtSearchString"));
    textLayout->addWidget(m_tocText);
    m_sections = checkBox("cbIncludeSections", "Include section headings", textGroup);
    m_replaced = checkBox("cbIncludeReplaced", "Include replaced or deleted documents", textGroup);
    textLayout->addWidget(m_sections);
    textLayout->addWidget(m_replaced);
    layout->addWidget(textGroup);

    auto* row = new QHBoxLayout();
    auto* moduleGroup = new QGroupBox(QStringLiteral("Modules"), page);
    moduleGroup->setObjectName(QStringLiteral("gbModules"));
    auto* moduleLayout = new QVBoxLayout(moduleGroup);
    // Entry i belongs to module i+1. TocCriteria turns checked boxes into "m1" to "m5" by the same
    // index.
    static const char* const captions[] = {"1. Regional Administrative Information", "2. Summaries", "3. Quality",
                                           "4. Nonclinical Study Reports", "5. Clinical Study Reports"};
    for (int i = 0; i < 5; ++i) {
        m_modules[i] = checkBox("cbModule", captions[i], moduleGroup);
        // All five boxes are created with the same name, so each is renamed with its module
        // number.
        m_modules[i]->setObjectName(QStringLiteral("cbModule%1").arg(i + 1));
        moduleLayout->addWidget(m_modules[i]);
    }
    moduleLayout->addStretch();
    row->addWidget(moduleGroup, 1);

    // Builds a group with a tristate All box above a checkable list, links the two through
    // bindAll, and hands the new widgets back through the reference parameters.
    auto listGroup = [&](const char* caption, const char* groupName, const char* listName, const char* allName,
                         QListWidget*& list, QCheckBox*& all) {
        auto* group = new QGroupBox(QLatin1String(caption), page);
        group->setObjectName(QLatin1String(groupName));
        auto* l = new QVBoxLayout(group);
        all = checkBox(allName, "All", group);
        all->setTristate(true);
        list = new QListWidget(group);
        list->setObjectName(QLatin1String(listName));
        l->addWidget(all);
        l->addWidget(list);
        bindAll(all, list);
        return group;
    };
    row->addWidget(listGroup("Submission Types", "gbSubmissionTypes", "lbSubmissionTypes", "cbAllSubmissionTypes", m_types, m_allTypes), 1);
    row->addWidget(listGroup("Sequences", "gbSequences", "lbSequences", "cbAllSequences", m_sequences, m_allSequences), 1);
    layout->addLayout(row, 1);
    return page;
}

QWidget* TfrmSearch::buildStudyPage() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("tsStudySearch"));
    auto* layout = new QVBoxLayout(page);
    m_studyTextGroup = new QGroupBox(QStringLiteral(" Search String (Study Number/Study Title)"), page);
    m_studyTextGroup->setObjectName(QStringLiteral("gbStudySearchString"));
    auto* textLayout = new QVBoxLayout(m_studyTextGroup);
    m_studyText = new QLineEdit(m_studyTextGroup);
    m_studyText->setObjectName(QStringLiteral("edtStudySearchString"));
    textLayout->addWidget(m_studyText);
    auto* modules = new QHBoxLayout();
    m_nonClinical = checkBox("cbNonClinical", "Non-clinical", m_studyTextGroup);
    m_clinical = checkBox("cbClinical", "Clinical", m_studyTextGroup);
    modules->addWidget(m_nonClinical);
    modules->addWidget(m_clinical);
    modules->addStretch();
    textLayout->addLayout(modules);
    layout->addWidget(m_studyTextGroup);

    auto* row = new QHBoxLayout();
    m_categoryGroup = new QGroupBox(QStringLiteral("Study Category"), page);
    m_categoryGroup->setObjectName(QStringLiteral("gbStudyCategory"));
    auto* categoryLayout = new QVBoxLayout(m_categoryGroup);
    m_categories = new QTreeWidget(m_categoryGroup);
    m_categories->setObjectName(QStringLiteral("tvStudyCategory"));
    m_categories->setHeaderHidden(true);
    categoryLayout->addWidget(m_categories);
    // Check changes made while fillValidValues builds the tree also arrive here. categoryChanged
    // ignores them because m_syncing is held during the fill.
    connect(m_categories, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { categoryChanged(item); });
    row->addWidget(m_categoryGroup, 1);

    m_fileTagGroup = new QGroupBox(QStringLiteral("Study Document File Tag"), page);
    m_fileTagGroup->setObjectName(QStringLiteral("gbStudyFileTag"));
    auto* tagLayout = new QVBoxLayout(m_fileTagGroup);
    m_allFileTags = checkBox("cbAllFileTags", "All", m_fileTagGroup);
    m_allFileTags->setTristate(true);
    m_fileTags = new QListWidget(m_fileTagGroup);
    m_fileTags->setObjectName(QStringLiteral("lbFileTags"));
    tagLayout->addWidget(m_allFileTags);
    tagLayout->addWidget(m_fileTags);
    bindAll(m_allFileTags, m_fileTags);
    row->addWidget(m_fileTagGroup, 1);
    layout->addLayout(row, 1);
    return page;
}

void TfrmSearch::bindAll(QCheckBox* all, QListWidget* list) {
    // A click on a greyed box goes on to checked, never back to greyed.
    connect(all, &QCheckBox::clicked, this, [this, all, list] {
        if (all->checkState() == Qt::PartiallyChecked)
            all->setCheckState(Qt::Checked);
        // The All box already holds the final state, so m_syncing skips the per-item recount below
        // while the loop runs.
        m_syncing = true;
        setAllItems(list, all->checkState());
        m_syncing = false;
    });
    connect(list, &QListWidget::itemChanged, this, [this, all, list] {
        if (m_syncing)
            return;
        // Only fully checked items count. For example, 2 of 4 checked greys the All box, and 0 of
        // 4 unchecks it.
        int checked = 0;
        for (int i = 0; i < list->count(); ++i)
            checked += list->item(i)->checkState() == Qt::Checked;
        all->setCheckState(summaryState(checked, list->count()));
    });
}

// A category's state is pushed down to all its values. Checking a value checks its category.
// Unchecking a value unchecks the category only when no sibling remains checked, so a category
// stays checked while any of its values is. m_syncing keeps these changes from coming back here.
void TfrmSearch::categoryChanged(QTreeWidgetItem* item) {
    if (m_syncing)
        return;
    m_syncing = true;
    if (!item->parent()) {
        // A category sets all its values.
        for (int i = 0; i < item->childCount(); ++i)
            item->child(i)->setCheckState(0, item->checkState(0));
    } else if (item->checkState(0) == Qt::Checked) {
        item->parent()->setCheckState(0, Qt::Checked);
    } else {
        QTreeWidgetItem* category = item->parent();
        bool any = false;
        for (int i = 0; i < category->childCount() && !any; ++i)
            any = category->child(i)->checkState(0) == Qt::Checked;
        if (!any)
            category->setCheckState(0, Qt::Unchecked);
    }
    m_syncing = false;
}

void TfrmSearch::fillSubmissionTypes() {
    m_syncing = true;
    m_types->clear();
    // The displayed names are sorted and used both as captions and as values.
    QStringList displays = *SubmissionTypeTables(m_parse.UserSettings, m_region).second;
    displays.sort();
    for (const QString& d : displays)
        addCheckable(m_types, d, d);
    m_syncing = false;
    // Setting the All box from code emits no clicked signal, so the list is not touched. An empty
    // list leaves the box unchecked.
    m_allTypes->setCheckState(m_types->count() ? Qt::Checked : Qt::Unchecked);
}

void TfrmSearch::fillSequences(const TApplicationInfo* application) {
    m_syncing = true;
    m_sequences->clear();
    // The application lists its newest sequence first; the list reads oldest first.
    QStringList numbers;
    // A null application leaves the list empty. QStringList::sort orders the numbers as text.
    for (int i = 0; application && i < application->GetSubmissionCount(); ++i)
        numbers << application->GetSubmissionByIndex(i)->SequenceNumber;
    numbers.sort();
    for (const QString& number : numbers)
        addCheckable(m_sequences, number, number);
    m_syncing = false;
    m_allSequences->setCheckState(m_sequences->count() ? Qt::Checked : Qt::Unchecked);
}

void TfrmSearch::fillValidValues() {
    m_syncing = true;
    m_categories->clear();
    m_fileTags->clear();
    if (m_validValues) {
        std::vector<const TValidValueCategory*> categories;
        for (const auto& c : m_validValues->ValidValueCategoryList)
            categories.push_back(c.get());
        // Categories are sorted case-sensitively by name. stable_sort keeps categories with equal
        // names in their document order.
        std::stable_sort(categories.begin(), categories.end(),
                         [](auto* a, auto* b) { return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0; });
        for (const TValidValueCategory* c : categories) {
            auto* top = new QTreeWidgetItem(m_categories, {c->name});
            top->setFlags(top->flags() | Qt::ItemIsUserCheckable);
            top->setCheckState(0, Qt::Checked);
            top->setData(0, Qt::UserRole, c->name);
            QStringList shown;
            for (const auto& v : c->ValidValueItemList)
                shown << QLatin1Char('[') + v->Realm + QLatin1Char(']') + v->Value + QChar(0) + v->Value;
            std::sort(shown.begin(), shown.end(),
                      [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
            for (const QString& s : shown) {
                auto* child = new QTreeWidgetItem(top, {s.section(QChar(0), 0, 0)});
                child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
                child->setCheckState(0, Qt::Checked);
                // section from index 1 on keeps everything after the first NUL.
                child->setData(0, Qt::UserRole, s.section(QChar(0), 1));
            }
        }
        if (m_validValues->ValidValueFileTag) {
            std::vector<std::pair<QString, QString>> tags;
            for (const auto& v : m_validValues->ValidValueFileTag->ValidValueItemList)
                tags.emplace_back(QLatin1Char('[') + v->Realm + QStringLiteral("] ") + v->Value, v->Value);
            std::sort(tags.begin(), tags.end());
            for (const auto& [caption, value] : tags)
                addCheckable(m_fileTags, caption, value);
        }
    }
    m_syncing = false;
    m_allFileTags->setCheckState(m_fileTags->count() ? Qt::Checked : Qt::Unchecked);
}

void TfrmSearch::Prepare(bool studyPage, const QString& region, const TApplicationInfo* application,
                         bool studyViewAvailable) {
    // The region and the language strings are refreshed on every showing, not only the first.
    m_region = region;
    ChangeFormDisplayStrings(this, DmLang());
    const bool first = !m_shownOnce;
    if (first) {
        // Valid values are parsed and the defaults set only on the first showing; after
        // DossierChanged, the fill is presumably redone by the next Prepare.
        m_validValues = m_parse.ParseValidValueObjectForDossier();
        for (QCheckBox* b : m_modules)
            b->setChecked(true);
        m_nonClinical->setChecked(true);
        m_clinical->setChecked(true);
        m_sections->setChecked(false);
        m_replaced->setChecked(false);
        fillSubmissionTypes();
        fillSequences(application);
        fillValidValues();
        m_shownOnce = true;
    }
    const QString r = region.toLower();
    // The study tab is hidden for region "jp" (compared in lower case) and whenever no study view
    // is available.
    const bool japanese = r == QLatin1String("jp") || !studyViewAvailable;
    m_pages->setTabVisible(m_pages->indexOf(m_studyPage), !japanese);
    // In these regions studies sit in node extensions, which have no categories or file tags.
    const bool nodeExtensions =
        r == QLatin1String("eu") || r == QLatin1String("ca") || r == QLatin1String("za") || r == QLatin1String("gc");
    m_categoryGroup->setVisible(!nodeExtensions);
    m_fileTagGroup->setVisible(!nodeExtensions);
    // Node-extension regions take the language text. The others take the form's string, with the
    // same default the page was built with.
    m_studyTextGroup->setTitle(nodeExtensions
                                   ? text("str.search.node.extension", "Search String (Node Extension Title)")
                                   : FormStrOr(objectName(), m_studyTextGroup->objectName(),
                                               QStringLiteral(" Search String (Study Number/Study Title)")));
    // The study page is made current only when it was asked for and is visible. Focus goes to that
    // page's text field.
    m_pages->setCurrentWidget(studyPage && !japanese ? m_studyPage : m_pages->widget(0));
    (m_pages->currentWidget() == m_studyPage ? m_studyText : m_tocText)->setFocus();
}

TTocSearchCriteria TfrmSearch::TocCriteria() const {
    TTocSearchCriteria c;
    c.Text = m_tocText->text();
    c.IncludeSections = m_sections->isChecked();
    c.IncludeReplaced = m_replaced->isChecked();
    for (int i = 0; i < 5; ++i)
        if (m_modules[i]->isChecked())
            c.Modules << QStringLiteral("m%1").arg(i + 1);
    for (int i = 0; i < m_types->count(); ++i)
        if (m_types->item(i)->checkState() == Qt::Checked)
            c.SubmissionTypes << m_types->item(i)->data(Qt::UserRole).toString();
    // Every type ticked restricts nothing: a sequence whose type the list does not know (an older
    // code, a typo in the envelope) must still be found.
    if (c.SubmissionTypes.size() == m_types->count())
        c.SubmissionTypes.clear();
    for (int i = 0; i < m_sequences->count(); ++i)
        if (m_sequences->item(i)->checkState() == Qt::Checked)
            c.Sequences << m_sequences->item(i)->data(Qt::UserRole).toString();
    c.Region = m_region;
    return c;
}

TStudySearchCriteria TfrmSearch::StudyCriteria() const {
    TStudySearchCriteria c;
    c.Text = m_studyText->text();
    c.NonClinical = m_nonClinical->isChecked();
    c.Clinical = m_clinical->isChecked();
    // Only value items are read, never the categories' own check state. Every value adds to
    // AllCategoryValues, and each checked one is listed as a (category name, value) pair.
    for (int i = 0; i < m_categories->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = m_categories->topLevelItem(i);
        for (int j = 0; j < category->childCount(); ++j) {
            ++c.AllCategoryValues;
            if (category->child(j)->checkState(0) == Qt::Checked)
                c.CheckedCategoryValues.emplace_back(category->data(0, Qt::UserRole).toString(),
                                                     category->child(j)->data(0, Qt::UserRole).toString());
        }
    }
    // The total count lets the core tell "all tags" from a subset.
    c.AllFileTags = m_fileTags->count();
    for (int i = 0; i < m_fileTags->count(); ++i)
        if (m_fileTags->item(i)->checkState() == Qt::Checked)
            c.CheckedFileTags << m_fileTags->item(i)->data(Qt::UserRole).toString();
    return c;
}

void TfrmSearch::warn(const QString& key, QLineEdit* focus) {
    // The key is kept in m_lastWarning, and the message looks it up with the key as fallback.
    // Focus moves only when a field is given.
    m_lastWarning = key;
    ShowMessageBox(this, QMessageBox::Warning, LangStrOr(key, key), text("str.warning", "Warning"));
    if (focus)
        focus->setFocus();
}

void TfrmSearch::GeneralSearch() {
    const TSearchRefusal refusal = CheckTocCriteria(TocCriteria());
    // A refusal leaves the dialog open. m_isStudy is set only on acceptance, and the controller
    // reads it through IsStudy.
    if (refusal != TSearchRefusal::None)
        return warn(SearchRefusalKey(refusal), m_tocText);
    m_isStudy = false;
    accept();
}

void TfrmSearch::StudySearch() {
    const TSearchRefusal refusal = CheckStudyCriteria(StudyCriteria());
    if (refusal != TSearchRefusal::None)
        return warn(SearchRefusalKey(refusal), refusal == TSearchRefusal::EmptyText ? m_studyText : nullptr);
    m_isStudy = true;
    accept();
}
