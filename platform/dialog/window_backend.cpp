// SPDX-License-Identifier: MIT
#include "platform/dialog/window_backend.h"

#include "platform/dialog/free_places.h"

namespace orvel::dialog {

namespace {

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
    if (Factory())
        return Factory()(dialogTemplate, events);
    return CreatePlatformWindowBackend(dialogTemplate, events);
}

void WindowBackend::ListAddMany(int id, std::vector<Text> lines, std::vector<int>* places)
{
    places->assign(lines.size(), LIST_ERROR);
    std::vector<std::size_t> added;  // the lines the window took, in turn
    std::vector<std::size_t> indices;
    int count = ListCount(id);
    if (count < 0)
        return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int index = ListAdd(id, lines[i]);
        if (index < 0 || index > count)
            continue;
        ++count;
        added.push_back(i);
        indices.push_back(static_cast<std::size_t>(index));
    }
    // Where each line stands now, from the indices alone (so whatever order
    // the window sorts by): the last one added stands at its index; each
    // earlier one at its index among the places the later ones left free.
    FreePlaces free(static_cast<std::size_t>(count));
    for (std::size_t j = added.size(); j-- > 0;)
        (*places)[added[j]] = static_cast<int>(free.TakeNth(indices[j]));
}

}  // namespace orvel::dialog
