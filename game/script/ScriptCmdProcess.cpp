// Command group 32: the running in-game process. Its random draws, the stage it loads and the
// area it is asked to enter, the game clock (hit stop, time stop, focus, game speed), the scene
// flag word and the two area times, item drops, a scripted look of the post filters, physics
// pieces, the floating damage and buff numbers, catchable objects and the end credits.
//
// Without an in-game process every command only moves past its operands and inline data; the
// random draws fall back to the global pool and the damage numbers show without the scene test.
// Characters, catchable objects and widgets named by operands are compared with what lives now
// before they are followed: any other handle does nothing.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/sItemObject.h"
#include "combat/sPhysics.h"
#include "combat/tCatchableObject.h"
#include "combat/tItemObject.h"
#include "combat/tPhysicsObject.h"
#include "file/sResource.h"
#include "flow/cEndroll.h"
#include "flow/sAction.h"
#include "graphics/cColorGradient.h"
#include "graphics/cToneMap.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "hud/HudScriptArgs.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "particle/sEffect.h"
#include "script/ScriptCmdGroups.h"
#include "script/iVirtualValue.h"
#include "script/tScriptCmd.h"
#include "stage/cBgScene.h"
#include "stage/RCBSRowLight.h"
#include "stage/cResourceCsvBgScene.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "stage/tBgHome.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// Bit 9 of the scene flag word. showNumber tests it before it spawns a number, and scripts can
// switch it with commands 26 and 27, so the same bit must not be given a second meaning there.
constexpr uint32_t kNoNumbersFlag = 0x200;
constexpr uint8_t kNumberHudList = 2;
constexpr const char* kDamageScript = "Script/hud/Damage.vxs";
constexpr const char* kDamageBuffScript = "Script/hud/DamageBuff.vxs";
constexpr const char* kGameText = "Text/Game.csvtxt";
// Placeholder inside the "BattleHud_Buff" and "BattleHud_Debuff" texts; buffText puts the
// looked-up name in its place, so the spelling here has to match the text table exactly.
constexpr const char* kParameterMark = "~Parameter~";
constexpr const char* kGradientLut = "Texture/System/Sys_ColorGradientLUT.zktex";
// The two slots index the effect system's filter ids and are resolved by effectFilter.
// startFilterLook and endFilterLook have to use the same slots, or values saved from one filter
// would be written back to another.
constexpr uint32_t kToneMapSlot = 2;
constexpr uint32_t kGradientSlot = 5;
// Command 32 accepts categories 0 to 8; the check comes before the index reaches the item
// database.
constexpr uint8_t kItemCategories = 9;
// The filter look's record: a mask and seven floats.
constexpr size_t kFilterRecordBytes = 32;
// The physics piece record.
constexpr size_t kPieceRecordBytes = 46;

// Takes the bits as they are and does not convert the number: the word 0x3F800000 becomes 1.0f.
// Inline words and record words that hold floats have to pass through here, whereas a plain cast
// would treat them as integers.
float floatOf(uint32_t word) {
    return std::bit_cast<float>(word);
}

// Three 32-bit floats at a script address; zeros for a refused one.
Vx::Vec3 vec3At(tScript* script, uint64_t address) {
    // The zero fill matters because the result of readBytes is not looked at: what a refused read
    // leaves here is what the caller gets.
    float v[3] = {};
    script->readBytes(address, v, sizeof(v));
    return {v[0], v[1], v[2]};
}

// The handle is a raw address from the script. It is handed on as an untyped pointer for the
// liveness test, and becomes a tCharacter only once the test has passed. Null comes back for an
// unknown handle and also while there is no character system, so callers have to test the result.
tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<tCharacter>(handle);
}

// A catchable object the current stage still lists.
tCatchableObject* liveCatchable(uint64_t handle) {
    const sBg* stages = sBg::get();
    // The cast gives null both for no current stage and for a stage of another type, so outside a
    // tBgHome no handle can match.
    auto* home = dynamic_cast<tBgHome*>(stages ? stages->getCurrentTask() : nullptr);
    if (!home || handle == 0) return nullptr;
    // The comparison is by address, and the pointer returned is the one from the stage's list. The
    // script's number itself is never dereferenced.
    for (tCatchableObject* object : home->getCatchables()) {
        if (addressOf(object) == handle) return object;
    }
    return nullptr;
}

// --- the game speed

void easeSpeed(cGameTime& clock, int32_t frames, float target) {
    // Zero or negative lengths skip the easing and set the target at once, so the easing below
    // runs over at least one frame.
    if (frames < 1) {
        clock.mSpeed.setValue(target);
        return;
    }
    // Starting from the current value means a change requested halfway through an earlier one goes
    // on from the speed reached so far and does not jump.
    clock.mSpeed.playFromCurrent(Vx::iEasing::Normal, static_cast<float>(frames), Vx::iEasing::Linear, 0.0f, target,
                                 false);
}

// --- the scripted filter look

Vx::iFilter* effectFilter(uint32_t slot) {
    // Goes from slot to filter id to filter, where id 0 stands for an empty slot. The lookup is
    // repeated on each call and no pointer is kept between the start and the end of a look, so the
    // result may be null at either time and has to be tested.
    const sEffect* effects = sEffect::get();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!effects || !renderer) return nullptr;
    const int32_t id = effects->getFilterId(slot);
    return id != 0 ? renderer->findFilter(id) : nullptr;
}

// Saves the present filter state in the action's backup and then writes the scripted values over
// it. The record is the mask in bytes 0-3 followed by seven floats in bytes 4-31, and the caller
// must have checked all 32 bytes. The backup has room for a single look and is replaced on each
// start, so a start has to be paired with endFilterLook before the next one.
void startFilterLook(sAction& action, const uint8_t* bytes) {
    uint32_t mask = 0;
    float values[7];
    // Copying with memcpy avoids any demand on the alignment of the record inside the script's
    // data.
    std::memcpy(&mask, bytes, sizeof(mask));
    std::memcpy(values, bytes + 4, sizeof(values));
    sAction::FILTER_BACKUP_T& backup = action.mFilterBackup;
    // Clears the mask of an earlier look first, since the loop below only adds bits to it.
    backup = {};
    for (uint32_t i = 0; i < sEffect::kFilterSlots; ++i) {
        // Bit i of the mask asks for slot i to be switched off: a mask of 0x5 addresses slots 0
        // and 2 and leaves the others alone.
        if (!(mask & (1u << i))) continue;
        Vx::iFilter* filter = effectFilter(i);
        // Only a filter that was on is switched off and noted. One that was already off gets no
        // bit in the backup, so endFilterLook will not turn it on by mistake.
        if (filter && filter->isEnabled()) {
            filter->setEnabled(false);
            backup.mDisabledMask |= 1u << i;
        }
    }
    // The cast is null for an empty slot and for a filter of another type; the tone values are
    // then neither saved nor changed. Within the block the saving has to come before the
    // assignments, because both touch the same fields.
    if (auto* tone = dynamic_cast<Vx::cToneMap*>(effectFilter(kToneMapSlot))) {
        Vx::cBloom& bloom = tone->getBloom();
        backup.mToneExposure = tone->mExposure;
        backup.mBloomExposure = bloom.mExposure;
        backup.mSaturationAdd = bloom.mSaturationAdd;
        backup.mBlendDensity[0] = bloom.BlendDensity.mMin;
        backup.mBlendDensity[1] = bloom.BlendDensity.mMax;
        backup.mContrast = bloom.mContrast;
        backup.mPower = bloom.mPower;
        tone->mExposure = values[0];
        bloom.mExposure = values[1];
        bloom.mSaturationAdd = values[2];
        bloom.BlendDensity.mMin = values[3];
        bloom.BlendDensity.mMax = values[4];
        bloom.mContrast = values[5];
        bloom.mPower = values[6];
        // This switch is not part of the backup: it stays 0 while the look is up, and
        // endFilterLook sets it to 1.
        tone->mbApplyModifiers = 0;
    }
    if (auto* gradient = dynamic_cast<Vx::cColorGradient*>(effectFilter(kGradientSlot))) {
        backup.mGradient[0] = gradient->mGradientA;
        backup.mGradient[1] = gradient->mGradientB;
        // The backup array holds integers, so the blend is stored as its bit pattern;
        // endFilterLook turns the same bits back into a float without any rounding.
        backup.mGradient[2] = std::bit_cast<uint32_t>(gradient->mBlend);
        // Only the first gradient and the blend are replaced. The second gradient keeps its value
        // during the look, yet it is saved and written back with the rest.
        gradient->mGradientA = Vx::sTexture::nameToId(kGradientLut);
        gradient->mBlend = 0.0f;
    }
}

// Counterpart of startFilterLook: it switches the noted filters on again and writes the saved
// values back. A value added to one of the two functions needs its line in the other and a field
// in the backup. Filters are looked up anew, and one that can't be found is passed over.
void endFilterLook(sAction& action) {
    const sAction::FILTER_BACKUP_T& backup = action.mFilterBackup;
    for (uint32_t i = 0; i < sEffect::kFilterSlots; ++i) {
        // The bits come from the backup and not from the script's mask, so only filters that the
        // look itself switched off are turned on.
        if (!(backup.mDisabledMask & (1u << i))) continue;
        if (Vx::iFilter* filter = effectFilter(i)) filter->setEnabled(true);
    }
    if (auto* tone = dynamic_cast<Vx::cToneMap*>(effectFilter(kToneMapSlot))) {
        Vx::cBloom& bloom = tone->getBloom();
        tone->mExposure = backup.mToneExposure;
        bloom.mExposure = backup.mBloomExposure;
        bloom.mSaturationAdd = backup.mSaturationAdd;
        bloom.BlendDensity.mMin = backup.mBlendDensity[0];
        bloom.BlendDensity.mMax = backup.mBlendDensity[1];
        bloom.mContrast = backup.mContrast;
        bloom.mPower = backup.mPower;
        tone->mbApplyModifiers = 1;
    }
    if (auto* gradient = dynamic_cast<Vx::cColorGradient*>(effectFilter(kGradientSlot))) {
        gradient->mGradientA = backup.mGradient[0];
        gradient->mGradientB = backup.mGradient[1];
        gradient->mBlend = std::bit_cast<float>(backup.mGradient[2]);
    }
}

// --- physics pieces

PHYSICS_SPAWN_T* spawnBlock(tScript* script) {
    // Commands 36, 37 and 38 reach the piece block through this function. The block belongs to a
    // virtual value of the script, which only a tScriptCmd can provide; for another kind of script
    // the result is null and the three commands do nothing beyond passing their operands.
    auto* owner = dynamic_cast<tScriptCmd*>(script);
    auto* value = owner ? dynamic_cast<cVV_PhysicsObjectSpawn*>(
                              owner->createVirtualValue(iVirtualValue::TYPE_PHYSICS_OBJECT_SPAWN))
                        : nullptr;
    return value ? &value->mPiece : nullptr;
}

// Command 36: the block back to its defaults, then the record's words 0-3, a count drawn in the
// range of the two 16-bit values at bytes 16-19, the six floats of words 5-10, the 16-bit value
// at bytes 44-45, and the position.
void fillPieceBlock(PHYSICS_SPAWN_T& block, const uint8_t* bytes, const Vx::Vec3& position) {
    // The reset also clears mSpin, which the record does not contain. Command 37 therefore has to
    // run after command 36; in the other order its vector would be lost.
    block = PHYSICS_SPAWN_T{};
    std::memcpy(block.mWords, bytes, sizeof(block.mWords));
    uint16_t count[2];
    std::memcpy(count, bytes + 16, sizeof(count));
    // The draw is cut to eight bits, so the count lies between 0 and 255. It is made here, once
    // per filling, and not when the pieces are spawned.
    block.mRandomByte = static_cast<uint8_t>(Vx::randomInt(count[0], count[1]));
    std::memcpy(block.mPairs, bytes + 20, sizeof(block.mPairs));
    // These last two bytes end the record: 16 for the words, 4 for the count range, 24 for the six
    // floats and 2 here make the 46 bytes that command 36 asks for.
    std::memcpy(&block.mExtra, bytes + 44, sizeof(block.mExtra));
    block.mPosition = position;
}

// The block as the physics objects' spawn request: half extents (words 0-2), mass (word 3), the
// drawn count, the scatter radius, impulse and spin ranges, the fade start, the position as the
// centre, and the last vector as the scatter box (a zero vector keeps the sphere scatter).
tPhysicsObject::SPAWN_T makeSpawnRequest(const PHYSICS_SPAWN_T& block) {
    // Starts from a default request, and fields not assigned below keep their defaults.
    tPhysicsObject::SPAWN_T request;
    request.mHalfExtents = {floatOf(block.mWords[0]), floatOf(block.mWords[1]), floatOf(block.mWords[2])};
    request.mMass = floatOf(block.mWords[3]);
    request.mCount = block.mRandomByte;
    request.mScatterRadius = {block.mPairs[0], block.mPairs[1]};
    request.mImpulse = {block.mPairs[2], block.mPairs[3]};
    request.mSpin = {block.mPairs[4], block.mPairs[5]};
    request.mFadeStart = block.mExtra;
    // Only the translation row is replaced, and its w is taken from the default matrix, so the
    // other rows stay as constructed.
    request.mMatrix.r3 = {block.mPosition.x, block.mPosition.y, block.mPosition.z, request.mMatrix.r3.w};
    // Despite its name the block's mSpin feeds the scatter box; the request's own mSpin was filled
    // above from the last pair of floats.
    if (!(block.mSpin == Vx::Vec3())) request.mScatterBox = block.mSpin;
    return request;
}

// --- damage and buff numbers

void showNumber(const sAction* action, const char* path, sHud::SPAWN_ARGS_T args) {
    if (action && (action->mScene.mSceneFlags & kNoNumbersFlag)) return;
    // The HUD script is identified by the hash of its path. Without a HUD the number is dropped.
    if (sHud* hud = sHud::get()) hud->spawnInternal(Vx::hashString(path), &args, kNumberHudList, false);
}

// Any value other than 0 picks the buff sentence and 0 the debuff sentence; the number itself does
// not appear in the text. The key names a second entry of the same text table, which is put into
// the sentence.
std::string buffText(int32_t value, const std::string& key) {
    std::string text = sResource::getResourceText(kGameText, value != 0 ? "BattleHud_Buff" : "BattleHud_Debuff");
    const size_t at = text.find(kParameterMark);
    // Replaces the first mark only, and a sentence without a mark is returned as it is. With "Up:
    // ~Parameter~" and a key text of "Speed" the 11 characters of the mark give way and "Up:
    // Speed" results.
    if (at != std::string::npos) text.replace(at, std::strlen(kParameterMark), sResource::getResourceText(kGameText, key));
    return text;
}

// Commands 39-41: the character and value operands, then the command's strings.
void numberCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command, const sAction* action) {
    // The register operands come first and move ip past themselves, so the inline strings of
    // commands 40 and 41 begin exactly at the new ip. Command 39 has no strings.
    uint64_t handle = 0, raw = 0;
    script->getRegisterRefU(record, ip, handle, raw);
    if (script->hasFault()) return;
    const char* first = nullptr;
    const char* second = nullptr;
    if (command >= 40) {
        const uint8_t* next = nullptr;
        first = scriptCmd_inlineString(script, ip, next);
        if (!first) return;
        if (command == 41) {
            // The end of the first string is passed in as the start of the second and receives the
            // second's end.
            second = scriptCmd_inlineString(script, next, next);
            if (!second) return;
        }
        // ip moves on only after every string of the command has been read, and before the
        // character is checked. An unknown character thus skips the number but still leaves the
        // script at its next instruction.
        ip = next;
    }
    const tCharacter* chr = liveCharacter(handle);
    if (!chr) return;
    // Keeps the low 32 bits as a signed number, so 0xFFFFFFFF is shown to the HUD script as -1.
    const auto value = static_cast<int32_t>(raw);
    const Vx::Vec3 at = chr->getPosition();
    sHud::SPAWN_ARGS_T args;
    if (command == 39) {
        args.mInts = {value, 0, 0};
        args.mFloats = {at.x, at.y, at.z, 1.0f};
        showNumber(action, kDamageScript, std::move(args));
        return;
    }
    args.mInts = {value};
    args.mFloats = {at.x, at.y, at.z};
    // Command 40 takes its string as a key for the buff sentence. Command 41 names the text
    // resource with its first string and the key with its second, so there the value has no
    // influence on the text and only travels along in mInts.
    args.mStrings = {command == 40 ? buffText(value, first) : sResource::getResourceText(first, second)};
    showNumber(action, kDamageBuffScript, std::move(args));
}

// Commands 43-59: the credits.
void creditsCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command, sAction* action) {
    // Null both without a process and before command 43 has created the credits. The cases below
    // still have to read their operands in that state, or the script would go on in the middle of
    // an instruction.
    cEndroll* credits = action ? action->mEnding : nullptr;
    switch (command) {
        case 43:
            // Running credits are kept when the command comes again. The action holds the object
            // until command 44 has it deleted.
            if (action && !action->mEnding) action->mEnding = new cEndroll();
            ip += 4;
            return;
        case 44:
            if (action) action->deleteEnding();
            ip += 4;
            return;
        case 45:
        case 49:
        case 53:
        case 54:
        case 57:
        case 58:
            ip += 4;
            if (!credits) return;
            if (command == 49) credits->start();
            if (command == 53) credits->mbScrolling = 1;
            if (command == 54) credits->mPanStart = credits->mElapsed;
            if (command == 57) credits->updateLod();
            if (command == 58) credits->resetLod();
            return;
        case 46:
        case 47: {
            const uint8_t* next = nullptr;
            // The string starts after the 4-byte command word. ip is moved only once the string
            // has been read.
            const char* path = scriptCmd_inlineString(script, ip + 4, next);
            if (!path) return;
            ip = next;
            // Command 47 has the same layout, but its string is read only to be stepped over.
            if (command == 46 && credits) credits->addFile(path);
            return;
        }
        case 48:
        case 59: {
            const uint32_t word = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            if (!credits) return;
            // Here the word is a signed integer converted by value, unlike the words that carry
            // float bits: 300 becomes 300.0f.
            if (command == 48) credits->setupRoll(static_cast<float>(static_cast<int32_t>(word)));
            if (command == 59) credits->mbSkipDisabled = word != 0 ? 1 : 0;
            return;
        }
        case 50:
        case 51: {
            int64_t ignored = 0;
            double seconds = 0.0;
            script->getPointerOperand2(record, ip, ignored, seconds);
            if (script->hasFault()) return;
            const Vx::sTimer* timer = Vx::sTimer::get();
            // Operands are in seconds while the credits' elapsed time is compared in frames, so
            // the timer's base rate converts between them: 10 seconds at 60 are 600 frames.
            // Without a timer 60 is assumed.
            const double fps = timer ? static_cast<double>(static_cast<uint16_t>(timer->mBaseFps)) : 60.0;
            // The comparison is strict, so at exactly 600 elapsed frames a wait for 600 is over.
            // Without credits it is false at once, which keeps command 50 from waiting for
            // something that isn't there.
            const bool before = credits && seconds * fps > credits->mElapsed;
            if (command == 51) setFlag(record, before);
            // A null ip makes the script repeat this instruction next frame. Command 51 asks the
            // same question but returns the answer as a flag and lets the script go on.
            if (command == 50 && before) ip = nullptr;
            return;
        }
        case 52:
            // The operand is read for its effect on ip; its value is not used.
            script->getRegisterU(record, ip);
            return;
        case 55: {
            uint32_t words[10];
            if (!inlineWords(script, ip, words, 10, 1)) return;
            // 4 bytes of command word and ten inline words of 4 bytes. The words are a vector
            // (0-2), a float (3) and two more vectors (4-6 and 7-9).
            ip += 44;
            if (credits) credits->panCamera(vec3Of(words), floatOf(words[3]), vec3Of(words + 4), vec3Of(words + 7));
            return;
        }
        case 56: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* key = scriptCmd_inlineString(script, ip, next);
            if (!key) return;
            ip = next;
            if (Vx::tHudBase* widget = hudScript::findWidget(handle)) cEndroll::setCreditText(widget, key);
            return;
        }
        default:
            // Commands 43 to 59 have their cases above. scriptCmd_process sends on everything from
            // 43 without an upper limit, so numbers from 60 end here.
            script->undefinedCommand(ip);
            return;
    }
}

}  // namespace

// Runs one instruction, whose number is the byte at ip[1]. Each case has to leave ip behind its
// own operands even when it has nothing to act on, and sets it to null only to wait. After each
// operand read the fault state is tested, so that no result is written and no further operand is
// read from a failed instruction.
void scriptCmd_process(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    sAction* action = sAction::getAction();
    if (command >= 43) {
        creditsCommand(script, record, ip, command, action);
        return;
    }
    switch (command) {
        case 0: {
            uint64_t dst = 0;
            // The first operand is both an argument of the draw and the place for the result: dst
            // remembers it until the second operand has been read.
            const int64_t a = script->getOperandV(record, ip, dst);
            if (script->hasFault()) return;
            const int64_t b = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const int32_t r = sAction::getRandomInt(static_cast<int32_t>(a), static_cast<int32_t>(b));
            // Going through uint32_t keeps a negative draw from being sign-extended: -1 is handed
            // over as 0xFFFFFFFF.
            script->storeOperand(dst, static_cast<uint32_t>(r));
            return;
        }
        case 1: {
            uint64_t dst = 0;
            const double a = script->getFloatOperandV(record, ip, dst);
            if (script->hasFault()) return;
            const double b = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            script->storeFloatOperand(dst, sAction::getRandomFloat(static_cast<float>(a), static_cast<float>(b)));
            return;
        }
        case 2:
        case 4: {
            const uint8_t* next = nullptr;
            const char* bg = scriptCmd_inlineString(script, ip + 4, next);
            if (!bg) return;
            const char* entry = "";
            if (command == 4) {
                entry = scriptCmd_inlineString(script, next, next);
                if (!entry) return;
            }
            ip = next;
            if (!action) return;
            // Commands 2 and 4 carry their names inline, while 3 and 5 do the same two jobs with
            // text addresses from registers.
            if (command == 2) action->mStage.load({bg, ""});
            if (command == 4) action->mStage.requestArea({bg, entry});
            return;
        }
        case 3: {
            const uint64_t bg = script->getRegisterU(record, ip);
            if (script->hasFault() || !action) return;
            action->mStage.load({scriptCmd_textAt(script, bg), ""});
            return;
        }
        case 5: {
            uint64_t bg = 0, entry = 0;
            script->getRegisterRefU(record, ip, bg, entry);
            if (script->hasFault() || !action) return;
            action->mStage.requestArea({scriptCmd_textAt(script, bg), scriptCmd_textAt(script, entry)});
            return;
        }
        case 6:
        case 7:
            ip += 4;
            // Command 6 reads stored text 0 and command 7 text 1. Without a process the result in
            // the record is left untouched, as in the other queries here, except command 25, which
            // then writes 0.
            if (action) setResult(record, addressOf(scriptCmd_keepText(action->getStoredText(command - 6))));
            return;
        case 8: {
            const uint8_t* next = nullptr;
            const char* a = scriptCmd_inlineString(script, ip + 4, next);
            if (!a) return;
            const char* b = scriptCmd_inlineString(script, next, next);
            if (!b) return;
            ip = next;
            if (action) action->setStoredPair(a, b);
            return;
        }
        case 9:
            ip += 4;
            if (action) setBoth(record, action->mTime.isViewHidden() ? 1 : 0);
            return;
        case 10:
            ip += 4;
            if (action) setFloat(record, hitStop_getTimeScale(action->mTime));
            return;
        case 11: {
            uint32_t words[2];
            if (!inlineWords(script, ip, words, 2, 1)) return;
            ip += 12;
            if (action) action->mTime.requestHitStop(static_cast<int32_t>(words[0]), floatOf(words[1]), nullptr, nullptr);
            return;
        }
        case 12: {
            uint32_t words[1];
            if (!inlineWords(script, ip, words, 1, 1)) return;
            ip += 8;
            if (action) easeSpeed(action->mTime, static_cast<int32_t>(words[0]), 1.0f);
            return;
        }
        case 13: {
            uint32_t words[3];
            // Three words are read and passed, of which the frames and the target speed are used;
            // the third has no effect.
            if (!inlineWords(script, ip, words, 3, 1)) return;
            ip += 16;
            if (action) easeSpeed(action->mTime, static_cast<int32_t>(words[0]), floatOf(words[1]));
            return;
        }
        case 14:
            ip += 4;
            if (!action) return;
            // Ends the time stop and the hit stop together; the game speed eased by commands 12
            // and 13 is left as it is.
            action->mTime.mStopTime = 0.0f;
            action->mTime.endHitStop();
            return;
        case 15: {
            uint64_t mode = 0, id = 0;
            script->getRegisterRefU(record, ip, mode, id);
            if (script->hasFault() || !action) return;
            action->mTime.mFocusMode = static_cast<uint8_t>(mode);
            action->mTime.mFocusId = static_cast<int32_t>(id);
            return;
        }
        case 16:
        case 18:
        case 20: {
            const double t = script->getFloatOperand(record, ip);
            if (script->hasFault() || !action) return;
            // Command 20 sets the second area time, the one that command 18 waits on and command
            // 19 reads; the first area time has no such setter here.
            if (command == 20) {
                action->mScene.mAreaTime2 = static_cast<float>(t);
                return;
            }
            // The wait lasts while the operand is greater than the time, so reaching it exactly
            // lets the script go on.
            const float time = command == 16 ? action->mScene.mAreaTime : action->mScene.mAreaTime2;
            // Runs again next frame from this instruction.
            if (t > time) ip = nullptr;
            return;
        }
        case 17:
        case 19:
            ip += 4;
            if (action) setFloat(record, command == 17 ? action->mScene.mAreaTime : action->mScene.mAreaTime2);
            return;
        case 21:
        case 23:
            ip += 4;
            if (action) setResult(record, command == 21 ? action->mPlayMode : action->mMoveMode);
            return;
        case 22:
        case 24:
        case 31: {
            const uint32_t word = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            // Command 31 has the layout of 22 and 24, but only its word is stepped over.
            if (!action || command == 31) return;
            (command == 22 ? action->mPlayMode : action->mMoveMode) = static_cast<uint8_t>(word);
            return;
        }
        case 25:
        case 26:
        case 27: {
            const auto bits = static_cast<uint32_t>(script->getRegisterU(record, ip));
            if (script->hasFault()) return;
            uint32_t* flags = action ? &action->mScene.mSceneFlags : nullptr;
            if (command == 25) setBoth(record, flags ? (*flags & bits) : 0);
            if (command == 26 && flags) *flags |= bits;
            if (command == 27 && flags) *flags &= ~bits;
            return;
        }
        case 28:
        case 29:
        case 30:
            script->getRegisterU(record, ip);
            return;
        case 32: {
            uint64_t kind = 0, category = 0;
            script->getRegisterRefU(record, ip, kind, category);
            if (script->hasFault()) return;
            // The operands are read in a fixed order: kind with category, then the item code, then
            // the position. All of them are consumed before anything is checked, so a refused item
            // does not disturb the script's flow.
            const uint64_t code = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint64_t position = script->getRegisterU(record, ip);
            if (script->hasFault() || !action) return;
            const auto index = static_cast<uint8_t>(category);
            if (index >= kItemCategories) return;
            sSpec* spec = sSpec::get();
            const cSpecDb* db = spec ? spec->getDb() : nullptr;
            // The code is the address of a text that names the entry within its category; an
            // unknown name ends the command without an item.
            const iDatabase* entry = db ? db->getDatabase(index, scriptCmd_textAt(script, code)) : nullptr;
            sItemObject* items = sItemObject::get();
            if (!entry || !items) return;
            PICKUP_REQUEST_T request;
            request.mKey = static_cast<uint8_t>(kind);
            request.mItems.push_back({entry, 1});
            items->createItemObject(request, vec3At(script, position));
            return;
        }
        case 33: {
            ip += 4;
            if (!action) return;
            if (const cResourceCsvBgScene* table = action->mPauseTable) {
                // The light of the table's first row is applied with a zero vector. A missing or
                // empty table skips only this step, and the scene refresh below is still
                // requested.
                const auto& rows = table->getRowList();
                if (!rows.empty() && rows.front()) iRCBSRow_applyLight(*rows.front(), Vx::Vec3());
            }
            const sBg* stages = sBg::get();
            const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
            if (cBgScene* scene = stage ? stage->getScene() : nullptr) scene->setRefreshMode(2);
            return;
        }
        case 34: {
            const uint32_t offset = script->readInlineWord(ip, 1);
            if (script->hasFault()) return;
            ip += 8;
            if (!action) return;
            // The size is passed along so that the whole 32-byte record is covered by the check; a
            // refused range gives null and the filters stay as they are.
            const uint8_t* bytes = script->getDataPointer(static_cast<int32_t>(offset), kFilterRecordBytes);
            if (bytes) startFilterLook(*action, bytes);
            return;
        }
        case 35:
            ip += 4;
            if (action) endFilterLook(*action);
            return;
        case 36: {
            const uint64_t position = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // Index 0 and not 1 as elsewhere: reading the register operand has already moved ip
            // past the command word, so the offset is the word ip points to now.
            const uint32_t offset = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            ip += 4;
            const uint8_t* bytes = script->getDataPointer(static_cast<int32_t>(offset), kPieceRecordBytes);
            if (!bytes) return;
            if (PHYSICS_SPAWN_T* block = spawnBlock(script)) fillPieceBlock(*block, bytes, vec3At(script, position));
            return;
        }
        case 37: {
            uint32_t words[3];
            if (!inlineWords(script, ip, words, 3, 1)) return;
            ip += 16;
            if (PHYSICS_SPAWN_T* block = spawnBlock(script)) block->mSpin = vec3Of(words);
            return;
        }
        case 38: {
            const uint8_t* next = nullptr;
            const char* model = scriptCmd_inlineString(script, ip + 4, next);
            if (!model) return;
            ip = next;
            sPhysics* physics = sPhysics::get();
            const PHYSICS_SPAWN_T* block = physics ? spawnBlock(script) : nullptr;
            tPhysicsObject* object = block ? physics->findOrCreateObject(model) : nullptr;
            // Uses the count drawn when command 36 filled the block and leaves the block itself
            // unchanged. Without physics or a block, no object is looked up or created.
            if (object) tPhysicsObject::PIECE_T::createRigidbody(object, makeSpawnRequest(*block));
            return;
        }
        case 39:
        case 40:
        case 41:
            numberCommand(script, record, ip, command, action);
            return;
        case 42: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            if (tCatchableObject* object = liveCatchable(handle)) object->catchObject();
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
