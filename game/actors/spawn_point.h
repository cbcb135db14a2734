// SpawnPoint: brings life onto a map (actor kind 16384, "Spawn"). At random intervals it creates
// a person or vehicle from a weighted list of prototypes, places it on the ground at its own
// position or at the nearest node of its path, sends it along that path and tells the running
// mission, so that mission code can give the newcomer a role. Freeplay fills its streets with
// civilians and traffic this way; missions switch spawn points on and off. A spawn point inside
// a house (or, named "firecheck...", beside one) does not spawn while that house burns.
//
// The game's tick runs Update for every spawn point (single player and host only); the spawned
// object is made through the scene's prototype factory.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/objects/actor.h"

class EGenericObject;
class EPath;
class Prototype;

class SpawnPoint : public Actor {
 public:
  // What the point spawns (asked of the freeplay throttle; vehicles mark their path).
  enum Type : int32_t { SPT_PERSON = 0, SPT_VEHICLE = 1 };
  // The column value the mission's spawn-column hook is offered; an answer other than this
  // becomes the spawned object's own mover column.
  static constexpr int32_t kNoColumn = 20;
  // Mover columns given to spawned vehicles on paths and to flying animals.
  static constexpr int32_t kTrafficColumn = 15;
  static constexpr int32_t kAirplaneColumn = 8;
  static constexpr int32_t kBoatColumn = 5;
  static constexpr int32_t kShipColumn = 6;

  struct Entry {
    Prototype* prototype = nullptr;
    float weight = 0.0f;
  };

  SpawnPoint();
  ~SpawnPoint() override;

  // Enters the class in the actor class table (kind AK_SPAWN_POINT).
  static void RegisterClass();

  // Stores the flag; switching from inactive to active with `restart` sets the countdown to 0,
  // so that the next tick makes an attempt.
  void SetActive(bool active, bool restart);
  // Stores the position dropped to the ground (from 150 above it).
  void SetPosition(const eng::Vec4& position);
  // Once per spawn point, while freeplay runs: the enterable house the point lies in, or for a
  // point named "firecheck..." the house beside it whose fire stops the spawning.
  void FindHouse();
  // The game's tick: nothing on the client side of a multiplayer game (session kinds 4, 5, 6,
  // 8, 10 and above 12), else one spawning step.
  void Update() override;
  // One spawning step: the countdown, then at most one object made (see the .cpp).
  void Spawn();

  // Appends an entry (the prototype's model is kept resident).
  void AddEntry(Prototype* prototype, float weight);
  const std::vector<Entry>& GetEntries() const { return mEntries; }
  // The entry the weighted draw r (0 to 32767) chooses, with the rule that the last prototype
  // is never drawn twice in a row; -1 when the walk runs off the end.
  int ChooseEntry(int r) const;

  // Stored forms: the map record (version 259; newer ones are refused) and the archive.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // --- Fields, in declaration order ---
  int32_t mType = SPT_VEHICLE;
  float mInterval = 10.0f;
  float mIntervalVariation = 5.0f;
  float mCountdown = 5.0f;
  std::vector<Entry> mEntries;
  bool mActive = true;
  bool mSpawnAtPath = true;
  EPath* mPath = nullptr;        // the scene's
  EPath* mEscapePath = nullptr;  // the scene's
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mEditorRadius = 100.0f;
  float mInitialSpeed = 5.0f;
  int32_t mCivilianBehaviour = 0;
  bool mHouseLookupDone = false;
  int32_t mHouse = 0;           // the enterable house the point lies in
  int32_t mFireCheckHouse = 0;  // the house a "firecheck" point watches
  Prototype* mLastPrototype = nullptr;

 private:
  // The prototype of a stored file name, with its model made resident; null (and the "not
  // defined" line) when it cannot be had or leaves its device.
  Prototype* FetchPrototype(const BLWString& fileName);
  // Whether the house of that identifier exists and burns.
  static bool HouseBurns(int32_t id);
  // Reports a blocked attempt to freeplay and the console.
  void ReportBlocked();
  // Makes and places the object; the column is kNoColumn unless the mission gave one.
  void CreateObject(Prototype* prototype, const eng::Vec3& position, float yaw, int32_t column);
};
