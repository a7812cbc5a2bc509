#pragma once
// The document tab strip: tabs drawn by the control itself (status image, file-type image, shortened
// caption, close image) with back and forward buttons riding on the active tab.

#include <QTabBar>
#include <QTabWidget>

class QToolButton;

class TKvtzTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TKvtzTabBar(QWidget* parent = nullptr);

    // Status image index of a tab (0: none); drawn before the file-type image.
    void SetTabStatus(int index, int status);
    int TabStatus(int index) const;
    // File-type image index of a tab (-1: none).
    void SetTabImageIndex(int index, int image);
    int TabImageIndex(int index) const;

    QString AlwaysShowedTabString = QStringLiteral("Validation Results");
    bool CloseImagePressed() const { return m_closePressed; }

Q_SIGNALS:
    void TabImageClick(int index);
    void DoubleClicked(Qt::KeyboardModifiers modifiers, const QPoint& pos);
    void Repositioned();

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void tabLayoutChange() override;

private:
    void paintTab(QPainter& p, int index) const;
    bool m_closePressed = false;
    int m_pressedTab = -1; // the tab whose close image is held down
};

class TKvtzPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TKvtzPageControl(QWidget* parent = nullptr);

    TKvtzTabBar* KvtzTabBar() const { return m_bar; }

    void SetBackButtonVisible(bool visible);
    void SetBackButtonEnabled(bool enabled);
    void SetForwardButtonVisible(bool visible);
    void SetForwardButtonEnabled(bool enabled);
    bool BackButtonVisible() const;
    bool ForwardButtonVisible() const;
    void SetBackButtonHint(const QString& hint);
    void SetForwardButtonHint(const QString& hint);
    QToolButton* BackButton() const { return m_back; }
    QToolButton* ForwardButton() const { return m_forward; }

Q_SIGNALS:
    void TabImageClick(int index);
    void BackButtonClick(int index);
    void ForwardButtonClick(int index);
    void DoubleClicked(Qt::KeyboardModifiers modifiers, const QPoint& pos);

private:
    void placeButtons();

    TKvtzTabBar* m_bar = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_forward = nullptr;
};
