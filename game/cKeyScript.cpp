/*
 * Turns a text of timed key steps into a sorted list and plays it by frame number. Parsing fills
 * the list, installing routes the program's key polls to the held-key set, and the per-frame call
 * updates that set and posts matching key events. The polls and the events therefore agree on
 * which keys are down. The installed callback points at this object, so it must stay at its
 * address until its destructor removes the callback.
 */
#include "cKeyScript.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/KeyState.h"

namespace {

constexpr uint32_t kKeyPrintScreen = 44;

}  // namespace

bool cKeyScript::parse(const std::string& text, std::string* error) {
    // Steps gather in a local list, so a bad word leaves an earlier script as it was.
    std::vector<STEP_T> steps;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == ','))
            ++at;
        if (at >= text.size()) break;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',')
            ++end;
        const std::string word = text.substr(at, end - at);
        at = end;
        const size_t colon = word.find(':');
        char* stop = nullptr;
        const unsigned long long frame = std::strtoull(word.c_str(), &stop, 10);
        // The number must end exactly at the colon: "12:+13" passes, "12x:+13" and ":+13" do not.
        if (colon == std::string::npos || colon == 0 || stop != word.c_str() + colon) {
            if (error) *error = word;
            return false;
        }
        const std::string action = word.substr(colon + 1);
        if (action == "shot") {
            // A shot at frame 10 presses the key at 10 and releases it at 11.
            steps.push_back({frame, kKeyPrintScreen, true});
            steps.push_back({frame + 1, kKeyPrintScreen, false});
            continue;
        }
        // Digits are checked first because strtoul would accept a second sign and stop silently at
        // stray characters.
        if (action.size() < 2 || (action[0] != '+' && action[0] != '-') ||
            !std::all_of(action.begin() + 1, action.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
            if (error) *error = word;
            return false;
        }
        const unsigned long key = std::strtoul(action.c_str() + 1, nullptr, 10);
        if (key == 0 || key > 255) {
            if (error) *error = word;
            return false;
        }
        steps.push_back({frame, static_cast<uint32_t>(key), action[0] == '+'});
    }
    // runFrame needs frame order. The stable sort keeps text order within a frame, so "5:+13
    // 5:-13" still goes down, then up.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const STEP_T& a, const STEP_T& b) { return a.mFrame < b.mFrame; });
    mSteps = std::move(steps);
    mNext = 0;
    return true;
}

void cKeyScript::install() {
    mbInstalled = true;
    platform::setAsyncKeyStateFeed([this](platform::KeyKind kind, uint32_t code) {
        if (kind == platform::KeyKind::Character) {
            // A typed letter polls its key, which the script names by its upper-case code.
            code = static_cast<uint32_t>(std::toupper(static_cast<int>(code)));
        }
        return isHeld(code);
    });
}

void cKeyScript::runFrame(uint64_t frame) {
    // The <= catches up on steps of skipped frames, and mNext ensures that each step plays once.
    for (; mNext < mSteps.size() && mSteps[mNext].mFrame <= frame; ++mNext) {
        const STEP_T& step = mSteps[mNext];
        if (step.mbDown) {
            mHeld.insert(step.mKey);
        } else {
            mHeld.erase(step.mKey);
        }
        platform::postVirtualKeyEvent(step.mKey, step.mbDown);
    }
}

cKeyScript::~cKeyScript() {
    // A script that was only parsed must not remove a feed another one installed.
    if (mbInstalled) platform::setAsyncKeyStateFeed({});
}
