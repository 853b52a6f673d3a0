/*
 * Turns descriptions of stage data into JSON text in two steps. The public writers first build a
 * tree of StageJson values in memory, adding optional members only when they hold something, and
 * writeStageJson then walks the tree once and appends to a single string. Member order in the
 * vectors is the order in the text, and the mbEnd flag of an object alone decides whether it gets
 * the "_e" closer.
 */
#include "stage/StageFileWriter.h"

#include "system/JsonWriter.h"

namespace yoha::tools {
namespace {

void indent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

// Keys and texts both come through here, so both are escaped.
void quoted(std::string& out, const std::string& text) {
    out += '"';
    out += Vx::jsonEscape(text);
    out += '"';
}

// Declared ahead because objects and values call each other to write nested data.
void writeValue(std::string& out, const StageJson& value, int depth);

// Starts at the current position, since the caller has already indented the line or written the
// key. Members sit one level deeper, and the closing brace returns to the depth passed in.
void writeObject(std::string& out, const StageJson& value, int depth) {
    out += "{\n";
    for (size_t i = 0; i < value.mMembers.size(); ++i) {
        indent(out, depth + 1);
        quoted(out, value.mMembers[i].first);
        out += "\t: ";
        writeValue(out, value.mMembers[i].second, depth + 1);
        // The closer is one more member, so with mbEnd even the last real member needs a comma.
        // Members a and b without mbEnd give a comma after a and none after b; with it both get
        // one, and "_e" ends the object.
        out += value.mbEnd || i + 1 < value.mMembers.size() ? ",\n" : "\n";
    }
    if (value.mbEnd) {
        indent(out, depth + 1);
        out += "\"_e\":0\n";
    }
    indent(out, depth);
    out += '}';
}

// Writes no indent before the value and no newline after it; the caller owns both. An empty list
// still takes two lines, "[" and then "]" at the given depth.
void writeValue(std::string& out, const StageJson& value, int depth) {
    switch (value.mKind) {
        case StageJson::TEXT:
            quoted(out, value.mText);
            return;
        case StageJson::OBJECT:
            writeObject(out, value, depth);
            return;
        case StageJson::LIST:
            out += "[\n";
            for (size_t i = 0; i < value.mList.size(); ++i) {
                indent(out, depth + 1);
                writeValue(out, value.mList[i], depth + 1);
                out += i + 1 < value.mList.size() ? ",\n" : "\n";
            }
            indent(out, depth);
            out += ']';
            return;
    }
}

// One flag serves the whole list, so its objects either all carry the closer or all go without.
StageJson objects(const std::vector<StageKeys>& list, bool end = true) {
    std::vector<StageJson> items;
    for (const StageKeys& keys : list) items.push_back(toObject(keys, end));
    return StageJson::list(std::move(items));
}

}  // namespace

StageJson StageJson::list(std::vector<StageJson> items) {
    StageJson value;
    value.mKind = LIST;
    value.mList = std::move(items);
    return value;
}

StageJson StageJson::texts(const std::vector<std::string>& items) {
    std::vector<StageJson> values;
    for (const std::string& item : items) values.emplace_back(item);
    return StageJson::list(std::move(values));
}

StageJson StageJson::object(std::vector<std::pair<std::string, StageJson>> members, bool end) {
    StageJson value;
    value.mKind = OBJECT;
    value.mbEnd = end;
    value.mMembers = std::move(members);
    return value;
}

// Every value becomes a TEXT node, so numbers passed as text come out in quotes. Duplicate keys
// are kept, as nothing here merges them.
StageJson toObject(const StageKeys& keys, bool end) {
    std::vector<std::pair<std::string, StageJson>> members;
    for (const auto& [key, text] : keys) members.emplace_back(key, StageJson(text));
    return StageJson::object(std::move(members), end);
}

std::string writeStageJson(const StageJson& root) {
    std::string out;
    writeValue(out, root, 0);
    out += '\n';
    return out;
}

std::string writeStageDatabase(const StageDatabaseDesc& desc) {
    // The order must match the indexes of mModelLists, because the loop below pairs the two by
    // position.
    static const char* const kLists[4] = {"InstancingDisable", "Illuminate", "HookDisable",
                                          "ShadowCastPriority_Low"};
    std::vector<std::pair<std::string, StageJson>> root;
    root.emplace_back("OrnamentArchive", StageJson::texts(desc.mOrnamentArchives));
    root.emplace_back("Bg", objects(desc.mBg, false));
    if (desc.mbModel) {
        std::vector<std::pair<std::string, StageJson>> model;
        for (int i = 0; i < 4; ++i) model.emplace_back(kLists[i], StageJson::texts(desc.mModelLists[i]));
        // Gives each entry an object of its own with a single member and no closer, because the
        // member's key is a data name. Two entries with the same name therefore stay two list
        // elements.
        auto named = [](const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
            std::vector<StageJson> list;
            for (const auto& [name, paths] : entries)
                list.push_back(StageJson::object({{name, StageJson::texts(paths)}}, false));
            return StageJson::list(std::move(list));
        };
        if (!desc.mBgMat.empty()) model.emplace_back("BgMat", named(desc.mBgMat));
        if (!desc.mRelativeResources.empty())
            model.emplace_back("RelativeResource", named(desc.mRelativeResources));
        if (!desc.mMaterialSources.empty())
            model.emplace_back("MaterialSource", objects(desc.mMaterialSources));
        root.emplace_back("Model", StageJson::object(std::move(model)));
    }
    root.emplace_back("TagTexture", StageJson::texts(desc.mTagTextures));
    return writeStageJson(StageJson::object(std::move(root)));
}

std::string writeStageDefine(const StageDefineDesc& desc) {
    // The main block is copied into its list when "-" is added to the root, so the camera and
    // locator members have to be appended before that.
    StageJson main = toObject(desc.mMain);
    if (!desc.mCameraData.empty()) main.mMembers.emplace_back("CameraData", objects(desc.mCameraData));
    if (!desc.mLocators.empty()) main.mMembers.emplace_back("Locator", objects(desc.mLocators));
    std::vector<std::pair<std::string, StageJson>> root;
    root.emplace_back("-", StageJson::list({main}));
    if (!desc.mResources.empty()) root.emplace_back("Resource", StageJson::texts(desc.mResources));
    if (!desc.mExResources.empty()) root.emplace_back("ExResource", StageJson::list(desc.mExResources));
    if (!desc.mDropItems.empty()) root.emplace_back("DropItem", StageJson::list(desc.mDropItems));
    if (!desc.mResourceEx.empty()) root.emplace_back("ResourceEx", StageJson::list(desc.mResourceEx));
    for (const auto& member : desc.mMore) root.push_back(member);
    return writeStageJson(StageJson::object(std::move(root)));
}

// The condition is wrapped in a list of one object. Empty ex keys add no member at all, unlike the
// "Items" of a drop item, which are written even as an empty list.
StageJson stageExResource(const StageKeys& keys, const StageKeys& ex) {
    StageJson value = toObject(keys);
    if (!ex.empty()) value.mMembers.emplace_back("Ex", StageJson::list({toObject(ex)}));
    return value;
}

StageJson stageDropItem(const StageKeys& keys, const std::vector<StageKeys>& items) {
    StageJson value = toObject(keys);
    value.mMembers.emplace_back("Items", objects(items));
    return value;
}

StageJson stageResourceEx(const std::string& name, const std::string& archive,
                          const std::vector<std::string>& resources) {
    StageJson value = toObject({{"Name", name}, {"mArchivePath", archive}});
    value.mMembers.emplace_back("Resources", StageJson::texts(resources));
    return value;
}

std::string writeStageGetItem(const std::vector<StageKeys>& lists) {
    return writeStageJson(StageJson::object({{"-", objects(lists)}}));
}

// The counts are keyed by data names and so get no closer, while the root object around them does.
std::string writeStageResourceList(const std::vector<std::string>& paths, const StageKeys& instanceCounts) {
    return writeStageJson(StageJson::object(
        {{"-", StageJson::texts(paths)}, {"InstanceCount", toObject(instanceCounts, false)}}));
}

}  // namespace yoha::tools
