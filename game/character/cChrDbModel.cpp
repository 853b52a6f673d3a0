/*
 * Fills a character kind's model setup from the "Model" element: visible meshes, joints, look-at
 * limits and foot wear. Blocks are looked up by member name, and an absent block leaves the
 * defaults of its fields standing. Meshes, eyes and foot wears are appended to their lists, so the
 * method belongs on a freshly made object; a second call would double those entries.
 */
#include "character/cChrDbModel.h"

#include "character/ChrJsonShape.h"
#include "system/StringUtil.h"

void cChrDbModel::read(const picojson::object& element) {
    if (const picojson::object* meshes = chrJson::firstObject(element, "MeshVisibleBody")) {
        // The object's members come in ascending byte order of their names.
        for (const auto& [name, value] : *meshes) {
            const std::string text = value.to_str();
            VISIBLE_MESH_T mesh;
            mesh.mName = name;
            for (const std::string& item : Vx::splitString(text, ',')) {
                const int64_t body = Vx::parseIntBase0<int64_t>(item);
                if (body < 0) {
                    // A negative number stands for every body and ends the list: "3,-1,5" sets bit
                    // 3, then all 32 bits, and never reaches the 5.
                    mesh.mBodies = 0xFFFFFFFFu;
                    break;
                }
                // The modulo keeps the shift within the 32-bit mask, so body 33 lands on bit 1.
                mesh.mBodies |= 1u << (body % 32);
            }
            mVisibleMeshes.push_back(std::move(mesh));
        }
    }
    for (const picojson::object* eye : chrJson::objects(element, "Eye")) {
        JOINT_T joint;
        Vx::jsonGetString(joint.mName, *eye, "mName");
        Vx::jsonGetVec3(joint.mOffset, *eye, "mOffset");
        mEyes.push_back(std::move(joint));
    }
    if (const picojson::object* mouth = chrJson::firstObject(element, "Mouth")) {
        Vx::jsonGetString(mMouth.mName, *mouth, "mName");
        Vx::jsonGetVec3(mMouth.mOffset, *mouth, "mOffset");
    }
    if (const picojson::object* lookat = chrJson::firstObject(element, "Lookat")) {
        Vx::jsonGetString(mLookat.mName, *lookat, "mName");
        Vx::jsonGetVec3(mLookat.mOffset, *lookat, "mOffset");
        std::string axis;
        if (Vx::jsonGetString(axis, *lookat, "EyeAxis"))
            mLookat.mEyeAxis = chrJson::indexOf(axis, kEyeAxisNames);
        float degrees = 0.0f;
        // The element gives degrees and the field holds radians: 60 becomes about 1.0472, the same
        // as the default.
        if (Vx::jsonGetFloat(degrees, *lookat, "mNeckLimitAngle"))
            mLookat.mNeckLimitAngle = degrees * 0.017453292f;
        Vx::jsonGetString(mLookat.mEyeMaterialName, *lookat, "mEyeMaterialName");
        Vx::jsonGetRangeVec2EyeLimit(mLookat.mEyeLimitUv, *lookat);
    }
    std::string text;
    if (Vx::jsonGetString(text, element, "AutoIdlingJoint")) mIdleJoints = Vx::splitString(text, ',');
    for (const picojson::object* wear : chrJson::objects(element, "FootWear")) {
        FOOT_WEAR_T entry;
        std::string material;
        // An absent or empty name skips the lookup and keeps index 0, "Barefoot".
        if (Vx::jsonGetString(material, *wear, "Material") && !material.empty())
            entry.mMaterial = chrJson::indexOf(material, kFootMaterialNames);
        Vx::jsonGetFloat(entry.mHeight, *wear, "mHeight");
        std::string meshes;
        if (Vx::jsonGetString(meshes, *wear, "MeshName")) entry.mMeshNames = Vx::splitString(meshes, ',');
        mFootWears.push_back(std::move(entry));
    }
    text.clear();
    if (Vx::jsonGetString(text, element, "mFootWearBare")) mFootWearBare = Vx::parseIntBase0<uint8_t>(text);
}
