#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "math/Vector.h"
#include "stage/tBgHome.h"

class iBgObject;
class tTanbo;

// The barn, where the indoor farming steps are worked: a home stage with the seedling box (a
// rice task of the box kind), twelve work objects shown or hidden by the paddy's open steps,
// the stacks of harvested rice, a guide cursor at its work place and the barn works' archives
// loaded by name. It can be drawn for the second camera too.
//
// The seedling box is held by the stage until start queues it; from then on the scheduler owns
// it and the stage keeps a pointer until kill.
class tBgHomeNaya : public tBgHome {
public:
    static constexpr uint8_t kWorkObjectCount = 12;
    static constexpr uint8_t kAnyForm = 0xFF;
    static constexpr uint8_t kAnyTool = 0xFF;
    // The barn's work objects: the farming step each belongs to, the heroine's form and the
    // step's tool it needs (any when unset) and whether it shows while that holds (1) or while
    // it does not (0).
    struct WORK_OBJECT_T {
        const char* mName;
        uint8_t mStep;
        uint8_t mForm;
        uint8_t mTool;
        uint8_t mShownWhen;
    };
    static constexpr WORK_OBJECT_T kWorkObjects[kWorkObjectCount] = {
        {"TaneSenbetsuTawara", 2, kAnyForm, kAnyTool, 1},
        {"Bg_Oke", 2, 2, kAnyTool, 0},
        {"Bg_TsuboDoro", 2, 2, 2, 0},
        {"Bg_TsuboShio", 2, 2, 3, 0},
        {"SyukakuIne", 9, kAnyForm, kAnyTool, 1},
        {"Bg_Senbakoki", 9, 7, 7, 0},
        {"DakkokuMomi", 10, kAnyForm, kAnyTool, 1},
        {"DakkokuMomi_Collision", 10, kAnyForm, kAnyTool, 1},
        {"Bg_Kine", 10, 8, 9, 0},
        {"Bg_Usu", 10, 8, 9, 0},
        {"Bg_Karakine", 10, 8, 10, 0},
        {"Bg_Karausu", 10, 8, 10, 0}};
    static constexpr uint8_t kRiceStackSlot = 4;
    static constexpr uint8_t kRiceStackCount = 20;
    static constexpr uint16_t kRicePerStack = 25;
    static constexpr const char* kRiceStackModel = "Syukaku_Ineyama.zkmdl";
    static constexpr Vx::Vec3 kSeedlingBoxPosition{-360.0f, 0.0f, 265.0f};
    static constexpr Vx::Vec3 kGuideCursorPosition{-700.0f, 150.0f, 250.0f};
    static constexpr const char* kGuideText = "Text/Tanbo/Soilwork.csvtxt";
    static constexpr uint8_t kNoGuide = 255;
    static constexpr uint32_t kSecondCameraMask = 3;
    static constexpr uint8_t kSecondCameraId = 1;

    explicit tBgHomeNaya(cBgDatabase& database);
    ~tBgHomeNaya() override;

    bool load() override;
    void start() override;
    void updateA() override;
    void kill() override;
    uint32_t getCameraMask() const override;

    // Callbacks 0 and 1 of the stage.
    void showForSecondCamera() { mbSecondCamera = 1; }
    void hideFromSecondCamera() { mbSecondCamera = 0; }

    // Requests the named barn work's archive once; an unknown name is logged.
    static void readResource(const std::string& name);
    // Releases the named barn work's archive when it is loaded; an unknown name is logged.
    static void freeResource(const std::string& name);

    // Shows the stacks for the rice of the threshing step; nothing when unchanged.
    void updateRiceStacks();
    // The guide cursor's frame: retitles the group's "Text" font when the step changes; true
    // (hidden) without barn work or while a step is under way.
    bool updateGuideCursor(int32_t group);

    // Rice stacks shown for an amount of rice: 0 for none, else one per started 25 up to 20.
    static uint8_t calcRiceStacks(uint16_t amount);

    tTanbo* getSeedlingBox() const { return mpSeedlingBox; }
    iBgObject* getWorkObject(size_t slot) const {
        return slot < mWorkObjects.size() ? mWorkObjects[slot] : nullptr;
    }
    uint8_t getShownRiceStacks() const { return mShownRiceStacks; }
    bool isSecondCamera() const { return mbSecondCamera != 0; }
    int32_t getGuideScript() const { return mGuideScript; }

private:
    void updateWorkObjects();

    std::unique_ptr<tTanbo> mpSeedlingBoxHeld;
    tTanbo* mpSeedlingBox = nullptr;
    std::array<iBgObject*, kWorkObjectCount> mWorkObjects{};
    uint8_t mbSecondCamera = 0;
    uint8_t mShownRiceStacks = 0;
    int32_t mGuideScript = 0;
};
