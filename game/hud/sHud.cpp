/*
 * Runs the game's side of the HUD: it starts, tracks and kills scripted HUD tasks, owns the plane
 * selectors and one priority sort, and answers hooks of the framework's HUD and font managers. The
 * constructor installs the HUD hooks and hashes the icon names; setup then loads the script table,
 * presets and fonts, and spawning finds no script until that table is filled. A spawned script
 * belongs to the scheduler, while mRunning keeps a bare pointer to it until a kill, dropEndedTasks
 * or the destructor takes it out. The running list, the selectors and the sort are changed under
 * the manager's own lock.
 */
#include "hud/sHud.h"

#include <algorithm>
#include <cstdint>
#include <exception>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "graphics/sTexture.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/tHudClock.h"
#include "hud/tHudFukidashi.h"
#include "hud/tHudInputWaitIcon.h"
#include "hud/tScriptCmdHud.h"
#include "sMain.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/cHudPrioritySort.h"
#include "widget/iHudCreator.h"
#include "widget/iHudPreset.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

namespace {

// Code names of the inline icons and their textures under "Hud/Icon/".
struct ICON_T {
    const char* mCode;
    const char* mTexture;
};
// The array size comes from sHud::kIconCount, so the two change together: a row too many does not
// compile, and a row too few leaves null pointers that iconPath would append to a string.
constexpr ICON_T kIcons[sHud::kIconCount] = {
    {"Up", "Cursor_Up"},
    {"Down", "Cursor_Down"},
    {"Left", "Cursor_Left"},
    {"Right", "Cursor_Right"},
    {"Infinity", "Infinity"},
    {"InfinityW", "InfinityW"},
    {"Leader", "Leader"},
    {"LeaderW", "LeaderW"},
    {"CheckBoxOn", "CheckBox_On"},
    {"CheckBoxOff", "CheckBox_Off"},
    {"TreeHinge", "TreeHinge"},
    {"Day", "Time_Day"},
    {"Night", "Time_Night"},
    {"WeatherSun", "Weather_Sun"},
    {"WeatherMoon", "Weather_Moon"},
    {"WeatherCloud", "Weather_Cloud"},
    {"WeatherRain", "Weather_Rain"},
    {"WeatherSnow", "Weather_Snow"},
    {"RankStar", "RankStar"},
    {"Exclamation", "Exclamation"},
    {"ExclamationW", "ExclamationW"},
    {"StatusHp", "Status_Hp"},
    {"StatusWp", "Status_Wp"},
    {"StatusStrength", "Status_Strength"},
    {"StatusVital", "Status_Vital"},
    {"StatusMagic", "Status_Magic"},
    {"StatusLuck", "Status_Luck"},
    {"StatusEat", "Status_Eat"},
    {"StatusHungry", "Status_Hungry"},
    {"StatusBuff", "Status_Buff"},
    {"StatusDebuff", "Status_Debuff"},
    {"CommandUp", "CommandCursor_Up"},
    {"CommandDown", "CommandCursor_Down"},
    {"CommandLeft", "CommandCursor_Left"},
    {"CommandRight", "CommandCursor_Right"},
    {"Kohaku", "Kohaku"},
    {"EnchantStar", "EnchantStar"},
    {"EnchantStarB", "EnchantStarB"},
    {"Yorune", "Character/Yorune"},
    {"Yohamon", "Character/Yohamon"},
    {"Dudavi", "Character/Dudavi"},
    {"Duvad", "Character/Duvad"},
    {"Dud", "Character/Dud"},
    {"Diveriv", "Character/Diveriv"},
};

// The position is the framework list's number, so "ActionStage" is list 2, where the guide cursor
// opens and overlapsBalloon looks for balloons.
constexpr const char* kListNames[] = {"System", "Game", "ActionStage"};
// Font archive suffixes of text languages 0-4; language 5 reads language 1's.
constexpr const char* kFontSuffixes[] = {"Jp", "En", "Ct", "Cs", "Kr"};
// Must equal the number of suffixes above: getFontArchiveName checks its index against it and
// loadFontArchive loops up to it.
constexpr uint8_t kFontArchiveCount = 5;
// A balloon's box reaches this far above its widget (its name plate).
constexpr float kBalloonTop = 32.0f;

// The texture name may hold a subfolder: "Character/Dud" gives "Hud/Icon/Character/Dud.zktex".
std::string iconPath(const char* texture) {
    return std::string("Hud/Icon/") + texture + ".zktex";
}

// The file name after the last '/' (the whole path without one).
std::string_view fileNameOf(const std::string& path) {
    // The result is a view into path, so that string has to outlive it.
    // "Script/hud/GuideCursor.vxs" gives "GuideCursor.vxs", extension included.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
}

// Touching edges overlap; only x and y count.
bool boxesOverlap(const Vx::Vec3& aMin, const Vx::Vec3& aMax, const Vx::Vec3& bMin, const Vx::Vec3& bMax) {
    // Two intervals meet when each starts no later than the other ends: x ranges 0-10 and 10-20
    // pass, 0-10 and 11-20 do not.
    return aMin.x <= bMax.x && aMin.y <= bMax.y && bMin.x <= aMax.x && bMin.y <= aMax.y;
}

}  // namespace

sHud::sHud() {
    // setup does not install these hooks later, so the framework manager has to exist before this
    // object is made; without it only the icon table and check box ids are filled.
    if (Vx::sHud* hud = Vx::sHud::get()) {
        for (uint32_t list = 0; list < std::size(kListNames); ++list)
            hud->setListName(list, kListNames[list]);
        // A widget with a query mask is hidden for the frame while the mask's test holds.
        hud->setFlagHook([](int32_t code) { return isHidden(static_cast<uint32_t>(code)) ? 1u : 0u; });
        // The lambda holds this, so the destructor has to take the hook out before the object is
        // gone.
        hud->setCreatorHook([this](Vx::iHudCreator& creator) { return createHudCb(creator); });
        hud->setRefreshHook([](uint8_t code) {
            if (code != 0) return;
            loadFontArchive();
            if (auto* app = dynamic_cast<::sMain*>(Vx::sMain::get())) app->setWindowTitle();
        });
    }
    for (const ICON_T& icon : kIcons) {
        // Keyed by the hash of the code name, which is what findIcon is given; two codes with the
        // same hash would share one entry, the later row winning.
        mIcons[Vx::hashString(icon.mCode)] =
            static_cast<int32_t>(Vx::sTexture::nameToId(iconPath(icon.mTexture)));
    }
    mCheckBoxOff = static_cast<int32_t>(Vx::sTexture::nameToId("Hud/Icon/CheckBox_Off.zktex"));
    mCheckBoxOn = static_cast<int32_t>(Vx::sTexture::nameToId("Hud/Icon/CheckBox_On.zktex"));
}

sHud::~sHud() {
    {
        // The block ends the lock's scope before the hooks are taken out below.
        Vx::cScopedLock lock(this);
        // Without a scheduler its tasks are gone already.
        if (Vx::sTask::get()) {
            for (tScriptCmdHud* script : mRunning) script->kill();
        }
        mRunning.clear();
        mPlaneSelectors.clear();
        mPrioritySort.reset();
    }
    if (Vx::sHud* hud = Vx::sHud::get()) {
        hud->setFlagHook(nullptr);
        hud->setCreatorHook(nullptr);
        hud->setRefreshHook(nullptr);
    }
    // The hook is cleared only while it is still this class's function, so one installed by
    // somebody else stays in place.
    if (Vx::sFont* font = Vx::sFont::get(); font && font->getExCodeHook() == &sHud::getExCodeCb)
        font->setExCodeHook(nullptr);
}

void sHud::setup() {
    readScriptList();

    // The font manager may be absent: the script table, presets and font archive are still
    // handled, and font entries of the preset file are then ignored.
    Vx::sFont* font = Vx::sFont::get();
    if (font) font->setExCodeHook(&sHud::getExCodeCb);

    // The framework puts the default sound preset (833, 859, 831) first, then the file's.
    Vx::loadHudPresets(
        [font](const picojson::value& value) {
            if (font) font->readFontData(value);
        },
        kPresetPath);

    loadFontArchive();
    if (font) font->mDefaultFontKind = kDefaultFontKind;
}

void sHud::readScriptList() {
    const Vx::cJsonUtil file(kObjectListPath);
    if (!file.getJson()) {
        VX_WARNING("sHud::setup: File not found %s", kObjectListPath);
        return;
    }
    // A list of the wrong shape is read as far as it goes.
    try {
        // Entries read before an exception stay in the table. It is later read without the lock,
        // so it has to be complete before other threads spawn scripts.
        for (const picojson::value& path : file.getObject("HudScript")) {
            const std::string& text = path.get<std::string>();
            // A script can be spawned only by the hash of the exact path text listed here, folders
            // and extension included.
            mScripts[Vx::hashString(text)] = text;
        }
    } catch (const std::exception& error) {
        VX_WARNING("sHud::setup: %s (%s)", error.what(), kObjectListPath);
    }
}

const std::string* sHud::findScriptPath(uint32_t key) const {
    // The pointer leads into the table itself and stays good as long as the entry is not erased.
    const auto it = mScripts.find(key);
    return it == mScripts.end() ? nullptr : &it->second;
}

std::vector<uint32_t> sHud::getScriptKeys() const {
    std::vector<uint32_t> keys;
    keys.reserve(mScripts.size());
    for (const auto& [key, path] : mScripts) keys.push_back(key);
    return keys;
}

tScriptCmdHud* sHud::spawnInternal(uint32_t key, const SPAWN_ARGS_T* args, uint8_t groupKey, bool runNow) {
    if (key == 0) return nullptr;
    const std::string* path = findScriptPath(key);
    if (!path) {
        VX_WARNING("sHud::spawnInternal: Script not found (0x%x)", key);
        return nullptr;
    }
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks) {
        VX_ERROR("sHud::spawnInternal: no task scheduler for %s", path->c_str());
        return nullptr;
    }
    auto* script = new tScriptCmdHud(*path, groupKey, nullptr);
    // The message id and arguments are set before the task is handed over, so that its first
    // update already finds them, whether the scheduler or runNow causes it.
    script->setMessageId(kScriptMessageId);
    if (args) script->setArguments(args->mInts, args->mFloats, args->mStrings);
    tasks->add(script, kScriptTaskList);
    // Run before the lock is taken: the script's first step may spawn or kill scripts itself.
    if (runNow) script->updateA();
    Vx::cScopedLock lock(this);
    // The script enters the list after its first step, so during that step findScript, killScript
    // and killGroup do not find it. One that ends in that step is still listed until
    // dropEndedTasks runs.
    mRunning.push_back(script);
    return script;
}

void sHud::killGroup(uint8_t groupKey) {
    Vx::cScopedLock lock(this);
    // The predicate also does the killing: erase_if calls it exactly once per script, and both
    // kill and removal happen under one lock, so no other thread finds a killed script still
    // listed.
    std::erase_if(mRunning, [groupKey](tScriptCmdHud* script) {
        if (script->getGroupKey() != groupKey) return false;
        script->kill();
        return true;
    });
    // The script group key is also the framework's list number: key 2 kills the guide cursor
    // scripts and clears list 2. Our lock is still held here, which keeps the lock order.
    if (Vx::sHud* hud = Vx::sHud::get()) hud->clearList(groupKey);
}

bool sHud::killScript(int32_t taskId) {
    Vx::cScopedLock lock(this);
    const auto it = std::find_if(mRunning.begin(), mRunning.end(), [taskId](const tScriptCmdHud* script) {
        return script->getTaskId() == taskId;
    });
    if (it == mRunning.end()) return false;
    // The pointer is copied out first because erase invalidates the iterator.
    tScriptCmdHud* script = *it;
    mRunning.erase(it);
    script->kill();
    return true;
}

bool sHud::withRunningScript(int32_t taskId, const std::function<void(tScriptCmdHud&)>& fn) const {
    Vx::cScopedLock lock(this);
    for (tScriptCmdHud* script : mRunning) {
        if (script->getTaskId() != taskId) continue;
        // The lock is held while fn runs, so another thread cannot drop the script meanwhile, but
        // it also waits for fn to finish. The loop is left right after the call and does not go on
        // over a list that fn may have changed.
        fn(*script);
        return true;
    }
    return false;
}

tScriptCmdHud* sHud::spawnGuideCursor(const Vx::Vec3& position, GuideCursorCallback callback,
                                      Vx::cHudGroup*& group) {
    // Cleared first, so that a failed spawn leaves the caller with null and not an old group.
    group = nullptr;
    SPAWN_ARGS_T args;
    args.mFloats = {position.x, position.y, position.z};
    // runNow has to be true: the script's first step opens the group that findOpenedGroup looks
    // for on the next lines.
    tScriptCmdHud* script =
        spawnInternal(Vx::hashString(kGuideCursorScript), &args, kGuideCursorGroupKey, true);
    if (!script) return nullptr;
    group = script->findOpenedGroup(Vx::hashString(kGuideCursorLayout));
    if (group && callback) {
        if (cHudGuideCursor* cursor = cHudGuideCursor::fromGroup(*group))
            cursor->setCallback(std::move(callback));
    }
    return script;
}

tScriptCmdHud* sHud::createGuideCursor(const Vx::Vec3& position, GuideCursorCallback callback,
                                       const std::string& csvPath, const std::string& code) {
    Vx::cHudGroup* group = nullptr;
    tScriptCmdHud* script = spawnGuideCursor(position, std::move(callback), group);
    if (group && !csvPath.empty() && !code.empty()) {
        // The cast gives null when the widget is missing or is not a font widget, and the text is
        // then left as it is.
        if (auto* text = dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text")))
            text->setTextFromCsv(csvPath, code);
    }
    return script;
}

tScriptCmdHud* sHud::findScript(const std::string& name) const {
    Vx::cScopedLock lock(this);
    for (tScriptCmdHud* script : mRunning) {
        // The name has to include the extension. With several instances running, the one listed
        // earliest is returned.
        if (fileNameOf(script->getScriptPath()) == name) return script;
    }
    return nullptr;
}

size_t sHud::getRunningCount() const {
    Vx::cScopedLock lock(this);
    // Scripts that are dying count too until dropEndedTasks has run.
    return mRunning.size();
}

void sHud::dropEndedTasks() {
    Vx::cScopedLock lock(this);
    // The comparison relies on the dying and dead states having the highest values. It reads
    // through the bare pointers, so it has to run before the scheduler frees a dead task.
    std::erase_if(mRunning,
                  [](const tScriptCmdHud* script) { return script->getState() >= Vx::Task::STATE_DYING; });
}

void sHud::updatePlaneSelectors() {
    Vx::cScopedLock lock(this);
    // Each update runs inside erase_if with the lock held, so a selector must not add or remove
    // selectors from its update: that would change the vector being walked.
    std::erase_if(mPlaneSelectors,
                  [](const std::unique_ptr<iHudPlaneSelector>& selector) { return !selector->update(); });
}

void sHud::sortPriorities() {
    Vx::cScopedLock lock(this);
    if (mPrioritySort) mPrioritySort->apply();
}

void sHud::addPlaneSelector(std::unique_ptr<iHudPlaneSelector> selector) {
    if (!selector) return;
    Vx::cScopedLock lock(this);
    mPlaneSelectors.push_back(std::move(selector));
}

iHudPlaneSelector* sHud::findPlaneSelector(int32_t id) const {
    Vx::cScopedLock lock(this);
    for (const auto& selector : mPlaneSelectors) {
        if (selector->getId() == id) return selector.get();
    }
    return nullptr;
}

void sHud::removePlaneSelector(int32_t id) {
    Vx::cScopedLock lock(this);
    const auto it =
        std::find_if(mPlaneSelectors.begin(), mPlaneSelectors.end(),
                     [id](const std::unique_ptr<iHudPlaneSelector>& s) { return s->getId() == id; });
    if (it != mPlaneSelectors.end()) mPlaneSelectors.erase(it);
}

size_t sHud::getPlaneSelectorCount() const {
    Vx::cScopedLock lock(this);
    return mPlaneSelectors.size();
}

Vx::cHudPrioritySort* sHud::getPrioritySort(uint8_t index) const {
    // There is a single slot; other indices give null.
    return index == 0 ? mPrioritySort.get() : nullptr;
}

void sHud::setPrioritySort(std::unique_ptr<Vx::cHudPrioritySort> sort) {
    Vx::cScopedLock lock(this);
    // The assignment deletes the previous sort under the lock that sortPriorities also takes, so a
    // sort is not deleted while it is being applied there.
    mPrioritySort = std::move(sort);
}

void sHud::addWorldMapGroup(const Vx::cHudGroup& group) {
    Vx::cScopedLock lock(this);
    // Ids are stored, not pointers, so an entry can outlive its group. Adding a group twice lists
    // it twice.
    mGroupLists[Vx::hashString("WorldMap")].push_back(group.getId());
}

void sHud::clearGroupList(uint32_t nameHash) {
    Vx::cScopedLock lock(this);
    mGroupLists.erase(nameHash);
}

const std::vector<int32_t>& sHud::getGroupList(uint32_t nameHash) const {
    // A static empty list lets an unknown name return a valid reference. For a known name the
    // reference is to the live list, so do not keep it across clearGroupList for that name.
    static const std::vector<int32_t> kNone;
    const auto it = mGroupLists.find(nameHash);
    return it == mGroupLists.end() ? kNone : it->second;
}

bool sHud::isHidden(uint32_t mask) {
    // Outside an sAction game the cast gives null and nothing is hidden.
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    if (!action) return false;
    const uint32_t state = action->mScene.mSceneFlags;
    const uint32_t mode = action->mDemo.mFlags;
    // Stays 0 without a current stage, so the stage conditions then do not hide anything.
    uint32_t stage = 0;
    if (const sBg* bg = sBg::get()) {
        if (const tBg* current = bg->getCurrentTask()) stage = current->getDatabase().mStageFlags;
    }
    // Bit 0 must be set and bit 4 clear: flags 0x01 count as a demo, 0x11 do not.
    const bool demo = (mode & 0x11u) == 1u;
    if ((mask & HIDE_GAUGE) && ((state & 0x80u) || demo || (stage & cBgDatabase::FLAG_HIDE_GAUGE)))
        return true;
    if ((mask & HIDE_GAUGE_HP) && (stage & cBgDatabase::FLAG_HIDE_GAUGE_HP)) return true;
    if ((mask & HIDE_TIME) && ((state & 0x100u) || (stage & cBgDatabase::FLAG_TIME_DISABLE))) return true;
    // The pause menu is open (bit 6) and bit 19 is clear.
    if ((mask & (HIDE_PAUSE | HIDE_GAUGE)) && (state & 0x80040u) == 0x40u) return true;
    if ((mask & HIDE_DEMO) && demo) return true;
    if ((mask & HIDE_SCENE) && (state & 0x400000u)) return true;
    return false;
}

std::string sHud::getFontArchiveName(uint8_t textLanguage) {
    // Values from 5 up fall back to index 1, so 5 gives "FontEn.arc" while 0 gives "FontJp.arc".
    const uint8_t index = textLanguage < kFontArchiveCount ? textLanguage : 1;
    return std::string("Font") + kFontSuffixes[index] + ".arc";
}

void sHud::loadFontArchive() {
    Vx::sFile* file = Vx::sFile::get();
    if (!file) return;
    const Vx::sConfig* config = Vx::sConfig::get();
    const std::string current =
        getFontArchiveName(config ? config->getTableLanguage() : Vx::sConfig::kLanguageEnglish);
    for (uint8_t language = 0; language < kFontArchiveCount; ++language) {
        const std::string name = getFontArchiveName(language);
        // Names are compared, not language numbers: language 5 uses "FontEn.arc", and by number it
        // would match none of 0-4, so the archive in use would be released.
        if (name == current) {
            // The check lets the refresh hook call this repeatedly without requesting the same
            // archive again.
            if (!file->isRegistered(name)) file->read(Vx::cPath(name));
        } else if (file->isRegistered(name)) {
            file->releaseByPath(name);
        }
    }
}

bool sHud::overlapsBalloon(const Vx::Vec3& min, const Vx::Vec3& max,
                           const std::vector<Vx::tHudBase*>* widgets) {
    if (const Vx::sHud* hud = Vx::sHud::get()) {
        const auto& groups = hud->getGroups(2);
        if (!groups.empty()) {
            for (const Vx::tHudBase* widget : groups.front()->copyWidgets()) {
                // Dying widgets and those of other types do not count as balloons.
                if (widget->getState() >= Vx::Task::STATE_DYING ||
                    std::string_view(widget->typeName()) != "Fukidashi")
                    continue;
                Vx::Vec3 bMin, bMax;
                widget->calcBounds(&bMin, &bMax);
                // y grows downwards, so the top edge is moved by subtracting: a top at 100 becomes
                // 68, and a box ending at y 70 now reaches it.
                bMin.y -= kBalloonTop;
                if (boxesOverlap(min, max, bMin, bMax)) return true;
            }
        }
    }
    if (widgets) {
        // The caller's widgets are tested with their plain bounds, whatever their type or state;
        // null entries are skipped.
        for (const Vx::tHudBase* widget : *widgets) {
            if (!widget) continue;
            Vx::Vec3 bMin, bMax;
            widget->calcBounds(&bMin, &bMax);
            if (boxesOverlap(min, max, bMin, bMax)) return true;
        }
    }
    return false;
}

Vx::tHudBase* sHud::createHudCb(Vx::iHudCreator& creator) {
    // The names are hashed once, on the first call, and then compared with the creator's class
    // hash.
    static const uint32_t kClock = Vx::hashString("Clock");
    static const uint32_t kClockSky = Vx::hashString("ClockSky");
    static const uint32_t kFukidashi = Vx::hashString("Fukidashi");
    static const uint32_t kInputWaitIcon = Vx::hashString("InputWaitIcon");
    if (creator.mClassHash == kClock) return new tHudClock;
    if (creator.mClassHash == kClockSky) return new tHudClockSky;
    if (creator.mClassHash == kFukidashi) return new tHudFukidashi;
    if (creator.mClassHash == kInputWaitIcon) return new tHudInputWaitIcon;
    return nullptr;
}

int32_t sHud::findIcon(uint32_t codeHash) const {
    const auto it = mIcons.find(codeHash);
    // An unknown code gives 0, so 0 has to be read as "no icon" and not as a texture id.
    return it == mIcons.end() ? 0 : it->second;
}
