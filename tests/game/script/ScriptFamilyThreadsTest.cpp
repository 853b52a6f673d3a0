// Parent and child scripts stepped in parallel on the job threads: children broadcast
// messages every frame while the parent, which handles messages, ends and kills them.
// Built without the assembler (the thread-checking build has no tools): the words are
// written out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "script/tScriptCmd.h"
#include "system/sTask.h"

namespace {

uint32_t op(uint8_t group, uint8_t command, uint8_t b2 = 0, uint8_t b3 = 0) {
    return uint32_t{group} | uint32_t{command} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24;
}

constexpr uint8_t kImm = 0x2F;

std::vector<uint8_t> familyImage(uint32_t& handler) {
    std::vector<uint32_t> w = {1, 0, 8, 0};  // parent: 1 thread, 8 local words
    const uint32_t childAt = 16 + 4 * (5 * 3 + 2 + 1);
    for (int i = 0; i < 5; ++i) {
        w.insert(w.end(), {op(3, 1, 0, kImm), 0, childAt});  // child in list 0
    }
    w.push_back(op(1, 0, 6, 0));  // wait 6 frames
    w.push_back(op(0, 3));        // end every thread: the script and its children end
    handler = static_cast<uint32_t>(w.size() * 4);
    w.push_back(op(0, 0));  // the message handler does nothing
    EXPECT_EQ(w.size() * 4, childAt);
    w.insert(w.end(), {1, 0, 4, 0});  // child: 1 thread, 4 local words
    const uint32_t loop = static_cast<uint32_t>(w.size() * 4);
    // 3.2 #-1, #9, #1, #2: broadcast kind 9 with parameters 1 and 2
    w.insert(w.end(), {op(3, 2, kImm, 0), 0xFFFFFFFF, kImm, 9, op(0, 0, 0, kImm), 1, op(0, 0, 0, kImm), 2});
    w.push_back(op(1, 0, 1, 0));  // wait a frame
    w.insert(w.end(), {op(2, 0), loop});
    std::vector<uint8_t> bytes(w.size() * 4);
    std::memcpy(bytes.data(), w.data(), bytes.size());
    return bytes;
}

TEST(ScriptFamilyThreads, ChildrenEndWithTheirParentWhileRunningBesideIt) {
    tScriptCmd::registerCommands();
    Vx::sTask tasks(4);
    for (int round = 0; round < 4; ++round) {
        uint32_t handler = 0;
        std::vector<uint8_t> image = familyImage(handler);
        uint64_t slot = 1;
        auto* parent = new tScriptCmd(std::move(image), "family", &slot);
        ASSERT_TRUE(parent->isSetUp());
        parent->getRecord(0)[3] = Vx::tScript::HANDLER_MESSAGE;
        parent->getRecord(0)[4] = reinterpret_cast<uintptr_t>(parent->getImage()) + handler;
        tasks.add(parent, 0, true);
        for (int frame = 0; frame < 12; ++frame) tasks.updateFrame();
        EXPECT_EQ(slot, 0u);
        EXPECT_TRUE(tasks.getList(0).empty());
    }
}

}  // namespace
