#pragma once
// A small registry of imaging components, keyed by four-character codes.

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel {

using OSType = std::uint32_t;

// 'grex' style four-character code: the first character in the top byte.
constexpr OSType fourCharCode(const char (&s)[5])
{
    return (OSType(std::uint8_t(s[0])) << 24) | (OSType(std::uint8_t(s[1])) << 16) |
           (OSType(std::uint8_t(s[2])) << 8) | OSType(std::uint8_t(s[3]));
}

inline constexpr OSType kGraphicsExporterType = fourCharCode("grex");
inline constexpr OSType kBmpSubtype = fourCharCode("BMPf");

struct ComponentDescription {
    OSType type = 0;
    OSType subtype = 0;
    OSType manufacturer = 0;   // 0 matches any manufacturer
    std::uint32_t flags = 0;
    std::uint32_t flagsMask = 0;
};

// Base of every open component instance.
class ComponentInstanceBase {
public:
    virtual ~ComponentInstanceBase() = default;
};

struct ComponentEntry;
using Component = const ComponentEntry*;
using ComponentFactory = std::function<std::unique_ptr<ComponentInstanceBase>()>;

// Registers a component; later registrations come after earlier ones in searches.
void registerComponent(const ComponentDescription& description, ComponentFactory factory);
// The first registered component after `after` (null: from the first) whose type and subtype
// equal the description's and whose manufacturer equals it or the description's is 0.
Component findComponent(Component after, const ComponentDescription& description);
std::unique_ptr<ComponentInstanceBase> openComponentInstance(Component component);
void closeComponentInstance(std::unique_ptr<ComponentInstanceBase>& instance);

}  // namespace kestrel
