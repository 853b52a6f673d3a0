/*
 * Runs the game's sound front end over the engine's Vx::sAudio. The databases are read first: they
 * fill the pools, hang a voice language record on the entries and build the loader groups, whose
 * id ranges decide which sound files are loaded and released. Play requests then go through the
 * pools to the engine, with pool 0 ids swapped for the one of the current voice language where the
 * record names it. A language change stops the affected voices and exchanges the files of the
 * groups in use. Walks over the engine's channel list hold its lock, because other threads may
 * start sounds meanwhile.
 */
#include "sound/sAudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "audio/cAudioChannel.h"
#include "audio/cModelOptionAudio.h"
#include "audio/nFrameworkAudioCb.h"
#include "audio/sAudio.h"
#include "debug/cSystemDmAudio.h"
#include "file/cPath.h"
#include "file/cResourceJson.h"
#include "file/sFile.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

constexpr uint32_t kExcludeSeAndVoice = 14;  // stopAll's mask: SE and VOICE keep playing
constexpr int32_t kBgmFadeFrames = 15;
constexpr const char* kLoaderKey = "loader";

// A signed decimal number from the leading digits of the text (an optional sign first);
// no digits give 0. The low 16 bits are kept, as the id fields hold them.
int16_t parseId(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // The cap at 2^40 keeps a long run of digits from overflowing the 64-bit value. The cast then
    // wraps: "65537" becomes 1 and "40000" becomes -25536.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 40);
    }
    return static_cast<int16_t>(static_cast<uint16_t>(negative ? -value : value));
}

// The pieces of a comma-separated text, parsed as ids.
std::vector<int16_t> splitIds(const std::string& text) {
    // An empty piece still gives an id, so "12,,7" becomes 12, 0, 7 and an empty text becomes a
    // single 0. Callers therefore test for an empty text first.
    std::vector<int16_t> ids;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // On the last piece comma is npos, and substr cuts the oversized length at the end of the
        // text.
        ids.push_back(parseId(std::string_view(text).substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

// A range read from its two keys, only when the begin key is present and not empty.
void readRange(sAudio::ID_RANGE_T& range, const picojson::object& object, const char* beginKey,
               const char* endKey) {
    // A missing end key leaves the text empty and parses to 0, so with a begin of 0 or more the
    // walk visits nothing.
    std::string begin;
    if (!Vx::jsonGetString(begin, object, beginKey) || begin.empty()) return;
    std::string end;
    Vx::jsonGetString(end, object, endKey);
    range.mBegin = parseId(begin);
    range.mEnd = parseId(end);
}

// The file name of a database path cut at its last '.'.
std::string baseName(const std::string& path) {
    const Vx::cPath cut(path);
    const std::string& name = cut.getFileName();
    // Without a '.' rfind gives npos and the whole name is kept.
    return name.substr(0, name.rfind('.'));
}

Vx::cAudioPool* pool0() {
    sAudio* audio = sAudio::get();
    return audio ? &audio->getPool(0) : nullptr;
}

// Calls visit with every id of the range that pool 0 has. The ranges are data and may pass
// the database: the first id outside it gets the pool's overflow warning and ends the walk
// (the ids only grow from there).
template <class Visit>
void walkRange(const sAudio::ID_RANGE_T& range, const Vx::cAudioPool& pool, Visit visit) {
    if (!range.isSet()) return;
    for (int32_t id = range.mBegin; id < range.mEnd; ++id) {
        // A range from -3 to 5 asks the pool once, about the wrapped id 65533, then jumps to 0 and
        // visits 0 to 4.
        if (id < 0) {
            pool.isEnableDecoderFromId(static_cast<uint16_t>(id));
            id = -1;  // the walk goes on from 0
            continue;
        }
        if (!pool.isEnableDecoderFromId(static_cast<uint16_t>(id))) return;
        visit(static_cast<uint16_t>(id));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Ranges

void sAudio::ID_RANGE_T::load() const {
    Vx::cAudioPool* pool = pool0();
    Vx::sFile* file = Vx::sFile::get();
    if (!pool || !file) return;
    // Ids are resolved to paths through pool 0, so its database must be set up before a range can
    // load.
    walkRange(*this, *pool, [&](uint16_t id) { file->read(Vx::cPath(pool->getEntry(id)->mPath)); });
}

// Returns kNoId for an unset range. Otherwise the result is that of the last id visited, 1 when
// its file was released and 0 when not, or 0 when no id was visited. The channels are stopped
// first, so that none is still playing from a file as it goes.
int32_t sAudio::ID_RANGE_T::release() const {
    if (!isSet()) return kNoId;
    stopChannels();
    Vx::cAudioPool* pool = pool0();
    Vx::sFile* file = Vx::sFile::get();
    int32_t result = 0;
    if (!pool || !file) return result;
    walkRange(*this, *pool, [&](uint16_t id) {
        result = file->releaseByPath(Vx::cPath(pool->getEntry(id)->mPath).getFullPath()) ? 1 : 0;
    });
    return result;
}

void sAudio::ID_RANGE_T::stopChannels() const {
    stopPoolRange(0, *this);
}

// Kills the live channels playing an id from mBegin up to but not including mEnd. The engine's
// lock is held for the whole walk, so the channel list can't change under it.
void sAudio::stopPoolRange(uint8_t pool, const ID_RANGE_T& range) {
    sAudio* audio = sAudio::get();
    Vx::sAudio* engine = Vx::sAudio::get();
    if (!audio || !engine || pool >= kPoolCount || !range.isSet()) return;
    const Vx::cAudioPool& sounds = audio->getPool(pool);
    Vx::cScopedLock lock(engine);
    for (Vx::cAudioChannel* channel : engine->getChannels()) {
        if (!channel->isLiveChannel()) continue;
        const uint16_t id = channel->getSoundId();
        if (static_cast<int32_t>(id) < range.mBegin || static_cast<int32_t>(id) >= range.mEnd) continue;
        // The id alone could name a sound of another pool.
        if (channel->getEntry() == sounds.getEntry(id)) channel->kill();
    }
}

// ---------------------------------------------------------------------------------
// Life

sAudio::sAudio() {
    for (FADE_T& fade : mFades) fade.mValue.setValue(1.0f);
    // Every database read hangs a language record on each entry, so every pool frees them.
    for (Vx::cAudioPool& pool : mPools) pool.setDestroyCallback(&sAudio::freeLanguages);
    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        engine->setDefaultPool(&mPools[0]);
        engine->setListenerTransformCb(&sAudio::getListenerTransform);
    }
    Vx::cModelOptionAudio::playHook = [](Vx::cModelOptionAudio& option) {
        if (sAudio* audio = sAudio::get()) audio->playModelOption(option);
    };
    // The sound debug page's "DebugInfo" line switches this front end's overlay.
    Vx::cSystemDmAudio::setDebugInfoFlag(&mbDebugInfo);
    if (Vx::sConfig* config = Vx::sConfig::get()) {
        config->mOnVoiceLanguageChanged = [](uint8_t previous) {
            if (sAudio* audio = sAudio::get()) audio->onVoiceLanguageChanged(previous);
        };
    }
}

sAudio::~sAudio() {
    // The flag and the default pool are cleared only while they still point into this object, so a
    // setting made by someone else survives.
    if (Vx::cSystemDmAudio::getDebugInfoFlag() == &mbDebugInfo) Vx::cSystemDmAudio::setDebugInfoFlag(nullptr);
    mModifiers.clear();
    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        if (engine->getDefaultPool() == &mPools[0]) engine->setDefaultPool(nullptr);
        // The pools' decoders go with them: no channel may still play one.
        Vx::cScopedLock lock(engine);
        for (Vx::cAudioChannel* channel : engine->getChannels()) {
            // The address test picks out channels whose pool lies inside mPools; sounds from other
            // pools go on playing.
            const Vx::cAudioPool* pool = channel->getPool();
            if (channel->isLiveChannel() && pool >= mPools.data() && pool < mPools.data() + kPoolCount) {
                channel->kill();
            }
        }
    }
    mLoaders.clear();
    mCommonIds.clear();
    mSync.stop(0);
}

// ---------------------------------------------------------------------------------
// Databases

void sAudio::readLanguage(Vx::cAudioDatabase* entry, const picojson::object& object) {
    if (!entry) return;
    uint8_t language = kNoLanguage;
    std::string name;
    if (Vx::jsonGetString(name, object, "Language") && !name.empty()) {
        for (uint8_t i = 0; i < Vx::sConfig::kLanguageCount; ++i) {
            if (name == Vx::sConfig::getLanguageName(i)) {
                language = i;
                break;
            }
        }
    }
    auto* record = new VOICE_LANGUAGE_T;
    if (language != kNoLanguage) {
        record->mLanguage = language;
        std::string ids;
        Vx::jsonGetString(ids, object, "LanguageId");
        const std::vector<int16_t> parsed = ids.empty() ? std::vector<int16_t>{} : splitIds(ids);
        for (size_t i = 0; i < kVoiceLanguageCount && i < parsed.size(); ++i) {
            // Negative ids mean no substitute and are stored as kNoId, the one value play tests
            // for.
            record->mIds[i] = parsed[i] < 0 ? kNoId : parsed[i];
        }
    }
    // An entry read twice keeps one record.
    delete static_cast<VOICE_LANGUAGE_T*>(entry->mUserData);
    entry->mUserData = record;
}

void sAudio::freeLanguages(Vx::cAudioPool* pool) {
    if (!pool) return;
    for (const auto& entry : pool->getEntries()) {
        delete static_cast<VOICE_LANGUAGE_T*>(entry->mUserData);
        // Clearing the pointer lets this run again on the same entries: loadDatabases calls it
        // before a new setup, and the pool calls it on destruction.
        entry->mUserData = nullptr;
    }
}

// Rebuilds the loader groups from the root's loader array. The old lists are cleared first, so a
// wrong shape returns false with both left empty. The elements are checked before the first is
// read, so a bad one can't leave a half-built list; an empty array is accepted.
bool sAudio::readLoaders(const picojson::value& root) {
    mLoaders.clear();
    mCommonIds.clear();
    const picojson::array* loaders = nullptr;
    if (root.is<picojson::object>()) {
        const picojson::object& object = root.get<picojson::object>();
        const auto it = object.find(kLoaderKey);
        if (it != object.end() && it->second.is<picojson::array>())
            loaders = &it->second.get<picojson::array>();
    }
    if (!loaders || !std::all_of(loaders->begin(), loaders->end(),
                                 [](const picojson::value& v) { return v.is<picojson::object>(); })) {
        return false;
    }
    static const uint32_t kCommonHash = Vx::hashString("Common");
    for (const picojson::value& element : *loaders) {
        const picojson::object& object = element.get<picojson::object>();
        LOADER_T loader;
        Vx::jsonGetString(loader.mName, object, "Name");
        loader.mHash = Vx::hashString(loader.mName);
        // The common group lists single ids instead of ranges, and they go to mCommonIds. The
        // group still joins mLoaders, so it can be found by hash like the others.
        if (loader.mHash == kCommonHash) {
            std::string ids;
            if (Vx::jsonGetString(ids, object, "Ids") && !ids.empty()) {
                for (const int16_t id : splitIds(ids)) mCommonIds.push_back(id);
            }
        } else {
            readRange(loader.mCommon, object, "Begin", "End");
            readRange(loader.mJp, object, "BeginJp", "EndJp");
            readRange(loader.mEn, object, "BeginEn", "EndEn");
        }
        mLoaders.push_back(std::move(loader));
    }
    return true;
}

void sAudio::loadDatabases() {
    Vx::sFile* file = Vx::sFile::get();
    if (!file) {
        VX_WARNING("sAudio::loadDatabases: No file manager");
        return;
    }
    for (uint32_t i = 0; i < kPoolCount; ++i) {
        Vx::cAudioPool& pool = mPools[i];
        pool.setDirectory(Vx::getDataRoot());
        const char* path = kDatabasePaths[i];
        Vx::sFile::READ_PARAM_T sync;
        // The read is synchronous, because the very next line looks the contents up by handle.
        sync.mSync = 1;
        const int32_t handle = file->read(Vx::cPath(path), sync);
        const Vx::cFileContents* entry = handle >= 0 ? file->findByHandle(handle) : nullptr;
        const Vx::cResourceJson* json = entry ? entry->getResource<Vx::cResourceJson>() : nullptr;
        if (json) {
            // The language records of an earlier load must go before the pool is set up anew, or
            // the pointers to them could be lost.
            freeLanguages(&pool);
            pool.setupDatabase(json->getRoot(), &sAudio::readLanguage);
            if (i == 0 && !readLoaders(json->getRoot())) {
                VX_WARNING("sAudio::loadDatabases: \"%s\" of the wrong shape (%s)", kLoaderKey, path);
            }
        }
        // Runs even when the contents were no usable JSON, so the read is matched by a release
        // whenever it gave a handle.
        if (handle >= 0) file->releaseByPath(Vx::cPath(path).getFullPath());
    }
    Vx::nFrameworkAudioCb::addArchiveFile("AudioStream.arc");
    Vx::nFrameworkAudioCb::addArchiveFile("AudioEventVoice_Jp.arc");
    Vx::nFrameworkAudioCb::addArchiveFile("AudioEventVoice_En.arc");
    // The common sounds arrive through the sound file kind and decode into pool 0; the
    // stream archive is only held (its members are streamed from the registered archive).
    file->read(Vx::cPath("AudioCommon.arc"));
    Vx::sFile::READ_PARAM_T held;
    held.mKind = 0xFFFFFFFFu;
    file->read(Vx::cPath("AudioStream.arc"), held);
}

// ---------------------------------------------------------------------------------
// Playing

uint8_t sAudio::getVoiceLanguage() {
    const Vx::sConfig* config = Vx::sConfig::get();
    const uint8_t language = config ? config->mVoiceLanguage : 1;
    // Only 0 and 1 come out, whatever the config holds, so the result can index a record's ids
    // directly. Without a config it is 1.
    return language == 0 ? 0 : 1;
}

const char* sAudio::getVoiceLanguageName(uint8_t voiceLanguage) {
    return voiceLanguage == 0 ? "Jp" : "En";
}

Vx::cAudioChannel* sAudio::play(uint8_t pool, uint16_t id, uint32_t flags, uint8_t mode) {
    // The top bit marks a negative id that was cast to unsigned, such as -1 arriving as 0xFFFF.
    if (id & 0x8000u || pool >= kPoolCount) return nullptr;
    Vx::sAudio* engine = Vx::sAudio::get();
    if (!engine) return nullptr;
    if (pool == 0) {
        if (const Vx::cAudioDatabase* entry = mPools[0].getEntry(id)) {
            const auto* record = static_cast<const VOICE_LANGUAGE_T*>(entry->mUserData);
            if (record && record->mLanguage != kNoLanguage) {
                // An entry with the ids "20,21" plays 20 for voice language 0 and 21 for 1. The
                // swap is a single step: the record of the substitute isn't looked at. With kNoId
                // the requested id plays.
                const int16_t substitute = record->mIds[getVoiceLanguage()];
                if (substitute != kNoId) id = static_cast<uint16_t>(substitute);
            }
        }
    }
    Vx::cAudioPlayParam param;
    param.mMode = mode;
    param.mFlags = flags;
    return engine->play(&mPools[pool], id, param);
}

// Plays from pool 1, with a few negative values as commands: -2 fades the music out, while -1 and
// -3 leave it as it is. Any other negative value wraps to an id with the top bit set, which play
// refuses. The result is null whenever nothing was started.
Vx::cAudioChannel* sAudio::playBgm(int16_t index) {
    if (index == -2) {
        if (Vx::sAudio* engine = Vx::sAudio::get()) engine->stopAll(kBgmFadeFrames, kExcludeSeAndVoice);
        return nullptr;
    }
    if (index == -1 || index == -3) return nullptr;
    return play(1, static_cast<uint16_t>(index), 0, 1);
}

// Plays the pool 0 sound whose path hash the option carries and sets the channel up from the
// option's ranges. It goes to the engine directly, so no voice language swap takes place here.
void sAudio::playModelOption(Vx::cModelOptionAudio& option) {
    Vx::sAudio* engine = Vx::sAudio::get();
    int32_t index = -1;
    const Vx::cAudioDatabase* entry = mPools[0].findFromHash(option.mPathHash, &index);
    if (!engine || !entry || index < 0) return;
    Vx::cAudioPlayParam param;
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    // Looping sounds start at a random point, so several copies of one loop don't run in step.
    if (entry->mbLoop) param.mFlags |= Vx::cAudioPlayParam::FLAG_RANDOM_START;
    Vx::cAudioChannel* channel = engine->play(&mPools[0], static_cast<uint16_t>(index), param);
    if (!channel) return;
    // The smallest positive normal float stands in for zero here, so the value passed stays above
    // 0.
    channel->setAttachment(option.mAttachment, option.mDecay, std::numeric_limits<float>::min(), 0);
    // Clamped after the draw: a range of 0.8 to 1.4 gives exactly 1 for each draw above 1.
    channel->setVolume(std::clamp(Vx::randomFloat(option.mVolumeMin, option.mVolumeMax), 0.0f, 1.0f), 0);
    channel->setPitch(std::clamp(Vx::randomFloat(option.mPitchMin, option.mPitchMax), 0.01f, 2.0f));
    channel->setEmitterCurve(option.mVolumeCurve);
    option.mSerials.push_back(channel->getSerial());
}

// ---------------------------------------------------------------------------------
// Finding

int32_t sAudio::findIdInLoader(uint32_t hash, const std::string& name) const {
    const auto group = std::find_if(mLoaders.begin(), mLoaders.end(),
                                    [hash](const LOADER_T& loader) { return loader.mHash == hash; });
    if (group == mLoaders.end()) return -1;
    int32_t found = -1;
    for (const ID_RANGE_T* range : {&group->mCommon, &group->mJp, &group->mEn}) {
        walkRange(*range, mPools[0], [&](uint16_t id) {
            // The walk can't be stopped from inside, so the test on found keeps the first match.
            if (found < 0 && baseName(mPools[0].getEntry(id)->mPath) == name) found = id;
        });
        if (found >= 0) return found;
    }
    return -1;
}

int32_t sAudio::findStreamId(const std::string& name) const {
    // The index in the entry list is the stream's id; the first of several equal names wins.
    const auto& entries = mPools[1].getEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (baseName(entries[i]->mPath) == name) return static_cast<int32_t>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------------
// Paths

std::string sAudio::getEventVoiceDir() {
    return std::string("Audio/EventVoice/") + getVoiceLanguageName(getVoiceLanguage()) + "/";
}

std::string sAudio::getCommonVoicePath(uint8_t chapter, uint16_t line) {
    return Vx::formatString("%sCommon/ch%02d_%03d", getEventVoiceDir().c_str(), static_cast<int>(chapter),
                            static_cast<int>(line));
}

std::string sAudio::getLanguageArchivePath(const std::string& path, uint8_t language) {
    if (path.empty()) return path;
    if (language == 0xFF) language = getVoiceLanguage();
    // The last four characters are cut without a look at what they are, so the path should end in
    // a suffix such as ".arc". "Foo.arc" becomes "Foo_Jp.arc" for language 0. A shorter path is
    // kept whole.
    const std::string stem = path.size() >= 4 ? path.substr(0, path.size() - 4) : path;
    return stem + "_" + getVoiceLanguageName(language) + ".arc";
}

// ---------------------------------------------------------------------------------
// Voice language

void sAudio::onVoiceLanguageChanged(uint8_t previous) {
    // Loads already under way finish first: the ranges below are released by path.
    if (Vx::sFile* file = Vx::sFile::get()) {
        while (!file->isIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        // Task jobs play sounds meanwhile: the list is walked under the engine's lock.
        Vx::cScopedLock lock(engine);
        for (Vx::cAudioChannel* channel : engine->getChannels()) {
            if (!channel->isLiveChannel() || channel->mCategory.load() != Vx::cAudioChannel::CATEGORY_VOICE)
                continue;
            const Vx::cAudioDatabase* entry = channel->getEntry();
            const auto* record = entry ? static_cast<const VOICE_LANGUAGE_T*>(entry->mUserData) : nullptr;
            if (record && record->mLanguage != kNoLanguage) channel->kill();
        }
    }
    const uint8_t current = getVoiceLanguage();
    for (const LOADER_T& loader : mLoaders) {
        // Groups with a count of 0 aren't held through readLoader, so there is nothing to swap.
        if (loader.mRefCount == 0) continue;
        loader.languageRange(current).load();
        loader.languageRange(previous).release();
    }
}

// ---------------------------------------------------------------------------------
// Listener

Vx::nAudio::LISTENER_TRANSFORM_T sAudio::getListenerTransform(uint8_t index, const Vx::Vec3& offset) {
    // Returned unchanged when the camera isn't found: front along +Z and top along +Y.
    Vx::nAudio::LISTENER_TRANSFORM_T transform{{}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {}};
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findById(index) : nullptr;
    if (!camera) return transform;
    const Vx::Matrix& world = camera->getWorldMatrix();
    const Vx::Vec3 right(world.r0.x, world.r0.y, world.r0.z);
    const Vx::Vec3 up(world.r1.x, world.r1.y, world.r1.z);
    const Vx::Vec3 forward(world.r2.x, world.r2.y, world.r2.z);
    // The offset is measured along the camera's own axes and subtracted. An unrotated camera at
    // (0, 0, 10) with an offset of (0, 0, 2) puts the listener at (0, 0, 8).
    transform.mPosition = camera->mPosition - (right * offset.x + up * offset.y + forward * offset.z);
    transform.mFront = forward;
    transform.mTop = up;
    // This is the movement since the previous position, not divided by any time.
    transform.mVelocity = camera->mPosition - camera->mPrevPosition;
    return transform;
}

// ---------------------------------------------------------------------------------
// Fades

void sAudio::updateFades(float dt) {
    Vx::sAudio* audio = Vx::sAudio::get();
    for (uint32_t i = 0; i < kFadeCount; ++i) {
        FADE_T& fade = mFades[i];
        // An inactive fade writes no gain, so a value set on the engine by other means stays.
        if (!fade.mbActive) continue;
        fade.mValue.update(dt);
        // The first four fades are the engine's category and master gains.
        if (audio && i < audio->getVolume()->getSlotCount())
            audio->getVolume()->setGain(i, fade.mValue.mCurrent);
    }
}

// ---------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------
// Loader groups for scripts

bool sAudio::readLoader(uint32_t hash) {
    for (LOADER_T& loader : mLoaders) {
        if (loader.mHash != hash) continue;
        loader.mCommon.load();
        loader.languageRange(getVoiceLanguage()).load();
        if (loader.mRefCount == 255) {
            VX_WARNING("sAudio::LOADER_T::read: Reference count over (%s)", loader.mName.c_str());
        } else {
            ++loader.mRefCount;
        }
        return true;
    }
    return false;
}

bool sAudio::releaseLoader(uint32_t hash) {
    for (LOADER_T& loader : mLoaders) {
        if (loader.mHash != hash) continue;
        loader.mCommon.release();
        // Uses the current language, which is the right range even after a change, because
        // onVoiceLanguageChanged moves the groups in use over to it.
        loader.languageRange(getVoiceLanguage()).release();
        // The test keeps an extra release from wrapping the count to 255.
        if (loader.mRefCount > 0) --loader.mRefCount;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------

bool rayHitSphere(const Vx::Vec3& origin, const Vx::Vec3& direction, const Vx::Vec3& centre, float radius,
                  float* distance) {
    const Vx::Vec3 toCentre = centre - origin;
    const float t0 = Vx::Vec3::dot(direction, toCentre);
    // The squared distance from the centre to the ray's line; beyond the squared radius the line
    // misses, and distance is left untouched.
    const float h = Vx::Vec3::dot(toCentre, toCentre) - t0 * t0;
    const float r2 = radius * radius;
    if (h > r2) return false;
    const float s = std::sqrt(r2 - h);
    // The near crossing counts only when it lies ahead of the origin. From inside the sphere, with
    // t0 1 and s 3, the exit at 4 is taken.
    const float d = t0 >= s + 0.00001f ? t0 - s : t0 + s;
    // Written before the final test, so a sphere behind the origin returns false with a negative
    // distance stored. Use the value only after true.
    if (distance) *distance = d;
    return d >= 0.00001f;
}
