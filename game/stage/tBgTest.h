#pragma once
#include <memory>
#include <string>

#include "stage/tBgDungeon.h"

class tSea;

// A test stage: a dungeon stage over an endless sea, cleared to opaque black.
class tBgTest : public tBgDungeon {
public:
    static constexpr uint32_t kClearColor = 0xFF000000u;
    static constexpr const char* kSeaShader = "Shader/Bg/Bg_Sea.zkshd";
    static constexpr const char* kSeaTextures[3] = {"Model/Bg/Test/Sea/St01_Sea_Normal.zktex",
                                                    "Model/Bg/Test/Sea/St01_Sea2_Normal.zktex",
                                                    "Model/Bg/Test/Sea/St01_Sea_EnvSphere.zktex"};

    explicit tBgTest(cBgDatabase& database);
    ~tBgTest() override;

    bool load() override;
    void start() override;
    void kill() override;

    // The sea: held by the stage until start hands it to the scheduler; null without its
    // program.
    tSea* getSea() const { return mpSea; }

    // The sea's program image, read at load; found nowhere, the stage has no sea.
    std::string mSeaShaderPath = kSeaShader;

private:
    std::unique_ptr<tSea> mpSeaHeld;
    tSea* mpSea = nullptr;
};
