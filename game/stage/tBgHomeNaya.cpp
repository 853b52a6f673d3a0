/*
 * Runs the barn stage, turning the state of the paddy's farming steps into what the barn shows.
 * Loading builds the seedling box and looks up the work objects by name; starting hands the box to
 * the scheduler and spawns the guide cursor, whose callback comes back into the stage. The frame
 * update then reads the paddy afresh and sets stage flags, object visibility and the meshes of the
 * rice stacks. The archive functions work on a table kept by sBg, so its loaded marks are shared
 * beyond one barn. Killing the stage ends the box, the cursor script and the archives still marked
 * as loaded.
 */
#include "stage/tBgHomeNaya.h"

#include <algorithm>
#include <cstdio>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "farming/cSoilworkDakkoku.h"
#include "farming/cSpecTanbo.h"
#include "farming/iSoilwork.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "items/cSpecDb.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

constexpr uint8_t kWeaponCategory = 3;
constexpr const char* kBroom = "Takebouki_2H";
// The step number that the hulled rice and its tools carry in kWorkObjects; updateGuideCursor
// compares against it.
constexpr uint8_t kHullingStep = 10;

// Gives null when there is no game state, so callers test the result before reading steps from it.
const cSpecTanbo* currentPaddy() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// Whether any open step of the paddy is still being started or worked (state 0 or 1).
bool isStepUnderWay(const cSpecTanbo& paddy) {
    // getSoilwork can give null for a step, so the pointer is tested before its state. One match
    // settles the answer.
    for (uint8_t type = 0; type < iSoilwork::TYPE_COUNT; ++type) {
        const iSoilwork* step = paddy.getSoilwork(type);
        if (step && step->mState <= 1) return true;
    }
    return false;
}

bool hullingBegun(const cSpecTanbo& paddy) {
    return paddy.mSuishaBeginTime >= iSoilwork::kNoBeginTime;
}

}  // namespace

tBgHomeNaya::tBgHomeNaya(cBgDatabase& database) : tBgHome(database) {}

tBgHomeNaya::~tBgHomeNaya() = default;

// --- load and start ---

bool tBgHomeNaya::load() {
    tBgDungeon::load();
    mpSeedlingBoxHeld = std::make_unique<tTanbo>(tTanbo::KIND_SEEDLING_BOX);
    mpSeedlingBox = mpSeedlingBoxHeld.get();
    mpSeedlingBox->mPosition = kSeedlingBoxPosition;
    // The box keeps its angles in degrees; the factor is pi / 180, so 90 becomes about 1.5708. The
    // third angle is fixed at zero.
    const Vx::Vec3 angles(mpSeedlingBox->mRotation[0] * 0.017453292f,
                          mpSeedlingBox->mRotation[1] * 0.017453292f, 0.0f);
    // The rotation fills the whole matrix, so the translation row has to be written after it.
    mpSeedlingBox->mWorld = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(angles));
    mpSeedlingBox->mWorld.r3 =
        Vx::Vec4(kSeedlingBoxPosition.x, kSeedlingBoxPosition.y, kSeedlingBoxPosition.z, 1.0f);
    mpSeedlingBox->readParamJson(getDatabase().getDefinePath());

    // A slot whose name is not found in the stage stays null, and the later users of the table
    // skip it.
    mWorkObjects.fill(nullptr);
    for (const std::unique_ptr<iBgObject>& object : getObjects()) {
        for (size_t slot = 0; slot < kWorkObjectCount; ++slot) {
            // A name that several objects carry keeps the last of them.
            if (object->getNameHash() == Vx::hashString(kWorkObjects[slot].mName))
                mWorkObjects[slot] = object.get();
        }
    }

    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* broom = db ? db->getDatabase(kWeaponCategory, Vx::hashString(kBroom), true) : nullptr;
    // A negative index means the broom is not among the items. Without an item database the flag
    // is set as well. This class works it out during load and does not refresh it in the frame
    // update.
    setBgFlag(Vx::hashString("NoTakebouki"), !db || db->findItemIndex(broom) < 0);

    // The order of these two pushes matters, because the callbacks are addressed by position:
    // showing comes first, hiding second.
    getCallbacks().push_back([this](void*) { showForSecondCamera(); });
    getCallbacks().push_back([this](void*) { hideFromSecondCamera(); });
    return true;
}

void tBgHomeNaya::start() {
    tBgHome::start();
    Vx::sTask* tasks = Vx::sTask::get();
    // Ownership is given up only after the scheduler has accepted the box. If the add fails, the
    // stage still owns it and kill deletes it.
    if (tasks && mpSeedlingBoxHeld && tasks->add(mpSeedlingBoxHeld.get(), kTaskList))
        mpSeedlingBoxHeld.release();
    if (::sHud* hud = ::sHud::get()) {
        Vx::cHudGroup* group = nullptr;
        // The callback captures this stage, so the script must not outlive it; the task id is kept
        // for kill to end it. An id of 0 stands for no script. The callback's result of 1 hides
        // the cursor.
        tScriptCmdHud* cursor = hud->spawnGuideCursor(
            kGuideCursorPosition,
            [this](cHudGuideCursor& guide) -> uint8_t {
                return updateGuideCursor(guide.getGroupId()) ? 1 : 0;
            },
            group);
        mGuideScript = cursor ? cursor->getTaskId() : 0;
    }
}

// --- the frame ---

void tBgHomeNaya::updateA() {
    tBgHome::updateA();
    const cSpecTanbo* paddy = currentPaddy();
    // Without a paddy the flags, objects and stacks keep what they last showed.
    if (!paddy) return;
    const iSoilwork* selection = paddy->getSoilwork(iSoilwork::TYPE_SENBETSU);
    // Set while the step exists and is not finished, whichever step is the current one.
    setBgFlag(Vx::hashString("TaneSenbetsu"), selection && selection->mState != iSoilwork::kStateFinished);
    setBgFlag(Vx::hashString("IkubyoBako"), paddy->getCurrentSoilwork() == iSoilwork::TYPE_IKUBYO);
    // While a step is being worked its objects stay as they are.
    if (!isStepUnderWay(*paddy)) updateWorkObjects();
    // Outside the check above, so the stacks follow the rice count even while a step is being
    // worked.
    updateRiceStacks();
}

// Narrows one condition per table row, from step to tool to form, then compares it with
// mShownWhen. For example, Bg_Senbakoki (step 9, form 7, tool 7, shown when 0) is hidden while
// step 9 is unfinished with tool 7 and the player is in form 7; in other cases it is shown.
void tBgHomeNaya::updateWorkObjects() {
    const cSpecTanbo* paddy = currentPaddy();
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    for (size_t slot = 0; slot < kWorkObjectCount; ++slot) {
        iBgObject* object = mWorkObjects[slot];
        if (!object) continue;
        const WORK_OBJECT_T& rule = kWorkObjects[slot];
        const iSoilwork* step = paddy ? paddy->getSoilwork(rule.mStep) : nullptr;
        bool available = step && step->mState != iSoilwork::kStateFinished;
        if (available && rule.mTool != kAnyTool) available = step->mTool == rule.mTool;
        // Only the low four bits of the player mode are compared, so a mode of 0x27 counts as form
        // 7.
        if (available && rule.mForm != kAnyForm)
            available = player && (player->mPlayerMode & 0x0F) == rule.mForm;
        // Rows open to any form still need a player to be present.
        if (available && rule.mForm == kAnyForm) available = player != nullptr;
        // The hulled rice leaves the barn once the water wheel has started on it.
        if (available && (slot == 6 || slot == 7)) available = !hullingBegun(*paddy);
        // Both bits are cleared when showing, since an earlier frame may have set either one,
        // depending on the object's event.
        if (available == (rule.mShownWhen != 0)) {
            object->clearState(iBgObject::STATE_FORCED_OFF | iBgObject::STATE_HIDDEN);
        } else {
            // An object whose event still has work to do stays active, only unseen.
            const bool keepsEvent = object->mpEventObject && !object->mpEventObject->mComponents.empty();
            object->setState(keepsEvent ? iBgObject::STATE_HIDDEN : iBgObject::STATE_FORCED_OFF);
        }
    }
}

// Integer division plus one: 1 to 24 give 1 stack, 25 gives 2, and 475 gives 19 + 1 = 20. Larger
// amounts stay at 20. The limit is applied before narrowing to eight bits, as 65535 would
// otherwise yield 2622.
uint8_t tBgHomeNaya::calcRiceStacks(uint16_t amount) {
    if (amount == 0) return 0;
    return static_cast<uint8_t>(std::min<uint32_t>(amount / kRicePerStack + 1u, kRiceStackCount));
}

void tBgHomeNaya::updateRiceStacks() {
    const cSpecTanbo* paddy = currentPaddy();
    const auto* threshing =
        paddy ? dynamic_cast<const cSoilworkDakkoku*>(paddy->getSoilwork(iSoilwork::TYPE_DAKKOKU)) : nullptr;
    const uint8_t count = threshing ? calcRiceStacks(threshing->mIneCount) : 0;
    // The mesh work below runs only when the count differs from the one last shown.
    if (count == mShownRiceStacks) return;
    auto* stacks = dynamic_cast<cBgObjectModel*>(mWorkObjects[kRiceStackSlot]);
    const cBgModel* stageModel = findModelByName(kRiceStackModel);
    const Vx::cModel* model = stageModel ? stageModel->getModel() : nullptr;
    // The object takes its mesh states in its first update; the count is shown once it has them.
    if (!stacks || stacks->mMeshStates.empty() || !model || !model->getModelData()) return;
    stacks->mModelFlags |= cBgObjectModel::FLAG_MESH;
    stacks->markDrawChanged();
    char name[32];
    // Stack numbers start at 1 and are padded to two digits, as in Ineyama_01 and IneyamaBase_01.
    // The longest name has 14 characters and fits the buffer.
    for (uint8_t i = 1; i <= kRiceStackCount; ++i) {
        for (const char* prefix : {"Ineyama_", "IneyamaBase_"}) {
            std::snprintf(name, sizeof(name), "%s%02d", prefix, i);
            const int32_t mesh = model->getModelData()->findMesh(name);
            // A mesh the model lacks, or one without a matching state entry, is passed over and
            // the remaining stacks are still set.
            if (mesh < 0 || static_cast<size_t>(mesh) >= stacks->mMeshStates.size()) continue;
            uint32_t& flags = stacks->mMeshStates[static_cast<size_t>(mesh)].mFlags;
            // Bit 0 hides a mesh. With a count of 3, stacks 1 to 3 have it cleared and 4 to 20
            // have it set.
            flags = i <= count ? (flags & ~1u) : (flags | 1u);
        }
    }
    // Stored only after the meshes are written. The early return above leaves the old count, so
    // the next frame tries again.
    mShownRiceStacks = count;
}

bool tBgHomeNaya::updateGuideCursor(int32_t group) {
    const cSpecTanbo* paddy = currentPaddy();
    if (!paddy) return true;
    uint8_t ch = kNoGuide;
    // The list order is the priority: the first step that exists gives the cursor its title.
    // Hulling is passed over once the water wheel has begun.
    for (uint8_t type : {iSoilwork::TYPE_SENBETSU, iSoilwork::TYPE_DAKKOKU, iSoilwork::TYPE_MOMISURI}) {
        if (!paddy->getSoilwork(type)) continue;
        if (type == kHullingStep && hullingBegun(*paddy)) continue;
        ch = type;
        break;
    }
    Vx::sHud* hud = Vx::sHud::get();
    const Vx::cHudGroup* cursor = hud ? hud->findGroup(group) : nullptr;
    auto* font = cursor ? dynamic_cast<Vx::tHudFont*>(cursor->findHudByName("Text")) : nullptr;
    // The text is looked up when the font is still empty or the current step differs from the
    // previous one, not on each frame.
    if (font && ch != kNoGuide &&
        (font->getText().empty() || paddy->getCurrentSoilwork() != paddy->getPrevSoilwork())) {
        // The last branch can only mean hulling, because kNoGuide was ruled out above and the loop
        // picks from three steps.
        const char* code = ch == iSoilwork::TYPE_SENBETSU  ? "Soilwork_Senbetsu"
                           : ch == iSoilwork::TYPE_DAKKOKU ? "Soilwork_Dakkoku"
                                                           : "Soilwork_Momisuri";
        font->setText(Vx::cResourceCsv::getResourceText(kGuideText, code));
    }
    return ch == kNoGuide || isStepUnderWay(*paddy);
}

uint32_t tBgHomeNaya::getCameraMask() const {
    // The value 3 has bits 0 and 1 set. While the second camera is off, the base class decides the
    // mask.
    return mbSecondCamera ? kSecondCameraMask : tBgHome::getCameraMask();
}

// --- barn works ---

void tBgHomeNaya::readResource(const std::string& name) {
    auto& table = sBg::getResourceExTable();
    const auto found = table.find(name);
    if (found == table.end()) {
        VX_WARNING("tBgHomeNaya::readResource : Not found (%s)", name.c_str());
        return;
    }
    // The mark keeps repeated requests from reading the archive again, so one release balances one
    // read.
    if (found->second.mbLoaded) return;
    if (Vx::sFile* files = Vx::sFile::get()) files->read(Vx::cPath(found->second.mArchivePath));
    found->second.mbLoaded = 1;
}

void tBgHomeNaya::freeResource(const std::string& name) {
    auto& table = sBg::getResourceExTable();
    const auto found = table.find(name);
    if (found == table.end()) {
        VX_WARNING("tBgHomeNaya::freeResource : Not found (%s)", name.c_str());
        return;
    }
    if (!found->second.mbLoaded) return;
    if (Vx::sFile* files = Vx::sFile::get()) files->releaseByPath(found->second.mArchivePath);
    found->second.mbLoaded = 0;
}

// --- kill ---

void tBgHomeNaya::kill() {
    tBgHome::kill();
    // Works in both ownership cases. A queued box is left to the scheduler and the reset below
    // finds nothing to delete; a box that was never queued is deleted by it.
    if (mpSeedlingBox) mpSeedlingBox->kill();
    mpSeedlingBox = nullptr;
    mpSeedlingBoxHeld.reset();
    // The table outlives this stage, so the marks are cleared here; otherwise the next barn would
    // take the archives for loaded and skip reading them.
    for (auto& [name, work] : sBg::getResourceExTable()) {
        if (!work.mbLoaded) continue;
        if (Vx::sFile* files = Vx::sFile::get()) files->releaseByPath(work.mArchivePath);
        work.mbLoaded = 0;
    }
    if (Vx::sCamera* cameras = Vx::sCamera::get()) {
        if (Vx::tCamera* second = cameras->findById(kSecondCameraId)) second->kill();
    }
    // The cursor's script goes with the barn.
    if (mGuideScript != 0) {
        if (::sHud* hud = ::sHud::get()) hud->killScript(mGuideScript);
        // Zeroing the id keeps a second kill from ending a script that is no longer this stage's.
        mGuideScript = 0;
    }
}
