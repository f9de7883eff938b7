#pragma once
// The preview widget: holds its importer (its own, or shared with the run that opened the
// design) and owns its renderer, paints the composed picture at the
// widget's size in device pixels, and turns clicks into design points.

#include <memory>
#include <optional>

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QWidget>

#include "analysis/menu_design.h"
#include "imaging/file_spec.h"
#include "ui/preview/preview_renderer.h"

namespace kestrel {

class CKestrelView : public QWidget, public PreviewInvalidator {
    Q_OBJECT
public:
    explicit CKestrelView(QWidget* parent = nullptr);
    ~CKestrelView() override;

    // Opens the view's own importer on the design file and decodes the layers once; with
    // `open`, an importer already open on that file, the view shares it instead.
    void attachDesignFile(const FileSpec& designFile, std::shared_ptr<ImageImporter> open = nullptr);
    // Takes an importer that is already open (attachDesignFile opens one on the file).
    void attachImporter(std::shared_ptr<ImageImporter> importer);
    const FileSpec& designFile() const { return designFile_; }
    ImageImporter* importer() const { return importer_.get(); }

    // Select through the renderer; a change signals selectionChanged().
    bool selectNavButton(ButtonId id);
    bool selectTextButton(ButtonId id);
    PreviewRenderer& renderer();
    // The design point under a widget point (logical pixels): the picture fills the widget's
    // W x H device pixels, so the point at device position (dx, dy) shows design pixel
    // (dx * FW / W, dy * FH / H), rounded down, for the design's frame of FW x FH pixels.
    Point16 designPointAt(QPointF point) const;
    // The same for a widget of `picture` device pixels at the device pixel ratio `ratio`,
    // showing a frame of `frame` pixels.
    static Point16 designPointAt(QPointF point, qreal ratio, QSize picture,
                                 QSize frame = QSize(kDesignWidth, kDesignHeight));
    // The widget's size in device pixels: the size of the picture it paints.
    QSize pictureSize() const;

    void invalidatePreview() override;

    // Frames a rectangle of the design (inclusive bounds: right and bottom are the last column
    // and row) over whatever the preview shows; nullopt removes the frame. The frame is a
    // double line just outside the rectangle, dark outside and light inside, each kFrameLine
    // logical pixels wide, so that it stands out on any picture. With `safeAreas` the safe-area
    // frames show along with it (and go with it), whatever setSafeAreas says.
    void setFrame(std::optional<Rect16> inclusive, bool safeAreas = false);
    const std::optional<Rect16>& frame() const { return frame_; }
    static constexpr int kFrameLine = 2;

    // Draws the title-safe and action-safe frames over whatever the preview shows.
    void setSafeAreas(bool shown);
    bool safeAreas() const { return safeAreas_; }
    // True while the safe areas are drawn: switched on, or shown with the frame.
    bool showsSafeAreas() const { return safeAreas_ || frameSafeAreas_; }

signals:
    // A selection in the preview changed, by a click or a select call: the controls that show
    // it follow (the settings dialog's navigation and text lists).
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Scales the composed picture to width x height device pixels into image_.
    void renderToImage(int width, int height);

    FileSpec designFile_;
    // Destroyed in reverse order: the importer goes before the renderer that used it.
    std::unique_ptr<PreviewRenderer> renderer_;
    std::shared_ptr<ImageImporter> importer_;
    std::unique_ptr<Offscreen> screen_;   // the device-sized picture that present() fills
    QImage image_;
    std::optional<Rect16> frame_;
    bool frameSafeAreas_ = false;
    bool safeAreas_ = false;
};

}  // namespace kestrel
