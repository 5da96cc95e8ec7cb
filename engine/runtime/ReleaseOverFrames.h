// releaseOverFrames: lets go of the items of a long list a slice a frame, on the main thread,
// so that no one frame spends its time freeing thousands of small blocks (nor leaves the
// allocator that many to gather up at its next large request). What is left when the queue
// goes is freed with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/runtime/MainQueue.h"

namespace engine {

template <class T>
void releaseOverFrames(MainQueue& queue, std::vector<T>&& items, std::size_t perFrame) {
    struct Slices {
        std::vector<T> items;
        std::size_t perFrame;
        MainQueue& queue;

        static void next(const std::shared_ptr<Slices>& self) {
            std::vector<T>& items = self->items;
            for (std::size_t n = 0; n < self->perFrame && !items.empty(); ++n) items.pop_back();
            if (!items.empty()) self->queue.post([self] { next(self); });
        }
    };
    if (items.empty()) return;
    auto slices = std::make_shared<Slices>(Slices{std::move(items), std::max<std::size_t>(perFrame, 1), queue});
    queue.post([slices] { Slices::next(slices); });
}

}  // namespace engine
