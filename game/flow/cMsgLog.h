#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RecursiveMutex.h"

class cDbItem;
class iDatabase;

// The message log of the in-game process: a column of up to eight short lines at the left of
// the screen that come in, move up and fade out on a timer, each with an icon. Messages may be
// added from parallel jobs; update runs on the main thread. One recursive lock covers both.
class cMsgLog {
public:
    static constexpr size_t kMaxLines = 8;
    static constexpr float kFirstTime = 240.0f;
    static constexpr float kHurryTime = 60.0f;
    static constexpr float kLineTime = 120.0f;
    // The oldest line's time left after its item count grew.
    static constexpr float kMergedTime = 150.0f;
    static constexpr float kTextX = 96.0f;
    static constexpr float kIconX = 64.0f;
    static constexpr float kTopY = 450.0f;
    static constexpr float kRowHeight = 32.0f;
    static constexpr float kMoveFrames = 20.0f;
    static constexpr float kIconSize = 26.0f;
    static constexpr float kTextScale = 0.8f;
    static constexpr uint16_t kTextSortOrder = 3;
    static constexpr uint32_t kHudList = 1;
    static constexpr const char* kDefaultIcon = "Hud/Icon/Leader.zktex";
    static constexpr const char* kTextTable = "Text/Game.csvtxt";
    // addMessage's flags: bit 0 shows the text once per area.
    enum : uint32_t { FLAG_ONCE = 1u << 0 };

    // What a message carries beyond its text: a got-item line knows its item and count.
    class iUserdata {
    public:
        virtual ~iUserdata() = default;
        virtual bool isSame(const iUserdata& probe) const = 0;
        // The line's text for the present count.
        virtual std::string makeText(bool got) const = 0;
    };
    class cUserdataGetItem : public iUserdata {
    public:
        cUserdataGetItem(const iDatabase* item, uint16_t count) : mpItem(item), mCount(count) {}
        bool isSame(const iUserdata& probe) const override;
        std::string makeText(bool got) const override;
        const iDatabase* mpItem;
        uint16_t mCount;
    };
    // A food or dish: also the food it was made from.
    class cUserdataGetItemFood : public cUserdataGetItem {
    public:
        cUserdataGetItemFood(const iDatabase* item, uint16_t count, const iDatabase* extra)
            : cUserdataGetItem(item, count), mpExtra(extra) {}
        bool isSame(const iUserdata& probe) const override;
        std::string makeText(bool got) const override;
        // The got-item (or lost-item) text of the table for the item, its main food (null for
        // none or not a food) and the count. A template without the name's place logs and
        // gives an empty text.
        static std::string createGetItemMessage(const iDatabase* item, uint16_t count, const iDatabase* extra,
                                                bool got);
        const iDatabase* mpExtra;
    };

    // A line's two widgets (0: none) and its row, 0 the top; below 0 it is leaving.
    struct LINE_T {
        uint32_t mTextId = 0;
        uint32_t mIconId = 0;
        int32_t mRow = 0;
    };
    struct MESSAGE_T {
        std::string mText;
        int32_t mColour = -1;
        // Texture id of the icon.
        uint32_t mIcon = 0;
        // Its line while on screen, null while it waits.
        LINE_T* mpLine = nullptr;
        std::unique_ptr<iUserdata> mpUserdata;
    };

    cMsgLog() = default;
    virtual ~cMsgLog();
    cMsgLog(const cMsgLog&) = delete;
    cMsgLog& operator=(const cMsgLog&) = delete;

    // A new message (icon 0: the default icon); null, adding nothing, while the HUD hides
    // texts, the scene refuses the log (0x800), the log is closed, or a say-once text was
    // shown in this area already.
    MESSAGE_T* addMessage(const std::string& text, int32_t colour, uint32_t icon, uint32_t flags);
    // A got-item (got) or lost-item line for the item's entry, merged into a message of the
    // same entry (and main food) still in the log. Null when nothing was added.
    MESSAGE_T* addGetItem(const cDbItem& item, uint16_t count, bool got);
    // Deletes every message and line (killing their widgets), empties the say-once list and
    // the hurry.
    void closeAll();
    // closeAll once; the log takes nothing after it.
    void close();
    bool isClosed() const { return mbClosed != 0; }
    // Once a frame, paused or not, by the frame delta: lines come in, move up and leave.
    void update(float delta, bool paused);
    // Empties the say-once list: a say-once text may show again (a new area).
    void clearOnce();

    float mTimer = 0.0f;
    uint8_t mbHurry = 0;
    std::vector<std::unique_ptr<MESSAGE_T>> mMessages;
    std::vector<std::unique_ptr<LINE_T>> mLines;
    std::vector<std::unique_ptr<LINE_T>> mLeaving;
    // Hashes of the texts added with the say-once flag.
    std::vector<uint32_t> mOnce;
    uint8_t mbClosed = 0;
    mutable platform::RecursiveMutex mMutex;

private:
    void makeLine(MESSAGE_T& message, int32_t row);
    void placeLine(LINE_T& line) const;
    void giveWaitingLines();
    void killLine(const LINE_T& line) const;
};
