#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Vector.h"
#include "widget/tHudMsgBox.h"

namespace Vx {

class tHudFont;
class tHudTexture;

// A message box with answers stacked under its text. It pops in at the centre of a 16:9
// screen; the pad's up and down move a blinking highlight over the answers with wrap-around,
// and decide or cancel end it with a result and a sound, after which it shrinks away and dies.
// Scripts add the answers, set the cursor and read the result.
class tHudChoice : public tHudMsgBox {
public:
    enum Result : uint8_t { RESULT_OPEN = 0, RESULT_DECIDED = 1, RESULT_CANCELLED = 2 };
    // Answer sounds that name a preset sound instead of an id.
    static constexpr int16_t kSoundDecide = -2;
    static constexpr int16_t kSoundCancel = -3;
    // Repeat-mask bits of the cursor and pressed-mask bits of the ending.
    static constexpr uint32_t kUp = 0x8000u;
    static constexpr uint32_t kDown = 0x10000u;
    static constexpr uint32_t kDecide = 0x08000000u;
    static constexpr uint32_t kCancel = 0x10000000u;
    static constexpr float kAnswerGap = 16.0f;
    static constexpr float kPopFrames = 40.0f;
    static constexpr float kShrinkFrames = 24.0f;
    // The highlight's state bit while the cursor names no answer.
    static constexpr uint32_t kHighlightHidden = 1u << 4;

    struct ANSWER_T {
        ANSWER_T() = default;
        // Kills the widget.
        ~ANSWER_T();
        ANSWER_T(const ANSWER_T&) = delete;
        ANSWER_T& operator=(const ANSWER_T&) = delete;

        tHudFont* mpWidget = nullptr;
        int16_t mSound = kSoundDecide;
        int32_t mValue = 0;
    };

    // Centred on a 16:9 screen of the HUD's height, scaled 0 and popping in.
    tHudChoice();
    ~tHudChoice() override;

    void updateA() override;
    void kill() override;
    const char* typeName() const override { return "Choice"; }
    void onCreated() override;
    void setup() override;
    void collectChildren(std::vector<tHudBase*>& list) override;
    bool isMouseTarget() const override;
    bool hitTest(HIT_QUERY_T& query) override;
    // Also as wide as the highlight.
    Vec2 getTextSize() const override;

    // A new answer's text widget (null when the factory has no text class).
    tHudFont* addAnswer();
    // Restarts the highlight's blink from the selection preset at the preset index.
    void startBlink();
    // False, with a log line, for an index past the answers.
    bool setAnswerSound(int32_t index, int16_t sound);

    uint8_t getResult() const { return mResult; }
    bool isChanged() const { return mChanged != 0; }
    size_t getAnswerCount() const { return mAnswers.size(); }
    const ANSWER_T* getAnswer(size_t index) const {
        return index < mAnswers.size() ? mAnswers[index].get() : nullptr;
    }
    ANSWER_T* getAnswer(size_t index) { return index < mAnswers.size() ? mAnswers[index].get() : nullptr; }
    tHudTexture* getHighlight() const { return mpHighlight; }

    uint8_t mSelectPreset = 0;
    uint8_t mCursor = 0;
    uint8_t mCancelDisabled = 0;

private:
    void readInput(size_t count);
    void close();
    void playResultSound() const;
    void layout();
    void dropDeadWidgets();

    uint8_t mResult = RESULT_OPEN;
    std::vector<std::unique_ptr<ANSWER_T>> mAnswers;
    // Generated child: the task system owns and deletes it.
    tHudTexture* mpHighlight = nullptr;
    uint8_t mChanged = 0;
};

}  // namespace Vx
