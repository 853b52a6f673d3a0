#include "hud/tHudFukidashi.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "character/sCharacter.h"
#include "character/tChrPostProcess.h"

namespace {

uint32_t countCharacters(const std::string& text) {
    uint32_t count = 0;
    for (const char c : text) {
        // Continuation bytes of a UTF-8 sequence do not start a character.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
    }
    return count;
}

tChrPostProcess* postProcess() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPostProcess() : nullptr;
}

}  // namespace

void tHudFukidashi::updateA() {
    Vx::tHudBase::updateA();
    if (mbTyping && mRevealPos < static_cast<float>(mTextLength))
        mRevealPos = std::min(mRevealPos + mScrollSpd * getFrameDelta(), static_cast<float>(mTextLength));
    if (tChrPostProcess* post = postProcess()) post->mMouthRequest.store(1);
}

void tHudFukidashi::updateC() {
    Vx::tHudBase::updateC();
    // The pass rebuilds the list in phase B of the frame the request was seen.
    if (tChrPostProcess* post = postProcess(); post && post->mMouthRequest.load() == 0)
        mMouthPoints = post->mMouthPoints;
}

void tHudFukidashi::setTexts(std::string text, std::string subText) {
    mText = std::move(text);
    mSubText = std::move(subText);
    mTextLength = countCharacters(mText);
    mRevealPos = 0.0f;
    mbTyping = true;
}

uint32_t tHudFukidashi::getShownCount() const {
    if (!mbTyping) return mTextLength;
    return std::min(static_cast<uint32_t>(std::max(mRevealPos, 0.0f)), mTextLength);
}
