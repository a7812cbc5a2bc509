/*
 * The about dialog; website gives the link it shows, and an empty website hides it.
 */
#pragma once

#include <QDialog>

class TAboutBox final : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QString& website, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};
