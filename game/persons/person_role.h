// PersonRoleInfo: what kind of person an EPerson is and what it does when nobody commands it.
// Every person owns exactly one role object; the role is replaced as a whole when the person
// changes kind (EPerson::SetRole). The base class is also the whole role of a drowning person;
// civilians, squad members (with the rescue dog), gangsters and animals have a subclass each,
// which adds the behaviour number and, with their own work, their behaviours and record tails.
//
// The base holds the escape byte, the waiting point the person chose last with the place where
// it stopped there, and eight flags computed once from the owner's prototype (rescue dog,
// doctor, sharp shooter, shooter, paramedic, diver, dog leader, negotiator). It answers the
// person's walking speed and lets the person stop at waiting points near it.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/scene/serializable.h"

class Actor;
class BLArchive;
class BLFile;
class EGenericObject;
class EPerson;

// The role types. 0 means "no change" wherever a type is passed.
enum EPersonRoleType : int32_t {
  PRT_NONE = 0,
  PRT_CIVILIAN = 1,
  PRT_SQUAD = 2,
  PRT_GANGSTER = 3,
  PRT_DROWNING = 4,
  PRT_ANIMAL = 5,
};

class PersonRoleInfo : public ESerializable {
 public:
  // The version the map-stream record of a role is written with; readers accept below 258.
  static constexpr uint32_t kStreamVersion = 257;
  static constexpr uint32_t kFirstRefusedVersion = 258;
  // A person stops at a waiting point again only after it was farther than this from where it
  // stopped last.
  static constexpr float kStopHysteresis = 50.0f;
  // The look target lies this far along a waiting point's direction; the seat is faced from 500.
  static constexpr float kLookDistance = 1000.0f;
  static constexpr float kSeatFacingDistance = 500.0f;

  // The flags come from the owner's prototype (animations and commands); a null owner leaves
  // them all false.
  PersonRoleInfo(int32_t type, EPerson* owner);
  ~PersonRoleInfo() override = default;
  PersonRoleInfo(const PersonRoleInfo&) = delete;
  PersonRoleInfo& operator=(const PersonRoleInfo&) = delete;

  // --- Virtual operations, in slot order ---
  // Archive form: escape byte (bool), last waiting point id (int32), last stop position (three
  // floats). A subclass writes this first and then its own fields.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Map-stream form of the role's own data: the base writes the escape byte. The reader takes
  // role versions below 258 and fails ("?Invalid person RoleInfo version.") for any other.
  virtual bool WriteToStream(BLFile* file);
  virtual bool ReadFromStream(BLFile* file, uint32_t version);
  // Once per tick of a healthy person that is neither hidden nor a ragdoll (single player and
  // host): the base stops at waiting points of the civil types.
  virtual void Update();
  // A multiplayer client's tick of the same person; true.
  virtual bool Tick() { return true; }
  // The questioning action asks a gangster; true.
  virtual bool OnAsked(EPerson* asker) {
    (void)asker;
    return true;
  }
  // A shooting action shoots at the person; true.
  virtual bool OnShotAt(EPerson* shooter) {
    (void)shooter;
    return true;
  }
  // The owner's walking speed (the speed rules below).
  virtual float GetSpeed() const;
  // Network delta of the escape byte against the shadow copy's role: DM_ASK answers 2 when it
  // differs and 0 when not; DM_WRITE writes the changed flag and the byte when changed, copies
  // it into the shadow's role and answers 1 (0 when unchanged).
  virtual int WriteDelta(BLArchive& archive, int mode);
  virtual bool ReadDelta(BLArchive& archive);
  // At the end of the owner's motion update; nothing.
  virtual void SmoothDelta() {}
  // The owner lay down (its lying animation played); the animal role cries its death cry here.
  virtual void OnLyingDown() {}
  // Lets the owner stop at a waiting point around it (type 0: the civil ones only). False when
  // the owner cannot take part now, true otherwise.
  virtual bool GoToWaitingPoint(int32_t type);

  // --- Behaviour number (civilian, squad, gangster and animal roles) ---
  // Whether the role has a behaviour number, and the highest number it accepts.
  virtual bool HasBehaviour() const { return false; }
  virtual int32_t GetMaxBehaviour() const { return -1; }
  int32_t GetBehaviour() const { return mBehaviour; }
  // Stores the number (the caller checked its range); subclasses add their extra work.
  virtual void StoreBehaviour(int32_t behaviour) { mBehaviour = behaviour; }
  // The leave operation with no waiting point: the owner is taken off the point it waits at and
  // forgets it, so that its next steps give it new actions.
  void LeaveWaitingPoint();

  // Copies the base fields (type, escape byte, owner, waiting-point fields, flags) for the
  // person's snapshot copies; subclasses copy their own on top.
  virtual void CopyFrom(const PersonRoleInfo& other);

  // --- Small queries ---
  int32_t GetType() const { return mType; }
  EPerson* GetOwner() const { return mOwner; }
  bool IsEscaping() const { return mEscaping != 0; }
  void SetEscaping(bool escaping) { mEscaping = escaping ? 1 : 0; }
  bool IsRescueDog() const { return mIsRescueDog; }
  bool IsDoctor() const { return mIsDoctor; }
  bool IsSharpShooter() const { return mIsSharpShooter; }
  bool IsShooter() const { return mIsShooter; }
  bool IsParamedic() const { return mIsParamedic; }
  bool IsDiver() const { return mIsDiver; }
  bool IsDogLeader() const { return mIsDogLeader; }
  bool IsNegotiator() const { return mIsNegotiator; }
  // A civilian with behaviour 7 (zombie) or 8 (ice skater).
  bool IsZombie() const { return mType == PRT_CIVILIAN && mBehaviour == 7; }
  bool IsIceSkater() const { return mType == PRT_CIVILIAN && mBehaviour == 8; }
  // Behaviours 7, 8 and 9 move on the flight terrain class.
  bool UsesFlightTerrain() const { return mBehaviour == 7 || mBehaviour == 8 || mBehaviour == 9; }

  // --- Fields, in order ---
  int32_t mType;
  uint8_t mEscaping = 0;
  EPerson* mOwner;
  int32_t mLastWaitingPointId = -1;
  eng::Vec3 mLastStopPosition{0.0f, 0.0f, 0.0f};
  bool mIsRescueDog = false;
  bool mIsDoctor = false;
  bool mIsSharpShooter = false;
  bool mIsShooter = false;
  bool mIsParamedic = false;
  bool mIsDiver = false;
  bool mIsDogLeader = false;
  bool mIsNegotiator = false;

 protected:
  // The behaviour number of the four subclasses (their first own field; 0 after construction).
  int32_t mBehaviour = 0;
};

// Bystanders, residents and drivers: behaviours 0 to 8 (0 stroller, 1 gazer, 2 still, 3 taxi
// passenger, 4 bus passenger, 5 commuter, 6 wanderer, 7 zombie, 8 ice skater); the behaviours
// live in role_civilian.cpp. The waiting point, commute vehicle and commute path are held by
// identifier and looked up in the scene when used, so a point, car or path that left the scene
// leaves nothing dangling.
class PersonRoleCivilian : public PersonRoleInfo {
 public:
  static constexpr int32_t kStroller = 0, kGazer = 1, kStill = 2, kTaxiPassenger = 3, kBusPassenger = 4,
                           kCommuter = 5, kWanderer = 6, kZombie = 7, kIceSkater = 8;
  // Gazers at a gazer target stand on a ring of the point's radius, this much in or out.
  static constexpr float kGazerRingTolerance = 50.0f;
  // A zombie hunts and searches victims within this edge distance.
  static constexpr float kZombieReach = 2500.0f;
  // The ice skater's paths must lie nearer than this.
  static constexpr float kIcePathReach = 500.0f;
  static constexpr float kDefaultSkateDuration = 920.0f;

  explicit PersonRoleCivilian(EPerson* owner) : PersonRoleInfo(PRT_CIVILIAN, owner) {}
  // Leaves the visitor list of the waiting point it stopped at last.
  ~PersonRoleCivilian() override;
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return 8; }
  // Leaves the waiting point it is attached to before the number changes.
  void StoreBehaviour(int32_t behaviour) override;

  // Stored forms: the base part, then the behaviour (map stream) or the civilian's fields.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file, uint32_t version) override;
  void CopyFrom(const PersonRoleInfo& other) override;
  // Nothing while the owner waits; otherwise the behaviour's step.
  void Update() override;

  // Attaches the civilian to the point (null detaches; a gazer put back on its standard path).
  void SetWaitingPoint(Actor* point);
  Actor* GetWaitingPoint() const;
  bool FindGazerSpot();
  bool IsOnIce() const { return mStep == 2; }
  bool IsGazing() const { return mBehaviour == kGazer && GetWaitingPoint() != nullptr && mArrived; }
  // The delivery car's driver: the car (null: none) and behaviour 5 (0 when the car is taken).
  void SetCommuteVehicle(EGenericObject* vehicle);
  EGenericObject* GetCommuteVehicle() const;

  // --- Fields after the base part, in order ---
  int32_t mWaitingPointId = -1;
  bool mArrived = false;
  int32_t mStep = 0;  // commuter and skater step; the victim's identifier for a zombie
  int32_t mCommuteVehicleId = -1;
  int32_t mCommutePathId = -1;
  float mSkateTime = 0.0f;
  float mSkateDuration = kDefaultSkateDuration;
  bool mFirstUpdate = true;  // not stored

 private:
  void Release();
  void UpdateGazer();
  void UpdatePassenger(int32_t pointType);
  bool GoToStop(int32_t pointType);
  void UpdateCommuter();
  void UpdateWanderer();
  void UpdateZombie();
  void UpdateIceSkater();
  // Follows the nearest path of the name nearer than kIcePathReach; false when there is none.
  bool FollowNearPath(const char* name, bool mode);
};

// The player's units and the rescue dog: departments 0 to 4 (game/persons/role_squad.h).
class PersonRoleSquad;

// Criminals: behaviours 0 to 13 (game/persons/role_gangster.h).
class PersonRoleGangster;

// Animals: behaviours 0 to 15 (7, 8 and 9 move on the flight terrain class). The kinds' speeds,
// cries, grazing, birds, the attacking wolf and the polar bear live in role_animal.cpp.
class PersonRoleAnimal : public PersonRoleInfo {
 public:
  enum Kind : int32_t {
    kNormal = 0, kCat = 1, kSheep = 2, kCow = 3, kWolf = 4, kHorse = 5, kDeer = 6, kCrow = 7, kFlyingDove = 8,
    kSeagull = 9, kAttackingWolf = 10, kWalkingDove = 11, kPolarBear = 12, kDog = 13,
  };
  static constexpr float kBearReach = 2500.0f;
  static constexpr float kBearFistReach = 20.0f;
  static constexpr float kWolfReach = 300.0f;
  // The terrain-class column a wolf's prey must stand on.
  static constexpr int32_t kWolfPreyColumn = 13;

  // The sound timer starts at 5 + (rand() mod 25) seconds.
  explicit PersonRoleAnimal(EPerson* owner);
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return 15; }

  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The base byte and the kind; a kind outside 0 to 15 reads as 0; birds get their placement.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file, uint32_t version) override;
  void CopyFrom(const PersonRoleInfo& other) override;
  void Update() override;
  float GetSpeed() const override;
  // The kind's death cry.
  void OnLyingDown() override;

  // One wander step: a pause or a walk to a free place; true when something was queued.
  bool Wander();
  // The sample of an animal sound name ("mod:Audio/FX/Animals/<name>.wav").
  static BLWString SoundUrl(const char* name);

  // --- Fields after the base part, in order ---
  int32_t mWandering = 0;
  float mSoundTimer = 5.0f;
  int32_t mVictimId = -1;
  eng::Vec4 mVictimPoint{0.0f, 0.0f, 0.0f, 1.0f};

 private:
  bool Graze();
  void UpdateBird();
  void UpdateWolf();
  void UpdateBear();
  void FleeFromPersons();
  // Counts the sound timer down; true when it ran out (the caller plays and sets it again).
  bool SoundTimerRanOut();
  void PlaySound(const char* name) const;
};

// ---- role classes by type ----
// The class of each role type (1 to 5) is made through one table: the base classes above until
// a role's own work registers its class (with its behaviours and the tail of each stored form)
// once at start-up. EPerson::SetRole and the readers of the stored forms make every role here,
// so a registered class's records are written and read wherever a person's are.
using PersonRoleFactory = std::unique_ptr<PersonRoleInfo> (*)(EPerson* owner);
// Registers the class of the type; a type outside 1 to 5 or a null factory changes nothing.
void RegisterPersonRole(int32_t type, PersonRoleFactory factory);
// A new role of the type for the owner; null for a type outside 1 to 5.
std::unique_ptr<PersonRoleInfo> MakePersonRole(int32_t type, EPerson* owner);
