#pragma once
// The thin vertical bar that stands in for a hidden pane: its caption turned to run down the bar, and a
// restore button at the top.

#include <QWidget>

class QToolButton;

class TThinBar final : public QWidget {
    Q_OBJECT
    // Lets the form strings re-label the bar like any captioned control.
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
public:
    TThinBar(const QString& caption, QWidget* parent = nullptr);

    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    QToolButton* RestoreButton() const { return m_restore; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // A click on the bar itself (not on its button).
    void Clicked();
    void RestoreClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_caption;
    QToolButton* m_restore = nullptr;
};
