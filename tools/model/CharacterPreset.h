#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/cModelWriter.h"

// A small character for tests, seeds and benchmarks: the joints characters look for, body,
// cape, eye and foot-wear meshes, an eye material, and the animations characters play by
// name. examples/character.json is the same model as a description for yoha-mdl.
//
// Joints: "Y" (root, moved by root motion), "Hip", "Neck", "Head", "L_Foot", "R_Foot",
// "L_Collar", "R_Collar", "R_Hand", "R_Weapon", "L_Weapon", "Sword", "Magatama".
// Meshes: "Body", "Body_Cape", "Eye", "Foot_Waraji", "Foot_Geta". Materials: "Mat_Body",
// "Mat_Eye".
namespace yoha::tools {

// The animation base names, in the order characterAnimations gives them.
inline constexpr const char* kPresetWalk = "Anm_Walk";
inline constexpr const char* kPresetIdle = "Anm_Idle";
inline constexpr const char* kPresetTurn = "Anm_Turn_L";
inline constexpr const char* kPresetSit = "Anm_Sit";
inline constexpr const char* kPresetFacial = "Anm_Facial_Warai_Talk";
// The idle (60 game frames, looping) keeps the head from looking for its frames [0, 20).
// The walk: 60 game frames long, looping, "Y" moving 2 units along -Z per game frame.
inline constexpr float kPresetWalkLength = 60.0f;
inline constexpr float kPresetWalkStep = 2.0f;

MDL_DESC_T characterModel();
// {base name, description}.
std::vector<std::pair<std::string, ANM_DESC_T>> characterAnimations();

// The preset's files under the folder (which ends with '/'): "<folder>Model.zkmdl" and
// "<folder><base name>.zkanm" for each animation; {path, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> characterPresetFiles(const std::string& folder);

}  // namespace yoha::tools
