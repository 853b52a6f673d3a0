/*
 * Runs the outdoor home stage with its paddy, water, racks, water gates, water wheel and seasonal
 * objects. The rice, soil and water are tasks the stage owns until start queues them; afterwards
 * it keeps plain pointers until kill. The first update moves events, racks, gates and the wheel
 * from the paddy's state, and the second sets the water surface and its reflections. Labels,
 * effects and sound channels are remembered by id, with 0 for none, and looked up again when
 * needed. Kill undoes what load and start registered elsewhere, including the resume hook that
 * captures the stage.
 */
#include "stage/tBgHomeOut.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/tCatchableObject.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "event/cEvComFx.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "farming/iSpecTanboLive.h"
#include "file/cResourceCsv.h"
#include "file/cResourceCsvNaturalResource.h"
#include "flow/sAction.h"
#include "graphics/cRadialBlur.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "math/Color.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBgSeasonHome.h"
#include "stage/cBgWeather.h"
#include "state/cNaturalResource.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

// Program-wide, rebuilt by every village load (environment spheres) and on the first frame of
// every village (rack meshes).
std::array<std::array<uint32_t, tBgHomeOut::kWeatherColumns>, tBgHomeOut::kPeriodCount> sEnvSpheres{};
// Two meshes for each of two rack sets: entries 0 and 1 are the first set, 2 and 3 the second. An
// entry of -1 is a mesh that was not found.
std::array<int32_t, 4> sRackMeshes{-1, -1, -1, -1};

constexpr const char* kWaterInfoText = "Text/Tanbo/Tanbo.csvtxt";
constexpr const char* kGameText = "Text/Game.csvtxt";

cSpecTanbo* currentPaddy() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// Whether the soilwork skill of the code is learned and in effect (switched on, or passive).
bool isSoilworkSkillInEffect(const char* code) {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const auto* skill = db ? dynamic_cast<const cSkillSoilwork*>(
                                 db->findSkill(tBgHomeOut::kSoilworkSkillCategory, Vx::hashString(code)))
                           : nullptr;
    if (!skill || !skill->isLearned()) return false;
    // If the database entry is of another type the cast gives null, and then only the switched-on
    // state counts.
    const auto* entry = dynamic_cast<const cSkillSoilworkDatabase*>(skill->getDatabase());
    return skill->mbActive || (entry && (entry->mFlags & cSkillSoilworkDatabase::FLAG_PASSIVE));
}

// Turns a stored serial back into a channel. It gives null for 0, for an unknown serial and for a
// channel that is no longer live, so callers may hold on to serials of sounds that have ended.
Vx::cAudioChannel* findLiveChannel(int32_t key) {
    Vx::sAudio* audio = Vx::sAudio::get();
    Vx::cAudioChannel* channel = audio && key != 0 ? audio->findChannel(key) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

}  // namespace

// The plain pointers are taken from the owning ones, and members are initialised in declaration
// order, so the owning members must be declared before them. The plain pointers stay usable after
// start has released ownership.
tBgHomeOut::tBgHomeOut(cBgDatabase& database)
    : tBgHome(database),
      mpTanboHeld(std::make_unique<tTanbo>(tTanbo::KIND_PADDY)),
      mpSoilHeld(std::make_unique<tSoil>(this)),
      mpTanbo(mpTanboHeld.get()),
      mpSoil(mpSoilHeld.get()),
      mpSoilworkCursor(std::make_unique<cBHO_GuideCursor_Soilwork>(0, 255, 0)),
      mpManuringCursor(std::make_unique<cBHO_GuideCursor_Manuring>(0, 255, 0)) {}

tBgHomeOut::~tBgHomeOut() {
    // The gates end their effects, sounds and labels as they go.
    mGates.clear();
    mRacks.clear();
}

tBgHomeOut* tBgHomeOut::asHomeOut(tBg* task) {
    // The static cast below relies on isHomeOut having confirmed the type. A dying stage is
    // refused too, so callers do not get one that is being taken down.
    if (!task || task->getState() >= Vx::Task::STATE_DYING || !task->isHomeOut()) return nullptr;
    return static_cast<tBgHomeOut*>(task);
}

// --- rules ---

tBgHomeOut::WATER_VALUES_T tBgHomeOut::calcWater(float volume, float algae) {
    WATER_VALUES_T values{};
    // The height uses the volume limited to 0..1: empty gives kWaterEmpty, full gives kWaterEmpty
    // + kWaterRange.
    const float v = std::clamp(volume, 0.0f, 1.0f);
    values.mHeight = v * kWaterRange + kWaterEmpty;
    // A smooth step up to kShallowVolume: a quarter of that volume gives 0.0625 * 2.5 = 0.156,
    // half gives 0.5, and from the full amount on it stays at 1.
    const float s = std::clamp(volume / kShallowVolume, 0.0f, 1.0f);
    values.mShallow = s * s * (3.0f - 2.0f * s);
    values.mbVisible = volume >= kMinVolume;
    // Maps algae of 0..1 to -1..0.5, rising fastest at the start: 0.5 already gives about 0.37.
    values.mAlgae = (1.0f - std::pow(1.0f - algae, 3.5f)) * 1.5f - 1.0f;
    return values;
}

// Weathers 0 and 1 have a column of their own and the others share column 2, so weather 5 gives 2.
// The result is used as a column of the environment sphere table.
uint8_t tBgHomeOut::weatherColumn(uint8_t weather) {
    return weather < 2 ? weather : 2;
}

uint8_t tBgHomeOut::swingBand(float difference) {
    static constexpr float kBounds[4] = {-4.0f, -2.0f, 0.0f, 2.0f};
    // The bounds are inclusive and tested from coldest up: -4 gives 0, -3 gives 1, 0 gives 2 and 2
    // gives 3. The result indexes kSwingNames.
    for (uint8_t i = 0; i < 4; ++i) {
        if (difference <= kBounds[i]) return i;
    }
    // Above the last bound (and NaN) the band is Hot.
    return 4;
}

float tBgHomeOut::calcDistanceMusicVolume(float distance, float radius, float exponent) {
    // Written as a negated comparison so that a NaN radius also ends here, along with zero and
    // negative ones, before the division.
    if (!(radius >= 1e-5f)) return 0.0f;
    // Full volume at the point, falling to silence at the radius and beyond for a positive
    // exponent. Distance 5 with radius 10 and exponent 2 gives 0.5 squared, 0.25.
    const float t = std::clamp(distance / radius, 0.0f, 1.0f);
    const float volume = std::pow(1.0f - t, exponent);
    // The limit does not remove a NaN, so it is tested for separately and becomes silence.
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

std::string tBgHomeOut::makeWaterInfoText(std::string format, float volume, const std::string& temperature,
                                          const std::string& swing) {
    // Cuts off rather than rounds, so a volume of 0.789 is shown as 78.
    const float percent = std::trunc(volume * 100.0f);
    // Converting a NaN or an out-of-range float to an integer is undefined, so NaN becomes 0 and
    // the value is limited before the cast.
    const int64_t whole = std::isnan(percent) ? 0 : static_cast<int64_t>(std::clamp(percent, -1e9f, 1e9f));
    Vx::replaceFirst(format, "~Volume~", std::to_string(whole));
    // The swing goes in brackets straight after the temperature: 18 and Hot become 18(Hot).
    Vx::replaceFirst(format, "~WaterTemperature~", temperature + "(" + swing + ")");
    return format;
}

const std::array<std::array<uint32_t, tBgHomeOut::kWeatherColumns>, tBgHomeOut::kPeriodCount>&
tBgHomeOut::getEnvSpheres() {
    return sEnvSpheres;
}

const std::array<int32_t, 4>& tBgHomeOut::getRackMeshes() {
    return sRackMeshes;
}

// --- load ---

void tBgHomeOut::readWaterSettings() {
    if (!mpWater) return;
    const std::string path = getDatabase().getDefinePath();
    mpWater->readJsonFile(path, "Water");
    const sConfig* config = sConfig::get();
    // Read after the plain settings, so where both blocks give a value the high quality one
    // stands. The resume hook runs this function again, which picks up a quality changed in the
    // meantime.
    if (config && config->mTanboQuality == 1) mpWater->readJsonFile(path, "WaterHigh");
}

bool tBgHomeOut::load() {
    tBgHome::load();
    const std::string define = getDatabase().getDefinePath();

    // The rice at the field origin, turned by its own angles; the soil just below it.
    mpTanbo->mPosition = kFieldOrigin;
    // Degrees to radians for the first two angles; the third is zero. The translation row is
    // written after the rotation has filled the matrix.
    const Vx::Vec3 angles(mpTanbo->mRotation[0] * 0.017453292f, mpTanbo->mRotation[1] * 0.017453292f, 0.0f);
    mpTanbo->mWorld = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(angles));
    mpTanbo->mWorld.r3 = Vx::Vec4(kFieldOrigin.x, kFieldOrigin.y, kFieldOrigin.z, 1.0f);
    mpTanbo->readParamJson(define);
    // Copies the finished rice matrix, so this must come after its translation is set.
    mpSoil->mWorld = mpTanbo->mWorld;
    mpSoil->mWorld.r3.y = kFieldOrigin.y - kSoilDepth;
    // Taken after the soil has been lowered; computed earlier, the inverse would miss the
    // kSoilDepth shift.
    mpSoil->mInverseWorld = Vx::inverseMatrix(mpSoil->mWorld);
    mpSoil->readParamJson(define);

    // No period has this number, so the first updateWater sees a change and takes the weather
    // afresh.
    mLastPeriod = 0xFF;
    const uint8_t weather = iBgWeather::currentWeather(this);
    // Both reflection columns start out equal, so there is no earlier weather to blend from.
    mReflectionWeather = mPrevReflectionWeather = weatherColumn(weather);
    for (uint8_t period = 0; period < kPeriodCount; ++period) {
        for (uint8_t column = 0; column < kWeatherColumns; ++column) {
            // Rows are periods and columns are weather groups, in the order that weatherColumn and
            // updateWater index them.
            sEnvSpheres[period][column] = Vx::sTexture::nameToId(
                Vx::formatString(kEnvSphereFormat, kPeriodNames[period], kColumnNames[column]));
        }
    }

    mpWaterHeld = std::make_unique<tWaterFlat>(this, iWater::HitFilter());
    mpWater = mpWaterHeld.get();
    readWaterSettings();
    // Only x and z last from this copy; updateWater replaces the height according to the paddy's
    // volume.
    mpWater->mPosition = mpTanbo->mPosition;
    mpWater->updateMatrices();
    // The four algae textures take consecutive slots starting at TEXTURE_ALGA_DIFFUSE, in the
    // order of kAlgaTextures.
    for (uint8_t i = 0; i < 4; ++i)
        mpWater->mTextureIds[iWater::TEXTURE_ALGA_DIFFUSE + i] = Vx::sTexture::nameToId(kAlgaTextures[i]);
    mWaterInfoLabel = 0;

    // The first event is a box with a size and the others are plain events. Each gets the script
    // at its own index in kPaddyScripts, so the two arrays must stay in step.
    for (size_t i = 0; i < mpPaddyEvents.size(); ++i) {
        std::unique_ptr<cEventObject> event =
            i == 0 ? std::make_unique<cEventBox>(this, cEventObject::OWNER_NONE)
                   : std::make_unique<cEventObject>(this);
        // The script takes a pointer to its event. Moving the owning pointer into the array
        // afterwards does not move the event, so that pointer stays valid.
        auto script = std::make_unique<cEvComScript>(event.get());
        script->setPath(kPaddyScripts[i]);
        event->addComponent(std::move(script));
        mpPaddyEvents[i] = std::move(event);
    }
    cEventObject& paddy = *mpPaddyEvents[0];
    // The box is attached at the paddy's position, raised by kPaddyEventRaise, so the rice must
    // have been placed before this.
    paddy.mAttachment = Vx::cAttachment(mpTanbo->mPosition + Vx::Vec3(0.0f, kPaddyEventRaise, 0.0f));
    paddy.setSize(kPaddyEventSize);
    if (paddy.mScript) paddy.mScript->mSwitch = cEvComScript::SWITCH_PLAYER_IN_RANGE;

    mpLightStand = findBgObject("LightStand");
    mpDuckPen = findBgObject("KamoSaku");
    for (const std::unique_ptr<iBgObject>& object : getObjects()) {
        if (object->getName().find("Hasa") == std::string::npos) continue;
        // The rack's place in the stage's object order is also its index into the soil's
        // HasaInataba counts, so reordering the objects changes which count a rack shows.
        const auto index = static_cast<uint8_t>(mRacks.size());
        mRacks.emplace_back(index, object.get());
        // Such a rack is kept all the same; updateRacks treats it as empty.
        if (index >= cSpecTanboSoil::kHasaCount) VX_WARNING("cBgHasa: rack %d has no count", index);
        // The paddy's hanging and carrying steps find the racks through the paddy object.
        mpTanbo->mRacks.push_back({index, object.get()});
        // Racks begin switched off, and updateRacks brings them out for the hanging and drying
        // steps.
        object->setState(iBgObject::STATE_FORCED_OFF);
    }
    // The row is the gate's index and also selects its label position. With one gate object
    // absent, the place in mGates differs from that index, so users read mIndex.
    static constexpr const char* kGateNames[2][2] = {{"ToiIn", "ToiIn_Event"}, {"ToiOut", "ToiOut_Event"}};
    for (uint8_t i = 0; i < 2; ++i) {
        iBgObject* gate = findBgObject(kGateNames[i][0]);
        iBgObject* event = findBgObject(kGateNames[i][1]);
        // A gate without its event holder still moves and sounds; it only has no prompt.
        if (gate)
            mGates.push_back(std::make_unique<cBgToi>(i, gate, event));
        else
            VX_WARNING("tBgHomeOut::load: no gate object %s", kGateNames[i][0]);
    }

    // Starts from a fresh record, so splash and channel ids of an earlier load are not carried
    // over.
    mWheel = WATER_WHEEL_T();
    mWheel.mpObject = findBgObject("Suisha");
    if (mWheel.mpObject && mWheel.mpObject->mKind == iBgObject::KIND_MODEL) {
        mWheel.mpModel = findModelOf(mWheel.mpObject);
        Vx::cModel* model = mWheel.mpModel ? mWheel.mpModel->getModel() : nullptr;
        // With no joint the wheel does not turn, but its splash and sounds still run.
        mWheel.mJoint = model ? model->findJointIndex(kWheelJoint) : -1;
        if (mWheel.mJoint >= 0) {
            // Elements 4 to 7 hold the joint's rotation as x, y, z, w. They are saved here, before
            // updateWaterWheel begins to overwrite them.
            const float* local = model->getJoint(static_cast<uint32_t>(mWheel.mJoint)).local;
            if (local) mWheel.mRest = Vx::Quaternion(local[4], local[5], local[6], local[7]);
        }
    }

    mpShikon = cBgShikonManager::create(mpTanbo->mWorld, Vx::Vec2(100.0f, 400.0f));

    if (sAction* action = sAction::getAction()) {
        // The place is noted before the push, so it is the index of the new entry. Kill needs it
        // to empty the hook, which captures this stage.
        mResumeHook = action->mResumeHooks.size();
        action->mResumeHooks.push_back([this] { readWaterSettings(); });
    }
    return true;
}

// --- start ---

void tBgHomeOut::start() {
    tBgHome::start();
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        // Each task is released only if the scheduler took it. A refused one stays owned by the
        // stage and is deleted with it.
        if (mpTanboHeld && tasks->add(mpTanboHeld.get(), kTaskList)) mpTanboHeld.release();
        if (mpSoilHeld && tasks->add(mpSoilHeld.get(), kTaskList)) mpSoilHeld.release();
        if (mpWaterHeld && tasks->add(mpWaterHeld.get(), kTaskList)) mpWaterHeld.release();
    }
    placeAnimals();
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // Enabled for as long as this stage runs; kill switches the filter off again.
        if (Vx::iFilter* godRay = renderer->findFilterByName("GodRay")) godRay->setEnabled(true);
    }
}

void tBgHomeOut::placeAnimals() {
    spawnDucks();
    spawnOx();
    welcomeDog();
}

// --- first update ---

void tBgHomeOut::updateRacks() {
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    // Once per village, on its first frame with racks: the flag is the stage's own, so a frame
    // loop that has not yet cleared the stage's first-frame state does not look again.
    if (!mRacks.empty() && !mbRackMeshesFound && (getStageState() & STATE_FIRST_FRAME)) {
        mbRackMeshesFound = true;
        // The table is program-wide and may hold the indices of an earlier village, so it is
        // cleared before the search. If the model is not found, the entries stay -1 and no rack
        // mesh is changed.
        sRackMeshes = {-1, -1, -1, -1};
        // Only the first rack's model is searched, and the indices are then used for each rack, so
        // the racks must share one mesh layout.
        const auto* first = dynamic_cast<const cBgObjectModel*>(mRacks.front().mpObject);
        const cBgModel* stageModel = first ? findModelOf(first) : nullptr;
        const Vx::cModel* model = stageModel ? stageModel->getModel() : nullptr;
        if (model && model->getModelData()) {
            for (size_t i = 0; i < sRackMeshes.size(); ++i)
                sRackMeshes[i] = model->getModelData()->findMesh(kRackMeshNames[i]);
        }
    }
    const uint8_t step = paddy ? paddy->getCurrentSoilwork() : 0;
    for (cBgHasa& rack : mRacks) {
        iBgObject* object = rack.mpObject;
        auto* model = dynamic_cast<cBgObjectModel*>(object);
        // Turns on per-mesh states once. The draw data has to be marked as changed, or the new
        // flag would go unnoticed.
        if (model && (model->mModelFlags & cBgObjectModel::FLAG_MESH) == 0) {
            model->mModelFlags |= cBgObjectModel::FLAG_MESH;
            model->markDrawChanged();
        }
        // Until the object has its mesh states its fill cannot be shown, so it stays off even
        // during the right steps.
        if (!model || model->mMeshStates.empty() || (step != kStepHanging && step != kStepDrying)) {
            object->setState(iBgObject::STATE_FORCED_OFF);
            continue;
        }
        object->clearState(iBgObject::STATE_FORCED_OFF);
        const uint8_t filled =
            soil && rack.mIndex < cSpecTanboSoil::kHasaCount ? soil->HasaInataba[rack.mIndex] : 0;
        // A count of 0 hides both sets, 1 shows the first and 2 or more shows both. Bit 0 of the
        // flags hides a mesh.
        for (uint8_t set = 0; set < 2; ++set) {
            for (uint8_t k = 0; k < 2; ++k) {
                const int32_t mesh = sRackMeshes[set * 2 + k];
                if (mesh < 0 || static_cast<size_t>(mesh) >= model->mMeshStates.size()) continue;
                uint32_t& flags = model->mMeshStates[static_cast<size_t>(mesh)].mFlags;
                flags = set < filled ? (flags & ~1u) : (flags | 1u);
            }
        }
        if (cEventObject* event = object->mpEventObject.get()) {
            // Only hanging and drying get this far, so bit 0 is set during hanging and cleared
            // during drying. The other settings bits are kept.
            event->mSettingsFlags =
                step == kStepDrying ? (event->mSettingsFlags & ~1u) : (event->mSettingsFlags | 1u);
        }
    }
}

void tBgHomeOut::killWaterInfoLabel() {
    if (mWaterInfoLabel == 0) return;
    if (Vx::sHud* hud = Vx::sHud::get()) {
        if (const Vx::tHudBase* label = hud->findHudByHash(mWaterInfoLabel)) {
            // The ids are collected first and killed afterwards, because killing a widget may
            // change the group's list while it is being walked.
            std::vector<uint32_t> children;
            if (label->mpGroup) {
                for (const Vx::tHudBase* widget : label->mpGroup->getWidgets()) {
                    // Takes direct children only. The label itself is left out, as it is killed
                    // last, below.
                    if (widget && widget != label && widget->getParent() == label)
                        children.push_back(widget->mId);
                }
            }
            for (uint32_t child : children) hud->killHud(child);
        }
        hud->killHud(mWaterInfoLabel);
    }
    mWaterInfoLabel = 0;
}

void tBgHomeOut::updateWaterInfoLabel(uint8_t activeGate) {
    // The caller passes 0xFF when the player is at no gate; 0 and 1 are indices into
    // kLabelPositions.
    if (activeGate >= 2) {
        killWaterInfoLabel();
        return;
    }
    if (!isSoilworkSkillInEffect(kWaterInfoSkill)) return;
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    // Created on the first frame at a gate and then reused. While creation fails, the id stays 0
    // and the next frame tries again.
    if (mWaterInfoLabel == 0) {
        Vx::tHudBase* label = cBgToi::createLabel(*hud, kLabelPriority, kLabelPositions[activeGate]);
        if (!label) return;
        label->mAlign = kLabelAlign;
        for (Vx::cEasing<Vx::Color>& color : label->mColor)
            color.play(Vx::iEasing::Loop, kLabelColorFrames, 0, -1.0f, Vx::Color(0xFFFFFFFFu),
                       Vx::Color(kLabelColorTo), false);
        // The id is kept instead of the pointer and looked up on each update, so a label that has
        // gone away simply yields null.
        mWaterInfoLabel = label->mId;
    }
    auto* font = dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(mWaterInfoLabel));
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboWater* water = paddy ? paddy->getWater() : nullptr;
    if (!font || !water) return;
    const float temperature = water->mTemperature;
    const cSpecDate* date = currentDate();
    // Water temperature minus the day's: water at 18 on a day of 21 gives -3, band 1. Without a
    // date the difference is 0, which is band 2.
    const float difference = temperature - (date ? date->mDate.getTemperature() : temperature);
    const std::string swing = Vx::cResourceCsv::getResourceText(
        kGameText, std::string("TemperatureSwing_") + kSwingNames[swingBand(difference)]);
    const std::string text = makeWaterInfoText(Vx::cResourceCsv::getResourceText(kWaterInfoText, "WaterInfo"),
                                               water->mVolume, ::sHud::makeValueText(temperature, 0), swing);
    // The text is put together here and is not a table entry, so the font's table reference is
    // emptied before setting it. The size is measured last, from the new text.
    font->mCsvPath.clear();
    font->mCsvCode.clear();
    font->setText(text);
    font->calcWH(false);
}

void tBgHomeOut::updateLightStand() {
    auto* stand = dynamic_cast<cBgObjectModel*>(mpLightStand);
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!stand || !player) return;
    for (size_t i = 0; i < stand->mOptions.size() && i < cBgObjectModel::kMaskedOptions; ++i) {
        // Looks for the first option of type 0 and handles that one alone; the return below ends
        // the search.
        if (!stand->mOptions[i] || stand->mOptions[i]->getType() != 0) continue;
        // The option's position is its bit in the mask, which is why the loop also stops at
        // kMaskedOptions.
        const uint32_t bit = 1u << i;
        if (player->mGroundHeight < kLampGround)
            stand->setOptionMask(bit);
        else
            stand->clearOptionMask(bit);
        return;
    }
}

void tBgHomeOut::stopWaterWheelSplash() {
    if (mWheel.mSplash != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killGroup(mWheel.mSplash);
        // Zeroed ids tell updateWaterWheel to start the splash and sounds again once the wheel is
        // active.
        mWheel.mSplash = 0;
    }
    for (int32_t& key : mWheel.mChannels) {
        if (Vx::cAudioChannel* channel = findLiveChannel(key)) channel->stop(0);
        key = 0;
    }
}

void tBgHomeOut::updateWaterWheel() {
    iBgObject* object = mWheel.mpObject;
    if (!object) return;
    if (!object->isActive()) {
        stopWaterWheelSplash();
        return;
    }
    Vx::cModel* model = mWheel.mpModel ? mWheel.mpModel->getModel() : nullptr;
    if (model && mWheel.mJoint >= 0) {
        const Vx::sTimer* timer = Vx::sTimer::get();
        const float rate = timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
        // The angle comes from the total elapsed time, not from a sum of steps, so no rounding
        // error builds up. At a rate of 60, an elapsed time of 60 turns the wheel by -2 pi times
        // kWheelTurnsPerSecond.
        const float a = getElapsedTime() * (-6.2831855f / rate * kWheelTurnsPerSecond);
        // A quaternion holds the sine and cosine of half the angle; x and w alone are set for a
        // turn about X.
        const Vx::Quaternion turn(std::sin(a * 0.5f), 0.0f, 0.0f, std::cos(a * 0.5f));
        const Vx::Quaternion& r = mWheel.mRest;
        // The rest rotation, then the turn about the joint's own X axis.
        const Vx::Quaternion q(r.w * turn.x + r.x * turn.w + r.y * turn.z - r.z * turn.y,
                               r.w * turn.y - r.x * turn.z + r.y * turn.w + r.z * turn.x,
                               r.w * turn.z + r.x * turn.y - r.y * turn.x + r.z * turn.w,
                               r.w * turn.w - r.x * turn.x - r.y * turn.y - r.z * turn.z);
        // Starts from the saved rest rotation each time. Reading the joint back instead would add
        // the whole angle again on each frame.
        if (float* local = model->getJoint(static_cast<uint32_t>(mWheel.mJoint)).local) {
            local[4] = q.x;
            local[5] = q.y;
            local[6] = q.z;
            local[7] = q.w;
        }
    }
    // An id of 0 means not spawned yet, so a missing resource or a failed spawn is tried again on
    // the next frame.
    if (mWheel.mSplash == 0) {
        const ::sEffect* resources = ::sEffect::get();
        Vx::sEffect* effects = Vx::sEffect::get();
        const Vx::cEftResChain* splash =
            resources ? resources->findResource(Vx::hashString(kWheelSplash)) : nullptr;
        if (effects && splash) {
            // The splash point is given in the wheel's own space and is brought into the world by
            // the object's matrix.
            const Vx::Vec3 point = Vx::Vec3::transform(kWheelSplashPoint, object->mMatrix);
            if (Vx::cEftGroup* group = effects->spawn(splash, Vx::cAttachmentRot(point, Vx::Vec3())))
                mWheel.mSplash = group->mId;
        }
    }
    ::sAudio* audio = ::sAudio::get();
    cBgScene* scene = getScene();
    for (size_t i = 0; i < mWheel.mChannels.size() && audio; ++i) {
        // Each sound has its own slot, so one that failed to start is retried without restarting
        // the others.
        if (mWheel.mChannels[i] != 0) continue;
        const WHEEL_SOUND_T& row = kWheelSounds[i];
        Vx::cAudioChannel* channel = audio->play(0, row.mSound, 8, 0);
        if (!channel) continue;
        // The address of the wheel's matrix is passed, so the object must exist for as long as the
        // attachment uses it.
        channel->setAttachment(Vx::cAttachment(&object->mMatrix, row.mPoint), row.mDistance,
                               std::numeric_limits<float>::min(), 0);
        channel->setEmitterCurve(row.mMode);
        channel->startVolumeFade(channel->mVolume.mCurrent, 1.0f, kWheelSoundFade);
        mWheel.mChannels[i] = channel->getSerial();
        // The scene is told the serial as well, while the stage keeps its own copy for stopping
        // the sound.
        if (scene) scene->addAudioChannel(channel->getSerial());
    }
}

void tBgHomeOut::setMusicPoint(float x, float y, float z, float radius, float exponent) {
    // The first point set wins: later calls are ignored until kill clears it.
    if (!mpMusicPoint)
        mpMusicPoint = std::make_unique<MUSIC_POINT_T>(MUSIC_POINT_T{{x, y, z}, radius, exponent});
}

void tBgHomeOut::updateDistanceMusic() {
    ::sAudio* front = ::sAudio::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!mpMusicPoint || !front || !audio || !player) return;
    const Vx::cAudioPool& pool = front->getPool(1);
    // The entry number must lie inside the pool before it is fetched; a shorter pool has no
    // distance music.
    if (pool.getEntryCount() <= kDistanceMusic) return;
    const Vx::cAudioDatabase* entry = pool.getEntry(kDistanceMusic);
    Vx::cAudioChannel* channel = entry ? audio->findChannelBySound(entry) : nullptr;
    // This adjusts music that is already playing or paused and never starts it. Channels in a
    // later state are left alone.
    if (!channel || channel->mChannelState.load() > Vx::cAudioChannel::CH_PAUSED) return;
    const float distance = Vx::Vec3::length(player->getPosition() - mpMusicPoint->mPosition);
    channel->setVolume(calcDistanceMusicVolume(distance, mpMusicPoint->mRadius, mpMusicPoint->mExponent), 0);
}

void tBgHomeOut::updateA() {
    tBg::updateA();
    if (!isClockStopped()) checkCollectReport();
    const float dt = getDeltaTime();
    for (const std::unique_ptr<cEventObject>& event : mpPaddyEvents) {
        if (event) event->update(dt, true, true);
    }
    updateRacks();
    // The gates are updated first, so the mbAtGate read below belongs to this frame.
    for (const std::unique_ptr<cBgToi>& gate : mGates) gate->update(dt, getScene());
    // 0xFF stands for no gate. If the player counts as being at both, the first in the list is
    // taken.
    uint8_t active = 0xFF;
    for (const std::unique_ptr<cBgToi>& gate : mGates) {
        if (gate->mbAtGate) {
            active = gate->mIndex;
            break;
        }
    }
    // Each gate learns whether some gate is active, not whether it is the one itself, so the
    // labels of both change together.
    for (const std::unique_ptr<cBgToi>& gate : mGates) gate->updateLabel(active < 2);
    updateWaterInfoLabel(active);
    updateDoorPrompt();
    updateDoorMotion(dt);
    updateOxAtDayNight();
    updateLightStand();
    updateWaterWheel();
    if (mpShikon) mpShikon->update(dt);
    if (mpSoilworkCursor) mpSoilworkCursor->update(this);
    if (mpManuringCursor) mpManuringCursor->update(this);
    if (mpMusicPoint) updateDistanceMusic();
}

// --- second update ---

void tBgHomeOut::updateWater() {
    if (!mpWater) return;
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboWater* water = paddy ? paddy->getWater() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    // Without paddy data the volume and algae count as zero, so the surface drops to its empty
    // height.
    const float volume = water ? water->mVolume : 0.0f;
    const float algae = soil ? static_cast<float>(soil->getPopulation(iSpecTanboLive::KIND_AOMIDORO)) : 0.0f;
    const WATER_VALUES_T values = calcWater(volume, algae);
    mpWater->mPosition.y = values.mHeight;
    // The matrices are built from the position, so this has to follow the height change.
    mpWater->updateMatrices();
    mpWater->mShallow = values.mShallow;
    mpWater->mbVisible = values.mbVisible;
    mpWater->mAlgae = values.mAlgae;

    const cSpecDate* date = currentDate();
    // The two ends of the time range serve as table rows, so both are limited to the last period.
    // Without a date both are row 0.
    const uint8_t current = date ? std::min<uint8_t>(date->mTimeRange.mMin, kPeriodCount - 1) : 0;
    const uint8_t next = date ? std::min<uint8_t>(date->mTimeRange.mMax, kPeriodCount - 1) : 0;
    // When the coming period changes, the column used for it moves to the current side and the
    // weather is read anew. Going from the pair 1, 2 to the pair 2, 3, period 2 keeps its column
    // and the reflection does not jump. A weather change in between waits until then.
    if (next != mLastPeriod) {
        mPrevReflectionWeather = mReflectionWeather;
        mReflectionWeather = weatherColumn(iBgWeather::currentWeather(this));
        mLastPeriod = next;
    }
    mpWater->mReflectionTextures[0] = sEnvSpheres[current][mPrevReflectionWeather];
    mpWater->mReflectionTextures[1] = sEnvSpheres[next][mReflectionWeather];
    mpWater->mReflectionBlend = date ? date->mTimeRangeBlend : 0.0f;
}

void tBgHomeOut::updateB() {
    tBg::updateB();
    updateHomeB();
    updateWater();
}

void tBgHomeOut::draw() {
    tBg::draw();
    // Of the paddy's events only the box is drawn here; the others are updated but have no draw
    // call in this stage.
    if (mpPaddyEvents[0]) mpPaddyEvents[0]->draw();
    if (mpShikon) mpShikon->registerDraw();
}

// --- kill ---

void tBgHomeOut::kill() {
    tBgHome::kill();
    // The racks are plain pointers to this stage's objects, while the queued rice task belongs to
    // the scheduler, so the list is emptied before the stage goes.
    if (mpTanbo) mpTanbo->mRacks.clear();
    // The casts give the three different task types one common type for the list. A pointer may be
    // null when load never ran, as with the water.
    for (Vx::Task* task :
         {static_cast<Vx::Task*>(mpTanbo), static_cast<Vx::Task*>(mpSoil), static_cast<Vx::Task*>(mpWater)}) {
        if (task) task->kill();
    }
    mpTanbo = nullptr;
    mpSoil = nullptr;
    mpWater = nullptr;
    // Ends the wheel's effect and channels by id, which does not need the wheel object itself.
    stopWaterWheelSplash();
    for (std::unique_ptr<cEventObject>& event : mpPaddyEvents) event.reset();
    // The cursors leave their scripts running when deleted; a stage that goes takes them along.
    if (::sHud* hud = ::sHud::get()) {
        for (const iBHO_GuideCursor* cursor :
             {static_cast<const iBHO_GuideCursor*>(mpSoilworkCursor.get()),
              static_cast<const iBHO_GuideCursor*>(mpManuringCursor.get())}) {
            if (cursor && cursor->mHudScript != 0) hud->killScript(static_cast<int32_t>(cursor->mHudScript));
        }
    }
    // Deleted only after their script ids have been used above.
    mpSoilworkCursor.reset();
    mpManuringCursor.reset();
    for (const std::unique_ptr<cBgToi>& gate : mGates) gate->end();
    killWaterInfoLabel();
    mpShikon.reset();
    mpMusicPoint.reset();
    ::sAudio* front = ::sAudio::get();
    Vx::sAudio* audio = Vx::sAudio::get();
    // The same range check as in updateDistanceMusic, here to stop the music so that it does not
    // play on without its point.
    if (front && audio && front->getPool(1).getEntryCount() > kDistanceMusic) {
        const Vx::cAudioDatabase* entry = front->getPool(1).getEntry(kDistanceMusic);
        Vx::cAudioChannel* channel = entry ? audio->findChannelBySound(entry) : nullptr;
        if (channel && channel->isLiveChannel()) channel->stop(0);
    }
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        if (Vx::iFilter* godRay = renderer->findFilterByName("GodRay")) godRay->setEnabled(false);
    }
    if (sAction* action = sAction::getAction(); action && mResumeHook < action->mResumeHooks.size()) {
        // Entries keep their places, so the others' positions stay valid.
        action->mResumeHooks[mResumeHook] = nullptr;
    }
    mResumeHook = kNoHook;
}

// --- seasons and catchables ---

void tBgHomeOut::createSeason() {
    const cSpecDate* date = currentDate();
    cBgScene* scene = getScene();
    // Without a date the value is -1, which matches no case, so no season object is added.
    const int season = date ? date->mDate.mMonth : -1;
    if (scene) {
        switch (season) {
            case 0:
                scene->mSeasons.push_back(std::make_unique<cBgSeasonHomeOutSpring>(this));
                break;
            case 1:
                scene->mSeasons.push_back(std::make_unique<cBgSeasonHomeOutSummer>(this));
                break;
            case 2:
                scene->mSeasons.push_back(std::make_unique<cBgSeasonHomeOutAutumn>(this));
                break;
            case 3:
                scene->mSeasons.push_back(std::make_unique<cBgSeasonHomeOutWinter>(this));
                break;
            default:
                break;
        }
    }
    // Catchables are built again together with the season, also when there is no scene to hold
    // one.
    createCatchables();
    // The earlier season is saved before being overwritten, because updateWinterInsects needs
    // both: 3 to 0 brings the insects back, 0 to 3 removes them, and 1 to 2 does nothing.
    const uint8_t last = mSeenSeason;
    mSeenSeason = season >= 0 && season < 4 ? static_cast<uint8_t>(season) : 0xFF;
    updateWinterInsects(last, mSeenSeason);
}

void tBgHomeOut::updateWinterInsects(uint8_t lastSeason, uint8_t season) {
    const bool leaving = lastSeason == 3;
    if (!leaving && season != 3) return;
    const ::sEffect* resources = ::sEffect::get();
    const Vx::cEftResChain* insects =
        resources ? resources->findResource(Vx::hashString(kHamushiEffect)) : nullptr;
    if (!insects) return;
    for (const std::unique_ptr<iBgObject>& object : getObjects()) {
        cEventObject* event = object->mpEventObject.get();
        if (!event) continue;
        for (const std::unique_ptr<iEventComponent>& component : event->mComponents) {
            auto* fx = component && component->getType() == iEventComponent::TYPE_FX
                           ? dynamic_cast<cEvComFx*>(component.get())
                           : nullptr;
            // Effects are matched by resource pointer, so other effects on the same event are left
            // alone.
            if (!fx || fx->getResource() != insects) continue;
            if (leaving) {
                // An effect that is still alive is not spawned a second time.
                if (!fx->hasLiveEffect()) fx->spawnEffect();
            } else {
                fx->killEffects();
            }
        }
    }
}

void tBgHomeOut::createCatchables() {
    // The old catchables go first, so a repeated call does not double them.
    killCatchables();
    std::vector<const iBgObject*> plumTrees;
    if (const cBgModel* plum = findModelByName(kPlumModel)) {
        for (const std::unique_ptr<iBgObject>& object : getObjects()) {
            // Trees are recognised by the model they use, not by their object name, and are kept
            // in stage order.
            if (object->mKind == iBgObject::KIND_MODEL && object->getModelHash() == plum->getPathHash())
                plumTrees.push_back(object.get());
        }
    }
    sSpec* spec = sSpec::get();
    cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    if (!events) return;
    for (const std::unique_ptr<cNaturalResource>& resource : events->getNaturalResources()) {
        if (!resource || !isOwnPlace(*resource)) continue;
        // A resource without a row gets kind 0 and is then compared like the others.
        const uint32_t kind = resource->mpRow ? resource->mpRow->mNameHash : 0;
        if (kind == kKindHidden) continue;
        auto catchable = std::make_unique<tCatchableObject>(*resource);
        if (kind == kKindUme) {
            // Without trees there is nowhere to hang the fruit, so the new object is dropped. This
            // also keeps the modulo below from dividing by zero.
            if (plumTrees.empty()) continue;
            // The stored index wraps round the number of trees: index 7 with 3 trees gives tree 1,
            // so the same resource returns to the same tree as long as the trees stay the same.
            const iBgObject* tree = plumTrees[resource->mObjectIndex % plumTrees.size()];
            catchable->mPosition = tree->mMatrix.getTranslation() + Vx::Vec3(0.0f, kPlumRaise, 0.0f);
        }
        addCatchable(std::move(catchable));
    }
}
