#pragma once
#include <functional>

#include "platform/Thread.h"

namespace Zarnik {

// The common start routine of every worker thread: takes over a heap-held
// callable, frees the holder and calls it.
void threadEntry(std::function<void()>* holder);

// Starts a thread whose body runs through threadEntry.
platform::Thread startThread(std::function<void()> body);

}  // namespace Zarnik
