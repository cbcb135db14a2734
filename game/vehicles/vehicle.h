// EVehicle: the game object of every vehicle on a map (fire engines, ambulances, police cars,
// cranes, boats, helicopters and civil traffic). It adds to the game object what all vehicles
// share: passenger and transport seats, energy and the wreck state, smoke and fire state, door,
// wheel and superstructure parts, lights, siren and number, a deployment target, and exactly one
// function module (game/vehicles/vehicle_function.h) chosen by the vehicle type, which gives each
// kind of vehicle its special abilities.
//
// Seated persons are kept by identifier and looked up when used: a person can leave the scene
// before the vehicle. The seats' operations are in vehicle_seats.cpp.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "engine/math.h"
#include "game/actors/screen_mask.h"
#include "game/objects/door_animator.h"
#include "game/objects/generic_object.h"
#include "game/scene/scene_data_files.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/vehicle_function.h"

class EFireObject;
class EPerson;
class EPrototypeDoor;
class EScreenImage;
class EScreenMask;
class ParticleEffect;
class Prototype;
class PrototypeChild;
class VehiclePrototype;

// Where vehicles get their numbers (1 to 99 per vehicle type). The scene's selections work
// installs the scene's numbering; until then no vehicle gets one. Null restores the default.
class VehicleNumbers {
 public:
  virtual ~VehicleNumbers() = default;
  // Gives the squad vehicle a free number of its type (EVehicle::SetNumber); false when none
  // was given.
  virtual bool Assign(EVehicle& vehicle) {
    (void)vehicle;
    return false;
  }
  // Takes the vehicle's number back (discard: it is not offered again).
  virtual void Release(EVehicle& vehicle, bool discard) {
    (void)vehicle;
    (void)discard;
  }
};
void SetVehicleNumbers(VehicleNumbers* numbers);
VehicleNumbers& GetVehicleNumbers();

// A vehicle is a terrain mover: a map's vehicle with a stored path takes it when the map starts.
class EVehicle : public EGenericObject, public TerrainMover {
 public:
  static constexpr float kDefaultEnergy = 5000.0f;
  static constexpr float kDefaultSpeed = 15.0f;
  // The unit catalogue's speeds are in its own scale: the vehicle moves at a ninth of them.
  static constexpr float kCatalogueSpeedDivisor = 9.0f;
  static constexpr float kDefaultSmokeLevelDuration = 1.5f;

  // One object that moves with the vehicle: its identifier and its offset from the vehicle.
  struct Attachment {
    int32_t id = -1;
    eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  };

  // From a prototype (the scene's placement): every field empty, then the set-up from it.
  explicit EVehicle(Prototype* prototype, uint8_t value = 0);
  // Without a prototype (the map reader, the unit catalogue): the set-up runs with none.
  explicit EVehicle(uint8_t value);
  EVehicle() : EVehicle(uint8_t{0}) {}
  ~EVehicle() override;
  EVehicle(const EVehicle&) = delete;
  EVehicle& operator=(const EVehicle&) = delete;

  // Enters the vehicle in the scene's class table (kind AK_VEHICLE, prototype type 3).
  static void RegisterClass();

  // The set-up from the prototype (or none) in its fifteen steps; every constructor ends with it.
  void InitFromPrototype(Prototype* prototype);

  // ---- overridden operations of the game object ----
  // The game object's set-up; in a running game (not while the scene reads or clears a map,
  // for value 0, not on a client of a running match) the vehicle's fire object.
  void Initialize() override;
  void Show() override;
  void Hide() override;
  // Hide without the hidden test.
  void HideVisuals();
  // Shows or hides the door and wheel parts and the module's attached objects only.
  void SetPartsShown(bool shown) { ShowParts(shown); }
  // The door, wheel and superstructure parts after the prototype's own children.
  void CreateChildObjects() override;
  void RefreshChildren() override;
  void RemoveEntity(bool keepHighlight) override;
  // The prototype of that file name, then the module, controllability and speed of its type.
  void SetPrototype(const char16_t* fileName) override { ChangePrototype(fileName); }
  // The body's techniques, then the same for the attached objects shown and the part entities.
  bool CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) override;
  // The body and, while it is drawn transparently, its part entities.
  void CollectTransparent() override;
  // A turntable ladder's or cannon vehicle's water jet advances while the vehicle is seen.
  void UpdateVisuals(float frameTime) override;
  bool HasFireObjects() const override { return true; }
  float GetFireLevel() const override;
  bool ComputeBurningState() override { return HasHotFire(); }
  bool IsBurning() const override;
  void SetBrakeLights(bool on) override;
  void RefreshLights(bool force) override;
  void StartPathMotion() override;
  void StopPathMotion() override;
  void EnablePhysics() override;
  void DisablePhysics() override;
  float GetSpeed() const override;
  bool Tick() override;
  bool ClientTick() override;

  // Answers to the scene's and neighbours' questions.
  bool IsCivil() const override;
  bool IsWrecked() const override { return mWreck; }
  float GetEnergy() const override { return mEnergy; }
  float GetMaxEnergy() const override { return mMaxEnergy; }
  bool IsRecovering() const override { return mRecovering; }
  int GetVehicleTypeCode() const override { return GetFunctionType(); }
  int GetVehicleModuleNumber() const override { return GetFunctionType(); }
  int GetVehicleTypeId() const override { return GetFunctionType(); }
  int GetVehicleFunctionType() const override { return GetFunctionType(); }
  bool IsSmokingVehicle() const override { return mSmoking; }
  EPath* GetServedStopPath() const override;
  int32_t GetVehicleNumber() const override { return mNumber; }
  // Places the vehicle on the ground again by its placement mode (after a turn or a crossing).
  void SettleOnGround() override;
  bool IsHelicopterOnGround() const override;
  void PlayRotorSound(bool landing) override;
  void StartRotorDust(const eng::Vec3& offset) override;
  // Leaving the scene, the vehicle gives its number back to the numbering.
  void ReturnVehicleNumber() override;

  // ---- lifecycle operations ----
  // Switches to the prototype of that file: the module of its type, controllability, speed.
  void ChangePrototype(const char16_t* fileName);
  // Installs the module of the type (nothing when the current module has it already).
  void SetFunctionType(int32_t type);
  EVehicleFunction* GetFunction() const { return mFunction.get(); }
  // The module's type, 0 without a module.
  int32_t GetFunctionType() const { return mFunction != nullptr ? mFunction->mType : 0; }
  bool IsHelicopter() const;
  // The vehicle shows its fire (set when it became defect, cleared when it is cooled out or
  // explodes).
  bool IsShowingFire() const { return mOnFire; }
  // Back to base: the actions are cleared, the vehicle leaves the player's hands and returns to
  // base; in a campaign mission it comes back into action after mRedeployDelay.
  void Redeploy();
  // The person of the scene named mEnclosedPerson (ignoring case) while "PersonEnclosed" is set.
  EGenericObject* FindLinkedObjectInScene() const;
  bool HasEnclosedPerson() const;
  // The child id of a part entity: the game object's children first, then doors, wheels and,
  // in the editor, superstructures; 0 for none.
  int32_t GetPartIdOfEntity(const eng::Entity* entity) const;
  // Plays the named animation on every door part.
  void PlayDoorAnimation(const char* name);
  int32_t GetAttachedObjectCount() const { return static_cast<int32_t>(mAttachments.size()); }
  // The hose connectors of the tanker (type 200); false and 0 for every other type and until
  // the tanker's module exists.
  bool HasFreeHoseConnector() const;
  int32_t CountUsedHoseConnectors() const;
  // How a hose leaves the scene (the scene's hose registry lies above the vehicles and installs
  // it); without one the hoses on a defect tanker stay.
  using HoseRemover = void (*)(int32_t hoseId);
  static void SetHoseRemover(HoseRemover remover);
  // Every light off (disabled) or back to its remembered choice, and the headlights the other
  // way; nothing when the value does not change.
  void SetLightsDisabled(bool disabled);
  // The number shown on the vehicle (1 to 99, -1 none); a changed number makes the marker's
  // masks again (vehicle_markers.cpp).
  void SetNumber(int32_t number);
  int32_t GetNumber() const { return mNumber; }
  // Whether the vehicle has its fire object burning hot.
  bool HasHotFire();
  // The vehicle's fire object: its own, or on a client (and in a copy) the one the host's delta
  // names, looked up by identifier on each call (null when none or gone) and never removed with
  // the vehicle.
  EFireObject* GetFireObject() const;

  // What the modules ask of the vehicle's animations: the name of the animation playing (empty
  // for none), whether it has finished, and a switch to another (looping as its setting says).
  virtual BLString GetPlayingAnimation() const;
  virtual bool IsPlayingAnimationDone() const { return IsAnimationDone(); }
  virtual void PlayAnimation(const char* name);

  // ---- seats (vehicle_seats.cpp) ----
  // The first free passenger seat takes the person, which is hidden and linked to the vehicle.
  // False when every seat is taken, for a person already seated in this vehicle or in another
  // one that lists it (it leaves that one first), and for an identifier of 0 or less (0 marks a
  // free seat).
  bool AddPassenger(EPerson* person);
  // The seat holding the person, -1 for null, no seats or not seated.
  int32_t FindPassengerSeat(const EPerson* person) const;
  int32_t GetPassengerCount() const;
  int32_t GetFreePassengerSeats() const { return mPassengerCapacity - GetPassengerCount(); }
  // Frees the person's seat, shows it and unlinks it; false when it sits in no passenger seat.
  bool RemovePassenger(EPerson* person);
  // The running mission is told first, then the first free transport seat takes the person.
  // False for null, a full vehicle, a person already seated here or in another vehicle that
  // lists it, or an identifier of 0 or less; the mission hears nothing of a refused person.
  bool AddTransported(EPerson* person);
  int32_t FindTransportSeat(const EPerson* person) const;
  int32_t GetTransportedCount() const;
  int32_t GetFreeTransportSeats() const { return mTransportCapacity - GetTransportedCount(); }
  bool RemoveTransported(EPerson* person);
  // Resize the seats. Without `clear` the seats below the new capacity keep their persons and
  // the persons beyond it leave the vehicle as RemovePassenger (RemoveTransported) lets them;
  // with `clear` every seat becomes free and the persons are left as they are.
  void SetPassengerCapacity(int32_t capacity, bool clear);
  void SetTransportCapacity(int32_t capacity, bool clear);
  const std::vector<int32_t>& GetPassengers() const { return mPassengers; }
  const std::vector<int32_t>& GetTransported() const { return mTransported; }

  // ---- lights, siren, doors, approach points and markers (vehicle_signals.cpp,
  // vehicle_doors.cpp, vehicle_markers.cpp) ----
  // The siren plays at most this long; it fades out over the last kSirenFadeSeconds.
  static constexpr float kMaxSirenSeconds = 60.0f;
  static constexpr float kSirenFadeSeconds = 1.0f;
  // Door uses ("ActionType" of a vehicle's door records).
  enum DoorUse : int32_t { kDoorNone = 0, kDoorEquipment = 1, kDoorPerson = 2, kDoorSpecial = 3 };
  // Door kinds ("Type").
  enum DoorKind : int32_t { kDoorRevolving = 0, kDoorSliding = 1 };
  // Names of doors that peers send are refused beyond this many characters.
  static constexpr int kMaxDoorNameLength = 64;
  // The hazard blinkers: blink mode 3 (both sides) or 0.
  void SetIdleLights(bool on);
  // Per tick: an idle squad vehicle turns its hazard blinkers on, a busy one off; civil vehicles
  // have none.
  void UpdateIdleLights();
  // Per tick in a game: the brake light's second runs out and the brake lights go off.
  void UpdateBrakeLight();
  // Starts the siren for `seconds` (0: once; at most 60), only with a blue light on; a call with
  // positive seconds restarts a playing siren, one without leaves it alone.
  void Siren(float seconds);
  // Per tick, on clients too: the siren runs down, fades over its last second and follows the
  // vehicle.
  void UpdateSiren();
  // On a client: the host's siren went on or off (the network delta carries the state, never
  // the host's handle). It starts the client's own siren, looping until the host's goes off, or
  // stops it.
  void ApplyPeerSiren(bool on);
  // The siren sound of a vehicle type ("mod:Audio/FX/sirens/..."), or null for none.
  static const char16_t* SirenFileOfType(int32_t type);
  // The door operations: the door of the use (or name) nearest to the person, else the first
  // one; its group moves with it. A host queues each call for its peers first.
  void OpenDoor(int32_t doorType, float seconds, EPerson* person);
  void CloseDoor(int32_t doorType, float seconds, EPerson* person);
  void OpenDoorByName(const BLWString& name, float seconds, EPerson* person);
  void CloseDoorByName(const BLWString& name, float seconds, EPerson* person);
  // The door record chosen for a use (or name) and a position to be near (null: the first);
  // null when none matches.
  const EPrototypeDoor* FindDoor(int32_t doorType, const eng::Vec3* near) const;
  const EPrototypeDoor* FindDoorByName(const BLWString& name, const eng::Vec3* near) const;
  // Door events 47, 48, 98 and 99 from the host. Refused (false, nothing done) when the
  // identifier names no vehicle, the name is longer than kMaxDoorNameLength or the seconds are
  // not finite; an unknown person identifier means no person.
  using DoorEvent = SceneNetEvents::VehicleDoor;
  static bool ExecutePeerDoorEvent(const DoorEvent& event);
  // Once per frame: the door animations advance by the frame time × the game speed while a game
  // runs (IsGameRunning: a session, or a map shown outside the editor).
  void UpdateDoorAnimations(float frameTime);
  // The open doors follow the rocking body (the door animator asks).
  bool KeepsDoorsTurning() const override { return mRocking; }
  // The children parts again (after the model changed) and the sliding doors' animations; and
  // their removal.
  void ReloadChildren();
  void ClearChildren();
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override;
  // Once per frame from the scene: the number and voice marker and the energy bar.
  void DrawMarkers() override;
  // The energy bar's filled share and whether it shows red (smoke) rather than green (energy).
  void GetEnergyBarFill(float& fraction, bool& red) const;
  // The model animations "open", "close" and "closed" of sliding doors by child id.
  std::map<int32_t, AnimationInfo> mDoorsOpening;
  std::map<int32_t, AnimationInfo> mDoorsClosing;
  std::map<int32_t, AnimationInfo> mDoorsClosed;
  // The yellow line from the number marker to the top of the vehicle.
  std::unique_ptr<EScreenLine> mNumberLine;
  static constexpr uint32_t kNumberLineColour = 0xFFDCE200u;

 private:
  // Moves the door, or every door of its group, open or shut.
  void MoveDoor(const EPrototypeDoor& chosen, bool open, float seconds);
  // The four door operations: the host's event, the door choice and the move.
  void OperateDoor(int32_t eventType, int32_t doorType, const BLWString* name, float seconds, EPerson* person);
  // The model box's largest (smallest) x, along the vehicle.
  float LocalBoxX(bool maximum) const;
  // The point in front of a door of that use; false when the vehicle has none.
  bool DoorApproachPoint(eng::Vec4& out, const Actor* other, int32_t doorUse, float extra) const;
  // The masks of the number marker and the energy bar.
  void DeleteNumberMasks();
  void HideNumberMarker();
  void HideEnergyBar();

 public:

  // ---- fields, in declaration order ----
  BLMapTree<int32_t, EChildPart*> mDoorStates;         // owned
  BLMapTree<int32_t, EChildPart*> mWheelStates;        // owned
  BLMapTree<int32_t, EChildPart*> mSuperstructStates;  // owned
  // The animations of revolving door parts by child id, made when a door first moves; the
  // vehicle's stored forms keep them.
  std::map<int32_t, std::unique_ptr<DoorAnimator>> mDoorAnims;
  std::vector<int32_t> mPassengers;
  int32_t mPassengerCapacity = 0;
  std::vector<int32_t> mTransported;
  int32_t mTransportCapacity = 0;
  std::list<Attachment> mAttachments;  // the objects that move with the vehicle
  int32_t mLoopSound = -1;
  EFireObject* mFireObject = nullptr;  // owned through the scene
  float mEnergy = kDefaultEnergy;
  float mMaxEnergy = kDefaultEnergy;
  bool mRecovering = false;
  float mShotResistance = 0.0f;
  bool mWreck = false;
  BLWString mEnclosedPerson;
  bool mRocking = false;
  float mRockTime = 0.0f;
  BLWString mStandardPath;
  BLWString mEscapePath;
  std::unique_ptr<EVehicleFunction> mFunction;
  bool mParking = true;
  bool mSmoking = false;
  bool mOnFire = false;
  ParticleEffect* mSmokeEffect = nullptr;
  ParticleEffect* mFireEffect = nullptr;
  BLString mSmokeEffectName;
  BLString mFireEffectName;
  float mWreckBaseHeight = 0.0f;
  float mWreckHopTime = 0.0f;
  bool mWreckHopping = false;
  int32_t mSirenSound = -1;  // this machine's own handle; never stored or sent
  // A read record's siren sounded: it sounds again once the load has resolved the scene.
  bool mSirenRestartPending = false;
  float mSirenTime = 0.0f;
  bool mSirenSent = false;  // the siren state the network delta sent last (kept by the shadow copy)
  float mPendingDamage = 0.0f;
  eng::Mat3 mWheelSpinLeft;
  eng::Mat3 mWheelSpinRight;
  EScreenMask* mEnergyBar = nullptr;            // owned
  EScreenMask* mEnergyBarBackground = nullptr;  // owned
  bool mRemoveAfterExplosion = false;
  bool mIncidentWreck = false;
  float mBrakeLight = 0.0f;
  bool mIdleLightsOn = false;
  float mSmokeLevel = 0.0f;
  float mSmokeLevelDuration = kDefaultSmokeLevelDuration;
  std::vector<float> mSmokeLayerIntensity;
  BLWString mSirenSoundFile;
  int32_t mNumber = -1;
  EScreenImage* mNumberTextures[4] = {nullptr, nullptr, nullptr, nullptr};  // owned
  eng::Vec4 mTargetPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mTargetRotation;
  Actor* mStartEntryPoint = nullptr;
  int32_t mStartEntryPointId = -1;
  float mStartDelay = 0.0f;
  float mRedeployDelay = 0.0f;
  bool mNoAutoDeploy = false;
  int32_t mVehicleValue = 0;  // the game object's integer beside the vehicle's fields

  // ---- per-tick and per-frame update, towing and crews (vehicle_update.cpp, vehicle_towing.cpp,
  // vehicle_crews.cpp) ----
  // The body rocks this long (seconds of real time) after a stop.
  static constexpr float kRockDuration = 3.0f;
  // The wreck hop: h = kHopRise t - kHopFall t^2, shown kHopScale units per unit of h.
  static constexpr float kHopRise = 2.6f;
  static constexpr float kHopFall = 4.905f;
  static constexpr float kHopScale = 128.0f;
  // Wheels roll this many degrees per unit of movement; steering is 8 x the turn value, at most
  // 45 degrees either way.
  static constexpr float kWheelSpinPerUnit = 1.9f;
  static constexpr float kSteeringPerTurn = 8.0f;
  static constexpr float kMaxSteering = 45.0f;
  // The drones hover this high above the ground.
  static constexpr float kPoliceDroneHeight = 400.0f;
  static constexpr float kFireDroneHeight = 1000.0f;
  // Ground heights of the three-point placement are looked for from this high above a point.
  static constexpr float kGroundSearchLift = 150.0f;
  static constexpr const char16_t* kTrainStartSound = u"mod:Audio/FX/Vehicles/Train06.wav";
  static constexpr const char16_t* kTrainLoopSound = u"mod:Audio/FX/Vehicles/Train01.wav";
  static constexpr const char16_t* kTrainBrakeSound = u"mod:Audio/FX/Vehicles/Train05.wav";
  static constexpr const char16_t* kPoliceDronePrototype = u"mod:Prototypes/Vehicles/Police/sekd.zqp";
  static constexpr const char16_t* kFireDronePrototype = u"mod:Prototypes/Vehicles/Fire Department/FWD.zqp";
  static constexpr const char16_t* kRescueDogPrototype = u"mod:Prototypes/Persons/Ambulance/rescuedog.zqp";

  // The frame step of the game object (Interpolate) followed by the vehicle's own: the explosion
  // effect on a physics wreck, the wreck hop, the rocking body and the running door animations.
  void Interpolate(float frameTime) override { UpdateFrame(frameTime); }
  void UpdateFrame(float frameTime);
  // After each movement step shown: doors, wheels (steering and rolling) and superstructures
  // follow the entity, then the module's parts.
  void UpdateChildPositions(const eng::Vec3& displacement) override { OnMoved(displacement); }
  void OnMoved(const eng::Vec3& movement);
  // The vehicle's own ground placement (every placement mode but none and the editor's physics
  // drop): drones hover, every other vehicle stands on three ground points.
  bool PlacesOnGroundItself() const override { return true; }
  void PlaceCustom(eng::Vec3& position, eng::Mat3& rotation) override { PlaceOnTerrain(position, rotation); }
  void PlaceOnTerrain(eng::Vec3& position, eng::Mat3& rotation);
  // The three-point placement for a local box (the entity's physics box): `ground` answers the
  // ground height under a point looked for from kGroundSearchLift above it.
  template <class Ground>
  static void PlaceOnThreePoints(const eng::BoundingBox& box, eng::Vec3& position, eng::Mat3& rotation,
                                 const Ground& ground) {
    const float length = 0.3f * (box.max.x - box.min.x);
    const float width = 0.2f * (box.max.y - box.min.y);
    const eng::Vec3 forward = rotation.Column(0);
    const eng::Vec3 lateral = rotation.Column(1);
    eng::Vec3 front = position + forward * length;
    eng::Vec3 rear1 = position - forward * length + lateral * width;
    eng::Vec3 rear2 = position - forward * length - lateral * width;
    for (eng::Vec3* point : {&front, &rear1, &rear2}) point->z = ground(*point);
    const eng::Vec3 middle = (rear1 + rear2) * 0.5f;
    const eng::Vec3 x = (front - middle).Normalized();
    const eng::Vec3 across = rear1 - rear2;
    const eng::Vec3 y = (across - x * across.Dot(x)).Normalized();
    const eng::Vec3 z = x.Cross(y);
    position.z = (front.z + middle.z) * 0.5f;
    rotation = eng::Mat3::FromColumns(x, y, z);
  }
  // While physics simulates: the pose from the bodies; physics ends once they come to rest.
  void SyncFromEntity() override;
  // World position of a door, wheel or (in the editor) superstructure part.
  eng::Vec4 GetChildPosition(int32_t id) const override;
  // A wreck takes no new path; a path given switches the lights on.
  bool SetPath(EPath* path, bool mode, float speed, bool clear) override;
  bool SetPathByName(const char* name, bool mode, float speed) override;
  bool SetPathByNameW(const char16_t* name, bool mode, float speed) override;
  // The terrain mover's side: the mover column, the own stored column and the stored path.
  int GetTerrainClass() const override { return EGenericObject::GetTerrainClass(); }
  int GetOwnTerrainClass() const override { return mTerrainClass; }
  void SetOwnTerrainClass(int column) override { mTerrainClass = column; }
  BLWString GetPathNameW() const override { return mStandardPath; }
  void SetPathByNameW(const char16_t* name, int mode, float speed) override {
    SetPathByNameW(name, mode != 0, speed);
  }
  // The fire object's radii from the vehicle's size, once.
  void SyncFireObjectRadius();
  void DrawDebug() const override;
  // The rocking after a stop (restarted by a second stop) and its end when the vehicle sets off.
  void StartRocking();
  void ApplyPendingRotation();
  // The rocking pitch (degrees) of a body of that height (box z extent) after t seconds.
  static float RockingPitch(float height, float t);
  // The wheel kind (1 to 4) of a wheel part at that prototype offset.
  static int32_t WheelKindOf(const eng::Vec4& offset);

  // Towing (trains and trailers; vehicle_towing.cpp).
  bool AttachTowedObject(EGenericObject* object);
  bool DetachTowedObject(EGenericObject* object);
  void UpdateTowing();
  void StopTrain();

  // Crews (vehicle_crews.cpp).
  // The crew from the unit catalogue at mission start: drones, persons in the passenger seats
  // with their equipment, a rescue dog.
  void SpawnCrew() override;
  // After a map was loaded: a vehicle with a start entry point enters the map there and drives
  // (or flies) to where it was placed.
  void EnterFromStartEntryPoint() override;
  // A transported squad member is a rescue dog (has the animation "bark").
  bool CarriesRescueDog() const;
  void SetFunctionEnabled(bool enabled);
  // The unit catalogue's vehicle unit whose crew this vehicle brings: the unit that orders its
  // prototype file, else the unit its prototype names ("Unit"); empty for none. A prototype's
  // display name says nothing of its unit ("Fire engine LF" is of "LF", "Police car" of "STW").
  BLString GetCatalogueUnitName() const;
  // The "_upgraded2" variant of a crew prototype file name (empty without ".zqp").
  static BLWString UpgradedPrototypeName(const BLWString& fileName);
  // The equipment of a crew member by its first matching ability.
  static int32_t CrewEquipmentOf(const EPerson& person);

  // The wheel entities with their kind (1 front and 2 rear on the side of negative y, 3 front
  // and 4 rear on the other side).
  std::map<const eng::Entity*, int32_t> mWheelEntities;

  // ---- damage, smoke, explosion and wrecks (vehicle_damage.cpp, vehicle_explosion.cpp) ----
  // Below this share of the maximum energy a damaged vehicle becomes defect.
  static constexpr float kDefectEnergyShare = 0.11f;
  // The smoke level at which a defect vehicle explodes.
  static constexpr float kExplosionSmokeLevel = 10.0f;
  // The smoke level a cooled vehicle loses per second beyond the rise it cancels.
  static constexpr float kCoolingPerSecond = 0.166f;
  // A vehicle that a blast made defect is deleted this long after its explosion.
  static constexpr float kBlastRemovalDelay = 1.5f;
  // Smoke effects by smoke duration: the short one up to kSmallSmokeDurationLimit seconds.
  static constexpr const char* kSmallSmokeEffect = "carburns01";
  static constexpr const char* kLargeSmokeEffect = "SmokeAccidentCar";
  static constexpr float kSmallSmokeDurationLimit = 1.7f;
  // The smoke rises this share of the vehicle's length ahead of its centre.
  static constexpr float kSmokeForwardShare = 0.4f;
  static constexpr const char* kWreckModel = "mod:Models/Objects/Wrecks/wreck01.MODEL";
  // The burned ground under an explosion: its size over the 2D radius, and its lifetime.
  static constexpr float kBurnedGroundScale = 1.4f;
  static constexpr float kBurnedGroundSeconds = 180.0f;
  // A patient in an ambulance that leaves the map below this share of its life counts as dead.
  static constexpr float kPatientSurvivalShare = 0.75f;
  static constexpr int32_t kCoolingTicks = 10;
  // Stimulus kinds a vehicle takes.
  enum StimulusKind : int {
    kStimulusDamage = 1,
    kStimulusShot = 2,
    kStimulusHeat = 3,
    kStimulusTrafficStop = 4,
    kStimulusGroupHeat = 7,
    kStimulusGroupHeat2 = 8,
    kStimulusBlast = 10,
  };
  // Damage (positive) or cooling of a smoking vehicle (negative). Wrecks and the fire drone take
  // none.
  void Damage(float amount);
  // Makes the vehicle defect (smoking, burning, unusable, occupants leaving) or ends the defect
  // fire.
  void SetDestroyed(bool defect);
  void StartSmoking();
  void StopSmoking();
  // Per tick: the cooling clock, the smoke level and, at level 10, the explosion.
  void UpdateSmoke();
  // Places the smoke effect and scales its layers by the smoke level.
  void UpdateSmokeEffect();
  // The explosion with every consequence; true when it happened.
  bool Explode() override;
  // The visible part of an explosion only (a multiplayer client's share); true when it happened.
  bool ShowExplosion();
  // Event 55 from the host: the client shows the explosion of the vehicle of that identifier;
  // false, with nothing done, when the identifier names no vehicle.
  static bool ShowPeerExplosion(int32_t vehicleId);
  // Replaces the model by the wreck model (the prototype's wreck, else the standard wreck); with
  // `fallback` a model that cannot be made is replaced by the standard wreck.
  void LoadWreckModel(bool fallback = true);
  // A burn-out without explosion: the wreck model, the occupants die.
  void TurnIntoWreck();
  void OnStimulus(int kind, float value, int32_t sourceId) override;
  // The fire object's heat (type 1) reaches the vehicle as a damage stimulus.
  void ApplyDamage(int type, float amount, Actor* source) override;
  // A vehicle read from a map (whose record names no fire object) gets its own fire object, as
  // one placed in the game does: without it, water never cools it and heat never reaches it.
  void CreateOwnFireObjectAfterLoad() override;
  // The own fire object of Initialize, made unless the game does not run, the scene is cleared
  // or copied, the vehicle is a copy, it has one already or this machine mirrors a match.
  void CreateOwnFireObject();
  // Water (a negative amount) of kind 3 or 7 (outdoor) also reaches the vehicle's own fire
  // object, which is not one of the prototype's fire objects: water on a defect vehicle cools it
  // through that fire object, whose cooling lowers the smoke level.
  void ApplyHeat(int kind, float amount, Actor* source) override;
  // Applies the damage of shots and blasts collected since the last tick.
  void ApplyPendingDamage();
  // The occupants leave the scene with their statistics, then the game object's removal.
  void OnRemove() override;
  // The editor's settings: the wreck mark (no model change) and a usable vehicle again.
  void SetWrecked(bool wrecked);
  void MakeUsable();
  // Ticks since the vehicle was last cooled while burning (10 down to 0).
  int32_t mCoolingTicks = 0;

 private:
  // The smoke effect's place: on top of the box, ahead of the centre along the vehicle.
  eng::Vec3 SmokeEffectPosition() const;
  // The hoses on the hose-connector tanker's connectors leave the scene.
  void RemoveConnectorHoses();
  // The vehicle stops: uncontrollable, actions stopped and cleared, off its path.
  void StopForGood();
  // The explosion effect at the top of the vehicle.
  void StartExplosionEffect();
  // The wreck's look after its model: burnt out, no part entities (superstructures too with
  // `superstructures` in the editor); `transportable` sets the Transportable flag.
  void ShowWreckState(bool transportable, bool superstructures);
  // The wreck's hop after an explosion, the motion flags cleared and the object placed again.
  void StartWreckHop();
  void ShakeCameraForExplosion() const;
  // The persons inside die and leave the scene; `explosion` tells the explosion's counting from
  // the burn-out's.
  void KillOccupants(bool explosion);
  void KillOccupant(EPerson& person, bool explosion);
  void ClearPartMap(BLMapTree<int32_t, EChildPart*>& parts);

  // ---- update helpers (vehicle_update.cpp) ----
  // The rocked pose of the body, and the parts and lights moved with it.
  void ApplyRocking(float pitch);
  // The current turn of the door part `id` (identity for a shut door or one without animation).
  eng::Mat3 DoorTurn(int32_t id) const;
  // The wheel parts' kinds, read from the prototype (a game's creation).
  void RegisterWheels();
  // The person of the crew made from the prototype file, seated and recorded; null when none.
  EPerson* MakeCrewPerson(const BLWString& fileName, bool transportSeat);

 private:
  int32_t mFireObjectId = -1;  // the identifier of mFireObject, to find it again before removal
  int32_t mNamedFireObjectId = -1;  // a fire object the vehicle names but does not own; see GetFireObject

  // The vehicle prototype, or null.
  const VehiclePrototype* GetVehiclePrototype() const;
  // The speed of the vehicle's unit in a running game (set-up step 12).
  void ApplyCatalogueSpeed();
  // Shows or hides the part entities and the module's attached objects.
  void ShowParts(bool shown);
  void RemovePartEntities();
  // The part entities of a prototype list (doors, wheels, superstructures) and their placement
  // at the vehicle.
  void CreatePartEntities(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts);
  void PlacePartEntities(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts);
  // A seated person leaves the scene with the vehicle (destructor).
  void RemoveSeatedPersons();

  // ---- stored forms (vehicle_records.cpp, vehicle_archive.cpp, vehicle_delta.cpp) ----
 public:
  // The map record after the game object's (version 272). The reader accepts every older
  // version, refuses a newer one ("?Invalid vehicle version.") and a record cut short or
  // damaged, and then installs the module, loads the model and enters the vehicle in the scene.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  // The savegame and shadow-copy record after the game object's.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // A siren that sounded when the game was saved sounds again (its lights are in place by then).
  void ResolveReadReferences() override;
  // The game object's holdings, the seated persons and the vehicle's own fire object.
  bool ClaimStoredHoldings(StoredOwnership& owners) const override;
  // The network delta after the game object's (DM_ASK rates, DM_WRITE writes) and the client's
  // reader, which reads the whole delta before the vehicle changes.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // Caps of what a stored form may hold.
  static constexpr int32_t kMaxStoredSeats = 256;
  static constexpr uint32_t kMaxStoredParts = 1u << 10;
  static constexpr uint32_t kMaxStoredDoorAnims = 1u << 10;
  static constexpr int32_t kMaxStoredSmokeLayers = 1 << 10;
  static constexpr int32_t kMaxStoredAttachments = 1 << 10;
  static constexpr int kMaxStoredNameLength = 4096;
  // The model of a type-4 vehicle whose game object's path state value is above 0.
  static constexpr const char* kAlternateAsfModel = "mod:/Models/Vehicles/TEC/asf2";

  // The registration of the modules' stored forms: one entry per module class that has a record
  // of its own. A module's work adds its entry here; the round-trip tests make a vehicle of each
  // type, let the entry give the module a state unlike a new module's, and check that the map
  // record, the archive record and the delta carry it.
  struct ModuleRecordSample {
    int32_t type;             // a vehicle type that gets the module
    const char* moduleClass;  // the module class (for messages)
    void (*fill)(EVehicleFunction& module);  // a non-default state; null when there is none
  };
  static const std::vector<ModuleRecordSample>& GetModuleRecordSamples();

 private:
  // What the readers ask of the door, light, number and update work; each does the least the
  // vehicle has until then.
  // Removes the part entities of doors, wheels and superstructures and the door animations.
  void ClearStoredChildren();
  // Makes the part entities again from the part states.
  void ReloadStoredChildren();
  // Shows the stored number on the vehicle.
  void ApplyStoredNumber(int32_t number);
  // Starts the train sound again for a stored loop sound.
  void RestartTrainSound();
  // The wreck model and look of a restored wreck.
  void RestoreWreckModel();
  // The seat capacities from the unit catalogue's variant, else the prototype (map reader).
  void ApplyStoredSeatCapacities();
};

// The vehicle behind an actor, or null.
EVehicle* ToVehicle(Actor* actor);
