/*
 * Builds and runs the options dialog. The constructor lays out the Display, General and Archive
 * pages. Each non-spontaneous show fills the controls from the shared config while m_showing
 * silences the change handlers. A preview row of seven labels follows the check and colour boxes.
 * OK normalises the start page and checks it, either at once for local files or later through
 * CheckWebAddress. Only a confirmed address leads to storeAndClose, which stores the options,
 * records the changes, switches the language if needed, writes the config and accepts.
 */
#include "ui/options/configdialog.h"

#include "app/folders.h"
#include "app/langmodule.h"
#include "app/settings.h"
#include "ui/app/formstrings.h"
#include "ui/app/messages.h"
#include "ui/app/windowlayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Unpacks a stored colour with red in the low byte: 0x0000FF gives QColor(255, 0, 0), and 0xFF0000
// gives blue.
QColor ColorFromConfig(int value) {
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// The inverse of ColorFromConfig: QColor(255, 0, 0) packs to 0xFF. Alpha is dropped.
int ColorToConfig(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

namespace {

// Sets the object name and hands back the same pointer, so a widget can be created, named and
// stored in one expression.
template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// The temporary QPainter is destroyed at the end of its statement, which ends painting before the
// pixmap is wrapped in an icon. Its default pen outlines the 16x12 swatch along its last row and
// column.
QIcon swatch(const QColor& color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter(&pixmap).drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

// Each colour item's data holds its packed config value, so this reads the chosen colour in stored
// form.
int boxValue(const QComboBox* box) {
    return box->currentData().toInt();
}

// The colours the boxes offer, with the keys of their names.
const struct {
    const char* Key;
    const char* Name;
    QRgb Rgb;
} kColours[] = {{"str.colour.black", "Black", 0x000000},    {"str.colour.maroon", "Maroon", 0x800000},
                {"str.colour.green", "Green", 0x008000},    {"str.colour.olive", "Olive", 0x808000},
                {"str.colour.navy", "Navy", 0x000080},      {"str.colour.purple", "Purple", 0x800080},
                {"str.colour.teal", "Teal", 0x008080},      {"str.colour.gray", "Gray", 0x808080},
                {"str.colour.silver", "Silver", 0xc0c0c0},  {"str.colour.red", "Red", 0xff0000},
                {"str.colour.lime", "Lime", 0x00ff00},      {"str.colour.yellow", "Yellow", 0xffff00},
                {"str.colour.blue", "Blue", 0x0000ff},      {"str.colour.fuchsia", "Fuchsia", 0xff00ff},
                {"str.colour.aqua", "Aqua", 0x00ffff},      {"str.colour.white", "White", 0xffffff}};

QString customColourName() {
    return LangStrOr(QStringLiteral("str.colour.custom"), QStringLiteral("Custom"));
}

// Names every entry of a colour box in the current language.
void nameColours(QComboBox* box) {
    // Items start as "Custom" and take a palette name only when their data equals a palette
    // entry's packed value. Custom entries added by selectValue therefore keep the custom caption.
    for (int i = 0; i < box->count(); ++i) {
        QString name = customColourName();
        for (const auto& c : kColours)
            if (box->itemData(i).toInt() == ColorToConfig(QColor(c.Rgb)))
                name = LangStrOr(QLatin1String(c.Key), QLatin1String(c.Name));
        box->setItemText(i, name);
    }
}

// A value outside the palette is appended once as a custom entry with its own swatch. A later call
// with the same value finds that entry through findData instead of adding another.
void selectValue(QComboBox* box, int value) {
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(swatch(ColorFromConfig(value)), customColourName(), value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Asks the address's server for its headers; any answer from the server counts as reachable.
void checkOverNetwork(QObject* owner, const QUrl& url, std::function<void(bool)> done) {
    // The manager is parented to owner. The finished handler is connected with owner as context,
    // so it does not run once owner is gone.
    auto* manager = new QNetworkAccessManager(owner);
    QNetworkRequest request(url);
    request.setTransferTimeout(8000);
    QNetworkReply* reply = manager->head(request);
    QObject::connect(reply, &QNetworkReply::finished, owner, [reply, manager, done = std::move(done)] {
        // Any HTTP status counts as an answer. A 404 reply still reports reachable, and only
        // replies with no status and an error, such as a timeout or refused connection, report
        // false.
        const bool answered = reply->error() == QNetworkReply::NoError ||
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        reply->deleteLater();
        manager->deleteLater();
        done(answered);
    });
}

} // namespace

TFrmConfig::TFrmConfig(TConfigItem& config, const TSettings& settings, const QString& region, TBackboneType backbone,
                       QWidget* parent)
    : QDialog(parent), m_config(config), m_settings(settings), m_region(region), m_backbone(backbone) {
    setObjectName(QStringLiteral("FrmConfig"));
    setWindowTitle(QStringLiteral("Options"));
    // The default reachability check is installed here, so a caller can replace CheckWebAddress
    // after construction and before OK is pressed.
    CheckWebAddress = [this](const QUrl& url, std::function<void(bool)> done) {
        checkOverNetwork(this, url, std::move(done));
    };
    auto* layout = new QVBoxLayout(this);
    m_pages = named(new QTabWidget(this), "pcConfig");
    layout->addWidget(m_pages);
    m_pages->addTab(buildDisplayPage(), QStringLiteral("Display"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_pages->addTab(buildArchivePage(), QStringLiteral("Archive"));
    // Pages without live settings stay out of sight.
    for (const auto& [name, caption] :
         {std::pair{"tsUpdate", "Quellon Update"}, {"tsLifecycle", "Lifecycle Operation Model"}}) {
        // These pages get tab indices 3 and 4 and are hidden as soon as they are added.
        auto* page = named(new QWidget(), name);
        m_pages->setTabVisible(m_pages->addTab(page, QLatin1String(caption)), false);
    }
    // Index 2 is the Archive page added above, so its fields are filled and stored but not shown.
    m_pages->setTabVisible(2, false);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "btnOK");
    m_ok->setDefault(true);
    auto* cancel = named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), "btnCancel");
    connect(m_ok, &QPushButton::clicked, this, &TFrmConfig::PressOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QComboBox* TFrmConfig::colourBox(const char* name, QWidget* parent) {
    auto* box = named(new QComboBox(parent), name);
    for (const auto& c : kColours)
        box->addItem(swatch(QColor(c.Rgb)), QString(), ColorToConfig(QColor(c.Rgb)));
    nameColours(box);
    // While the dialog fills itself, index changes do not recolour the preview; fillControls
    // recolours once at its end.
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            recolourPreview();
    });
    return box;
}

QWidget* TFrmConfig::buildDisplayPage() {
    auto* page = named(new QWidget(), "tsDisplay");
    auto* layout = new QVBoxLayout(page);

    auto* info =
        named(new QGroupBox(QStringLiteral("Display additional information for documents"), page), "gbDocInfo");
    auto* grid = new QGridLayout(info);
    m_sequence = named(new QCheckBox(QStringLiteral("Sequence"), info), "cbSequence");
    m_date = named(new QCheckBox(QStringLiteral("Submission Date"), info), "cbSubmissionDate");
    m_type = named(new QCheckBox(QStringLiteral("Submission Type"), info), "cbSubmissionType");
    m_colorSequence = colourBox("clbSequence", info);
    m_colorDate = colourBox("clbSubmissionDate", info);
    m_colorType = colourBox("clbSubmissionType", info);
    int row = 0;
    // Rows 0 to 2 pair each check box with its colour box. The preview row then takes row 3 across
    // both columns.
    for (auto [check, colour] :
         {std::pair{m_sequence, m_colorSequence}, {m_date, m_colorDate}, {m_type, m_colorType}}) {
        grid->addWidget(check, row, 0);
        grid->addWidget(colour, row, 1);
        connect(check, &QCheckBox::toggled, this, [this] {
            if (!m_showing)
                layPreview();
        });
        ++row;
    }
    auto* preview = new QHBoxLayout();
    preview->setSpacing(0);
    preview->addWidget(named(new QLabel(QStringLiteral("Priview: Document Title "), info), "lblPreview"));
    // The seven labels line up with m_previewParts indices 0 to 6. Indices 1, 3 and 5 are the
    // coloured parts, and 5 is relabelled from the language in applyStrings.
    const char* const names[] = {"lblPreviewLeft",   "lblPreviewSequence", "lblPreviewSlash1", "lblPreviewDate",
                                 "lblPreviewSlash2", "lblPreviewType",     "lblPreviewRight"};
    const char* const texts[] = {"<", "0001", "/", "2006-06-18", "/", "Amendment", ">"};
    for (int i = 0; i < 7; ++i) {
        m_previewParts[i] = named(new QLabel(QLatin1String(texts[i]), info), names[i]);
        preview->addWidget(m_previewParts[i]);
    }
    preview->addStretch(1);
    grid->addLayout(preview, row, 0, 1, 2);
    layout->addWidget(info);

    auto* repeat = named(new QGroupBox(QStringLiteral("Display repeating sections"), page), "gbRepeatSections");
    auto* repeatLayout = new QVBoxLayout(repeat);
    m_colorRepeat = colourBox("clbRepeatSections", repeat);
    repeatLayout->addWidget(m_colorRepeat);
    m_logical = named(
        new QCheckBox(QStringLiteral("Display the CTD in Table of Contents (TOC) sections in a logical order"), repeat),
        "cbLogicalOrder");
    repeatLayout->addWidget(m_logical);
    layout->addWidget(repeat);

    m_emptyGroup = named(new QGroupBox(QStringLiteral("Empty sections"), page), "gbEmptySections");
    auto* emptyLayout = new QVBoxLayout(m_emptyGroup);
    m_emptySections = named(
        new QCheckBox(QStringLiteral("Display empty sections as place holders when there are no doucments under them "),
                      m_emptyGroup),
        "cbEmptySections");
    emptyLayout->addWidget(m_emptySections);
    layout->addWidget(m_emptyGroup);

    auto* order =
        named(new QGroupBox(QStringLiteral("Ordering of leaf elements within TOC sections or node-extension"), page),
              "gbLeafOrder");
    auto* orderLayout = new QVBoxLayout(order);
    m_leafDefault =
        named(new QRadioButton(QStringLiteral("Sort leafs elements by sponsor-defined order (Default)"), order),
              "rbLeafDefault");
    m_leafFileName =
        named(new QRadioButton(QStringLiteral("Sort leafs elements by file name"), order), "rbLeafFileName");
    m_leafTitle = named(new QRadioButton(QStringLiteral("Sort leafs elements by leaf title"), order), "rbLeafTitle");
    for (QRadioButton* r : {m_leafDefault, m_leafFileName, m_leafTitle})
        orderLayout->addWidget(r);
    layout->addWidget(order);

    auto* stf = named(new QGroupBox(QStringLiteral("Ordering of file-tags within Study View"), page), "gbSTFOrder");
    auto* stfLayout = new QVBoxLayout(stf);
    m_stfDefault =
        named(new QRadioButton(QStringLiteral("Sort file-tags by the ICH E3 numbering convention (Default)"), stf),
              "rbSTFDefault");
    m_stfTagName = named(new QRadioButton(QStringLiteral("Sort file-tags by names"), stf), "rbSTFTagName");
    stfLayout->addWidget(m_stfDefault);
    stfLayout->addWidget(m_stfTagName);
    // The study-view ordering group is hidden, but its radio buttons are still set in fillControls
    // and read back in storeAndClose.
    stf->setVisible(false);
    layout->addWidget(stf);
    layout->addStretch(1);
    return page;
}

QWidget* TFrmConfig::buildGeneralPage() {
    auto* page = named(new QWidget(), "tsGeneral");
    auto* layout = new QVBoxLayout(page);

    auto* start = named(new QGroupBox(QStringLiteral("Startup page"), page), "gbStartPage");
    auto* startLayout = new QHBoxLayout(start);
    startLayout->addWidget(named(new QLabel(QStringLiteral("Address:"), start), "lblAddress"));
    m_address = named(new QLineEdit(start), "edtAddress");
    startLayout->addWidget(m_address, 1);
    auto* restore = named(new QPushButton(QStringLiteral("&Restore Default"), start), "btnRestoreDefault");
    connect(restore, &QPushButton::clicked, this, &TFrmConfig::PressRestoreDefault);
    startLayout->addWidget(restore);
    layout->addWidget(start);

    m_warningGroup = named(new QGroupBox(QStringLiteral("Show warning information"), page), "gbWarningInfo");
    auto* warningLayout = new QVBoxLayout(m_warningGroup);
    m_showWarning =
        named(new QCheckBox(QStringLiteral("Display warning information when opening Application or Submission"),
                            m_warningGroup),
              "cbShowWarningInfo");
    warningLayout->addWidget(m_showWarning);
    layout->addWidget(m_warningGroup);

    auto* languages = named(new QGroupBox(QStringLiteral("Languages"), page), "gbLanguages");
    auto* languageLayout = new QHBoxLayout(languages);
    m_language = named(new QComboBox(languages), "cbLanguage");
    languageLayout->addWidget(m_language, 1);
    m_apply = named(new QPushButton(QStringLiteral("&Apply"), languages), "btnApply");
    // Apply stays disabled until the user picks another language outside a fill; the handler below
    // also marks the change for OK.
    m_apply->setEnabled(false);
    languageLayout->addWidget(m_apply);
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] {
        if (m_showing)
            return;
        m_languageChanged = true;
        m_apply->setEnabled(true);
    });
    connect(m_apply, &QPushButton::clicked, this, &TFrmConfig::PressApply);
    layout->addWidget(languages);
    layout->addStretch(1);
    return page;
}

QWidget* TFrmConfig::buildArchivePage() {
    auto* page = named(new QWidget(), "tsArchive");
    auto* layout = new QVBoxLayout(page);
    auto* archive = named(new QGroupBox(QStringLiteral("Submission Archive"), page), "gbArchive");
    auto* archiveLayout = new QVBoxLayout(archive);
    m_archiveAddress = named(new QLineEdit(archive), "edtArchiveAddress");
    m_archiveNewWindow = named(new QCheckBox(QStringLiteral("Open in New Window"), archive), "cbArchiveNewWindow");
    archiveLayout->addWidget(m_archiveAddress);
    archiveLayout->addWidget(m_archiveNewWindow);
    layout->addWidget(archive);
    auto* registry = named(new QGroupBox(QStringLiteral("Submission Registry Service"), page), "gbRegistry");
    auto* registryLayout = new QVBoxLayout(registry);
    m_registryAddress = named(new QLineEdit(registry), "edtRegistryAddress");
    registryLayout->addWidget(m_registryAddress);
    layout->addWidget(registry);
    layout->addStretch(1);
    return page;
}

void TFrmConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore by the window system, returns here so that it does not
    // overwrite what the user has edited.
    if (event->spontaneous())
        return;
    m_showing = true;
    // A NeeS folder has no document tree to decorate.
    if (m_backbone == btNeeS) {
        // The Display tab is found by its object name, so the lookup does not depend on its tab
        // index.
        m_pages->setTabVisible(m_pages->indexOf(m_pages->findChild<QWidget*>(QStringLiteral("tsDisplay"))), false);
        m_warningGroup->setVisible(false);
        m_emptyGroup->setVisible(false);
    }
    applyStrings();
    fillControls();
    m_showing = false;
    // These regions' sequences carry no date worth showing.
    if (SubmissionDateLocked(m_region)) {
        m_date->setChecked(false);
        layPreview();
        m_date->setEnabled(false);
    }
}

void TFrmConfig::applyStrings() {
    ChangeFormDisplayStrings(this, DmLang());
    // The colour boxes are renamed separately because their item texts come from language keys
    // rather than from the form strings.
    for (QComboBox* box : {m_colorSequence, m_colorDate, m_colorType, m_colorRepeat})
        nameColours(box);
    m_previewParts[5]->setText(LangStrOr(QStringLiteral("str.options.preview.type"), QStringLiteral("Amendment")));
    ApplyWindowLayout(this, DmLang().ApplicationLanguage);
}

void TFrmConfig::fillControls() {
    const TConfigItem& c = m_config;
    m_sequence->setChecked(c.ShowSequence);
    m_date->setChecked(c.ShowSubmissionDate);
    m_type->setChecked(c.ShowSubmissionType);
    selectValue(m_colorSequence, c.ColorSequence);
    selectValue(m_colorDate, c.ColorSDate);
    selectValue(m_colorType, c.ColorSType);
    selectValue(m_colorRepeat, c.ColorRepeatSections);
    m_logical->setChecked(c.ShowSectionInLogical);
    m_emptySections->setChecked(c.ShowEmptySections);
    (c.OrderOfLeafType == oltFileName    ? m_leafFileName
     : c.OrderOfLeafType == oltLeafTitle ? m_leafTitle
                                         : m_leafDefault)
        ->setChecked(true);
    (c.OrderOfSTFFileTag == olsTagName ? m_stfTagName : m_stfDefault)->setChecked(true);
    // A blank stored homepage shows the help folder's index.html for the configured language.
    m_address->setText(c.Homepage.trimmed().isEmpty() ? GetHelpFolder(c.ApplicationLang) + QStringLiteral("index.html")
                                                      : c.Homepage);
    // A blank archive address leaves the field as it is rather than clearing it.
    if (!c.SubmissionArchiveAddress.trimmed().isEmpty())
        m_archiveAddress->setText(c.SubmissionArchiveAddress);
    m_archiveNewWindow->setChecked(c.SubmissionArchiveOpenInNewWindow);
    m_registryAddress->setText(c.SubmissionRegisterAddress);
    m_showWarning->setChecked(c.ShowWarningInfo);
    m_language->clear();
    // Only languages whose file is installed can be switched to.
    for (const auto& language : m_settings.LanguagesList)
        if (DmLang().HasLanguageFile(language.LanguageName))
            m_language->addItem(language.LanguageDisplay);
    // When the configured language's display string is not in the list, findText returns -1 and
    // the combo shows no selection.
    m_language->setCurrentIndex(m_language->findText(DmLang().GetLangDisplayStrFromCode(c.ApplicationLang)));
    // The change handlers were silenced during the fill, so the preview is laid out and coloured
    // here once.
    layPreview();
    recolourPreview();
}

void TFrmConfig::layPreview() {
    const bool seq = m_sequence->isChecked();
    const bool date = m_date->isChecked();
    const bool type = m_type->isChecked();
    const bool any = seq || date || type;
    // The layout closes the gaps of hidden parts.
    const bool shown[7] = {any, seq, seq && (date || type), date, date && type, type, any};
    for (int i = 0; i < 7; ++i)
        m_previewParts[i]->setVisible(shown[i]);
}

void TFrmConfig::recolourPreview() {
    const std::pair<int, QComboBox*> parts[] = {{1, m_colorSequence}, {3, m_colorDate}, {5, m_colorType}};
    for (const auto& [index, box] : parts)
        m_previewParts[index]->setStyleSheet(QStringLiteral("color: %1").arg(ColorFromConfig(boxValue(box)).name()));
}

QString TFrmConfig::PreviewText() const {
    QString text;
    for (const QLabel* part : m_previewParts)
        if (!part->isHidden())
            text += part->text();
    return text;
}

void TFrmConfig::PressRestoreDefault() {
    // Only the field is reset; nothing is stored until OK.
    m_address->setText(GetHelpFolder(m_config.ApplicationLang) + QStringLiteral("index.html"));
}

void TFrmConfig::PressApply() {
    const QString code = DmLang().GetLangCodeFromDisplayStr(m_language->currentText());
    if (ChangeLanguage)
        ChangeLanguage(code);
    // m_showing is set around the relabel so that no change handler reacts to it.
    m_showing = true;
    applyStrings();
    m_showing = false;
    m_apply->setEnabled(false);
    m_languageChanged = false;
    if (WriteConfig)
        WriteConfig();
    // The combo is reselected from the stored language under m_showing, so this index change does
    // not re-enable Apply or mark the language as changed again.
    m_showing = true;
    m_language->setCurrentIndex(m_language->findText(DmLang().GetLangDisplayStrFromCode(m_config.ApplicationLang)));
    m_showing = false;
    // The language switch points the start page at the new language's help.
    m_address->setText(m_config.Homepage);
    layPreview();
}

void TFrmConfig::PressOK() {
    // While a web check is pending, OK is disabled, and further calls return here so only one
    // check runs at a time.
    if (m_checking)
        return;
    const QString address = NormalizeStartPageAddress(m_address->text());
    m_address->setText(address);
    if (!IsWebStartPage(address)) {
        // Non-web addresses are checked at once, so this path stores and closes within the same
        // call when the file exists.
        startPageChecked(address, LocalStartPageExists(address));
        return;
    }
    // The window stays responsive while the server is asked; OK waits for the answer.
    m_checking = true;
    m_ok->setEnabled(false);
    // The QPointer lets the callback do nothing if the dialog has been destroyed before the server
    // answers.
    QPointer<TFrmConfig> self(this);
    CheckWebAddress(QUrl(address.trimmed()), [self, address](bool reachable) {
        if (self)
            self->startPageChecked(address, reachable);
    });
}

void TFrmConfig::startPageChecked(const QString& address, bool ok) {
    m_checking = false;
    m_ok->setEnabled(true);
    // On failure the dialog stays open with OK re-enabled, and nothing is stored.
    if (!ok) {
        ShowMessageBox(
            this, QMessageBox::Warning,
            LangStrOr(QStringLiteral("msg.home.page.not.exists"), QStringLiteral("The start page cannot be found.")),
            LangStrOr(QStringLiteral("str.warning"), QStringLiteral("Warning")));
        return;
    }
    storeAndClose(address);
}

void TFrmConfig::storeAndClose(const QString& address) {
    const QString trimmed = address.trimmed();
    // The comparison uses the homepage as stored before StoreOptions runs, so navigation happens
    // only for a real change.
    if (trimmed != m_config.Homepage && NavigateStartPage)
        NavigateStartPage(trimmed);
    TOptionsValues v;
    v.Homepage = trimmed;
    v.ShowSequence = m_sequence->isChecked();
    v.ShowSubmissionDate = m_date->isChecked();
    v.ShowSubmissionType = m_type->isChecked();
    v.ColorSequence = boxValue(m_colorSequence);
    v.ColorSDate = boxValue(m_colorDate);
    v.ColorSType = boxValue(m_colorType);
    v.ColorRepeatSections = boxValue(m_colorRepeat);
    v.ShowSectionInLogical = m_logical->isChecked();
    v.ShowEmptySections = m_emptySections->isChecked();
    v.OrderOfLeafType = m_leafFileName->isChecked() ? oltFileName
                        : m_leafTitle->isChecked()  ? oltLeafTitle
                                                    : oltDefault;
    v.OrderOfSTFFileTag = m_stfTagName->isChecked() ? olsTagName : olsDefault;
    v.SubmissionArchiveAddress = m_archiveAddress->text();
    v.SubmissionArchiveOpenInNewWindow = m_archiveNewWindow->isChecked();
    v.SubmissionRegisterAddress = m_registryAddress->text();
    v.ShowWarningInfo = m_showWarning->isChecked();
    // The returned changes stay in m_changes for the caller to read after accept.
    m_changes = StoreOptions(m_config, v, GetVersionString(), QCoreApplication::applicationFilePath());
    // The language is switched here only when the combo changed after the last Apply, because
    // PressApply clears m_languageChanged.
    if (m_languageChanged && ChangeLanguage)
        ChangeLanguage(DmLang().GetLangCodeFromDisplayStr(m_language->currentText()));
    if (WriteConfig)
        WriteConfig();
    accept();
}
