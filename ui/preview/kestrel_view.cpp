#include "ui/preview/kestrel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "imaging/pixel_map.h"
#include "ui/preview/safe_areas.h"

namespace kestrel {

CKestrelView::CKestrelView(QWidget* parent)
    : QWidget(parent), renderer_(std::make_unique<PreviewRenderer>(this))
{
    // Every paint covers the whole widget with the picture: no erase first, so no flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

CKestrelView::~CKestrelView() = default;

void CKestrelView::attachDesignFile(const FileSpec& designFile, std::shared_ptr<ImageImporter> open)
{
    designFile_ = designFile;
    attachImporter(open != nullptr ? std::move(open) : std::make_shared<ImageImporter>(designFile_));
}

void CKestrelView::attachImporter(std::shared_ptr<ImageImporter> importer)
{
    // The renderer drops the old importer before it is released.
    renderer_->attachImporter(importer.get());
    importer_ = std::move(importer);
}

bool CKestrelView::selectNavButton(ButtonId id)
{
    const bool changed = renderer_->selectNavButton(id);
    if (changed) {
        emit selectionChanged();
    }
    return changed;
}

bool CKestrelView::selectTextButton(ButtonId id)
{
    const bool changed = renderer_->selectTextButton(id);
    if (changed) {
        emit selectionChanged();
    }
    return changed;
}

PreviewRenderer& CKestrelView::renderer()
{
    return *renderer_;
}

QSize CKestrelView::pictureSize() const
{
    const qreal ratio = devicePixelRatioF();
    return {qRound(width() * ratio), qRound(height() * ratio)};
}

Point16 CKestrelView::designPointAt(QPointF point) const
{
    const Rect16& frame = renderer_->frameRect();
    return designPointAt(point, devicePixelRatioF(), pictureSize(), QSize(rectWidth(frame), rectHeight(frame)));
}

Point16 CKestrelView::designPointAt(QPointF point, qreal ratio, QSize picture, QSize frame)
{
    if (picture.isEmpty()) {
        return {};
    }
    // A device position comes back from logical coordinates with rounding noise (134 device
    // pixels at a ratio of 1.5 read 133.99999): a millionth of a pixel settles it.
    const auto designCoordinate = [](qreal device, int extent, int size) {
        const qreal at = std::floor(device * size / extent + 1e-6);
        return static_cast<std::int16_t>(std::clamp<qreal>(at, 0, size - 1));
    };
    return {designCoordinate(point.y() * ratio, picture.height(), frame.height()),
            designCoordinate(point.x() * ratio, picture.width(), frame.width())};
}

void CKestrelView::invalidatePreview()
{
    update();
}

void CKestrelView::setFrame(std::optional<Rect16> inclusive, bool safeAreas)
{
    frame_ = inclusive;
    frameSafeAreas_ = safeAreas;
    update();
}

void CKestrelView::setSafeAreas(bool shown)
{
    safeAreas_ = shown;
    update();
}

void CKestrelView::renderToImage(int width, int height)
{
    if (width > std::numeric_limits<std::int16_t>::max() || height > std::numeric_limits<std::int16_t>::max()) {
        // Beyond the coordinates of a pixel map: paint nothing.
        screen_.reset();
        image_ = QImage();
        return;
    }
    Rect16 destination;
    makeRect(destination, 0, 0, width, height);
    if (!screen_ || !screen_->isValid() || screen_->pixelMap()->width() != width ||
        screen_->pixelMap()->height() != height) {
        screen_ = std::make_unique<Offscreen>(destination, 32);
        image_ = QImage(width, height, QImage::Format_RGB32);
    }
    if (!screen_->isValid() || image_.isNull()) {
        // No buffer of that size: paint nothing rather than an uninitialised picture.
        screen_.reset();
        image_ = QImage();
        return;
    }
    renderer_->present(screen_->port(), destination);

    // The buffer's pixels are the bytes alpha, red, green, blue; alpha is not part of the
    // picture.
    const PixelMap& pm = *screen_->pixelMap();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pm.baseAddr + static_cast<std::ptrdiff_t>(y) * pm.rowBytes;
        auto* dst = reinterpret_cast<QRgb*>(image_.scanLine(y));
        for (int x = 0; x < width; ++x, src += 4) {
            dst[x] = qRgb(src[1], src[2], src[3]);
        }
    }
}

void CKestrelView::paintEvent(QPaintEvent* /*event*/)
{
    const QSize picture = pictureSize();
    if (picture.isEmpty()) {
        return;
    }
    renderToImage(picture.width(), picture.height());
    if (image_.isNull()) {
        return;
    }
    // One image pixel to one device pixel: the painter neither scales nor smooths.
    image_.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), image_);
    if (frame_) {
        // Around the framed pixels as scaled to the widget (logical pixels): a light ring next to
        // them and a dark one outside it, each kFrameLine wide, so that it shows on any picture
        // and leaves the framed pixels themselves to be seen. Rings of filled rectangles stay
        // whole logical pixels at any device pixel ratio.
        const int w = width();
        const int h = height();
        const Rect16& f = *frame_;
        const int fw = rectWidth(renderer_->frameRect());
        const int fh = rectHeight(renderer_->frameRect());
        const QRect around(QPoint(f.left * w / fw, f.top * h / fh),
                           QPoint((f.right + 1) * w / fw - 1, (f.bottom + 1) * h / fh - 1));
        const auto ring = [&](int inner, const QColor& colour) {
            const QRect outer = around.adjusted(-inner - kFrameLine, -inner - kFrameLine, inner + kFrameLine,
                                                inner + kFrameLine);
            const QRect hole = around.adjusted(-inner, -inner, inner, inner);
            painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), kFrameLine), colour);
            painter.fillRect(QRect(outer.left(), hole.bottom() + 1, outer.width(), kFrameLine), colour);
            painter.fillRect(QRect(outer.left(), hole.top(), kFrameLine, hole.height()), colour);
            painter.fillRect(QRect(hole.right() + 1, hole.top(), kFrameLine, hole.height()), colour);
        };
        ring(0, QColor(255, 255, 0));
        ring(kFrameLine, QColor(0, 0, 0));
    }
    if (showsSafeAreas()) {
        drawSafeAreas(painter, rect(), renderer_->design().frame);
    }
}

void CKestrelView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && width() > 0 && height() > 0) {
        renderer_->handleClick(designPointAt(event->position()));
        if (renderer_->navSelection() != kNoButton || renderer_->textSelection() != kNoButton) {
            emit selectionChanged();
        }
    }
    QWidget::mousePressEvent(event);
}

}  // namespace kestrel
