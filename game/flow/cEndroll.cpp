/*
 * Runs the end credits on a clock counted in frames. start takes over the calendar bits and the
 * effect volume, makes the skip gauge and lists the stage's models; update then advances the
 * times, turns the scroll time into the roll's scroll rate and looks for a skip request. updateLod
 * works apart from that, hiding listed models by squared camera distance. HUD groups are
 * remembered by id and looked up at each use, so one that has gone is passed over. The destructor
 * gives back the calendar bits and volume, kills the groups and releases the files.
 */
#include "flow/cEndroll.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <mutex>

#include "audio/cAudioChannel.h"
#include "audio/cAudioVolume.h"
#include "audio/sAudio.h"
#include "file/cFileContents.h"
#include "file/cPath.h"
#include "file/cResourceCsvCredits.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/tMoveCamera.h"
#include "hud/sHud.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgGrass.h"
#include "stage/cBgModel.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/iParam.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudVScroll.h"

// The position of a path is the list number its models go into, so the three plants must stay in
// front, then road, then water.
const char* const cEndroll::kModelPaths[kModelListCount] = {
    "Model/Bg/Unique/Ev_EndCredit/Plant_Higanbana/Plant_Higanbana.zkmdl",
    "Model/Bg/Unique/Ev_EndCredit/Plant_Himekugu/Plant_Himekugu.zkmdl",
    "Model/Bg/Unique/Ev_EndCredit/Plant_Obako/Plant_Obako.zkmdl",
    "Model/Bg/Unique/Ev_EndCredit/L05_Road/L05_Road.zkmdl",
    "Model/Bg/Unique/Ev_EndCredit/L06_Water/L06_Water.zkmdl",
};

namespace {

// These numbers are indices into kModelPaths and must change together with it.
constexpr uint32_t kPlantLists = 3;
constexpr uint32_t kRoadList = 3;
constexpr uint32_t kWaterList = 4;

// The plant table, largest distance first: the first row at or under the distance
// gives the step.
constexpr cEndroll::LOD_T kPlantRows[] = {
    {3000.0f * 3000.0f, 0}, {2400.0f * 2400.0f, 8}, {1800.0f * 1800.0f, 4}, {1200.0f * 1200.0f, 2}};
static_assert(std::all_of(std::begin(kPlantRows), std::end(kPlantRows),
                          [](const cEndroll::LOD_T& row) { return (row.mStep & (row.mStep - 1)) == 0; }),
              "plant steps are powers of two (or 0)");
// plantRow counts the rows above a distance, and that count is the index of the first matching row
// only while the rows descend.
static_assert(std::is_sorted(std::begin(kPlantRows), std::end(kPlantRows),
                             [](const cEndroll::LOD_T& a, const cEndroll::LOD_T& b) {
                                 return a.mDistance2 > b.mDistance2;
                             }),
              "plant rows from the largest distance down");
// The step of each row, then 1 (every instance) under the last row.
constexpr auto kPlantSteps = [] {
    std::array<uint8_t, std::size(kPlantRows) + 1> steps{};
    for (size_t i = 0; i < std::size(kPlantRows); ++i) steps[i] = kPlantRows[i].mStep;
    steps.back() = 1;
    return steps;
}();
// Per row, the index bits that must be clear for an instance to show (step - 1), and
// whether the row hides every instance (step 0): the thinning then needs no branch.
constexpr auto kPlantIndexMasks = [] {
    // For the steps 0, 8, 4, 2, 1 the masks are 0, 7, 3, 1, 0. Step 0 shares mask 0 with step 1,
    // which is why kPlantHideAll has to tell them apart.
    std::array<uint32_t, kPlantSteps.size()> masks{};
    for (size_t i = 0; i < kPlantSteps.size(); ++i) masks[i] = kPlantSteps[i] == 0 ? 0u : kPlantSteps[i] - 1u;
    return masks;
}();
constexpr auto kPlantHideAll = [] {
    std::array<uint32_t, kPlantSteps.size()> hide{};
    for (size_t i = 0; i < kPlantSteps.size(); ++i) hide[i] = kPlantSteps[i] == 0 ? 1u : 0u;
    return hide;
}();

// The rows above the distance are the leading ones, so their count is the index of the first
// row at or under it, found without a branch per row; a NaN distance passes them all.
uint32_t plantRow(float distance2) {
    // At distance 2000 the square is 4,000,000: the rows for 3000 and 2400 lie above it and the
    // one for 1800 does not, so the result is 2, whose step is 4. Below 1200 the result is 4, one
    // past the last row, which is why the derived arrays have an extra element.
    uint32_t row = 0;
    for (const cEndroll::LOD_T& limit : kPlantRows) row += !(limit.mDistance2 <= distance2) ? 1u : 0u;
    return row;
}

// Road, then water: the squared distance from which each is hidden.
constexpr cEndroll::LOD_T kFarRows[] = {{10000.0f * 10000.0f, 0}, {2000.0f * 2000.0f, 0}};

// Without a timer each call counts as one whole frame.
float frameStep() {
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

// Converts seconds to the frames the credits count in; 60 stands in when there is no timer.
float framesPerSecond() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? static_cast<float>(static_cast<uint16_t>(timer->mBaseFps)) : 60.0f;
}

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// Touches only the credits' own bits, so the calendar's other flags survive both the setting and
// the clearing.
void setCalendarBits(bool on) {
    sSpec* spec = sSpec::get();
    cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return;
    if (on) {
        date->mFlags |= cEndroll::kCalendarBits;
    } else {
        date->mFlags &= ~cEndroll::kCalendarBits;
    }
}

void setEffectGain(float gain) {
    const Vx::sAudio* audio = Vx::sAudio::get();
    if (Vx::cAudioVolume* volume = audio ? audio->getVolume() : nullptr) volume->setGain(cEndroll::kEffectCategory, gain);
}

// Id 0 means the group was never made.
Vx::cHudGroup* findGroup(int32_t id) {
    Vx::sHud* hud = Vx::sHud::get();
    return hud && id != 0 ? hud->findGroup(id) : nullptr;
}

// Null also when camera 0 is of another type, in which case panCamera leaves it alone.
// currentCameraPosition accepts other camera types, as it needs just the position.
Vx::tMoveCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? dynamic_cast<Vx::tMoveCamera*>(cameras->findCamera(0)) : nullptr;
}

bool currentCameraPosition(Vx::Vec3& out) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return false;
    out = camera->mPosition;
    return true;
}

// Eases from start to end over n frames, or stops on start when they are the same.
void easeOrStop(Vx::cEasing<Vx::Vec3>& easing, const Vx::Vec3& start, const Vx::Vec3& end, float n) {
    if (start == end) {
        easing.setValue(start);
        return;
    }
    easing.play(Vx::iEasing::Normal, n, Vx::iEasing::Linear, 0.0f, start, end, true);
}

}  // namespace

// This also runs for credits that were never started. The gain goes to 1, not to a value saved by
// start.
cEndroll::~cEndroll() {
    setCalendarBits(false);
    setEffectGain(1.0f);
    if (Vx::sHud* hud = Vx::sHud::get()) {
        Vx::cScopedLock lock(hud);
        for (const int32_t id : {mRollGroupId, mSkipGroupId}) {
            if (Vx::cHudGroup* group = id != 0 ? hud->findGroup(id) : nullptr) group->killAll();
        }
    }
    if (Vx::sFile* files = Vx::sFile::get()) {
        for (const int32_t handle : mFiles) files->release(handle);
    }
}

void cEndroll::addFile(const std::string& path) {
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    const int32_t handle = files->read(Vx::cPath(path));
    // A negative handle is a failed request and is not kept, so the destructor releases just what
    // was obtained. Adding a path again stores another handle, which gets its own release.
    if (handle >= 0) mFiles.push_back(handle);
}

void cEndroll::setupRoll(float seconds) {
    // The duration is set before the HUD is touched, so it holds even when no group can be made.
    mDuration = seconds * framesPerSecond();
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    Vx::cScopedLock lock(hud);
    Vx::cHudGroup* group = hud->createGroup(kHudList, kRollLayout).get();
    if (!group) return;
    // The id is kept before the table is checked: if the credits are not loaded yet the roll stays
    // unfilled, but the destructor can still find the group and kill it.
    mRollGroupId = group->getId();
    const cResourceCsvCredits* table = getCreditsTable();
    if (!table) return;
    auto* roll = dynamic_cast<Vx::tHudVScroll*>(group->findHudByName(kRollWidget));
    if (!roll) return;
    table->setupHud(*roll);
    // The roll waits at its start until update gives it a rate.
    roll->setScrollRate(0.0f);
}

void cEndroll::start() {
    if (mbStarted) return;
    // Set before the work, so a second call cannot make another gauge or list the models again.
    mbStarted = 1;
    setCalendarBits(true);
    setEffectGain(0.0f);
    if (Vx::sHud* hud = Vx::sHud::get()) {
        Vx::cScopedLock lock(hud);
        if (Vx::cHudGroup* gauge = hud->createGroup(kHudList, kSkipLayout).get()) {
            ::sHud::setupScreen(*gauge);
            mSkipGroupId = gauge->getId();
        }
    }
    // Models collected before start would otherwise be listed twice.
    for (auto& list : mModels) list.clear();
    for (auto& list : mLod) list.clear();
    if (const tBg* stage = currentStage()) collectModels(stage->getModels());
}

void cEndroll::collectModels(const std::vector<std::shared_ptr<cBgModel>>& models) {
    uint32_t hashes[kModelListCount];
    for (uint32_t i = 0; i < kModelListCount; ++i) hashes[i] = Vx::hashPath(kModelPaths[i]);
    for (const std::shared_ptr<cBgModel>& model : models) {
        if (!model || model->getKind() != cBgModel::KIND_NORMAL) continue;
        for (uint32_t i = 0; i < kModelListCount; ++i) {
            if (model->getPathHash() == hashes[i]) {
                // Both lists grow together, because updateLod uses the index of a record to find
                // its model.
                mModels[i].push_back(model);
                mLod[i].push_back(LOD_ENTRY_T::of(*model));
                break;
            }
        }
    }
}

// The request is bit 0 of the gauge's first parameter. The size is checked first because exactly
// four bytes are copied out.
bool cEndroll::isSkipRequested() const {
    const Vx::cHudGroup* group = findGroup(mSkipGroupId);
    if (!group || group->mParams.empty() || !group->mParams[0]) return false;
    Vx::iParam& flags = *group->mParams[0];
    if (flags.getValueSize() != 4) return false;
    uint32_t word = 0;
    std::memcpy(&word, flags.getValuePtr(), sizeof(word));
    return (word & 1u) != 0;
}

void cEndroll::update() {
    const float step = frameStep();
    mElapsed += step;
    // mElapsed runs on every update, but mScroll only while scrolling is on, so the roll can be
    // held without disturbing the pan's clock.
    if (mbScrolling) mScroll += step;

    if (Vx::sHud* hud = Vx::sHud::get()) {
        Vx::cScopedLock lock(hud);
        if (Vx::cHudGroup* roll = findGroup(mRollGroupId)) {
            std::lock_guard widgets(roll->getWidgetMutex());
            if (!roll->getWidgets().empty()) {
                // Only the group's first widget is tried, although setupRoll finds the roll by
                // name, so the roll has to come first in the layout.
                if (auto* scroll = dynamic_cast<Vx::tHudVScroll*>(roll->getWidgets().front())) {
                    // The fallback avoids dividing by zero when no duration was set. With a
                    // duration of 3600 frames, a scroll of 900 gives a rate of 0.25, and from 3600
                    // on the rate stays at 1.
                    const float d = mDuration < 0.00001f ? kDefaultDuration : mDuration;
                    scroll->setScrollRate(std::min(1.0f, mScroll / d));
                }
            }
        }
    }

    // The roll above keeps moving after a skip; from here on only the skip itself is decided.
    if (mbSkipped || mbSkipDisabled) return;
    const Vx::sFile* files = Vx::sFile::get();
    // While files are loading or the scene is blocked, the gauge is not read. Nothing is
    // remembered, so the request must still stand on a later frame.
    if (files && !files->isIdle()) return;
    const sAction* action = sAction::getAction();
    if (action && (action->mScene.mSceneFlags & kBlockingSceneFlags)) return;
    if (!isSkipRequested()) return;
    skip();
}

void cEndroll::skip() {
    fadeOutMusic();
    sAction* action = sAction::getAction();
    const sBg* stages = sBg::get();
    const cBgDatabase* after = stages ? stages->getDatabase(Vx::hashString(kAfterStage)) : nullptr;
    if (after && action) {
        action->mStage.playSystemEvent(after->mName, "");
    } else {
        VX_WARNING("cStage::eventAreaMove: Bg not found");
    }
    if (action) action->mStage.mMove.mFadeColour = 0xFF000000u;
    // Set even when the stage was not found, so the warning and the music fade are not repeated
    // every frame.
    mbSkipped = 1;
}

void cEndroll::fadeOutMusic() {
    ::sAudio* game = ::sAudio::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!game || !audio) return;
    const Vx::cAudioPool& pool = game->getPool(0);
    // The pool may be shorter than the music's index, so the count is checked before the entry is
    // fetched.
    if (pool.getEntryCount() <= kMusicEntry) return;
    const Vx::cAudioDatabase* entry = pool.getEntry(kMusicEntry);
    Vx::cAudioChannel* channel = entry ? audio->findChannelBySound(entry) : nullptr;
    if (!channel || !channel->isLiveChannel()) return;
    // A paused channel is resumed first, so that the fade is asked of a running one.
    if (channel->mChannelState.load() == Vx::cAudioChannel::CH_PAUSED) channel->resume(0);
    channel->stop(kMusicFadeFrames);
}

void cEndroll::panCamera(const Vx::Vec3& base, float seconds, const Vx::Vec3& position, const Vx::Vec3& lookAt) {
    // The offset depends on the time since mPanStart, so a new shot carries on the slide instead
    // of starting at zero. With s = 100 and 2 seconds at 60 frames, n is 120 and x goes from -150
    // to -330. Position and target get the same offsets, which keeps the viewing direction
    // unchanged.
    const float s = mElapsed - mPanStart;
    const float n = seconds * framesPerSecond();
    const float startOffset = s * kPanPerFrame;
    const float endOffset = (s + n) * kPanPerFrame;
    Vx::tMoveCamera* camera = currentCamera();
    if (!camera) return;
    // base + (point - base) is the point itself.
    (void)base;
    easeOrStop(camera->mPositionEasing, position + Vx::Vec3(startOffset, 0.0f, 0.0f),
               position + Vx::Vec3(endOffset, 0.0f, 0.0f), n);
    easeOrStop(camera->mTargetEasing, lookAt + Vx::Vec3(startOffset, 0.0f, 0.0f),
               lookAt + Vx::Vec3(endOffset, 0.0f, 0.0f), n);
}

void cEndroll::setCreditText(Vx::tHudBase* widget, const std::string& key) {
    auto* text = dynamic_cast<Vx::tHudFont*>(widget);
    const cResourceCsvCredits* table = getCreditsTable();
    // For "Staff_3" the category is "Staff", the part before the first underscore, while the entry
    // is matched by the hash of the whole key. A key without an underscore, or one not found,
    // leaves the widget's text as it was.
    const size_t cut = key.find('_');
    if (!text || !table || cut == std::string::npos) return;
    const cResourceCsvCredits::CATEGORY_T* category = table->findCategory(Vx::hashString(key.substr(0, cut)));
    if (!category) return;
    const uint32_t hash = Vx::hashString(key);
    const Vx::sConfig* config = Vx::sConfig::get();
    // Language 0 reads column 0 and every other language column 1; without a config the English
    // setting decides.
    const int column = (config ? config->mLanguage : Vx::sConfig::kLanguageEnglish) == 0 ? 0 : 1;
    for (const cResourceCsvCredits::ENTRY_T& entry : category->mEntries) {
        if (entry.mCodeHash != hash) continue;
        text->setText(entry.mPost[column] + "  " + entry.mName[column]);
        return;
    }
}

const std::vector<cEndroll::LOD_T>& cEndroll::getPlantTable() {
    static const std::vector<LOD_T> table(std::begin(kPlantRows), std::end(kPlantRows));
    return table;
}

const std::vector<cEndroll::LOD_T>& cEndroll::getGrassTable() {
    static const std::vector<LOD_T> table = [] {
        std::vector<LOD_T> rows = {{5000.0f * 5000.0f, 0},
                                   {4000.0f * 4000.0f, 16},
                                   {3000.0f * 3000.0f, 8},
                                   {2400.0f * 2400.0f, 4},
                                   {1800.0f * 1800.0f, 2}};
        // Keeps the largest distance first even if rows are added out of order; fillThinning
        // copies them in this order.
        std::sort(rows.begin(), rows.end(), [](const LOD_T& a, const LOD_T& b) { return a.mDistance2 > b.mDistance2; });
        return rows;
    }();
    return table;
}

const std::vector<cEndroll::LOD_T>& cEndroll::getFarTable() {
    // The two rows are separate limits, one for the road and one for the water, not successive
    // steps of one model.
    static const std::vector<LOD_T> table(std::begin(kFarRows), std::end(kFarRows));
    return table;
}

uint8_t cEndroll::plantStep(float distance2) {
    return kPlantSteps[plantRow(distance2)];
}

void cEndroll::updateLod() {
    Vx::Vec3 eye;
    // Without a camera the listed models keep their present state, but the grass tables are still
    // refilled, since they hold distances and not results.
    const bool haveCamera = currentCameraPosition(eye);
    // Each instance's hidden state against its packed record: only a change reaches the
    // instance itself. Positions lie scattered, so hidden or shown follows no pattern; the
    // record is written either way and the one branch taken is the rare change.
    const auto thin = [this](uint32_t list, auto hiddenAt) {
        std::vector<LOD_ENTRY_T>& entries = mLod[list];
        const std::vector<std::shared_ptr<cBgModel>>& models = mModels[list];
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            LOD_ENTRY_T& entry = entries[i];
            const uint32_t hidden = hiddenAt(entry.mPosition, static_cast<uint32_t>(i));
            // The exclusive or marks a change only while both sides are exactly 0 or 1, so
            // hiddenAt must return one of those two.
            const uint32_t changed = hidden ^ entry.mbHidden;
            entry.mbHidden = hidden;
            if (__builtin_expect(changed != 0, 0)) models[i]->setHidden(hidden != 0);
        }
    };
    if (haveCamera) {
        for (uint32_t list = 0; list < kPlantLists; ++list) {
            // The steps are powers of two, so "every step-th instance" is a mask of the index.
            thin(list, [&eye](const Vx::Vec3& position, uint32_t i) {
                const uint32_t row = plantRow((position - eye).lengthSq());
                // In the row of step 8 the mask is 7, so instances 0, 8, 16 and so on stay
                // visible. The choice rests on the index in the list, so the same instances remain
                // from frame to frame while the row does not change.
                return (kPlantHideAll[row] | (i & kPlantIndexMasks[row])) != 0 ? 1u : 0u;
            });
        }
    }
    if (tBg* stage = currentStage()) {
        for (const std::unique_ptr<cBgGrass>& grass : stage->getGrasses()) fillThinning(grass->mThinning);
    }
    if (!haveCamera) return;
    for (const uint32_t list : {kRoadList, kWaterList}) {
        // kFarRows starts at the road, so the list number is shifted down by kRoadList.
        const float limit = kFarRows[list - kRoadList].mDistance2;
        thin(list, [&eye, limit](const Vx::Vec3& position, uint32_t) {
            return (position - eye).lengthSq() >= limit ? 1u : 0u;
        });
    }
}

cEndroll::LOD_ENTRY_T cEndroll::LOD_ENTRY_T::of(const cBgModel& model) {
    return {model.mPosition, model.isHidden() ? 1u : 0u};
}

void cEndroll::refreshLod() {
    for (uint32_t list = 0; list < kModelListCount; ++list) {
        // The records are rebuilt in the order of mModels, which restores the index pairing.
        // Reading the real hidden bit matters because updateLod skips an instance whose record
        // already agrees with the wanted state.
        mLod[list].clear();
        for (const std::shared_ptr<cBgModel>& model : mModels[list]) {
            mLod[list].push_back(LOD_ENTRY_T::of(*model));
        }
    }
}

void cEndroll::resetLod() {
    for (auto& list : mModels) {
        // Written to every instance without consulting the record.
        for (const std::shared_ptr<cBgModel>& model : list) model->setHidden(false);
    }
    for (auto& list : mLod) {
        // The records must follow: one left at 1 would make the next updateLod see no change for
        // an instance it wants hidden, and that instance would stay visible.
        for (LOD_ENTRY_T& entry : list) entry.mbHidden = 0;
    }
    if (tBg* stage = currentStage()) {
        for (const std::unique_ptr<cBgGrass>& grass : stage->getGrasses()) grass->mThinning.clear();
    }
}

// Finds the table only once its file has finished loading. Callers ask again at each use and treat
// null as not ready.
const cResourceCsvCredits* cEndroll::getCreditsTable() {
    const Vx::sFile* files = Vx::sFile::get();
    const Vx::cFileContents* entry =
        files ? files->findByPathHash(Vx::hashPath(kCreditsPath), Vx::cFileContents::STATE_COMPLETE) : nullptr;
    return entry ? entry->getResource<cResourceCsvCredits>() : nullptr;
}
