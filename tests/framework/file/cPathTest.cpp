/*
 * Checks how path texts are normalised and split, how paths above the root are refused, and how a
 * game path becomes a path on disk. The tables pair an input with its expected parts, the refusals
 * are also read back from the log, and the clipboard helper is tried with and without SDL video.
 * The data root is process-wide, so the test that depends on it sets it first.
 */
#include "file/cPath.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "file/sFile.h"
#include "support/TempDir.h"
#include "system/sLogger.h"

namespace {

using yoha::test::TempDir;

// Backslashes become slashes, empty and "." components vanish and ".." removes the component
// before it, so "Param/Game/../x.json" loses "Game". A text ending in a slash is all folder and
// has an empty file name.
TEST(cPath, NormalisesIntoFullPathFolderAndFileName) {
    struct Case {
        const char* mText;
        const char* mFull;
        const char* mFolder;
        const char* mFile;
    };
    const Case cases[] = {
        {"Param\\Game\\EventFlag.csv", "Param/Game/EventFlag.csv", "Param/Game/", "EventFlag.csv"},
        {"Model/Character/", "Model/Character/", "Model/Character/", ""},
        {"a.txt", "a.txt", "", "a.txt"},
        {"Param//Game/./x.json", "Param/Game/x.json", "Param/Game/", "x.json"},
        {"Param/Game/../x.json", "Param/x.json", "Param/", "x.json"},
        {"/YohaConfig.json", "YohaConfig.json", "", "YohaConfig.json"},
        {"./a.txt", "a.txt", "", "a.txt"},
        {"a/b/../../c", "c", "", "c"},
        {"", "", "", ""},
        // A folder text with nothing left of it names the root folder.
        {"/", "/", "", ""},
        {"./", "/", "", ""},
        {"\\", "/", "", ""},
        {"a/../", "/", "/", ""},
    };
    for (const Case& c : cases) {
        const Vx::cPath path(c.mText);
        EXPECT_EQ(path.getFullPath(), c.mFull) << c.mText;
        EXPECT_EQ(path.getFolder(), c.mFolder) << c.mText;
        EXPECT_EQ(path.getFileName(), c.mFile) << c.mText;
    }
}

TEST(cPath, RefusesPathsAboveTheRootWithAWarning) {
    // The folder is declared before the logger and so outlives it, as the log file lies inside.
    TempDir dir(true);
    Vx::sLogger logger("T");
    // What counts is the depth at each step: in "a/../../x.json" the first ".." cancels "a" and
    // the second climbs above the root. A refused path becomes an empty object; nothing is thrown.
    for (const char* text : {"../x.json", "./../x.json", "a/../../x.json", "..\\..\\etc\\passwd"}) {
        const Vx::cPath path(text);
        EXPECT_TRUE(path.empty()) << text;
        EXPECT_EQ(path.getFolder(), "") << text;
        EXPECT_EQ(path.getFileName(), "") << text;
    }
    const std::string log = TempDir::read(dir / "T.log");
    EXPECT_NE(log.find("ルートフォルダより上のパスは定義できません。[../x.json]"), std::string::npos) << log;
    EXPECT_NE(log.find("ルートフォルダより上のパスは定義できません。[a/../../x.json]"), std::string::npos);

    // A component past the platform's limit is refused too.
    EXPECT_TRUE(Vx::cPath("Param/" + std::string(260, 'x')).empty());
    // The limit of 259 holds for a single component: the whole accepted path is 6 + 259 = 265
    // characters long.
    EXPECT_FALSE(Vx::cPath("Param/" + std::string(259, 'x')).empty());
}

TEST(cPath, ExtensionsAndCompanionJson) {
    EXPECT_EQ(Vx::cPath("Sound/voice.ogg").getExtension(), "ogg");
    // Without a dot the whole file name counts as the extension, which is why "VOICE" matches
    // "voice" below.
    EXPECT_EQ(Vx::cPath("Sound/voice").getExtension(), "voice");
    // Just the part after the last dot of the file name goes; the dot in the folder plays no role.
    EXPECT_EQ(Vx::cPath("a.b/c.tar.gz").getNameWithoutExt(), "c.tar");
    EXPECT_EQ(Vx::cPath("Model/Stage/tree.zkmdl").getJsonPath(), "Model/Stage/tree.json");
    // The argument is a list separated by semicolons and compared without regard to case. An entry
    // has to match in full: neither the empty one nor "og" matches "ogg".
    EXPECT_TRUE(Vx::cPath("Sound/voice.ogg").setExtension("wav;OGG"));
    EXPECT_FALSE(Vx::cPath("Sound/voice.ogg").setExtension("wav;;og"));
    EXPECT_TRUE(Vx::cPath("Sound/voice").setExtension("VOICE"));
    EXPECT_FALSE(Vx::cPath("Sound/voice.ogg").setExtension(nullptr));
}

TEST(copyToClipboard, PutsTextOnTheClipboardWhenThereIsOne) {
    // An earlier test in the same process may have started video already, so the case without a
    // clipboard runs only when it is really absent.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) Vx::copyToClipboard("no clipboard yet: nothing happens");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL hands over memory that the caller must free with SDL_free(), so the text is copied
    // first.
    const auto clipboard = [] {
        char* text = SDL_GetClipboardText();
        std::string copy = text ? text : "";
        SDL_free(text);
        return copy;
    };
    Vx::copyToClipboard("Param/Game/EventFlag.csv 0x811c9dc5 \xE3\x81\x82");
    EXPECT_EQ(clipboard(), "Param/Game/EventFlag.csv 0x811c9dc5 \xE3\x81\x82");
    Vx::copyToClipboard("");
    EXPECT_EQ(clipboard(), "Param/Game/EventFlag.csv 0x811c9dc5 \xE3\x81\x82")
        << "an empty text changes nothing";
    Vx::copyToClipboard("second");
    EXPECT_EQ(clipboard(), "second");
    // SDL counts subsystem starts, so this gives back just the one made above.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(makeFullPath, DataRootWorkingFolderAndDriveLetters) {
    Vx::setDataRoot("dataWin");
    struct Case {
        const char* mPath;
        const char* mFull;
    };
    // Relative paths go below the data root, leading slashes are dropped and leave a path relative
    // to the working folder, and a path with a drive letter stays as it is.
    const Case cases[] = {
        {"Param/a.csv", "dataWin/Param/a.csv"},
        {"/YohaConfig.json", "YohaConfig.json"},
        {"//etc/passwd", "etc/passwd"},  // never an absolute path
        {"/", ""},
        {"C:/data/x.bin", "C:/data/x.bin"},
        {"Savedata/system", "dataWin/Savedata/system"},
    };
    for (const Case& c : cases) EXPECT_EQ(Vx::makeFullPath(c.mPath), c.mFull) << c.mPath;
    // The cast picks the const char* overload; null is treated like an empty path and gives the
    // root folder.
    EXPECT_EQ(Vx::makeFullPath(static_cast<const char*>(nullptr)), "dataWin/");
}

}  // namespace
