#include "village/cSpecNpc.h"

#include <atomic>

#include "village/cResourceCsvNpcSchedule.h"

#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {
std::atomic<uint32_t> gPetKindSetups{0};
}  // namespace

void cSpecNpcPet::setupKind(size_t index, const picojson::object& element) {
    (void)element;
    if (index >= cSpecNpc::kPetCount) {
        VX_WARNING("cSpecNpcPet::setupKind: no pet %zu", index);
        return;
    }
    gPetKindSetups.fetch_add(1);
}

uint32_t cSpecNpcPet::getKindSetupCount() {
    return gPetKindSetups.load();
}

const char* const cSpecNpc::kPeopleNames[kPeopleCount] = {
    "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Diduvizo", "Dorad", "Zerozedo"};

const cResourceCsvNpcScheduleData::PLACE_T* cSpecNpcPeople::getSchedulePlaceEntry() const {
    if (!mpCurrentRow || mpCurrentRow->mPlaces.empty()) return nullptr;
    uint32_t sum = 0;
    for (const cResourceCsvNpcScheduleData::PLACE_T& place : mpCurrentRow->mPlaces) {
        sum += place.mPercent;
        if (sum > mSchedulePlaceSeed) return &place;
    }
    return &mpCurrentRow->mPlaces.back();
}

cSpecNpcPeople::cSpecNpcPeople(uint8_t index)
    : mIndex(index), mSchedulePlaceSeed(static_cast<uint8_t>(Vx::randomInt(0, 99))) {}

cSpecNpc::cSpecNpc() {
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        mPeoples[i].mIndex = i;
        mPeoples[i].mSchedulePlaceSeed = static_cast<uint8_t>(Vx::randomInt(0, 99));
    }
    for (uint8_t i = 0; i < kPetCount; ++i) mPets[i] = cSpecNpcPet(i);
}

namespace {
std::atomic<uint32_t> gPeopleSetupCount{0};
}  // namespace

void cSpecNpcPeople::setup() {
    gPeopleSetupCount.fetch_add(1);
}

uint32_t cSpecNpcPeople::getSetupCount() {
    return gPeopleSetupCount.load();
}

bool cSpecNpcPeople::isFree() const {
    if (mNpcF & 1u) return false;
    if (mpCurrentRow && !(mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_IDLE)) return false;
    return !mpWork || mpWork->getType() == iNpcWork::kTypeCollect;
}

void cSpecNpcPeople::endWork() {
    if (!mpWork) return;
    mpWork->finish();
    mpWork.reset();
}

tCharacter* cSpecNpcPeople::deploy(tScriptCmd* script) {
    (void)script;
    ++mDeployCount;
    return nullptr;
}

void cSpecNpc::update() {
    for (cSpecNpcPeople& people : mPeoples) {
        if (people.mpWork && !people.mpWork->update()) people.mpWork.reset();
    }
}

bool cSpecNpc::checkQuestMembers(uint16_t mask, uint32_t questHash) const {
    (void)questHash;
    for (uint8_t i = 0; i < kPeopleCount; ++i) {
        if ((mask & (1u << i)) && !mPeoples[i].isFree()) return false;
    }
    return true;
}

bool cSpecNpc::isKachikugoyaOpen() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (!event) return false;
    if (event->getFlagByName("FreePlay")) return true;
    if (!event->getFlagByName("499_Sub_Diveriv_Kachikugoya")) return false;
    return event->getIntByName("Home_Level") != 1 || event->getFlagByName("699_Repair_Kachiku");
}
