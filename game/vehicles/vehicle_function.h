// EVehicleFunction: the function module of a vehicle. Every vehicle owns exactly one; the
// vehicle's type id (its prototype's "TaskType") chooses the module class through the factory
// (EVehicle::SetFunctionType), and the vehicle calls its module at fixed points of its own life
// (set-up, loading, ticks, wreck, stored forms). Types without special abilities keep the base
// module, which only remembers the type.
//
// This file also holds the factory's table of vehicle types (editor label, module class) and the
// two small modules of the fire boat (type 12) and the LFKF (type 201). The other module classes
// come with their own work; until then their types get the base module.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>

#include "engine/math.h"
#include "game/scene/serializable.h"

class Actor;
class BLArchive;
class BLFile;
class EGenericObject;
class EPath;
class EPerson;
class EVehicle;
class PrototypeLookup;
class StoppingPoint;
class WaitingPoint;

// The vehicle type ids the code names.
enum EVehicleType : int32_t {
  VT_NONE = 0,
  VT_DLK = 6,
  VT_TLF = 8,
  VT_FLB = 10,
  VT_LPF = 11,
  VT_FMB = 12,
  VT_POLICE_SW = 14,
  VT_PHC = 16,
  VT_WAW = 18,
  VT_RHC = 22,
  VT_TAXI = 25,
  VT_BUS = 26,
  VT_DRIVER_CAR = 27,
  VT_GETAWAY_CAR = 28,
  VT_TV_HELI = 29,
  VT_BH = 102,
  VT_GTF = 200,
  VT_LFKF = 201,
  VT_SEKHC = 301,
  // --- Fire-fighting aircraft and drones ---
  VT_LF = 9,
  VT_SEKD = 303,
  VT_TRANS_EVAC = 400,
  VT_FWD = 411,
  VT_BKF = 1,
  VT_BLF = 2,
  VT_RW = 7,
  VT_DEKON = 5,
  VT_TFMB = 13,
  VT_RL = 100,
  VT_TRL = 101,
};

// One row of the vehicle type table: the id, the editor's label and the module class the
// factory builds for it (null: the base module, with the type).
struct VehicleTypeInfo {
  int32_t id;
  const char* label;
  const char* moduleClass;
};

// The 41 vehicle types in the editor's order.
inline constexpr int kVehicleTypeCount = 41;
extern const VehicleTypeInfo kVehicleTypes[kVehicleTypeCount];
// The row of the id, or null (type 19 and unknown ids have none).
const VehicleTypeInfo* FindVehicleType(int32_t id);
// Types 0 and 25 to 29.
bool IsCivilVehicleType(int32_t id);
// The helicopter types (16, 22, 29, 102 and 301) answer IsHelicopterType (game/objects/actor.h).

class ParticleEffect;
class BLString;
// A has-effect flag, then the effect's state when it exists.
void WriteVehicleEffect(BLArchive& archive, ParticleEffect* effect);
// The flag and state written so; a stored effect is made again by `name` and reads its state
// (a copy's effect stands still). The old effect is released. False when the archive fails.
bool ReadVehicleEffect(BLArchive& archive, const BLString& name, ParticleEffect*& effect, bool copy);
// The scene is reading an object's shadow copy: readers start no sounds or effects.
bool IsReadingShadowCopy();

// The part objects a module makes of its prototype's named children (the crane's boom, the
// turntable ladder's sections), owned by the module and shown with the vehicle.
class EObject;
namespace eng {
class Entity;
}
// The length along x of the part's model bounds; 0 without a part or a model.
float ModulePartLength(const EObject* part);
// Moves the part and its entity to the pose; a pick on the part finds the vehicle whose entity
// is `vehicleEntity`.
void PlaceModulePart(EObject& part, const eng::Vec3& position, const eng::Mat3& rotation, eng::Entity* vehicleEntity);
// Takes every part out of the attached objects and the scene grid and deletes it.
void ReleaseModuleParts(std::span<std::unique_ptr<EObject>> parts, std::list<EGenericObject*>& attached);

class EVehicleFunction : public ESerializable {
 public:
  EVehicleFunction(EVehicle* owner, int32_t type);
  ~EVehicleFunction() override;
  EVehicleFunction(const EVehicleFunction&) = delete;
  EVehicleFunction& operator=(const EVehicleFunction&) = delete;

  // The module of a type's class for the owner: null for a type without a class of its own
  // (the caller keeps or makes a base module then).
  static std::unique_ptr<EVehicleFunction> Create(EVehicle* owner, int32_t type);

  // ---- virtual operations, in slot order ----
  // The module's record in the vehicle's typed archive; the base has none.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // After every actor of a map or savegame exists.
  virtual void ResolveLinks() {}
  virtual bool IsHeliModule() const { return false; }
  // The module's part of the vehicle's map record; the base writes and reads nothing.
  virtual bool WriteToStream(BLFile* file);
  virtual bool ReadFromStream(BLFile* file);
  // A new module in a running game (not while the scene copies an actor).
  virtual bool OnInstall() { return true; }
  // Per tick on a host or in single play, and on a multiplayer client; not for wrecks or hidden
  // vehicles.
  virtual bool Update() { return true; }
  virtual bool UpdateOnClient() { return true; }
  // After the vehicle placed its parts for a movement step.
  virtual bool PlacePartsFromEntity(const eng::Vec4& movement) {
    (void)movement;
    return true;
  }
  virtual void OnWrecked() {}
  // Release, then the attached objects are forgotten.
  virtual void Reset();
  virtual void Release() {}
  // The owner's movement speed.
  virtual float GetSpeed() const;
  // The module's network delta (mode 0 asks, 1 writes); the base sends nothing.
  virtual int WriteDelta(BLArchive& archive, int mode);
  virtual bool ReadDelta(BLArchive& archive);
  // Once per frame, after the owner's entity took its interpolated pose.
  virtual void OnOwnerUpdate() {}
  // Whether the vehicle stands on the ground or hovers low enough to take damage from below
  // (the helicopter modules answer by their height); every other module answers true.
  virtual bool IsOnGround() const { return true; }
  // The idle fire search of the turntable ladder and the cannon modules (their mAutoExtinguish),
  // switched by EVehicle::SetFunctionEnabled; the other modules have none.
  virtual void SetAutoExtinguish(bool enabled) { (void)enabled; }
  // The path of the stop the module is serving (the delivery car's current car halt); null for
  // every other module.
  virtual EPath* GetStopPath() const { return nullptr; }
  // After the prototype manager read the prototypes anew (game/scene/scene_reload.h): the
  // prototypes the module keeps for what it makes later, and the part objects it owns outside
  // the scene, find theirs again by file name (game/objects/prototype_rebind.h). The base keeps
  // none.
  virtual void RebindPrototypes(PrototypeLookup& lookup);

  // The owner's physics is switched on or off: the attached objects are looked at, nothing
  // changes.
  void OnPhysicsEnabled();
  void OnPhysicsDisabled();
  // The landing point that contains the owner, or null: the first waiting point overlapping the
  // owner in the grid's order that is of type 7 and active, or of type 6 (active or not), and
  // whose radius reaches the owner's position.
  Actor* FindLandingPoint() const;

  int32_t GetType() const { return mType; }
  void SetType(int32_t type) { mType = type; }
  EVehicle* GetOwner() const { return mOwner; }
  // The module of the owner's network shadow copy (the values last sent), or null.
  EVehicleFunction* GetShadowFunction() const;

  // ---- fields, in order ----
  int32_t mType = 0;
  EVehicle* mOwner = nullptr;
  // The objects shown, hidden and lit with the vehicle (not owned).
  std::list<EGenericObject*> mAttachedObjects;
  eng::Vec4 mPoint0{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPoint1{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPoint2{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPoint3{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPoint4{0.0f, 0.0f, 0.0f, 1.0f};
};

// The fire boat (type 12): one flag, its whole record; a wreck switches the boat's physics on so
// that it sinks, and forgets the attached objects.
class EVehicleFunctionFMB : public EVehicleFunction {
 public:
  EVehicleFunctionFMB(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  void OnWrecked() override;

  bool mFlag = false;
};

// The LFKF (type 201): drives the vehicle's "up", "idle" and "down" animations.
class EVehicleFunctionLFKF : public EVehicleFunction {
 public:
  EVehicleFunctionLFKF(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {}
  // Unless the vehicle is a wreck: after a finished "up", "idle" loops; while "idle" plays and
  // the command "MoveTo" is enabled, "down".
  bool Update() override;
  void OnWrecked() override { Reset(); }
};

// --- Civil traffic: taxis, buses and delivery cars stopping at the stopping points on their way.
// Stops and persons are held by identifier and looked up in the scene when used. ---
class EVehicleFunctionCivil : public EVehicleFunction {
 public:
  // Stops are taken nearer than this (to their reference point); the last stop is forgotten
  // beyond it.
  static constexpr float kStopReach = 500.0f;
  EVehicleFunctionCivil(EVehicle* owner, int32_t type, int32_t stopType)
      : EVehicleFunction(owner, type), mStopType(stopType) {}
  bool UpdateOnClient() override { return true; }
  StoppingPoint* GetStop() const;
  StoppingPoint* GetLastStop() const;

  int32_t mStopId = -1;
  int32_t mLastStopId = -1;

 protected:
  // The first stop of the module's type that takes the vehicle (mStop, or none).
  void FindStop();
  // EActionFindPath into the stop's halt position, off the street path.
  void DriveIntoStop(StoppingPoint& stop);
  // Back on the street: the stop becomes the last one.
  void LeaveStop(float wait);
  // The first civilian waiting at the stop walks to the vehicle and gets in; its identifier
  // (also of an injured one that is not called), -1 when nobody waited.
  int32_t CallCivilian(float wait);
  // Whether anybody waits at the stop.
  bool HasWaitingCivilians() const;
  // An injured or linked called civilian is dropped (true); a healthy one still walking holds
  // the vehicle (`busy`).
  bool DropCalledIfUnable(int32_t id, bool& busy);
  // A called civilian stops its walk (the vehicle became a wreck).
  void StopCalled(int32_t& id);

  // The passenger seats of a new module (cleared), unless somebody sits in the vehicle already;
  // true when they were set.
  bool SetSeatsUnlessOccupied(int32_t capacity);

  int32_t mStopType;
};

// The taxi (type 25): picks up the civilian waiting at a taxi stand, drops its fare at the next.
class EVehicleFunctionTaxi : public EVehicleFunctionCivil {
 public:
  EVehicleFunctionTaxi(EVehicle* owner, int32_t type);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  void OnWrecked() override { StopCalled(mFareId); }

  bool mAwaitingFare = false;
  int32_t mFareId = -1;
};

// The bus (type 26): lets a random number of passengers off and waiting civilians on.
class EVehicleFunctionBus : public EVehicleFunctionCivil {
 public:
  EVehicleFunctionBus(EVehicle* owner, int32_t type);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  void OnWrecked() override { StopCalled(mPersonId); }

  bool mSpare = false;
  int32_t mPersonId = -1;
  int32_t mState = 0;  // 0 looking, 1 driving in, 2 letting off, 3 letting on
  int32_t mCount = 0;
};

// The delivery car (type 27): stops at car halts, its driver walks the halt's path and returns.
class EVehicleFunctionDriverCar : public EVehicleFunctionCivil {
 public:
  static constexpr const char16_t* kDefaultDriver = u"mod:Prototypes/Persons/Civil/civildeliveryman.zqp";
  EVehicleFunctionDriverCar(EVehicle* owner, int32_t type);
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool OnInstall() override;
  bool Update() override;
  void OnWrecked() override;
  EPath* GetStopPath() const override;
  EPerson* GetDriver() const;

  int32_t mState = 0;  // 0 looking, 1 setting off, 2 driving in, 3 driver leaving, 4 waiting
  int32_t mDriverId = -1;
};
