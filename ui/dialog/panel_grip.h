#pragma once
// The handle under the panel below the settings dialog's preview: dragged down, the panel grows
// (the dialog with it); dragged up, it shrinks.

#include <QWidget>

namespace kestrel {

class PanelGrip : public QWidget {
    Q_OBJECT
public:
    explicit PanelGrip(QWidget* parent = nullptr);

    QSize sizeHint() const override;

signals:
    // The left button went down on the grip.
    void dragStarted();
    // The grip is dragged `distance` logical pixels down (negative: up) from where it was taken.
    void draggedBy(int distance);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    qreal pressY_ = 0;
};

}  // namespace kestrel
