#pragma once
#include <string>
#include <utility>
#include <vector>

namespace yoha::tools {

// A value of a stage file: a text, a list or an object whose members keep the order given.
struct StageJson {
    enum Kind { TEXT, LIST, OBJECT };
    Kind mKind = TEXT;
    std::string mText;
    std::vector<StageJson> mList;
    std::vector<std::pair<std::string, StageJson>> mMembers;
    // Objects of named members close with "_e":0; maps keyed by data names (stage names,
    // model paths) have no closer.
    bool mbEnd = true;

    StageJson() = default;
    StageJson(const char* text) : mText(text) {}             // NOLINT: texts are written as they are
    StageJson(std::string text) : mText(std::move(text)) {}  // NOLINT
    static StageJson list(std::vector<StageJson> items);
    static StageJson texts(const std::vector<std::string>& items);
    static StageJson object(std::vector<std::pair<std::string, StageJson>> members, bool end = true);
};

// Members of one object as key and text.
using StageKeys = std::vector<std::pair<std::string, std::string>>;
StageJson toObject(const StageKeys& keys, bool end = true);

// Writes the value as the program's JSON writer does: one member a line, tab indents, every
// text quoted, each object closed by the member "_e":0.
std::string writeStageJson(const StageJson& root);

// "Param/Bg/Database.json". Each entry of mBg is one object of stage name -> folder; the
// "Model" member is written when mbModel is set (its four lists always, "BgMat" and
// "RelativeResource" when not empty, one object per entry).
struct StageDatabaseDesc {
    std::vector<std::string> mOrnamentArchives;
    std::vector<StageKeys> mBg;
    bool mbModel = true;
    std::vector<std::string>
        mModelLists[4];  // InstancingDisable, Illuminate, HookDisable, ShadowCastPriority_Low
    std::vector<std::pair<std::string, std::vector<std::string>>> mBgMat;
    std::vector<std::pair<std::string, std::vector<std::string>>> mRelativeResources;
    std::vector<std::string> mTagTextures;
    // "MaterialSource" of "Model", one object per gathering-point record; left out when empty.
    std::vector<StageKeys> mMaterialSources;
};
std::string writeStageDatabase(const StageDatabaseDesc& desc);

// A stage's "Define.json": the main block ("-", always written) with its "CameraData" and
// "Locator" lists when not empty, then the top-level lists when not empty, then any further
// members as given (other shapes included).
struct StageDefineDesc {
    StageKeys mMain;
    std::vector<StageKeys> mCameraData;
    std::vector<StageKeys> mLocators;
    std::vector<std::string> mResources;
    std::vector<StageJson> mExResources;
    std::vector<StageJson> mDropItems;
    std::vector<StageJson> mResourceEx;
    std::vector<std::pair<std::string, StageJson>> mMore;
};
std::string writeStageDefine(const StageDefineDesc& desc);

// An extra resource element: its keys and, when not empty, its "Ex" condition.
StageJson stageExResource(const StageKeys& keys, const StageKeys& ex = {});
// A drop table element: its keys and its "Items" (each item's keys).
StageJson stageDropItem(const StageKeys& keys, const std::vector<StageKeys>& items);
// A barn work of "ResourceEx".
StageJson stageResourceEx(const std::string& name, const std::string& archive,
                          const std::vector<std::string>& resources);

// A stage's "GetItem.json": {"-": [objects of kind -> item names]}.
std::string writeStageGetItem(const std::vector<StageKeys>& lists);
// A stage's "ResourceList.json": the paths and the "InstanceCount" object.
std::string writeStageResourceList(const std::vector<std::string>& paths,
                                   const StageKeys& instanceCounts = {});

}  // namespace yoha::tools
