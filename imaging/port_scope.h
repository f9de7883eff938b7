#pragma once
// The current port, changed for a scope and restored after it.

#include "imaging/port.h"

namespace kestrel {

// Makes a port current for its lifetime and restores the previous one.
class PortScope {
public:
    explicit PortScope(GraphicsPort* port);
    virtual ~PortScope();
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;

private:
    GraphicsPort* savedPort_ = nullptr;
};

}  // namespace kestrel
