#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Keys played into the program by frame number, for runs that must drive the game without a
// person at the keyboard (the program's own end-to-end tests). The text is a list of steps
// separated by blanks or commas:
//   "F:+K"  at frame F the virtual key K goes down (decimal, e.g. 13 Enter, 38 Up),
//   "F:-K"  at frame F it comes up,
//   "F:shot" at frame F Print Screen is typed (a screenshot of the next frame).
// While a script is installed it answers every key poll: a key is held between its two steps.
class cKeyScript {
public:
    struct STEP_T {
        uint64_t mFrame = 0;
        uint32_t mKey = 0;
        bool mbDown = false;
    };

    // False (with the step in error) when a step cannot be read; nothing is kept then.
    bool parse(const std::string& text, std::string* error = nullptr);
    const std::vector<STEP_T>& getSteps() const { return mSteps; }

    // Takes over the key polls (until the object goes) and queues the key events of the
    // steps of this frame.
    void install();
    void runFrame(uint64_t frame);
    bool isHeld(uint32_t virtualKey) const { return mHeld.count(virtualKey) != 0; }

    ~cKeyScript();

private:
    std::vector<STEP_T> mSteps;
    std::set<uint32_t> mHeld;
    size_t mNext = 0;
    bool mbInstalled = false;
};
