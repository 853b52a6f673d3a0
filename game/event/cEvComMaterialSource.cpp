/*
 * Runs a gathering spot on a stage object: the player's strikes are counted, some of them yield an
 * item, and after enough yields the spot is spent. A table shared by the components and loaded
 * from JSON gives the effects, sounds and empty look per model; trySetUp picks the row once the
 * model is ready and getData hands it to the other methods. onHit counts strikes and gives items,
 * while update notices the change between full and empty and switches the idle effect and meshes.
 * Mining records in cSpecEvent let isAvailable tell at set-up whether the spot was used lately.
 */
#include "event/cEvComMaterialSource.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "audio/cAudioChannel.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "combat/cAttack.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEventObject.h"
#include "file/cJsonUtil.h"
#include "hud/sHud.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEnchantUnlockXpMessage.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "quest/iRTTicket.h"
#include "sound/sAudio.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgObjectModel.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kWho = "cEvComMaterialSource::loadDatabase";
constexpr const char* kReadWho = "cEvComMaterialSource::readInternalChild";
constexpr uint16_t kMaterialSourceList = 4;
constexpr float kSmallestNormal = 1.17549435e-38f;

std::vector<MATERIAL_SOURCE_DATA_T>& records() {
    // One list for the whole program, built on first use. getData returns pointers into it, so
    // they must not be kept across a load or release.
    static std::vector<MATERIAL_SOURCE_DATA_T> list;
    return list;
}

const uint32_t kHerbPlus = Vx::hashString("HerbPlus");
const uint32_t kMinePlus = Vx::hashString("MinePlus");

// The player's value of an enchant-granted ability: the first entry that is not switched off.
int32_t abilityValue(const tCharacter& player, uint32_t code) {
    // A character that is not a tPlayer has the value 0, and a bonus roll of 0 to 99 is never
    // below that.
    const auto* heroine = dynamic_cast<const tPlayer*>(&player);
    return heroine ? heroine->getEnchantLevel(code) : 0;
}

tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

}  // namespace

// --- MATERIAL_SOURCE_DATA_T -------------------------------------------------------------------

FX_REF_T MATERIAL_SOURCE_DATA_T::parseFx(const std::string& text) {
    FX_REF_T fx;
    // The text holds two words, effect then sound. A missing word or one starting with '-' leaves
    // its field at the default, so \"- chop\" sets just the sound.
    std::istringstream words(text);
    std::string effect;
    std::string sound;
    words >> effect >> sound;
    // The two names use different hash functions, hashString for the effect and hashNameFnv for
    // the sound; swapping them would make the lookups miss.
    if (!effect.empty() && effect[0] != '-') fx.mEffect = Vx::hashString(effect);
    if (!sound.empty() && sound[0] != '-') fx.mSound = Vx::hashNameFnv(sound.c_str());
    fx.mPool = cEvComMaterialSource::kSoundPool;
    return fx;
}

void MATERIAL_SOURCE_DATA_T::read(const picojson::object& object, const std::string& file) {
    std::string text;
    if (bgJson::getText(text, object, "Kind", kWho, file)) {
        // An unknown name resets the kind to KIND_NONE, while a missing key skips this block and
        // keeps the kind as it was.
        mKind = KIND_NONE;
        for (uint8_t i = 0; i < 2; ++i) {
            if (text == kKindNames[i]) mKind = i;
        }
    }
    if (bgJson::getText(text, object, "mModelPath", kWho, file))
        mModelHash = text.empty() ? 0 : Vx::hashPath(text);
    if (bgJson::isValue(object, "mCenterOffset", kWho, file))
        Vx::jsonGetVec3(mCenterOffset, object, "mCenterOffset");
    if (bgJson::isValue(object, "mEffectScale", kWho, file))
        Vx::jsonGetFloat(mEffectScale, object, "mEffectScale");
    if (bgJson::isValue(object, "mbEmptyVanish", kWho, file)) {
        int32_t vanish = 0;
        if (Vx::jsonGetS32(vanish, object, "mbEmptyVanish")) mbEmptyVanish = vanish != 0;
    }
    const std::pair<const char*, FX_REF_T*> effects[] = {
        {"FxActive", &mFxActive}, {"FxHit", &mFxHit}, {"FxEmpty", &mFxEmpty}, {"FxFinish", &mFxFinish}};
    for (const auto& [key, fx] : effects) {
        if (bgJson::getText(text, object, key, kWho, file)) *fx = parseFx(text);
    }
    if (bgJson::getText(text, object, "EmptyHideMesh", kWho, file)) {
        // The new names replace the old list instead of adding to it, and empty pieces such as the
        // middle one in \"a,,b\" are dropped.
        mEmptyHideMesh.clear();
        for (const std::string& name : Vx::splitString(text, ',')) {
            if (!name.empty()) mEmptyHideMesh.push_back(name);
        }
    }
}

// --- the database -----------------------------------------------------------------------------

void cEvComMaterialSource::loadDatabase() {
    const Vx::cJsonUtil database(sBg::kDatabasePath);
    const Vx::cResourceJson* json = database.getJson();
    if (!json) {
        // Without the file the table becomes empty, getData returns null, and the spots go on
        // counting strikes without effects or an empty look.
        records().clear();
        return;
    }
    loadDatabaseFrom(json->getRoot(), sBg::kDatabasePath);
}

void cEvComMaterialSource::loadDatabaseFrom(const picojson::value& root, const std::string& file) {
    std::vector<MATERIAL_SOURCE_DATA_T>& list = records();
    // Cleared before the root is checked, so a failed load leaves an empty table and not the rows
    // of the load before.
    list.clear();
    if (!root.is<picojson::object>()) {
        VX_ERROR("%s: Json type error : the root is not an object (%s)", kWho, file.c_str());
        return;
    }
    const picojson::object* model = bgJson::getObject(root.get<picojson::object>(), "Model", kWho, file);
    const picojson::array* sources = model ? bgJson::getArray(*model, "MaterialSource", kWho, file) : nullptr;
    if (!sources) return;
    for (const picojson::value& element : *sources) {
        const picojson::object* object = bgJson::elementObject(element, "MaterialSource", kWho, file);
        if (!object) continue;
        // The row is added before it is read, so an object with missing keys still takes its place
        // with default values. Elements that are not objects take no place.
        list.emplace_back();
        list.back().read(*object, file);
    }
}

void cEvComMaterialSource::releaseDatabase() {
    records().clear();
}

const std::vector<MATERIAL_SOURCE_DATA_T>& cEvComMaterialSource::getDatabase() {
    return records();
}

// --- the component ----------------------------------------------------------------------------

std::unique_ptr<iEventComponent> cEvComMaterialSource::make(cEventObject& object) {
    return std::make_unique<cEvComMaterialSource>(&object);
}

cEvComMaterialSource::cEvComMaterialSource(cEventObject* object) : iEventComponent(object) {
    mRandom.mInt = [](int32_t a, int32_t b) { return Vx::randomInt(a, b); };
    mRandom.mFloat = [](float a, float b) { return Vx::randomFloat(a, b); };
}

// Copies the settings and random functions but not the running state: strike count, table row,
// set-up flag and idle effect id stay out. The copy must do its own set-up, and its destructor
// cannot kill the effect group of the component it came from.
cEvComMaterialSource::cEvComMaterialSource(const cEvComMaterialSource& other)
    : iEventComponent(other),
      mFlags(other.mFlags),
      mRequestMax(other.mRequestMax),
      mDropCount(other.mDropCount),
      mInterval(other.mInterval),
      mSeason(other.mSeason),
      mItems(other.mItems),
      mRandom(other.mRandom) {}

cEvComMaterialSource::~cEvComMaterialSource() {
    // Id 0 means that no effect group is held.
    if (mIdleEffect == 0) return;
    if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killGroup(mIdleEffect);
}

std::unique_ptr<iEventComponent> cEvComMaterialSource::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComMaterialSource(*this));
}

int32_t cEvComMaterialSource::randomInt(int32_t a, int32_t b) const {
    // Calling an empty std::function throws, so a cleared mInt falls back to the global generator.
    return mRandom.mInt ? mRandom.mInt(a, b) : Vx::randomInt(a, b);
}

float cEvComMaterialSource::randomFloat(float a, float b) const {
    return mRandom.mFloat ? mRandom.mFloat(a, b) : Vx::randomFloat(a, b);
}

const MATERIAL_SOURCE_DATA_T* cEvComMaterialSource::getData() const {
    const std::vector<MATERIAL_SOURCE_DATA_T>& list = records();
    if (list.empty()) return nullptr;
    // Null comes back only for an empty table. An index past the end uses row 0, which is also the
    // row of a model that trySetUp could not find.
    return &list[mDatabaseIndex < list.size() ? mDatabaseIndex : 0];
}

int32_t cEvComMaterialSource::getSourceIndex() const {
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    const tBg* stage = owner ? owner->mpStage : nullptr;
    if (!stage) return -1;
    // Held until the return, so the list cannot be changed by another holder of this mutex between
    // the search and the index computation.
    std::lock_guard<platform::RecursiveMutex> lock(stage->getStageMutex());
    const std::vector<void*>& listed = stage->getRegistration(kMaterialSourceList);
    const auto found = std::find(listed.begin(), listed.end(), static_cast<const void*>(owner));
    // The position in this list is the spot's identity in the mining records. If objects
    // registered in another order, old records would close the wrong spots.
    return found == listed.end() ? -1 : static_cast<int32_t>(found - listed.begin());
}

cBgObjectModel* cEvComMaterialSource::getReadyModelObject() const {
    iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    // Null here means not ready yet as well as not a model; trySetUp simply tries again on the
    // next update.
    if (!owner || owner->getType() != iBgObject::KIND_MODEL || !owner->hasState(iBgObject::STATE_UPDATED))
        return nullptr;
    return dynamic_cast<cBgObjectModel*>(owner);
}

bool cEvComMaterialSource::isAvailable() const {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return true;
    const bool daytime = date->isDaytime();
    // With both flags set the spot is closed at all hours, since day fails the night test and
    // night fails the day test.
    if ((mFlags & FLAG_DAY) && !daytime) return false;
    if ((mFlags & FLAG_NIGHT) && daytime) return false;
    const int8_t season = date->mDate.mMonth;
    // mSeason is a bit mask indexed by mMonth: a value of 2 needs bit 2, mask value 4. The range
    // check comes first to keep the shift inside the eight bits of the mask.
    if (season < 0 || season > 7 || !(mSeason & (1u << season))) return false;

    const int32_t index = getSourceIndex();
    // A spot that is not listed has no index to match a record with, so nothing can close it. Past
    // this point the owner and its stage are known to exist, and they are used without a check.
    if (index < 0) return true;
    const iBgObject* owner = mEventObject->getBgObject();
    const uint32_t stageHash = owner->mpStage->getId();
    const int64_t today = date->getDayIndex();
    const cSpecEvent* events = spec->getEvent();
    // Stays locked to the end of the function, covering the walk through the records.
    cSpecLock lock;
    for (const cSpecEvent::MINING_RECORD_T& record : events->mMiningRecords) {
        if (record.mStageHash != stageHash || record.mIndex != static_cast<uint8_t>(index)) continue;
        const int64_t day = record.mDay;
        // The first matching record decides. With today 10 and a record of day 8 the age is 2,
        // which closes the spot as long as kRespawnDays is above 2. A record dated after today
        // does not close it.
        return !(day <= today && today - day < kRespawnDays);
    }
    return true;
}

void cEvComMaterialSource::trySetUp() {
    cBgObjectModel* model = getReadyModelObject();
    if (!model) return;
    mDatabaseIndex = 0;
    const std::vector<MATERIAL_SOURCE_DATA_T>& list = records();
    // The limit of 256 keeps the index within the 8 bits of mDatabaseIndex. The first row with the
    // model's hash wins when there are duplicates.
    for (size_t i = 0; i < list.size() && i < 256; ++i) {
        if (list[i].mModelHash == model->getModelHash()) {
            mDatabaseIndex = static_cast<uint8_t>(i);
            break;
        }
    }
    if (!isAvailable()) {
        // The smallest count that onHit treats as spent: with interval 3 and mRequestMax 4 it is
        // 12, and 12 / 3 is no longer below 4.
        mStrikeCount = getInterval() * mRequestMax;
    } else {
        // update starts the effect only when the empty state changes, so a spot that is full from
        // the beginning has to get it here.
        startIdleEffect();
    }
    mbSetUp = true;
}

void cEvComMaterialSource::update(float dt) {
    (void)dt;
    // Tried on each update until the model is ready; until then the rest of the function is
    // skipped.
    if (!mbSetUp) trySetUp();
    if (!mbSetUp) return;
    const bool empty = isEmptyByCount();
    // Work is done only on a change, so the effect is not spawned again and the meshes are not set
    // again on each frame.
    if (empty == mbEmpty) return;
    mbEmpty = empty;
    if (empty) {
        stopIdleEffect();
    } else {
        startIdleEffect();
    }
    applyEmptyLook();
}

void cEvComMaterialSource::stopIdleEffect() {
    if (mIdleEffect == 0) return;
    if (Vx::sEffect* effects = Vx::sEffect::get()) effects->fadeOutGroup(mIdleEffect, true);
    // Forgetting the id leaves the group to its fade: the destructor would otherwise kill it
    // outright.
    mIdleEffect = 0;
}

void cEvComMaterialSource::startIdleEffect() {
    // Comes before the checks below, so that a repeated call cannot leave two groups running with
    // only one id remembered.
    stopIdleEffect();
    if (mFlags & FLAG_NO_FX) return;
    const MATERIAL_SOURCE_DATA_T* data = getData();
    // Two managers share the name: the game's sEffect finds the resource by hash, and Vx::sEffect
    // spawns the group from it.
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!data || !game || !effects || !mEventObject) return;
    const Vx::cEftResChain* resource = game->findResource(data->mFxActive.mEffect);
    if (!resource) return;
    const Vx::cAttachment& at = mEventObject->mAttachment;
    const Vx::cAttachmentRot place(at.getTargetMatrix(), at.getOffset() + data->mCenterOffset, Vx::Vec3());
    if (Vx::cEftGroup* group = effects->spawn(resource, place)) {
        group->mHeader.mScale = data->mEffectScale;
        // The id is kept and not the pointer, and later calls pass it to the manager. If the spawn
        // fails it stays 0 from stopIdleEffect.
        mIdleEffect = group->mId;
    }
}

void cEvComMaterialSource::applyEmptyLook() {
    cBgObjectModel* model = getReadyModelObject();
    if (!model || !model->findModel()) return;
    const MATERIAL_SOURCE_DATA_T* data = getData();
    if (!data) return;
    // Passing mbEmpty lets the same call hide the object and bring it back, depending on the
    // direction of the change.
    if (data->mbEmptyVanish) model->putState(iBgObject::STATE_FORCED_OFF, mbEmpty);
    for (const std::string& name : data->mEmptyHideMesh) {
        if (Vx::cModel::MESH_DRAW_T* mesh = model->findMeshState(name)) {
            // Sets or clears bit 0 alone and keeps the mesh's other flags. A name that the model
            // does not have is skipped.
            mesh->mFlags = mbEmpty ? (mesh->mFlags | 1u) : (mesh->mFlags & ~1u);
        }
    }
}

bool cEvComMaterialSource::acceptsHit(const cAttack& attack) {
    // The owner id is compared with a character's id below, so the kind of owner has to be checked
    // first.
    if (attack.getOwnerKind() != cAttack::OWNER_CHARACTER) return false;
    const tCharacter* player = findPlayer();
    if (!player || attack.getOwnerId() != player->getId()) return false;
    // One of the two flags is enough to refuse the hit: the player's shots and throws do not work
    // a gathering spot.
    return attack.hasAttributeFlag(cAttackData::ATTRIBUTE_F_SHOT | cAttackData::ATTRIBUTE_F_THROW) == 0;
}

void cEvComMaterialSource::playStrike(const FX_REF_T& fx, const Vx::Vec3& position,
                                      const Vx::Vec3& direction) const {
    const MATERIAL_SOURCE_DATA_T* data = getData();
    const Vx::cAttachment at(position);
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    // Effect and sound are independent: a missing resource or manager skips the effect and still
    // lets the sound play.
    if (game && effects) {
        if (const Vx::cEftResChain* resource = game->findResource(fx.mEffect)) {
            if (Vx::cEftGroup* group = effects->spawnToward(resource, at, direction))
                group->mHeader.mScale = data ? data->mEffectScale : 1.0f;
        }
    }
    const int32_t id = fx.findSound();
    sAudio* audio = sAudio::get();
    if (id < 0 || !audio) return;
    Vx::cAudioChannel* channel = audio->play(kSoundPool, static_cast<uint16_t>(id), 0, 0);
    if (!channel) return;
    channel->setAttachment(at, kSoundDistance, kSmallestNormal, 0);
    // A new pitch is drawn for each sound, so repeated strikes differ. The clamp holds it within
    // 0.01 to 2 even if a replaced mFloat returns something outside.
    const float pitch = std::clamp(randomFloat(kPitchMin, kPitchMax), 0.01f, 2.0f);
    if (channel->isLiveChannel()) channel->setPitch(pitch);
}

Vx::Vec3 cEvComMaterialSource::getStrikePoint(const cAttack& attack, Vx::Vec3* direction) const {
    // Where the stage object's own hit reaction is struck: the attack's leading volume, facing
    // from there toward the object.
    const auto& volumes = attack.getCollisions();
    // An attack without volumes strikes at the default Vec3.
    const Vx::Vec3 origin = volumes.empty() ? Vx::Vec3() : volumes.front()->mPosition;
    if (direction) {
        const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
        const Vx::Vec3 target =
            owner ? owner->mPosition : (mEventObject ? mEventObject->getVolumePosition() : origin);
        // Too short a vector cannot be normalized, so below a length of about 0.00001 the
        // direction falls back to +x. This happens when the attack's volume sits on the object's
        // own position.
        const Vx::Vec3 toward = target - origin;
        *direction =
            Vx::Vec3::lengthSq(toward) > 1e-10f ? Vx::Vec3::normalize(toward) : Vx::Vec3(1.0f, 0.0f, 0.0f);
    }
    return origin;
}

void cEvComMaterialSource::onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) {
    const tCharacter* player = findPlayer();
    if (!player) return;
    // The interval is a divisor below, so it must be at least 1.
    const uint32_t interval = getInterval();
    const uint32_t n = mStrikeCount;
    mStrikeCount = n + 1;
    const bool full = n / interval < mRequestMax;
    // A strike yields when it completes an interval. With interval 3 and mRequestMax 2, strikes 3
    // and 6 yield; at strike 7 n is 6, 6 / 3 is not below 2, and the spot counts as spent.
    const bool yields = (n + 1) / interval > n / interval && full;

    Vx::Vec3 direction;
    const Vx::Vec3 position = getStrikePoint(attack, &direction);
    // Played for strikes that yield nothing too. full was worked out from the count before this
    // strike, so the last yielding strike still gets the hit effect.
    if (const MATERIAL_SOURCE_DATA_T* data = getData())
        playStrike(full ? data->mFxHit : data->mFxEmpty, position, direction);

    if (!yields || mItems.empty()) return;
    const iDatabase* item = mItems.pick(randomInt(0, cEvComItemDropData::kDrawRange - 1));
    // When the draw picks nothing, the strike stays counted but there is no item, popup, quest
    // message or mining record.
    if (!item) return;

    uint32_t count = mDropCount;
    // Each bonus has its own roll, and an item that passes both tests can gain two. An ability
    // value of 30 wins on draws 0 to 29, 30 times in 100; from 100 on it wins on each roll.
    const std::pair<bool, uint32_t> bonuses[] = {{item->isPlantCollection(), kHerbPlus},
                                                 {item->isMining(), kMinePlus}};
    for (const auto& [passes, code] : bonuses) {
        if (passes && randomInt(0, 99) < abilityValue(*player, code)) ++count;
    }
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (db) {
        cSpecDb::ITEM_ADD_T add;
        add.mpDatabase = item;
        add.mCount = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
        // The experience message goes out only if addItem returned an entry, as the message is
        // built from it.
        if (const cDbItem* added = db->addItem(add)) {
            if (cSpecCharacter* heroine = spec->getCharacter())
                heroine->sendEnchantUnlockXp(cEUXpMsg_MaterialSource(added));
        }
    }
    if (::sHud* hud = ::sHud::get()) {
        ::sHud::SPAWN_ARGS_T args;
        args.mInts = {static_cast<int32_t>(item->getIconTexture())};
        args.mFloats = {position.x, position.y, position.z};
        hud->spawnInternal(Vx::hashString(cSpecDb::kDiscoveryScript), &args, kDiscoveryGroup, false);
    }

    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    // The item has been given by now; the quest message and the record also need the hit to be on
    // this component's own object.
    if (!owner || hit.mpObject != owner || !spec) return;
    const int32_t index = getSourceIndex();
    if (index < 0) return;
    const MATERIAL_SOURCE_DATA_T* data = getData();
    cSpecEvent* events = spec->getEvent();
    // Without a table row the quest message carries KIND_NONE.
    const uint8_t kind = data ? data->mKind : static_cast<uint8_t>(MATERIAL_SOURCE_DATA_T::KIND_NONE);
    events->dispatchMessage(cRTTicketMinePoint::cMessage(kind, static_cast<uint8_t>(index)));
    cSpecEvent::MINING_RECORD_T record;
    record.mCategory = item->getCategory();
    record.mItemHash = item->mCode;
    record.mStageHash = owner->mpStage->getId();
    record.mIndex = static_cast<uint8_t>(index);
    // Added on each yield, not just the last. The running component goes on by its own count,
    // while isAvailable looks for this stage and index at the next set-up, so a partly used spot
    // can start out spent there.
    events->addMiningRecord(record);
}

// --- JSON ---------------------------------------------------------------------------------------

void cEvComMaterialSource::writeInternal(std::string& out, uint8_t indent) const {
    // Written only when not zero, as mSeason is only when it differs from kAllSeasons. The reader
    // leaves a field alone when its key is missing, so the member defaults must agree with what is
    // left out here.
    if (mFlags != 0) Vx::jsonWriteString(out, "Flag", Vx::flagsToString(mFlags, kFlagNames, 3), indent, ",");
    Vx::jsonWriteString(out, "mRequestMax", std::to_string(mRequestMax), indent, ",");
    Vx::jsonWriteString(out, "mDropCount", std::to_string(mDropCount), indent, ",");
    Vx::jsonWriteString(out, "mInterval", std::to_string(mInterval), indent, ",");
    if (mSeason != kAllSeasons) Vx::jsonWriteString(out, "mSeason", std::to_string(mSeason), indent, ",");
    // Comes last, so the entries before it can all end in a comma.
    mItems.write(out, indent);
}

void cEvComMaterialSource::readInternalChild(const picojson::object& object) {
    std::string text;
    if (Vx::jsonGetString(text, object, "Flag"))
        mFlags = static_cast<uint8_t>(Vx::flagsFromString(text, kFlagNames, 3));
    int32_t value = 0;
    const std::pair<const char*, uint8_t*> bytes[] = {{"mRequestMax", &mRequestMax},
                                                      {"mDropCount", &mDropCount},
                                                      {"mInterval", &mInterval},
                                                      {"mSeason", &mSeason}};
    for (const auto& [key, field] : bytes) {
        // The value is cut to its low 8 bits, so the data has to stay within 0 to 255; 260 would
        // be stored as 4. A missing key keeps the field.
        if (Vx::jsonGetS32(value, object, key)) *field = static_cast<uint8_t>(value);
    }
    mItems.read(object, kReadWho);
}
