/*
 * Builds one game stage from its JSON files and loaded resources, runs it as a frame task and
 * answers questions about it. Loading fills the flags, components, models, objects, grids and
 * grass; start then sets up the scene and weather. In each frame updateA advances time, sounds,
 * scene and models, updateB updates the objects and then what depends on them, updateC updates the
 * instanced batches and draw queues their draw entries. While the game clock stands still most of
 * this is skipped, though day and night sound fades go on. Registration lists and the attack queue
 * are shared between threads under mMutex, and kill or the destructor tears everything down.
 */
#include "stage/tBg.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/tCharacter.h"
#include "event/cEvComAttack.h"
#include "file/cFileContents.h"
#include "file/cJsonUtil.h"
#include "file/cResourceBolbPoint.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cColorGradient.h"
#include "graphics/cColorUniform.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cResourceGrass.h"
#include "graphics/cToneMap.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgWeather.h"
#include "stage/sBg.h"
#include "stage/tBgDungeon.h"
#include "stage/tBgHome.h"
#include "stage/tBgHomeIma.h"
#include "stage/tBgHomeNaya.h"
#include "stage/tBgHomeFumoto.h"
#include "stage/tBgHomeOut.h"
#include "stage/tBgHomeOutMatsuri.h"
#include "stage/tBgHomeSuisha.h"
#include "stage/tBgHomeOutRuin.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "stage/tBgMiyakoRoukaA.h"
#include "stage/tBgMokuMainBoss.h"
#include "stage/tBgTest.h"
#include "stage/tBgWorldMap.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr const char* kLoadWho = "tBg::load";
constexpr const char* kListWho = "tBg::loadResourceList";
// The most instances of one model a stage's resource list may ask for.
constexpr long long kMaxInstanceCount = 4097;
constexpr const char* kObjectWho = "tBg::applyBgObjectFromJson";

// A stage file's parsed root object, held (and released) for the scope. Missing, unreadable
// and non-object files give null; the last is logged.
class cStageJson {
public:
    // On any failure mpRoot stays null, so callers need one test of root() to cover a missing
    // file, a broken one and a root of the wrong type.
    cStageJson(const std::string& path, const char* who) : mPath(path) {
        Vx::getJsonFile(path.c_str(), &mHandle, &mpJson);
        if (!mpJson) return;
        if (mpJson->getRoot().is<picojson::object>()) {
            mpRoot = &mpJson->getRoot().get<picojson::object>();
        } else {
            VX_ERROR("%s: Json type error : the root is not an object (%s)", who, path.c_str());
        }
    }
    // A known handle is released by handle. If the file was found without one, the entry is
    // released by path, which is why mPath is kept. With neither, nothing was taken and nothing is
    // released.
    ~cStageJson() {
        // Releases the file entry whether or not this scope read it.
        if (Vx::sFile* files = Vx::sFile::get()) {
            if (mHandle != Vx::cJsonUtil::kNoHandle) {
                files->release(static_cast<int32_t>(mHandle));
            } else if (mpJson) {
                files->releaseByPath(mPath);
            }
        }
    }
    // A copy would release the same file entry a second time.
    cStageJson(const cStageJson&) = delete;
    cStageJson& operator=(const cStageJson&) = delete;
    // Points into the parsed file, so it must not be used after this object has gone out of scope.
    const picojson::object* root() const { return mpRoot; }

private:
    std::string mPath;
    uint32_t mHandle = Vx::cJsonUtil::kNoHandle;
    Vx::cResourceJson* mpJson = nullptr;
    const picojson::object* mpRoot = nullptr;
};

// Compares what follows the last dot, case-sensitively: "a/b.zkmdl" matches "zkmdl", while
// "a/b.zkmdl.bak" and a path without a dot do not.
bool hasExtension(const std::string& path, const char* extension) {
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && path.compare(dot + 1, std::string::npos, extension) == 0;
}

// The loaded, built resource of a stage file, or null.
template <class T>
const T* loadedResource(const std::string& path) {
    const Vx::sFile* files = Vx::sFile::get();
    const Vx::cFileContents* entry = files ? files->find(path) : nullptr;
    return entry ? entry->getResource<T>() : nullptr;
}

// Without save data or a date it counts as day, so callers get a usable answer outside a running
// game.
bool isDaytimeNow() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->isDaytime() : true;
}

}  // namespace

// Entry i is paired with mDrawRecords[i] by position. The masks are bit sets: 6 covers groups 2
// and 4, which go together into lists 9 and 2 but as separate entries with different priorities
// into list 3. A batch group can therefore be drawn in several lists.
const tBg::DRAW_ENTRY_T tBg::kDrawEntries[8] = {
    {9, 4215, 6}, {2, 4215, 6}, {2, 4214, 1}, {3, 4215, 1},
    {3, 4214, 2}, {3, 4151, 4}, {2, 4175, 8}, {3, 4175, 8},
};

namespace {

// Model list versions come from one sequence for every stage, so that a stage built where
// another one was never repeats a version the other had.
uint64_t freshModelListVersion() {
    // Counting starts at 1, so 0 is never given out. The counter is atomic because stages load on
    // another thread, and relaxed order is enough since only the uniqueness of the number matters,
    // not the order of other memory accesses.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

tBg::tBg(cBgDatabase& database)
    : mDatabase(database),
      mpScene(std::make_unique<cBgScene>(this)),
      mpArea(std::make_unique<cBgArea>(this)),
      mModelListVersion(freshModelListVersion()),
      mpRendererManager(std::make_unique<cBoRendererManager>(this)) {
    // A draw callback receives a single pointer, so each record joins the stage with the group
    // mask of its entry. The records point back at this object, which must therefore stay at its
    // address.
    for (size_t i = 0; i < mDrawRecords.size(); ++i) mDrawRecords[i] = {this, kDrawEntries[i].mGroupMask};
}

// Scene and area are reset by hand after the contents. mMutex is declared after them, so left to
// the automatic member destruction they would go only once the mutex was already gone. After kill
// all of this finds empty members and does nothing more.
tBg::~tBg() {
    releaseContents();
    mpScene.reset();
    mpArea.reset();
}

// The caller owns the new stage and must still call initialize. A new stage class needs a case
// here, otherwise its entries are built as a plain tBg without any error.
tBg* tBg::createByClass(cBgDatabase& database) {
    switch (database.mTaskClass) {
        case cBgDatabase::TASK_WORLD_MAP:
            return new tBgWorldMap(database);
        case cBgDatabase::TASK_DUNGEON:
            return new tBgDungeon(database);
        case cBgDatabase::TASK_HOME:
            return new tBgHome(database);
        case cBgDatabase::TASK_HOME_OUT:
            return new tBgHomeOut(database);
        case cBgDatabase::TASK_HOME_OUT_MATSURI:
            return new tBgHomeOutMatsuri(database);
        case cBgDatabase::TASK_HOME_OUT_RUIN:
            return new tBgHomeOutRuin(database);
        case cBgDatabase::TASK_HOME_IMA:
            return new tBgHomeIma(database);
        case cBgDatabase::TASK_HOME_NAYA:
            return new tBgHomeNaya(database);
        case cBgDatabase::TASK_HOME_SUISHA:
            return new tBgHomeSuisha(database);
        case cBgDatabase::TASK_HOME_FUMOTO:
            return new tBgHomeFumoto(database);
        case cBgDatabase::TASK_MOKU_MAIN1_BOSS:
            return new tBgMokuMainBoss(database);
        case cBgDatabase::TASK_MIYAKO_ROUKA_A:
            return new tBgMiyakoRoukaA(database);
        case cBgDatabase::TASK_MIYAKO_HANASAKA:
            return new tBgMiyakoHanasaka(database);
        case cBgDatabase::TASK_TEST:
            return new tBgTest(database);
        default:
            return new tBg(database);
    }
}

// --- loading ---

bool tBg::initialize() {
    if (mStageState & STATE_INITIALISED) {
        VX_ERROR("tBg::initialize: 既にセットアップ済み");
        return true;
    }
    // A failed load leaves STATE_INITIALISED clear, so a later call runs load again.
    if (!load()) {
        VX_WARNING("tBg::initialize: ロード失敗");
        return false;
    }
    mStageState |= STATE_INITIALISED;
    // Runs after load because a stage class may add its models there. The sky dome's parameters
    // are added once, however many such models there are.
    const bool skyDome = std::any_of(
        mModels.begin(), mModels.end(),
        [](const std::shared_ptr<cBgModel>& model) { return model->getKind() == cBgModel::KIND_SKYDOME; });
    if (skyDome) mpScene->addSceneParam("Param/Bg/Common/Skydome.csvbs");
    return true;
}

// A missing or unreadable definition is not a failure: the stage then simply has no flags and no
// components. As written here load always answers true, so only an overriding class can make
// initialize fail.
bool tBg::load() {
    const std::string file = mDatabase.getDefinePath();
    // Has to live to the end of the function, since root and all the lists below point into its
    // parsed data.
    const cStageJson define(file, kLoadWho);
    const picojson::object* root = define.root();
    if (!root) return true;
    if (const picojson::array* list = bgJson::getArray(*root, "EventFlag", kLoadWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* flags = bgJson::elementObject(element, "EventFlag", kLoadWho, file);
            if (!flags) continue;
            for (const auto& member : *flags) {
                const std::string& name = member.first;
                // "_e" closes the objects the program's writer makes; readers skip it.
                if (name == "_e") continue;
                std::string text;
                if (!bgJson::getText(text, *flags, name.c_str(), kLoadWho, file)) continue;
                // Text that is no number gives 0 and so a false flag. The integer part decides:
                // "1" and "-2.5" are true, "0.9" and "0" are false.
                const double number = std::strtod(text.c_str(), nullptr);
                // The order list takes a hash only on its first appearance, and must be checked
                // before the map access below creates the entry. A flag declared twice keeps its
                // first place in the order but takes the last value.
                if (!mBgFlags.count(Vx::hashString(name))) mBgFlagOrder.push_back(Vx::hashString(name));
                auto& flag = mBgFlags[Vx::hashString(name)];
                flag.first = name;
                // NaN and numbers between -1 and 1 have integer part 0.
                flag.second = std::isfinite(number) ? std::trunc(number) != 0.0 : false;
            }
        }
    }
    if (const picojson::array* list = bgJson::getArray(*root, "Components", kLoadWho, file)) {
        for (const picojson::value& element : *list) {
            const picojson::object* entry = bgJson::elementObject(element, "Components", kLoadWho, file);
            if (!entry) continue;
            int32_t type = -1;
            // An entry without a readable type is skipped, as is one of another type below, and
            // the rest of the list still loads.
            if (!bgJson::isValue(*entry, "Type", kLoadWho, file) || !Vx::jsonGetS32(type, *entry, "Type"))
                continue;
            if (type != iBgComponent::TYPE_DAY_ILLUMINATE) continue;
            // mLife and mLifeMax keep the component's own defaults when the file does not give
            // them.
            auto lamp = std::make_unique<cBgComDayIlluminate>(this);
            if (bgJson::isValue(*entry, "mLife", kLoadWho, file))
                Vx::jsonGetFloat(lamp->mLife, *entry, "mLife");
            if (bgJson::isValue(*entry, "mLifeMax", kLoadWho, file))
                Vx::jsonGetFloat(lamp->mLifeMax, *entry, "mLifeMax");
            mComponents.push_back(std::move(lamp));
        }
    }
    return true;
}

void tBg::loadResourceList() {
    const std::string file = mDatabase.getResourceListPath();
    const cStageJson list(file, kListWho);
    const picojson::object* root = list.root();
    if (!root) return;
    // Makes one model per call. A path that cannot be made is logged and left out, and the loop
    // calling it carries on.
    auto make = [this](const std::string& path, bool fromList) {
        std::shared_ptr<cBgModel> model = cBgModel::create(this, path);
        if (!model) {
            VX_ERROR("モデル生成に失敗 %s", path.c_str());
            return;
        }
        // Tells the listed model from the extra instances made for "InstanceCount". It is set
        // before addModel, which takes over the pointer.
        model->mbFromResourceList = fromList ? 1 : 0;
        addModel(std::move(model));
    };
    if (const picojson::array* paths = bgJson::getArray(*root, "-", kListWho, file)) {
        for (const picojson::value& element : *paths) {
            std::string path;
            if (!bgJson::elementText(path, element, "-", kListWho, file)) continue;
            // The list may name other kinds of file too; only model files become models here.
            if (hasExtension(path, "zkmdl")) make(path, true);
        }
    }
    if (const picojson::object* counts = bgJson::getObject(*root, "InstanceCount", kListWho, file)) {
        // picojson keeps members in key order, the order the extra instances are made in.
        for (const auto& member : *counts) {
            const std::string& path = member.first;
            if (path == "_e") continue;
            std::string text;
            if (!bgJson::getText(text, *counts, path.c_str(), kListWho, file)) continue;
            // A count is at most what one stage could ever place; a negative one, a larger one
            // or one past the wide type is damaged data, logged and skipped.
            errno = 0;
            char* end = nullptr;
            // Base 0 accepts C notation: "12" is 12, "0x10" is 16 and "010" is 8. strtoll sets
            // errno only on overflow and never clears it, hence the reset before the call. An end
            // pointer still at the start means that no number was read.
            const long long n = std::strtoll(text.c_str(), &end, 0);
            if (errno == ERANGE || end == text.c_str() || n < 0 || n > kMaxInstanceCount) {
                VX_WARNING("tBg::loadResourceList: InstanceCount out of range %s: %s (%s)", path.c_str(),
                           text.c_str(), file.c_str());
                continue;
            }
            // Starts at 1 because the list above already made the first instance: a count of 3
            // adds two models, a count of 0 or 1 adds none. The extras come after all listed
            // models, so findModel with n = 0 gives the listed one and n = 1 the first extra.
            for (long long i = 1; i < n; ++i) make(path, false);
        }
    }
}

// Expects the stage's grid, belt point and grass files to be loaded already, as it only looks them
// up. The area and grids are set up first, then the objects, and the batches last because they are
// formed from the finished object list. Without BgObject.json there are no objects, but grids,
// belt points and grass are still set up.
void tBg::applyBgObjectFromJson() {
    const std::string folder = mDatabase.mFolder;
    const std::string file = folder + "/BgObject.json";
    const cStageJson objects(file, kObjectWho);
    const picojson::object* root = objects.root();

    // The model paths are handed to every createFromJson call below, so they must be complete
    // before the first object is made.
    std::vector<std::string> models;
    if (root) {
        if (const picojson::object* info = bgJson::getObject(*root, "Info", kObjectWho, file)) {
            if (const picojson::array* list = bgJson::getArray(*info, "Models", kObjectWho, file)) {
                for (const picojson::value& element : *list) {
                    std::string path;
                    if (bgJson::elementText(path, element, "Models", kObjectWho, file))
                        models.push_back(path);
                }
            }
            mpArea->readJson(*info, file);
        }
    }

    // The grids: the loaded file's static grid with its body, a working copy of the dynamic
    // one; a missing file gives an empty grid over the whole range.
    static const char* const kGridNames[cBgArea::GRID_COUNT] = {"Static", "Dynamic"};
    for (uint8_t slot = 0; slot < cBgArea::GRID_COUNT; ++slot) {
        const std::string path = folder + "/CollisionField" + kGridNames[slot] + ".col";
        // The last argument of setGrid says whether the area owns the grid. The loaded static grid
        // belongs to the file system and is passed as false; the clone and the empty grids are
        // made here and passed as true. The dynamic grid is cloned because moving objects rewrite
        // it, which must not change the loaded file.
        const Vx::cResourceCollisionGrid* loaded = loadedResource<Vx::cResourceCollisionGrid>(path);
        if (loaded && slot == cBgArea::GRID_STATIC) {
            mpArea->setGrid(slot, loaded, false);
            mpArea->rebuildStaticBody();
        } else if (loaded) {
            mpArea->setGrid(slot, loaded->clone(), true);
        } else {
            mpArea->setGrid(slot, new Vx::cResourceCollisionGrid(mpArea->makeGridHeader(kGridCellSize)),
                            true);
        }
    }
    // The same ownership rule as for the grids: loaded points are borrowed, the empty set made in
    // their place is owned. The area thus gets a point set in either case.
    if (const cResourceBolbPoint* points =
            loadedResource<cResourceBolbPoint>(folder + "/LayerBeltPoint.bolb")) {
        mpArea->setBeltPoints(points, false);
    } else {
        mpArea->setBeltPoints(new cResourceBolbPoint(), true);
    }

    const picojson::array* list = root ? bgJson::getArray(*root, "BgObject", kObjectWho, file) : nullptr;
    for (size_t i = 0; list && i < list->size(); ++i) {
        const picojson::object* element = bgJson::elementObject((*list)[i], "BgObject", kObjectWho, file);
        if (!element) continue;
        std::unique_ptr<iBgObject> object = iBgObject::createFromJson(*this, *element, models, file);
        if (!object) {
            VX_ERROR("tBg::applyBgObjectFromJson: Object create failed. Index:%d",
                     static_cast<int>(mObjects.size()));
            // A failed element leaves no gap, so an object that takes its index from addObject
            // counts only the objects made before it.
            continue;
        }
        addObject(std::move(object));
    }

    // Event objects of list 4 in their order numbers; they come with the event objects.

    for (int n = 0;; ++n) {
        // Files are numbered from Grass00.grs without gaps; the first number that is not loaded
        // ends the search, so Grass03.grs is not reached if Grass02.grs is absent.
        char path[512];
        std::snprintf(path, sizeof(path), "%s/Grass%02d.grs", folder.c_str(), n);
        const Vx::cResourceGrass* grass = loadedResource<Vx::cResourceGrass>(path);
        if (!grass) break;
        auto field = std::make_unique<cBgGrass>(grass);
        field->buildCells();
        mGrasses.push_back(std::move(field));
    }

    // Batches are made anew from the current objects. The first object with a given key creates
    // the renderer, and later ones with the same key find it and add none. Clearing first keeps
    // batches from an earlier run out.
    mpRendererManager->clear();
    for (const std::unique_ptr<iBgObject>& object : mObjects) {
        if (!cBoRendererManager::isInstanceable(*object)) continue;
        const uint32_t key = cBoRendererManager::makeKey(*object);
        if (!mpRendererManager->findBatch(key)) mpRendererManager->createRenderer(*object, key);
    }
}

// --- task ---

bool tBg::isGameClockStopped() {
    const iGame* game = iGame::get();
    // Without a game process the clock counts as running, so a stage shown outside the game still
    // updates.
    return game && game->mTime.isStopped();
}

void tBg::start() {
    mpScene->start();
    mpScene->onSeasonChanged();
    // Weather states are appended, not replaced, so calling createWeather again adds a second one.
    // mpScene has to exist by now.
    createWeather();
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    mpScene->mSeason = date ? static_cast<uint8_t>(date->mDate.mMonth & 3) : 0;
    mpScene->mWeather = iBgWeather::currentWeather(this);
    // Components start last, when the scene's season and weather are already set.
    for (const std::unique_ptr<iBgComponent>& component : mComponents) component->start();
}

// The sounds come before the clock test on purpose of order: ended ones are dropped and fades are
// started even while the game is stopped, whereas time, scene, models and emitters wait.
void tBg::updateA() {
    Vx::sAudio* audio = Vx::sAudio::get();
    const bool daytime = isDaytimeNow();
    std::erase_if(mSounds, [audio, daytime](const std::unique_ptr<cBgSound>& sound) {
        Vx::cAudioChannel* channel = audio ? audio->findChannel(sound->mChannel) : nullptr;
        // A sound lives only as long as its channel. Without an audio system no channel is found
        // and all the sounds are dropped.
        if (!channel) return true;
        if (!sound->followsTime()) return false;
        const float target = sound->targetVolume(daytime);
        // Compares the target with the end value of the channel's fade, not with its current
        // volume, so a fade already on its way to the target is not started again each frame. A
        // channel that has ended gets no new fade.
        if (std::fabs(channel->mVolume.mEnd - target) >= 0.00001f &&
            channel->mChannelState.load() < Vx::cAudioChannel::CH_ENDED) {
            channel->startVolumeFade(channel->mVolume.mCurrent, std::clamp(target, 0.0f, 1.0f),
                                     cBgSound::kFadeFrames);
        }
        return false;
    });
    if (isGameClockStopped()) return;
    ++mFrameCount;
    // This is the scaled step of the override below, so elapsed time, models and emitters follow
    // slow motion and game speed together.
    const float dt = getDeltaTime();
    mElapsedTime += dt;
    mpScene->update();
    for (const std::shared_ptr<cBgModel>& model : mModels) {
        if (model->mbActive) model->update(dt);
    }
    std::erase_if(mEmitters, [this, dt](const std::unique_ptr<iBgSoundEmitter>& emitter) {
        // An emitter out of season is destroyed for good and gets no further update; a later
        // change of season does not bring it back.
        if (emitter->isOutOfSeason()) return true;
        emitter->update(*this, dt);
        return false;
    });
}

// Gives the task system a plain function to call; the pointer must be an iBgObject, as passed by
// updateB.
void tBg::runObjectJob(void* object) {
    static_cast<iBgObject*>(object)->update();
}

// The order matters: occluder shapes, occluder objects, the other objects in parallel, then
// components, the static body and the attacks. Each step reads what the earlier ones left. With
// the clock stopped nothing runs, and queued attacks stay queued until it moves again.
void tBg::updateB() {
    if (isGameClockStopped()) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findById(mCameraIndex) : nullptr;
    // planes is null when the stage's camera does not exist, and updateOccluder is then called
    // with null.
    const Vx::Vec4* planes = camera ? camera->getFrustumPlanes() : nullptr;
    for (void* entry : mRegistrations[kRegistrationOccluder]) {
        auto* object = static_cast<iBgObject*>(entry);
        if (object->hasOccluder()) object->updateOccluder(planes);
    }
    // A full job array runs what it holds before taking more, so any number of objects fits.
    mpObjectCamera = camera;
    mbObjectCameraHeld = true;
    // The occluders are brought up to date first, on this thread: every other object's culling
    // reads their matrices and states, so none of them may change while the object jobs run.
    const auto isOccluder = [](const iBgObject& object) {
        return (object.mAttribute & iBgObject::ATTR_OCCLUDER) != 0;
    };
    for (const std::unique_ptr<iBgObject>& object : mObjects) {
        if (isOccluder(*object)) object->update();
    }
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        for (const std::unique_ptr<iBgObject>& object : mObjects) {
            if (!isOccluder(*object)) tasks->addJob(object.get(), &runObjectJob);
        }
        // The camera is let go right after this call, so the jobs have to be finished when it
        // returns.
        tasks->runJobs(false);
    } else {
        // Without a task system the same objects are updated on this thread, with the same split
        // between occluders and the rest.
        for (const std::unique_ptr<iBgObject>& object : mObjects) {
            if (!isOccluder(*object)) object->update();
        }
    }
    mbObjectCameraHeld = false;
    mpObjectCamera = nullptr;
    for (const std::unique_ptr<iBgComponent>& component : mComponents) component->update();
    iStaticCollisionBg& collision = mpArea->getStaticCollision();
    // However many changes were made in the frame, the body is rebuilt once. The flag is cleared
    // only together with a rebuild.
    if (collision.mbChanged && collision.isDynamic()) {
        mpArea->rebuildStaticBody();
        collision.mbChanged = false;
    }
    // Appends wait for the lock; this phase runs after the frame's object jobs, so the queue is
    // taken whole and whatever comes later waits for the next frame.
    std::vector<cEvComAttack*> attacks;
    {
        platform::ScopedLock lock(mMutex);
        attacks.swap(mAttackQueue);
    }
    // The lock is already released here, so other threads can queue attacks while these are
    // resolved. An attack queued from within hitPass goes into mAttackQueue and not into the list
    // being walked.
    for (cEvComAttack* attack : attacks) attack->hitPass();
}

void tBg::updateC() {
    if (!isGameClockStopped()) mpRendererManager->update();
    // Cleared outside the clock test, so the first-frame state ends after one pass even when the
    // game is stopped.
    mStageState &= ~STATE_FIRST_FRAME;
}

// Called by the renderer for one entry of kDrawEntries, with a record from mDrawRecords. The
// manager is gone once the contents are released, and the callback then draws nothing.
void tBg::drawBatches(void* entry) {
    const auto* record = static_cast<const DRAW_RECORD_T*>(entry);
    if (!record->mpStage->mpRendererManager) return;
    // Held by pointer because timing exists only with a task system; it measures until the end of
    // the function and so must be declared before the draw.
    std::unique_ptr<Vx::cScopedPerformance> timing;
    if (Vx::sTask* tasks = Vx::sTask::get())
        timing = std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTaskList).mDraw);
    record->mpStage->mpRendererManager->draw(record->mGroupMask);
}

void tBg::draw() {
    // dynamic_cast of a null game gives null, so without a game process, or in another kind of
    // one, the scene flag is not asked and only STATE_HIDDEN can hide the stage.
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    if (action && (action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN)) return;
    if (mStageState & STATE_HIDDEN) return;
    for (const std::shared_ptr<cBgModel>& model : mModels) {
        if (model->mbActive && !model->isHidden()) model->preDraw();
    }
    preDraw();
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // Only queues the callbacks; the batches are drawn when the renderer calls drawBatches.
        // The records are members, so their addresses stay valid beyond this function.
        for (size_t i = 0; i < mDrawRecords.size(); ++i) {
            renderer->addDraw(kDrawEntries[i].mList, kDrawEntries[i].mPriority, getCameraMask(), &drawBatches,
                              &mDrawRecords[i]);
        }
    }
    for (const std::unique_ptr<cBgGrass>& grass : mGrasses) grass->update(this);
}

void tBg::addModel(std::shared_ptr<cBgModel> model) {
    if (!model) return;
    mModels.push_back(std::move(model));
    // Every change of mModels must come with a new version, or those who keep pointers found in
    // the list would take them for current.
    mModelListVersion = freshModelListVersion();
}

// Shared by kill and the destructor, so it must work on a stage that is already empty. The
// registration lists hold plain pointers to objects and are emptied before the objects are
// destroyed, so that no query finds a dead one.
void tBg::releaseContents() {
    mSounds.clear();
    mModels.clear();
    mModelListVersion = freshModelListVersion();
    {
        platform::ScopedLock lock(mMutex);
        for (std::vector<void*>& list : mRegistrations) list.clear();
    }
    mObjects.clear();
    mpRendererManager.reset();
    mGrasses.clear();
    mEmitters.clear();
    mComponents.clear();
}

void tBg::kill() {
    Vx::Task::kill();
    releaseContents();
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // The filters belong to the renderer and outlive the stage. Turning them off keeps this
        // stage's look from carrying over into whatever is shown next; tone mapping alone stays
        // enabled, with its exposure set back to 0.
        for (const char* name : {"DepthOfField", "ColorGradient", "ColorCinesco", "ColorUniform", "GodRay"}) {
            if (Vx::iFilter* filter = renderer->findFilterByName(name)) filter->setEnabled(false);
        }
        if (auto* godRay = dynamic_cast<Vx::cGodRay*>(renderer->findFilterByName("GodRay")))
            godRay->mToneExposure = std::numeric_limits<float>::quiet_NaN();
        if (auto* toneMap = dynamic_cast<Vx::cToneMap*>(renderer->findFilterByName("ToneMap"))) {
            toneMap->setEnabled(true);
            toneMap->mExposure = 0.0f;
        }
    }
    // From here on getScene, getArea and both grid getters give null.
    mpScene.reset();
    mpArea.reset();
}

float tBg::getDeltaTime() {
    float dt = Vx::Task::getDeltaTime();
    if (const iGame* game = iGame::get()) {
        const cGameTime& clock = game->mTime;
        dt *= clock.getTimeScale(nullptr) * clock.getStopFactor() * clock.mSpeed.mCurrent;
    }
    return dt;
}

void tBg::updateHomeLevel() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    // The conditional applies to the whole chain: the level is 1 only if the tag type is 1, event
    // data exists and "Home_Level" is 1; anything else gives 0.
    const uint8_t level =
        mDatabase.mSeasonTagType == 1 && events && events->getIntByName("Home_Level") == 1 ? 1 : 0;
    // Returning on an unchanged level keeps onSeasonChanged from running at every call.
    if (!mpScene || mpScene->mHomeLevel == level) return;
    mpScene->mHomeLevel = level;
    mpScene->onSeasonChanged();
}

void tBg::createWeather() {
    if (mDatabase.hasStageFlag(cBgDatabase::FLAG_INDOOR) || !mpScene) return;
    switch (iBgWeather::currentWeather(this)) {
        case 2:
            mpScene->mWeathers.push_back(std::make_unique<cBgWeatherRain>(this));
            break;
        case 3:
            mpScene->mWeathers.push_back(std::make_unique<cBgWeatherSnow>(this));
            break;
        default:
            break;
    }
}

// --- queries ---

cBgModel* tBg::findModel(uint32_t pathHash, uint32_t n) const {
    for (const std::shared_ptr<cBgModel>& model : mModels) {
        if (model->getPathHash() != pathHash) continue;
        if (n == 0) return model.get();
        --n;
    }
    return nullptr;
}

cBgModel* tBg::findModelByName(const std::string& text) const {
    for (const std::shared_ptr<cBgModel>& model : mModels) {
        // Matches any part of the path, so a short text can hit several models and the first in
        // list order wins. An empty text matches the first model.
        if (model->getPath().find(text) != std::string::npos) return model.get();
    }
    return nullptr;
}

cBgModel* tBg::findModelOf(const iBgObject* object) const {
    if (!object || object->mKind != iBgObject::KIND_MODEL) return nullptr;
    return findModel(object->getModelHash(), object->getModelInstance());
}

// Sees only objects registered in the named list, not all of mObjects. If names repeat, the one
// registered first is found.
iBgObject* tBg::findBgObject(const std::string& name) const {
    for (void* entry : mRegistrations[kRegistrationNamed]) {
        auto* object = static_cast<iBgObject*>(entry);
        if (object->getName() == name) return object;
    }
    return nullptr;
}

bool tBg::castRay(const RAY_QUERY_T& query, RAY_RESULT_T& result) const {
    // Reset first, because the tests below keep a hit only if it is nearer than the one already in
    // the result.
    result = RAY_RESULT_T();
    const float length = query.mLength < kMinRayLength ? kUnlimitedRayLength : query.mLength;
    if (query.mbObjects == 0) {
        std::span<void* const> ignore;
        // A mask such as the default 0xFF names no list, so nothing is passed through; 5 lets the
        // ray through the objects registered for shots. The mask matters only for the grids, the
        // position filter and ray flags only for the objects.
        if (query.mMask < kRegistrationCount) ignore = mRegistrations[query.mMask];
        if (mpArea) mpArea->castRay(query.mOrigin, query.mDirection, length, ignore, result);
    } else {
        const Vx::Vec3* point = query.mbPositionFilter ? &query.mOrigin : nullptr;
        for (const std::unique_ptr<iBgObject>& object : mObjects) {
            if (object->isInQueryRange(point))
                object->castRayQuery(query.mOrigin, query.mDirection, length, query.mRayFlags, result);
        }
    }
    return result.mDistance < Vx::cResourceCollisionGrid::kNoHit;
}

bool tBg::castRayBetween(const Vx::Vec3& from, const Vx::Vec3& to, RAY_RESULT_T& result) const {
    result = RAY_RESULT_T();
    const Vx::Vec3 delta(to.x - from.x, to.y - from.y, to.z - from.z);
    const float d = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    // Nearly equal points must stop here: castRay would read so short a length as unlimited, and
    // the division below would lack a usable length. Written as a negation so that a NaN distance
    // is refused too.
    if (!(d >= kMinRayLength)) return false;
    RAY_QUERY_T query;
    query.mOrigin = from;
    // From (0, 0, 0) to (3, 0, 4) d is 5, the direction (0.6, 0, 0.8) and the length 5, so the ray
    // ends at the second point.
    query.mDirection = Vx::Vec3(delta.x / d, delta.y / d, delta.z / d);
    query.mLength = d;
    query.mMask = 0xFF;
    query.mbPositionFilter = 1;
    query.mbObjects = 0;
    return castRay(query, result);
}

const Vx::tCamera* tBg::findObjectCamera() const {
    // The flag is separate from the pointer because null is a valid held answer: with no camera
    // the jobs must get null at once and not go to the camera manager.
    if (mbObjectCameraHeld) return mpObjectCamera;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findById(mCameraIndex) : nullptr;
}

bool tBg::isHiddenByOccluders(const Vx::Vec3 (&points)[8]) const {
    // The marks add up over all occluders: one hiding points 0 to 3 and another hiding 4 to 7
    // together hide the box, though neither does so alone. Without occluders the answer is false.
    bool hidden[8] = {};
    for (void* entry : mRegistrations[kRegistrationOccluder]) {
        const auto* object = static_cast<const iBgObject*>(entry);
        if (object->isActive() && object->hasOccluder()) object->markOccluded(points, hidden);
    }
    return std::all_of(std::begin(hidden), std::end(hidden), [](bool h) { return h; });
}

const std::string* tBg::findBgFlagName(uint32_t hash) const {
    const auto found = mBgFlags.find(hash);
    // The pointer stays valid while the stage lives, as flags are not removed and a growing
    // unordered_map does not move its elements.
    return found != mBgFlags.end() ? &found->second.first : nullptr;
}

bool tBg::getBgFlag(uint32_t hash) const {
    const auto found = mBgFlags.find(hash);
    // An undeclared flag and one set to false look the same here; hasBgFlag tells them apart.
    return found != mBgFlags.end() && found->second.second;
}

void tBg::setBgFlag(uint32_t hash, bool value) {
    // Uses find and not the index operator, which would add an undeclared flag that mBgFlagOrder
    // does not know.
    const auto found = mBgFlags.find(hash);
    if (found != mBgFlags.end()) found->second.second = value;
}

cBgComDayIlluminate* tBg::getDayIlluminate() const {
    for (const std::unique_ptr<iBgComponent>& component : mComponents) {
        if (component->getType() == iBgComponent::TYPE_DAY_ILLUMINATE)
            return static_cast<cBgComDayIlluminate*>(component.get());
    }
    return nullptr;
}

// The stage flag decides first, then any touched object with the attribute, and last the special
// rooms, where the character's position or banquet value draws the line.
bool tBg::isNoShoes(const tCharacter& character) const {
    if (mDatabase.hasStageFlag(cBgDatabase::FLAG_NO_SHOES)) return true;
    for (const iBgObject* object : character.mpTouchedBgObjects) {
        if (object && (object->mAttribute & iBgObject::ATTR_NO_SHOES)) return true;
    }
    static const uint32_t kHomeIma = Vx::hashString("HomeIma");
    static const uint32_t kHomeImaOnly = Vx::hashString("HomeImaOnly");
    static const uint32_t kHomeHataori = Vx::hashString("HomeHataori");
    static const uint32_t kMiyakoUtage = Vx::hashString("Miyako_Utage");
    const float x = character.getPosition().x;
    // The first of the three hashes that names a special room gives the answer, true or false, and
    // the later ones are not looked at. In HomeIma a character at x = -300 is without shoes, one
    // at -330 or -400 is not.
    for (const uint32_t hash : {mDatabase.mNameHash, mDatabase.mHomeBaseHash, mDatabase.mRepairHash}) {
        if (hash == kHomeIma || hash == kHomeImaOnly) return x > -330.0f;
        if (hash == kHomeHataori) return x > -10.0f;
        if (hash == kMiyakoUtage) return character.mBanquetValue >= 5.0f;
    }
    return false;
}

// --- the stage's parts ---

iBgObject* tBg::addObject(std::unique_ptr<iBgObject> object) {
    if (!object) return nullptr;
    // Set before setIndex, so that the object can already reach its stage when it looks for its
    // data.
    object->mpStage = this;
    // Through setIndex, so that kinds keyed by their index (belts) find their data.
    if (object->mIndex < 0) object->setIndex(static_cast<uint16_t>(mObjects.size()));
    mObjects.push_back(std::move(object));
    // The object itself is on the heap, so this pointer stays valid when mObjects grows.
    return mObjects.back().get();
}

void tBg::registerObject(uint16_t list, void* object) {
    if (list >= kRegistrationCount) {
        VX_ERROR("tBg::registerObject: no registration list %u", static_cast<unsigned>(list));
        return;
    }
    platform::ScopedLock lock(mMutex);
    std::vector<void*>& entries = mRegistrations[list];
    // Entries keep the order in which they were registered, and registering one again changes
    // nothing.
    if (std::find(entries.begin(), entries.end(), object) == entries.end()) entries.push_back(object);
}

void tBg::unregisterObject(uint16_t list, void* object) {
    if (list >= kRegistrationCount) return;
    platform::ScopedLock lock(mMutex);
    std::vector<void*>& entries = mRegistrations[list];
    const auto found = std::find(entries.begin(), entries.end(), object);
    // Erasing shifts the later entries down and keeps their order. An object that is not listed is
    // ignored.
    if (found != entries.end()) entries.erase(found);
}

// The stage does not own the attack and keeps only the pointer, so it must stay alive until
// updateB has called its hitPass.
void tBg::queueAttack(cEvComAttack* attack) {
    if (!attack) return;
    platform::ScopedLock lock(mMutex);
    mAttackQueue.push_back(attack);
}

size_t tBg::getAttackQueueSize() const {
    platform::ScopedLock lock(mMutex);
    return mAttackQueue.size();
}

bool tBg::callCallback(int32_t n, void* arguments) {
    // The sign is tested before the cast, which would turn a negative number into a huge one. The
    // empty entry is tested because calling an empty std::function throws.
    if (n < 0 || static_cast<size_t>(n) >= mCallbacks.size() || !mCallbacks[static_cast<size_t>(n)]) {
        VX_ERROR("tBg::callCallback: No callback %d (%s)", static_cast<int>(n), getName().c_str());
        return false;
    }
    mCallbacks[static_cast<size_t>(n)](arguments);
    return true;
}
