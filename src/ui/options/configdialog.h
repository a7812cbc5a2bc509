#pragma once
// TFrmConfig, the options dialog: edits the user's options, checks the start page, stores the
// options and reports which views they affect; the main window refreshes those.

#include "app/config.h"
#include "app/options.h"
#include "model/model.h"

#include <QDialog>
#include <QUrl>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
struct TSettings;

class TFrmConfig final : public QDialog {
    Q_OBJECT
public:
    TFrmConfig(TConfigItem& config, const TSettings& settings, const QString& region, TBackboneType backbone,
               QWidget* parent = nullptr);

    // Switches the whole program to a language code (the main window's language switch).
    std::function<void(const QString& code)> ChangeLanguage;
    // Writes config.xml.
    std::function<bool()> WriteConfig;
    // Shows a new start page.
    std::function<void(const QString& address)> NavigateStartPage;
    // Answers whether a web address is reachable, without blocking: calls done(reachable) later.
    // The default asks the network (HEAD request with a time limit).
    std::function<void(const QUrl& url, std::function<void(bool reachable)> done)> CheckWebAddress;

    // What OK stored; valid after the dialog was accepted.
    const TOptionsChanges& Changes() const { return m_changes; }
    bool LanguageChanged() const { return m_languageChanged; }

    QTabWidget* Pages() const { return m_pages; }
    QString PreviewText() const;
    // OK, as the button does it (the web check may finish later).
    void PressOK();
    void PressApply();
    void PressRestoreDefault();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDisplayPage();
    QWidget* buildGeneralPage();
    QWidget* buildArchivePage();
    QComboBox* colourBox(const char* name, QWidget* parent);
    void fillControls();
    void layPreview();
    void recolourPreview();
    void startPageChecked(const QString& address, bool ok);
    void storeAndClose(const QString& address);
    void applyStrings();

    TConfigItem& m_config;
    const TSettings& m_settings;
    QString m_region;
    TBackboneType m_backbone;
    bool m_showing = false;
    bool m_checking = false;
    bool m_languageChanged = false;
    TOptionsChanges m_changes;

    QTabWidget* m_pages = nullptr;
    QCheckBox* m_sequence = nullptr;
    QCheckBox* m_date = nullptr;
    QCheckBox* m_type = nullptr;
    QComboBox* m_colorSequence = nullptr;
    QComboBox* m_colorDate = nullptr;
    QComboBox* m_colorType = nullptr;
    QComboBox* m_colorRepeat = nullptr;
    QLabel* m_previewParts[7] = {}; // "<" seq "/" date "/" type ">"
    QCheckBox* m_logical = nullptr;
    QCheckBox* m_emptySections = nullptr;
    QGroupBox* m_emptyGroup = nullptr;
    QRadioButton* m_leafDefault = nullptr;
    QRadioButton* m_leafFileName = nullptr;
    QRadioButton* m_leafTitle = nullptr;
    QRadioButton* m_stfDefault = nullptr;
    QRadioButton* m_stfTagName = nullptr;
    QLineEdit* m_address = nullptr;
    QGroupBox* m_warningGroup = nullptr;
    QCheckBox* m_showWarning = nullptr;
    QComboBox* m_language = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_ok = nullptr;
    QLineEdit* m_archiveAddress = nullptr;
    QCheckBox* m_archiveNewWindow = nullptr;
    QLineEdit* m_registryAddress = nullptr;
};

// Colour values are stored with red in the low byte.
QColor ColorFromConfig(int value);
int ColorToConfig(const QColor& color);
