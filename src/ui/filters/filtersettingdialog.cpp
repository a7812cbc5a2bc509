/*
 * Builds the filter settings dialog from a TFilterDialogInput and, on OK, packs what is ticked
 * into a TFilterDialogResult kept in m_result, writing the section tree back to its file. The
 * sequence, submission type and country lists each get a tristate "All" box through
 * checkListGroup, registered in m_lists under slots 0, 1 and 2, and syncAll keeps each box in step
 * with its list. The section tree is loaded by fillSections, kept consistent by sectionChanged,
 * and copied back into m_sectionModel by readSections in the same order. The region decides the
 * layout: dates show only for EU, countries for EU and GC, and JP disables the sequence, date and
 * type groups.
 */
#include "ui/filters/filtersettingdialog.h"

#include "app/langmodule.h"
#include "app/log.h"
#include "model/regions.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

namespace {

void setChecked(QListWidgetItem* item, bool checked) {
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The item is enabled and checkable but not selectable; passing the list to the constructor
// appends it.
QListWidgetItem* addCheckItem(QListWidget* list, const QString& text, bool checked) {
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    setChecked(item, checked);
    return item;
}

} // namespace

TFrmFiltersSetting::TFrmFiltersSetting(const TFilterDialogInput& input, QWidget* parent)
    : QDialog(parent), m_sectionFile(input.SectionFile), m_input(input) {
    setObjectName(QStringLiteral("FrmFiltersSetting"));
    setWindowTitle(QStringLiteral("Filter Settings"));
    const bool jp = input.Region == Regions::JP;
    const bool eu = input.Region == Regions::EU;
    const bool countries = eu || input.Region == Regions::GC;

    auto* left = new QVBoxLayout();
    // checkListGroup assigns m_sequences through its reference parameter, so the member is usable
    // only after this call.
    QGroupBox* seqGroup =
        checkListGroup(QStringLiteral("gbSequences"), QStringLiteral("Sequence(s) to display"), m_sequences, 0);
    m_sequences->setObjectName(QStringLiteral("clbSequencesFilter"));
    // A sequence starts ticked unless its exact text appears in HiddenSequences.
    for (const QString& s : input.Sequences)
        addCheckItem(m_sequences, s, !input.HiddenSequences.contains(s));
    left->addWidget(seqGroup);

    auto* dateGroup = new QGroupBox(QStringLiteral("Submission Date Range"), this);
    dateGroup->setObjectName(QStringLiteral("gbSubmissionDate"));
    auto* dateLayout = new QGridLayout(dateGroup);
    m_fromBox = new QCheckBox(QStringLiteral("From:"), dateGroup);
    m_fromBox->setObjectName(QStringLiteral("cbFrom"));
    m_toBox = new QCheckBox(QStringLiteral("To:"), dateGroup);
    m_toBox->setObjectName(QStringLiteral("cbTo"));
    m_from = new QDateEdit(dateGroup);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to = new QDateEdit(dateGroup);
    m_to->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // An invalid input date falls back to today so the edit never shows an empty value. The From
    // and To boxes themselves are not ticked here from the input.
    m_from->setDate(input.From.isValid() ? input.From : QDate::currentDate());
    m_to->setDate(input.To.isValid() ? input.To : QDate::currentDate());
    dateLayout->addWidget(m_fromBox, 0, 0);
    dateLayout->addWidget(m_from, 0, 1);
    dateLayout->addWidget(m_toBox, 1, 0);
    dateLayout->addWidget(m_to, 1, 1);
    // The group is hidden outside EU, but its boxes and dates still go into the result.
    dateGroup->setVisible(eu);
    left->addWidget(dateGroup);

    QGroupBox* typeGroup =
        checkListGroup(QStringLiteral("gbTypes"), QStringLiteral("Submission type(s) to display"), m_types, 1);
    m_types->setObjectName(QStringLiteral("clbST"));
    int widest = 0;
    const QFontMetrics metrics(m_types->font());
    for (int i = 0; i < input.TypeCodes.size(); ++i) {
        // The shown text comes from TypeDisplays at the same index, or the code when that list is
        // shorter; ticking is matched by code, not by shown text.
        const QString text = i < input.TypeDisplays.size() ? input.TypeDisplays.at(i) : input.TypeCodes.at(i);
        addCheckItem(m_types, text, input.TickedTypes.contains(input.TypeCodes.at(i)));
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    // The widest text plus 22 pixels for the check box, capped at 420: widest 300 gives 322,
    // widest 450 gives 420.
    m_types->setMinimumWidth(std::min(widest + 22, 420));
    left->addWidget(typeGroup);

    QGroupBox* countryGroup =
        checkListGroup(QStringLiteral("gbCountries"), QStringLiteral("Countries to display"), m_countries, 2);
    m_countries->setObjectName(QStringLiteral("clbCountries"));
    // A comma-separated list of countries to untick. Entries are trimmed and compared without
    // case, so "fr, DE" unticks "FR" and "de".
    const QString excluded = input.CountryFilterStr;
    for (const QString& c : input.Countries) {
        bool out = false;
        for (const QString& e : excluded.split(QLatin1Char(',')))
            out = out || e.trimmed().compare(c, Qt::CaseInsensitive) == 0;
        addCheckItem(m_countries, c, !out);
    }
    countryGroup->setVisible(countries);
    left->addWidget(countryGroup);
    // The country group is not in this list; it is already hidden unless the region is EU or GC.
    for (QGroupBox* g : {seqGroup, dateGroup, typeGroup})
        g->setEnabled(!jp);

    auto* right = new QVBoxLayout();
    auto* moduleGroup = new QGroupBox(QStringLiteral("Module(s) to display"), this);
    moduleGroup->setObjectName(QStringLiteral("gbModules"));
    auto* moduleLayout = new QVBoxLayout(moduleGroup);
    const char* const moduleTexts[] = {"1. Regional Administrative Information", "2. Summaries", "3. Quality",
                                       "4. Non-clinical Study Reports", "5. Clinical Study Reports"};
    // Box i stands for module i + 1 and reads ModuleShown[i]; btnOKClick writes back with the same
    // indexing.
    for (int i = 0; i < 5; ++i) {
        m_modules[i] = new QCheckBox(QLatin1String(moduleTexts[i]), moduleGroup);
        m_modules[i]->setObjectName(QStringLiteral("cbModule%1").arg(i + 1));
        m_modules[i]->setChecked(input.ModuleShown[i]);
        moduleLayout->addWidget(m_modules[i]);
    }
    right->addWidget(moduleGroup);

    auto* opGroup = new QGroupBox(QStringLiteral("Choose Operation Attribute to Show"), this);
    opGroup->setObjectName(QStringLiteral("gbOperations"));
    auto* opLayout = new QGridLayout(opGroup);
    const char* const opTexts[] = {"New", "Append", "Replace", "Delete"};
    const bool opShown[] = {input.NewShown, input.AppendShown, input.ReplaceShown, input.DeleteShown};
    for (int i = 0; i < 4; ++i) {
        m_operations[i] = new QCheckBox(QLatin1String(opTexts[i]), opGroup);
        m_operations[i]->setObjectName(QStringLiteral("cbOperation%1").arg(QLatin1String(opTexts[i])));
        m_operations[i]->setChecked(opShown[i]);
        // Two columns: New at (0,0), Append at (0,1), Replace at (1,0), Delete at (1,1); the note
        // spans row 2.
        opLayout->addWidget(m_operations[i], i / 2, i % 2);
    }
    auto* note = new QLabel(QStringLiteral("Lifecycle operation filter settings are NOT \napplied to "
                                           "Current/Cumulative views."),
                            opGroup);
    note->setObjectName(QStringLiteral("lblOperationNote"));
    opLayout->addWidget(note, 2, 0, 1, 2);
    right->addWidget(opGroup);

    auto* sectionGroup = new QGroupBox(QStringLiteral("Section(s) to display"), this);
    sectionGroup->setObjectName(QStringLiteral("gbSections"));
    auto* sectionLayout = new QVBoxLayout(sectionGroup);
    m_sections = new QTreeWidget(sectionGroup);
    m_sections->setObjectName(QStringLiteral("VSTSectionSet"));
    m_sections->setHeaderHidden(true);
    m_sections->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack and exec blocks until it closes. The position arrives in
    // viewport coordinates, hence the mapping through the viewport.
    connect(m_sections, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("&Expand All"), m_sections, &QTreeWidget::expandAll);
        menu.addAction(QStringLiteral("Co&llapse All"), m_sections, &QTreeWidget::collapseAll);
        menu.exec(m_sections->viewport()->mapToGlobal(pos));
    });
    // itemChanged also fires for the ticks that sectionChanged sets itself; m_propagating stops
    // that re-entry.
    connect(m_sections, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { sectionChanged(item); });
    sectionLayout->addWidget(m_sections);
    // Without the countries the sections take their place and height.
    right->addWidget(sectionGroup, 1);
    fillSections();

    auto* columns = new QHBoxLayout();
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    // OK goes through btnOKClick, which accepts only when the dates are in order and otherwise
    // leaves the dialog open; Cancel rejects directly.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { btnOKClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    // Sets each "All" box from the starting ticks of its list.
    for (int slot = 0; slot < 3; ++slot)
        syncAll(slot);
    ChangeFormDisplayStrings(this, DmLang());
    resize(760, 620);
}

// list is a reference to the caller's member pointer and is assigned here; slot selects the
// m_lists entry that both lambdas read later.
QGroupBox* TFrmFiltersSetting::checkListGroup(const QString& name, const QString& title, QListWidget*& list, int slot) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(group);
    auto* all = new QCheckBox(QStringLiteral("All"), group);
    all->setObjectName(name + QStringLiteral("All"));
    all->setTristate(true);
    list = new QListWidget(group);
    layout->addWidget(all);
    layout->addWidget(list);
    m_lists[slot] = {list, all};
    // clicked fires only on user clicks, not on syncAll's setCheckState, so there is no loop.
    // Example: from unticked, a click moves the tristate box to grey; that counts as tick, every
    // item is ticked, and syncAll turns the box fully ticked.
    connect(all, &QCheckBox::clicked, this, [this, slot] {
        QCheckBox* box = m_lists[slot].All;
        // A click never leaves "All" grey: it ticks or unticks the whole list.
        const bool tick = box->checkState() != Qt::Unchecked;
        QListWidget* l = m_lists[slot].List;
        // Blocks the list so ticking each item does not run syncAll once per item; a single
        // syncAll follows.
        const QSignalBlocker block(l);
        for (int i = 0; i < l->count(); ++i)
            setChecked(l->item(i), tick);
        syncAll(slot);
    });
    connect(list, &QListWidget::itemChanged, this, [this, slot] { syncAll(slot); });
    return group;
}

// A linear search over the registered lists; it gives nullptr for a list that was never
// registered.
QCheckBox* TFrmFiltersSetting::AllBox(QListWidget* list) const {
    for (const TCheckList& c : m_lists)
        if (c.List == list)
            return c.All;
    return nullptr;
}

// Only full ticks count. Zero is tested first, so an empty list gives Unchecked; 2 of 5 ticked
// gives PartiallyChecked.
void TFrmFiltersSetting::syncAll(int slot) {
    QListWidget* l = m_lists[slot].List;
    int ticked = 0;
    for (int i = 0; i < l->count(); ++i)
        ticked += l->item(i)->checkState() == Qt::Checked;
    const Qt::CheckState state =
        ticked == 0 ? Qt::Unchecked : (ticked == l->count() ? Qt::Checked : Qt::PartiallyChecked);
    // Keeps the programmatic state change from emitting the box's signals.
    const QSignalBlocker block(m_lists[slot].All);
    m_lists[slot].All->setCheckState(state);
}

void TFrmFiltersSetting::fillSections() {
    QString error;
    // After a read error the message is logged and whatever model came back is still shown.
    m_sectionModel = ReadSectionFilterTree(m_sectionFile, &error);
    if (!error.isEmpty())
        WriteLog(QStringLiteral("Error occured when reading the section filter settings: ") + error);
    // Declared as std::function so the lambda can call itself recursively through its by-reference
    // capture.
    const std::function<void(QTreeWidgetItem*, const TSectionFilterNode&)> add = [&](QTreeWidgetItem* item,
                                                                                     const TSectionFilterNode& n) {
        // A node without a title shows its tag; the tag is always the tooltip.
        item->setText(0, n.Title.isEmpty() ? n.Tag : n.Title);
        item->setToolTip(0, n.Tag);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(0, n.Shown ? Qt::Checked : Qt::Unchecked);
        for (const TSectionFilterNode& c : n.Children)
            add(new QTreeWidgetItem(item), c);
    };
    // Blocks the tree so the starting ticks do not run sectionChanged.
    const QSignalBlocker block(m_sections);
    for (const TSectionFilterNode& module : m_sectionModel)
        add(new QTreeWidgetItem(m_sections), module);
}

// The clicked item's state is pushed down to every descendant. Going up, a tick ticks every
// ancestor, while an untick clears each ancestor until one still has a ticked child. Example:
// unticking C under B under A unticks B if C was B's only ticked child, then stops at A if another
// child of A is still ticked.
void TFrmFiltersSetting::sectionChanged(QTreeWidgetItem* item) {
    if (m_propagating || !item)
        return;
    // Set before any setCheckState below, because each of those emits itemChanged and would
    // re-enter this method.
    m_propagating = true;
    const Qt::CheckState state = item->checkState(0);
    // state is read once, so every descendant gets the clicked item's state, whatever its own was.
    const std::function<void(QTreeWidgetItem*)> down = [&](QTreeWidgetItem* i) {
        for (int c = 0; c < i->childCount(); ++c) {
            i->child(c)->setCheckState(0, state);
            down(i->child(c));
        }
    };
    down(item);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) {
        if (state == Qt::Checked) {
            p->setCheckState(0, Qt::Checked);
            continue;
        }
        bool anyTicked = false;
        for (int c = 0; c < p->childCount() && !anyTicked; ++c)
            anyTicked = p->child(c)->checkState(0) == Qt::Checked;
        if (anyTicked)
            break;
        p->setCheckState(0, Qt::Unchecked);
    }
    m_propagating = false;
}

// Widget and model children are paired by position, stopping at the shorter list; only a full tick
// counts as shown.
void TFrmFiltersSetting::readSections(QTreeWidgetItem* item, TSectionFilterNode& node) const {
    node.Shown = item->checkState(0) == Qt::Checked;
    for (int c = 0; c < item->childCount() && size_t(c) < node.Children.size(); ++c)
        readSections(item->child(c), node.Children[size_t(c)]);
}

bool TFrmFiltersSetting::btnOKClick() {
    // The dates are checked first. On failure a warning shows, focus moves to To, and nothing is
    // written or accepted.
    if (!FilterDatesInOrder(m_fromBox->isChecked(), m_from->date(), m_toBox->isChecked(), m_to->date())) {
        ShowMessageBox(this, QMessageBox::Warning,
                       LangStrOr(QStringLiteral("str.filtertodate.before.filterfromdate"),
                                 QStringLiteral("The To date must not be before the From date.")),
                       LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        m_to->setFocus();
        return false;
    }
    // Top-level items pair with the model's modules by position, as fillSections added them.
    for (int i = 0; i < m_sections->topLevelItemCount() && size_t(i) < m_sectionModel.size(); ++i)
        readSections(m_sections->topLevelItem(i), m_sectionModel[size_t(i)]);
    // An empty model is not written, so a failed read does not overwrite the file with an empty
    // tree.
    if (!m_sectionModel.empty()) {
        QString error;
        if (!WriteSectionFilterTree(m_sectionFile, m_sectionModel, &error))
            WriteLog(QStringLiteral("Error occured when saving the section filter settings: ") + error);
    }
    m_hiddenSections = HiddenSectionTagsOf(m_sectionModel);

    TFilterDialogResult r;
    r.FromChecked = m_fromBox->isChecked();
    r.ToChecked = m_toBox->isChecked();
    r.From = m_from->date();
    r.To = m_to->date();
    // Ticked types are recorded by code, looked up by index in the input's TypeCodes. The count
    // listed is stored alongside so "all ticked" can be told from "some ticked".
    for (int i = 0; i < m_types->count(); ++i)
        if (m_types->item(i)->checkState() == Qt::Checked && i < m_input.TypeCodes.size())
            r.TickedTypeCodes.append(m_input.TypeCodes.at(i));
    r.ListedTypeCount = m_types->count();
    // Sequences are the opposite of types: only the unticked ones are recorded, by their text.
    for (int i = 0; i < m_sequences->count(); ++i)
        if (m_sequences->item(i)->checkState() != Qt::Checked)
            r.UntickedSequences.append(m_sequences->item(i)->text());
    QStringList unticked;
    for (int i = 0; i < m_countries->count(); ++i)
        if (m_countries->item(i)->checkState() != Qt::Checked)
            unticked.append(m_countries->item(i)->text());
    // Joined with ", ", which the constructor's comma split and trim read back; for example,
    // unticking FR and DE gives "FR, DE".
    r.CountryString = unticked.join(QStringLiteral(", "));
    r.AnyCountryUnticked = !unticked.isEmpty();
    for (int i = 0; i < 5; ++i)
        r.ModuleShown[i] = m_modules[i]->isChecked();
    r.NewShown = m_operations[0]->isChecked();
    r.AppendShown = m_operations[1]->isChecked();
    r.ReplaceShown = m_operations[2]->isChecked();
    r.DeleteShown = m_operations[3]->isChecked();
    // The result is stored before accept(), so it is ready when exec returns.
    m_result = r;
    accept();
    return true;
}
