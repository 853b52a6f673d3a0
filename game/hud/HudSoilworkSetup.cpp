// The paddy work layouts' per-frame handlers: the rice and soil status windows, the guides
// that follow the farming heroine through the soil work, the manure screen, the harvest
// chart's labels and the step completion screens.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "character/tYoruneFarm.h"
#include "farming/cSoilworkSenbetsu.h"
#include "farming/cSpecTanbo.h"
#include "farming/tTanemomiSenbetsu.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "hud/HudSetupScreens.h"
#include "hud/HudWidgetCache.h"
#include "input/sPad.h"
#include "math/Color.h"
#include "math/cAttachment.h"
#include "sConfig.h"
#include "stage/cBgHasa.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Object.h"
#include "system/StringUtil.h"
#include "system/sTimer.h"
#include "widget/cHudGroup.h"
#include "widget/iHudGauge.h"
#include "widget/iParam.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"
#include "widget/tHudRadarChart.h"

namespace {

// Table file handed to setTextFromCsv along with a row key, both by setSoilworkText and by the
// completion screens' setKeyed, so the keys used below must exist in this table.
constexpr const char* kSoilworkText = "Text/Tanbo/Soilwork.csvtxt";
// Compared with a squared length in setupSenbetsuGuide: an attachment offset whose squared length
// is below this counts as not placed yet.
constexpr float kNearOffset = 1e-5f;
// Paddy positions are stored in sides of the field.
constexpr float kPaddyUnits = 1000.0f;

// The player's state word bits the guides read: neutral (set each frame while nothing holds
// her) and floating.
constexpr uint32_t kFree = tCharacter::STATE_FLAG_DEFAULT;
// Tested against flag word 1, while kFree is tested against word 2 and the two guide blockers
// below against word 7; the same bit in another word means something else.
constexpr uint32_t kFloat = tCharacter::ACT_FLAG_FLOAT;
constexpr uint32_t kStoneGuideBlocked = tYoruneFarm::USER_FLAG_STONE_REMOVE;
constexpr uint32_t kWeedGuideBlocked = tYoruneFarm::USER_FLAG_JYOSOU;

// The in-game process's words: a demo holds the screens (mode bit 0); bits 1 and 19 of the
// scene word hide the work guide.
constexpr uint32_t kDemoMode = 1u << 0;
// Bits 1 and 19 give the mask 0x80002; either one alone is enough to hide the guide in
// setupStatusIne.
constexpr uint32_t kGuideHidingScene = (1u << 1) | (1u << 19);

// The soil status window.
constexpr float kNearPaddy = 300.0f;
// Elapsed hours since the manure's AgingBegin, inclusive: exactly 6 hours already shows the
// manuring guide.
constexpr float kManureAgedHours = 6.0f;
constexpr uint32_t kManureBlinkFrom = 0xFF403800u;
constexpr uint32_t kManureBlinkTo = 0x40806000u;
constexpr float kBlinkFrames = 40.0f;

// The seed selection's pour button and the stillness its phases wait for.
constexpr uint8_t kPourAction = 2;
// Upper bound, exclusive, for both the stirring speed's absolute value and the pour rate; below it
// the motion counts as stopped.
constexpr float kStill = 0.01f;

constexpr float kFadeFrames = 60.0f;
constexpr float kRevealFrames = 60.0f;
constexpr float kRevealCurve = 3.0f;
// An easing whose end is below this has not been revealed yet; setupComplete uses it to start each
// reveal a single time.
constexpr float kRevealed = 1e-5f;
constexpr int32_t kStoneTotal = 10;

// Without a timer the step is one whole frame, so the easings still advance.
float frameDelta() {
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

void setHidden(Vx::tHudBase& widget, bool hidden) {
    if (hidden) {
        widget.mHudF |= Vx::tHudBase::HUDF_HIDE;
    } else {
        widget.mHudF &= ~Vx::tHudBase::HUDF_HIDE;
    }
}
bool isHidden(const Vx::tHudBase& widget) {
    return (widget.mHudF & Vx::tHudBase::HUDF_HIDE) != 0;
}

// The cast of a null pointer gives null, so one null check by the caller covers both a name the
// layout lacks and a widget of another class.
template <class T>
T* findWidget(const Vx::cHudGroup& group, const char* name) {
    return dynamic_cast<T*>(group.findHudByName(name));
}

// A fixed world point; the offset flag follows the point's length.
void attachAt(Vx::tHudBase& widget, const Vx::Vec3& point) {
    widget.mAttachment = Vx::cAttachment(point);
}

// The in-game process while it is the action process.
const sAction* actionProcess() {
    return dynamic_cast<const sAction*>(iGame::get());
}
bool isDemoHeld() {
    const sAction* action = actionProcess();
    return action && (action->mDemo.mFlags & kDemoMode) != 0;
}

// Null when there is no sSpec, and otherwise whatever getTanbo returns; callers test the result
// before they reach for soil, manure or result.
const cSpecTanbo* currentTanbo() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

bool isFree(const tCharacter& character) {
    return (character.getFlagWord(2) & kFree) != 0;
}

// A point of the heroine's paddy (stored in sides of the field) in the world.
Vx::Vec3 paddyPoint(const tTanbo& paddy, float x, float z) {
    // Only x and z are scaled, and the point lies on the field's own ground plane: stored (0.25,
    // -0.5) becomes local (250, 0, -500) before the paddy's world matrix is applied.
    return Vx::Vec3::transform(Vx::Vec3(x * kPaddyUnits, 0.0f, z * kPaddyUnits), paddy.mWorld);
}

// Keyed soilwork text, set again only when the key changes: the font resolves it anew on
// each set.
void setSoilworkText(Vx::tHudFont& font, const char* code) {
    font.setTextFromCsv(kSoilworkText, code);
}

// The held word of the merged pads.
uint32_t heldButtons() {
    Vx::sPad* pads = Vx::sPad::get();
    return pads ? pads->getMerged().mData : 0u;
}

// Whether the button the active pad configuration gives an action is held; no configuration,
// no such action or an empty assignment holds nothing.
bool isActionHeld(uint8_t action) {
    sConfig* config = sConfig::get();
    const PAD_CONFIG_T* pad = config ? config->getActivePadConfig() : nullptr;
    if (!pad) return false;
    const uint8_t index = pad->getButtonIndex(action);
    // The range test must come before the shift, since shifting a 32-bit value by 32 or more is
    // undefined. Index 5, for example, tests mask 0x20.
    return index < 32 && (heldButtons() & (1u << index)) != 0;
}

// The easings of a completion screen's values, kept among its group's owned objects.
struct COMPLETE_STATE_T : public Vx::Object {
    std::vector<Vx::cEasing<float>> mEasings;

    // Picks the record out of the group's owned objects by its class, so a group can hold one
    // useful record of this type: a second would never be reached. The group keeps ownership of
    // the returned pointer.
    static COMPLETE_STATE_T* find(const Vx::cHudGroup& group) {
        for (const auto& object : group.mOwnedObjects) {
            if (auto* state = dynamic_cast<COMPLETE_STATE_T*>(object.get())) return state;
        }
        return nullptr;
    }
};

// A script's parameter as an int; 0 when the script did not make it.
int32_t paramInt(const Vx::cHudGroup& group, size_t index) {
    // The index is tested before the list is touched, and the size before the copy, so a missing
    // parameter or one that is not four bytes wide reads as 0. The bytes are copied as they are,
    // without any conversion from another four-byte type.
    if (index >= group.mParams.size()) return 0;
    Vx::iParam& param = *group.mParams[index];
    if (param.getValueSize() != 4) return 0;
    int32_t value = 0;
    std::memcpy(&value, param.getValuePtr(), sizeof(value));
    return value;
}
// The write is dropped silently when the parameter is missing or not four bytes wide, so handlers
// that publish a value create their parameter first.
void writeParamInt(Vx::cHudGroup& group, size_t index, int32_t value) {
    if (index >= group.mParams.size()) return;
    Vx::iParam& param = *group.mParams[index];
    if (param.getValueSize() == 4) std::memcpy(param.getValuePtr(), &value, sizeof(value));
}

// Step types of the completion screens (the low byte of the script's P0).
enum : uint8_t {
    COMPLETE_TAOKOSHI = 1,
    COMPLETE_YOHA = 4,
    COMPLETE_DAKKOKU = 9,
    COMPLETE_MOMISURI = 10,
};

// The number of easings a step type needs, one for each reveal bit the script can set in parameter
// 1. Ploughing eases the plough rate and the stone count apart; a type that returns 0 shows its
// values without easing.
size_t revealCount(uint8_t type) {
    switch (type) {
        case COMPLETE_TAOKOSHI:
            return 2;
        case COMPLETE_DAKKOKU:
        case COMPLETE_MOMISURI:
            return 1;
        default:
            return 0;
    }
}

void setGauge(Vx::cHudGroup& group, const char* name, float value) {
    if (auto* gauge = findWidget<Vx::iHudGauge>(group, name)) gauge->mValue.setNow(value);
}
void setPlain(Vx::cHudGroup& group, const char* name, const std::string& text) {
    if (auto* font = findWidget<Vx::tHudFont>(group, name)) {
        // The text is compared first, so a value that stays the same from frame to frame does not
        // set the font again.
        if (font->getText() != text) font->setText(text);
    }
}
void setKeyed(Vx::cHudGroup& group, const char* name, const std::string& code) {
    if (auto* font = findWidget<Vx::tHudFont>(group, name)) font->setTextFromCsv(kSoilworkText, code);
}

// The class of a planting-interval deviation, as the result texts name it.
const char* intervalClass(float deviation) {
    // The tests run upwards, so each class includes its lower bound and excludes its upper one:
    // -0.5 gives "Close", 0.2 gives "Wide" and 0.5 gives "Wide2". The names end up in text keys
    // and must match the table.
    if (deviation < -0.5f) return "Close2";
    if (deviation < -0.15f) return "Close";
    if (deviation < 0.15f) return "Standard";
    if (deviation < 0.5f) return "Wide";
    return "Wide2";
}

}  // namespace

// Shows the guide at the heroine's work target only while every condition holds, and hides it
// otherwise. The decision is made afresh each frame, so no state is kept.
void setupStatusIne(Vx::cHudGroup& group) {
    Vx::tHudBase* guide = group.findHudByName("Guide");
    if (!guide) return;
    const tYoruneFarm* farm = tYoruneFarm::findFarmHeroine();
    const sAction* action = actionProcess();
    const bool blocked = action && (action->mDemo.mFlags & kDemoMode) != 0;
    const bool sceneHides = action && (action->mScene.mSceneFlags & kGuideHidingScene) != 0;
    // farm is tested before its members are read; a negative mTargetHill means there is no hill to
    // point at. Without an action process neither the demo nor the scene bits can hide the guide.
    if (!blocked && farm && farm->mTargetHill >= 0 && isFree(*farm) && !(farm->getFlagWord(1) & kFloat) &&
        !sceneHides) {
        attachAt(*guide, farm->getWorkTargetMatrix().getTranslation());
        setHidden(*guide, false);
    } else {
        setHidden(*guide, true);
    }
}

// Publishes whether the player is near the paddy in parameter 0, fills the nutrient chart, hides
// the whole group during demos and certain actions, and then sets the two guide widgets one by
// one.
void setupStatusSoil(Vx::cHudGroup& group) {
    auto& params = group.mParams;
    // Made on the first run only; writeParamInt below would otherwise have nothing to write to. An
    // existing list is left alone, so parameter 0 must then be the int meant for this.
    if (params.empty()) params.push_back(std::make_unique<Vx::cParam<int>>());
    int32_t nearPaddy = 0;

    const sCharacter* characters = sCharacter::get();
    tCharacter* player = characters ? characters->getPlayer() : nullptr;
    const tYoruneFarm* farm = tYoruneFarm::asFarmHeroine(player);
    // The heroine's own paddy comes first; when the player is someone else, the current paddy is
    // used, so the distance test works for other characters too.
    const tTanbo* paddy = farm ? farm->mPaddy : tYoruneFarm::getCurrentPaddy();
    if (player && paddy) {
        const Vx::Vec3 at = player->getPosition();
        const Vx::Vec3 origin = paddy->mWorld.getTranslation();
        const float dx = at.x - origin.x;
        const float dz = at.z - origin.z;
        // Height is ignored and squares are compared, which avoids a square root. Offsets of 180
        // and 240 give 90000, exactly the limit, and do not count as near.
        if (dx * dx + dz * dz < kNearPaddy * kNearPaddy) nearPaddy = 1;
    }
    writeParamInt(group, 0, nearPaddy);

    static constexpr std::array<std::string_view, 3> kNames = {"Chart", "GuideDetail", "GuideManuring"};
    // The names and the widgets share their order, and "Chart" must stay first: only the first
    // name's widget is also kept cast, here as the radar chart read through mpFirst.
    auto& found = HudWidgetCache::hookCache<HudWidgetCache::FOUND_WIDGETS_T<3, Vx::tHudRadarChart>>(group);
    const std::array<Vx::tHudBase*, 3>& widgets = found.find(group, kNames);
    Vx::tHudBase* detail = widgets[1];
    Vx::tHudBase* manuring = widgets[2];

    const cSpecTanbo* tanbo = currentTanbo();
    if (Vx::tHudRadarChart* chart = found.mpFirst; chart && chart->mSegment == 3) {
        chart->mGraphLength = 1.0f;
        std::vector<Vx::tHudRadarChart::VALUE_T>& values = chart->getGraph(0).mValues;
        const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
        // Bounded by the graph's own value count as well as by three; without soil data the values
        // are written as 0 instead of keeping the last ones shown.
        for (uint8_t i = 0; i < 3 && i < values.size(); ++i)
            values[i].mValue = soil ? static_cast<float>(soil->getNutorientRatioOf(i)) : 0.0f;
    }

    bool hide = isDemoHeld();
    // The farming heroine is a player character already; only another player needs the cast.
    const tPlayer* worker = farm ? farm : dynamic_cast<const tPlayer*>(player);
    if (worker) {
        const uint8_t tool = worker->mAct;
        // Actions 1 to 8 hide the window, except action 4: 3 and 5 hide it, while 0, 4 and 9 do
        // not.
        if (tool >= 1 && tool <= 8 && tool != 4) hide = true;
    }
    // Written every frame in both directions, so the group comes back by itself once the demo or
    // action ends.
    group.mHidden = hide ? 1 : 0;

    if (detail) setHidden(*detail, !(farm && farm->mNearCenter != 0));
    if (manuring) {
        // Shown once the manure has aged long enough, or at once when its parameters carry the
        // accelerated aging flag. Without manure data the widget is hidden.
        const cSpecTanboManure* manure = tanbo ? tanbo->getManure() : nullptr;
        const bool shown = manure && (manure->AgingBegin.getElapsedHours() >= kManureAgedHours ||
                                      (manure->SuppleParameter.mFlag & cManureParameter::FLAG_AGING_ACCEL));
        setHidden(*manuring, !shown);
        // Started only while no easing is active; playing it every frame would throw the loop back
        // to its first colour. Hiding the widget does not stop the loop.
        Vx::cEasing<Vx::Color>& blink = manuring->mColor[0];
        if (shown && !blink.isActive())
            blink.play(Vx::iEasing::Loop, kBlinkFrames, Vx::iEasing::Linear, 0.0f,
                       Vx::Color(kManureBlinkFrom), Vx::Color(kManureBlinkTo), true);
    }
}

// Places the guides around the heroine, keeps the jar gauge in step with the pouring, and reports
// through parameter 0 when the current phase's motion has come to rest. This handler never sets
// the parameter back to 0.
void setupSenbetsuGuide(Vx::cHudGroup& group) {
    if (group.mParams.empty()) group.mParams.push_back(std::make_unique<Vx::cParam<int>>());
    const tYoruneFarm* farm = tYoruneFarm::findFarmHeroine();

    struct PLACE_T {
        const char* mName;
        Vx::Vec3 mPoint;
    };
    // Points in the space of the heroine's joint "Y", turned into world points when a guide is
    // placed.
    static const PLACE_T kPlaces[] = {
        {"GuideStir", {-5.0f, 46.0f, -39.0f}},       {"GuideLook", {0.0f, 20.0f, -63.0f}},
        {"GuideTip", {22.0f, 88.0f, -33.0f}},        {"GuideShiftBou", {-30.0f, 37.0f, -33.0f}},
        {"GuideShiftTsubo", {51.0f, 19.0f, -26.0f}},
    };
    if (farm) {
        for (const PLACE_T& place : kPlaces) {
            Vx::tHudBase* widget = group.findHudByName(place.mName);
            // A guide that already has an offset is skipped, so each is placed once, from the
            // joint's pose at that moment, and then stays at that world point instead of swaying
            // with her.
            if (!widget || Vx::Vec3::lengthSq(widget->mAttachment.getOffset()) >= kNearOffset) continue;
            attachAt(*widget, Vx::Vec3::transform(place.mPoint, farm->getJointMatrix("Y")));
        }
    }

    static constexpr BUTTON_GUIDE_T kStir = {"GuideStir", "~LStick~", "~RStick~"};
    swapButtonGuideText(kStir, group);

    const cSpecTanbo* tanbo = currentTanbo();
    const auto* step = tanbo ? dynamic_cast<const cSoilworkSenbetsu*>(tanbo->getSoilwork(2)) : nullptr;
    const tTanemomiSenbetsu* task = step ? step->mpTask : nullptr;
    // The guides above need only the heroine; from here on the running task is read, so the
    // handler stops without one and leaves the gauge and the parameter as they are.
    if (!task || !farm) return;

    const uint8_t phase = farm->getWorkPhase(0);
    auto* remain = findWidget<Vx::iHudGauge>(group, "TsuboRemain");
    auto* remainName = findWidget<Vx::tHudFont>(group, "TsuboRemainName");
    if (remain) {
        setHidden(*remain, phase != 2);
        // Set directly without easing, and only while the gauge is shown.
        if (phase == 2) remain->mValue.setNow(task->mPourable);
    }
    // The name follows the gauge's visibility. A tool that is neither of the two jars leaves the
    // last name in place.
    if (remainName) {
        setHidden(*remainName, phase != 2);
        // The jar in use names the gauge.
        if (step->mTool == cSoilworkSenbetsu::kToolDoroTsubo) {
            setSoilworkText(*remainName, "TaneSenbetsu_GaugeName_Doro");
        } else if (step->mTool == cSoilworkSenbetsu::kToolShioTsubo) {
            setSoilworkText(*remainName, "TaneSenbetsu_GaugeName_Shio");
        }
    }

    if (phase == 1) {
        // Both must hold: the button is released and stirring has died down in either direction,
        // hence the absolute value. Parameter 0 then becomes 1.
        if (!isActionHeld(kPourAction) && std::fabs(task->mStirSpeed) < kStill) writeParamInt(group, 0, 1);
    } else if (phase == 2) {
        // The pour rate is compared without an absolute value, and the button is not asked for;
        // parameter 0 becomes 2 once the flow has stopped.
        if (task->mPourRate < kStill) writeParamInt(group, 0, 2);
    }
}

// Handles two separate guides: the swing guide, which rides on the heroine's joint and fades in,
// and the remove guide, which is set on the targeted stone.
void setupTaokoshiGuide(Vx::cHudGroup& group) {
    const tYoruneFarm* farm = tYoruneFarm::findFarmHeroine();
    if (Vx::tHudBase* swing = group.findHudByName("GuideSwing")) {
        if (!farm) {
            swing->mAttachment.clear();
            setHidden(*swing, true);
        } else {
            // Renewed every frame, also while the guide is hidden, so it is already attached when
            // it appears.
            swing->mAttachment = farm->createJointAttachment("Y", Vx::Vec3(-2.0f, 45.0f, -91.0f));
            if (isFree(*farm) && farm->getWorkPhase(0) == 0) {
                // Only the change from hidden to shown starts the fade; otherwise it would restart
                // each frame. At full alpha the guide appears at once, and an interrupted fade
                // goes on from its current alpha over a full 60 frames.
                if (isHidden(*swing)) {
                    setHidden(*swing, false);
                    if (swing->mAlpha.mCurrent == 1.0f) {
                        swing->mAlpha.setValue(1.0f);
                    } else {
                        swing->mAlpha.play(Vx::iEasing::Normal, kFadeFrames, Vx::iEasing::Linear, 0.0f,
                                           swing->mAlpha.mCurrent, 1.0f, true);
                    }
                }
            } else {
                setHidden(*swing, true);
            }
        }
    }
    // This test comes after the swing guide because that one must still be hidden when there is no
    // heroine.
    if (!farm) return;
    Vx::tHudBase* remove = group.findHudByName("GuideRemove");
    if (!remove) return;
    const cSpecTanbo* tanbo = currentTanbo();
    const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
    const int16_t stone = farm->mTargetStone;
    // The target is a signed index into the soil's stones: negative means none, and the size test
    // rejects an index the list no longer reaches. Any failed condition hides the guide.
    if (isFree(*farm) && !(farm->getFlagWord(7) & kStoneGuideBlocked) && farm->mPaddy && soil && stone >= 0 &&
        static_cast<size_t>(stone) < soil->Stones.size()) {
        const cSpecTanboSoil::STONE_T& at = soil->Stones[static_cast<size_t>(stone)];
        attachAt(*remove, paddyPoint(*farm->mPaddy, at.mX, at.mZ));
        setHidden(*remove, false);
    } else {
        setHidden(*remove, true);
    }
}

// Shows the guide over the weed cell the heroine is working on, unless weeding blocks it. With no
// heroine it returns early and leaves the guide as it was.
void setupJyosouGuide(Vx::cHudGroup& group) {
    const tYoruneFarm* farm = tYoruneFarm::findFarmHeroine();
    if (!farm) return;
    Vx::tHudBase* guide = group.findHudByName("GuideOut");
    if (!guide) return;
    const cSpecTanboLiveWeed::PLANT_T* cell = farm->getWorkCell();
    if (!(farm->getFlagWord(7) & kWeedGuideBlocked) && farm->mPaddy && cell) {
        // The cell's mY is its second coordinate on the field, so it is passed as z and not as a
        // height.
        attachAt(*guide, paddyPoint(*farm->mPaddy, cell->mX, cell->mY));
        setHidden(*guide, false);
    } else {
        setHidden(*guide, true);
    }
}

// One widget serves two prompts: picking up a bundle while her hands are empty, and putting it on
// a rack while she carries one. Each success returns at once, so reaching the end means there is
// nothing to point at.
void setupHasagakeGuide(Vx::cHudGroup& group) {
    const tYoruneFarm* farm = tYoruneFarm::findFarmHeroine();
    if (!farm || !farm->mPaddy) return;
    auto* guide = findWidget<Vx::tHudFont>(group, "Guide");
    if (!guide) return;
    const tTanbo& paddy = *farm->mPaddy;
    const cSpecTanbo* tanbo = currentTanbo();
    const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;

    if (!farm->isCarryingBundle()) {
        // While hanging she picks up the bundles lying in the field.
        const int16_t sheaf = farm->mTargetSheaf;
        if (soil && sheaf >= 0 && static_cast<size_t>(sheaf) < soil->Inatabas.size()) {
            const Vx::Vec3 local = soil->Inatabas[static_cast<size_t>(sheaf)].mPosition.mCurrent;
            // The sheaf's position goes through the paddy matrix unscaled, unlike stones and
            // weeds, which paddyPoint first multiplies by 1000.
            attachAt(*guide, Vx::Vec3::transform(local, paddy.mWorld));
            setSoilworkText(*guide, "Hasagake_Guide_Get");
            setHidden(*guide, false);
            return;
        }
    } else if (farm->mTargetRack >= 0) {
        const tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
        if (stage) {
            for (const cBgHasa& rack : stage->getRacks()) {
                // Racks are matched by their own mIndex, not by their place in the list.
                if (rack.mIndex != farm->mTargetRack) continue;
                // Lifted 70 units in world space above the rack's position.
                attachAt(*guide, rack.getPosition() + Vx::Vec3(0.0f, 70.0f, 0.0f));
                setSoilworkText(*guide, "Hasagake_Guide_Put");
                setHidden(*guide, false);
                return;
            }
        }
    }
    setHidden(*guide, true);
}

void setupManureCreate(Vx::cHudGroup& group) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (cSpecTanboManure* manure = tanbo ? tanbo->getManure() : nullptr) manure->updateCreateHud(group);
}

void setupResultMain(Vx::cHudGroup& group) {
    auto* chart = findWidget<Vx::tHudRadarChart>(group, "IneGraph");
    // The loop below writes six values and labels, so a chart with another number of segments is
    // left untouched.
    if (!chart || chart->mSegment != 6) return;
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo || !tanbo->StatusIne) return;
    const cSpecTanboIne& base = *tanbo->StatusIne;
    const cSpecTanboIne& growing = tanbo->getSoil()->getIneGrow();
    // Graph 0 takes the base potentials and graph 1 those of the growing rice, so the chart can
    // show the gain between them.
    Vx::tHudRadarChart::GRAPH_T& before = chart->getGraph(0);
    Vx::tHudRadarChart::GRAPH_T& after = chart->getGraph(1);
    for (uint8_t i = 0; i < 6; ++i) {
        const auto a = static_cast<float>(base.Potential[i]);
        const auto b = static_cast<float>(growing.Potential[i]);
        if (i < before.mValues.size()) before.mValues[i].mValue = a;
        if (i < after.mValues.size()) after.mValues[i].mValue = b;
        // The labels use each graph's current scale, so their numbers follow the drawn size while
        // a scale eases.
        const float shownA = a * before.mScale.mCurrent;
        const float shownB = b * after.mScale.mCurrent;
        Vx::tHudFont* label = chart->getSecondLabel(i);
        if (!label) continue;
        const auto whole = static_cast<int32_t>(shownB);
        // Each number is truncated on its own: 100.5 growing to 112.25 reads "112(+11)", as the
        // gain of 11.75 loses its fraction. Without a gain only the base value is shown.
        const std::string text =
            shownB > shownA ? Vx::formatString("%d(+%d)", whole, static_cast<int32_t>(shownB - shownA))
                            : std::to_string(static_cast<int32_t>(shownA));
        if (label->getText() != text) label->setText(text);
    }
}

// Advances the reveal easings kept on the group, then writes the widgets of the step type with the
// result scaled by them. The easings run even while there is no result, because that test comes
// after the update.
void setupComplete(Vx::cHudGroup& group) {
    // The script makes both parameters before it sets the screen up; missing ones read 0.
    const auto type = static_cast<uint8_t>(paramInt(group, 0) & 0xFF);
    const int32_t reveal = paramInt(group, 1);

    COMPLETE_STATE_T* state = COMPLETE_STATE_T::find(group);
    if (!state) {
        auto made = std::make_unique<COMPLETE_STATE_T>();
        // Sized from the type on the first run only; a later change of the type parameter would
        // not add or remove easings.
        made->mEasings.resize(revealCount(type));
        for (Vx::cEasing<float>& easing : made->mEasings) easing.setValue(0.0f);
        // Taken before the move: ownership goes to the group, but the object stays at the same
        // address, so the pointer remains valid.
        state = made.get();
        group.mOwnedObjects.push_back(std::move(made));
    }
    const float delta = frameDelta();
    for (size_t i = 0; i < state->mEasings.size(); ++i) {
        Vx::cEasing<float>& easing = state->mEasings[i];
        // Revealed once: the end stays at 1 when the script clears the bit again.
        if ((reveal & (1 << i)) && easing.mEnd < kRevealed) {
            if (easing.mCurrent == 1.0f) {
                easing.setValue(1.0f);
            } else {
                easing.playFromCurrent(Vx::iEasing::Normal, kRevealFrames, Vx::iEasing::Add, kRevealCurve,
                                       1.0f, true);
            }
        }
        easing.update(delta);
    }
    // A type with fewer easings reads 0 for those it lacks, and its case below does not use them.
    const float e0 = state->mEasings.size() > 0 ? state->mEasings[0].mCurrent : 0.0f;
    const float e1 = state->mEasings.size() > 1 ? state->mEasings[1].mCurrent : 0.0f;

    const cSpecTanbo* tanbo = currentTanbo();
    const cSpecTanboResult* result = tanbo ? tanbo->getResult() : nullptr;
    if (!result) return;
    switch (type) {
        case COMPLETE_TAOKOSHI: {
            // The gauge and the text share the eased value: a rate of 0.75 halfway through the
            // reveal gives 0.375 on the gauge and "37%" in the text.
            const float plough = result->mTaokoshi_PlowRate * e0;
            setGauge(group, "PlowGauge", plough);
            setPlain(group, "PlowValue", Vx::formatString("%d%%", static_cast<int32_t>(plough * 100.0f)));
            // The stones have their own easing, so they can count up after the plough rate: 7
            // stones at 0.5 read "3/10".
            setPlain(group, "StoneValue",
                     Vx::formatString("%d/%d", static_cast<int32_t>(result->mTaokoshi_StoneErase * e1),
                                      kStoneTotal));
            const cSpecTanboManure* manure = tanbo->getManure();
            setKeyed(group, "ManuringValue",
                     manure && manure->isEffective() ? "Taokoshi_Result_Manuring_On"
                                                     : "Taokoshi_Result_Manuring_Off");
            break;
        }
        case COMPLETE_YOHA:
            setKeyed(group, "IntervalValue",
                     std::string("Yoha_Result_Interval_") + intervalClass(result->getIntervalDeviation()));
            break;
        case COMPLETE_DAKKOKU: {
            const float dry = result->mHasahoshi_DryRate * e0;
            setGauge(group, "DryGauge", dry);
            setPlain(group, "DryValue", Vx::formatString("%d%%", static_cast<int32_t>(dry * 100.0f)));
            break;
        }
        case COMPLETE_MOMISURI: {
            // The grade is brought to the gauge's range by dividing by 11, then eased: grade 11 at
            // half reveal gives 0.5.
            const float polish = static_cast<float>(result->getPolishGrade()) / 11.0f * e0;
            setGauge(group, "SeimaiBuaiGauge", polish);
            // Turns the eased value back into a grade, so the name runs through the lower grades
            // as the gauge fills: 0.5 gives 5. The clamp keeps the index within 0 to 11 for the
            // name table.
            const int32_t k = std::clamp(static_cast<int32_t>(polish * 11.0f), 0, 11);
            setKeyed(group, "SeimaiBuaiValue",
                     std::string("Momisuri_SeimaiBuai_") + cSpecTanboResult::kPolishGradeNames[k]);
            break;
        }
        default:
            break;
    }
}
