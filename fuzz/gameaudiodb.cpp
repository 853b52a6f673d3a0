// The game's in-memory sound database: the input read by the audio front end's database
// load (entries, language records, loader groups), then every entry played under both
// voice languages, every group's ranges walked (finder, load, release) and a voice-language
// change with every group referenced.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/cArchiveWriter.h"
#include "audio/cAudioChannel.h"
#include "file/cFileReadCb.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "sound/sAudio.h"
#include "support/AudioFuzz.h"
#include "system/sConfig.h"

namespace {

struct FrontEnd {
    FrontEnd() {
        yoha::fuzz::audioEngine();
        file = new Vx::sFile(1);
        Vx::registerEngineReadCallbacks(*file);
        config = new Vx::sConfig();
        audio = new sAudio();
        // The archives the load requests exist (empty), so the requests complete.
        const std::vector<uint8_t> empty = yoha::tools::cArchiveWriter().build();
        for (const char* name : {"AudioCommon.arc", "AudioStream.arc"}) {
            yoha::fuzz::writeDataFile(name, empty.data(), empty.size());
        }
    }
    Vx::sFile* file;
    Vx::sConfig* config;
    sAudio* audio;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FrontEnd front;
    sAudio& audio = *front.audio;
    yoha::fuzz::writeDataFile(sAudio::kDatabasePaths[0], data, size);
    audio.loadDatabases();
    front.file->waitIdle();

    Vx::cAudioPool& pool = audio.getPool(0);
    const size_t entries = std::min<size_t>(pool.getEntryCount(), 64);
    for (uint8_t language = 0; language < 2; ++language) {
        front.config->mVoiceLanguage = language;
        for (size_t id = 0; id < entries; ++id) {
            if (Vx::cAudioChannel* channel = audio.play(0, static_cast<uint16_t>(id))) channel->kill();
        }
    }
    size_t groups = 0;
    for (sAudio::LOADER_T& loader : audio.getLoaders()) {
        if (++groups > 8) break;
        for (size_t id = 0; id < entries && id < 8; ++id) {
            audio.findIdInLoader(loader.mHash,
                                 Vx::cPath(pool.getEntry(static_cast<uint16_t>(id))->mPath).getFileName());
        }
        loader.mRefCount = 1;
        loader.mCommon.load();
        loader.mJp.load();
    }
    front.file->waitIdle();
    front.config->mVoiceLanguage = 1;
    audio.onVoiceLanguageChanged(0);
    front.file->waitIdle();
    for (const sAudio::LOADER_T& loader : audio.getLoaders()) {
        loader.mCommon.release();
        loader.mJp.release();
        loader.mEn.release();
    }
    front.config->mVoiceLanguage = 0;
    front.file->releaseByPath("AudioCommon.arc");
    front.file->releaseByPath("AudioStream.arc");
    Vx::nFrameworkAudioCb::clearArchives();
    Vx::sAudio::get()->update();
    return 0;
}
