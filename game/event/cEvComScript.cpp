/*
 * Decides frame by frame whether an event's script may start, and hands the started script to the
 * task list. setPath comes first: it derives the kind from the file name, rebuilds the parameters
 * and, for an area move, binds the action that start runs before the script. Each update then
 * refreshes the limit and block bits in mFlags, and only after that looks at the start request or
 * the trigger. mRunning links the component to its script task: the task gets the address of that
 * pointer, and no second start happens until it is null again. mCount and the saved once record
 * carry the limits from one start to the next. The JSON functions at the end store the settings
 * and pass a loaded path through setPath again.
 */
#include "event/cEvComScript.h"

#include <algorithm>
#include <cmath>

#include "PAD_CONFIG_T.h"
#include "audio/cAudioChannel.h"
#include "character/cChrInput.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "event/cEvComInRangeAction.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/tScriptCmdHud.h"
#include "input/sPad.h"
#include "math/Matrix.h"
#include "quest/cTravel.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace {

constexpr const char* kAreaMoveFlagNames[1] = {"CompleteThrough"};
// The player's input bits of the lever pushed right (bit 0) or left (bit 1).
constexpr uint32_t kLeverLeftRight = 0x3u;
// The travel tickets an area move completes.
constexpr uint8_t kReachThrough = 2;

tCharacter* findPlayer() {
    sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

cSpecEvent* specEvent() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// The screen x of a world point through the current camera, as a pan of -1 (left edge) to 1.
bool panOf(const Vx::Vec3& point, float& pan) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return false;
    const Vx::cViewport& viewport = camera->getViewport();
    // Written as a negated "greater than" so that a NaN size is refused along with zero and
    // negative ones; the division below needs a positive width.
    if (!(viewport.mWidth > 0.0f) || !(viewport.mHeight > 0.0f)) return false;
    const Vx::Vec3 screen = Vx::projectToScreen(point, viewport.mWidth, viewport.mHeight,
                                                camera->getProjectionMatrix(), camera->getViewMatrix());
    if (!std::isfinite(screen.x)) return false;
    // For a width of 1280, x = 960 gives (0.75 - 0.5) * 2 = 0.5, halfway to the right edge; x =
    // 640 gives 0. On the failing returns above, pan keeps the caller's value.
    pan = (screen.x / viewport.mWidth - 0.5f) * 2.0f;
    return true;
}

}  // namespace

// --- texts ----------------------------------------------------------------------------------

std::string cEvComScript::cTextCsv::getText() const {
    return Vx::cResourceCsv::getResourceText(mPath, mCode);
}

// --- life -----------------------------------------------------------------------------------

std::unique_ptr<iEventComponent> cEvComScript::make(cEventObject& object) {
    return std::make_unique<cEvComScript>(&object);
}

cEvComScript::cEvComScript(cEventObject* object, const std::string& path) : iEventComponent(object) {
    if (!path.empty()) setPath(path);
}

// mAction is not copied because its lambda holds the source's this pointer, and a copy of it would
// act on the source. mRunning stays null because the task knows only the address of the source's
// pointer. The text is cloned since each component owns its own.
cEvComScript::cEvComScript(const cEvComScript& other)
    : iEventComponent(other),
      mPath(other.mPath),
      mKind(other.mKind),
      mSwitch(other.mSwitch),
      mLimitFlag(other.mLimitFlag),
      mLimitCount(other.mLimitCount),
      mText(other.mText ? other.mText->clone() : nullptr) {}

cEvComScript::~cEvComScript() {
    if (mRunning) {
        // The member is cleared before the kill, so whatever the kill reaches already sees this
        // component as not running; the local copy keeps the task reachable for the call.
        tScriptCmdHud* running = mRunning;
        mRunning = nullptr;
        running->kill();
    }
    mAction = nullptr;
}

bool cEvComScript::runsWhileInactive() const {
    return (mFlags & FLAG_START_REQUEST) != 0 || mRunning != nullptr;
}

void cEvComScript::collectResources(std::vector<std::string>& paths) const {
    if (!mPath.empty()) paths.push_back(mPath);
}

// --- path, kinds and texts ------------------------------------------------------------------

void cEvComScript::removeCreated() {
    cEventObject* object = getObject();
    if (!object) return;
    auto& components = object->mComponents;
    for (auto it = components.begin(); it != components.end();) {
        if ((*it)->mCreator == this) {
            // The object's direct script pointer must go before the erase destroys the component
            // it points to, or it would dangle.
            if (static_cast<iEventComponent*>(object->mScript) == it->get()) object->mScript = nullptr;
            // The erase returns the next valid position, which is why the loop advances only in
            // the other branch. Code that is itself walking mComponents must not call this in
            // between.
            it = components.erase(it);
        } else {
            ++it;
        }
    }
}

void cEvComScript::setPath(const std::string& path) {
    mPath = path;
    std::string name = Vx::cPath(path).getFileName();
    if (name.empty()) {
        // A path the normaliser refuses still names its kind by its last component.
        name = path;
        if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
            name.erase(0, slash + 1);
    }
    // Cuts at the first dot, not the last, so "AreaMove.a.b" still gives "AreaMove".
    if (const size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
    mKind = KIND_NONE;
    // Starts at 1 so that the placeholder name of KIND_NONE can't be matched. The comparison is
    // exact, case included, and a name without a match leaves KIND_NONE.
    for (uint8_t i = 1; i < 4; ++i) {
        if (name == kKindNames[i]) mKind = i;
    }
    // Everything tied to the former kind is dropped even when the path is the same as before.
    // Parameter values set earlier are lost, so callers must set them after this call.
    mParams.clear();
    mAction = nullptr;
    removeCreated();
    switch (mKind) {
        case KIND_AREA_MOVE:
            // BgName, Area, Sound, OnEventFlag, Flag, Goal.
            for (int i = 0; i < 5; ++i) mParams.push_back(std::make_unique<cEventParam<std::string>>());
            // NaN stands for "no goal given"; runAreaMove starts the walk only when all three
            // coordinates are finite.
            mParams.push_back(std::make_unique<cEventParam<Vx::Vec3>>(
                Vx::Vec3{std::nanf(""), std::nanf(""), std::nanf("")}));
            mAction = [this] { runAreaMove(); };
            break;
        case KIND_STOPPER:
            mParams.push_back(std::make_unique<cEventParam<std::string>>());
            break;
        case KIND_CATAPULT:
            mParams.push_back(std::make_unique<cEventParam<float>>(-60.0f, 1.0f));
            mParams.push_back(std::make_unique<cEventParam<float>>(100000.0f, 1000.0f));
            break;
        default:
            break;
    }
}

void cEvComScript::setText(const std::string& text) {
    if (auto* direct = dynamic_cast<cTextDirect*>(mText.get())) {
        direct->mText = text;
        return;
    }
    mText = std::make_unique<cTextDirect>(text);
}

void cEvComScript::setTextParam(size_t index, const std::string& value) {
    if (index >= mParams.size()) return;
    // The cast filters by type as well as position: index 5 of an area move is the goal vector, so
    // a text meant for it is ignored.
    if (auto* text = dynamic_cast<cEventParam<std::string>*>(mParams[index].get())) text->mValue = value;
}

const std::string* cEvComScript::getTextParam(size_t index) const {
    if (index >= mParams.size()) return nullptr;
    const auto* text = dynamic_cast<const cEventParam<std::string>*>(mParams[index].get());
    return text ? &text->mValue : nullptr;
}

// --- the frame ------------------------------------------------------------------------------

void cEvComScript::preUpdate() {
    const cEventObject* object = getObject();
    // With an empty path update returns before it recomputes these bits, so they stay set.
    // Otherwise an update that does run overwrites both.
    if (mPath.empty() || !object || !object->isActive()) mFlags |= FLAG_LIMIT_REACHED | FLAG_BLOCKED;
}

void cEvComScript::onActive(bool active) {
    if (mRunning) mRunning->setSuspended(!active);
}

bool cEvComScript::isBlocked() {
    if ((mFlags & FLAG_LIMIT_REACHED) || (mLimitFlag & LIMIT_MANUAL)) return true;
    if (const sAction* action = sAction::getAction(); action && action->mScene.isEventBlocked()) return true;
    cEventObject* object = getObject();
    const uint32_t status = object ? object->mStatus : 0;
    tCharacter* player = findPlayer();
    switch (mSwitch) {
        case SWITCH_PLAYER_IN_RANGE: {
            // Only the change from no contact to contact passes, not the contact itself. If
            // another condition refuses the start on that frame, standing still doesn't bring it
            // back; the touch bit has to go off and on again.
            const uint32_t previous = object ? object->mPrevStatus : 0;
            if (!(status & cEventObject::STATUS_TOUCH) || (previous & cEventObject::STATUS_TOUCH))
                return true;
            break;
        }
        case SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON: {
            if (!(status & cEventObject::STATUS_TOUCH)) return true;
            if (player && !player->canAct()) return true;
            sEvent* registry = sEvent::get();
            if (!registry || !object) return true;
            // The object must be offered before the nearest pick is read. This makes the function
            // more than a query: each call that gets this far registers the object, also while its
            // script is running.
            registry->addCandidate(object);
            if (registry->mNearest.load() != object) return true;
            break;
        }
        case SWITCH_PLAYER_NEAR:
            if (!(status & cEventObject::STATUS_NEAR)) return true;
            break;
        default:
            break;
    }
    if ((mLimitFlag & LIMIT_DENY_LEVER_LR) && player && player->mInput &&
        (player->mInput->mButtons & kLeverLeftRight)) {
        return true;
    }
    if (mLimitFlag & LIMIT_PLAYER_ACT_STANDARD) {
        // A missing player, or a character that is not a tPlayer, gives null here and so is not
        // held back by this limit.
        const auto* heroine = dynamic_cast<const tPlayer*>(player);
        if (heroine && heroine->mAct != 0) return true;
    }
    return false;
}

bool cEvComScript::isDecideRequested(tCharacter* player) {
    if (player && player->mActionRequest.mKind != 0) return true;
    sConfig* config = sConfig::get();
    const PAD_CONFIG_T* record = config ? config->getActivePadConfig() : nullptr;
    if (!record) return false;
    // When both actions share one button, a press can't be told apart, so the pad is not consulted
    // and only the action request tested above can start the script.
    if (record->mButtons[kActionAttackW] == record->mButtons[kActionDecide]) return false;
    Vx::sPad* pads = Vx::sPad::get();
    return pads && (pads->getMerged().mTrigger & kDecideBit) != 0;
}

// 1. Nothing without a path. 2. A button trigger makes its prompt. 3-4. The limit and block
// bits. 5. Nothing more while a script runs. 6. Without a start request: not while blocked,
// never for Switch 0, and for the button trigger only on the decide button. 7-9. The start.
void cEvComScript::update(float dt) {
    (void)dt;
    if (mPath.empty()) return;
    cEventObject* object = getObject();

    // The search covers the whole object, so one prompt is enough no matter who made it. After
    // setPath has removed the prompt, the next update builds it again with the text of that
    // moment.
    if (mSwitch == SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON && object &&
        !object->findComponent(TYPE_IN_RANGE_ACTION)) {
        const std::string text =
            mText ? mText->getText() : Vx::cResourceCsv::getResourceText(kPromptTable, kDefaultPrompt);
        auto prompt = std::make_unique<cEvComInRangeAction>(object, text);
        // This mark is how removeCreated later recognises the prompt as its own.
        prompt->mCreator = this;
        object->addComponent(std::move(prompt));
    }

    const cSpecEvent* event = specEvent();
    const bool globalDone = (mLimitFlag & LIMIT_GLOBAL_ONCE) &&
                            (mCount > 0 || (event && object && event->getOnce(object->mHash) != 0));
    // A limit count of 0 means no limit by number. With 2, starts are free at mCount 0 and 1 and
    // refused from 2 on.
    const bool limited = (mLimitCount > 0 && mCount >= mLimitCount) ||
                         ((mLimitFlag & LIMIT_LOCAL_ONCE) && mCount > 0) || globalDone;
    // Must be written before isBlocked is called, because that reads the limit bit first.
    mFlags = limited ? (mFlags | FLAG_LIMIT_REACHED) : (mFlags & ~FLAG_LIMIT_REACHED);
    const bool blocked = isBlocked();
    mFlags = blocked ? (mFlags | FLAG_BLOCKED) : (mFlags & ~FLAG_BLOCKED);
    // A start request that arrives while a script runs is not lost: its bit stays set and is
    // served by the first update after mRunning is null.
    if (mRunning) return;

    // A request skips the limits, the block and the trigger alike, so it also starts a script
    // whose Switch is None.
    if (!(mFlags & FLAG_START_REQUEST)) {
        if (blocked || mSwitch == SWITCH_NONE) return;
        if (mSwitch == SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON) {
            tCharacter* player = findPlayer();
            if (player) player->mSysFlag |= tCharacter::SYS_FLAG_FRAME;
            if (!isDecideRequested(player)) return;
        }
    }
    start();
}

void cEvComScript::start() {
    cEventObject* object = getObject();
    // Cleared first so that the test at the end sees only what was set during this start.
    if (object) object->mStatus &= ~cEventObject::STATUS_START_NOT_COUNTED;
    // Runs before the script image is checked, so an area move's effects happen even if the script
    // then fails to load.
    if (mAction) mAction();
    auto* script = new tScriptCmdHud(mPath, kHudGroupKey, &mRunning);
    bool loaded = false;
    if (script->getImage()) {
        // Set before updateA and the task list see the script, so code reached from either already
        // finds isRunning() true.
        mRunning = script;
        script->setMessageId(kMessageId);
        script->setOwnerObject(object);
        script->updateA();
        Vx::sTask* tasks = Vx::sTask::get();
        // Once add succeeds, the task list holds the script and it must not be deleted here; if
        // add fails, or there is no task system, it is still ours to delete.
        if (tasks && tasks->add(script, kTaskList)) {
            loaded = true;
        } else {
            mRunning = nullptr;
            delete script;
        }
    } else {
        VX_ERROR("cEvComScript::update: Script begin failed. %s", mPath.c_str());
        delete script;
        mRunning = nullptr;
    }
    // If the status bit was set during the start, the request stays and nothing is counted, so no
    // limit is used up and the start can come again. Without an object the start is counted in
    // every case. A failed load counts too.
    if (!object || !(object->mStatus & cEventObject::STATUS_START_NOT_COUNTED)) {
        mFlags &= ~FLAG_START_REQUEST;
        ++mCount;
        // A script that never ran leaves the saved game's record alone, so a later load offers
        // the event again.
        if (loaded && (mLimitFlag & LIMIT_GLOBAL_ONCE) && object) {
            if (cSpecEvent* event = specEvent()) event->setOnce(object->mHash, 1);
        }
    }
}

// --- the area move --------------------------------------------------------------------------

void cEvComScript::runAreaMove() {
    cEventObject* object = getObject();
    const std::string empty;
    // A missing or non-text parameter reads as an empty text, which makes the steps below skip
    // themselves. The result is a reference, so the empty string has to live as long as the whole
    // function.
    const auto text = [this, &empty](size_t index) -> const std::string& {
        const std::string* value = getTextParam(index);
        return value ? *value : empty;
    };

    // 1. The "CompleteThrough" tickets of the current stage.
    if (Vx::flagsFromString(text(PARAM_FLAG), kAreaMoveFlagNames, 1) & 1u) {
        const sBg* stages = sBg::get();
        if (const tBg* stage = stages ? stages->getCurrentTask() : nullptr)
            cTravel::notifyTickets(stage->getId(), kReachThrough);
    }

    // 2. The event flag the move sets.
    if (!text(PARAM_ON_EVENT_FLAG).empty()) {
        // Event flags are keyed with hashString, while the sound below is looked up with
        // hashNameFnv; the two calls are not interchangeable.
        if (cSpecEvent* event = specEvent()) event->setFlag(Vx::hashString(text(PARAM_ON_EVENT_FLAG)), true);
    }

    // 3. The move's sound, panned to where the event is on screen.
    if (!text(PARAM_SOUND).empty()) {
        ::sAudio* audio = ::sAudio::get();
        int32_t index = -1;
        if (audio && audio->getPool(0).findFromHash(Vx::hashNameFnv(text(PARAM_SOUND).c_str()), &index) &&
            index >= 0) {
            if (Vx::cAudioChannel* channel = audio->play(0, static_cast<uint16_t>(index))) {
                float pan = 0.0f;
                // Without an object, a camera or a finite screen position the pan is left alone,
                // and the sound still plays at full volume.
                if (object && panOf(object->getVolumePosition(), pan)) channel->setPan(pan, 0);
                channel->setVolume(1.0f, 0);
            }
        }
    }

    // 4. The player walks to the goal.
    if (mParams.size() > PARAM_GOAL) {
        const auto* goalParam = dynamic_cast<const cEventParam<Vx::Vec3>*>(mParams[PARAM_GOAL].get());
        tCharacter* player = findPlayer();
        if (goalParam && player) {
            const Vx::Vec3& goal = goalParam->mValue;
            if (std::isfinite(goal.x) && std::isfinite(goal.y) && std::isfinite(goal.z))
                player->startAutoMove(goal, kGoalAction);
        }
    }

    // 5-6. The arrival record of a stage object's move, and the tower's floor step.
    sAction* action = sAction::getAction();
    if (!action) return;
    // The reset has to come before the tower flag at the end, since both work on the same mMove
    // record.
    if (object && object->mOwnerKind == cEventObject::OWNER_BG) action->mStage.mMove.reset();
    const std::string& bgName = text(PARAM_BG_NAME);
    const size_t tag = bgName.find(kTowerStageTag);
    if (tag == std::string::npos) return;
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    if (!play) return;
    int32_t floor = play->mAmagaeshi.mAmagaeshi_Floor;
    if (floor < kTowerStepFirst || floor > kTowerStepLast) return;
    // Only the four characters after the tag count: "*Amagaeshi_Next" steps up, and anything else,
    // even nothing, steps down.
    const bool next = bgName.compare(tag + std::char_traits<char>::length(kTowerStageTag), 4, "Next") == 0;
    floor += next ? 1 : -1;
    // The step must also land within 61 to 64. From 62, "Next" gives 63 and sets the flag; from 64
    // it gives 65 and from 61 a step down gives 60, and neither sets it. Only the local floor
    // changes, not the one in the play data.
    if (floor >= kTowerStepFirst && floor <= kTowerStepLast)
        action->mStage.mMove.mFlags |= cStage::MOVE_T::FLAG_TOWER_STEP;
}

// --- JSON -----------------------------------------------------------------------------------

void cEvComScript::writeInternal(std::string& out, uint8_t indent) const {
    if (mPath.empty()) return;
    Vx::jsonWriteString(out, "mPath", mPath, indent, ",");
    // An out-of-range Switch is written as "None" rather than read past the end of the name table.
    Vx::jsonWriteString(out, "Switch", mSwitch < SWITCH_COUNT ? kSwitchNames[mSwitch] : kSwitchNames[0],
                        indent, ",");
    Vx::jsonWriteU8(out, "mLimitCount", mLimitCount, indent, ",");
    if (mLimitFlag != 0)
        Vx::jsonWriteString(out, "LimitFlag", Vx::flagsToString(mLimitFlag, kLimitFlagNames, 5), indent, ",");
    if (const auto* csv = dynamic_cast<const cTextCsv*>(mText.get())) {
        if (!csv->mPath.empty()) Vx::jsonWriteString(out, "TextCsvPath", csv->mPath, indent, ",");
        if (!csv->mCode.empty()) Vx::jsonWriteString(out, "TextCsvCode", csv->mCode, indent, ",");
    } else if (const auto* direct = dynamic_cast<const cTextDirect*>(mText.get())) {
        if (!direct->mText.empty()) Vx::jsonWriteString(out, "TextDirect", direct->mText, indent, ",");
    }
}

void cEvComScript::readInternalChild(const picojson::object& object) {
    // Starts from the present path, so data without "mPath" keeps it.
    std::string path = mPath;
    Vx::jsonGetString(path, object, "mPath");
    std::string switchName;
    const bool hasSwitch = Vx::jsonGetString(switchName, object, "Switch");
    std::string limitFlag;
    const bool hasLimitFlag = Vx::jsonGetString(limitFlag, object, "LimitFlag");
    int8_t limitCount = static_cast<int8_t>(mLimitCount);
    if (Vx::jsonGetS8(limitCount, object, "mLimitCount")) mLimitCount = static_cast<uint8_t>(limitCount);
    std::string csvPath, csvCode, direct;
    Vx::jsonGetString(csvPath, object, "TextCsvPath");
    Vx::jsonGetString(csvCode, object, "TextCsvCode");
    Vx::jsonGetString(direct, object, "TextDirect");

    // Called even when the path did not change, so the parameters return to their defaults and the
    // prompt goes; the next update that needs a prompt makes it with the text read below.
    setPath(path);
    if (hasSwitch) {
        // A "Switch" that is present but unknown ends as None, while a missing one leaves the
        // trigger as it was.
        mSwitch = SWITCH_NONE;
        for (uint8_t i = 1; i < SWITCH_COUNT; ++i) {
            if (switchName == kSwitchNames[i]) mSwitch = i;
        }
    }
    if (hasLimitFlag) mLimitFlag = static_cast<uint8_t>(Vx::flagsFromString(limitFlag, kLimitFlagNames, 5));

    // The table text needs both its path and its code, and then wins over a literal. With neither
    // form complete, the existing text stays.
    if (!csvPath.empty() && !csvCode.empty()) {
        if (auto* csv = dynamic_cast<cTextCsv*>(mText.get())) {
            csv->mPath = csvPath;
            csv->mCode = csvCode;
        } else {
            mText = std::make_unique<cTextCsv>(csvPath, csvCode);
        }
    } else if (!direct.empty()) {
        setText(direct);
    }
}
