// GenericObject: the handle over a model-bearing object (plain object, house, open house, vehicle,
// person), with the twenty-slot virtual interface that the person, vehicle and open-house handles
// inherit (they replace only the destructor and IsValid), and the geometry operations.
//
// Every operation first asks the handle's own IsValid; on an invalid handle it does nothing and
// answers the default its comment gives (distances to an invalid partner are 1e30, so that it
// counts as infinitely far). Distances are computed in single precision. Main thread only.
#pragma once

#include <cstdint>

#include "game/commands/object_handle.h"

class EAction;
class EGenericObject;
class FireObjectHandle;
struct ActionOrderArgs;
enum EActionPushMode : int32_t;
class GenericObject;
class Path;
template <class T>
class HandleList;
using GenericObjectList = HandleList<GenericObject>;

class GenericObject : public GameObject {
 public:
  // Empty: identifier 0, no object, never valid.
  GenericObject() = default;
  explicit GenericObject(EGenericObject* object);
  GenericObject(const GenericObject& other);
  // Identifier and actor of the other handle; the object is that actor as a model-bearing object
  // (the calling command has tested its kind; an actor of another kind gives no object).
  explicit GenericObject(const GameObject& other);
  GenericObject& operator=(const GenericObject& other);
  // Replaces the object pointer only.
  void SetGenericObject(EGenericObject* object) { mGenericObject = object; }

  ~GenericObject() override = default;
  // The stored position; with placement mode 0 its z is the height offset. (0, 0, 0).
  eng::Vec3 GetPosition() const override;
  // Moves the object; with placement mode 0 z becomes its height offset as well.
  void SetPosition(const eng::Vec3& position) override;
  // The base validity and an object that is the handle's actor.
  bool IsValid() const override;
  // Marks the placement due and applies it.
  virtual void UpdatePlacement();
  // Placement mode 0.
  virtual void ClearPlacement();
  virtual void SetPlacement(int32_t mode);
  // Where this object would stand at (x, y, z) with its rotation: z in and out (unchanged when
  // invalid); x and y are only read.
  virtual void GetStandHeight(float x, float y, float& z) const;
  // Placement mode, position and height offset of the other (nothing for null or invalid).
  virtual void CopyPlacement(const GenericObject* other);
  // The rotation in storage order (row by row; the first column is the forward axis).
  virtual void SetRotation(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
  virtual void CopyRotation(const GenericObject* other);
  // Keeps only the heading of the rotation: its forward axis laid flat, z up.
  virtual void SetHeading(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
  // The nine entries in storage order, printed as one console line ("Rotation of GameObject: ...");
  // outputs untouched and nothing printed when invalid.
  virtual void GetRotation(float& m0, float& m1, float& m2, float& m3, float& m4, float& m5, float& m6, float& m7,
                           float& m8) const;
  // The forward axis (outputs untouched when invalid).
  virtual void GetDirection(float& x, float& y, float& z) const;
  virtual eng::Vec3 GetDirectionVector() const;  // (0, 0, 0)
  virtual void SetDirectionVector(const eng::Vec3& direction);
  // Turns the object to look along (x, y, z), z up.
  virtual void SetDirection(float x, float y, float z);
  // Where the object's entity is shown now (the stored position without an entity).
  virtual void GetEntityPosition(float& x, float& y, float& z) const;
  virtual float GetHeightOffset() const;  // 0

  // The object while the handle is valid, else null.
  EGenericObject* GetGenericObject() const;

  // --- Geometry ---
  float GetDistance(const GenericObject* other) const;    // 1e30 for a null or invalid handle
  float GetDistanceTo(float x, float y, float z) const;   // 1e30
  float GetDistance2D(const GenericObject* other) const;  // 1e30 for a null or invalid handle
  // The target point of the command being issued lies strictly nearer than `distance`. False.
  bool IsNearCommandTarget(float distance) const;
  // The object stands inside the map's active boundary (or the boundary has no points). False.
  bool IsInMapArea() const;
  // The object, placed at the point with its rotation, would collide. True.
  bool TestCollision(const eng::Vec3& point) const;
  // The route finder's speed factor for the object at the point (above 0: passable). 0.
  float GetSpeedFactorAt(const eng::Vec3& point) const;
  // The point turned and moved by the entity's transform. The point unchanged.
  eng::Vec3 LocalToWorld(const eng::Vec3& point) const;
  // World position of the child part. (0, 0, 0).
  eng::Vec3 GetChildPosition(int32_t childId) const;
  // World position of the prototype's child part of that name, case ignored, the last of several
  // winning. (0, 0, 0), also without a match or a prototype.
  eng::Vec3 GetChildPositionByName(const char* name) const;
  // Corner 0 to 7 of the turned box (outputs untouched when invalid or out of range).
  void GetBoxCorner(int corner, float& x, float& y, float& z) const;
  // The turned box's edges in the colour and the corner numbers, for this frame.
  void DrawBox(int red, int green, int blue) const;
  // Two console lines that set the object's transform again as script text.
  void PrintTransform(const char* name) const;
  // The script type code of the object (GetTypeCodeOfKind); 0.
  int GetObjectType() const;

  // =============================================================================================
  // State operations (generic_object_state.cpp and generic_object_state_world.cpp). Each tests
  // IsValid and then reads or forwards once; the value after "//" is the answer on an invalid
  // handle (false and 0 unless given, "-" for none).

  // --- Type and prototype ---
  // The names as narrow text kept by the handle's own buffer until its next such call. Null.
  const char* GetPrototypeName() const;
  const char* GetPrototypeFile() const;
  const char* GetModelName() const;
  void SetPrototype(const char* fileName);
  void ReplaceModel(const char* modelName);
  bool IsRoadBlock() const;
  bool IsJumpPad() const;
  bool IsHydrant() const;
  bool IsBarrierTape() const;
  bool HasContaminationVolume() const;

  // --- Animations ---
  bool HasAnimation(const char* name) const;
  // Prints "set animation %s" even when invalid, then plays the animation (blend, not at once,
  // no wait).
  void SetAnimation(const char* name);
  bool IsAnimationDone() const;  // true
  bool IsPlayingAnimation(const char* name) const;
  void SetAnimationTime(float time, bool pause);
  void FinishAnimations();

  // --- Commands ---
  bool HasCommand(const char* name) const;
  bool IsCommandEnabled(const char* name) const;
  bool AddCommand(const char* name);
  void RemoveCommand(const char* name);
  void EnableCommand(const char* name, bool on);
  void DisableAllCommands();
  void SetControllable(bool on);

  // --- Flags ---
  uint32_t GetFlags() const;
  bool HasFlag(uint32_t mask) const;
  void SetFlags(uint32_t word);
  void SetFlag(uint32_t bits);
  void ClearFlag(uint32_t bits);
  void ToggleFlag(uint32_t bits);
  void ClearAllFlags();

  // --- Particle effects (particle-prototype objects only) ---
  void StartEffects();
  void StopEffects();
  void FreezeEffects();
  void UnfreezeEffects();
  bool AreEffectsFinished() const;
  void SetEmitDirection(float x, float y, float z);
  // Factor times the values every layer had when the model loaded: repeated calls never compound.
  void ScaleBirthRate(float factor);
  void ScaleParticleSpeed(float factor);
  void ScaleParticleSize(float factor);

  // --- Fire and destruction ---
  bool IsBurning() const;
  bool IsBurningInside() const;
  bool IsBurningOutside() const;
  bool HasFireObjects() const;
  int GetFireObjectCount() const;
  FireObjectHandle GetFireObjectAt(int index) const;  // empty handle
  FireObjectHandle GetFireObjectByName(const char* name) const;  // empty handle
  bool WasHit() const;
  // A vehicle: 1 unless destroyed; others: the active fire objects.
  int CountFireObjects() const;
  void IgniteAll();
  void ExtinguishAll();
  void IgniteFireObject(const char* name);
  bool IsFireObjectBurning(const char* name) const;
  bool IsCooledDown() const;
  int GetBurnStatus() const;  // 1
  bool IsBarricade() const;
  float GetTerrainFactor(const GenericObject* other) const;  // 0.0, also for an invalid other
  void Explode();
  void Explode(int ignored);
  void ApplyExplosionForce(const char* materialName);

  // --- Lights ---
  void SetBlueLights(bool on);
  bool AreBlueLightsOn() const;
  bool AreBrakeLightsOn() const;
  bool AreSpecialLightsOn() const;
  void SetHeadlights(bool on);
  void SetBrakeLights(bool on);
  void SetBrakeLight(bool on);
  void SetSpecialLights(bool on);
  void SetTrafficLightPhase(int phase);
  void SetBlinkers(int state);
  int GetBlinkers() const;
  void SetLightStatus(int32_t lightId, bool on);

  // --- Sounds ---
  void AddSound(uint32_t sound);
  void RemoveSound(uint32_t sound);

  // --- Selection and ownership ---
  bool IsSelected() const;
  bool Select();
  bool Deselect();
  bool IsLocalPlayerUnit() const;
  int GetPlayer() const;  // -1; -1 outside a multiplayer session
  // Only in a multiplayer session and for 0 <= player < the number of players.
  void SetPlayer(int player);

  // --- Path following ---
  // Both print "setpath %s (%p) %s" (name or "(none)", the path found, direction) and then set
  // the path, which is none for a name that no path has.
  void SetPathByName(const char* name, float speed, bool forward);
  void SetPath(const Path* path, float speed, bool forward);
  void ClearPath();
  Path GetPath() const;  // empty handle
  bool HasPath(const char* name) const;
  bool IsPathForward() const;  // true
  void SetPathMode(bool on);
  bool GetPathMode() const;
  void SetPathSpeed(float speed, float step);
  float GetPathSpeed() const;
  void GetPathPoint(float& x, float& y, float& z) const;

  // --- Movement and action state (a multiplayer client reads the synchronised action type) ---
  void SetRunning(bool on);
  bool IsRunning() const;
  void SetSpeed(float speed);
  float GetSpeed() const;
  bool IsMoving() const;
  bool IsPhysicsActive() const;
  void SetPhysicsActive(bool on);
  void ApplyForce(int body, float fx, float fy, float fz, float px, float py, float pz);
  bool RemoveFromRouter();
  void ClearActions();
  bool HasActions() const;
  bool IsIdle() const;
  int GetActionCount() const;  // 0; 0 on a client
  bool IsCurrentAction(const char* className) const;
  bool IsWaiting() const;
  bool IsPreparingAim() const;
  bool CanInterrupt() const;

  // --- Carrying, pulling, containers and companions ---
  bool IsPulling() const;
  bool IsInContainer() const;
  int32_t GetOpenHouseId() const;  // -1
  bool IsCarrying() const;
  bool HasAttachedObjects() const;
  // Fills the list with a handle per attached identifier (empty for one gone); emptied when
  // invalid.
  GenericObjectList& GetAttachedObjects(GenericObjectList& list) const;
  int32_t GetAttachedToId() const;
  bool IsAccompanied() const;
  void SetCompanion(int32_t id);
  bool HasLinkedObject() const;
  bool IsLoaded() const;
  bool GetTransporterFlag() const;
  int GetTransporterBurnStatus() const;  // 1
  int32_t GetTransporterId() const;      // -1

  // --- Equipment and hoses ---
  uint32_t GetEquipment() const;
  bool HasEquipment() const;
  void SetEquipment(int32_t equipment);
  int32_t GetHoseId() const;
  GenericObject GetHoseConnection() const;  // empty handle
  // Knot `index` of the held hose (position, tangent); an index outside the knots leaves the
  // outputs.
  void GetHosePoint(int index, float& x, float& y, float& z, float& vx, float& vy, float& vz) const;
  bool IsOnHose(float x, float y) const;
  bool HasConnectedHoses() const;
  void ReleaseHoses();
  bool GetCannonModuleState() const;

  // --- Visibility, collision and waiting points ---
  bool IsGridVisible() const;
  void SetTraceAccuracy0();
  void SetTraceAccuracy1();
  void SetTraceAccuracy2();
  void SetTraceAccuracy7();
  void SetChildTraceAccuracy0(const char* child);
  void SetChildTraceAccuracy1(const char* child);
  void SetChildTraceAccuracy2(const char* child);
  void SetChildTraceAccuracy7(const char* child);
  bool HasWaitingPoint() const;
  bool EnsureWaitingPoint();
  bool SetWaitingPointRadius(float radius, float catchmentRadius);
  bool RemoveWaitingPoint();
  void SetSelectable(bool on);
  void SetScriptFlag(bool on);
  bool GetScriptFlag() const;
  // Only for a trigger (kind 2048): its enabled flag; true.
  bool EnableTrigger();
  bool DisableTrigger();

  // --- Children ---
  bool HasEnabledChild(const char* name) const;
  bool IsChildEnabled(const char* name) const;
  bool IsChildEnabledById(int32_t childId) const;
  const char* GetChildName(int32_t childId) const;  // null
  void SetChildState(const char* name, bool enabled);
  void FreezeChildEffect(const char* name);

  // --- Neighbours (kinds 2, 4, 8, 16 and 8192 only; never the object itself) ---
  GenericObjectList& GetObjectsNear(GenericObjectList& list, float margin, uint32_t kinds) const;
  GenericObjectList& GetObjectsNearByName(GenericObjectList& list, float margin, const char* name,
                                          uint32_t kinds) const;
  // The smallest edge distance, the first of equals in the grid's order.
  GenericObject GetNearestObject(float margin, uint32_t kinds) const;
  GenericObject GetNearestObjectBeyond(float margin, float minimum, uint32_t kinds) const;

  // --- Contamination (kinds 0 atomic, 1 chemical, 2 biological) ---
  void SetContaminationSource(int kind, float radius);
  void ClearContaminationSource();
  void ContaminateNearby(int kind, float radius);

  // =============================================================================================
  // Triggers, zones and paths by name (generic_object_zones.cpp; names as GameScript compares
  // them). All answer false on an invalid handle.
  // Every trigger of the name, each refreshed with kinds 26, until one lists the object.
  bool IsInTrigger(const char* triggerName) const;
  // The first trigger of the name lists the object since its last refresh (not refreshed here).
  bool WasInTrigger(const char* triggerName) const;
  // Only when the other handle's actor is a trigger: refreshed with kinds 26, it lists the object.
  bool IsInTriggerObject(const GameObject* trigger) const;
  // Every zone of the name, each refreshed with the object's own kind, until one lists it.
  bool IsInZone(const char* zoneName) const;
  // The first point of the path's lane this object would start from lies within `distance` in
  // the ground plane: the lane in point order when the object runs forward on a Forward path or
  // backward on a Backward one, else the other lane. False for a lane without points.
  bool IsNearPathStart(const char* pathName, float distance) const;

  // =============================================================================================
  // Action orders (generic_object_orders.cpp; the table in game/commands/action_orders.cpp). Each
  // queues one action on this object with the mode and answers it, or null when nothing was
  // queued: this handle is not valid, a target is missing, gone since the command's check or of
  // the wrong kind, or the push refused. Targets are found again by identifier; a point goes on
  // with w = 1. MoveToPosition, MoveToObject and MoveToActor queue a hose move while the object
  // holds a hose, else a route (MoveToPosition plans it with `plan`, else goes on the object
  // below the point) and answer its newest action.
  EAction* PushActionNOP(EActionPushMode mode);
  EAction* MoveToPosition(EActionPushMode mode, const eng::Vec3& point, bool plan);
  EAction* MoveToObject(EActionPushMode mode, const GameObject* target, int32_t approachKind);
  EAction* MoveToActor(EActionPushMode mode, int32_t id, int32_t approachKind);
  EAction* PushActionFindPathTo(EActionPushMode mode, const GameObject* target, float range, float approachDistance);
  EAction* PushActionSwitchAnim(EActionPushMode mode, const char* animation);
  EAction* PushActionShowHide(EActionPushMode mode, int32_t hide);
  EAction* PushActionEnterCar(EActionPushMode mode, const GameObject* vehicle);
  EAction* PushActionPull(EActionPushMode mode, const GameObject* target);
  EAction* PushActionStopPulling(EActionPushMode mode);
  EAction* PushActionLeaveCar(EActionPushMode mode, const GameObject* vehicle, int32_t exit, int32_t place);
  EAction* PushActionPickUp(EActionPushMode mode, const GameObject* target);
  EAction* PushActionPush(EActionPushMode mode, const GameObject* target, float value);
  EAction* PushActionDrop(EActionPushMode mode);
  EAction* PushActionGetEquipment(EActionPushMode mode, const GameObject* source, int32_t equipment);
  EAction* PushActionRemoveEquipment(EActionPushMode mode);
  EAction* PushActionExtinguish(EActionPushMode mode, const GameObject* target, float strength);
  EAction* PushActionTag(EActionPushMode mode, const char* tag);
  EAction* PushActionLoadUp(EActionPushMode mode, const GameObject* target);
  EAction* PushActionUnload(EActionPushMode mode, int32_t value);
  EAction* PushActionMoveBucket(EActionPushMode mode, const GameObject* target, int32_t wanted);
  EAction* PushActionPlanate(EActionPushMode mode, const GameObject* target);
  EAction* PushActionUnloadPerson(EActionPushMode mode);
  EAction* PushActionReturnToBase(EActionPushMode mode);
  EAction* PushActionTreatPerson(EActionPushMode mode, const GameObject* patient, int32_t basicCareOnly);
  EAction* PushActionUnlinkPerson(EActionPushMode mode);
  EAction* PushActionArrestPerson(EActionPushMode mode, const GameObject* person, int32_t fight);
  EAction* PushActionAskPerson(EActionPushMode mode, const GameObject* person);
  EAction* PushActionLiftPerson(EActionPushMode mode, const GameObject* person);
  EAction* PushActionUseEquipmentOn(EActionPushMode mode, const GameObject* target, const GameObject* further, float value);
  EAction* PushActionUseEquipment(EActionPushMode mode, const eng::Vec3& point, float value);
  EAction* PushActionWait(EActionPushMode mode, float seconds);
  EAction* PushActionTurnTo(EActionPushMode mode, const GameObject* target, float turnTime);
  EAction* PushActionTurnToPosition(EActionPushMode mode, const eng::Vec3& point, float turnTime);
  EAction* PushActionAim(EActionPushMode mode, const GameObject* target, float range);
  EAction* PushActionPrepareAim(EActionPushMode mode);
  EAction* PushActionAimEnd(EActionPushMode mode);
  EAction* PushActionThrow(EActionPushMode mode, const eng::Vec3& point);
  EAction* PushActionEquipWeapon(EActionPushMode mode, int32_t weapon);
  EAction* PushActionShoot(EActionPushMode mode, const GameObject* target);
  EAction* PushActionShootAt(EActionPushMode mode, int32_t id);
  EAction* PushActionRedirect(EActionPushMode mode);
  EAction* PushActionRedirectCar(EActionPushMode mode, int32_t keepLane, int32_t replanFirst);
  EAction* PushActionNegotiate(EActionPushMode mode, const GameObject* target);
  EAction* PushActionRepair(EActionPushMode mode, const GameObject* target);
  EAction* PushActionUsePath(EActionPushMode mode, const char* path, float speed, int32_t laneFlag);
  EAction* PushActionFlyToPoint(EActionPushMode mode, const eng::Vec3& point, bool landing, float heading);
  EAction* PushActionFlyTo(EActionPushMode mode, const GameObject* target, int32_t landing);
  EAction* PushActionInstallOn(EActionPushMode mode, const GameObject* target);
  EAction* PushActionInstall(EActionPushMode mode, int32_t bridgePointId);
  EAction* PushActionDeinstall(EActionPushMode mode);
  EAction* PushActionDeleteOwner(EActionPushMode mode);
  EAction* PushActionEmitParticles(EActionPushMode mode, const char* effect, float duration);
  EAction* PushActionMoveWithHose(EActionPushMode mode, const eng::Vec3& point);
  EAction* PushActionMoveWithDog(EActionPushMode mode, const eng::Vec3& point);
  EAction* PushActionPutInCar(EActionPushMode mode, const GameObject* target);
  EAction* PushActionOpenDoor(EActionPushMode mode, const GameObject* house, int32_t value);
  EAction* PushActionEnterBasket(EActionPushMode mode, const GameObject* vehicle);
  EAction* PushActionBasketDown(EActionPushMode mode, const eng::Vec3& point);
  EAction* PushActionBasketUp(EActionPushMode mode);
  EAction* PushActionEnterHouse(EActionPushMode mode, const GameObject* house);
  EAction* PushActionEnterHouseById(EActionPushMode mode, int32_t id);
  EAction* PushActionLeaveHouse(EActionPushMode mode, const GameObject* house);
  EAction* PushActionUseCannon(EActionPushMode mode);
  EAction* PushActionStopUseCannon(EActionPushMode mode);
  EAction* PushActionCannonExtinguish(EActionPushMode mode, const GameObject* target, float strength, int32_t cooling);
  EAction* PushActionTurnBase(EActionPushMode mode, const GameObject* target);
  EAction* PushActionHalt(EActionPushMode mode, float radius, int32_t haltMode);
  EAction* PushActionDive(EActionPushMode mode, float value);
  EAction* PushActionInterruptAnim(EActionPushMode mode, const char* animation);
  EAction* PushActionInterruptAnimTimed(EActionPushMode mode, const char* animation, float duration, int32_t resumeIdle);
  EAction* PushActionCool(EActionPushMode mode, const GameObject* target);
  EAction* PushActionEvacuate(EActionPushMode mode, const GameObject* target);
  EAction* PushActionLiftWithRope(EActionPushMode mode, const GameObject* person);
  EAction* PushActionLetDownOnRope(EActionPushMode mode, const eng::Vec3& point);
  EAction* PushActionLiftWithCrane(EActionPushMode mode, const GameObject* target);
  EAction* PushActionDropWithCrane(EActionPushMode mode, const eng::Vec3& point);
  EAction* PushActionUse(EActionPushMode mode, const GameObject* target);
  EAction* PushActionRotateTarget(EActionPushMode mode, const GameObject* target, float a, float b, float c, float duration);
  EAction* PushActionHeliFollow(EActionPushMode mode, const GameObject* target);
  EAction* PushActionThrowStone(EActionPushMode mode, const eng::Vec3& point, float waitTime);
  EAction* PushActionCallDog(EActionPushMode mode, const GameObject* person);
  EAction* PushActionDogDig(EActionPushMode mode, float value);
  EAction* PushActionFistFight(EActionPushMode mode, const GameObject* opponent, int32_t value);
  EAction* PushActionJumpOnPad(EActionPushMode mode, const GameObject* pad);
  EAction* PushActionEmptyBoat(EActionPushMode mode);
  EAction* PushActionCrossBridge(EActionPushMode mode, int32_t bridgePointId);
  EAction* PushActionExamineVehicle(EActionPushMode mode, const GameObject* vehicle);
  EAction* PushActionJump(EActionPushMode mode, const eng::Vec3& point, int32_t value);
  EAction* PushActionWaterOn(EActionPushMode mode);
  EAction* PushActionWaterOff(EActionPushMode mode);
  EAction* PushActionWolfpackWait(EActionPushMode mode, const GameObject* target, int32_t value);
  EAction* PushActionDisappear(EActionPushMode mode, float duration, float delay, int32_t fade);
  EAction* PushActionPutInBase(EActionPushMode mode);
  EAction* PushActionLightOn(EActionPushMode mode, int32_t value);
  EAction* PushActionExecuteCommand(EActionPushMode mode, const char* command, const GameObject* target, int32_t parameter, bool checkTarget);
  EAction* PushActionExecuteCommandEx(EActionPushMode mode, const char* command, const eng::Vec3& point);
  EAction* PushActionScout(EActionPushMode mode, const GameObject* house);
  EAction* PushActionScoutArea(EActionPushMode mode);
  EAction* PushActionEvacuatePerson(EActionPushMode mode, const GameObject* person);
  EAction* PushActionLetDownEngineer(EActionPushMode mode);
  EAction* PushActionUnfastenPerson(EActionPushMode mode);
  EAction* PushActionUnloadTransEvac(EActionPushMode mode);
  EAction* PushActionSendPeople(EActionPushMode mode, float value, const eng::Vec3& point);
  EAction* PushActionEquipmentToObject(EActionPushMode mode, const GameObject* target);
  EAction* PushActionContaminationByObject(EActionPushMode mode, const GameObject* source, int32_t kind, float radius);
  EAction* PushActionLiftDown(EActionPushMode mode, float a, float b, int32_t value);
  EAction* PushActionAppear(EActionPushMode mode, float speed);
  EAction* PushActionThrowMolotov(EActionPushMode mode, const eng::Vec3& point, float a, float b);
  EAction* PushActionLinkPerson(EActionPushMode mode, const GameObject* person);
  EAction* PushActionCheckFreeConnector(EActionPushMode mode, const GameObject* target);
  EAction* PushActionMoveToPoint(EActionPushMode mode, const GameObject* marker, float endSpeed, float duration);
  EAction* PushActionCheckVictim(EActionPushMode mode, const GameObject* person, float duration);
  // The order of that table row with the arguments its kind letters name.
  EAction* RunActionOrder(int orderId, EActionPushMode mode, const ActionOrderArgs& args);

  EGenericObject* mGenericObject = nullptr;

 private:
  // The narrow copy of the last name asked for (GetPrototypeName and the like).
  mutable BLString mNameBuffer;
};

// The script type code of an actor kind: object 1, person 2, house 3, vehicle 4, open house 5,
// any other kind 0.
int GetTypeCodeOfKind(uint32_t kind);
