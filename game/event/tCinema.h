#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceCsvTextEx.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "system/Task.h"

class cCinemaDatabase;
class cResourceCsvBgScene;
class iRCBSRow;
class tScriptCmd;
namespace Vx {
class cModel;
}

// Plays one cut-scene: built and loaded on the file finalize thread, then run in task list 5
// by sCinema. While it runs it drives the cut-scene's script, blends the scene rows the
// script names into the scene light, moves and draws its models, shows the subtitles with
// their voices and the skip gauge, holds the stage task and turns two screen filters off.
// Times are in frames of the task's delta.
class tCinema : public Vx::Task {
public:
    static constexpr const char* kTelopPath = "Param/Hud/Cinema/Telop.json";
    static constexpr const char* kSkipGaugePath = "Param/Hud/System/SkipGauge.json";
    static constexpr uint32_t kHudList = 1;
    static constexpr uint16_t kDrawPriority = 4208;
    static constexpr float kTelopY = 645.0f;
    static constexpr float kTelopLineStep = 8.0f;
    // The event voices of voice language L are pool 2 + L.
    static constexpr uint8_t kVoicePoolBase = 2;
    static constexpr uint32_t kVoicePlayFlags = 0x10;
    static constexpr uint8_t kVoiceChannelFlag = 8;
    static constexpr uint32_t kChannelCount = 4;
    static constexpr uint32_t kVoiceChannel = 3;
    // The screen filters the cut-scene turns off, by their place in the effect's filter
    // table, in this order.
    static constexpr uint32_t kFilterSlots[2] = {5, 0};

    struct CINEMA_MODEL_T {
        std::shared_ptr<Vx::cModel> mpModel;
        uint8_t mbVisible = 0;
        Vx::cEasing<Vx::Vec3> mPosition;
        // Euler angles in degrees.
        Vx::cEasing<Vx::Vec3> mRotation;
        Vx::cEasing<Vx::Vec3> mScale;

        CINEMA_MODEL_T();
    };

    explicit tCinema(cCinemaDatabase* database);
    ~tCinema() override;

    void start() override;
    void updateA() override;
    void draw() override;
    void kill() override;

    // Builds the scene-row object and the models from the loaded files. Finalize thread,
    // before the task is registered.
    void load();
    // 0 selects cut 1, a cut past the table the last one; the current cut keeps its time.
    void setCut(uint8_t cut);
    // The first model whose file name without its extension is name; null when none.
    CINEMA_MODEL_T* findModel(const std::string& name);
    // Whether the subtitles have reached the row tagged tag (and, with waitVoice, its voice
    // has ended).
    bool isTextPassed(const std::string& tag, bool waitVoice) const;
    // The dialogue table and the group whose rows are the subtitles; a table that is not
    // loaded or a group it lacks leaves no subtitles (logged).
    bool setupText(const std::string& path, const std::string& group);
    // The same on a table the caller keeps alive.
    void setupText(const cResourceCsvTextEx* table, const cResourceCsvTextEx::GROUP_T* group);

    // The subtitle step of every update and its row search; public for the script commands.
    void stepText();
    const Vx::cResourceCsvText::ROW_TEXT_T* findNextText() const;
    // Draws every visible model (the draw lists' callback).
    static void drawModels(void* object);

    cCinemaDatabase* getDatabase() const { return mpDatabase; }
    // The index of the current subtitle row in its group; -1 before the first.
    int32_t getTextIndex() const;

    // --- The fields the cut-scene commands read and write.
    cCinemaDatabase* mpDatabase = nullptr;
    uint32_t mCameraGroupId = 0;
    const cResourceCsvBgScene* mpSceneTable = nullptr;
    std::unique_ptr<iRCBSRow> mpSceneRow;
    uint32_t mSceneRowFrom = 0;
    uint32_t mSceneRowTo = 0;
    Vx::cEasing<float> mSceneRowBlend;
    std::vector<uint8_t> mDisabledFilters;
    std::vector<CINEMA_MODEL_T> mModels;
    int32_t mTelopGroupId = 0;
    int32_t mSkipGaugeGroupId = 0;
    std::array<int32_t, kChannelCount> mChannels{};
    tScriptCmd* mpScript = nullptr;
    const cResourceCsvTextEx* mpTextTable = nullptr;
    const cResourceCsvTextEx::GROUP_T* mpTextGroup = nullptr;
    const Vx::cResourceCsvText::ROW_TEXT_T* mpText = nullptr;
    uint8_t mCut = 0;
    float mCutTime = 0.0f;
    float mVoiceEndTime = 0.0f;
    uint8_t mbDebugDisp = 0;

private:
    void showText(const Vx::cResourceCsvText::ROW_TEXT_T& row);
    void playVoice(const Vx::cResourceCsvText::ROW_TEXT_T& row);
    void updateModels(float dt);
    void watchVoice(float dt);
    void deleteScript();
    tScriptCmd* mpScriptOwned = nullptr;
    // The file entry of the dialogue table, referenced while the subtitles use it.
    int32_t mTextHandle = -1;
};
