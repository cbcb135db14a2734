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

#include "engine/math.h"
#include "game/scene/serializable.h"

class BLArchive;
class BLFile;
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
  // --- Animations ---
  // The owner lay down (its lying animation played); the animal role cries its death cry here.
  virtual void OnLyingDown() {}
  // --- end of animations ---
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

// Bystanders, residents and drivers: behaviours 0 to 8.
class PersonRoleCivilian : public PersonRoleInfo {
 public:
  explicit PersonRoleCivilian(EPerson* owner) : PersonRoleInfo(PRT_CIVILIAN, owner) {}
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return 8; }
  // Leaves the waiting point it is attached to before the number changes.
  void StoreBehaviour(int32_t behaviour) override;
};

// The player's units and the rescue dog: behaviours 0 to 4.
class PersonRoleSquad : public PersonRoleInfo {
 public:
  explicit PersonRoleSquad(EPerson* owner) : PersonRoleInfo(PRT_SQUAD, owner) {}
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return 4; }
};

// Criminals: behaviours 0 to 13; they stop at waiting points of every type but not at gazer
// spots and seats.
class PersonRoleGangster : public PersonRoleInfo {
 public:
  explicit PersonRoleGangster(EPerson* owner) : PersonRoleInfo(PRT_GANGSTER, owner) {}
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return 13; }
  // Stores the number (the escape marker that follows it comes with the gangster's behaviours).
  void StoreBehaviour(int32_t behaviour) override { SetBehaviour(behaviour); }
  void SetBehaviour(int32_t behaviour) { mBehaviour = behaviour; }
  // The gangster's waiting-point stops take every type (type 5).
  void Update() override { GoToWaitingPoint(5); }
};

// Animals: behaviours 0 to 15 (7, 8 and 9 move on the flight terrain class).
class PersonRoleAnimal : public PersonRoleInfo {
 public:
  explicit PersonRoleAnimal(EPerson* owner) : PersonRoleInfo(PRT_ANIMAL, owner) {}
  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return 15; }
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
