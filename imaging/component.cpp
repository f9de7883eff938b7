/*
 * Keeps a process-wide list of components and opens instances from them through their stored
 * factories. ImagingComponent ties the steps together: its constructor searches the list, opens an
 * instance on the match and owns it until destruction. ImageExporter then forwards its calls to
 * that instance, or reports failure when there is none. The list is shared and guarded by a mutex,
 * while opened instances belong to their callers.
 */
#include "imaging/component.h"

#include <deque>
#include <mutex>
#include <utility>

#include "imaging/bmp_exporter.h"
#include "imaging/exporter.h"
#include "imaging/image_exporter.h"
#include "imaging/imaging_component.h"

namespace kestrel {

struct ComponentEntry {
    ComponentDescription description;
    ComponentFactory factory;
};

namespace {

// Entries never move once registered (a deque keeps references on push_back), so a
// Component stays valid for the life of the process.
struct Registry {
    std::mutex mutex;
    std::deque<ComponentEntry> entries;

    Registry()
    {
        ComponentDescription bmp;
        bmp.type = kGraphicsExporterType;
        bmp.subtype = kBmpSubtype;
        // Pushed directly because registerComponent would call registry() again while its static
        // is still being constructed. No lock is needed, since initialization of a local static
        // runs in one thread.
        entries.push_back({bmp, [] { return std::unique_ptr<ComponentInstanceBase>(makeBmpExporter()); }});
    }
};

Registry& registry()
{
    static Registry instance;   // the built-in components register here, on first use
    return instance;
}

}  // namespace

// Building the registry is the whole job, so repeated calls add no second BMP entry.
void registerBuiltinExporters()
{
    registry();
}

void registerComponent(const ComponentDescription& description, ComponentFactory factory)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.entries.push_back({description, std::move(factory)});
}

// With `after` set, entries up to and including it are skipped, so passing back each result walks
// all the matches. An `after` that is not in the list gives null.
Component findComponent(Component after, const ComponentDescription& description)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    bool searching = after == nullptr;
    for (const ComponentEntry& e : r.entries) {
        if (!searching) {
            searching = &e == after;
            continue;
        }
        const ComponentDescription& d = e.description;
        if (d.type != description.type || d.subtype != description.subtype)
            continue;
        // Zero is a wildcard only in the request: asking for manufacturer 5 does not find an entry
        // registered with 0.
        if (description.manufacturer != 0 && d.manufacturer != description.manufacturer)
            continue;
        // Only bits set in the request's mask count; the entry's own mask is ignored. With mask 2
        // and flags 3, an entry with flags 2 matches.
        if ((d.flags & description.flagsMask) != (description.flags & description.flagsMask))
            continue;
        return &e;
    }
    return nullptr;
}

std::unique_ptr<ComponentInstanceBase> openComponentInstance(Component component)
{
    if (!component || !component->factory)
        return nullptr;
    // Runs without the registry lock, so a factory may itself search or register components.
    return component->factory();
}

void closeComponentInstance(std::unique_ptr<ComponentInstanceBase>& instance)
{
    instance.reset();
}

// --- wrappers ------------------------------------------------------------------------------

ImagingComponent::ImagingComponent(OSType type, OSType subtype, OSType manufacturer)
{
    ComponentDescription description;
    description.type = type;
    description.subtype = subtype;
    description.manufacturer = manufacturer;
    component_ = findComponent(nullptr, description);
    // component_ stays set even if the factory returns null, so isOpen tests the instance instead.
    if (component_)
        instance_ = openComponentInstance(component_);
}

ImagingComponent::~ImagingComponent()
{
    if (instance_)
        closeComponentInstance(instance_);
}

bool ImagingComponent::isOpen() const
{
    return instance_ != nullptr;
}

ImageExporter::ImageExporter(OSType subtype, OSType manufacturer)
    : ImagingComponent(kGraphicsExporterType, subtype, manufacturer)
{
}

ImageExporter::~ImageExporter() = default;

GraphicsExporterInstance* ImageExporter::exporter() const
{
    // Any factory can be registered under the exporter type, so the cast is checked. An instance
    // of another class gives null here although isOpen() is true.
    return dynamic_cast<GraphicsExporterInstance*>(instance_.get());
}

namespace {
// Nonzero, so callers that test for 0 see a failure.
constexpr int kNoExporter = -1;
}

int ImageExporter::setInputOffscreen(GraphicsPort* port)
{
    GraphicsExporterInstance* e = exporter();
    return e ? e->setInputOffscreen(port) : kNoExporter;
}

int ImageExporter::setInputPixelMap(PixelMap* pixelMap)
{
    GraphicsExporterInstance* e = exporter();
    return e ? e->setInputPixelMap(pixelMap) : kNoExporter;
}

int ImageExporter::setOutputFile(const FileSpec& spec)
{
    GraphicsExporterInstance* e = exporter();
    return e ? e->setOutputFile(spec) : kNoExporter;
}

int ImageExporter::doExport()
{
    GraphicsExporterInstance* e = exporter();
    if (!e)
        return kNoExporter;
    unsigned long bytesWritten = 0;   // the count is of no use to callers
    return e->doExport(&bytesWritten);
}

std::string ImageExporter::errorMessage() const
{
    GraphicsExporterInstance* e = exporter();
    return e ? e->lastError() : std::string("no exporter of this kind is available");
}

}  // namespace kestrel
