#pragma once
// The properties windows: TFrmDetail (sequence and leaf pages), TFrmNodeDetail (section
// attributes) and TFrmSTFLeafInfoDetail (study categories). Their contents come from the core.

#include "regional/properties.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

class TFrmDetail final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDetail(QWidget* parent = nullptr);

    // Shows content: makes exactly its pages visible, activates the first, fills the fields.
    void SetContent(const TDetailContent& content);
    // Refills the envelope fields when another country is chosen (EU and GC pages).
    std::function<TDetailContent(int envelopeIndex)> CountryChanged;
    // The lifecycle button: set by the owner when a revisions window can be shown; the button is
    // disabled while none is set.
    std::function<void(const TLeafInfo* leaf)> ShowLifecycle;

    QTabWidget* Pages() const { return m_pages; }
    QString FieldText(const QString& field) const;
    QPushButton* LifecycleButton() const { return m_lifecycle; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const TDetailContent& content);
    QTabWidget* m_pages = nullptr;
    QComboBox* m_euCountries = nullptr;
    QComboBox* m_gcCountries = nullptr;
    QPushButton* m_lifecycle = nullptr;
    const TLeafInfo* m_leaf = nullptr;
    bool m_filling = false;
};

class TFrmNodeDetail final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNodeDetail(const TSectionDetail& detail, QWidget* parent = nullptr);
    QTableWidget* Grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QTableWidget* m_grid = nullptr;
};

class TFrmSTFLeafInfoDetail final : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSTFLeafInfoDetail(const TStudyDetail& detail, QWidget* parent = nullptr);
    QTableWidget* List() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TStudyDetail m_detail;
    QLineEdit* m_study = nullptr;
    QLabel* m_title = nullptr;
    QTableWidget* m_list = nullptr;
};
