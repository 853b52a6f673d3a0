/*
 * Runs the home stages' music, the indoor ambience and the outdoor sounds and effects of each
 * season. While a season runs, update turns the owner's music mode into a play, pause or stop
 * call; the same mode can be seen on many frames, so those methods look at the channels' present
 * state before they start, pause or stop one. Channels and effect groups are held as keys and
 * looked up again at each use, since they may have ended in between. The seasonal pair lives in
 * mMusic, while a fixed track is found through its pool entry. Outdoor seasons place their sounds
 * in their constructors and share the base's music.
 */
#include "stage/cBgSeasonHome.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/cBgScene.h"
#include "stage/cBgSound.h"
#include "stage/iBgSoundEmitter.h"
#include "stage/sBg.h"
#include "stage/tBgHome.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

// The music pool.
constexpr uint8_t kMusicPool = 1;
// The stage definition's "Bgm" of "~ExHome".
constexpr int16_t kBgmKeepHome = -3;

// Without a spec or a date the answer is false, so the day track and the day's sounds are the
// fallback.
bool isNight() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date && !date->isDaytime();
}

// Null covers both a missing audio system and a key whose channel is gone; callers treat the two
// alike.
Vx::cAudioChannel* findChannel(int32_t key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    return audio ? audio->findChannel(key) : nullptr;
}

// A channel still fading towards its pause counts as paused. Testing the state alone would let
// pauseMusic restart the fade on every frame until it ended.
bool isPausedOrPausing(const Vx::cAudioChannel& channel) {
    return channel.mChannelState.load() == Vx::cAudioChannel::CH_PAUSED ||
           (channel.mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);
}

// The live channel that plays music entry m, or null (also for an entry the pool lacks).
Vx::cAudioChannel* findMusicChannel(uint8_t m) {
    ::sAudio* front = ::sAudio::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!front || !audio) return nullptr;
    const Vx::cAudioPool& pool = front->getPool(kMusicPool);
    // The index comes from selectHomeBgm, so it is checked against the pool before the entry is
    // fetched.
    if (m >= pool.getEntryCount()) return nullptr;
    const Vx::cAudioDatabase* entry = pool.getEntry(m);
    Vx::cAudioChannel* channel = entry ? audio->findChannelBySound(entry) : nullptr;
    // A channel may be found by its sound and yet no longer be live; it is reported as missing,
    // which makes playMusic start the track again.
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

// Visible counts as well as active: a fade that has finished on a covered screen no longer runs
// but still hides the change.
bool isColourFadeActive() {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    return fade && (fade->mFade.isActive() || fade->isVisible());
}

}  // namespace

cBgSeasonHome::cBgSeasonHome(tBg* stage, uint8_t season, uint16_t dayTrack, uint16_t nightTrack)
    : iBgSeason(stage), mSeason(season), mDayTrack(dayTrack), mNightTrack(nightTrack) {}

// Forgetting has to happen in this body, because mMusic is destroyed right after it and stops the
// channels it still holds. If the next stage is unknown or has another Bgm value, the keys stay
// and the music ends with the object.
cBgSeasonHome::~cBgSeasonHome() {
    const sAction* action = sAction::getAction();
    const sBg* bg = sBg::get();
    if (action && bg) {
        const cBgDatabase* next = bg->getDatabaseByName(action->getNextBgName());
        if (next && next->mBgm == kBgmKeepHome) mMusic.forget();
    }
}

// The downcast relies on isHome being true for tBgHome stages only. Callers must handle null,
// which also stands for a season without a stage.
tBgHome* cBgSeasonHome::getHome() const {
    return mpStage && mpStage->isHome() ? static_cast<tBgHome*>(mpStage) : nullptr;
}

// One surviving key is enough. A fixed track is not in mMusic, so it does not count here and does
// not hold back isFinished.
bool cBgSeasonHome::hasLiveMusic() const {
    for (const int32_t key : mMusic.getSerials()) {
        if (findChannel(key)) return true;
    }
    return false;
}

void cBgSeasonHome::update() {
    iBgSeason::update();
    const tBgHome* home = getHome();
    // The state is read after the base update, so a change made there takes effect on this same
    // frame. Once the season is no longer running, the mode is ignored and a leaving season's
    // fade-out is not disturbed.
    if (mState != STATE_RUNNING || !home || home->getFrameCount() <= 1) return;
    switch (home->mMusicMode) {
        case tBgHome::MUSIC_PLAY:
            playMusic();
            break;
        case tBgHome::MUSIC_PAUSE:
            pauseMusic();
            break;
        case tBgHome::MUSIC_FADE_OUT:
            stopMusic();
            break;
        default:
            break;
    }
}

// Brings the music to the playing state from whatever state it is in: not started, paused, or
// playing the wrong half of the day.
void cBgSeasonHome::playMusic() {
    const tBgHome* home = getHome();
    const int32_t fade = home ? home->mMusicFade : 0;
    const uint8_t m = tBgHome::selectHomeBgm();
    if (m == kSeasonalMusic) {
        // An empty key list means not started, or stopped and forgotten by stopMusic; both lead to
        // a fresh start.
        if (mMusic.getSerials().empty()) {
            startMusic();
        } else {
            // The tracks are paused and resumed together, so the first one's state stands for the
            // whole set.
            const Vx::cAudioChannel* first = findChannel(mMusic.getSerials().front());
            if (first && isPausedOrPausing(*first)) {
                for (const int32_t key : mMusic.getSerials()) {
                    if (Vx::cAudioChannel* channel = findChannel(key)) channel->resume(fade);
                }
            }
        }
        // Repeated on every playing frame, which is how dusk and dawn reach the music: no event is
        // needed, the index simply changes from 0 (day) to 1 (night) and the set cross-fades.
        mMusic.selectTrack(isNight() ? 1 : 0, kMusicFadeFrames);
        return;
    }
    // A fixed track that the pause mode held stays paused: only a missing or stopping one is
    // started again.
    const Vx::cAudioChannel* playing = findMusicChannel(m);
    if (playing && !playing->isFadingOut()) return;
    startMusic();
}

// Pausing keeps the keys in mMusic, so playMusic can resume the same channels instead of starting
// new ones.
void cBgSeasonHome::pauseMusic() {
    const tBgHome* home = getHome();
    const int32_t fade = home ? home->mMusicFade : 0;
    const uint8_t m = tBgHome::selectHomeBgm();
    if (m == kSeasonalMusic) {
        if (mMusic.getSerials().empty()) return;
        const Vx::cAudioChannel* first = findChannel(mMusic.getSerials().front());
        // Leaves a set alone that is already paused or on its way there; otherwise each frame in
        // this mode would begin the fade again.
        if (!first || isPausedOrPausing(*first)) return;
        for (const int32_t key : mMusic.getSerials()) {
            if (Vx::cAudioChannel* channel = findChannel(key)) channel->pause(fade);
        }
        return;
    }
    Vx::cAudioChannel* channel = findMusicChannel(m);
    if (channel && !isPausedOrPausing(*channel)) channel->pause(fade);
}

// Unlike a pause, a stop gives the seasonal channels up, so a later play mode starts new ones.
void cBgSeasonHome::stopMusic() {
    const tBgHome* home = getHome();
    const int32_t fade = home ? home->mMusicFade : 0;
    const uint8_t m = tBgHome::selectHomeBgm();
    if (m == kSeasonalMusic) {
        if (mMusic.getSerials().empty()) return;
        const Vx::cAudioChannel* first = findChannel(mMusic.getSerials().front());
        if (!first || first->isFadingOut()) return;
        // Stop must come before forget, since it needs the keys. Forgetting then leaves the list
        // empty, which makes the following frames return early and lets playMusic start over.
        mMusic.stop(fade);
        mMusic.forget();
        return;
    }
    const Vx::cAudioChannel* channel = findMusicChannel(m);
    if (!channel || channel->isFadingOut()) return;
    // A stop fade also takes a paused channel out of its pause.
    if (Vx::sAudio* audio = Vx::sAudio::get()) audio->stop(channel->getSerial(), fade);
}

// Starts either the fixed track or the seasonal pair. When other seasons are still in the scene's
// list, the pair starts silent and only the track for the current time of day is faded up.
void cBgSeasonHome::startMusic() {
    if (!iGame::get()) return;
    ::sAudio* front = ::sAudio::get();
    if (!front) return;
    bool lone = true;
    if (cBgScene* scene = mpStage ? mpStage->getScene() : nullptr) {
        std::vector<std::unique_ptr<iBgSeason>>& seasons = scene->mSeasons;
        // The last two seasons keep their music. With three in the list, keep is 2 and only index
        // 0 is stopped; with one, size - keep is 0 and nothing is. As keep never exceeds the size,
        // the unsigned subtraction cannot wrap.
        const size_t keep = std::min<size_t>(seasons.size(), 2);
        for (size_t i = 0; i < seasons.size(); ++i) {
            // Checked before the skip below, so that the newest seasons count too: any other
            // object in the list, with or without home music, makes this start a hand-over.
            if (seasons[i].get() != this) lone = false;
            if (i >= seasons.size() - keep) continue;
            if (auto* older = dynamic_cast<cBgSeasonHome*>(seasons[i].get())) older->mMusic.stop(0);
        }
    }
    const uint8_t m = tBgHome::selectHomeBgm();
    if (m != kSeasonalMusic) {
        // The returned channel is not stored; later calls find it again with findMusicChannel.
        front->play(kMusicPool, m, 0, 1);
        return;
    }
    std::vector<Vx::cAudioSync::TRACK_T> tracks(2);
    const uint16_t ids[2] = {mDayTrack, mNightTrack};
    for (size_t i = 0; i < tracks.size(); ++i) {
        tracks[i].mPool = &front->getPool(kMusicPool);
        tracks[i].mId = ids[i];
        tracks[i].mParam.mMode = 1;
        if (!lone) tracks[i].mParam.mFlags |= Vx::cAudioPlayParam::FLAG_SILENT_START;
    }
    const uint8_t selected = isNight() ? 1 : 0;
    mMusic.play(tracks, selected);
    // A lone season started at its normal volume and needs no fade; an empty list means that no
    // track started.
    if (lone || mMusic.getSerials().empty()) return;
    // The track of the time of day comes up: by night that is the second one, and fading the
    // first would leave the day's track playing at night until the next day/night change.
    const std::vector<int32_t>& serials = mMusic.getSerials();
    // Indexing by time of day is valid only if both tracks started. At night with two keys this
    // takes serials[1]; with a single key that index would be out of range, so the one that plays
    // is used.
    const int32_t key = serials.size() == tracks.size() ? serials[selected] : serials.front();
    if (Vx::cAudioChannel* channel = findChannel(key))
        channel->startVolumeFade(channel->mVolume.mCurrent, 1.0f, kMusicFadeFrames);
}

void cBgSeasonHome::leave() {
    iBgSeason::leave();
    mMusic.stop(kMusicFadeFrames);
}

// The season has to outlive its music's fade-out, because its destructor would cut off the
// channels mMusic still holds.
bool cBgSeasonHome::isFinished() const {
    if (hasLiveMusic()) return false;
    return iBgSeason::isFinished();
}

void cBgSeasonHome::onDayNightChanged() {
    // The season bound protects the table lookup below, and it also turns away the outdoor
    // seasons, which pass kNoSeason (255) to this class.
    if (mSeason >= 4 || !mpStage || !mpStage->getDatabase().hasStageFlag(cBgDatabase::FLAG_INDOOR)) return;
    // Any mNight value other than 1 counts as day. For season 0 at night, sound is 933 and old is
    // 932; by day they swap.
    const uint8_t night = mNight == 1 ? 1 : 0;
    const uint16_t sound = kAmbience[mSeason][night];
    const uint16_t old = kAmbience[mSeason][1 - night];
    Vx::sAudio* audio = Vx::sAudio::get();
    ::sAudio* front = ::sAudio::get();
    if (!audio || !front) return;
    for (const int32_t key : mSoundIds) {
        const Vx::cAudioChannel* channel = audio->findChannel(key);
        // A sound id is unique only within its pool, so the pool is compared as well; a channel of
        // another pool with the same number is left alone.
        if (channel && channel->getPool() == &front->getPool(0) && channel->getSoundId() == old)
            audio->stop(key, kMusicFadeFrames);
    }
    // Tested after the loop, so the old ambience fades out even if nothing replaces it.
    if (sound == kNoSound) return;
    const int32_t fade = isColourFadeActive() ? kCoveredFadeFrames : kMusicFadeFrames;
    cBgScene* scene = mpStage->getScene();
    // One channel per position, each with its own pan and front/rear balance. A channel that fails
    // to start leaves just its own corner silent.
    for (const AMBIENCE_POSITION_T& position : kAmbiencePositions) {
        Vx::cAudioChannel* channel = front->play(0, sound, kAmbienceFlags, 0);
        if (!channel) continue;
        channel->startVolumeFade(0.0f, 1.0f, fade);
        channel->setPan(position.mPan, 0);
        channel->setBalance(std::clamp(position.mFrontRear, -1.0f, 1.0f), 0);
        mSoundIds.push_back(channel->getSerial());
        if (scene) scene->addAudioChannel(channel->getSerial());
    }
}

// --- the village outdoors ---

iBgSeasonHomeOut::iBgSeasonHomeOut(tBg* stage, uint16_t dayTrack, uint16_t nightTrack)
    : cBgSeasonHome(stage, kNoSeason, dayTrack, nightTrack) {
    // Added here so that each outdoor season gets the crows before its own constructor body runs.
    addCylinder(kCrowSound, 400, 1200, 1000.0f, 4000.0f, 0.0f, 2000.0f, 0.95f, 1.05f, 1000.0f,
                iBgSoundEmitter::kAnySeason, iBgSoundEmitter::TIME_TWILIGHT);
}

// The channel's key goes to three holders: the stage's cBgSound, which drives the volume,
// mSoundIds and the scene.
void iBgSeasonHomeOut::playFixed(uint16_t sound, const Vx::Vec3& point, float distance, uint32_t dayNight,
                                 const Vx::cRangeValue<float>& volume) {
    ::sAudio* front = ::sAudio::get();
    Vx::cAudioChannel* channel = front ? front->play(0, sound, kAmbienceFlags, 0) : nullptr;
    if (!channel) return;
    channel->setAttachment(Vx::cAttachment(point), distance, iBgSoundEmitter::kNearDistance, 0);
    const int32_t key = channel->getSerial();
    if (!mpStage) return;
    mpStage->addSound(std::make_unique<cBgSound>(key, dayNight, volume));
    mSoundIds.push_back(key);
    if (cBgScene* scene = mpStage->getScene()) scene->addAudioChannel(key);
}

void iBgSeasonHomeOut::addCylinder(uint16_t sound, uint16_t intervalMin, uint16_t intervalMax,
                                   float radiusMin, float radiusMax, float heightMin, float heightMax,
                                   float pitchMin, float pitchMax, float maxDistance, int8_t season,
                                   int8_t time) {
    if (!mpStage) return;
    // The emitter's constructor takes the height range before the radius range, the reverse of
    // this method's parameters. Both are float ranges, so swapping them would still compile.
    auto emitter = std::make_unique<cBgSoundEmitterCylinder>(
        sound, Vx::cRangeValue<uint16_t>(intervalMin, intervalMax), Vx::cAttachment(Vx::Vec3()),
        Vx::cRangeValue<float>(heightMin, heightMax), Vx::cRangeValue<float>(radiusMin, radiusMax));
    emitter->mPitch = Vx::cRangeValue<float>(pitchMin, pitchMax);
    emitter->mMaxDistance = maxDistance;
    emitter->mSeason = season;
    emitter->mTime = time;
    // Ownership passes to the stage here, so every field has to be set before this line.
    mpStage->addEmitter(std::move(emitter));
}

cBgSeasonHomeOutSpring::cBgSeasonHomeOutSpring(tBg* stage) : iBgSeasonHomeOut(stage, 1, 2) {
    const Vx::cRangeValue<float> day(0.0f, 0.8f);
    for (const Vx::Vec3& point : {Vx::Vec3(114.0f, 2525.0f, 955.0f), Vx::Vec3(1076.0f, 2169.0f, -1382.0f)})
        playFixed(931, point, 400.0f, cBgSound::FLAG_DAY_BOUND, day);
    // The night range starts at 0.1 where the day range starts at 0.
    const Vx::cRangeValue<float> night(0.1f, 0.8f);
    for (const Vx::Vec3& point : {Vx::Vec3(0.0f, 2070.0f, 0.0f), Vx::Vec3(1722.0f, 2101.0f, 1002.0f),
                                  Vx::Vec3(-1000.0f, 1996.0f, -1027.0f)})
        playFixed(934, point, 1200.0f, cBgSound::FLAG_NIGHT_BOUND, night);
    // The season argument, 0 here, is the number getSeason returns for this class; the other
    // seasons' emitters follow the same rule.
    addCylinder(923, 900, 1800, 1000.0f, 4000.0f, 0.0f, 2000.0f, 0.98f, 1.02f, 1000.0f, 0,
                iBgSoundEmitter::TIME_DAY);
    addCylinder(936, 240, 800, 1000.0f, 4000.0f, 0.0f, 2000.0f, 0.85f, 1.05f, 1000.0f, 0,
                iBgSoundEmitter::TIME_DAY);
    addCylinder(935, 600, 1200, 3000.0f, 10000.0f, 3000.0f, 5000.0f, 0.9f, 1.0f, 3000.0f, 0,
                iBgSoundEmitter::TIME_DAY);
}

// The effect group is known only by its id, so destroying this object would not end it. Zero means
// that none is held.
cBgSeasonHomeOutSpring::~cBgSeasonHomeOutSpring() {
    if (mFirefly == 0) return;
    if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killGroup(mFirefly);
}

void cBgSeasonHomeOutSpring::onDayNightChanged() {
    cBgSeasonHome::onDayNightChanged();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (mFirefly != 0) {
        // The group may already have ended, hence the lookup. The id is dropped while the group is
        // still fading, so the destructor no longer kills it and a new group can take its place.
        if (Vx::cEftGroup* group = effects ? effects->findGroup(mFirefly) : nullptr) group->fadeOut();
        mFirefly = 0;
    }
    // By day the work ends with the fade-out above.
    if (mNight != 1 || !effects) return;
    const ::sEffect* resources = ::sEffect::get();
    const Vx::cEftResChain* fireflies =
        resources ? resources->findResource(Vx::hashString(kFireflyEffect)) : nullptr;
    if (!fireflies) return;
    // The id is stored only when the spawn succeeds; otherwise mFirefly stays 0 and the next
    // change to night tries again.
    if (Vx::cEftGroup* group = effects->spawn(fireflies, Vx::cAttachmentRot(kFireflyPoint, Vx::Vec3())))
        mFirefly = group->mId;
}

cBgSeasonHomeOutSummer::cBgSeasonHomeOutSummer(tBg* stage) : iBgSeasonHomeOut(stage, 3, 4) {
    for (const Vx::Vec3& point : kCicadaPoints) {
        // Drawn separately for each point, so several points may get the same sound.
        const uint16_t sound = kCicadaSounds[std::clamp(Vx::randomInt(0, 2), 0, 2)];
        playFixed(sound, point, 800.0f, cBgSound::FLAG_DAY_BOUND, Vx::cRangeValue<float>(0.0f, 0.8f));
    }
    addCylinder(923, 900, 1800, 1000.0f, 4000.0f, 0.0f, 2000.0f, 0.98f, 1.02f, 1000.0f, 1,
                iBgSoundEmitter::TIME_DAY);
    // playFixed and addCylinder check the stage themselves; the direct addEmitter call below needs
    // its own test.
    if (!mpStage) return;
    // mTime is not set, so this emitter keeps its default time rather than being tied to day or
    // night here.
    auto frogs = std::make_unique<cBgSoundEmitterSphere>(939, Vx::cRangeValue<uint16_t>(240, 300),
                                                         Vx::cAttachment(Vx::Vec3(0.0f, 2030.0f, 0.0f)),
                                                         Vx::cRangeValue<float>(0.0f, 1000.0f));
    frogs->mPitch = Vx::cRangeValue<float>(0.9f, 1.0f);
    frogs->mMaxDistance = 300.0f;
    frogs->mSeason = 1;
    mpStage->addEmitter(std::move(frogs));
}

cBgSeasonHomeOutAutumn::cBgSeasonHomeOutAutumn(tBg* stage) : iBgSeasonHomeOut(stage, 5, 6) {
    for (const Vx::Vec3& point : {Vx::Vec3(-1357.0f, 2539.0f, 586.0f), Vx::Vec3(1725.0f, 2183.0f, -1032.0f),
                                  Vx::Vec3(1345.0f, 2541.0f, 1755.0f)})
        playFixed(925, point, 400.0f, cBgSound::FLAG_DAY_BOUND, Vx::cRangeValue<float>(0.0f, 0.9f));
    if (!mpStage) return;
    constexpr float kPi = 3.14159265f;
    // Each round picks a random point on the disc and drops it to the ground. A ray that hits
    // nothing is skipped without another try, so 16 is the upper limit, not a fixed number.
    for (uint8_t i = 0; i < kGroundSoundCount; ++i) {
        const float theta = Vx::randomFloat(-kPi, kPi);
        const float t = Vx::randomFloat(0.0f, 1.0f);
        tBg::RAY_QUERY_T query;
        // t scales the radius directly, so points gather towards the centre: half of them fall
        // within half the radius. With theta 0 and t 0.5 the origin is x 307, z 87 + 0.5 * 2045 =
        // 1109.5.
        query.mOrigin = Vx::Vec3(kGroundCentreX + std::sin(theta) * t * kGroundRadius, kGroundDropHeight,
                                 kGroundCentreZ + std::cos(theta) * t * kGroundRadius);
        query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
        tBg::RAY_RESULT_T hit;
        if (!mpStage->castRay(query, hit)) continue;
        const uint16_t sound = kGroundSounds[std::clamp(Vx::randomInt(0, 3), 0, 3)];
        // Only the height is taken from the hit; x and z remain those of the vertical ray.
        playFixed(sound, Vx::Vec3(query.mOrigin.x, hit.mPosition.y, query.mOrigin.z), 500.0f,
                  cBgSound::FLAG_NIGHT_BOUND, Vx::cRangeValue<float>(0.5f, 1.0f));
    }
}

// Winter places no fixed sounds; apart from the shared crows it adds this one high, wide emitter,
// heard at night.
cBgSeasonHomeOutWinter::cBgSeasonHomeOutWinter(tBg* stage) : iBgSeasonHomeOut(stage, 7, 8) {
    addCylinder(943, 600, 1200, 3000.0f, 10000.0f, 3000.0f, 5000.0f, 0.9f, 1.0f, 3000.0f, 3,
                iBgSoundEmitter::TIME_NIGHT);
}
