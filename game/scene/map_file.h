// The map file (".zqm"): a short frame around the scene block. The frame is the magic "TRVM"
// (read and not compared), the frame version (written 259, 260 and above refused), the scene
// block (EScene::WriteMap / ReadMap), from frame version 258 the map conditions' block, and from
// 259 the two shadow strengths `zq_shadow_object` and `zq_shadow_terrain` (int32 each).
//
// The map tool, the editor's map loading and saving and the game's map loading all go through
// these functions.
#pragma once

#include <cstdint>
#include <vector>

class BLFile;
class EScene;
struct SceneMapSection;

inline constexpr char kMapFileMagic[4] = {'T', 'R', 'V', 'M'};

// Writes the whole frame with the scene block at the file's position; false when any part
// cannot be written.
bool WriteMapFrame(EScene& scene, BLFile* file);
// Reads a whole frame into the scene: "?Invalid map version" (the scene untouched), "?Load scene
// failed" or "?Load conditions failed" on the console when a part is refused. `sections`, when
// given, receives the start of every section read (frame and scene block).
bool ReadMapFrame(EScene& scene, BLFile* file, std::vector<SceneMapSection>* sections = nullptr);

// The map written to a temporary file beside `url`, which replaces the old file only when the
// whole map went out: a failed write answers false and leaves the old file as it was.
bool SaveMapFile(EScene& scene, const char16_t* url);
// The map read from the file of the data devices at `url`; false (with a "?" line) when it
// cannot be opened or is refused.
bool LoadMapFile(EScene& scene, const char16_t* url);

// The map conditions' block of the program's conditions list. Every read starts the list empty;
// only frames from version 258 on carry the block. Without a list (a tool that made none) the
// empty block is written and only an empty block is read: records are refused, never dropped.
bool WriteMapConditions(BLFile* file);
bool ReadMapConditions(BLFile* file, uint32_t mapVersion);
