#pragma once
// A component of the registry (component.h) with an instance opened on it: the base of the
// importer and exporter wrappers.

#include <memory>

#include "imaging/component.h"

namespace kestrel {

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

}  // namespace kestrel
