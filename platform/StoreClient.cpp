/*
 * Holds one process-wide client pointer in an atomic, so it can be installed on one thread and
 * looked up on another.
 */
#include "platform/StoreClient.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<StoreClient*> gClient{nullptr};

}  // namespace

StoreClient* getStoreClient() {
    return gClient.load();
}

void setStoreClient(StoreClient* client) {
    gClient.store(client);
}

bool startStoreClient() {
    // Loaded once, so the pointer tested is also the one called.
    StoreClient* client = gClient.load();
    return client && client->start();
}

}  // namespace platform
