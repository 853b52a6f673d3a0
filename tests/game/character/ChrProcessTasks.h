#pragma once
#include <gtest/gtest.h>

#include "character/sCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "system/sTask.h"

namespace yoha::test {

// The character pre- and post-process tasks, as the action process starts them.
inline void startCharacterProcesses(Vx::sTask& tasks, sCharacter& characters) {
    auto* pre = new tChrPreProcess();
    ASSERT_TRUE(tasks.add(pre, tChrPreProcess::kTaskList));
    characters.mPreProcess = pre;
    auto* post = new tChrPostProcess();
    ASSERT_TRUE(tasks.add(post, tChrPostProcess::kTaskList));
    characters.mPostProcess = post;
}

}  // namespace yoha::test
