/*
 * Puts one landmark of the world map on screen: a name plate in the HUD, an optional marker effect
 * and its entry in the owner's info panel. show reads the story state and builds or takes down
 * plate and marker; update then culls, colours and fades the plate frame by frame; openInfo and
 * closeInfo move the panel and scale the plate's name. getItems feeds both the panel's list and
 * the choice of the cure marker. The landmark owns its HUD group and marker by id and ends them in
 * release, while the plate cache merely holds pointers that are checked against generation
 * counters.
 */
#include "flow/cLandmark.h"

#include <algorithm>
#include <cfloat>
#include <mutex>
#include <utility>

#include "audio/cAudioChannel.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "flow/tScriptCmdWorldMap.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/HudScreenAction.h"
#include "hud/sHud.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "quest/cTravel.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "widget/HudGroupLife.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace {

constexpr const char* kPlateLayout = "Param/Hud/WorldMap/Landmark.json";
constexpr const char* kGodMarker = "Effect/Common/Stage/WorldMap/Marker_Yomotsugami.eft";
constexpr const char* kCureMarker = "Effect/Common/Stage/WorldMap/Marker_PanaceaPollution.eft";
constexpr const char* kShowEffect = "Effect/Common/Stage/WorldMap/LandmarkShow.eft";
constexpr uint16_t kShowSound = 1397;
constexpr uint32_t kSpotDrawFlags = 4207;
constexpr uint32_t kActiveColor = 0xFFFFFFFFu;
constexpr uint32_t kInactiveColor = 0x80808080u;
constexpr float kCullRadius = 50.0f;
constexpr float kFadeRate = 0.05f;
constexpr float kFaintAlpha = 0.15f;
// From this chapter on every item a landmark yields is listed.
constexpr uint8_t kUnrestrictedChapter = 6;

// The god landmarks and the story flag that ends each one's marker.
constexpr struct {
    const char* mCode;
    const char* mFlag;
} kGodLandmarks[] = {{"Moku_Main_2", "603_UraTsubakigama_Win"},
                     {"Sui_Main_2", "607_UraOnamazu_Win"},
                     {"Kin_Main_2", "703_UraIwakiri_Win"},
                     {"Ka_Main_2", "706_UraHomusubi_Win"}};

// The one-shot records that close a collecting place for the cure marker.
constexpr struct {
    const char* mCode;
    uint32_t mOnce;
} kCureClosed[] = {
    {"Ka_Areyutaki", 0x1A413B7},  {"Ka_Dokukemuri", 0x1D13E1F},    {"Ka_Rakuseki", 0x1BAF694},
    {"Ka_Shide", 0x18EB66C},      {"Kin_Kibakoudou", 0x16EAC10},   {"Kin_Odutsuguruwa", 0x1AB3FFF},
    {"Kin_Yoboriana", 0x1AE9BA0}, {"Moku_Haneshimeji", 0x1CD9449}, {"Moku_Saisyu_00", 0x1CD6D3F},
    {"Sui_Boujyu", 0x158B309},    {"Sui_Oawa", 0x19B87CE},         {"Sui_Ukitsuyudana", 0x19175F7}};

// The spot picture and its scale by landmark type.
constexpr const char* kSpotTexturePrefix = "Model/Bg/WorldMap/General/IconSpot_";
// The landmark type indexes this table and kSpotScale alike; show checks the type against this
// table's size only, so the two must stay equally long.
const char* const kTypeNames[] = {"Home", "DungeonMain", "DungeonSub", "Collect"};
constexpr float kSpotScale[] = {1.0f, 1.0f, 0.5f, 0.5f};

cSpecEvent* eventState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

bool flag(const char* name) {
    const cSpecEvent* event = eventState();
    return event && event->getFlagByName(name);
}

void killGroup(int32_t id) {
    if (id < 0) return;
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    Vx::cScopedLock lock(hud);
    // The lock is held over both the lookup and the kill, so that the found group is still there
    // when it is killed.
    if (Vx::cHudGroup* group = hud->findGroup(id); group && id != 0) group->killAll();
}

void killEffect(int32_t id) {
    if (id <= 0) return;
    if (Vx::sEffect* effects = Vx::sEffect::get()) effects->killGroup(static_cast<uint32_t>(id));
}

int32_t spawnEffect(const char* path, const Vx::Vec3& at) {
    const ::sEffect* resources = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!resources || !effects) return -1;
    const Vx::cEftResChain* resource = resources->findResource(Vx::hashString(path));
    if (!resource) return -1;
    const Vx::cEftGroup* group =
        effects->spawnToward(resource, Vx::cAttachment(at), Vx::Vec3(0.0f, 0.0f, 1.0f));
    return group ? static_cast<int32_t>(group->mId) : -1;
}

// A material that cures one of the heroine's pollutions: its manure parameter names a cure.
// Other categories carry no restriction.
bool isRestricted(const iDatabase& item) {
    if (item.getCategory() != 0) return false;
    const auto* material = dynamic_cast<const cMaterialDatabase*>(&item);
    if (!material) return false;
    for (uint8_t level : material->mManure.mCurePollutionLevel) {
        if (level != 0) return true;
    }
    return false;
}

// The info panel's eases.
constexpr float kPanelEaseFrames = 30.0f;
constexpr uint8_t kPanelEaseCurve = 2;
constexpr float kPanelEaseParam = 3.0f;
constexpr float kScreenRight = 1280.0f;
constexpr float kCommentMargin = 23.0f;
// The plate's name while its panel is open, and how fast it grows and shrinks back.
constexpr float kOpenNameScale = 1.25f;
constexpr float kNameEaseFrames = 8.0f;

float scaledWidth(const Vx::tHudBase& widget) {
    return widget.mWidth * widget.mScale[0].mCurrent;
}
float scaledHeight(const Vx::tHudBase* widget) {
    return widget ? widget->mHeight * widget->mScale[1].mCurrent : 0.0f;
}

// How far the title bar rises: the title line and, with travel objectives, the travel line
// (the taller of its head and percentage), never less than the bar itself.
float panelHeight(const Vx::cHudGroup& panel, bool travel) {
    // With a title 40 high, a head of 20 and a percentage of 24, the result is 64; without travel
    // the title's 40 loses to a bar of 50 and the result is 50.
    float height = scaledHeight(panel.findHudByName("Title"));
    if (travel)
        height += std::max(scaledHeight(panel.findHudByName("TravelHead")),
                           scaledHeight(panel.findHudByName("TravelPercent")));
    return std::max(height, scaledHeight(panel.findHudByName("TitleBg")));
}

Vx::cHudGroup* groupOf(int32_t id) {
    const Vx::sHud* hud = Vx::sHud::get();
    return hud && id > 0 ? hud->findGroup(id) : nullptr;
}

}  // namespace

cLandmark::cLandmark(tScriptCmdWorldMap* owner, const cResourceCsvWMLandmark::LANDMARK_T* data)
    : mpOwner(owner), mpData(data) {
    if (!data || data->mFloors.empty()) return;
    // The first floor is open from the start; each arrived floor adds its bit, so arriving at the
    // third floor alone gives 1 | 4 = 5.
    mFloorBits = 1;
    if (data->mFloors.size() > kMaxFloors)
        VX_WARNING("cLandmark: %s has %zu floors, only the first %zu are kept", data->mCode.c_str(),
                   data->mFloors.size(), kMaxFloors);
    const cSpecEvent* event = eventState();
    const size_t count = std::min(data->mFloors.size(), kMaxFloors);
    for (size_t j = 0; j < count; ++j) {
        if (event && event->isArrived(data->mFloors[j].mBgHash)) mFloorBits |= 1u << j;
    }
}

cLandmark::~cLandmark() {
    release();
}

cLandmark::cLandmark(cLandmark&& other) noexcept {
    *this = std::move(other);
}

cLandmark& cLandmark::operator=(cLandmark&& other) noexcept {
    if (this == &other) return *this;
    // The landmark's own plate and marker must go before their ids are overwritten, or nothing
    // here could end them afterwards.
    release();
    mpOwner = other.mpOwner;
    mbShown = other.mbShown;
    mpData = other.mpData;
    mFloorBits = other.mFloorBits;
    mNameScale = other.mNameScale;
    // Group and effect have one owner: the source is left with -1, so its destructor does not kill
    // what has just moved here.
    mGroupId = std::exchange(other.mGroupId, -1);
    mEffectId = std::exchange(other.mEffectId, -1);
    mMarker = other.mMarker;
    mNamePage = other.mNamePage;
    mNameAlpha = other.mNameAlpha;
    mbInView = other.mbInView;
    mPlate = std::move(other.mPlate);
    other.mPlate = PLATE_T();
    return *this;
}

void cLandmark::release() {
    // Each id is set to -1 before its kill, so a second release does nothing. The cached plate is
    // not cleared here, but its group id no longer matches and findPlate answers null.
    killGroup(std::exchange(mGroupId, -1));
    killEffect(std::exchange(mEffectId, -1));
}

const Vx::Vec3 cLandmark::kOrigin(0.0f, 0.0f, 0.0f);

bool cLandmark::isActive() const {
    return mbShown && mpData && (!mpOwner || mpOwner->isTypeActive(mpData->mType));
}

void cLandmark::chooseMarker() {
    mMarker = MARKER_NONE;
    const bool freePlay = flag("FreePlay");
    for (const auto& god : kGodLandmarks) {
        if (mpData->mCode != god.mCode) continue;
        if (!freePlay && !flag(god.mFlag)) mMarker = MARKER_GOD;
        // A god landmark is settled here either way: once its flag or free play has ended the
        // marker, it gets no cure marker instead.
        return;
    }
    if (!mpOwner || mpOwner->mWanted.empty()) return;
    const cSpecEvent* event = eventState();
    for (const auto& closed : kCureClosed) {
        // A collecting place whose one-shot record is set gets no cure marker, even if its items
        // are wanted.
        if (mpData->mCode == closed.mCode && event && event->getOnce(closed.mOnce) != 0) return;
    }
    for (const iDatabase* item : getItems()) {
        // Entries are compared by pointer, so mWanted must hold the same entries the database
        // hands to getItems. That list leaves out restricted cures before the late story, and
        // those raise no marker until then.
        if (std::find(mpOwner->mWanted.begin(), mpOwner->mWanted.end(), item) != mpOwner->mWanted.end()) {
            mMarker = MARKER_CURE;
            return;
        }
    }
}

void cLandmark::show(bool effect) {
    if (!mpData) return;
    const cSpecEvent* event = eventState();
    // Only state 2 shows a landmark; any other value, or no event state, takes plate and marker
    // down again.
    mbShown = event && event->getWMLandmark(mpData->mHash) == 2 ? 1 : 0;
    if (!mbShown) {
        release();
        mMarker = MARKER_NONE;
        return;
    }
    const bool home = mpData->mCode == "Home";
    // Home uses its second name page until either free play or the first-entry flag is set.
    mNamePage = home && !flag("FreePlay") && !flag("102_Home_FirstEntry") ? 1 : 0;
    // An existing plate is kept, so text, picture and scales are set up once per group. If
    // creation fails the id stays -1 and the next call tries again.
    if (mGroupId < 0) {
        Vx::sHud* hud = Vx::sHud::get();
        if (hud) {
            Vx::cScopedLock lock(hud);
            const Vx::cHudGroupRef ref = hud->createGroup(2, kPlateLayout);
            if (Vx::cHudGroup* group = ref.get()) {
                mGroupId = group->getId();
                if (::sHud* gameHud = ::sHud::get()) gameHud->addWorldMapGroup(*group);
                for (Vx::tHudBase* widget : group->copyWidgets())
                    widget->mAttachment = Vx::cAttachment(mpData->mPosition);
                const uint8_t language =
                    iDatabase::currentLanguage() % cResourceCsvWMLandmark::kLanguageCount;
                if (auto* name = dynamic_cast<Vx::tHudFont*>(group->findHudByName("PlaceName"))) {
                    const auto& pages = mpData->mName[language];
                    name->setText(mNamePage < pages.size() ? pages[mNamePage] : std::string());
                    // This is the resting scale that closeInfo returns to and openInfo multiplies,
                    // so it is read before any ease has touched it.
                    mNameScale = name->mScale[0].mCurrent;
                }
                if (Vx::tHudBase* spot = group->findHudByName("Spot")) {
                    spot->mHudF = kSpotDrawFlags;
                    // Type 3, for example, loads IconSpot_Collect.zktex at scale 0.5. A type
                    // outside the table keeps the layout's picture and scale, and a picture that
                    // fails to load leaves the layout's own in place.
                    if (mpData->mType < std::size(kTypeNames)) {
                        auto* picture = dynamic_cast<Vx::tHudTexture*>(spot);
                        const std::string path =
                            std::string(kSpotTexturePrefix) + kTypeNames[mpData->mType] + ".zktex";
                        const Vx::cTexture* texture = picture ? Vx::loadHudTexture(path) : nullptr;
                        if (texture) picture->mLayers[0].setTexture(texture);
                        spot->mScale[0].setValue(kSpotScale[mpData->mType]);
                        spot->mScale[1].setValue(kSpotScale[mpData->mType]);
                    }
                }
            }
        }
    }
    // The marker is chosen only while none runs: one already running stays until release, and a
    // failed or unneeded one is considered again on the next call.
    if (mEffectId < 0) {
        chooseMarker();
        if (mMarker != MARKER_NONE)
            mEffectId = spawnEffect(mMarker == MARKER_GOD ? kGodMarker : kCureMarker, mpData->mPosition);
    }
    if (effect) {
        // The id is not kept, so release does not end this effect as it does the marker.
        spawnEffect(kShowEffect, mpData->mPosition);
        if (::sAudio* audio = ::sAudio::get()) {
            if (Vx::cAudioChannel* channel = audio->play(0, kShowSound)) channel->mFlags.fetch_or(8);
        }
    }
}

const Vx::tCamera* cLandmark::findCullCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->getActiveCamera() : nullptr;
    if (!camera && cameras) camera = cameras->findCamera(0);
    return camera;
}

Vx::cHudGroup* cLandmark::findPlate() {
    return findPlate(Vx::sHud::get(), Vx::hudGroupLife::generation());
}

Vx::cHudGroup* cLandmark::findPlate(const void* hudObject, uint32_t life) {
    if (!hudObject || mGroupId <= 0) return nullptr;
    // The cached group is valid for one group id, one life count and one HUD together. A change in
    // any of them drops the whole cache, the widget pointers included; a failed lookup is cached
    // as well and is not repeated until one of them changes.
    if (mPlate.mGroupId != mGroupId || mPlate.mGroupLife != life || mPlate.mpHud != hudObject) {
        const auto* hud = static_cast<const Vx::sHud*>(hudObject);
        mPlate = PLATE_T();
        mPlate.mGroupId = mGroupId;
        mPlate.mGroupLife = life;
        mPlate.mpHud = hud;
        mPlate.mpGroup = hud->findGroup(mGroupId);
    }
    Vx::cHudGroup* group = mPlate.mpGroup;
    if (!group) return nullptr;
    if (!mPlate.mbWidgets || mPlate.mWidgetGeneration != group->getWidgetGeneration()) {
        // The generation is read again under the mutex so that it belongs to the very widget list
        // copied with it.
        std::lock_guard lock(group->getWidgetMutex());
        mPlate.mbWidgets = true;
        mPlate.mWidgetGeneration = group->getWidgetGeneration();
        mPlate.mWidgets = group->getWidgets();
        mPlate.mpSpot = group->findHudByName("Spot");
        mPlate.mpName = group->findHudByName("PlaceName");
    }
    return group;
}

cLandmark::FRAME_T cLandmark::currentFrame(tScriptCmdWorldMap* owner) {
    // None of these values depends on a single landmark, so one frame can serve the updates of
    // many that share an owner.
    FRAME_T frame;
    frame.mpCamera = findCullCamera();
    frame.mDelta = owner ? owner->getDeltaTime() : 1.0f;
    frame.mpHud = Vx::sHud::get();
    frame.mGroupLife = Vx::hudGroupLife::generation();
    return frame;
}

void cLandmark::update() {
    update(currentFrame(mpOwner));
}

void cLandmark::update(const FRAME_T& frame) {
    // Cleared first, so that each early return below leaves the landmark out of view.
    mbInView = false;
    // Most frames find the plate as it was: the full lookup only runs when something moved.
    Vx::cHudGroup* group = mPlate.mpGroup;
    // The order of the tests matters: the group pointer is followed for its widget generation only
    // after id, life and HUD have matched those it was looked up with.
    if (!group || mPlate.mGroupId != mGroupId || mPlate.mGroupLife != frame.mGroupLife ||
        mPlate.mpHud != frame.mpHud || !mPlate.mbWidgets ||
        mPlate.mWidgetGeneration != group->getWidgetGeneration())
        group = findPlate(frame.mpHud, frame.mGroupLife);
    if (!group || !mpData) return;
    const bool culled = frame.mpCamera && frame.mpCamera->cullSphere(mpData->mPosition, kCullRadius);
    // Uncovering acts on the whole plate, name included, so an inactive landmark's name has to be
    // hidden again further down.
    for (Vx::tHudBase* widget : mPlate.mWidgets) HudScreen::setHidden(*widget, culled);
    if (culled) return;
    mbInView = true;
    const bool active = isActive();
    if (Vx::tHudBase* spot = mPlate.mpSpot) {
        const Vx::Color color(active ? kActiveColor : kInactiveColor);
        for (auto& corner : spot->mColor) corner.setValue(color);
    }
    Vx::tHudBase* name = mPlate.mpName;
    if (!active) {
        if (name) HudScreen::setHidden(*name, true);
        // Leaving here keeps mNameAlpha as it was, so the fade resumes from that value when the
        // type is active again.
        return;
    }
    // Names turn faint only while a different landmark is selected. The test is by address, so
    // mSelected has to point at the landmark's present place if landmarks are moved.
    const bool faint = mpOwner && mpOwner->mSelected && mpOwner->mSelected != this;
    const float target = faint ? kFaintAlpha : 1.0f;
    const float step = kFadeRate * frame.mDelta;
    // The clamp stops the fade at its target without overshooting: from 1 to 0.15 takes about 17
    // frames at delta 1, since 0.85 / 0.05 = 17.
    mNameAlpha =
        mNameAlpha < target ? std::min(target, mNameAlpha + step) : std::max(target, mNameAlpha - step);
    if (name) {
        HudScreen::setHidden(*name, false);
        name->mAlpha.setValue(mNameAlpha);
    }
}

void cLandmark::openInfo() {
    if (!mbShown || !mpOwner || !mpData) return;
    Vx::cHudGroup* panel = groupOf(mpOwner->mPanelGroupId);
    if (!panel) return;
    const uint8_t language = iDatabase::currentLanguage() % cResourceCsvWMLandmark::kLanguageCount;
    // The panel uses the first name page, whatever mNamePage says for the plate.
    if (auto* title = dynamic_cast<Vx::tHudFont*>(panel->findHudByName("Title")))
        title->setText(mpData->mName[language].empty() ? std::string() : mpData->mName[language].front());
    if (auto* comment = dynamic_cast<Vx::tHudFont*>(panel->findHudByName("Comment")))
        comment->setText(mpData->mComment[language].empty() ? std::string()
                                                            : mpData->mComment[language].front());
    // Everything is uncovered first; the travel lines are hidden again below when there is nothing
    // to report.
    for (Vx::tHudBase* widget : panel->copyWidgets()) HudScreen::setHidden(*widget, false);

    // Travel progress of the first floor with an expedition, shown only when it has objectives.
    bool travel = false;
    const cSpecEvent* event = eventState();
    for (const cResourceCsvWMLandmark::FLOOR_T& floor : mpData->mFloors) {
        const cTravel* expedition = event ? event->findTravel(floor.mBgHash) : nullptr;
        if (!expedition) continue;
        // The search ends at the first floor with an expedition even if that one has no
        // objectives, so a later floor's progress is not shown. The percentage is cut to a whole
        // number: 2 of 3 gives 200 / 3 = 66%.
        const cTravel::PROGRESS_T progress = expedition->countProgress();
        if (progress.mTotal > 0) {
            travel = true;
            if (auto* percent = dynamic_cast<Vx::tHudFont*>(panel->findHudByName("TravelPercent")))
                percent->setText(std::to_string(progress.mReached * 100 / progress.mTotal) + "%");
        }
        break;
    }
    for (const char* name : {"TravelHead", "TravelPercent"}) {
        if (Vx::tHudBase* widget = panel->findHudByName(name)) HudScreen::setHidden(*widget, !travel);
    }

    // The title bar rises by the panel's height and the comment slides in from the right edge.
    if (Vx::tHudBase* titleBg = panel->findHudByName("TitleBg")) {
        titleBg->mPos[1].playFromCurrent(1, kPanelEaseFrames, kPanelEaseCurve, kPanelEaseParam,
                                         -panelHeight(*panel, travel), false);
    }
    if (Vx::tHudBase* comment = panel->findHudByName("Comment")) {
        // Setting the position first makes the slide start at the edge even when a previous one is
        // unfinished. A comment 400 wide ends at 1280 - (400 + 23) = 857.
        comment->mPos[0].setValue(kScreenRight);
        comment->mPos[0].playFromCurrent(1, kPanelEaseFrames, kPanelEaseCurve, kPanelEaseParam,
                                         kScreenRight - (scaledWidth(*comment) + kCommentMargin), false);
    }

    // The plate's name grows while its panel is open.
    easeName(mNameScale * kOpenNameScale);

    // What can be found here: known items by name, the others as "????".
    auto* menu = dynamic_cast<Vx::tHudMenu*>(panel->findHudByName("ItemMenu"));
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    // The check comes after the eases, so a panel without an item menu still opens.
    if (!menu) return;
    // Rows of the landmark opened before are dropped; the select list is built once the new ones
    // are in, and the cursor is set last, on a row that exists.
    menu->clearRows();
    for (const iDatabase* item : getItems()) {
        Vx::cHudMenuRowData* row = menu->addRow();
        auto* column = row->addColumn<Vx::cHudMenuColumnStr>();
        const bool known = db && db->isAlreadyItem(item);
        column->setText(known ? item->getName() : std::string("????"));
        if (!known) HudScreen::setColumnColors(*column, Vx::Color(0xFF000000u), Vx::Color(0xFFC0C0C0u));
    }
    menu->buildSelectList(0);
    if (!menu->getRows().empty()) menu->setCursorRow(menu->getRows().front().get());
}

void cLandmark::easeName(float to) {
    findPlate();
    Vx::tHudBase* name = mPlate.mpName;
    if (!name) return;
    // Both axes ease to an absolute scale, not a multiple of the present one, so repeated opening
    // does not enlarge the name further.
    for (size_t axis = 0; axis < 2; ++axis)
        name->mScale[axis].playFromCurrent(1, kNameEaseFrames, 0, -1.0f, to, false);
}

void cLandmark::closeInfo() {
    if (!mbShown || !mpOwner) return;
    Vx::cHudGroup* panel = groupOf(mpOwner->mPanelGroupId);
    if (!panel) return;
    // The title bar drops back and the comment slides out past the right edge, far enough to
    // clear a wider item list as well.
    if (Vx::tHudBase* titleBg = panel->findHudByName("TitleBg")) {
        titleBg->mPos[1].playFromCurrent(1, kPanelEaseFrames, kPanelEaseCurve, kPanelEaseParam,
                                         mpOwner->mTitleBgRest, false);
    }
    if (Vx::tHudBase* comment = panel->findHudByName("Comment")) {
        const Vx::tHudBase* menu = panel->findHudByName("ItemMenu");
        // A menu 500 wide beside a comment 400 wide sends the comment to 1280 + 100 = 1380; a
        // narrower menu adds nothing.
        const float wider = menu ? std::max(0.0f, scaledWidth(*menu) - scaledWidth(*comment)) : 0.0f;
        comment->mPos[0].playFromCurrent(1, kPanelEaseFrames, kPanelEaseCurve, kPanelEaseParam,
                                         kScreenRight + wider, false);
    }
    easeName(mNameScale);
}

std::vector<const iDatabase*> cLandmark::getItems() const {
    std::vector<const iDatabase*> items;
    // Do_Hakubo lists nothing, whatever its floors hold.
    if (!mpData || mpData->mCode == "Do_Hakubo") return items;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const sBg* stages = sBg::get();
    if (!db || !stages) return items;
    // Pollution cures stay off the list until the late story (or free play) opens them.
    const cSpecEvent* event = eventState();
    const bool unrestricted = flag("FreePlay") || (event && event->getChapter() >= kUnrestrictedChapter);
    auto add = [&](uint8_t category, uint32_t code) {
        const iDatabase* entry = db->getDatabase(category, code, true);
        if (!entry || (!unrestricted && isRestricted(*entry))) return;
        if (std::find(items.begin(), items.end(), entry) == items.end()) items.push_back(entry);
    };
    if (mpData->mType == cResourceCsvWMLandmark::TYPE_COLLECT) {
        if (const cCollectPlaceData* place = stages->findCollectPlace(mpData->mHash)) {
            for (const auto& list : place->mItems) {
                for (const cCollectPlaceData::ITEM_T& item : list)
                    add(item.mCategory, static_cast<uint32_t>(item.mHash));
            }
        }
    } else {
        // Floors not arrived at yet count too, since mFloorBits is not consulted; a floor whose
        // stage is not found is passed over.
        for (const cResourceCsvWMLandmark::FLOOR_T& floor : mpData->mFloors) {
            const cBgDatabase* stage = stages->getDatabaseByName(floor.mBgName);
            if (!stage) continue;
            for (const DROP_ENTRY_T& entry : stage->mDropItems) {
                for (const cSpecCharacterDropItem& item : entry.mItems) add(item.mCategory, item.mName);
            }
        }
    }
    // The display key alone decides the order; std::sort leaves entries with equal keys in no
    // fixed order.
    std::sort(items.begin(), items.end(),
              [](const iDatabase* a, const iDatabase* b) { return a->getDisplayKey() < b->getDisplayKey(); });
    return items;
}
