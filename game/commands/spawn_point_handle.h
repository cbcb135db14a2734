// SpawnPointHandle: the handle over a spawn point (actor kind 16384) through which missions
// switch a spawn point on or off, read its position and make it create one object at once.
// It derives from GameObject directly and adds the typed pointer and GetPositionXYZ. Every
// operation first asks IsValid; on an invalid handle it changes nothing. Main thread only.
#pragma once

#include "game/commands/generic_object_handle.h"
#include "game/commands/object_handle.h"

class SpawnPoint;

class SpawnPointHandle : public GameObject {
 public:
  // Empty: identifier 0, no pointers, never valid.
  SpawnPointHandle() = default;
  // The spawn point (identifier 0 for null); no kind test.
  explicit SpawnPointHandle(SpawnPoint* spawnPoint);
  SpawnPointHandle(const SpawnPointHandle& other);
  // The other's identifier and actor; the spawn point only when the other is valid and its
  // actor is one.
  explicit SpawnPointHandle(const GameObject& other);
  SpawnPointHandle& operator=(const SpawnPointHandle& other);
  // Replaces only the spawn point pointer: the actor when it is a spawn point, else null.
  void SetSpawnPointObject(Actor* actor);

  ~SpawnPointHandle() override = default;
  // The spawn point's own position; (0, 0, 0).
  eng::Vec3 GetPosition() const override;
  // The base validity and a spawn point that is the handle's actor.
  bool IsValid() const override;
  // The spawn point's own position; outputs untouched.
  virtual void GetPositionXYZ(float& x, float& y, float& z) const;

  // The spawn point while the handle is valid, else null.
  SpawnPoint* GetSpawnPoint() const;
  // Switches the spawn point on or off; switched on from off, its countdown starts again.
  void SetActive(bool on);
  // Makes one object of the spawn list's prototypes at once, chosen by weight with the game's
  // 15-bit generator (a single entry is taken as it is), and names it. The spawn point's own
  // countdown and state stay. An empty handle when invalid, the list is empty or the scene
  // makes no object.
  GenericObject Spawn(const char* name);

  // The entry the walk over the weights chooses for the draw r (0 to 32767): v = r / 32767 x S
  // with S the sum of the weights in single precision; while v exceeds the entry's weight, the
  // weight is taken from v and the walk moves on. It stops at the last entry when v is still
  // larger there; a negative weight counts as 0. -1 for an empty list.
  static int ChooseSpawnEntry(const SpawnPoint& spawnPoint, int r);

  SpawnPoint* mSpawnPoint = nullptr;
};
