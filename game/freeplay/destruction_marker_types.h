// The thirteen kinds of destruction marker (EDestructionMarker): what each remembers of the
// damaged object, what must hold of the object and of its place before it acts, and what it does.
//
//   0 chopped tree       regrows a felled tree where it stood
//   1 killed person      removes a dead person (a person after three restarts, an animal at once)
//   2 delete object      removes a left-over log, stretcher or piece of debris
//   3 delete wreck       removes a wreck with its passengers, cargo and towed object
//   4 unburn object      makes a burnt-out object or house whole again
//   5 restore position   puts a moved object back (a vehicle damaged since is made anew)
//   6 sliceable car      reserved: only loaded from savegames
//   7 hide object        hides an object
//   8 liquid             takes a flood or an ice surface away and frees its area
//   9 respawn person     reserved: only loaded from savegames
//  10 show object        reserved: only loaded from savegames
//  11 remove actor       removes an object and hides the plain objects of a name
//  12 free area          makes a blocking virtual object's area freely accessible again
//
// "Busy" is an object inside a vehicle or house, hidden or burning; "attached" one carried or
// towed by another. The types register their load creators with RegisterDestructionMarkerTypes,
// which the program calls once with the freeplay controller's other registrations. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/freeplay/destruction_marker.h"
#include "game/routefinder/collision_shape.h"

class Actor;
class EPerson;

// Registers every type's load creator.
void RegisterDestructionMarkerTypes();

// Whether the dead animal belongs to the running animal-cadaver event; such an animal is never
// removed while that event runs. The event installs its answer while it runs (null: none does).
using AnimalCadaverQuery = bool (*)(int32_t animalId);
void SetAnimalCadaverQuery(AnimalCadaverQuery query);

// The stored collision shapes of the types 0, 5 and 6: at most this many per marker.
inline constexpr int32_t kMarkerShapeLimit = 256;

// Shapes saved and loaded by their own records, after their count.
struct MarkerShapes {
  std::vector<ECollisionBox> boxes;
  bool Write(BLArchive& archive) const;
  // False for a count outside 0 to kMarkerShapeLimit or a shape that fails to load.
  bool Read(BLArchive& archive);
  // Whether any of them collides in the route finder's grid (filter 20).
  bool AnyCollides() const;
};

class EDestructionMarkerChoppedTree final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 0;
  EDestructionMarkerChoppedTree() : EDestructionMarker(kType) {}
  // The tree, where it stood and how it was turned before it fell.
  EDestructionMarkerChoppedTree(const EGenericObject& tree, const eng::Vec4& standing, const eng::Mat3& rotation);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckSurroundings() override;
  void Apply() override;

  const BLString& GetPrototypeName() const { return mPrototype; }
  float GetSize() const { return mSize; }
  const MarkerShapes& GetShapes() const { return mShapes; }

 private:
  BLString mPrototype;
  eng::Mat3 mRotation;
  float mSize = 0.0f;
  MarkerShapes mShapes;
};

class EDestructionMarkerKilledPerson final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 1;
  static constexpr int32_t kPersonRestarts = 3;
  EDestructionMarkerKilledPerson() : EDestructionMarker(kType) {}
  explicit EDestructionMarkerKilledPerson(const EPerson& person);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;
  bool RemovesObject() const override { return true; }
  int32_t GetRestartsLeft() const { return mRestartsLeft; }

 private:
  int32_t mRestartsLeft = 0;
};

class EDestructionMarkerDeleteObject final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 2;
  EDestructionMarkerDeleteObject() : EDestructionMarker(kType) {}
  explicit EDestructionMarkerDeleteObject(const EGenericObject& object) : EDestructionMarker(kType, object) {}
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;
  bool RemovesObject() const override { return true; }
};

class EDestructionMarkerDeleteWreck final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 3;
  // The scene archive version from which the record holds the keep flag.
  static constexpr int32_t kKeepFlagVersion = 275;
  EDestructionMarkerDeleteWreck() : EDestructionMarker(kType) {}
  // With `keepWhenEnclosed` a person enclosed in the wreck does not hold it back.
  EDestructionMarkerDeleteWreck(const EGenericObject& vehicle, bool keepWhenEnclosed)
      : EDestructionMarker(kType, vehicle), mKeepWhenEnclosed(keepWhenEnclosed) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;
  bool RemovesObject() const override { return true; }
  bool GetKeepWhenEnclosed() const { return mKeepWhenEnclosed; }

 private:
  bool mKeepWhenEnclosed = false;
};

class EDestructionMarkerUnburnObject final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 4;
  EDestructionMarkerUnburnObject() : EDestructionMarker(kType) {}
  explicit EDestructionMarkerUnburnObject(const EGenericObject& object) : EDestructionMarker(kType, object) {}
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;
};

class EDestructionMarkerRestorePosition final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 5;
  EDestructionMarkerRestorePosition() : EDestructionMarker(kType) {}
  explicit EDestructionMarkerRestorePosition(const EGenericObject& object);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;

  // The marker no longer follows the object (a vehicle carried off): when it acts it makes a new
  // one from the stored prototype at the stored place.
  void ForgetObject() { mObjectId = -1; }
  const BLString& GetPrototypeName() const { return mPrototype; }
  const BLString& GetObjectName() const { return mName; }
  int32_t GetKindStored() const { return mKind; }
  int32_t GetBurnState() const { return mBurnState; }

 private:
  BLString mPrototype;
  BLString mName;
  eng::Mat3 mRotation;
  int32_t mKind = 0;
  float mSize = 0.0f;
  int32_t mBurnState = 1;
  MarkerShapes mShapes;
};

// Reserved: made only by the loader.
class EDestructionMarkerSliceableCar final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 6;
  EDestructionMarkerSliceableCar() : EDestructionMarker(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;

 private:
  BLString mPrototype;
  BLString mVehicleName;
  BLString mPersonPrototype;
  BLString mPersonName;
  int32_t mKind = 0;
  int32_t mBurnState = 1;
  float mSize = 0.0f;
  float mPersonSize = 0.0f;
  eng::Vec3 mPersonPosition;
  eng::Mat3 mRotation;
  eng::Mat3 mPersonRotation;
  int32_t mPersonKind = 0;
  MarkerShapes mShapes;
  float mWaitFactor = 0.0f;
  int32_t mCountdown = 0;
  bool mEnclosed = false;
};

class EDestructionMarkerHideObject final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 7;
  EDestructionMarkerHideObject() : EDestructionMarker(kType) {}
  explicit EDestructionMarkerHideObject(const EGenericObject& object) : EDestructionMarker(kType, object) {}
  int32_t CheckObject() override;
  int32_t CheckSurroundings() override;
  void Apply() override;
};

class EDestructionMarkerLiquid final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 8;
  // The liquid's square reaches this far (units) beyond its radius.
  static constexpr float kMarginUnits = 30.0f;
  EDestructionMarkerLiquid() : EDestructionMarker(kType) {}
  // The liquid, the virtual object of its area, an optional waiting point (-1 none) and whether
  // the area is cleared of persons, civil cars and signals.
  EDestructionMarkerLiquid(const Actor& liquid, int32_t virtualObjectId, int32_t waitingPointId, bool clearArea);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override { return HoldWhileViewed(); }
  int32_t CheckSurroundings() override;
  void Apply() override;

 private:
  int32_t mVirtualObjectId = -1;
  int32_t mWaitingPointId = -1;
  bool mClearArea = false;
};

// Reserved: made only by the loader.
class EDestructionMarkerRespawnPerson final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 9;
  EDestructionMarkerRespawnPerson() : EDestructionMarker(kType) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override { return HoldWhileViewed(); }
  int32_t CheckSurroundings() override { return kGoOn; }
  void Apply() override;

 private:
  eng::Vec3 mSpawnPosition;
  eng::Mat3 mRotation;
  BLString mPrototype;
};

// Reserved: made only by the loader.
class EDestructionMarkerShowObject final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 10;
  EDestructionMarkerShowObject() : EDestructionMarker(kType) {}
  int32_t CheckObject() override { return HoldWhileViewed(); }
  int32_t CheckSurroundings() override;
  void Apply() override;
};

class EDestructionMarkerRemoveActor final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 11;
  EDestructionMarkerRemoveActor() : EDestructionMarker(kType) {}
  // The object, and the name of the plain objects hidden with it (empty: none).
  EDestructionMarkerRemoveActor(const EGenericObject& object, const BLWString& name)
      : EDestructionMarker(kType, object), mName(name) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int32_t CheckObject() override { return HoldWhileViewed(); }
  int32_t CheckSurroundings() override;
  void Apply() override;

 private:
  BLWString mName;
};

class EDestructionMarkerFreeArea final : public EDestructionMarker {
 public:
  static constexpr int32_t kType = 12;
  EDestructionMarkerFreeArea() : EDestructionMarker(kType) {}
  explicit EDestructionMarkerFreeArea(const Actor& virtualObject);
  int32_t CheckObject() override { return HoldWhileViewed(); }
  int32_t CheckSurroundings() override;
  void Apply() override;
};
