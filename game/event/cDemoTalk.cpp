#include "event/cDemoTalk.h"

void cDemoTalk::reset() {
    mpTable = nullptr;
    mpGroup = nullptr;
    mpRow = nullptr;
    mEntries.clear();
    mFlags = 0;
    mInputPhase = 0;
    mStepTime = 0.0f;
    mReleasedTagRow = 0xFFFF;
    mJumpRow = 0xFFFF;
    mAppealId = 0;
    mFocusId = 0;
    mSpeakerMasks.clear();
}
