#pragma once
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "math/Vector.h"
#include "script/SCRIPT_MESSAGE_T.h"
#include "script/tScript.h"

// The command-group handlers of the game's command table, by group number.

// Group 0: ending threads and routines, printing, image base.
void scriptCmd_system(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 1: threads, waits and virtual values.
void scriptCmd_thread(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 2: jumps, calls, switch tables and random branches.
void scriptCmd_jump(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 3: child scripts and task messages.
void scriptCmd_task(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 4: 64-bit integers, wrapping modulo 2^64.
void scriptCmd_integer(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 5: 64-bit floats, some commands in 32-bit precision.
void scriptCmd_float(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 6: addresses, the thread's stack, computed jumps, calls and thread starts.
void scriptCmd_address(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 7: three- and four-component vectors in 32-bit precision.
void scriptCmd_vector(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 8: inline strings, text comparison, texts with a number, the name hash.
void scriptCmd_text(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 9: pads, keyboard and mouse.
void scriptCmd_input(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 10: cameras and viewports: creation, reset view, clips, shake, free control, composite colour.
void scriptCmd_camera(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 11: camera animations and their data groups.
void scriptCmd_cameraAnimation(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 12: eased camera movement: position, target, twist, field of view, orbit, circling.
void scriptCmd_cameraMove(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 13: the key paths of a path camera.
void scriptCmd_pathCamera(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 14: the game camera: view hold, temporary adjustments, components.
void scriptCmd_gameCamera(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 15: category volumes, voice limits, the output mode and the audio loader groups.
void scriptCmd_soundSetting(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 16: playing sounds, event voices and synchronised music; stopping, pausing, resuming
// and finding channels.
void scriptCmd_soundPlay(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 17: one channel's volume, pans, pitch, 3D placement and script key.
void scriptCmd_soundChannel(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 56: effect spawns at points, joints, shots, widgets and attachments, a character's
// script effect slots, the screen capture and the effect groups' times, scale and trails.
void scriptCmd_effect(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 57: screen filters, shadows, the tone map, bloom, depth of field, the uniform colour,
// god rays, effect hits and the water-touch placement.
void scriptCmd_filter(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 18: the screen colour fade, the next process and its start, texts, the title's stage.
void scriptCmd_systemFlow(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 19: file requests and releases, event resources, random tables.
void scriptCmd_file(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 20: save data and the configuration file.
void scriptCmd_save(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 21: quests, their state bytes, requirement values and item requirements, and the
// quest-info display with its queued notices.
void scriptCmd_quest(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 22: loading, starting and releasing cut-scenes; a running cut-scene's cues, cuts, time,
// subtitles, scene-row blend and actors.
void scriptCmd_cinema(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 23: the kohaku, its gain counter, the game state's flag word and the kohaku HUD line.
void scriptCmd_kohaku(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 24: the inventory, crafting, equipment, enchantments, skills, the lamp, collecting and
// time-pass mining, and trade checks.
void scriptCmd_items(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 25: the calendar: date and hour, sun, clock jumps and skips, weather, temperature, wind,
// the time limit and prayers.
void scriptCmd_calendar(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 26: event flags by name, one-shot records, arrivals, landmark states, daily-quest times,
// flag requests, the veranda deck and travel messages.
void scriptCmd_eventFlag(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 27: villagers and pets, their schedules, works and restraints, placement records.
void scriptCmd_villager(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 28: the paddy's soilwork steps, their tools, the seed-selection basin and the heroine's
// farm work.
void scriptCmd_paddy(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 28's commands 61-71 and 97-127 (the rice, soil, water, manure and the season's results),
// called by scriptCmd_paddy with the command byte.
void scriptCmd_paddyState(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint32_t command);
// Group 29: hunger, the dinner menus, food processing, food buffs and the dinner table.
void scriptCmd_food(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 30: the play data's counters, training flags and the tower and flower-wave side modes.
void scriptCmd_playData(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 31: the configuration for the option screens, pad assignments, the skip wait,
// achievements and statistics, and the play difficulties.
void scriptCmd_settings(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 32: the running in-game process: random draws, area requests, the game clock, scene
// flags, area times, item drops, a scripted filter look, physics pieces, damage numbers,
// catchable objects and the end credits.
void scriptCmd_process(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 33: the in-game process's stage: event scripts, area moves, the arrival record, the
// stage start, the frame-rate limit and character resources.
void scriptCmd_stage(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 34: the in-game process's demo: its flags and named values, and its conversation.
void scriptCmd_demo(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 35: the world-map screen (cursor, landmarks, camera, collecting and expeditions).
void scriptCmd_worldMap(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 37: event objects: ids, owners and placement, script parameters, flags, the effect
// groups and sound channels they let go, finding objects and components, adding and removing
// components, messages to a component's script, prompts and crash components.
void scriptCmd_eventObject(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 38: the event model component: flags, bindings, eased position, rotation, scale, offset
// tracks and spin, placing by a character, the ballistic motion, the path, and the effect and
// sound lists.
void scriptCmd_eventModel(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 39: a running attack's own copy of its data: flags, timers, damage states, powers, air
// parameters, bounce, combo limit and hit interval; reset and hit-volume removal.
void scriptCmd_attackData(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 40: enemy spawn requests and their status overrides, spawning, killing, ending and
// counting the fighters.
void scriptCmd_enemySpawn(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 41: character resources, finding characters, teams, the player and the character's
// state flags, user values, script-address queue, script bits, input words and stage event.
void scriptCmd_character(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 42: character actions, animations, the answer word and name slots, waits, timers,
// named values, foot and attached effects, loop sounds and speech; from command 64 on it hands
// the instruction to scriptCmd_characterActionMore.
void scriptCmd_characterAction(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
void scriptCmd_characterActionMore(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 43: a character's position, rotation and body points, ground, plane and locator
// placement, facing and its velocity components; from command 54 on it hands the instruction
// to scriptCmd_characterMove.
void scriptCmd_characterTransform(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
void scriptCmd_characterMove(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 44: a character's eased position, rotation and tilt, its move target and move curve.
void scriptCmd_characterEase(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 45: a character's centre and joint points, what its look target resolved, the nearest
// team-mate's gap, the camera facing and the pad direction bits.
void scriptCmd_characterQuery(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 36: models: scale, opacity, materials and their colours, dynamic bones, joint
// attachments, transform offsets, the animation player and its waits, the layered animation
// and colour fades.
void scriptCmd_model(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 49: a character's model and animations, joints, draw and colour fades, foot wear,
// accessories and face (commands 0-71), and dolls with their parts (72-85).
void scriptCmd_characterModel(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 46: a character's attacks (named attacks, hit volumes, hit kind), its collision
// volumes, its ghost capsule and its take-down number.
void scriptCmd_characterAttack(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 47: a character's status multipliers, level, WP and shield gauges, hit-volume presets,
// strike combos, drops, lives and life parts, HP notices and ability containers.
void scriptCmd_characterStatus(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 48: the player and the heroine's forms (0-15, 53-73, 82), the hagoromo (16-52) and the
// species behaviours of creatures and bosses (74-81, 83-145).
void scriptCmd_player(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
void scriptCmd_playerRizavodi(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
void scriptCmd_playerSpecies(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 50: a character's AI, its work values and weighted actions, platoons, crowds and the
// Omizuchi fight's phase and draws.
void scriptCmd_characterAi(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 51: the current stage: name and flag tests, the music hand-over, stage sounds, script
// hooks, the scene (rows, overwrites, weather, volume, filters), databases, ray casts and stage
// objects with their transforms, attribute flags and model records.
void scriptCmd_stageObject(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 52: parts of particular stages: the home music and natural resources, the duck door,
// ox and distance music, the barn's works, the water wheel, the mountain foot's seedlings and
// the flower-wave match.
void scriptCmd_stageLocation(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 53: shots: spawns, finishing, searches, flags, life, age, speed, position, direction,
// follow attachment, physics push and the task header.
void scriptCmd_shot(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 54: a character's last shot homes on another shot.
void scriptCmd_shotHoming(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Group 55: a struck shot turns sideways (or bursts its children under a Fire attack).
void scriptCmd_shotTurn(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);
// Stands in a place of the table whose group is not built yet: every command of it is undefined.
void scriptCmd_undefinedGroup(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group);

// Copies text into the script's variable memory at dest, cut at 255 characters and at the end
// of that memory, always terminated; a dest elsewhere is refused with the error line (false).
bool scriptCmd_writeText(Vx::tScript* script, uint64_t dest, const char* text);

// A copy of the text that lives for the run, registered read-only with its size, for handing
// to scripts by address.
const char* scriptCmd_keepText(const std::string& text);

// The inline string at text, with next set to the word behind it; null (the script faulted, with
// the error line) when it runs past the image.
const char* scriptCmd_inlineString(Vx::tScript* script, const uint8_t* text, const uint8_t*& next);

// The text at a script address; empty for 0 or an address the script may not read.
std::string scriptCmd_textAt(Vx::tScript* script, uint64_t address);

// The handler at a game group's place (0-57).
Vx::ScriptCommandGroup scriptCmd_getGameGroup(uint8_t group);
// The per-command entries of a game group that has them (256, one for each value of the
// command byte, for Vx::tScript::addCommandGroup), null for the others.
const Vx::ScriptCommandGroup* scriptCmd_getGameCommands(uint8_t group);
// The entries of groups 2, 4, 5 and 6.
const Vx::ScriptCommandGroup* scriptCmd_jumpCommands();
const Vx::ScriptCommandGroup* scriptCmd_integerCommands();
const Vx::ScriptCommandGroup* scriptCmd_floatCommands();
const Vx::ScriptCommandGroup* scriptCmd_addressCommands();

// Declares the commands of groups 2, 4, 5 and 6 that the interpreter does itself from their
// decoded form (Vx::tScript::setQuickCommand); registerCommands does it with the table.
void scriptCmd_declareQuickCommands();

// Starts thread k at target, for group 1 and group 6 alike; ip already stands behind the
// command and becomes the target when the running thread restarts itself (null when the
// target is refused).
void scriptCmd_startThread(Vx::tScript* script, uint64_t* record, const uint8_t*& ip, int64_t k,
                           uint64_t target);

// A float converted to a 64-bit integer toward zero: NaN gives 0, values beyond the range
// the nearer limit.
inline int64_t scriptCmd_floatToInteger(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The pair a weighted random branch takes for the draw r (1-100): r less each pair's weight
// in turn until it is no longer above 0 or the last pair is reached. weights holds n values.
int32_t scriptCmd_pickWeighted(const int32_t* weights, int32_t n, int32_t r);


// Results and handles as every command group stores and reads them.
namespace scriptCmd {

// A handle handed to scripts: the object's address.
inline uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}
// The object a handle names; callers check it is live before using it.
template <class T>
T* pointerOf(uint64_t handle) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(handle));
}

// Register 6 takes results, register 3 the values conditional jumps test.
inline void setResult(uint64_t* record, uint64_t value) {
    record[Vx::tScript::REG_RESULT] = value;
}
inline void setSigned(uint64_t* record, int64_t value) {
    record[Vx::tScript::REG_RESULT] = static_cast<uint64_t>(value);
}
// Float results are stored as doubles.
inline void setFloat(uint64_t* record, double value) {
    record[Vx::tScript::REG_RESULT] = std::bit_cast<uint64_t>(value);
}
inline void setFlag(uint64_t* record, uint64_t value) {
    record[Vx::tScript::REG_FLAG] = value;
}
inline void setBoth(uint64_t* record, uint64_t value) {
    setResult(record, value);
    setFlag(record, value);
}

// n inline words behind the instruction at ip, from word first on; false (fault raised) when
// they leave the image.
inline bool inlineWords(Vx::tScript* script, const uint8_t* ip, uint32_t* out, uint32_t n, uint32_t first = 0) {
    for (uint32_t i = 0; i < n; ++i) out[i] = script->readInlineWord(ip, first + i);
    return !script->hasFault();
}

inline Vx::Vec3 vec3Of(const uint32_t* words) {
    return {std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1]), std::bit_cast<float>(words[2])};
}

}  // namespace scriptCmd
