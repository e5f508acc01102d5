// SPDX-License-Identifier: MIT
#include "platform/dialog/window_backend.h"

namespace orvel::dialog {

namespace {

// Picks who makes a window: the factory held in one process-wide slot, or the platform when that
// slot is empty.
WindowBackendFactory& Factory()
{
    static WindowBackendFactory factory;
    return factory;
}

}  // namespace

void SetWindowBackendFactory(WindowBackendFactory factory)
{
    Factory() = std::move(factory);
}

std::unique_ptr<WindowBackend> CreateWindowBackend(const DialogTemplate& dialogTemplate, WindowEvents& events)
{
    // Setting nullptr leaves an empty std::function, which tests false here.
    if (Factory())
        return Factory()(dialogTemplate, events);
    return CreatePlatformWindowBackend(dialogTemplate, events);
}

}  // namespace orvel::dialog
