// EPerson: the game object of every person and animal on a map (civilians, the player's squad
// members and rescue dogs, gangsters, drowning persons, animals). It adds to the game object
// what all persons share: health and life, the injury state and reason, eight resistances,
// contamination, the role object that carries the role's behaviour (game/persons/person_role.h),
// the person's own fire object, carried equipment and a held object's model, markers, path
// names, the vehicle and the enterable house it is in, the recent stimuli with the flight state
// computed from them, follow and link state, voice and idle timers, and its gender name.
//
// References to other objects that can leave the scene before the person (its vehicle, the unit
// treating it) are kept as identifiers and looked up when used. The enterable house is held
// through HouseOccupant, whose link the house clears when it goes.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actors/map_logic_units.h"
#include "game/objects/generic_object.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"

class BLFile;
class EFireObject;
class EScreenImage;
class EScreenMask;
class ParticleEffect;
class Prototype;
class PersonPrototype;

// A danger a person has been told of: strength, direction or position, stimulus type (0 to 11)
// and the source object's identifier (-1 none).
struct EPersonStimulus : public ESerializable {
  float mStrength = 0.0f;
  eng::Vec4 mDirection{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mType = 0;
  int32_t mSourceId = -1;

  // Strength, the three coordinates, type, source identifier.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
};

// The reasons of an injury; also the index of a person's eight resistances.
enum EInjuryReason : int32_t {
  IR_UNKNOWN = 0,
  IR_FIRE = 1,
  IR_SHOT = 2,
  IR_ENERGY = 3,
  IR_DROWN = 4,
  IR_ATOMIC = 5,
  IR_CHEMICAL = 6,
  IR_BIOLOGICAL = 7,
};

// The carried equipment bits that the speed rules and the visuals read.
enum EEquipmentBits : int32_t {
  EQUIP_NONE = 0,
  EQUIP_JAWS = 2,
  EQUIP_CHAINSAW = 4,
  EQUIP_FIREHOSE = 256,
  // The rest of the bits a person can carry (one at a time).
  EQUIP_EXTINGUISHER = 1,
  EQUIP_JUMPPAD = 8,
  EQUIP_ROADBLOCK = 16,
  EQUIP_FLASHGRENADE = 32,
  EQUIP_GUN = 64,
  EQUIP_RIFLE = 128,
  EQUIP_FIREAXE = 512,
  EQUIP_MEDICALCASE = 1024,
  EQUIP_STARTERFLAG = 2048,
  EQUIP_REDIRECTSIGN = 4096,
  EQUIP_BAG = 8192,
  EQUIP_MEGAPHONE = 0x4000,
  EQUIP_JACKHAMMER = 0x8000,
  EQUIP_BOTTLE = 0x10000,
  EQUIP_LAPTOP = 0x20000,
  EQUIP_DEALERBAG = 0x40000,
  EQUIP_TVCAMERA = 0x80000,
  EQUIP_GLOVES = 2097152,
  EQUIP_TVCAMERA2 = 4194304,
  EQUIP_HANDCUFFS = 8388608,
  EQUIP_BARRIERTAPE = 16777216,
};

class EPerson : public EGenericObject, public HouseOccupant, public MapLogicPerson {
 public:
  static constexpr int kResistanceCount = 8;
  static constexpr int kGenderCount = 5;
  // Gender names by the prototype's "Gender" (0 man, 1 woman, 2 kid, 3 animal, 4 none).
  static const char* const kGenderNames[kGenderCount];
  static constexpr float kWalkingSpeed = 4.0f;
  static constexpr int32_t kPersonTerrainClass = 9;
  static constexpr int kStimulusRoom = 6;
  // Held models live under this folder.
  static constexpr const char16_t* kAttachedModelFolder = u"mod:/Models/Objects/";
  // A blast pushes from this strength on, at most this hard, and hurts by this share of it.
  static constexpr float kBlastThreshold = 1000.0f;
  static constexpr float kBlastMaxPush = 2000.0f;
  static constexpr float kBlastInjuryFactor = 0.3f;
  // The own fire object's radii.
  static constexpr float kFireRadius = 50.0f;

  // From a prototype: the defaults, then the prototype's set-up. A value other than 0 keeps the
  // person from making its fire object.
  explicit EPerson(Prototype* prototype, uint8_t value = 0);
  // Without a prototype (the map reader): the defaults, gender "noGender".
  explicit EPerson(uint8_t value);
  EPerson() : EPerson(uint8_t{0}) {}
  ~EPerson() override;
  EPerson(const EPerson&) = delete;
  EPerson& operator=(const EPerson&) = delete;

  // Enters the person in the scene's class table (kind AK_PERSON, prototype type 1) and the
  // console command "cheat_run".
  static void RegisterClass();

  // Every field to its initial value and a new civilian role; draws the voice interval, then
  // the idle clock.
  void InitDefaults();
  // The set-up from a person prototype (anything else changes nothing): shootable flag, role,
  // squad or animal behaviour, message pool, resistances, gender, dive flag, fire material.
  void ApplyPrototype(Prototype* prototype);

  // ---- overridden operations of the game object ----
  // The game object's set-up; in a game (not while a savegame is read or a copy is made, and
  // for value 0) the person's own fire object.
  void Initialize() override;
  // The game object's model, then the equipment and the bleeding again; false when the model
  // fails.
  bool LoadModel(const char* name) override;
  void Hide() override;
  void RemoveEntity(bool keep) override;
  void SetPhysicsMode(bool on) override;
  // For a person, the entry into the ragdoll state.
  void EnablePhysics() override;
  // The person's own fire object follows it after a placement of the children.
  void RefreshChildren() override;
  // A force field's push is a blast for a person.
  void ApplyForceFieldPush(Actor* forceField) override { ApplyBlast(forceField); }
  // The game object's switch of prototype by file name, then the person's set-up from it.
  void SetPrototype(const char16_t* fileName) override { ChangePrototype(fileName); }
  float GetSpeed() const override;
  void OnRemove() override;
  void UpdateVisuals(float frameTime) override;
  // The game object's techniques; what the person holds (equipment, held model) is drawn
  // transparently with it while it fades, and as before once it is drawn opaque again.
  bool CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) override;
  // The person and what it holds, while drawn transparently.
  void CollectTransparent() override;
  // The person's update of a simulation tick (person_update.cpp): the clocks, the game
  // object's tick (true ends it), equipment and held model, the end of a collapse; a dead
  // person only spreads atomic contamination; otherwise dying, the carried cry, injury,
  // contamination, the role's update, the stimuli of the fire turn, water effect, idle
  // variation and aiming.
  bool Tick() override;
  // A multiplayer client's tick: the game object's client tick, equipment, held model, water
  // effect and aiming, and the role's client step while healthy, shown and not a ragdoll.
  bool ClientTick() override;
  void LeaveOpenHouses() override { SetOpenHouse(nullptr); }

  // Answers to the scene's and neighbours' questions.
  int GetRoleType() const override { return mRole != nullptr ? mRole->GetType() : 0; }
  uint32_t GetEquipment() const override { return static_cast<uint32_t>(mEquipment); }
  int GetInjuryState() const override { return mInjuryState; }
  EGenericObject* GetOpenHouse() const override;
  eng::Entity* GetEquipmentEntity() const override { return mEquipmentEntity; }

  // ---- HouseOccupant ----
  EGenericObject& GetOccupantObject() const override { return const_cast<EPerson&>(*this); }
  bool IsPhysicsActive() const override { return IsRagdoll(); }

  // ---- lifecycle operations ----
  // A blast at the person: from strength 1000 on it becomes a ragdoll, is pushed (at most 2000)
  // and takes energy damage of 0.3 × the strength; animals ignore it.
  void ApplyBlast(Actor* forceField);
  // Switches to the prototype of that file and applies it.
  void ChangePrototype(const char16_t* fileName);
  // Holds the model "mod:/Models/Objects/" + name (a name that leaves its folder or device
  // holds nothing); ClearAttachedModel drops it.
  void SetAttachedModel(const char16_t* name);
  void ClearAttachedModel();
  // At a mission's start: a person with a path name waits a moment and sets off along its
  // escape path (when escaping) or its standard path.
  void StartOnPath();
  // After a map's actors exist: enters the enterable house whose identifier the record held.
  void ResolveOpenHouse();
  void HideEquipmentModel();
  void ShowEquipmentModel();

  // ---- the role's part of the person's map-stream record ----
  // The role record version (257), the role type, then the role's own data.
  bool WriteRoleRecord(BLFile* file);
  // Reads that part of a person record of the version: the role version (from record version
  // 263 on), the type, a fresh role of it (quietly), then the role's data; false when any of it
  // fails.
  bool ReadRoleRecord(BLFile* file, uint32_t personVersion);

  // ---- stored forms: map record (person_records.cpp), archive (person_archive.cpp), network
  // delta (person_delta.cpp) ----
  // The map record: the game object's record, then the person's fields (version 269). The
  // reader takes every version from 256 on, refuses a newer one ("?Invalid person version."),
  // enters the person in the scene and keeps the enterable house's identifier for
  // ResolveOpenHouse.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  // The savegame record and the scene's copies: equipment and saved value, the game object's
  // record, then the person's 45 further values. Counts and strings are bounded; a short or
  // damaged record fails.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The network delta against the sent-state copy: 23 items, the game object's third and the
  // role's last. DM_ASK rates (0, 1, 2), DM_WRITE writes and copies into the sent state.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // After a map's actors exist: the enterable house of the record.
  void ResolveLinks() override { ResolveOpenHouse(); }
  // The pair carrying a patient: "<device><folder><name>injured.zqp", the pair's name ending in
  // "_" ("paramedics01" gives "paramedics01_injured.zqp"); empty for a name that already ends
  // in "injured".
  static BLWString InjuredPairFileName(const BLWString& pairFileName);
  // How a health or life value changed against the value last sent: 0 unchanged or below the
  // send threshold (5), 1 sent, 2 important (a change above 20, or any change to below 0.1).
  static int RateVitalChange(float current, float sent);
  // Longest held-model name a peer may send (characters).
  static constexpr int kMaxAttachedModelName = 256;
  // Most stimuli a stored person may list.
  static constexpr int32_t kMaxStoredStimuli = 256;

  // ---- role ----
  // Replaces the role by a new one of the type (0 or the current type: nothing); `quiet` is
  // the map reader's set-up, without injury statistics and reactions.
  void SetRole(int32_t type, bool quiet);
  PersonRoleInfo* GetRole() const { return mRole.get(); }
  // Sets the role's behaviour number within its range; false (no change) outside it or for a
  // role without one.
  bool SetBehaviour(int32_t behaviour);

  // A civilian waiting at a point stops waiting (other roles keep theirs).
  void LeaveWaitingPoint() override;
  void SetCivilianBehaviour(int32_t behaviour) override { SetBehaviour(behaviour); }
  void SetPathNameW(const BLWString& name) override { mStandardPath = name; }
  void SetEscapePathNameW(const BLWString& name) override { mEscapePath = name; }
  int32_t GetAnimalBehaviour() const override;
  // A flying animal a spawn point made ignores stimuli, as one read from a map does.
  void MarkSpawnedAnimal() override;
  // A squad member that can be given orders now: healthy, not linked, in no vehicle or
  // container, not a ragdoll.
  bool IsCommandable() const;
  // Whether the person may run (the rules by role, below the role's speed).
  bool CanRun() const override;
  // The person it is linked to (-1 for none).
  int32_t GetPartnerId() const override { return mLinkedPersonId; }
  // The moving animation with the gait of the walking flag (UpdateMoveAnim(walking, false)).
  void UpdateMoveAnim(bool walking) override { UpdateMoveAnim(walking, false); }
  // The standing animation by equipment and what the person carries, leads or holds; an injured
  // person lies down instead (person_anim.cpp).
  void PlayIdleAnim() override;
  bool IsNegotiator() const { return mRole != nullptr && mRole->IsNegotiator(); }
  bool IsDoctor() const { return mRole != nullptr && mRole->IsDoctor(); }
  bool IsSharpShooter() const { return mRole != nullptr && mRole->IsSharpShooter(); }
  bool IsShooter() const { return mRole != nullptr && mRole->IsShooter(); }
  bool IsParamedic() const { return mRole != nullptr && mRole->IsParamedic(); }
  bool IsDiver() const { return mRole != nullptr && mRole->IsDiver(); }
  bool IsRescueDog() const { return mRole != nullptr && mRole->IsRescueDog(); }
  bool IsDogLeader() const { return mRole != nullptr && mRole->IsDogLeader(); }
  bool IsAnimal() const { return GetRoleType() == PRT_ANIMAL; }
  bool IsContaminated() const { return mContaminated[0] || mContaminated[1] || mContaminated[2]; }

  // ---- state questions ----
  bool IsRagdoll() const { return mRagdoll; }
  bool IsLinked() const { return mLinked; }
  // Inside a container (vehicle or house): the inherited container identifier is set.
  bool IsInContainer() const { return mContainerID != -1; }
  // The vehicle the person sits in, looked up by identifier (null when none or gone).
  EGenericObject* GetVehicle() const;
  void SetVehicleId(int32_t id) { mVehicleId = id; }
  int32_t GetVehicleId() const { return mVehicleId; }
  // The person's fire object: its own, or on a client the one a peer's delta names, which is
  // looked up by identifier on each call (null when none or gone) and never removed with the
  // person.
  EFireObject* GetFireObject() const;
  // The unit treating the person, looked up by identifier (null when none or gone).
  EGenericObject* GetTreatedBy() const;
  void SetTreatedBy(const EGenericObject* unit) { mTreatedById = unit != nullptr ? unit->GetId() : -1; }
  // The person this unit treats now (-1 none); the treatment sets it on its first step and
  // clears it at its end.
  void SetTreatTarget(int32_t personId) { mTreatTargetId = personId; }
  void ClearTreatTarget() { mTreatTargetId = -1; }
  bool HasTreatTarget() const { return mTreatTargetId >= 0; }
  int32_t GetTreatTarget() const { return mTreatTargetId; }
  // The vehicle an idle engineer repairs: none for a person in an enterable house or in a
  // vehicle; else the nearest vehicle within 1000 units that is shown, not a wreck, not
  // recovering, not civil, not blocked, with energy below its maximum and above a tenth of it,
  // and where no fire heats (GetHeatAt 0 or less).
  EGenericObject* FindRepairTarget() const;
  // The heat of the scene's active fires at the point as this person feels it (0 for a person
  // without its own fire object): each fire in the person's house context adds its heat fully
  // within its range of the person's fire radius, and by the square of the share beyond.
  float GetHeatAt(const eng::Vec3& point) const;
  static constexpr float kRepairSearchRange = 1000.0f;

  // ---- injury, dying, death and drowning (person_injury.cpp) ----
  // The life an injured person keeps after a shot at full life, as a share of its maximum.
  static constexpr float kShotLifeShare = 0.75f;
  // Dying ends at this life; killing sets it at once.
  static constexpr float kDeadLife = -30.0f;
  // A carried person is put down, and the parts of a stretcher team are placed, within this.
  static constexpr float kPutDownRadius = 100.0f;
  // The stretcher team's parts: the carrier moves along its x axis, the second paramedic stands
  // on the other side, the stretcher in front along its z axis.
  static constexpr float kSplitCarrierOffset = 75.0f;
  static constexpr float kSplitSecondOffset = -65.0f;
  static constexpr float kSplitStretcherOffset = 50.0f;
  static constexpr const char16_t* kStretcherPrototype = u"mod:Prototypes/Objects/Equipment/stretcher.zqp";
  static constexpr const char16_t* kShotDogSample = u"mod:/Audio/FX/Animals/dog03.wav";
  // The animal kind of the prototypes whose shot reaction is the dog's yelp.
  static constexpr int32_t kDogAnimalKind = 13;

  // Damage of a reason against the person's resistance (the core of every injury); `collapse`
  // asks for the collapse animation when it makes the person injured.
  virtual void AddInjury(int32_t reason, float damage, int32_t injurer, bool collapse);
  // Injures a healthy person for the reason; lying false lies down at once without collapsing.
  virtual void Injure(int32_t reason, bool lying, int32_t injurer);
  // Injures and lets the person die at its next dying step (life -30).
  void Kill(int32_t reason, int32_t killer);
  // Treatment by the amount; true while more treatment is useful.
  bool Medicate(float amount);
  // A hurt person is healthy again.
  void Revive();
  // The per-update steps of an injured (state 1) and a dying (state 2) person.
  void UpdateInjury();
  void UpdateDying();
  void PlayDyingAnim();
  // The Drowning role, or a current animation whose name holds "drown".
  bool IsDrowning() const;
  virtual void SetBleeding(bool on);
  // The share of life the health bar shows: life / max life, 1 + life / 30 while dying.
  float GetLifeFraction() const;
  // The trace boxes for picking a lying or a standing person.
  void SetLyingTraceBox(bool force);
  void SetStandingTraceBox();
  // Drops what the person carries, leads or holds when it becomes injured.
  virtual void DropEverything();
  // A paramedic pair carrying a stretcher splits into two single paramedics and a stretcher
  // (with the patient on it when given); `second` gets the other paramedic. False for anyone
  // else.
  virtual bool SplitStretcherTeam(EPerson** second, EPerson* patient);
  // The companion the person leads is let go.
  void ReleaseCompanion();

  // ---- linking, following, escaping and houses (person_links.cpp) ----
  static constexpr const char16_t* kEscapeMarkerTexture = u"mod:Textures/escape_person.dds";
  // A ragdoll gets up after this many physics steps even when its bodies never rest.
  static constexpr int kRagdollMaxSteps = 500;
  // Linked to a partner (arrested, led) or let go; a second link keeps the first partner.
  void SetLinked(bool on, EGenericObject* partner);
  // A linked person goes where the partner takes it: it neither walks on along the map path it
  // was following nor reaches that path's end (an arrested gangster brought to the car beside
  // the end of his escape path has not escaped). Let go, it follows the path again.
  bool IsHeldInPlace() const override;
  // Follows the leader of that identifier (-1: none) at the leader's speed.
  void SetFollowLeader(int32_t leaderId);
  // Escapes along the escape path, or walks the standard path.
  void SetEscaping(bool escape, bool clearActions, bool run);
  // Starts escaping (nothing while escaping already); a hostage guard then attacks everybody and
  // an armed civil gangster the player's units (role_gangster.cpp).
  void StartEscape();
  // Shows or hides the marker above an escaping person; while the no-escape-marker flag is set
  // it stays hidden.
  void ShowEscapeMarker(bool show);
  // Stores the no-escape-marker flag; the marker shows only while it is clear.
  void SetNoEscapeMarker(bool noMarker);
  bool HasNoEscapeMarker() const { return mWantEscapeMarker; }
  bool IsEscapeMarkerShown() const { return mEscapeMarker != nullptr; }
  // Leaves the current enterable house and enters this one (null: none).
  void SetOpenHouse(EOpenHouse* house);
  // The enterable house below the person becomes its house, and its companion's, carried
  // person's and held object's.
  void UpdateOpenHouse();
  void SetInWater(bool inWater) override;
  void SetAimTarget(const EGenericObject* target) { mAimTarget = target != nullptr ? target->GetId() : -1; }
  // The message pool: the scene's default one or the person's own.
  BLString GetMessagePoolName() const;
  // A message of the pool chosen at random; empty without pool or messages.
  BLWString GetRandomMessage() const;
  void UpdateTableFlag();
  bool GetTableFlag() const { return mTableFlag; }
  void SetUpgradeLevel(int32_t level) { mUpgradeLevel = level; }
  void ResetFlee();
  int GetStimulusCount() const { return static_cast<int>(mStimuli.size()); }
  void GetStimulus(int index, EPersonStimulus& out) const;
  bool HasStimulus(int32_t type) const;
  void UpdateTimedFlag();
  void SetAssignedIdA(int32_t id) { mAssignedIdA = id; }
  void ClearAssignedIdA() { mAssignedIdA = -1; }
  bool HasAssignedIdA() const { return mAssignedIdA >= 0; }
  int32_t GetAssignedIdA() const { return mAssignedIdA; }
  void SetAssignedIdB(int32_t id) { mAssignedIdB = id; }
  void ClearAssignedIdB() { mAssignedIdB = -1; }
  bool HasAssignedIdB() const { return mAssignedIdB >= 0; }
  int32_t GetAssignedIdB() const { return mAssignedIdB; }
  bool IsCivilianBehaviour2() const;
  bool CanGiveWay() const;
  // Overrides of the game object's operations.
  void SyncFromEntity() override;
  void DisablePhysics() override;
  // Puts the person on the ground at the position (animals of behaviours 7 to 9 high above).
  void PlaceOnTerrain(eng::Vec3& position) const;
  // The custom placement of a person is its placement on the terrain.
  void PlaceCustom(eng::Vec3& position, eng::Mat3& rotation) override {
    (void)rotation;
    PlaceOnTerrain(position);
  }
  // Where others attach: (0, -35, 0) for animals and rescue dogs, else the base value.
  eng::Vec4 GetAnchorOffset() const override;
  eng::Vec4 GetObjectOffset() const { return GetAnchorOffset(); }
  bool CanBeCommanded() const;
  bool HasHotFire();
  bool ComputeBurningState() override { return HasHotFire(); }
  // The single paramedic's prototype file of a stretcher pair's: "<pair>_single" beside it,
  // from the pair carrying nobody or a patient ("<pair>_injured").
  static BLString SingleParamedicFileName(const BLString& pairFileName);
  // The picking box in the person's frame and whether it is traced as a box (else accurately).
  eng::Vec3 mTraceBoxMin{0.0f, 0.0f, 0.0f};
  eng::Vec3 mTraceBoxMax{0.0f, 0.0f, 0.0f};
  bool mTraceByBox = false;

  // ---- animations, contamination, equipment and abilities (person_anim.cpp,
  // person_contamination.cpp, person_equipment.cpp, person_heat.cpp) ----
  // The moving animation: the gait (run when forced to run and not to walk, walk when forced
  // to walk, else run when the person may run; always walk in water), then by the held model,
  // the equipment and the free-hands rules; a searching rescue dog sniffs.
  void UpdateMoveAnim(bool forceWalk, bool forceRun);
  // The lying animation: the lying trace box, the dying animation of a dying or dead person,
  // else (unless a collapse is still playing) by role, water, contamination and stretcher.
  void PlayLyingAnim();
  // An explicit animation (actions, scripts): it ends a pending collapse and the idling state.
  void SetAnimation(const BLString& name, bool blend, bool immediate, bool wait) override;
  void PlayAnimation(const char* name) { SetAnimation(BLString(name), true, false, false); }
  // The game object's animation set-up keeps the pending collapse, then OnAnimationsCreated.
  void SetupAnimations() override;
  // An idle prototype animation counts as idling; a running one starts at a random phase.
  void OnAnimationsCreated();
  // The bone "hand_r" / "hand_l" of the current pose in the world: ten units along the bone's
  // first axis from the joint; the entity's (object's) transform without skeleton or bone.
  void GetRightHandPosition(eng::Vec3& position, eng::Mat3& rotation) const;
  void GetLeftHandPosition(eng::Vec3& position, eng::Mat3& rotation) const;
  // The held model at the right hand along the line to the left hand, turned 180° about z.
  void UpdateAttachedModel();
  // The occasional idle variation of a standing person and the idle doctors' and engineers' own
  // work (each tick).
  void UpdateIdleVariation();
  // The hostage a gangster leads (its companion when that is a person), or null.
  EPerson* GetHostage() const;
  static constexpr float kIdleVariationDelay = 60.0f;
  static constexpr float kHandReach = 10.0f;

  // Contamination of a kind (0 atomic, 1 chemical, 2 biological): the mission is told, the
  // flag set and the marker of the kind shown.
  void Contaminate(int kind);
  // A draw against the resistance of the kind (chance 1 - r, immune from 1); the injurer (when
  // 0 or more) becomes the object's injurer. True when contaminated now.
  bool TryContaminate(int kind, int32_t injurer) override;
  // In no vehicle or container and not contaminated yet.
  bool CanBeContaminated() const override { return mVehicleId < 0 && !IsInContainer() && !IsContaminated(); }
  // Clears the kind; with the last kind gone the mission is told (not of a hazmat firefighter),
  // the marker goes, and in freeplay a healthy person walks its standard path again.
  void Decontaminate(int kind);
  // The fourth marker ("contam_ostrel") shown or removed.
  void ShowSpecialContamMarker(bool on);
  // Each tick of a contaminated person: atomic spreading, the freeplay event check, the damage
  // of the kind and the cough.
  void UpdateContamination();
  static constexpr float kAtomicSpreadRange = 125.0f;
  static constexpr const char16_t* kContamTextures[3] = {
      u"mod:Textures/contam_atomic.dds", u"mod:Textures/contam_chemical.dds", u"mod:Textures/contam_biologic.dds"};
  static constexpr const char16_t* kSpecialContamTexture = u"mod:Textures/contam_ostrel.dds";

  // The equipment bit in the hands (0: none) with its model at the hand; the same bit again
  // changes nothing.
  virtual void SetEquipment(int32_t equipment);
  void ClearEquipment();
  // Puts the equipment model at the right hand, turned by the equipment's orientation class.
  void UpdateEquipmentModel();
  // The model file of an equipment bit (null: carried without a model); the hose's second
  // model while the person holds the hose object.
  static const char* EquipmentModelName(int32_t equipment, bool holdingHose);
  // How an equipment model is turned at the hand.
  enum EquipmentOrientation { EO_HAND_LINE, EO_HAND, EO_HAND_TILTED, EO_HAND_TILTED_TURNED };
  static EquipmentOrientation GetEquipmentOrientation(int32_t equipment);
  // The rotation of the line from the right to the left hand (first axis along it).
  static eng::Mat3 HandLineBasis(const eng::Vec3& right, const eng::Vec3& left);
  static constexpr const char* kEquipmentFolder = "mod:/Models/Objects/Equipment/";

  // Abilities by the commands of the prototype and the fire resistance.
  bool IsEngineer() const { return HasCommand("Repair"); }
  bool IsFirefighter() const { return HasCommand("Extinguish") || HasCommand("GetShears"); }
  bool IsHazmatFirefighter() const { return HasCommand("Extinguish") && !HasCommand("GetShears"); }
  bool IsFirefighterWithGloves() const {
    return HasCommand("Extinguish") && HasCommand("GetShears") && mResistance[IR_FIRE] < 4000.0f;
  }
  bool IsFirefighterWithMask() const {
    return HasCommand("Extinguish") && HasCommand("GetShears") && mResistance[IR_FIRE] >= 4000.0f;
  }
  bool IsPoliceman() const { return HasCommand("UseRoadBlock"); }
  bool CanDive() const { return HasCommand("Dive"); }
  // The patient an idle doctor treats: the nearest hurt person in reach (a classified one before
  // any other) that nobody treats and where no fire heats; `includeMarked` also skips persons
  // marked for treatment.
  EPerson* FindPatient(bool includeMarked) const;
  // The heat of the full scan over the scene's active fire objects (GetHeatAt answers the same
  // from the index of an open FireHeatScope).
  float ScanHeatAt(const eng::Vec3& point) const;

  // ---- per-tick update, stimuli and flight, screen markers (person_update.cpp,
  // person_stimuli.cpp, person_markers.cpp) ----
  // The flight target moves on by this step while the route finder reports a collision there,
  // at most this many times; a target still blocked then gives no flight move this turn.
  static constexpr float kFlightTargetStep = 75.0f;
  static constexpr int kMaxFlightTargetSteps = 16;
  // A stimulus: the mission is told, then the type's injury, direction and immediate reaction
  // (stimulus types 0 to 11); see ReactToStimuli for the evaluation on fire turns.
  void OnStimulus(int kind, float value, int32_t sourceId) override;
  // Fire heat reaching the person (its own fire object passes type 1) is a stimulus.
  void ApplyDamage(int type, float amount, Actor* source) override;
  // The evaluation of the stimuli of the last fire turn: heat injures, the flight direction and
  // distance are summed and decay, the flight move, the end of flight. Acts only on the ticks
  // where the session's fire-turn counter is 0.
  virtual void ReactToStimuli();
  // Once per frame after the visuals: the health-bar masks and the contamination, escape and
  // special markers over the person.
  void UpdateMarkers() override;
  // In the editor: the contamination marker placed over the person again.
  void DrawDebug() const override;
  // The end of a collapse: once its animation has ended the person lies (a ragdoll already
  // lies).
  void CheckLyingPending();
  // A carried person's cry "carried" every 10 to 30 seconds.
  void PlayCarriedVoice();
  // The waves ("waves01" for divers) or splashes ("watersplashes01") of a person in water.
  void UpdateWaterEffect();
  // A dead person contaminated first of all atomically contaminates the persons within 125 in
  // the same house (or outside).
  void SpreadAtomicContamination();
  // Aiming: the scene's crosshair at the mouse cursor while the local player's selected person
  // aims.
  void UpdateAiming();
  // The first free flight target along the direction: 250 ahead, then on by 75 while the route
  // finder reports a collision, at most kMaxFlightTargetSteps times; false when none was free.
  bool FindFlightTarget(const eng::Vec4& direction, eng::Vec4& target) const;
  // Whether the session's fire-turn counter is 0 this tick.
  static bool IsFireTurn();
  // The health bar's fill (width 0 to 14 and colour) for the person's state.
  struct HealthBar {
    float fraction = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
  };
  HealthBar GetHealthBar() const;
  // The screen point markers hang from: x of the projected centre, y the highest projection of
  // the box's four upper corners, in overlay pixels; false when the centre does not project.
  bool GetMarkerAnchor(float& x, float& y) const;

  // ---- fields, in declaration order ----
  int32_t mInjuryState = 0;
  float mHealth = 1000.0f;
  float mMaxHealth = 1000.0f;
  float mFleeHealth = 700.0f;
  float mLife = 1000.0f;
  float mMaxLife = 1000.0f;
  int32_t mInjuryReason = IR_UNKNOWN;
  bool mContaminated[3] = {false, false, false};
  float mResistance[kResistanceCount] = {};
  float mInjuredLifeDrain = 2.0f;
  float mContamLifeDrain = 2.0f;
  float mMedicateLifeGain = 10.0f;
  bool mBloodPuddle = false;
  std::unique_ptr<PersonRoleInfo> mRole;
  EFireObject* mFireObject = nullptr;  // owned through the scene
  bool mUseDefaultMessagePool = true;
  BLString mMessagePool;
  int32_t mEquipment = EQUIP_NONE;
  eng::Entity* mEquipmentEntity = nullptr;
  eng::Entity* mAttachedEntity = nullptr;
  BLWString mAttachedModel;
  EScreenImage* mContamMarker = nullptr;        // owned
  EScreenImage* mEscapeMarker = nullptr;        // owned
  EScreenImage* mSpecialContamMarker = nullptr;  // owned
  BLWString mStandardPath;
  BLWString mEscapePath;
  bool mLinked = false;
  bool mTreated = false;
  bool mBeingTreated = false;
  bool mTreatMark = false;
  int32_t mTreatedById = -1;  // the unit that treats the person
  int32_t mTreatTargetId = -1;  // the person this unit treats
  float mVoiceClock = 0.0f;
  float mVoiceInterval = 0.0f;
  float mIdleClock = 0.0f;
  float mIdleTime = 0.0f;
  float mRunClock = -1.0f;
  int32_t mVehicleId = -1;    // the vehicle the person sits in
  int32_t mOpenHouseId = -1;  // the house identifier a map record held, until ResolveOpenHouse
  bool mRagdollBloodPlaced = false;
  bool mLyingPending = false;
  int32_t mAimTarget = -1;
  BLString mGender{"noGender"};
  bool mSquadFlag = false;
  eng::Vec4 mFleeDirection{0.0f, 0.0f, 0.0f, 1.0f};
  float mFleeDistance = 0.0f;
  std::vector<EPersonStimulus> mStimuli;
  int32_t mFleeLevel = 0;
  int32_t mReactionMode = 2;
  bool mTimedFlag = false;
  float mTimedFlagEnd = 0.0f;
  EScreenMask* mScreenMaskA = nullptr;  // owned
  EScreenMask* mScreenMaskB = nullptr;  // owned
  int32_t mLinkedPersonId = -1;
  bool mClassified = false;
  ParticleEffect* mWaterEffect = nullptr;
  int32_t mMapValue = 0;
  bool mSquadFlag2 = false;
  int32_t mAnimalCounter = 0;
  bool mNeedsIdleAnim = false;
  bool mKeepPlace = false;
  int32_t mUpgradeLevel = 0;
  bool mWantEscapeMarker = false;
  bool mAiming = false;
  int32_t mAssignedIdA = -1;
  int32_t mAssignedIdB = -1;
  float mVictimSearchRange = 1333.0f;
  bool mSavedFlag = false;
  bool mTraceBoxLying = false;
  bool mTableFlag = false;
  int32_t mFollowLeaderId = -1;
  float mOwnSpeed = kWalkingSpeed;
  bool mSavedKeepPlace = false;
  int32_t mSavedValue = 0;
  // --- Houses and evacuation: rescue actions in progress on the person (jump pad, winch,
  // rappelling; never below 0) and its air-rescue state (1 on the hook, 2 aboard) ---
  int32_t mRescueCount = 0;
  int32_t mAirRescueState = 0;
  // A rescue action on the person has ended.
  void EndRescue() { mRescueCount = mRescueCount > 0 ? mRescueCount - 1 : 0; }
  int32_t mJumpCount = 0;
  // A jump has ended: the count goes down, and with the last jump the ragdoll ends.
  void EndJump() {
    mJumpCount = mJumpCount > 0 ? mJumpCount - 1 : 0;
    if (mJumpCount == 0) DisablePhysics();
  }
  // --- police commands: the equipment the person held when it drew its gun (0 none); drawing
  // stores it, holstering fetches it back and clears it ---
  int32_t mHolsteredEquipment = 0;
  // The archive version from which the person's record stores it; older records read as none.
  static constexpr int32_t kHolsteredEquipmentVersion = 299;
  // Scripted rescues: the lock count (while above 0 the person's own behaviour, its role, does
  // not run) and the jump state (1 while the person waits on a roof or hangs from a building, 2
  // once it has jumped or been taken down, 0 otherwise).
  int32_t mLockCount = 0;
  int32_t mJumpState = 0;
  // Lowers the lock count by one, not below 0.
  void ReleaseLock() { mLockCount = mLockCount > 0 ? mLockCount - 1 : 0; }
  // The archive version from which the person's record stores them; older records read as 0.
  static constexpr int32_t kScriptedRescueVersion = 306;

 private:
  int32_t mFireObjectId = -1;  // the identifier of mFireObject, to find it again before removal
  int32_t mNamedFireObjectId = -1;  // a peer's fire object a delta names (clients); see GetFireObject

  // What both constructors share after the game object's part.
  void Construct();
  // Takes the attached entity out of the engine.
  void RemoveAttachedEntity();

  // ---- injuries and links (person_injury.cpp, person_links.cpp) ----
  static constexpr int32_t kIntensiveCareType = 20;
  static constexpr float kFastPickSpeed = 1.8f;
  static constexpr float kFlyingAnimalHeight = 800.0f;
  static constexpr float kGroundSearchLift = 150.0f;
  void ReactToShot();
  void BecomeInjured(int32_t reason, bool collapse);
  // The injury and death counters by role, then the injury hook.
  void CountInjury();
  void CountDeath();
  // Everyone following this person stops; the person itself stops following (the hook told).
  void ReleaseFollowers();
  void StopFollowing();
  void PlaceBloodSpot(float size, bool grown);
  bool DrainsLife() const;
  void Moan();
  // Plays the animation and remembers its name as the person's current one.
  void PlayPersonAnimation(const char* name);
  // Puts the object down free near the point (at the point when no free place is found).
  static void PutDown(EGenericObject& object, const eng::Vec3& near);
  void DetachCarried(EGenericObject& carried);
  bool IsCrossingBridge() const;

  // ---- animations, contamination and equipment (private part) ----
  void PlayFreeHandsMove(bool run);
  void PlayFreeHandsIdle();
  // "drown3" at life exactly 0, else "drown1".
  const char* DrownAnimation() const { return mLife == 0.0f ? "drown3" : "drown1"; }
  void GetHandPosition(const char* bone, eng::Vec3& position, eng::Mat3& rotation) const;
  // The idle doctors' and engineers' own work (after the idle variation).
  void UpdateAutonomousWork();
  // Moves to the target, turns to it and queues the work action.
  template <class Work>
  void GoAndWork(EGenericObject* target);
  // A civilian gazer looking at a spectacle (behaviour 1 at a waiting point while gazing).
  bool IsGazing() const;
  // The squad state of a rescue dog (3 searching).
  int32_t GetDogState() const;
  // The unit panel shows the person again when it is the local player's only selection.
  void RefreshUnitPanel();
  void RemoveEquipmentEntity();
  // ---- per-tick update, stimuli and flight (private part) ----
  // The immediate reaction to a stimulus of strength s in direction d.
  void ReactAtOnce(int32_t type, float strength, const eng::Vec4& direction);
  // The end of a flight: the escape path, the leader, a turn back and a wait, the standard path.
  void EndFlight();
  // A turn towards the point with tolerance 0, queued with APM_REPLACE.
  void TurnTowards(const eng::Vec4& point);
  // The current action aims (its aiming phase once the aiming action exists).
  bool IsAiming() const;
  // A marker placed over the anchor (x − 8, y − 20) to (x + 8, y − 4) in white.
  static void PlaceMarker(EScreenMask& marker, float x, float y);
};

// The person behind an actor, or null.
EPerson* ToPerson(Actor* actor);

// What an injured person plays: cries in its voice (the game session's cry table, through the
// unit voice), samples at a position, and whether a sound of a moan slot is still heard at the
// camera. The default uses the voice responses and the sound registry; tests install their own
// (null restores the default).
class PersonSounds {
 public:
  virtual ~PersonSounds() = default;
  // The cry for the reason ("shot", "collapse", "death", "injured", "treated") at the person;
  // the sound handle, 0 when nothing played.
  virtual int PlayReason(const EPerson& person, const char16_t* reason);
  virtual int PlaySample3D(const char16_t* url, const eng::Vec3& position);
  virtual bool IsAudible(int handle) const;
};
void SetPersonSounds(PersonSounds* sounds);
PersonSounds& GetPersonSounds();

// Where the markers of persons land on the 2D overlay: a world point through the engine camera,
// scaled to the overlay's pixels. The default projects through the main view (the overlay draws
// in the same screen pixels); tests install their own (null restores the default).
class PersonMarkerView {
 public:
  virtual ~PersonMarkerView() = default;
  virtual bool Project2D(const eng::Vec3& world, float& x, float& y) const;
};
void SetPersonMarkerView(PersonMarkerView* view);
PersonMarkerView& GetPersonMarkerView();
