#pragma once
// The application icon (resource 128) at every size the resources hold.

#include <QIcon>

namespace kestrel {

QIcon applicationIcon();

}  // namespace kestrel
