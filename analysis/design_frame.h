#pragma once
// The frame of every menu design and of every picture made from one: 720 x 480 pixels, the
// DVD menu's frame. The work buffer, the scanners, the check, the generated pictures, the
// preview and the disc's menus all have this size.

namespace kestrel {

inline constexpr int kDesignWidth = 720;
inline constexpr int kDesignHeight = 480;

}  // namespace kestrel
