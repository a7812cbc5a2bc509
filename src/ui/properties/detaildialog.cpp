/*
 * Builds read-only properties dialogs from descriptions supplied by the core. TFrmDetail creates a
 * tab for every DetailPages() entry up front, making each field a label plus a line edit, memo or
 * table named by a prefix and the field name. SetContent then only toggles tab visibility, and
 * fill finds widgets by those names to load values. A country change calls CountryChanged and
 * refills the same widgets, with m_filling silencing that handler while widgets are being set.
 * TFrmNodeDetail and TFrmSTFLeafInfoDetail show a title and one table whose first input row is the
 * header.
 */
#include "ui/properties/detaildialog.h"

#include "app/langmodule.h"
#include "ui/app/formstrings.h"
#include "ui/app/treeicons.h"
#include "ui/app/windowlayout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QTableWidget* makeTable(const QString& name, const QStringList& columns, QWidget* parent) {
    auto* table = new QTableWidget(0, int(columns.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // A header click sorts by that column; a second click reverses the order.
    table->setSortingEnabled(true);
    table->setMinimumHeight(90);
    return table;
}

// Sorting is switched off while filling, because a sorting QTableWidget moves rows as items are
// set and would scatter one input row's cells. Short rows are padded with empty cells and values
// past columnCount are dropped: a 2-column table given {"a"} gets "a" and "".
void setRows(QTableWidget* table, const std::vector<QStringList>& rows) {
    table->setSortingEnabled(false);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(c < rows[size_t(r)].size() ? rows[size_t(r)].at(c) : QString()));
    table->setSortingEnabled(true);
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
}

// The lbl, lv, mm and edt prefixes must match the lookups in fill and FieldText, which find
// widgets only by these names. A field with Columns becomes a table even when Multiline is set.
void addField(const TDetailField& f, QFormLayout* form, QWidget* parent) {
    auto* label = new QLabel(f.Label, parent);
    label->setObjectName(QStringLiteral("lbl") + f.Name);
    QWidget* editor = nullptr;
    if (!f.Columns.isEmpty()) {
        editor = makeTable(QStringLiteral("lv") + f.Name, f.Columns, parent);
    } else if (f.Multiline) {
        auto* memo = new QPlainTextEdit(parent);
        memo->setObjectName(QStringLiteral("mm") + f.Name);
        memo->setReadOnly(true);
        memo->setMaximumHeight(60);
        editor = memo;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edt") + f.Name);
        edit->setReadOnly(true);
        editor = edit;
    }
    // The buddy lets a mnemonic in the label text move focus to its editor.
    label->setBuddy(editor);
    form->addRow(label, editor);
}

QFormLayout* addGroupFields(const TDetailGroup& g, QWidget* parent) {
    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const TDetailField& f : g.Fields)
        addField(f, form, parent);
    return form;
}

} // namespace

TFrmDetail::TFrmDetail(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDetail"));
    setWindowTitle(QStringLiteral("Properties"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcDetail"));
    layout->addWidget(m_pages);
    // Every page is built once here, in DetailPages() order. SetContent relies on each tab's index
    // equalling its TDetailPage value.
    for (const TDetailPageDef& def : DetailPages()) {
        auto* page = new QWidget();
        page->setObjectName(def.Name);
        auto* outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
        // Pages differ much in length; each scrolls on its own so the longest sets no window size.
        auto* scroll = new QScrollArea(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(scroll);
        auto* body = new QWidget(scroll);
        scroll->setWidget(body);
        auto* pageLayout = new QVBoxLayout(body);
        // Only the Envelopes and GCSubmission pages get a country combo, stored in m_euCountries
        // and m_gcCountries respectively.
        if (def.Page == TDetailPage::Envelopes || def.Page == TDetailPage::GCSubmission) {
            auto* row = new QHBoxLayout();
            auto* label = new QLabel(QStringLiteral("Country:"), body);
            auto* combo = new QComboBox(body);
            const bool eu = def.Page == TDetailPage::Envelopes;
            label->setObjectName(eu ? QStringLiteral("lblCountry") : QStringLiteral("lblGCCountry"));
            combo->setObjectName(eu ? QStringLiteral("cbCountry") : QStringLiteral("cbGCCountry"));
            row->addWidget(label);
            row->addWidget(combo, 1);
            pageLayout->addLayout(row);
            (eu ? m_euCountries : m_gcCountries) = combo;
            // Changes made while m_filling is set are ignored, as is index -1 from an emptied
            // combo. Otherwise the core's content for the chosen country refills the form.
            connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) {
                if (!m_filling && index >= 0 && CountryChanged)
                    fill(CountryChanged(index));
            });
        }
        for (const TDetailGroup& g : def.Groups) {
            // An unnamed group is laid out without a box, so fill has no group box to hide for it.
            if (g.Name.isEmpty()) {
                pageLayout->addLayout(addGroupFields(g, body));
                continue;
            }
            auto* box = new QGroupBox(g.Caption, body);
            box->setObjectName(g.Name);
            box->setLayout(addGroupFields(g, box));
            pageLayout->addWidget(box);
        }
        // Only the LeafDocument page creates m_lifecycle.
        if (def.Page == TDetailPage::LeafDocument) {
            m_lifecycle = new QPushButton(QStringLiteral("&Lifecycle..."), body);
            m_lifecycle->setObjectName(QStringLiteral("btnLifecycle"));
            auto* row = new QHBoxLayout();
            row->addStretch(1);
            row->addWidget(m_lifecycle);
            pageLayout->addLayout(row);
            // A click does nothing without a handler or a leaf. The delayed accept is bound to
            // this dialog, so it is dropped if the dialog is destroyed first.
            connect(m_lifecycle, &QPushButton::clicked, this, [this] {
                if (!ShowLifecycle || !m_leaf)
                    return;
                ShowLifecycle(m_leaf);
                // The revisions window takes over; this one steps aside a moment later.
                QTimer::singleShot(500, this, &QDialog::accept);
            });
        }
        pageLayout->addStretch(1);
        m_pages->addTab(page, def.Caption);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(580, 620);
}

// Reads a line edit or memo by field name; tables and unknown names give an empty string.
QString TFrmDetail::FieldText(const QString& field) const {
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("edt") + field))
        return edit->text();
    if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("mm") + field))
        return memo->toPlainText();
    return QString();
}

// All tabs are hidden first, so only content.Pages stay visible, and the first listed page becomes
// current. An empty caption keeps any caption stored by an earlier call, and showEvent applies it.
void TFrmDetail::SetContent(const TDetailContent& content) {
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->setTabVisible(i, false);
    for (TDetailPage page : content.Pages)
        m_pages->setTabVisible(int(page), true);
    if (!content.Pages.empty())
        m_pages->setCurrentIndex(int(content.Pages.front()));
    if (!content.Caption.isEmpty())
        setProperty("detailCaption", content.Caption);
    fill(content);
}

// m_filling stays true for the whole pass, so combo signals raised here do not call CountryChanged
// and re-enter fill.
void TFrmDetail::fill(const TDetailContent& content) {
    m_filling = true;
    for (const TDetailPageDef& def : DetailPages()) {
        for (const TDetailGroup& g : def.Groups) {
            // With no FrontGroup, every named group is shown; otherwise only the group with that
            // name stays visible, so FrontGroup "gbCH" hides every other named box.
            if (!g.Name.isEmpty())
                if (auto* box = findChild<QGroupBox*>(g.Name))
                    box->setVisible(content.FrontGroup.isEmpty() || content.FrontGroup == g.Name);
            for (const TDetailField& f : g.Fields) {
                // A field missing from Values gets an empty string, clearing what an earlier fill
                // left.
                const QString value = content.Values.value(f.Name);
                QWidget* editor = nullptr;
                if (auto* edit = findChild<QLineEdit*>(QStringLiteral("edt") + f.Name)) {
                    edit->setText(value);
                    edit->setCursorPosition(0);
                    // The FileSize value turns red when the content reports the file missing, and
                    // the colour is reset otherwise.
                    edit->setStyleSheet(f.Name == QLatin1String("FileSize") && content.FileMissing
                                            ? QStringLiteral("color: red")
                                            : QString());
                    editor = edit;
                } else if (auto* memo = findChild<QPlainTextEdit*>(QStringLiteral("mm") + f.Name)) {
                    memo->setPlainText(value);
                    editor = memo;
                } else if (auto* table = findChild<QTableWidget*>(QStringLiteral("lv") + f.Name)) {
                    setRows(table, content.Tables.value(f.Name).Rows);
                    editor = table;
                }
                // A hidden field loses both its label and its editor, but its widgets are still
                // filled.
                const bool hidden = content.HiddenFields.contains(f.Name);
                if (auto* label = findChild<QLabel*>(QStringLiteral("lbl") + f.Name))
                    label->setVisible(!hidden);
                if (editor)
                    editor->setVisible(!hidden);
            }
        }
    }
    // Only one combo is refilled: the GC one when the first page is GCSubmission, the EU one
    // otherwise. An empty country list leaves no current item.
    const bool gc = !content.Pages.empty() && content.Pages.front() == TDetailPage::GCSubmission;
    for (QComboBox* combo : {m_euCountries, m_gcCountries}) {
        if ((combo == m_gcCountries) != gc)
            continue;
        combo->clear();
        combo->addItems(content.Countries);
        combo->setCurrentIndex(content.Countries.isEmpty() ? -1 : content.CountryIndex);
    }
    // The country list belongs to the EU group; the Swiss group has one envelope.
    const bool ch = content.FrontGroup == QLatin1String("gbCH");
    for (const char* name : {"lblCountry", "cbCountry"})
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->setVisible(!ch);
    // m_leaf is what the lifecycle button later passes to ShowLifecycle.
    m_leaf = content.Leaf;
    m_lifecycle->setVisible(content.LifecycleButtonVisible);
    m_lifecycle->setIcon(TreeIcons::Icon(content.LifecycleStatus));
    // The button is enabled only when the content allows it and a ShowLifecycle handler is set.
    m_lifecycle->setEnabled(content.LifecycleButtonEnabled && ShowLifecycle != nullptr);
    m_filling = false;
}

void TFrmDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and do
    // not reapply texts or layout.
    if (event->spontaneous())
        return;
    m_filling = true;
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    m_filling = false;
    // The caption stored by SetContent is set after the display strings, so it replaces the
    // designed title.
    const QString caption = property("detailCaption").toString();
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

TFrmNodeDetail::TFrmNodeDetail(const TSectionDetail& detail, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmNodeDetail"));
    setWindowTitle(QStringLiteral("Section Heading"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(detail.Title, this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    // The first entry of detail.Rows is the header. With 3 entries, the grid gets that header and
    // 2 data rows; with none, it gets two blank headers and no rows.
    const QStringList header = detail.Rows.empty() ? QStringList{QString(), QString()} : detail.Rows.front();
    m_grid = makeTable(QStringLiteral("sgProperties"), header, this);
    setRows(m_grid, std::vector<QStringList>(detail.Rows.begin() + (detail.Rows.empty() ? 0 : 1), detail.Rows.end()));
    layout->addWidget(m_grid, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 360);
}

void TFrmNodeDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
}

// detail is kept in m_detail so showEvent can restore the study's texts after display strings are
// applied.
TFrmSTFLeafInfoDetail::TFrmSTFLeafInfoDetail(const TStudyDetail& detail, QWidget* parent)
    : QDialog(parent), m_detail(detail) {
    setObjectName(QStringLiteral("FrmSTFLeafInfoDetail"));
    setWindowTitle(QStringLiteral("Section Heading"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    auto* label = new QLabel(QStringLiteral("Study Number:"), this);
    label->setObjectName(QStringLiteral("lblStudyNumber"));
    m_study = new QLineEdit(detail.StudyNumber, this);
    m_study->setObjectName(QStringLiteral("edtStudyNumber"));
    m_study->setReadOnly(true);
    row->addWidget(label);
    row->addWidget(m_study, 1);
    layout->addLayout(row);
    m_title = new QLabel(detail.Title, this);
    m_title->setObjectName(QStringLiteral("lblStudyTitle"));
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    const QStringList header = detail.Rows.empty() ? QStringList{QString(), QString()} : detail.Rows.front();
    m_list = makeTable(QStringLiteral("vleCategories"), header, this);
    setRows(m_list, std::vector<QStringList>(detail.Rows.begin() + (detail.Rows.empty() ? 0 : 1), detail.Rows.end()));
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(520, 380);
}

void TFrmSTFLeafInfoDetail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ChangeFormDisplayStrings(this, DmLang());
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
    // The study's own texts win over designed ones.
    setWindowTitle(m_detail.Caption);
    m_study->setText(m_detail.StudyNumber);
    m_title->setText(m_detail.Title);
}
