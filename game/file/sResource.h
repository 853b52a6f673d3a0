#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/Singleton.h"

// The common resources of the game: the five archives every scene needs, read once at the
// start and kept for the whole run; the set-up of the system textures, the shaders and the
// game managers that runs on the finalize thread once every file is in; and the event
// archives that stages and scripts request and release by name hash while the game runs.
class sResource : public Vx::Singleton, public Vx::GlobalInstance<sResource> {
public:
    // One member of "Resource/ResList_Event.json": an event and the archive it reads.
    class cEventResource {
    public:
        cEventResource(std::string name, std::vector<std::string> files);
        virtual ~cEventResource() = default;
        cEventResource(const cEventResource&) = delete;
        cEventResource& operator=(const cEventResource&) = delete;

        // The member name; the archive file is the name followed by ".arc".
        std::string mName;
        std::vector<std::string> mFiles;
        // 0: not requested; otherwise the requester's value (stages pass their id).
        int32_t mRequest = 0;
        // The name begins with "NoArc_": requests only record the value.
        bool mbNoArchive = false;
    };

    static constexpr const char* kArchives[] = {"Common.arc", "Common2.arc", "Common_Icon.arc", "Script.arc",
                                                "Text.arc"};
    static constexpr const char* kEventListPath = "Resource/ResList_Event.json";
    static constexpr const char* kPetPath = "Param/Game/Schedule/Pet.json";
    static constexpr const char* kDataSavingPath = "Param/Hud/System/DataSaving.json";
    static constexpr const char* kNowLoadingPath = "Param/Hud/System/NowLoading.json";
    static constexpr uint8_t kSystemJobPriority = 0;
    static constexpr uint8_t kGameJobPriority = 2;

    // Reads the common archives and queues the set-up (see the .cpp). With every read done
    // it returns once the set-up has run; with an asynchronous read outstanding at once.
    sResource();
    // Waits for the file manager to be idle (a queued set-up job must not outlive the
    // manager), then releases every requested event archive.
    ~sResource() override;

    // False while the set-up runs and while no sResource exists.
    static bool isLoaded() {
        const sResource* resource = get();
        return resource && resource->mbLoaded.load() != 0;
    }

    // Marks the event wanted with the value and, on its first request, reads its archive
    // asynchronously. Unknown hashes and value 0 do nothing.
    void requestEventResource(uint32_t nameHash, int32_t value);
    // Drops the request and releases the archive; an event not requested is left alone.
    void releaseEventResource(uint32_t nameHash);
    // The text of the code in the configured language, from a loaded CSV text table.
    static const std::string& getResourceText(const std::string& path, const std::string& name);

    // The two after-load jobs (public so that the order of the set-up can be driven by hand).
    void setupSystem();
    void setupGame();
    // Fills the event table from the event list. A list of the wrong shape is logged with
    // its path and the members read before the fault stay.
    void readEventList();

    const cEventResource* findEventResource(uint32_t nameHash) const;
    // Tests and harnesses that need the loaded mark without running the set-up.
    void setLoaded(uint8_t loaded) { mbLoaded.store(loaded); }
    size_t getEventResourceCount() const { return mEventResources.size(); }
    const std::unordered_map<uint32_t, std::unique_ptr<cEventResource>>& getEventResources() const {
        return mEventResources;
    }

    // Told the name of each set-up step as it begins; for the tests of the set-up order.
    using StepHook = std::function<void(const char* step)>;
    static void setStepHook(StepHook hook);

private:
    void step(const char* name) const;
    void setupDataSavingHud() const;
    void setupNowLoadingHud() const;
    void setupPets() const;
    void setupDefaultHits() const;

    std::unordered_map<uint32_t, std::unique_ptr<cEventResource>> mEventResources;
    int64_t mStartTime = 0;
    std::atomic<uint8_t> mbLoaded{0};
};
