#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes sound database files ("db" entries, and for the in-memory database the "loader"
// groups) as the program reads them: every value a text.
namespace yoha::tools {

struct SoundDbEntry {
    SoundDbEntry(std::string pathIn, std::string categoryIn = "SE", bool loopIn = false,
                 bool streamIn = false, std::string archive = {})
        : path(std::move(pathIn)),
          category(std::move(categoryIn)),
          loop(loopIn),
          stream(streamIn),
          archivePath(std::move(archive)) {}

    std::string path;
    std::string category = "SE";
    bool loop = false;
    bool stream = false;
    std::string archivePath;  // empty: no key
    std::string language;     // empty: no key
    std::string languageId;   // empty: no key
};

// One loader group: its name and its keys as written ("Ids", "Begin", "EndJp", ...).
struct SoundDbLoader {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

// The JSON text of a database; loaders absent: no "loader" member.
std::string writeSoundDatabase(const std::vector<SoundDbEntry>& entries,
                               const std::optional<std::vector<SoundDbLoader>>& loaders = std::nullopt);

}  // namespace yoha::tools
