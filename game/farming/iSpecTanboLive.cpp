#include "farming/iSpecTanboLive.h"

#include "farming/cSpecTanbo.h"

std::unique_ptr<iSpecTanboLive> iSpecTanboLive::create(uint8_t kind) {
    if (kind < kFirstWeed) return std::make_unique<cSpecTanboLiveInsect>(kind);
    if (kind < KIND_COUNT) return std::make_unique<cSpecTanboLiveWeed>(kind);
    return nullptr;
}

void iSpecTanboLive::update(uint8_t season, uint8_t day, uint8_t night, float hours) {
    // The populations keep still until their rules join.
    (void)season;
    (void)day;
    (void)night;
    (void)hours;
}

const char* iSpecTanboLive::getName() const {
    return mKind < KIND_COUNT ? cSpecTanbo::kLiveNames[mKind] : "";
}
