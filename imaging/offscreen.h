#pragma once
// Scope-bound wrappers around the imaging calls: offscreen buffers, the current port, pixel
// locks, pixel access and components.

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/component.h"
#include "imaging/exporter.h"
#include "imaging/file_spec.h"
#include "imaging/geometry.h"
#include "imaging/importer.h"
#include "imaging/pixel_map.h"
#include "imaging/port.h"

namespace kestrel {

// An offscreen pixel buffer with its own storage and drawing port.
//
//   depth asked   created as
//   1             1 bit
//   above 32      (depth - 32)-bit gray; 40 gives 8-bit gray
//   24            32 bits
//   16, 32        as asked
//   other         nothing (isValid() is false)
// A new buffer is white (32-bit: alpha 0, red, green, blue 255). Creation fails, leaving the
// object invalid, for an empty bounds rectangle or a buffer beyond 256 MiB.
class Offscreen {
public:
    Offscreen(const Rect16& bounds, std::int16_t depth);
    virtual ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    virtual bool isValid() const;
    GraphicsPort* port() const;
    PixelMapHandle pixelMapHandle() const;
    PixelMap* pixelMap() const;
    int depth() const;   // bits per pixel; 0 when invalid

    // Fills the whole bounds with the port's back colour.
    void erase();
    // Inverts every pixel of the whole bounds.
    void invert();
    // Writes 0xAARRGGBB into every pixel: 32-bit buffers store the bytes A, R, G, B; 16-bit
    // buffers store (bit 31) << 15 | R >> 3 << 10 | G >> 3 << 5 | B >> 3, high byte first;
    // other depths are left unchanged.
    void fill(std::uint32_t argb);

private:
    std::unique_ptr<GraphicsPort> port_;
    struct FreeBytes {
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], FreeBytes> storage_;
    std::size_t capacity_ = 0;   // bytes of storage_, at least the buffer's size
};

// Makes a port current for its lifetime and restores the previous one.
class PortScope {
public:
    explicit PortScope(GraphicsPort* port, GraphicsDevice device = nullptr);
    virtual ~PortScope();
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GraphicsPort* savedPort_ = nullptr;
    GraphicsDevice savedDevice_ = nullptr;
};

// Keeps a port's pixel map locked for its lifetime. Pixels are read or written directly only
// while a lock is alive.
class PixelLock {
public:
    explicit PixelLock(GraphicsPort* port);
    virtual ~PixelLock();
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;

private:
    PixelMapHandle pixelMap_ = nullptr;
};

// Direct access to the rows of a locked pixel map.
class PixelAccess {
public:
    void attach(PixelMapHandle pixelMap) { pixelMap_ = pixelMap; }
    std::int32_t rowBytes() const { return pixelMap_ ? pixelMap_->rowBytes : 0; }
    std::uint8_t* baseAddress() const { return pixelMap_ ? pixelBaseAddress(pixelMap_) : nullptr; }

private:
    PixelMapHandle pixelMap_ = nullptr;
};

// A component found by type, subtype and manufacturer, with an instance opened on it.
class ImagingComponent {
public:
    ImagingComponent(OSType type, OSType subtype, OSType manufacturer);
    virtual ~ImagingComponent();
    ImagingComponent(const ImagingComponent&) = delete;
    ImagingComponent& operator=(const ImagingComponent&) = delete;

    virtual bool isOpen() const;

protected:
    ImagingComponent() = default;
    Component component_ = nullptr;
    std::unique_ptr<ComponentInstanceBase> instance_;
};

// The importer of a design file. Every operation does nothing (and queries give 0 or false)
// when no instance could be opened; errorMessage() then says why.
class ImageImporter : public ImagingComponent {
public:
    explicit ImageImporter(const FileSpec& designFile);
    ~ImageImporter() override;

    bool isOpen() const override;
    virtual bool draw();
    virtual bool setDestination(GraphicsPort* port, GraphicsDevice device = nullptr);
    virtual bool naturalBounds(Rect16& out);
    virtual std::uint32_t imageCount();
    virtual bool selectImage(std::uint32_t index);
    bool imageInfo(std::uint32_t index, ImageInfo& out);
    // Why opening failed, or why the last operation failed; "" when all went well.
    std::string errorMessage() const;

private:
    ImporterInstance* importer() const;
    std::string openError_;
};

// A graphics exporter ("grex") of a subtype; the generator uses "BMPf", manufacturer 0.
class ImageExporter : public ImagingComponent {
public:
    ImageExporter(OSType subtype, OSType manufacturer);
    ~ImageExporter() override;

    int setInputOffscreen(GraphicsPort* port);
    int setInputPixelMap(PixelMapHandle pixelMap);
    int setOutputFile(const FileSpec& spec);
    // 0 on success; otherwise errorMessage() says why.
    int doExport();
    std::string errorMessage() const;

private:
    GraphicsExporterInstance* exporter() const;
};

}  // namespace kestrel
