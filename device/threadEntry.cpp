/*
 * Runs a callable on a new platform thread, passing it through a heap holder that threadEntry
 * frees before the body starts, however long that runs.
 */
#include "device/threadEntry.h"

#include <memory>
#include <utility>

namespace Zarnik {

void threadEntry(std::function<void()>* holder) {
    std::unique_ptr<std::function<void()>> owned(holder);
    std::function<void()> body = std::move(*owned);
    owned.reset();
    if (body) body();
}

platform::Thread startThread(std::function<void()> body) {
    auto* holder = new std::function<void()>(std::move(body));
    return platform::Thread([holder] { threadEntry(holder); });
}

}  // namespace Zarnik
