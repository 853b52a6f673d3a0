/*
 * Drives the application's window services by handing messages straight to its message hook, with
 * no window behind them. Activation, key and file-drop messages go in, and the tests look at the
 * callbacks that ran, the flags and requests that were set, and the keyboard state. The last two
 * tests cover opening a path with the desktop's opener: one replaces that program with a small
 * script that records its arguments, the other checks the path rule alone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "device/Window.h"
#include "file/cPath.h"
#include "framework/input/InputTestSupport.h"
#include "input/sKeyboard.h"
#include "platform/MessageBox.h"
#include "platform/ShellOpen.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sMainWindows.h"

namespace {

using yoha::test::TempDir;
using yoha::test::input::FedKeys;

class ServicesApp : public Vx::sMainWindows {
public:
    explicit ServicesApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
};

// Sends a drop the way the hook expects it, with the address of the file list in the last
// parameter. The list only has to live until the call returns, which holds even for a braced
// temporary in the caller.
bool drop(ServicesApp& app, const std::vector<std::string>& files) {
    return app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_DROPFILES, 0,
                           static_cast<int64_t>(reinterpret_cast<intptr_t>(&files)));
}

TEST(WindowServices, ActivationHooksKeepTheirOrderAndRunOnActivation) {
    TempDir dir(true);
    ServicesApp app(dir.path().string());
    std::vector<int> calls;
    const uint32_t a = app.addActivateHook([&] { calls.push_back(1); });
    const uint32_t b = app.addActivateHook([&] { calls.push_back(2); });
    const uint32_t c = app.addActivateHook([&] { calls.push_back(3); });
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(c, 3u);
    app.removeActivateHook(b);
    app.removeActivateHook(99);  // unknown ids change nothing

    // Losing the focus clears the active flag but runs no hooks; only the activation that follows
    // does.
    app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_ACTIVATE, 0, 0);
    EXPECT_FALSE(app.isActive());
    EXPECT_TRUE(calls.empty());
    app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_ACTIVATE, 1, 0);
    EXPECT_TRUE(app.isActive());
    // Removing the second hook closes the gap without changing the order of the others.
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));

    // The focus going to the program's own message box keeps the game active.
    {
        // While this object lives, the program counts as showing its own message box, so the
        // deactivation is ignored. After the scope ends, the same message takes effect again.
        platform::MessageBoxShowing box;
        app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_ACTIVATE, 0, 0);
        EXPECT_TRUE(app.isActive());
    }
    app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_ACTIVATE, 0, 0);
    EXPECT_FALSE(app.isActive());

    // Ids keep counting up and are not handed out again: hook 2 was removed, yet the next id is 4.
    // An old id therefore cannot remove a newer hook.
    EXPECT_EQ(app.addActivateHook([&] { calls.push_back(4); }), 4u);
    app.clearActivateHooks();
    calls.clear();
    app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_ACTIVATE, 1, 0);
    EXPECT_TRUE(calls.empty());
}

TEST(WindowServices, EscapeWithTheExitQuestionAnswersNoWithoutADialog) {
    // Keeps the exit question from opening a dialog, which would leave the test waiting for an
    // answer.
    yoha::test::ScopedEnv noDialogs("YOHA_NO_DIALOGS", "1");
    TempDir dir(true);
    ServicesApp app(dir.path().string());
    Vx::sKeyboard keyboard;
    app.setExitConfirmation(true);
    // With the question switched on, the hook reports Escape (27) as handled and the keyboard
    // never sees the key. With it off, the hook returns false and the key is registered.
    EXPECT_TRUE(app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_KEYDOWN, 27, 0));
    EXPECT_EQ(keyboard.findKey(Vx::sKeyboard::KEY_ESCAPE), nullptr);

    app.setExitConfirmation(false);
    EXPECT_FALSE(app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_KEYDOWN, 27, 0));
    EXPECT_NE(keyboard.findKey(Vx::sKeyboard::KEY_ESCAPE), nullptr);
}

TEST(WindowServices, DropsReachTheHandlersWithTheFirstFileOnly) {
    TempDir dir(true);
    Vx::sLogger logger("DropTest");
    ServicesApp app(dir.path().string());
    std::vector<std::string> seen;
    // No handler, no drop.
    drop(app, {"a.txt"});
    const uint32_t first =
        app.addDropHandler([&](const Vx::cPath& path) { seen.push_back("1:" + path.getFullPath()); });
    const uint32_t second =
        app.addDropHandler([&](const Vx::cPath& path) { seen.push_back("2:" + path.getFullPath()); });
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);

    drop(app, {"Data/one.txt", "Data/two.txt", "Data/three.txt"});
    // Both handlers run in the order they were added, and each gets the first file only; the other
    // two are dropped.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Data/one.txt", "2:Data/one.txt"}));

    seen.clear();
    drop(app, {});
    // An empty list and an overlong path both stop before the handlers. The long one also leaves a
    // line in the log, which can be read while the logger is still alive.
    drop(app, {std::string(600, 'x')});
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(TempDir::read(dir / "DropTest.log").find("Dropped path too long (600 bytes)"),
              std::string::npos);

    app.removeDropHandler(first);
    drop(app, {"b.txt"});
    EXPECT_EQ(seen, (std::vector<std::string>{"2:b.txt"}));
    app.clearDropHandlers();
    EXPECT_EQ(app.getDropHandlerCount(), 0u);
    drop(app, {"c.txt"});
    EXPECT_EQ(seen.size(), 1u);
    // Clearing the handlers does not restart the numbering, so the next id after 1 and 2 is 3.
    EXPECT_EQ(app.addDropHandler([](const Vx::cPath&) {}), 3u);
}

TEST(WindowServices, PrintScreenAsksForTheKindOfItsHeldKey) {
    TempDir dir(true);
    ServicesApp app(dir.path().string());
    Vx::sKeyboard keyboard;
    FedKeys keys;
    struct Case {
        uint32_t mHeld;  // 0: none
        uint8_t mRequest;
    } const cases[] = {{45, 2}, {36, 3}, {0, 1}};
    for (const Case& c : cases) {
        keys.mVirtualKeys.clear();
        if (c.mHeld) keys.mVirtualKeys.insert(c.mHeld);
        // Cleared before each key press, so a request left by the previous case cannot pass for
        // this one's.
        app.setScreenShotRequest(0);
        app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_KEYDOWN, 44, 0);
        EXPECT_EQ(app.getScreenShotRequest(), c.mRequest) << "held " << c.mHeld;
    }
}

TEST(WindowServices, ShellOpenStartsTheOpenerOnlyForPathsInsideTheFolder) {
    TempDir dir(true);
    Vx::sLogger logger("ShellTest");
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path record = dir / "args.txt";
    {
        std::ofstream stub(bin / "xdg-open");
        // The script writes the argument count and then each argument, each followed by a bar. It
        // writes to a side file and renames it at the end, so the record is complete as soon as it
        // exists.
        stub << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << record.string() << ".part'\nmv '"
             << record.string() << ".part' '" << record.string() << "'\n";
    }
    chmod((bin / "xdg-open").c_str(), 0755);
    // The script's folder goes in front of the old search path, so it is found before an installed
    // opener, while the script can still find mv.
    const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    yoha::test::ScopedEnv env("PATH", path.c_str());
    ServicesApp app(dir.path().string());

    EXPECT_FALSE(app.shellOpen("../x"));
    EXPECT_FALSE(app.shellOpen("/etc/passwd"));
    EXPECT_FALSE(app.shellOpen("a/../../x"));
    EXPECT_FALSE(std::filesystem::exists(record));
    const std::string log = TempDir::read(dir / "ShellTest.log");
    EXPECT_NE(log.find("shellOpen: ../x is not inside the program's folder"), std::string::npos);

    ASSERT_TRUE(app.shellOpen("Manual folder/read me; rm -rf.txt"));
    // The opener runs on its own after shellOpen returns, so the record is polled for up to 500 ×
    // 10 ms, about five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One argument: the whole joined path, spaces and shell characters untouched.
    const std::string folder = std::filesystem::current_path().string();
    EXPECT_EQ(TempDir::read(record), "1|" + folder + "/Manual folder/read me; rm -rf.txt|");
}

TEST(WindowServices, PathsInsideTheFolder) {
    // What counts is whether the path ever climbs above its start. \"a/../b\" goes down, back and
    // down again and stays inside, while \"a/../../x\" ends one level above. The folder itself is
    // accepted as \".\", but an empty path is not.
    struct Case {
        const char* mPath;
        bool mbInside;
    } const cases[] = {{"a.txt", true},   {"Docs/a.pdf", true}, {"a/../b", true}, {"", false},
                       {"..", false},     {"../x", false},      {"/x", false},    {"a/../../x", false},
                       {"./../x", false}, {".", true}};
    for (const Case& c : cases) EXPECT_EQ(platform::isPathInsideFolder(c.mPath), c.mbInside) << c.mPath;
}

}  // namespace
