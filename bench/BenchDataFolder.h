#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/cChrDatabase.h"
#include "file/sFile.h"
#include "system/sTask.h"
#include "system/sTimer.h"

// A data folder of its own for one benchmark's world, under /tmp, made the data root while it
// lives and removed with it. Declared first in a world, it goes after everything reading it.
struct BenchDataFolder {
    BenchDataFolder() {
        char pattern[] = "/tmp/yoha-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        Vx::setDataRoot((folder / "dataWin").string());
    }
    ~BenchDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;

    void write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = folder / "dataWin" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Each (path, bytes) file written into the folder and read through the file manager, which
    // is left idle with all of them in.
    template <typename Files>
    void writeAndRead(const Files& files, Vx::sFile& file) const {
        Vx::sFile::READ_PARAM_T sync;
        sync.mSync = 1;
        for (const auto& [path, bytes] : files) {
            write(path, std::string(bytes.begin(), bytes.end()));
            file.read(path, sync);
        }
        file.waitIdle();
    }

    // One enemy record per kind ("Character/Enemy/<kind>.json", one archive and no model or
    // script) and the character list naming them.
    template <size_t N>
    void writeEnemyRecords(const char* const (&kinds)[N]) const {
        std::vector<std::string> paths;
        for (const char* kind : kinds) {
            paths.push_back(std::string("Character/Enemy/") + kind + ".json");
            yoha::tools::CharacterFileDesc desc;
            desc.mResources.push_back(
                {{{"ArchivePath", std::string("Character/") + kind + "/Common.arc"}}, {}});
            write(paths.back(), yoha::tools::writeCharacterFile(desc));
        }
        write(cChrDatabase::kListPath, yoha::tools::writeCharacterList(paths));
    }

    std::filesystem::path folder;
};

// The managers every frame of a bench world runs on: a scheduler running each job on the
// caller, a stopped clock that moves one frame a frame, and one file thread.
inline void makeFrameManagers(std::unique_ptr<Vx::sTask>& tasks, std::unique_ptr<Vx::sTimer>& timer,
                              std::unique_ptr<Vx::sFile>& file) {
    tasks = std::make_unique<Vx::sTask>(1);
    tasks->setSingleTask(true);
    timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
    timer->mFixedDelta = 1.0f;
    file = std::make_unique<Vx::sFile>(1);
}
