#include "file/sResource.h"

#include <exception>
#include <utility>

#include <picojson.h>

#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "combat/cAttackData.h"
#include "event/sCinema.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "flow/GameParameters.h"
#include "flow/sRootProcess.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "platform/Clock.h"
#include "render/sShader.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "state/cNaturalResource.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSystemData.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "state/sSystem.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sAchieve.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "village/cSpecNpc.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

sResource::StepHook gStepHook;

// The system textures: their path, their place among the texture manager's system textures
// and, the same number, among the graphics manager's texture overrides.
struct SYSTEM_TEXTURE_T {
    const char* mPath;
    uint32_t mIndex;
};
constexpr SYSTEM_TEXTURE_T kSystemTextures[] = {
    {"Texture/System/Sys_EnvCube.zktex", 5},
    {"Texture/System/Sys_Toon.zktex", 6},
    {"Texture/System/Sys_Outline_Diffuse.zktex", 7},
};

constexpr const char* kNoArchivePrefix = "NoArc_";

// Runs one set-up step; a data file of the wrong shape ends the step, not the set-up (an
// exception leaving the job would end the program).
template <class F>
void guarded(const char* step, const char* path, F&& work) {
    try {
        work();
    } catch (const std::exception& e) {
        VX_ERROR("sResource::setupGame: %s failed (%s): %s", step, path, e.what());
    }
}

}  // namespace

sResource::cEventResource::cEventResource(std::string name, std::vector<std::string> files)
    : mName(std::move(name)), mFiles(std::move(files)), mbNoArchive(mName.starts_with(kNoArchivePrefix)) {}

sResource::sResource() {
    mEventResources.reserve(8);
    mEventResources.max_load_factor(1.0f);

    VX_LOG("Load Common Resource...");
    mbLoaded.store(0);
    mStartTime = platform::getCounter();

    Vx::sFile* file = Vx::sFile::get();
    // Nothing can be read or set up without a file manager.
    if (!file) return;

    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    // The archives stay registered for the whole run: their handles are not kept.
    for (const char* archive : kArchives) file->read(archive, sync);

    file->addJob(kSystemJobPriority, [this] { setupSystem(); });
    if (::sAudio* audio = ::sAudio::get()) audio->loadDatabases();
    file->addJob(kGameJobPriority, [this] { setupGame(); });

    // With a read outstanding the jobs run when it ends; the root process waits for the
    // file manager before it goes on.
    if (file->getOutstandingReads() == 0) file->waitIdle();
}

sResource::~sResource() {
    // A job still queued would run on this object after it is gone.
    if (Vx::sFile* file = Vx::sFile::get()) file->waitIdle();
    for (auto& [hash, entry] : mEventResources) releaseEventResource(hash);
    mEventResources.clear();
}

void sResource::setStepHook(StepHook hook) {
    gStepHook = std::move(hook);
}

void sResource::step(const char* name) const {
    if (gStepHook) gStepHook(name);
}

void sResource::setupSystem() {
    step("Vx::sTexture::findTexture");
    if (Vx::sTexture* textures = Vx::sTexture::get()) {
        Vx::sGraphics* graphics = Vx::sGraphics::get();
        for (const SYSTEM_TEXTURE_T& system : kSystemTextures) {
            const uint32_t id = Vx::sTexture::nameToId(system.mPath);
            Vx::cTexture* texture = textures->findTexture(id);
            textures->setSystemTexture(system.mIndex, texture);
            // A texture that is not registered leaves the override unset.
            if (graphics && texture)
                graphics->setTextureOverride(system.mIndex, textures->getTextureView(id));
        }
    }

    step("sShader::setup");
    if (::sShader* shader = ::sShader::get()) shader->setup();

    step("Vx::cModel::setupFixedShaders");
    Vx::cModel::setupFixedShaders();
}

void sResource::setupGame() {
    step("sEffect::setup");
    if (::sEffect* effect = ::sEffect::get()) effect->setup();

    step("sHud::setup");
    if (::sHud* hud = ::sHud::get()) hud->setup();

    step("sResource::setupDataSavingHud");
    setupDataSavingHud();

    step("sResource::setupNowLoadingHud");
    setupNowLoadingHud();

    step("loadGameData");
    guarded("loadGameData", kGameDataPath, [] { loadGameData(); });

    step("sCharacter::setupDatabase");
    if (sCharacter* character = sCharacter::get()) character->setupDatabase();

    step("sBg::setup");
    if (sBg* bg = sBg::get()) bg->setup();

    step("cNaturalResource::setupStaticData");
    cNaturalResource::setupStaticData();

    sSpec* spec = sSpec::get();
    step("sSpec::setup");
    if (spec) spec->setup();

    step("cSpecNpcPet::setupKind");
    guarded("cSpecNpcPet::setupKind", kPetPath, [this] { setupPets(); });

    step("cSpecDate::loadTimeRanges");
    cSpecDate::loadTimeRanges();

    step("cAttackData::setupDefaultFxSounds");
    setupDefaultHits();

    step("cSpecEvent::resetArrives");
    if (spec && spec->getEvent()) spec->getEvent()->resetArrives();

    step("sCinema::setup");
    if (sCinema* cinema = sCinema::get()) cinema->setup();

    step("sResource::readEventList");
    readEventList();

    step("Vx::sAchieve::loadTables");
    if (Vx::sAchieve* achieve = Vx::sAchieve::get()) achieve->loadTables();

    step("cSystemData::apply");
    if (const sSystem* system = sSystem::get(); system && system->getSystemData()) {
        system->getSystemData()->apply(1);
    }

    step("loaded");
    mbLoaded.exchange(1);
    const double seconds = static_cast<double>(platform::getCounter() - mStartTime) /
                           static_cast<double>(platform::getCounterFrequency());
    VX_LOG("Common Resource setup ... %.2f sec", seconds);
}

void sResource::setupDataSavingHud() const {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    // Held until the group is set up: the frame's housekeeping on the main thread deletes a
    // group without widgets, as this one is when its layout is missing or empty.
    Vx::cScopedLock lock(*hud);
    Vx::cHudGroup* group = hud->createGroup(0, kDataSavingPath).get();
    if (!group) return;
    group->mUpdateHook = &sSave::updateSavingIndicator;
    if (sSave* save = sSave::get()) save->setIndicatorGroup(static_cast<uint32_t>(group->getId()));
    // A pulse between 100 % and 120 % on both axes.
    if (Vx::tHudBase* widget = group->getHud(0)) {
        for (int axis = 0; axis < 2; ++axis) {
            widget->mScale[axis].play(Vx::iEasing::Loop, 60.0f, Vx::iEasing::Parabolic, -1.0f, 1.0f, 1.2f,
                                      true);
        }
    }
}

void sResource::setupNowLoadingHud() const {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    // Held until the group is set up: the frame's housekeeping on the main thread deletes a
    // group without widgets, as this one is when its layout is missing or empty.
    Vx::cScopedLock lock(*hud);
    Vx::cHudGroup* group = hud->createGroup(0, kNowLoadingPath).get();
    if (!group) return;
    if (sRootProcess* root = sRootProcess::get()) root->mNowLoading.mGroupId = group->getId();
    // One turn per 180 time units, from wherever the angle is.
    if (Vx::tHudBase* widget = group->getHud(0)) {
        widget->mRot[2].playFromCurrent(Vx::iEasing::Repeat, 180.0f, Vx::iEasing::Linear, 0.0f, 360.0f,
                                        false);
    }
}

void sResource::setupPets() const {
    // The file is held until the set-up returns.
    const Vx::cJsonUtil held(kPetPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("sResource::setupGame: File not found %s", kPetPath);
        return;
    }
    // A member of the wrong shape is logged with the file's name and skipped; element k
    // stays pet k.
    const picojson::value& document = json->getRoot();
    const picojson::value* member =
        document.is<picojson::object>() ? Vx::jsonFind(document.get<picojson::object>(), "-") : nullptr;
    if (!member || !member->is<picojson::array>()) {
        VX_ERROR("sResource::setupGame: Json type error : \"-\" is not an array (%s)", kPetPath);
        return;
    }
    const picojson::array& elements = member->get<picojson::array>();
    for (size_t index = 0; index < elements.size(); ++index) {
        if (!elements[index].is<picojson::object>()) {
            VX_ERROR("sResource::setupGame: Json type error : element %zu is not an object (%s)", index,
                     kPetPath);
            continue;
        }
        cSpecNpcPet::setupKind(index, elements[index].get<picojson::object>());
    }
}

void sResource::setupDefaultHits() const {
    // The common sounds are pool 0's, the pool the game's audio hands the engine.
    const Vx::sAudio* audio = Vx::sAudio::get();
    const Vx::cAudioPool* pool = audio ? audio->getDefaultPool() : nullptr;
    std::vector<uint32_t> hashes;
    if (pool) {
        hashes.reserve(pool->getEntryCount());
        for (const auto& entry : pool->getEntries()) hashes.push_back(entry ? entry->mNameHash : 0);
    }
    cAttackData::setupDefaultFxSounds(hashes.data(), hashes.size());
}

void sResource::readEventList() {
    const Vx::cJsonUtil held(kEventListPath);
    Vx::cResourceJson* json = held.getJson();
    try {
        if (json) {
            const picojson::object& root = json->getRoot().get<picojson::object>();
            for (const auto& [name, value] : root) {
                std::vector<std::string> files;
                for (const picojson::value& file : value.get<picojson::array>()) {
                    files.push_back(file.get<std::string>());
                }
                mEventResources[Vx::hashString(name)] =
                    std::make_unique<cEventResource>(name, std::move(files));
            }
        } else {
            VX_WARNING("sResource::readEventList: File not found %s", kEventListPath);
        }
    } catch (const std::exception& e) {
        VX_ERROR("sResource::readEventList: %s (%s)", e.what(), kEventListPath);
    }
}

const sResource::cEventResource* sResource::findEventResource(uint32_t nameHash) const {
    const auto it = mEventResources.find(nameHash);
    return it != mEventResources.end() ? it->second.get() : nullptr;
}

void sResource::requestEventResource(uint32_t nameHash, int32_t value) {
    const auto it = mEventResources.find(nameHash);
    if (it == mEventResources.end()) return;
    cEventResource& entry = *it->second;
    // A request of 0 would read the archive and leave the entry idle: nothing would ever
    // release it.
    if (value == 0) {
        VX_WARNING("sResource::requestEventResource: value 0 ignored (%s)", entry.mName.c_str());
        return;
    }
    const int32_t old = entry.mRequest;
    entry.mRequest = value;
    if (old != 0 || entry.mbNoArchive) return;
    if (Vx::sFile* file = Vx::sFile::get()) file->read(entry.mName + ".arc");
}

void sResource::releaseEventResource(uint32_t nameHash) {
    const auto it = mEventResources.find(nameHash);
    if (it == mEventResources.end()) return;
    cEventResource& entry = *it->second;
    if (entry.mRequest == 0) return;
    entry.mRequest = 0;
    if (entry.mbNoArchive) return;
    if (Vx::sFile* file = Vx::sFile::get())
        file->releaseByPath(Vx::cPath(entry.mName + ".arc").getFullPath());
}

const std::string& sResource::getResourceText(const std::string& path, const std::string& name) {
    const Vx::sConfig* config = Vx::sConfig::get();
    const uint8_t language = config ? config->getTableLanguage() : Vx::sConfig::kLanguageEnglish;
    return Vx::cResourceCsv::getResourceText(path, name, language);
}
