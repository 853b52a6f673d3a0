#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the game knows of one cut-scene before it plays: its archives, its resource files
// (models, animations, the script and the scene table, addressed by their index in
// mResources), the camera animation of each cut and the animations of each model. Built from
// the cut-scene folder's "Define.json"; the archives are held while the reference count is
// above 0.
class cCinemaDatabase {
public:
    static constexpr int16_t kNoCut = -1;

    struct MODEL_T {
        uint16_t mResource = 0;
        // Resource indices of the model's animations; the position in the list is the
        // animation number the cut-scene registers it under.
        std::vector<uint16_t> mAnimations;
    };

    // Reads "Param/Cinema/<name>/Define.json". A missing file leaves the description empty
    // apart from the script and the scene table; members of the wrong shape are logged with
    // the file's name and skipped.
    explicit cCinemaDatabase(const std::string& name);
    virtual ~cCinemaDatabase() = default;
    cCinemaDatabase(const cCinemaDatabase&) = delete;
    cCinemaDatabase& operator=(const cCinemaDatabase&) = delete;

    // "Param/Cinema/<name>/".
    std::string getDirectory() const;
    // "Cinema_<name>.arc".
    std::string getArchivePath() const;
    // The compiled script every cut-scene names after itself.
    std::string getScriptPath() const;

    // Takes a reference; the first one requests the archive and every extra archive.
    virtual void loadResource();
    // Gives a reference back: stops the cut-scene's sounds, and when the last reference
    // goes releases the archives. Nothing at count 0.
    virtual void freeResource();

    std::string mName;
    uint32_t mNameHash = 0;
    std::string mBgDir;
    std::vector<std::string> mExArchives;
    std::vector<std::string> mResources;
    // Per cut number, the resource index of its camera animation, or kNoCut.
    std::vector<int16_t> mCuts;
    std::vector<MODEL_T> mModels;
    uint32_t mRefCount = 0;

protected:
    // For stand-ins that read no file.
    cCinemaDatabase() = default;

private:
    void read(const std::string& path);
    void sortResources();
};
