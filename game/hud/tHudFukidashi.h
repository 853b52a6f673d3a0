#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "widget/tHudBase.h"

// The speech balloon widget. It carries what a speaking character and the other screens read
// of it: its place and screen box (the quest-info display keeps clear of it), the speaker,
// the two texts and how far the first one has been typed out, and the mouth points of the
// characters it must not cover, asked of the character post-process pass.
class tHudFukidashi : public Vx::tHudBase {
public:
    tHudFukidashi() = default;
    ~tHudFukidashi() override = default;
    const char* typeName() const override { return "Fukidashi"; }

    // Types the text out, and asks the post-process pass for this frame's mouth points.
    void updateA() override;
    // Keeps the mouth points the post-process pass gathered.
    void updateC() override;

    // Both texts at once; the first starts typing from its beginning.
    void setTexts(std::string text, std::string subText);
    const std::string& getText() const { return mText; }
    const std::string& getSubText() const { return mSubText; }
    // Characters of the first text (UTF-8 sequences, not bytes).
    uint32_t getTextLength() const { return mTextLength; }
    // Characters of the first text shown so far.
    uint32_t getShownCount() const;
    // Typing is on and has not reached the end of the text.
    bool isTyping() const { return mbTyping && getShownCount() < mTextLength; }
    const std::vector<Vx::Vec3>& getMouthPoints() const { return mMouthPoints; }

    int32_t mSpeakerId = 0;
    // Typing: the position in characters and the characters per frame.
    float mRevealPos = 0.0f;
    float mScrollSpd = 1.0f;
    bool mbTyping = false;

private:
    std::string mText;
    std::string mSubText;
    uint32_t mTextLength = 0;
    std::vector<Vx::Vec3> mMouthPoints;
};
