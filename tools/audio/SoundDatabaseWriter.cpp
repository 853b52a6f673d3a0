/*
 * Builds the database as a picojson tree and serialises it in one go. Objects are sorted maps, so
 * keys come out in name order, not in the order assigned here.
 */
#include "audio/SoundDatabaseWriter.h"

#include <picojson.h>

namespace yoha::tools {

std::string writeSoundDatabase(const std::vector<SoundDbEntry>& entries,
                               const std::optional<std::vector<SoundDbLoader>>& loaders) {
    picojson::array db;
    for (const SoundDbEntry& entry : entries) {
        picojson::object object;
        object["mPath"] = picojson::value(entry.path);
        object["mCategory"] = picojson::value(entry.category);
        // Flags become the texts "1" and "0", not JSON booleans.
        object["mbLoop"] = picojson::value(std::string(entry.loop ? "1" : "0"));
        object["mbStream"] = picojson::value(std::string(entry.stream ? "1" : "0"));
        if (!entry.archivePath.empty()) object["mArchivePath"] = picojson::value(entry.archivePath);
        if (!entry.language.empty()) object["Language"] = picojson::value(entry.language);
        if (!entry.languageId.empty()) object["LanguageId"] = picojson::value(entry.languageId);
        db.emplace_back(object);
    }
    picojson::object root;
    root["db"] = picojson::value(db);
    // A list that is present but empty still writes an empty "loader" array; only an absent one
    // drops the member.
    if (loaders) {
        picojson::array groups;
        for (const SoundDbLoader& loader : *loaders) {
            picojson::object object;
            object["Name"] = picojson::value(loader.name);
            // Assigned after "Name", so a key of that name replaces it, and of repeated keys the
            // last one wins.
            for (const auto& [key, value] : loader.keys) object[key] = picojson::value(value);
            groups.emplace_back(object);
        }
        root["loader"] = picojson::value(groups);
    }
    return picojson::value(root).serialize(true);
}

}  // namespace yoha::tools
