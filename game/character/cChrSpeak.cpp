#include "character/cChrSpeak.h"

#include "character/cChrDatabase.h"
#include "character/tCharacter.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <utility>

namespace {

std::atomic<uint32_t> gNextSerial{1};

}  // namespace

cChrSpeak::cData::cData(uint8_t priorityClass, int16_t voice)
    : mSerial(gNextSerial.fetch_add(1)), mClass(priorityClass), mVoice(voice) {}

cChrSpeak::cDataFukidashi::cDataFukidashi(std::string text, std::string subText)
    : cData(kClassFukidashi, -1), mText(std::move(text)), mSubText(std::move(subText)) {}

bool cChrSpeak::canRequest(uint8_t priorityClass) const {
    if (!(mFlags & FLAG_ENABLE)) return false;
    std::lock_guard lock(mMutex);
    if (mQueue.empty() || !interrupts(priorityClass)) return true;
    return priorityClass < mQueue.front()->mClass;
}

bool cChrSpeak::requestVoice(uint8_t voiceKind) {
    if (voiceKind >= cChrDatabase::VOICE_COUNT || !mpOwner || !mpOwner->mDatabase) return false;
    if (voiceKind == cChrDatabase::VOICE_DEAD && (mFlags & FLAG_NO_DEAD)) return false;
    const std::vector<int16_t>& voices = mpOwner->mDatabase->mVoices[voiceKind];
    if (voices.empty()) return false;
    const uint8_t priorityClass = voiceKind <= cChrDatabase::VOICE_ATTACK_S   ? 5
                                  : voiceKind <= cChrDatabase::VOICE_DAMAGE_S ? 2
                                                                              : 1;
    if (!canRequest(priorityClass)) return false;
    thread_local std::minstd_rand pick(0x5EEDu);
    const int16_t voice = voices[std::uniform_int_distribution<size_t>(0, voices.size() - 1)(pick)];
    addData(std::make_unique<cData>(priorityClass, voice));
    return true;
}

void cChrSpeak::addData(std::unique_ptr<cData> line) {
    if (!line) return;
    std::lock_guard lock(mMutex);
    if (!mQueue.empty() && interrupts(line->mClass)) mQueue.erase(mQueue.begin());
    mQueue.push_back(std::move(line));
    // Equal classes keep their arrival order.
    std::stable_sort(mQueue.begin(), mQueue.end(),
                     [](const auto& a, const auto& b) { return a->mClass < b->mClass; });
}

const cChrSpeak::cData* cChrSpeak::findData(uint32_t serial) const {
    std::lock_guard lock(mMutex);
    for (const auto& line : mQueue) {
        if (line->mSerial == serial) return line.get();
    }
    return nullptr;
}

size_t cChrSpeak::getDataCount() const {
    std::lock_guard lock(mMutex);
    return mQueue.size();
}

const cChrSpeak::cData* cChrSpeak::getData(size_t index) const {
    std::lock_guard lock(mMutex);
    return index < mQueue.size() ? mQueue[index].get() : nullptr;
}

void cChrSpeak::stopAll() {
    std::lock_guard lock(mMutex);
    mQueue.clear();
}
