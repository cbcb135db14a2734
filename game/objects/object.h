// EObject: the plain object (street furniture, props, debris, equipment lying on the map, dummy
// models). Almost everything is the game object's; a plain object adds its map record's version
// word and the smoke of the flash-and-smoke grenade, which the grenade action starts, moves and
// stops, and which a savegame load makes again while that action is current.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/objects/generic_object.h"

class BLFile;
class ParticleEffect;

class EObject : public EGenericObject {
 public:
  // The particle effect of the grenade's smoke.
  static constexpr const char* kSmokeEffect = "SmokeGrenade";
  // The action whose smoke the object shows.
  static constexpr const char* kGrenadeAction = "EActionFlashExplosion";

  // Empty, before a stored record is read.
  explicit EObject(uint8_t createFlag = 0);
  EObject(Prototype* prototype, uint8_t createFlag = 0);
  ~EObject() override;
  EObject(const EObject&) = delete;
  EObject& operator=(const EObject&) = delete;

  // Enters the plain object in the scene's class table (prototype types 0, 4 and 6).
  static void RegisterClass();

  // The game object's record, then the version word.
  bool WriteToStream(BLFile* file) override;
  // The game object's record and the version word (an older record's extra string skipped;
  // a newer version refused), then the model, then the object joins the scene under its stored
  // identifier. False, with nothing added, when any of it fails.
  bool ReadFromStream(BLFile* file) override;
  // The smoke again when the grenade action is current, else none; then the base.
  bool OnLoaded() override;

  // Makes the smoke at the object unless there is one.
  void StartSmokeEffect();
  // Keeps the smoke at the object.
  void MoveSmokeEffect();
  // Releases the smoke.
  void StopSmokeEffect();
  // The smoke follows the current action: started or moved while it is the grenade, else
  // stopped.
  void UpdateSmokeEffect();

  ParticleEffect* mSmokeEffect = nullptr;
};

// The tail of the map record of plain objects and houses, shared by both: the version word
// (below 257 an older record's string follows and is skipped; above `kObject` refused with a
// "?" line naming `what`), then the model and the scene under the stored identifier. False
// leaves nothing in the scene.
bool ReadObjectRecordTail(EGenericObject& object, BLFile* file, const char* what);
// The model and the scene entry of a read record: refused (a "?" line naming `what`, nothing in
// the scene) when another actor has the object's identifier.
bool AddReadObject(EGenericObject& object, const char* what);
