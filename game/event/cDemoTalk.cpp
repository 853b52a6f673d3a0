/*
 * Plays a group of talk rows as balloons, telops and voices. start() only stores the group;
 * update() opens the first row through nextTalk(), then waits for the text and the player before
 * calling it again. nextTalk() ends the shown entries, finds the next row, obeys jumps and tag
 * halts, and goes on opening rows until one is not asynchronous. mpRow, mRowIndex, mFlags and
 * mInputPhase carry the progress between updates, mEntries holds the running step, and mBalloons
 * remembers attached widgets for the destructor.
 */
#include "event/cDemoTalk.h"

#include <limits>
#include <memory>

#include "audio/cAudioChannel.h"
#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "character/cChrDatabase.h"
#include "character/cChrFacial.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "debug/sDebugMenu.h"
#include "flow/cGameInputBlock.h"
#include "graphics/sCamera.h"
#include "hud/tHudFukidashi.h"
#include "input/cPadButton.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

constexpr uint32_t kHeroine = Vx::hashStringConst("Yorune");
constexpr uint32_t kZuro = Vx::hashStringConst("Zuro");
constexpr float kPanSpread = 0.6666667f;

// Every character of the three teams, in team order.
template <typename F>
void forEachCharacter(F&& f) {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (size_t team = 0; team < 3; ++team) {
        for (tCharacter* character : characters->getTeam(team).view()) {
            if (character) f(*character);
        }
    }
}

tCharacter* findById(uint32_t id) {
    const sCharacter* characters = sCharacter::get();
    // Id 0 stands for no speaker and is not looked up.
    return characters && id != 0 ? characters->findCharacter(id) : nullptr;
}

// The face's expression slot named by the hash; nothing for 0 or an unknown name.
void setExpression(tCharacter& character, uint32_t nameHash) {
    cChrFacial* facial = character.getFacial();
    if (!facial || nameHash == 0) return;
    for (uint8_t slot = 0; slot < cChrFacial::kSlotCount; ++slot) {
        if (Vx::hashString(cChrFacial::kSlotNames[slot]) != nameHash) continue;
        facial->mExpression = slot;
        return;
    }
}

const cResourceCsvTextEx::ROW_TEXT_EX_T& rowEx(const Vx::cResourceCsvText::ROW_TEXT_T& row) {
    // A row without staging plays as a standard balloon without a speaker.
    static const cResourceCsvTextEx::ROW_TEXT_EX_T kPlain;
    // The extra data may be absent or of another class; both cases end in the shared plain row, so
    // callers need no null check.
    const auto* ex = dynamic_cast<const cResourceCsvTextEx::ROW_TEXT_EX_T*>(row.mpExtra.get());
    return ex ? *ex : kPlain;
}

const cResourceCsvTextEx::GROUP_EX_T* groupEx(const Vx::cResourceCsvText::GROUP_T* group) {
    return group ? dynamic_cast<const cResourceCsvTextEx::GROUP_EX_T*>(group->mpExtra.get()) : nullptr;
}

uint8_t textLanguage() {
    const uint8_t language = Vx::hudTextLanguage();
    // The result indexes a row's texts, so a language outside the table falls back to 1.
    return language < Vx::cResourceCsvText::kLanguageCount ? language : 1;
}

tHudFukidashi* findBalloon(uint32_t hash) {
    const Vx::sHud* hud = Vx::sHud::get();
    auto* balloon = hud && hash != 0 ? dynamic_cast<tHudFukidashi*>(hud->findHudByHash(hash)) : nullptr;
    // A balloon already dying counts as gone, so it is neither closed again nor waited for.
    return balloon && balloon->getState() < Vx::Task::STATE_DYING ? balloon : nullptr;
}

}  // namespace

cDemoTalk::~cDemoTalk() {
    for (ENTRY_T& entry : mEntries) endEntry(entry);
    closeTelop();
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    for (const BALLOON_T& balloon : mBalloons) {
        // Looked up by id because the widget may have ended on its own since it was attached.
        Vx::tHudBase* widget = hud->findHudByHash(balloon.mHudHash);
        if (!widget) continue;
        // Widgets of the balloon's group hanging on it go with it.
        if (Vx::cHudGroup* group = widget->mpGroup) {
            // Iterates over a copy of the group's list, since widgets are killed on the way.
            for (Vx::tHudBase* other : group->copyWidgets()) {
                if (other != widget && other->getParent() == widget) hud->killHud(other->getId());
            }
        }
        hud->killHud(balloon.mHudHash);
    }
}

// Ends the step and forgets all progress. The appeal, the focus and the speaker masks survive for
// end() and reset() to decide on, and mBalloons stays so that the destructor can still kill
// widgets that are closing.
void cDemoTalk::finish() {
    // The entries hold the balloon and voice handles, so they must be ended before the list is
    // cleared.
    for (ENTRY_T& entry : mEntries) endEntry(entry);
    closeTelop();
    mpTable = nullptr;
    mpGroup = nullptr;
    mpRow = nullptr;
    mRowIndex = 0;
    mEntries.clear();
    mFlags = 0;
    mInputPhase = 0;
    mStepTime = 0.0f;
    mReleasedTagRow = kNoRow;
    mJumpRow = kNoRow;
}

void cDemoTalk::reset() {
    finish();
    mAppealId = 0;
    mFocusId = 0;
    mSpeakerMasks.clear();
}

void cDemoTalk::end(bool keepAppeal) {
    finish();
    if (!keepAppeal) mAppealId = 0;
}

// Shows nothing by itself: the null mpRow makes the next update() go straight to nextTalk(), which
// then takes row 0.
void cDemoTalk::start(const cResourceCsvTextEx* table, const GROUP_T* group) {
    for (ENTRY_T& entry : mEntries) endEntry(entry);
    mEntries.clear();
    closeTelop();
    mpTable = table;
    mpGroup = group;
    mpRow = nullptr;
    mRowIndex = 0;
    mFlags = 0;
    mInputPhase = 0;
    mStepTime = 0.0f;
    mReleasedTagRow = kNoRow;
    mJumpRow = kNoRow;
}

void cDemoTalk::closeTelop() {
    Vx::sHud* hud = Vx::sHud::get();
    // 0 means no telop so far and -1 one that is already fading, so repeated calls do not restart
    // the fade.
    if (mTelopGroupId == 0 || mTelopGroupId == -1 || !hud) return;
    if (Vx::cHudGroup* group = hud->findGroup(mTelopGroupId)) {
        group->mAlpha.playFromCurrent(Vx::iEasing::Normal, kTelopFadeFrames, Vx::iEasing::Linear, 2.0f, 0.0f,
                                      false);
        // The group lives exactly as long as its fade out.
        group->mLifeTime = kTelopFadeFrames;
    }
    // Forgetting the id makes showTelop() build a new group instead of writing into the fading
    // one.
    mTelopGroupId = -1;
}

// Closes the entry's balloon and stops its voice. Both handles are zeroed at the end, so ending an
// entry twice does no harm.
void cDemoTalk::endEntry(ENTRY_T& entry) {
    if (entry.mKind == ENTRY_T::KIND_BALLOON) {
        if (tHudFukidashi* balloon = findBalloon(entry.mBalloonHash)) balloon->close();
    }
    if (entry.mVoiceKey != 0) {
        if (Vx::sAudio* audio = Vx::sAudio::get()) {
            const auto key = static_cast<int32_t>(entry.mVoiceKey);
            // The line may have played out already; only a channel that is still live is stopped.
            if (Vx::cAudioChannel* channel = audio->findChannel(key); channel && channel->isLiveChannel())
                audio->stop(key, 0);
        }
    }
    entry.mBalloonHash = 0;
    entry.mVoiceKey = 0;
}

void cDemoTalk::jumpTo(const std::string& code) {
    if (!mpGroup) return;
    const auto& rows = mpGroup->mRows;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i] || rows[i]->mName != code) continue;
        // Only forwards: a row at or behind the current one is ignored.
        if (mpRow && mRowIndex >= i) return;
        // Only records the target; nextTalk() makes the move. From row 4 a code at row 7 is taken,
        // while one at row 2 or 4 is ignored. Before the first row has opened, any row may be the
        // target.
        mJumpRow = static_cast<uint16_t>(i);
        mFlags |= FLAG_ADVANCE;
        return;
    }
}

// Phase 0 lets one update pass after a step opens. Then the texts must finish, phase 1 gives up
// one more update, and phase 2 accepts the button or fast-forward.
void cDemoTalk::update() {
    if (Vx::sDebugMenu::isInputTakenNow()) return;
    Vx::sHud* hud = Vx::sHud::get();

    // The step's texts and wait icons.
    std::vector<tHudFukidashi*> balloons;
    std::vector<Vx::tHudFont*> fonts;
    std::vector<Vx::tHudBase*> icons;
    for (const ENTRY_T& entry : mEntries) {
        if (entry.mKind == ENTRY_T::KIND_BALLOON) {
            if (tHudFukidashi* balloon = findBalloon(entry.mBalloonHash)) balloons.push_back(balloon);
        } else if (entry.mKind == ENTRY_T::KIND_TELOP && hud) {
            if (Vx::cHudGroup* group = hud->findGroup(mTelopGroupId)) {
                if (auto* text = dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text")))
                    fonts.push_back(text);
                if (Vx::tHudBase* icon = group->findHudByName("InputWait")) icons.push_back(icon);
            }
        }
    }
    const auto showIcons = [&](bool show) {
        for (tHudFukidashi* balloon : balloons) balloon->showWaitIcon(show);
        for (Vx::tHudBase* icon : icons) {
            if (show)
                icon->mHudF &= ~Vx::tHudBase::HUDF_HIDE;
            else
                icon->mHudF |= Vx::tHudBase::HUDF_HIDE;
        }
    };
    // Hidden first on each pass, so the early returns below leave the icons off; only the last
    // branch shows them again.
    showIcons(false);

    // Tested before the hold, halt and input block checks, so a jump goes through even while the
    // talk is held.
    if ((mFlags & FLAG_ADVANCE) || !mpRow) {
        nextTalk();
        return;
    }
    if (mInputPhase == 0) {
        mInputPhase = 1;
        return;
    }
    // A held or halted talk keeps its step on screen and ignores the player until the flag is
    // gone.
    if ((mFlags & (FLAG_HOLD | FLAG_HALTED)) || cGameInputBlock::isSet()) return;

    if (hud) hud->mLockRequest = 1;
    sConfig* config = sConfig::get();
    const bool decide = config && config->isSkipPressed();
    const uint32_t buttons = decide ? Vx::cPadButton::kOk : 0u;
    for (tHudFukidashi* balloon : balloons) {
        // While a text is still being revealed the update ends here, so a press made now cannot
        // also advance the row.
        if (balloon->isRevealing(buttons)) return;
    }
    for (Vx::tHudFont* font : fonts) {
        if (font->advanceText(true, buttons, 0.0f)) return;
    }
    if (mInputPhase == 1) {
        mInputPhase = 2;
        return;
    }
    if (decide || (config && config->isFastForward())) {
        nextTalk();
    } else {
        showIcons(true);
    }
}

// Ends the current step and opens the next one, which may span several rows. Returns with entries
// shown, with the talk halted at a tag, with the screen cleared, or with the talk finished.
void cDemoTalk::nextTalk() {
    mFlags &= ~FLAG_ADVANCE;
    for (ENTRY_T& entry : mEntries) {
        // Speakers are found again by id, as a character may have left since its row opened.
        if (tCharacter* speaker = findById(entry.mSpeakerId); speaker && entry.mpRow) {
            const ROW_EX_T& ex = rowEx(*entry.mpRow);
            setExpression(*speaker, ex.mNextEmotion);
            // The next-talk animation; the heroine keeps her body while talk is suppressed.
            ex.playAnimation(speaker, 2);
        }
        endEntry(entry);
    }
    mEntries.clear();
    // Clears the screen without moving on: mpRow and mRowIndex stay on the row just ended, and the
    // next call continues behind it.
    if (mFlags & FLAG_CLOSE) {
        mFlags &= ~FLAG_CLOSE;
        closeTelop();
        return;
    }

    sConfig* config = sConfig::get();
    const bool fastForward = config && config->isFastForward();
    // Counts the rows opened in this call, from which the delay of staggered balloons is worked
    // out.
    uint32_t shown = 0;
    bool previousDelay = false;
    for (;;) {
        const size_t count = mpGroup ? mpGroup->mRows.size() : 0;
        // The row that caused the halt has not been shown yet. It is marked as released and opened
        // now, without stepping past it.
        if (mpRow && (mFlags & FLAG_HALTED)) {
            mReleasedTagRow = mRowIndex;
            mFlags &= ~FLAG_HALTED;
        } else if (mpRow) {
            const size_t next = static_cast<size_t>(mRowIndex) + 1;
            // Behind the last row this becomes null, which ends the talk further down.
            mpRow = next < count ? mpGroup->mRows[next] : nullptr;
            mRowIndex = static_cast<uint16_t>(next);
        } else if (count > 0) {
            mpRow = mpGroup->mRows[0];
            mRowIndex = 0;
        } else {
            VX_WARNING("cDemoTalk::nextTalk: Group Empty");
        }
        // A jump overrides the step just made: from row 2 with a jump to 6 the index goes to 3 and
        // then 6, so rows 3 to 5 are not shown. The request is dropped even when it lies outside
        // the group.
        if (mJumpRow != kNoRow) {
            if (mJumpRow < count) {
                mpRow = mpGroup->mRows[mJumpRow];
                mRowIndex = mJumpRow;
            }
            mJumpRow = kNoRow;
        }
        if (!mpRow) {
            finish();
            mAppealId = 0;
            return;
        }
        // A tag on a row stops the talk before that row opens. Without the check for the released
        // row the talk would halt at the same tag again on each call.
        if (const auto* tags = groupEx(mpGroup); tags && mRowIndex != mReleasedTagRow) {
            for (const auto& tag : tags->mTags) {
                if (tag.mPosition != static_cast<int32_t>(mRowIndex)) continue;
                mFlags |= FLAG_HALTED;
                return;
            }
        }

        const TEXT_ROW_T& row = *mpRow;
        const ROW_EX_T& ex = rowEx(row);
        ENTRY_T entry;
        entry.mpRow = mpRow;
        if (ex.mBalloon == cResourceCsvTextEx::kBalloonTelop) {
            entry.mKind = ENTRY_T::KIND_TELOP;
        } else if (ex.mBalloon >= cResourceCsvTextEx::kBalloonStandard &&
                   ex.mBalloon <= cResourceCsvTextEx::kBalloonThink) {
            entry.mKind = ENTRY_T::KIND_BALLOON;
            // Styles count from the standard balloon, which is 0.
            entry.mStyle = static_cast<uint8_t>(ex.mBalloon - cResourceCsvTextEx::kBalloonStandard);
        }
        if (ex.mAnimations[0].mName != 0) {
            entry.mAnmKey = ex.mAnimations[0].mName;
            entry.mAnmFlags = ex.mAnimations[0].mFlags;
            entry.mAnmBlend = ex.mAnimations[0].mBlend;
        }
        tCharacter* speaker = nullptr;
        if (ex.mOwner != 0) {
            if (const sCharacter* characters = sCharacter::get())
                speaker = characters->findCharacterByName(ex.mOwner, false, ex.mOwnerVariant);
        }
        if (speaker) entry.mSpeakerId = speaker->mId;

        // Done before the speaker's own look is applied, which would otherwise be wiped again.
        if (ex.mFlags & ROW_ALL_LOOKAT_AUTO) {
            forEachCharacter([](tCharacter& character) {
                if (character.mTarget) {
                    character.mTarget->setScriptTarget(nullptr);
                    character.mTarget->clearFlags(kLookDisabled);
                }
            });
        }
        if (speaker) {
            setExpression(*speaker, ex.mEmotion);
            applyLook(*speaker, ex);
        }
        // The voice comes before the balloon because attachBalloon() hands entry.mVoiceKey to the
        // speaker. Fast-forward skips voices.
        if (!fastForward) playVoice(entry, row, ex);

        // Set by the row before: if that one asked for a delay, the third row of a step, with
        // shown at 2, waits twice kAsyncDelayFrames.
        const float delay = previousDelay ? kAsyncDelayFrames * static_cast<float>(shown) : 0.0f;
        mEntries.push_back(entry);
        // The list holds a copy, so the balloon hash and speaker id set from here on must go to
        // that copy and not to the local entry.
        ENTRY_T& added = mEntries.back();
        if (added.mKind == ENTRY_T::KIND_BALLOON) {
            createBalloon(added, row, ex, speaker, delay);
        } else if (added.mKind == ENTRY_T::KIND_TELOP) {
            showTelop(row, ex);
        }
        // Consecutive telops share one group; a row of another kind fades it out.
        if (added.mKind != ENTRY_T::KIND_TELOP) closeTelop();

        // A row with neither asynchronous flag closes the step, and the wait for the player starts
        // afresh.
        if (!(ex.mFlags & (ROW_ASYNC | ROW_ASYNC_DELAY))) {
            mInputPhase = 0;
            mStepTime = 0.0f;
            return;
        }
        ++shown;
        previousDelay = (ex.mFlags & ROW_ASYNC_DELAY) != 0;
    }
}

void cDemoTalk::applyLook(tCharacter& speaker, const ROW_EX_T& ex) {
    cChrTarget* target = speaker.mTarget.get();
    // LOOKAT_NONE leaves the look of an earlier row in force.
    if (!target || ex.mLookatMode == cResourceCsvTextEx::LOOKAT_NONE) return;
    switch (ex.mLookatMode) {
        case cResourceCsvTextEx::LOOKAT_AUTO:
            target->setScriptTarget(nullptr);
            break;
        case cResourceCsvTextEx::LOOKAT_DISABLE:
            target->setScriptTarget(std::make_unique<cChrTarget::cTargetDisable>());
            break;
        case cResourceCsvTextEx::LOOKAT_CHARACTER:
            target->setScriptTarget(std::make_unique<cChrTarget::cTargetCharacter>(ex.mLookat.mCharacter));
            break;
        case cResourceCsvTextEx::LOOKAT_BYTES:
            target->setScriptTarget(std::make_unique<cChrTarget::cTargetAngle>(Vx::Vec2(
                static_cast<float>(ex.mLookat.mBytes[0]), static_cast<float>(ex.mLookat.mBytes[1]))));
            break;
        case cResourceCsvTextEx::LOOKAT_POINT:
            target->setScriptTarget(std::make_unique<cChrTarget::cTargetPosition>(
                Vx::Vec3(ex.mLookat.mPoint[0], ex.mLookat.mPoint[1], ex.mLookat.mPoint[2])));
            break;
        default:
            // An unknown mode leaves both the target and the disable flag as they were.
            return;
    }
    // The flag follows the mode, so any other look lifts an earlier disable.
    if (ex.mLookatMode == cResourceCsvTextEx::LOOKAT_DISABLE)
        target->setFlags(kLookDisabled);
    else
        target->clearFlags(kLookDisabled);
}

// Starts the row's voice from the pool of the current voice language. When the name, the pool
// entry or the channel is missing, the row simply stays silent and entry.mVoiceKey is not set.
void cDemoTalk::playVoice(ENTRY_T& entry, const TEXT_ROW_T& row, const ROW_EX_T& ex) {
    ::sAudio* audio = ::sAudio::get();
    if (!audio) return;
    const std::string name = ex.getVoiceName(row.mName);
    if (name.empty()) return;
    const std::string key = ::sAudio::getEventVoiceDir() + name;
    const uint8_t pool = static_cast<uint8_t>(kVoicePoolBase + ::sAudio::getVoiceLanguage());
    int32_t index = -1;
    if (!audio->getPool(pool).findFromHash(Vx::hashNameFnv(key.c_str()), &index) || index < 0) return;
    Vx::cAudioChannel* channel = audio->play(pool, static_cast<uint16_t>(index), kVoicePlayFlags);
    if (!channel) return;
    // Kept as a serial number and not a pointer, so endEntry() can look the channel up later and
    // find out whether it still exists.
    entry.mVoiceKey = static_cast<uint32_t>(channel->getSerial());
    if (ex.mPosition[0] != -1) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const float height = static_cast<float>(cameras ? cameras->getRenderHeight() : 720);
        const float w = static_cast<float>(static_cast<int32_t>(height * 1.7777778f));
        const float x = static_cast<float>(static_cast<uint16_t>(ex.mPosition[0]));
        // The pan follows the balloon's place on a 16:9 screen. At height 720 the width is 1280,
        // so x 960 gives (0.75 - 0.5) * 2 * 0.667 = 0.33, and the left edge gives -0.667.
        channel->setPan(((x / w) - 0.5f) * 2.0f * kPanSpread, 0);
        channel->setBalance(1.0f, 0);
    } else if (ex.mBalloon == cResourceCsvTextEx::kBalloonTelop) {
        channel->mFlags |= kTelopChannelFlag;
    }
}

void cDemoTalk::showTelop(const TEXT_ROW_T& row, const ROW_EX_T& ex) {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    // An open telop is reused and only its text changes, so the fade in plays just for the first
    // one.
    Vx::cHudGroup* group = mTelopGroupId != -1 ? hud->findGroup(mTelopGroupId) : nullptr;
    if (!group) {
        group = hud->createGroup(kHudList, kTelopPath).get();
        if (!group) return;
        group->mAlpha.play(Vx::iEasing::Normal, kTelopFadeFrames, Vx::iEasing::Linear, 2.0f, 0.0f, 1.0f,
                           true);
        mTelopGroupId = group->getId();
    }
    auto* text = dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text"));
    if (!text) return;
    text->setText(row.mTexts[textLanguage()]);
    const size_t lines = text->getLines().size();
    // Each line beyond the first shifts the text by one step: three lines stand at kTelopY plus
    // two steps.
    text->mPos[1].setValue(kTelopY + (lines == 0 ? 0.0f : kTelopLineStep * static_cast<float>(lines - 1)));
    if (ex.mFlags & ROW_SCREEN_POST) text->mDrawPass = 1;
}

void cDemoTalk::createBalloon(ENTRY_T& entry, const TEXT_ROW_T& row, const ROW_EX_T& ex, tCharacter* speaker,
                              float delay) {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    const auto& groups = hud->getGroups(kHudList);
    Vx::cHudCreatorGroup creator(Vx::hashString("Fukidashi"), groups.empty() ? nullptr : groups.front().get(),
                                 kBalloonTaskList);
    Vx::tHudBase* widget = creator.create();
    auto* balloon = dynamic_cast<tHudFukidashi*>(widget);
    if (!balloon) {
        // A widget of another class cannot serve as a balloon and is killed so that it does not
        // linger.
        if (widget) hud->killHud(widget->getId());
        return;
    }
    entry.mBalloonHash = balloon->getId();

    if (ex.mFlags & ROW_SCREEN_POST) balloon->mDrawPass = 1;
    balloon->mOpenDelay = static_cast<uint16_t>(delay);
    if (speaker)
        balloon->mSpeakerId = static_cast<int32_t>(speaker->mId);
    else
        balloon->mBalloonFlags |= tHudFukidashi::FLAG_NO_SPEAKER;
    balloon->mPreset = ex.mBalloon;
    balloon->mMoveMask = ex.mBalloonMoveMask;
    for (const SPEAKER_MASK_T& mask : mSpeakerMasks) {
        // Masks are combined by AND, so an entry can take movements away from the row but not add
        // any: 7 with a mask of 5 leaves 5.
        if (mask.mNameHash == ex.mOwner) balloon->mMoveMask &= mask.mMoveMask;
    }
    balloon->setup();

    // The title: the owner's name code, with the speaker's colour variant from 16 on.
    std::string title;
    if (ex.mOwner != 0 && cResourceCsvTextEx::findOwnerName(ex.mOwner, title) && !title.empty()) {
        // The variant is the part above the low four bits: colour 35 appends "_2", and anything
        // below 16 appends nothing.
        if (speaker && speaker->mColor >= 16) title += "_" + std::to_string(speaker->mColor >> 4);
        if (auto* name = dynamic_cast<Vx::tHudFont*>(balloon->getNameFont()))
            name->setTextFromCsv(kNamePath, title);
    }
    balloon->setText(row.mTexts[textLanguage()]);

    if (ex.mFlags & ROW_APPEAL) mAppealId = speaker ? speaker->mId : 0;
    // Checked last, so clearing wins when a row carries both flags.
    if (ex.mFlags & ROW_APPEAL_CLEAR) mAppealId = 0;

    const uint16_t x = static_cast<uint16_t>(ex.mPosition[0]);
    const uint16_t y = static_cast<uint16_t>(ex.mPosition[1]);
    // Both coordinates are needed; with either one missing the balloon is attached to a character
    // instead.
    if (x != kNoRow && y != kNoRow) {
        // A screen position: the balloon stands there, unattached and unmoved.
        balloon->mAttachment = Vx::cAttachment(Vx::Vec3(static_cast<float>(x), static_cast<float>(y), 0.0f));
        balloon->mBalloonFlags |= tHudFukidashi::FLAG_SCREEN | tHudFukidashi::FLAG_NO_SPEAKER;
        balloon->mHudF &= ~Vx::tHudBase::HUDF_3DATTACH2D;
        balloon->mMoveMask = 0;
    } else if (ex.mOwner == kZuro) {
        if (speaker) {
            attachBalloon(*balloon, entry, *speaker, nullptr, true);
        } else if (const sCharacter* characters = sCharacter::get()) {
            tCharacter* heroine = characters->findCharacterByName(kHeroine, false);
            if (heroine && (heroine->mPlayerMode & 0x0F) == 0) {
                attachBalloon(*balloon, entry, *heroine, "Sword", false);
                // attachBalloon() has just entered the heroine as speaker. Taking her out again
                // keeps nextTalk() from giving her this row's closing expression and animation.
                entry.mSpeakerId = 0;
                balloon->mBalloonFlags &= ~tHudFukidashi::FLAG_NO_SPEAKER;
                balloon->mBalloonFlags |= tHudFukidashi::FLAG_SWORD;
            }
        }
    } else if (speaker) {
        attachBalloon(*balloon, entry, *speaker, nullptr, true);
    }
}

// Hangs the balloon on the named joint, or above the centre joint when none is given, and records
// the character as the entry's speaker. With speak set, a running voice is also handed to the
// character's speak queue.
void cDemoTalk::attachBalloon(tHudFukidashi& balloon, ENTRY_T& entry, tCharacter& character,
                              const char* joint, bool speak) {
    if (joint) {
        balloon.mAttachment = character.createJointAttachment(joint, Vx::Vec3());
    } else {
        const cChrDatabase* database = character.mDatabase;
        float height = 0.0f;
        if (database) {
            height = database->isListedAnimationPlaying(character) ? static_cast<float>(database->mHeightSit)
                                                                   : static_cast<float>(database->mHeight);
        }
        // The offset stops 25 below the height in use: a height of 170 puts the balloon 145 above
        // the joint.
        balloon.mAttachment = character.createJointAttachment(character.getCenterJointName().c_str(),
                                                              Vx::Vec3(0.0f, height - 25.0f, 0.0f));
    }
    mBalloons.push_back({balloon.getId(), character.mId});
    entry.mSpeakerId = character.mId;
    if (speak && entry.mVoiceKey != 0) {
        if (cChrSpeak* queue = character.getSpeak()) {
            auto line = std::make_unique<cChrSpeak::cData>(0, -1);
            // The voice is already playing, so the queued line is given that channel's serial.
            line->mGivenChannel = static_cast<int32_t>(entry.mVoiceKey);
            line->mpSettings = std::make_unique<cChrSpeak::cVoiceSettings>();
            // The largest float puts the decay distance out of reach of any position in the scene.
            line->mpSettings->mDecayDistance = std::numeric_limits<float>::max();
            queue->addData(std::move(line));
        }
    }
}
