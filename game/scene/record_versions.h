// The current version of every stored record of the map stream and the typed archive. Each
// record begins with its version word: its writer always writes the constant below, its reader
// accepts every version up to it and fills the fields older versions lack with defaults.
// Raising one record's version changes no other.
#pragma once

#include <cstdint>

namespace RecordVersion {

inline constexpr uint32_t kMapFrame = 259;
inline constexpr uint32_t kSceneBlock = 309;
inline constexpr uint32_t kActor = 259;
inline constexpr uint32_t kGameObject = 284;
inline constexpr uint32_t kObject = 257;
inline constexpr uint32_t kHouse = 257;  // EHouse and EOpenHouse
inline constexpr uint32_t kPerson = 269;
inline constexpr uint32_t kPersonRole = 257;
inline constexpr uint32_t kVehicle = 272;
inline constexpr uint32_t kLiquid = 273;
inline constexpr uint32_t kPolygon = 258;
inline constexpr uint32_t kPath = 263;
inline constexpr uint32_t kVirtualObject = 260;
inline constexpr uint32_t kFireObject = 260;
inline constexpr uint32_t kForceField = 257;
inline constexpr uint32_t kForceVolume = 256;
inline constexpr uint32_t kTrigger = 258;
inline constexpr uint32_t kStreet = 258;
inline constexpr uint32_t kSpawnPoint = 259;
inline constexpr uint32_t kSphere = 256;
inline constexpr uint32_t kStartEntryPoint = 256;
inline constexpr uint32_t kStoppingPoint = 258;
inline constexpr uint32_t kWaitingPoint = 260;
inline constexpr uint32_t kBridgeInstallPoint = 258;
inline constexpr uint32_t kAmbientPolygon = 257;
inline constexpr uint32_t kDetailPolygon = 263;
inline constexpr uint32_t kDecal = 260;
inline constexpr uint32_t kEntryExitPoint = 258;
inline constexpr uint32_t kCondition = 260;
inline constexpr uint32_t kConditionList = 256;
inline constexpr uint32_t kGridSection = 256;
inline constexpr uint32_t kSceneArchive = 340;  // savegame body, recordings, network copies
inline constexpr uint32_t kPrototype = 258;

}  // namespace RecordVersion
