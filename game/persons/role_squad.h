// PersonRoleSquad: the role of the player's units (firefighters, police officers, paramedics,
// doctors, engineers, dog handlers) and of the rescue dog. Commands and actions do most of a
// unit's work; the role adds what runs beside them every tick: the rescue dog's own search for
// victims with its bark and sounds, the water jet of a unit that extinguishes or cools, the
// extinguisher's spray, the doctor's defibrillator paddles with their sound, the gathering of
// civilians by a leading unit, the automatic extinguishing of an idle unit with a hose or an
// extinguisher, and a police officer shooting back. It carries these visual states through
// savegames and network deltas.
//
// The role owns its jet renderer, spray effect, paddle entities and sound handles; a copy never
// shares them (CopyFrom takes the on/off bytes and builds its own visuals).
//
// Main thread only. role_squad.cpp holds the stored forms and the tick, role_squad_dog.cpp the
// rescue dog, role_squad_jet.cpp the jet, spray and paddles.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/persons/person_role.h"

class EGenericObject;
class ParticleEffect;
class WaterJetEnvironment;
class WaterJetRenderer;
namespace eng {
class Entity;
}

// The squad role's sounds: the bark, the dog's search loop and the paddles' sound. The default
// plays through the game's sound system; tests install their own (null restores the default).
class SquadSounds {
 public:
  virtual ~SquadSounds() = default;
  // The handle (above 0), or 0 when nothing plays.
  virtual int Play(const char16_t* url, const eng::Vec3& position, bool loop);
  virtual void Stop(int handle);
  virtual bool IsPlaying(int handle) const;
  // Sound output is off, paused or its 3D category muted: no new sound starts.
  virtual bool IsMuted() const;
};
void SetSquadSounds(SquadSounds* sounds);
SquadSounds& GetSquadSounds();

// The obstacle test and clock of the units' jets (null restores the game's: the session's clock
// and the route finder's collision shapes).
void SetSquadJetEnvironment(WaterJetEnvironment* environment);
WaterJetEnvironment* GetSquadJetEnvironment();

class PersonRoleSquad : public PersonRoleInfo {
 public:
  // Departments (mBehaviour): 0 none, 1 fire fighters, 2 police, 3 rescue, 4 technical relief.
  static constexpr int32_t kMaxDepartment = 4;
  // Rescue dog states.
  enum DogState : int32_t {
    kDogIdle = 0,
    kDogIdle1 = 1,
    kDogOnLeash = 2,
    kDogSearching = 3,
    kDogGoingToFind = 4,
    kDogCheckingFind = 5,
    kDogBarking = 6,
  };
  static constexpr float kBarkReach = 100.0f;      // the dog barks at a victim nearer than this
  static constexpr float kFindReach = 200.0f;      // a find is checked within this edge distance
  static constexpr float kBarkInterval = 5.0f;     // seconds between barks at the find
  static constexpr float kRunOutDistance = 50.0f;  // along the handler's facing after a release
  static constexpr float kRoamMin = 200.0f;
  static constexpr float kRoamSpan = 400.0f;
  // Roam targets outside the map boundary are drawn again at most this often; then the dog
  // skips its roam for this tick.
  static constexpr int kMaxRoamDraws = 32;
  static constexpr float kJetMinLength = 200.0f;
  static constexpr float kNozzleAhead = 15.0f;
  static constexpr float kJetRampStart = 20.0f;
  static constexpr float kJetRampMax = 60.0f;
  static constexpr float kExtinguishRange = 700.0f;
  static constexpr float kExtinguisherRange = 275.0f;
  static constexpr float kFireSearchHalfSize = 750.0f;
  static constexpr uint32_t kFireSearchKinds = 8206;  // objects, houses, vehicles, enterable houses
  static constexpr float kExtinguisherValue = 12.0f;
  static constexpr float kHoseValue = 20.0f;
  static constexpr float kLeadReach = 300.0f;
  static constexpr float kLeadHeight = 200.0f;
  static constexpr const char* kFollowTag = "putFollowInCar";
  static constexpr const char16_t* kBarkSample = u"mod:Audio/FX/animals/doggy01.wav";
  static constexpr const char16_t* kSnowSample = u"mod:Audio/FX/misc/rescuedog_snow.wav";
  static constexpr const char16_t* kDefibSample = u"mod:Audio/FX/misc/reanimation01.wav";
  static constexpr const char* kDefibModel = "mod:/Models/Objects/Equipment/defib.MODEL";
  static constexpr const char* kSprayEffect = "useextinguish";

  explicit PersonRoleSquad(EPerson* owner, int32_t department = 0);
  // Removes the paddles and their sound, deletes the jet and releases the spray.
  ~PersonRoleSquad() override;

  bool HasBehaviour() const override { return true; }
  int32_t GetMaxBehaviour() const override { return kMaxDepartment; }

  // --- Stored forms ---
  // Map stream: the base byte, then the department.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file, uint32_t version) override;
  // Archive: the base part, then the role's fields; reading restores the visuals (the bark
  // sound again, jet, spray and paddles) instead of trusting stored handles.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The base's escape pair, then six items: jet point, jet target, jet byte, spray byte, paddle
  // byte, ramp.
  int WriteDelta(BLArchive& archive, int mode) override;
  bool ReadDelta(BLArchive& archive) override;
  // Moves the ramp towards the value received last.
  void SmoothDelta() override;
  // The fields and the on/off bytes; the visuals are built anew (none in a network copy).
  void CopyFrom(const PersonRoleInfo& other) override;

  // --- The tick ---
  // The dog's states, else automatic extinguishing; then jet, spray, paddles and leading.
  void Update() override;
  // A multiplayer client's tick: jet, spray, paddles and leading only.
  bool Tick() override;
  // A police officer that is shot at shoots back; false for a squad shooter.
  bool OnShotAt(EPerson* shooter) override;

  // --- Visuals switched by actions ---
  void SetJet(const eng::Vec4& point, int32_t targetId);
  void StopJet();
  bool IsJetActive() const { return mJetActive != 0; }
  bool IsExtinguisherEffectOn() const { return mExtinguishEffectOn != 0; }
  bool IsDefibOn() const { return mDefibOn != 0; }
  void StartExtinguisherEffect();
  void StopExtinguisherEffect();
  void StartDefib();
  void StopDefib();
  // The names the extinguishing and cooling actions call: the hose's jet and the extinguisher's
  // spray ("useextinguish").
  void StartHoseJet(const eng::Vec4& point, int32_t targetId) { SetJet(point, targetId); }
  void StopHoseJet() { StopJet(); }
  bool IsHoseJetOn() const { return IsJetActive(); }
  void StartSpray() { StartExtinguisherEffect(); }
  void StopSpray() { StopExtinguisherEffect(); }
  bool IsSprayOn() const { return IsExtinguisherEffectOn(); }
  WaterJetRenderer* GetJet() const { return mJet.get(); }
  ParticleEffect* GetExtinguishEffect() const { return mExtinguishEffect; }
  eng::Entity* GetDefibRight() const { return mDefibRight; }
  eng::Entity* GetDefibLeft() const { return mDefibLeft; }

  // --- Per-tick steps (public for the actions and the tests) ---
  // Aims and updates the jet; the object it hits, or null.
  EGenericObject* UpdateJet();
  void UpdateExtinguisherEffect();
  void UpdateDefib();
  void AutoExtinguish();
  void LeadCivilians();
  // The rescue dog: the state machine, the choice of a victim (its next state) and the search
  // walk of an idle searching dog.
  void UpdateDog();
  int32_t DogFindVictim();
  void DogSearch();
  // The handler lets the dog go: searching, running out along the handler's facing first.
  void ReleaseDog(const eng::Mat3& handlerRotation);
  // Where the nozzle is: the right hand, or 15 ahead of the equipment model.
  eng::Vec3 GetNozzle() const;

  // --- Fields after the base part, in order ---
  int32_t mDogState = kDogIdle;
  uint8_t mDogRunOut = 0;
  int32_t mDogVictimId = -1;
  float mBarkTimer = 0.0f;
  eng::Mat3 mReleaseRotation;
  int32_t mBarkSound = -1;
  int32_t mSnowSound = -1;
  uint8_t mAutoExtinguish = 1;
  uint8_t mJetActive = 0;
  std::unique_ptr<WaterJetRenderer> mJet;
  eng::Vec4 mJetTarget{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mJetTargetId = -1;
  ParticleEffect* mExtinguishEffect = nullptr;  // owned through the particle manager
  uint8_t mExtinguishEffectOn = 0;
  float mJetRamp = kJetRampStart;
  uint8_t mDefibOn = 0;
  eng::Entity* mDefibRight = nullptr;  // owned through the model host
  eng::Entity* mDefibLeft = nullptr;
  int32_t mDefibSound = 0;
  float mSquadValue = 1000.0f;

 private:
  void RemovePaddles();
  // Queues the one-second wait (replacing) and the walk to the point (appended).
  void WaitAndWalk(const eng::Vec3& target);
  // The person a vehicle victim encloses (null until the vehicles answer for their enclosed
  // person here).
  EPerson* EnclosedPersonOf(EGenericObject& vehicle) const;
  // Whether the role belongs to a network baseline copy (no sounds, effects or entities).
  bool InShadow() const;
};
