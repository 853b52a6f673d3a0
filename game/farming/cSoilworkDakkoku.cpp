/*
 * Counts down the bundles still to thresh and turns the outcome into the season's result. The
 * count starts from the cut hills, addBundles moves it and grants tool experience, and the step
 * finishes at zero or at the base class's deadline. Evaluation then writes time and tool and
 * requests the hulling.
 */
#include "farming/cSoilworkDakkoku.h"

#include <algorithm>
#include <cstdint>

#include "character/tYoruneFarm.h"
#include "farming/cDakkokuAshibumi.h"
#include "farming/cSpecTanbo.h"
#include "state/sSpec.h"

namespace {

// The experience categories of threshing by sticks and by comb.
constexpr uint8_t kXpKokibashi = 6;
constexpr uint8_t kXpSenbakoki = 7;

}  // namespace

cSoilworkDakkoku::cSoilworkDakkoku(cSpecTanboSoil* soil) : iSoilworkPlayer(soil) {}

// Defined here because the header only forward-declares cDakkokuAshibumi, and destroying the
// unique_ptr needs the complete type.
cSoilworkDakkoku::~cSoilworkDakkoku() = default;

void cSoilworkDakkoku::initialize() {
    const uint16_t cut = mpSoil ? mpSoil->mInakabuCutCount : 0;
    // At least one bundle, since a count of 0 would make isFinished true at once.
    mIneCount = std::max<uint16_t>(1, cut);
}

bool cSoilworkDakkoku::isFinished() {
    if (iSoilwork::isFinished()) return true;
    return mIneCount == 0;
}

float cSoilworkDakkoku::getProgress() const {
    const uint16_t cut = mpSoil ? mpSoil->mInakabuCutCount : 0;
    // Avoids dividing by zero when no hill was cut. Otherwise 40 cut and 10 left give 0.75, and a
    // count raised above the cut hills is clamped to 0.
    if (cut == 0) return mIneCount == 0 ? 1.0f : 0.0f;
    return std::clamp(1.0f - static_cast<float>(mIneCount) / static_cast<float>(cut), 0.0f, 1.0f);
}

bool cSoilworkDakkoku::isAtSpot(const tYoruneFarm& heroine) const {
    if (mpThresher) return heroine.mWorkPosition == 0;
    return iSoilworkPlayer::isAtSpot(heroine);
}

int32_t cSoilworkDakkoku::addBundles(int32_t n) {
    const int32_t before = mIneCount;
    // The sum is taken in 64 bits so that an extreme n cannot overflow before the clamp.
    const int64_t after = std::clamp<int64_t>(static_cast<int64_t>(before) + n, 0, UINT16_MAX);
    mIneCount = static_cast<uint16_t>(after);
    if (mTool == kToolKokibashi || mTool == kToolSenbakoki) {
        if (sSpec* spec = sSpec::get()) {
            // The amount follows n, not the clamped move: with 3 bundles left, n = -5 passes 10
            // experience while the function returns -3.
            spec->getTanbo()->addSoilworkXp(mTool == kToolKokibashi ? kXpKokibashi : kXpSenbakoki,
                                            -kXpPerBundle * static_cast<float>(n));
        }
    }
    return static_cast<int32_t>(after) - before;
}

void cSoilworkDakkoku::createThresher() {
    // Destroys the old thresher before the new one is constructed, so two never exist at once.
    mpThresher.reset();
    mpThresher = std::make_unique<cDakkokuAshibumi>();
}

void cSoilworkDakkoku::destroyThresher() {
    mpThresher.reset();
}

void cSoilworkDakkoku::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    cSpecTanboResult& result = *tanbo.getResult();
    // The middle of the work: 8 hours of threshing put it 4 hours after the start.
    result.mDakkoku_Time = mBeginTime + getWorkHours() * 0.5f;
    result.mDakkoku_Tool = mTool;
    if (mpSoil) {
        if (cSpecTanboIneState* state = mpSoil->getIneGrow().getState(kCrackedGrainState))
            state->addDouwaremai(0);
    }
    tanbo.requestSoilwork(TYPE_MOMISURI);
}

void cSoilworkDakkoku::writeBackup(SOILWORK_RECORD_T& record) const {
    iSoilworkPlayer::writeBackup(record);
    record.mDakkoku_IneCount = mIneCount;
}

void cSoilworkDakkoku::readBackup(const SOILWORK_RECORD_T& record) {
    iSoilworkPlayer::readBackup(record);
    mIneCount = record.mDakkoku_IneCount;
}
