#pragma once

#include <QPixmap>
#include <QWidget>

// The borderless start-up picture; splash.bmp in the installation folder replaces the built-in one.
class TFrmSplash final : public QWidget {
    Q_OBJECT
public:
    explicit TFrmSplash(QWidget* parent = nullptr);
    static QPixmap BuiltInPicture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPixmap m_picture;
};
