#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "SaveTestSupport.h"
#include "file/AtomicWrite.h"
#include "file/cSaveThread.h"
#include "file/sSaveWindows.h"

namespace {

namespace fs = std::filesystem;
using Vx::sSave;

int sKillPipe = -1;

// In the child: tell the parent the save is half-way into its temporary file, then stay
// there until killed.
void holdMidWrite(const char*) {
    const char ready = 'h';
    if (::write(sKillPipe, &ready, 1) != 1) _exit(3);
    for (;;) pause();
}

class sSaveKillTest : public yoha::test::SaveFixture {};

// A process killed in the middle of a save (a crash, a power cut to the process) leaves
// the previous save whole and readable.
TEST_F(sSaveKillTest, KilledMidSaveLeavesThePreviousFile) {
    std::string oldBody;
    for (int i = 0; i < 1000; ++i)
        oldBody += "\t\t\"mOld" + std::to_string(i) + "\"\t: \"" + std::to_string(i) + "\",\n";
    std::string newBody;
    for (int i = 0; i < 40000; ++i)
        newBody += "\t\t\"mNew" + std::to_string(i) + "\"\t: \"" + std::to_string(i * 31) + "\",\n";
    {
        Vx::sSaveWindows save;
        ASSERT_TRUE(save.write(*writeInfo("game00", oldBody)));
    }
    const std::string oldFile = saveBytes("game00");

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        sKillPipe = fds[1];
        Vx::setAtomicWriteHook(&holdMidWrite);
        Vx::sSaveWindows save;
        if (!save.getSaveThread()) _exit(2);
        auto record = writeInfo("game00", newBody);
        save.getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataWrite>(save, record));
        for (;;) pause();
    }
    ::close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    const int polled = poll(&ready, 1, 30000);
    char byte = 0;
    const bool midWrite = polled == 1 && ::read(fds[0], &byte, 1) == 1 && byte == 'h';
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ::close(fds[0]);
    ASSERT_TRUE(midWrite) << "the child never reached the middle of its write";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // The kill landed mid-save: half a new file lies beside the old one.
    std::vector<fs::path> temps;
    for (const auto& item : fs::directory_iterator(mDir / "dataWin/Savedata")) {
        if (Vx::isAtomicWriteTemp(item.path().filename().string())) temps.push_back(item.path());
    }
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_GT(fs::file_size(temps[0]), 0u);

    EXPECT_EQ(saveBytes("game00"), oldFile);
    Vx::sSaveWindows save;
    auto record = readInfo("game00");
    EXPECT_EQ(save.read(*record), sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*record), oldBody);
    // The leftover is no save: finding the newest slot still gives the old file.
    sSave::FINDINFO_T find;
    find.mFilter = "game";
    save.find(find);
    EXPECT_EQ(find.mFoundName, "dataWin/Savedata/game00");

    // And the next save goes through beside it.
    ASSERT_TRUE(save.write(*writeInfo("game00", newBody)));
    EXPECT_EQ(save.read(*record), sSave::STATUS_SUCCESS);
    EXPECT_EQ(bodyOf(*record), newBody);
}

}  // namespace
