#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RecursiveMutex.h"

class tCharacter;

// What a character says: a queue of voice lines and speech balloons, kept in ascending
// priority class (0 most urgent). Classes 0-5 interrupt the line at the head; 6 (balloons) and
// 7 (the idle voice) wait their turn and are never refused. So far the queue records what is
// asked of it; playing the lines and showing the balloons come with the character's update.
class cChrSpeak {
public:
    enum FLAG : uint8_t {
        FLAG_ENABLE = 1u << 0,   // speaking enabled (set at creation)
        FLAG_CLOSED = 1u << 1,   // the owner is gone
        FLAG_NO_DEAD = 1u << 2,  // no "Dead" voice
    };
    static constexpr uint8_t kClassFukidashi = 6;
    static constexpr uint8_t kClassIdle = 7;

    // One line: a voice number in pool 0 (-1: none) at a priority class.
    class cData {
    public:
        cData(uint8_t priorityClass, int16_t voice);
        virtual ~cData() = default;
        cData(const cData&) = delete;
        cData& operator=(const cData&) = delete;

        uint32_t mSerial;  // from a process-wide counter starting at 1
        uint8_t mFlags = 0;
        uint8_t mClass;
        int16_t mVoice;
    };

    // A speech balloon with its two texts, queued at class 6 without a voice.
    class cDataFukidashi : public cData {
    public:
        cDataFukidashi(std::string text, std::string subText = {});

        std::string mText;
        std::string mSubText;
        uint32_t mHudHash = 0;  // 0 until shown
        float mDisplayTime = 0.0f;
    };

    explicit cChrSpeak(tCharacter* owner) : mpOwner(owner) {}
    virtual ~cChrSpeak() = default;
    cChrSpeak(const cChrSpeak&) = delete;
    cChrSpeak& operator=(const cChrSpeak&) = delete;

    static bool interrupts(uint8_t priorityClass) { return priorityClass <= 5; }
    // Whether a line of the class may be queued now: never while speaking is off; always on
    // an empty queue or for a class that does not interrupt; else only ahead of the head's
    // class.
    bool canRequest(uint8_t priorityClass) const;
    // Queues a voice of the kind (the database's voice kinds: attacks at class 5, damage at
    // class 2, "Dead" at class 1) picked from the owner's database list; false when the kind
    // has no voices, the class may not be requested now or "Dead" is turned off.
    bool requestVoice(uint8_t voiceKind);
    // Queues a line; an interrupting one first removes the head.
    void addData(std::unique_ptr<cData> line);
    // The queued line of a serial, or null.
    const cData* findData(uint32_t serial) const;
    // The queue's lines in order; a line stays valid until the queue drops it.
    size_t getDataCount() const;
    const cData* getData(size_t index) const;
    // Drops every queued line.
    void stopAll();

    tCharacter* getOwner() const { return mpOwner; }

    uint8_t mFlags = FLAG_ENABLE;

private:
    tCharacter* mpOwner;
    std::vector<std::unique_ptr<cData>> mQueue;
    mutable platform::RecursiveMutex mMutex;
};
