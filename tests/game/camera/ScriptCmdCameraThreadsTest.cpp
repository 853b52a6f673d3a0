// Scripts on the job threads create cameras with group 10 while other scripts look cameras up
// by id and change every camera at once. Built without the assembler (the thread-checking
// build has no tools): the words are written out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "graphics/sCamera.h"
#include "graphics/tMoveCamera.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"

namespace {

uint32_t op(uint8_t group, uint8_t command, uint8_t b2 = 0, uint8_t b3 = 0) {
    return uint32_t{group} | uint32_t{command} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24;
}

uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

std::vector<uint8_t> bytesOf(const std::vector<uint32_t>& w) {
    std::vector<uint8_t> bytes(w.size() * 4);
    std::memcpy(bytes.data(), w.data(), bytes.size());
    return bytes;
}

// Creates the cameras first .. first + count - 1, one a frame, then ends.
std::vector<uint8_t> creator(uint32_t first, uint32_t count) {
    std::vector<uint32_t> w = {1, 0, 4, 0};
    for (uint32_t id = first; id < first + count; ++id) {
        w.insert(w.end(), {op(10, 0), id, bits(0.0f), bits(0.0f), bits(640.0f), bits(360.0f)});
        w.push_back(op(1, 0, 1, 0));  // wait a frame
    }
    w.push_back(op(0, 0));
    return bytesOf(w);
}

// Every frame: the near clip of every camera, then a wait on camera `id` while it moves.
std::vector<uint8_t> writer(uint32_t id) {
    std::vector<uint32_t> w = {1, 0, 4, 0};
    const auto loop = static_cast<uint32_t>(w.size() * 4);
    w.insert(w.end(), {op(10, 8), 0xFFFFFFFFu, bits(5.0f)});
    w.insert(w.end(), {op(10, 18), id});
    w.push_back(op(1, 0, 1, 0));
    w.insert(w.end(), {op(2, 0), loop});
    return bytesOf(w);
}

// Every frame: waits on the cameras by id (reading whether they move).
std::vector<uint8_t> reader() {
    std::vector<uint32_t> w = {1, 0, 4, 0};
    const auto loop = static_cast<uint32_t>(w.size() * 4);
    for (uint32_t id = 1; id <= 12; ++id) w.insert(w.end(), {op(10, 18), id});
    w.push_back(op(1, 0, 1, 0));
    w.insert(w.end(), {op(2, 0), loop});
    return bytesOf(w);
}

TEST(ScriptCmdCameraThreads, CamerasAreCreatedWhileOtherScriptsFindThem) {
    tScriptCmd::registerCommands();
    Vx::sCamera cameras(1280, 720);
    {
        Vx::sTask tasks(4);
        tasks.add(new tScriptCmd(creator(1, 6), "create-a", nullptr), 0);
        tasks.add(new tScriptCmd(creator(7, 6), "create-b", nullptr), 0);
        tasks.add(new tScriptCmd(writer(3), "write", nullptr), 0);
        tasks.add(new tScriptCmd(reader(), "read-a", nullptr), 0);
        tasks.add(new tScriptCmd(reader(), "read-b", nullptr), 0);
        for (int frame = 0; frame < 12; ++frame) tasks.updateFrame();

        EXPECT_EQ(cameras.getCameras().size(), 12u);
        for (uint8_t id = 1; id <= 12; ++id) {
            const auto* camera = dynamic_cast<const Vx::tMoveCamera*>(cameras.findById(id));
            ASSERT_NE(camera, nullptr) << int(id);
            EXPECT_FLOAT_EQ(camera->getViewport().mWidth, 640.0f) << int(id);
            EXPECT_EQ(camera->getList(), 11) << int(id);
        }
        // Ids 0 to 11 are reached by the every-camera form; 12 only by its own id.
        EXPECT_FLOAT_EQ(cameras.findById(11)->mNear, 5.0f);
        EXPECT_FLOAT_EQ(cameras.findById(12)->mNear, Vx::tCamera::kDefaultNear);
    }
}

}  // namespace
