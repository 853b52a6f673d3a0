// Sound databases: the JSON text read into a pool, then every entry looked up by its name
// hash and its codec.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/AudioFuzz.h"
#include "system/JsonGetters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::audioEngine();
    picojson::value value;
    std::string error;
    const char* text = reinterpret_cast<const char*>(data);
    Vx::jsonParse(value, text, text + size, &error);
    Vx::cAudioPool pool;
    std::string language;
    pool.setupDatabase(value, [&language](Vx::cAudioDatabase*, const picojson::object& object) {
        Vx::jsonGetString(language, object, "Language");
    });
    for (const auto& entry : pool.getEntries()) {
        int32_t index = -1;
        pool.findFromHash(entry->mNameHash, &index);
        Vx::iAudioDecoder::codecOfPath(entry->mPath);
    }
    return 0;
}
