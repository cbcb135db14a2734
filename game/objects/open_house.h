// EOpenHouse: the house units can enter. This file holds its doors: the door and wall parts built
// from the house prototype's door and wall elements, one state record per door with its animator,
// the two ways a door moves (revolving by the animator, sliding by the model's "open" and "close"
// sequences), door groups that move together, the entrance door, and the places units walk or
// drive to (door position, entrance sides, window parking place). The route finder hears of every
// change of a door.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <string>

#include "baselib/maptree.h"
#include "game/actions/action.h"
#include "game/objects/child_part.h"
#include "game/objects/door_animator.h"
#include "game/objects/generic_object.h"
#include "game/scene/scene_data_files.h"

class BLArchive;
class BLFile;
class HousePrototype;
class EPrototypeDoor;
class EOpenHouse;

// A person as an enterable house sees it. The person class implements it; the house keeps raw
// pointers to its occupants, so a person leaves its house (SetOpenHouse(nullptr)) before it
// leaves the scene (its LeaveOpenHouses does that when the scene removes it).
class HouseOccupant {
 public:
  virtual ~HouseOccupant() = default;
  // The game object of the person: its role type (2: squad member), injury state, player,
  // flags, action list and recording are the house's questions.
  virtual EGenericObject& GetOccupantObject() const = 0;
  // The person's physics runs (a ragdoll or a falling body).
  virtual bool IsPhysicsActive() const = 0;

  // The house the person is in, or null.
  EOpenHouse* GetOccupiedHouse() const { return mOpenHouse; }
  // Leaves the current house (taken out of its lists) and enters `house` (added to its lists).
  void SetOpenHouse(EOpenHouse* house);

 private:
  friend class EOpenHouse;
  EOpenHouse* mOpenHouse = nullptr;
};

// The occupant behind a scene person, or null.
HouseOccupant* AsHouseOccupant(Actor* actor);
// Installs what a client does when the delta moves a person into or out of an enterable house
// (open_house_record.cpp); the class registration calls it.
void InstallOwnerHouseHook();

// The state of one door, as stored and sent.
enum EOpenHouseDoorState : int32_t {
  DS_CLOSED = 1,       // shut; can be opened
  DS_OPEN = 2,         // open; can be closed
  DS_ALWAYS_OPEN = 3,  // permanently open (always-open doors, broken doors)
  DS_LOCKED = 4,       // shut and locked
};

struct DoorStateRecord {
  int32_t id = 0;
  int32_t state = DS_CLOSED;
  // The centre of the door part's box in x and y (z 0), in the door element's frame.
  eng::Vec4 offset{0.0f, 0.0f, 0.0f, 1.0f};
  DoorAnimator animator;
};

class EOpenHouse : public EGenericObject {
 public:
  // Approach types the enterable house answers.
  static constexpr int kApproachEntrance = 14;
  static constexpr int kApproachWindowParking = 18;
  static constexpr int kApproachEntranceOutside = 22;
  // The durations of a door's move when opened and closed by a unit.
  static constexpr float kOpenDuration = 1.0f;
  static constexpr float kCloseDuration = 0.7f;
  // The entrance sides lie this far before and behind the door; the window parking place this
  // far out, tried at this lateral step.
  static constexpr float kDoorSide = 60.0f;
  static constexpr float kParkingDistance = 450.0f;
  static constexpr float kParkingStep = 128.0f;
  static constexpr int kParkingCandidates = 10;
  // An entrance door below this local height counts as on the ground.
  static constexpr float kGroundEntranceHeight = 100.0f;

  EOpenHouse();
  explicit EOpenHouse(Prototype* prototype);
  ~EOpenHouse() override;
  EOpenHouse(const EOpenHouse&) = delete;
  EOpenHouse& operator=(const EOpenHouse&) = delete;

  // Enters the enterable house in the scene's class table (prototype type 5).
  static void RegisterClass();

  // ---- overridden operations ----
  eng::Vec4 GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const override;
  // The base's children, then the door and wall parts and the door records.
  void CreateChildObjects() override;
  // The base's, then the wall and door parts placed with the house.
  void RefreshChildren() override;
  void HideModel() override;
  void RemoveEntity(bool keepHighlight) override;
  eng::Vec4 GetChildPosition(int32_t id) const override;
  // The base's tick, then every door animator.
  bool Tick() override;
  bool OnLoaded() override;
  // Hiding and showing take the wall and door parts and the upper floors along.
  void Hide() override;
  void Show() override;
  void HideAll() override;
  void SetBurning(bool on) override;
  // The base's techniques, then those of every wall and door part and the ceiling part.
  bool CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) override;
  // The scene removes the house: every person inside is sent out first.
  void LeaveOpenHouses() override { EvictAll(); }
  // Keeps the cut-away open for a few ticks while the house burns.
  virtual void KeepOpenWhileBurning() { mBurningOpenTicks = kBurningOpenTicks; }
  // The scene's frame: the night light's instances refreshed (SetHouseLight with the mode it has)
  // and, in the editor, the upper floors shown unless the editor's option hides them.
  void UpdateHouseFrame() override;

  // ---- stored forms (open_house_record.cpp) ----
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;

  // ---- persons inside (open_house_occupants.cpp) ----
  // Called through HouseOccupant::SetOpenHouse: squad members (role type 2) go into mSquadInside, anyone else
  // into mOthersInside; a listed person is not added twice; removal keeps the order.
  void AddPerson(HouseOccupant* person);
  void RemovePerson(HouseOccupant* person);
  // Sends every person out (squad members first).
  void EvictAll();
  bool HasPersonsInside() const { return !mSquadInside.empty(); }
  bool HasOthersInside() const { return !mOthersInside.empty(); }
  // Every other person inside that may be interrupted leaves by the jump pad
  // (EActionLeaveHouseByJumppad, game/actions/house_actions.h).
  void EvacuateByJumppad(EGenericObject* jumppad);

  // ---- cut-away and night light (open_house_cutaway.cpp) ----
  // Whether the cut-away view is wanted for `player`.
  bool ShouldOpen(int player) const;
  bool IsCutawayOpen() const;
  void UpdateCutaway();
  void OpenCutaway(bool withDoor);
  void CloseCutaway(bool withDoor);
  void SetForcedOpen(bool forced, bool withDoor, bool closeWhenReleased);
  // Shows or hides the ceiling, the children above the entrance height + 125 and switches the
  // lights above the entrance height + 375.
  void SetUpperFloorsVisible(bool visible);
  // 0 none, 1 the small light object, 2 the large one, at the entrance.
  void SetHouseLight(int32_t mode);
  // The switch state of a house light by its identifier: off while the cut-away hides it, else
  // its remembered state (on when none is remembered).
  bool IsLightSwitchedOn(int32_t lightId) const;
  bool HasJumppadTarget() const;
  eng::Vec4 GetJumppadTargetPosition() const;
  eng::Mat3 GetJumppadTargetRotation() const;
  // Registers "oh" and "ch", which open and close the cut-away of every enterable house.
  static void RegisterCommands();

  // The child identifier of a part entity: the base's children first, then the door and wall
  // parts; 0 for none.
  virtual int32_t GetPartIdOfEntity(const eng::Entity* entity) const;
  // The scene's debug pass draws the doors (DrawDoorDebug).
  void DrawDebug() const override { DrawDoorDebug(); }

  // ---- doors ----
  // Moves the door (a grouped door: its whole group) open or shut over `duration` seconds.
  void PlayDoorAnim(int32_t id, bool open, float duration);
  // A closed door opens (1.0 s); other states stay.
  void OpenDoor(int32_t id);
  // An open door closes (0.7 s); other states stay.
  void CloseDoor(int32_t id);
  // The door (its group) is broken out: its entity leaves the game, it stays open for good, and
  // the route finder registers the house anew.
  void BreakDoor(int32_t id);
  // Every open door posed open at once (after a savegame was read).
  void RestoreDoorPoses();
  // Advances every door animator by one tick.
  void UpdateDoorAnimators();

  bool IsDoorOpen(int32_t id) const;
  bool IsDoorAlwaysOpen(int32_t id) const;
  bool IsDoorLocked(int32_t id) const;
  bool IsEntranceLocked() const;
  bool IsDoorIdle(int32_t id) const;
  bool IsEntranceDoor(int32_t id) const;
  int32_t GetEntranceDoorId() const;
  int32_t GetDoorIdOfGroup(int32_t group) const;
  bool HasDoorPart(int32_t id) const { return mDoorParts.Find(id) != nullptr; }
  bool HasWallPart(int32_t id) const { return mWallParts.Find(id) != nullptr; }
  bool HasEntranceDoorPart() const { return HasDoorPart(GetEntranceDoorId()); }
  bool HasGroundEntrance() const;
  // The world position of the door's centre plus `local` in the door's frame (a group: the mean
  // over its doors with records); the origin, with a "?" line, for an unknown door.
  eng::Vec4 GetDoorPosition(int32_t id, const eng::Vec4& local) const;
  // 60 units before (+x of the door's frame) or behind the door.
  eng::Vec4 GetDoorSidePosition(int32_t id, bool plusSide) const;
  // The entrance door's side; the house position, with a "?" line, without an entrance door.
  eng::Vec4 GetEntrancePosition(bool plusSide) const;
  // The state record of a door, or null.
  const DoorStateRecord* GetDoorRecord(int32_t id) const;
  int32_t GetDoorState(int32_t id) const;
  // The house prototype, or null.
  const HousePrototype* GetHousePrototype() const;

  // Draws the door axes and the window parking cross while "s_debug" is on in the editor.
  void DrawDoorDebug() const;

  static constexpr int32_t kBurningOpenTicks = 5;
  static constexpr int kSquadRole = 2;
  // Children above the entrance height plus this are upper floors; lights above plus this.
  static constexpr float kUpperFloorHeight = 125.0f;
  static constexpr float kUpperLightHeight = 375.0f;
  static constexpr float kHouseLightRaise = 100.0f;
  static constexpr const char* kHouseLightSmall = "mod:Prototypes/Objects/Dummy/houselight2.zqp";
  static constexpr const char* kHouseLightLarge = "mod:Prototypes/Objects/Dummy/houselight.zqp";
  // A wall the cut-away gives back is seen by traces in full.
  static constexpr int32_t kWallTraceAccuracy = 7;
  // The editor's display option that keeps the upper floors of enterable houses hidden.
  static constexpr uint32_t kEditorHideUpperFloors = 0x1u;

  BLMapTree<int32_t, EChildPart*> mWallParts;  // owned
  BLMapTree<int32_t, EChildPart*> mDoorParts;  // owned
  EChildPart mCeilingPart;
  bool mCutawayOpen = false;
  // The floors are built shown, so the editor's first call to hide them is not taken for a repeat.
  bool mFloorsShownCache = true;
  BLMapTree<int32_t, DoorStateRecord*> mDoorStates;  // owned
  bool mDoorsChanged = false;
  std::map<std::string, AnimationInfo> mOpenSequences;
  std::map<std::string, AnimationInfo> mCloseSequences;
  std::map<std::string, AnimationInfo> mClosedSequences;
  std::vector<HouseOccupant*> mSquadInside;
  std::vector<HouseOccupant*> mOthersInside;
  bool mForcedOpen = false;
  bool mLadderAttached = false;
  bool mBasketAtWindow = false;
  int32_t mLadderVehicleId = -1;
  int32_t mJumppadPlaced = 0;
  int32_t mJumppadId = 0;
  int32_t mHouseLightMode = 0;
  EGenericObject* mHouseLight2 = nullptr;  // owned, mode 1
  EGenericObject* mHouseLight = nullptr;   // owned, mode 2
  int32_t mBurningOpenTicks = 0;
  // The lights the cut-away has switched off, by identifier.
  std::vector<int32_t> mLightsOffByCutaway;

 private:
  const EPrototypeDoor* FindDoorElement(int32_t id) const;
  DoorStateRecord* FindRecord(int32_t id);
  // The door elements a move of `door` applies to: its group in list order, else itself.
  std::vector<const EPrototypeDoor*> DoorsMovingWith(const EPrototypeDoor& door) const;
  // Builds the parts of a list of elements into a part map through the child-part builder.
  void BuildParts(const std::vector<PrototypeChild*>& list, BLMapTree<int32_t, EChildPart*>& parts);
  // Collects the sliding door's "open", "close" and "closed" sequences (the first found wins).
  void CollectDoorSequences(const EChildPart& part);
  void PlaySlidingSequence(EChildPart& part, bool open);
  // The house's transform of a point in its frame.
  eng::Vec3 ToWorld(const eng::Vec3& local) const;
  eng::Vec4 WindowParkingPlace(const Actor* other, eng::Vec4* direction) const;
  eng::Vec4 OnGround(const eng::Vec3& point) const;
  void RemovePartEntities();
  void ShowWallAndDoorParts(bool visible);
  // Switches the lights above the entrance height + 375: off (the remembered choices kept) or
  // back to the remembered choice.
  void SwitchUpperLights(bool visible);
  // The light object of a mode, made on first use; null when its prototype cannot be made.
  EGenericObject* HouseLightObject(int32_t mode);
  // The archive's reading half after the base (open_house_record.cpp).
  bool ReadArchiveBody(BLArchive& archive);
};

