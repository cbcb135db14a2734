// The squad role: its stored forms, its copy, the tick, the police officer's return of fire, the
// automatic extinguishing of idle units and the leading of civilians.
#include "game/persons/role_squad.h"

#include <cmath>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/file.h"
#include "engine/profiling.h"
#include "game/actions/find_path.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actors/stream_bytes.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"
#include "particles/particle_manager.h"
#include "particles/waterjet.h"

namespace {

// The game's sounds: the sound system's mirrored samples, which a host sends to its clients.
class GameSquadSounds : public SquadSounds {};

// Runs a squad unit's work per tick and keeps its state in step across copies, saved forms and the
// network. Update chooses between dog handling and automatic extinguishing, then Tick advances the
// effects and LeadCivilians gathers followers. The jet, the extinguisher spray and the defib each
// have an on/off byte beside their visuals or sounds, and a shadow copy takes over only the byte.
// WriteDelta compares the role with the one in the owner's shadow, ReadDelta applies what was
// sent, and SmoothDelta then eases the jet ramp. Sounds go through one replaceable object.
GameSquadSounds gDefaultSquadSounds;
// This pointer is never null, since SetSquadSounds puts the default back when it is given null.
// Callers can therefore use GetSquadSounds without a check.
SquadSounds* gSquadSounds = &gDefaultSquadSounds;

using personimpl::MayReplace;

bool InsideBoundary(const EScene& scene, float x, float y) {
  // A map without an outer boundary counts as inside everywhere; otherwise Contains would be asked
  // about an empty outline.
  return scene.mMapOuterBoundaries.GetPointCount() == 0 || scene.mMapOuterBoundaries.Contains(x, y);
}

float Distance3(const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The sent-state copy's squad role, or null.
PersonRoleSquad* BaselineOf(const EPerson* owner) {
  // Null comes back in three cases: there is no owner, the owner has no shadow person, or the
  // shadow carries another role. Callers must handle it.
  EPerson* shadow = owner != nullptr ? ToPerson(owner->mNetShadow) : nullptr;
  return shadow != nullptr ? dynamic_cast<PersonRoleSquad*>(shadow->GetRole()) : nullptr;
}

// The approach kind of a unit coming to fight an object's fire.
constexpr int kFireFightingApproach = 8;

// What the network interpolation moves of the remaining difference per step.
constexpr float kSmoothShare = 0.5f;

}  // namespace

// ------------------------------------------------------------------------------------------
// Sounds
// ------------------------------------------------------------------------------------------

int SquadSounds::Play(const char16_t* url, const eng::Vec3& position, bool loop) {
  ESoundSystem* sounds = ESoundSystem::Get();
  // A missing sound system and a failed start both give 0, so callers need just one test, handle >
  // 0.
  if (sounds == nullptr) return 0;
  const int handle = sounds->PlaySample3D(url, position.x, position.y, position.z, loop);
  return handle > 0 ? handle : 0;
}

void SquadSounds::Stop(int handle) {
  // Zero and negative handles mean that nothing is playing. Callers may pass them without asking
  // first.
  if (handle <= 0) return;
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(handle);
}

bool SquadSounds::IsPlaying(int handle) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return handle > 0 && registry != nullptr && registry->IsRegistered(handle);
}

bool SquadSounds::IsMuted() const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  // Without a registry the sounds count as muted, so SerializeFrom does not try to start a bark.
  return registry == nullptr || registry->IsPaused() || registry->GetCategoryVolume(kASoundCategory3D) <= 0.0f;
}

// The object is not owned here. It must outlive its use, and the destructor of a role also reaches
// it to stop sounds, so reset it with null before destroying it.
void SetSquadSounds(SquadSounds* sounds) { gSquadSounds = sounds != nullptr ? sounds : &gDefaultSquadSounds; }
SquadSounds& GetSquadSounds() { return *gSquadSounds; }

// ------------------------------------------------------------------------------------------
// Life of the role
// ------------------------------------------------------------------------------------------

PersonRoleSquad::PersonRoleSquad(EPerson* owner, int32_t department) : PersonRoleInfo(PRT_SQUAD, owner) {
  // The department is kept in the base role's mBehaviour. It is the one squad value that
  // WriteToStream stores beyond the base data.
  mBehaviour = department;
}

// Stops the sounds and removes the visuals this role started. CopyFrom never hands over a sound
// handle, so a copy that dies does not silence the original.
PersonRoleSquad::~PersonRoleSquad() {
  RemovePaddles();
  if (mDefibSound > 0) GetSquadSounds().Stop(mDefibSound);
  mDefibSound = 0;
  mJet.reset();
  StopExtinguisherEffect();
  if (mBarkSound > 0) GetSquadSounds().Stop(mBarkSound);
  if (mSnowSound > 0) GetSquadSounds().Stop(mSnowSound);
}

bool PersonRoleSquad::InShadow() const {
  const EScene* scene = EScene::Get();
  // True while a shadow is being made or when the owner already is one. In that state the copying
  // and loading code sets the on/off bytes directly instead of calling the starters, so the shadow
  // gets no visuals or sounds.
  return (scene != nullptr && scene->IsMakingShadow()) || (mOwner != nullptr && mOwner->IsNetShadow());
}

void PersonRoleSquad::CopyFrom(const PersonRoleInfo& other) {
  PersonRoleInfo::CopyFrom(other);
  const auto* squad = dynamic_cast<const PersonRoleSquad*>(&other);
  // A role of another kind has given its base part above and has nothing more to copy. The self
  // test avoids switching the role's own effects for nothing.
  if (squad == nullptr || squad == this) return;
  mDogState = squad->mDogState;
  mDogRunOut = squad->mDogRunOut;
  mDogVictimId = squad->mDogVictimId;
  mBarkTimer = squad->mBarkTimer;
  mReleaseRotation = squad->mReleaseRotation;
  mAutoExtinguish = squad->mAutoExtinguish;
  mSquadValue = squad->mSquadValue;
  // The handles and owned visuals stay with the original: the copy takes the on/off bytes and,
  // unless it is a network copy, builds visuals of its own.
  const bool shadow = InShadow();
  if (squad->mJetActive != 0) {
    // A shadow needs the byte and the target for later comparison by WriteDelta, but no jet of its
    // own.
    if (shadow) {
      mJetActive = 1;
      mJetTarget = squad->mJetTarget;
      mJetTargetId = squad->mJetTargetId;
    } else {
      SetJet(squad->mJetTarget, squad->mJetTargetId);
    }
  } else {
    StopJet();
  }
  // These are written after SetJet or StopJet, so the copy ends with the original's target and
  // ramp whatever those calls left in the fields.
  mJetTarget = squad->mJetTarget;
  mJetTargetId = squad->mJetTargetId;
  mJetRamp = squad->mJetRamp;
  if (squad->mExtinguishEffectOn != 0) {
    if (shadow) {
      mExtinguishEffectOn = 1;
    } else {
      StartExtinguisherEffect();
    }
  } else {
    StopExtinguisherEffect();
  }
  if (squad->mDefibOn != 0) {
    if (shadow) {
      mDefibOn = 1;
    } else {
      StartDefib();
    }
  } else {
    StopDefib();
  }
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool PersonRoleSquad::WriteToStream(BLFile* file) {
  // This form holds only the base data and the department. Dog, jet, spray and defib state are
  // carried by SerializeTo instead.
  return PersonRoleInfo::WriteToStream(file) && WriteStreamBytes(file, &mBehaviour, sizeof(mBehaviour));
}

bool PersonRoleSquad::ReadFromStream(BLFile* file, uint32_t version) {
  eng::ProfileScope profile("PersonRoleSquad");
  if (!PersonRoleInfo::ReadFromStream(file, version)) return false;
  // Reading into a local first leaves mBehaviour untouched when the stream ends early.
  int32_t department = 0;
  if (!ReadStreamBytes(file, &department, sizeof(department))) return false;
  mBehaviour = department;
  return true;
}

bool PersonRoleSquad::SerializeTo(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeTo(archive)) return false;
  // The order and types from here on must match the reads in SerializeFrom one for one. The
  // archive is given no field names, so a field added on one side alone would shift everything
  // behind it.
  archive.WriteInt32(mBehaviour);
  archive.WriteInt32(mDogState);
  archive.WriteBool(mDogRunOut != 0);
  archive.WriteInt32(mDogVictimId);
  archive.WriteFloat(mBarkTimer);
  for (float value : mReleaseRotation.m) archive.WriteFloat(value);
  // Whether the dog barks (1) or not (-1), never the bark's handle: the reader starts it anew.
  archive.WriteInt32(mBarkSound > 0 ? 1 : -1);
  archive.WriteBool(mAutoExtinguish != 0);
  archive.WriteFloat(mJetTarget.x);
  archive.WriteFloat(mJetTarget.y);
  archive.WriteFloat(mJetTarget.z);
  archive.WriteFloat(mJetRamp);
  archive.WriteInt32(mJetTargetId);
  archive.WriteBool(mJetActive != 0);
  archive.WriteBool(mExtinguishEffectOn != 0);
  archive.WriteBool(mDefibOn != 0);
  archive.WriteFloat(mSquadValue);
  return !archive.HasFailed();
}

bool PersonRoleSquad::SerializeFrom(BLArchive& archive) {
  if (!PersonRoleInfo::SerializeFrom(archive)) return false;
  // Everything is read into locals and assigned only after the checks, so a damaged archive leaves
  // the squad fields as they were. The base part has already been read by then.
  int32_t department = 0, dogState = 0, victim = -1, barkSound = -1, jetTargetId = -1;
  bool runOut = false, autoExtinguish = true, jetActive = false, sprayOn = false, defibOn = false;
  float barkTimer = 0.0f, ramp = kJetRampStart, squadValue = 0.0f;
  eng::Mat3 release;
  eng::Vec4 jetTarget{0.0f, 0.0f, 0.0f, 1.0f};
  archive.ReadInt32(department);
  archive.ReadInt32(dogState);
  archive.ReadBool(runOut);
  archive.ReadInt32(victim);
  archive.ReadFloat(barkTimer);
  for (float& value : release.m) archive.ReadFloat(value);
  archive.ReadInt32(barkSound);
  archive.ReadBool(autoExtinguish);
  archive.ReadFloat(jetTarget.x);
  archive.ReadFloat(jetTarget.y);
  archive.ReadFloat(jetTarget.z);
  archive.ReadFloat(ramp);
  archive.ReadInt32(jetTargetId);
  archive.ReadBool(jetActive);
  archive.ReadBool(sprayOn);
  archive.ReadBool(defibOn);
  archive.ReadFloat(squadValue);
  if (archive.HasFailed()) return false;
  // A NaN would not go away by itself: in WriteDelta, fabs(NaN - x) > 1.0f is false, so a broken
  // ramp would never be sent as changed. Infinite values are refused as well.
  bool finite = std::isfinite(barkTimer) && std::isfinite(jetTarget.x) && std::isfinite(jetTarget.y) &&
                std::isfinite(jetTarget.z) && std::isfinite(ramp) && std::isfinite(squadValue);
  for (float value : release.m) finite = finite && std::isfinite(value);
  if (!finite) return false;
  mBehaviour = department;
  mDogState = dogState;
  mDogRunOut = runOut ? 1 : 0;
  mDogVictimId = victim;
  mBarkTimer = barkTimer;
  mReleaseRotation = release;
  mAutoExtinguish = autoExtinguish ? 1 : 0;
  mSquadValue = squadValue;
  const bool shadow = InShadow();
  // The stored handle belonged to the old session: the bark starts again under a new one.
  if (mBarkSound > 0) GetSquadSounds().Stop(mBarkSound);
  // -1 stands for no bark. A stored 1 becomes a fresh handle, say 37, if the sample starts; if
  // Play returns 0 the field stays -1.
  mBarkSound = -1;
  // The bark stays off for a shadow, for a role without an owner, whose position would be needed,
  // and while sounds are muted.
  if (barkSound > 0 && !shadow && mOwner != nullptr && !GetSquadSounds().IsMuted()) {
    const int handle = GetSquadSounds().Play(kBarkSample, mOwner->mPosition, false);
    mBarkSound = handle > 0 ? handle : -1;
  }
  if (jetActive) {
    if (shadow) {
      mJetActive = 1;
    } else {
      SetJet(jetTarget, jetTargetId);
    }
  } else {
    StopJet();
  }
  // Assigned after the switch for the same reason as in CopyFrom: the stored target and ramp must
  // win over what SetJet or StopJet set.
  mJetTarget = jetTarget;
  mJetTargetId = jetTargetId;
  mJetRamp = ramp;
  if (sprayOn) {
    if (shadow) {
      mExtinguishEffectOn = 1;
    } else {
      StartExtinguisherEffect();
    }
  } else {
    StopExtinguisherEffect();
  }
  if (defibOn) {
    if (shadow) {
      mDefibOn = 1;
    } else {
      StartDefib();
    }
  } else if (mDefibOn != 0) {
    StopDefib();
  }
  return true;
}

// Works in two ways. With DM_ASK it writes nothing of its own and returns how pressing the changes
// are. Otherwise it writes six change flags, each followed by its value if set, and records the
// sent values in the baseline. ReadDelta must read the same sequence.
int PersonRoleSquad::WriteDelta(BLArchive& archive, int mode) {
  const int base = PersonRoleInfo::WriteDelta(archive, mode);
  PersonRoleSquad* sent = BaselineOf(mOwner);
  if (sent == nullptr) {
    if (mode == DM_ASK) return base;
    // Without a baseline nothing is known to differ: six clear flags keep the reader in step.
    for (int item = 0; item < 6; ++item) archive.WriteBool(false);
    return base;
  }
  const eng::Vec3 point{mJetTarget.x, mJetTarget.y, mJetTarget.z};
  const eng::Vec3 sentPoint{sent->mJetTarget.x, sent->mJetTarget.y, sent->mJetTarget.z};
  const float moved = Distance3(point, sentPoint);
  // Small movements are held back but not lost, because the baseline keeps the last sent point.
  // Two steps of 0.6 in one direction give 0.6, which is not sent, and then 1.2, which is.
  const bool pointChanged = moved > 1.0f;
  const bool idChanged = mJetTargetId != sent->mJetTargetId;
  const bool jetChanged = mJetActive != sent->mJetActive;
  const bool sprayChanged = mExtinguishEffectOn != sent->mExtinguishEffectOn;
  const bool defibChanged = mDefibOn != sent->mDefibOn;
  const bool rampChanged = std::fabs(mJetRamp - sent->mJetRamp) > 1.0f;
  if (mode == DM_ASK) {
    // A switch, a new target id or a jump of more than 100 asks for 2. A target that moved 40 asks
    // for at least 1, and one that moved 0.5 adds nothing to the base result.
    if (idChanged || jetChanged || sprayChanged || defibChanged || moved > 100.0f) return 2;
    if (pointChanged || rampChanged) return base > 1 ? base : 1;
    return base;
  }
  int written = base;
  // Called once per value written. It lifts the result to at least 1, keeps a higher base result,
  // and restarts the owner's sync age.
  auto sentOne = [&]() {
    written = written > 1 ? written : 1;
    if (mOwner != nullptr) mOwner->mSyncAge = 0;
  };
  archive.WriteBool(pointChanged);
  if (pointChanged) {
    archive.WriteFloat(point.x);
    archive.WriteFloat(point.y);
    archive.WriteFloat(point.z);
    // The baseline takes what was just sent, so the next call measures against what the peer was
    // told. Leaving this out would send the same change again on every call.
    sent->mJetTarget = mJetTarget;
    sentOne();
  }
  archive.WriteBool(idChanged);
  if (idChanged) {
    archive.WriteInt32(mJetTargetId);
    sent->mJetTargetId = mJetTargetId;
    sentOne();
  }
  // A switch that changed: its new state, which the peer then holds.
  const auto writeSwitch = [&](bool changed, const auto& now, auto& sentValue) {
    archive.WriteBool(changed);
    if (!changed) return;
    archive.WriteBool(now != 0);
    sentValue = now;
    sentOne();
  };
  writeSwitch(jetChanged, mJetActive, sent->mJetActive);
  writeSwitch(sprayChanged, mExtinguishEffectOn, sent->mExtinguishEffectOn);
  writeSwitch(defibChanged, mDefibOn, sent->mDefibOn);
  // The ramp comes last, as ReadDelta applies it after the jet has been switched.
  archive.WriteBool(rampChanged);
  if (rampChanged) {
    archive.WriteFloat(mJetRamp);
    sent->mJetRamp = mJetRamp;
    sentOne();
  }
  return written;
}

bool PersonRoleSquad::ReadDelta(BLArchive& archive) {
  if (!PersonRoleInfo::ReadDelta(archive)) return false;
  bool changed = false;
  // The locals start with the present values, so a clear flag keeps the old point or id.
  eng::Vec4 point = mJetTarget;
  int32_t targetId = mJetTargetId;
  archive.ReadBool(changed);
  if (changed) {
    archive.ReadFloat(point.x);
    archive.ReadFloat(point.y);
    archive.ReadFloat(point.z);
  }
  archive.ReadBool(changed);
  if (changed) archive.ReadInt32(targetId);
  // Checked before anything is assigned, so a broken point never reaches the jet.
  if (archive.HasFailed() || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    return false;
  // The target must be in place before the switches are read, since switching the jet on uses the
  // point and id received in this same message.
  mJetTarget = point;
  mJetTargetId = targetId;
  // A switch that changed: its new state, then the step that switches it on or off.
  const auto readSwitch = [&](const auto& switchOn, const auto& switchOff) {
    archive.ReadBool(changed);
    if (!changed) return true;
    bool on = false;
    archive.ReadBool(on);
    if (archive.HasFailed()) return false;
    if (on) {
      switchOn();
    } else {
      switchOff();
    }
    return true;
  };
  if (!readSwitch([&] { SetJet(point, targetId); }, [&] { StopJet(); }) ||
      !readSwitch([&] { StartExtinguisherEffect(); }, [&] { StopExtinguisherEffect(); }) ||
      !readSwitch([&] { StartDefib(); }, [&] { StopDefib(); }))
    return false;
  archive.ReadBool(changed);
  if (changed) {
    float ramp = 0.0f;
    archive.ReadFloat(ramp);
    if (archive.HasFailed() || !std::isfinite(ramp)) return false;
    PersonRoleSquad* baseline = BaselineOf(mOwner);
    if (baseline != nullptr) {
      // The ramp moves smoothly from the previous received value towards the new one.
      mJetRamp = baseline->mJetRamp;
      // On the receiving side the baseline holds the newest value as the goal. If it held 10 and
      // 20 arrives, mJetRamp restarts at 10 and the baseline becomes 20, which SmoothDelta then
      // approaches.
      baseline->mJetRamp = ramp;
    } else {
      mJetRamp = ramp;
    }
  }
  return !archive.HasFailed();
}

// Moves the ramp half of the remaining way per call. From 10 towards 20 it passes 15, 17.5 and
// 18.75. Halving alone would not settle, so a difference below 0.01 is closed in one step. Without
// a baseline there is no goal and nothing moves.
void PersonRoleSquad::SmoothDelta() {
  const PersonRoleSquad* baseline = BaselineOf(mOwner);
  if (baseline == nullptr) return;
  const float difference = baseline->mJetRamp - mJetRamp;
  mJetRamp = std::fabs(difference) < 0.01f ? baseline->mJetRamp : mJetRamp + difference * kSmoothShare;
}

// ------------------------------------------------------------------------------------------
// The tick
// ------------------------------------------------------------------------------------------

void PersonRoleSquad::Update() {
  EPerson* owner = mOwner;
  if (owner == nullptr) return;
  // An owner with a "bark" animation is handled as a dog and never extinguishes by itself. The
  // others do so only while they have no actions, so an order is not interrupted, and only with a
  // held object or an extinguisher.
  if (owner->HasAnimation("bark")) {
    UpdateDog();
  } else if (mAutoExtinguish != 0 &&
             (owner->mHeldObjectID != -1 || owner->mEquipment == EQUIP_EXTINGUISHER) && !owner->HasActions()) {
    AutoExtinguish();
  }
  // Runs on both paths, so effects keep advancing while the unit is busy as well.
  Tick();
}

// Advances the three effects before looking for followers. The result is always true.
bool PersonRoleSquad::Tick() {
  UpdateJet();
  UpdateExtinguisherEffect();
  UpdateDefib();
  LeadCivilians();
  return true;
}

// ------------------------------------------------------------------------------------------
// Returning fire
// ------------------------------------------------------------------------------------------

bool PersonRoleSquad::OnShotAt(EPerson* shooter) {
  EPerson* owner = mOwner;
  if (shooter == nullptr || owner == nullptr) return true;
  // False is returned only for a shooter who is a squad member himself. The other paths return
  // true, whether or not fire is returned.
  if (shooter->GetRoleType() == PRT_SQUAD) return false;
  if (!owner->HasCommand("Shoot")) return true;
  // Fire is returned only from idleness: an empty list, a wait, or an interrupt animation standing
  // alone. An interrupt animation with a move queued behind it makes two entries, so the move is
  // kept.
  const EActionList& list = owner->GetActionList();
  if (list.GetCount() != 0 && !owner->IsCurrentAction("EActionWait") &&
      !(list.GetCount() == 1 && owner->IsCurrentAction("EActionInterruptAnim")))
    return true;
  // Units that are injured, linked, carrying someone, in a vehicle or container, or held by a
  // timed action do not shoot back. Neither do those with a flash grenade in hand.
  if (owner->mInjuryState != 0 || owner->IsLinked() || owner->GetCarriedPersonID() != -1 ||
      owner->GetVehicleId() >= 0 || owner->IsInContainer() || owner->mTimedFlag ||
      owner->mEquipment == EQUIP_FLASHGRENADE || owner->mLinkedPersonId != -1 || owner->mAnimalCounter != 0)
    return true;
  if (owner->mEquipment == EQUIP_GUN || owner->mEquipment == EQUIP_RIFLE) {
    owner->PushAction<EActionShoot>(APM_REPLACE, static_cast<EGenericObject*>(shooter), -1);
  } else if (owner->PushAction<EActionEquipWeapon>(APM_REPLACE, 1) != nullptr) {
    owner->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(shooter), -1);
  }
  return true;
}

// ------------------------------------------------------------------------------------------
// Automatic extinguishing
// ------------------------------------------------------------------------------------------

void PersonRoleSquad::AutoExtinguish() {
  EPerson* owner = mOwner;
  EScene* scene = EScene::Get();
  if (owner == nullptr || scene == nullptr) return;
  const bool extinguisher = owner->mEquipment == EQUIP_EXTINGUISHER;
  // The range depends on the tool, and anything other than an extinguisher takes the hose values
  // here and in the pushed action.
  const float range = extinguisher ? kExtinguisherRange : kExtinguishRange;
  const eng::Vec3& at = owner->mPosition;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(at.x, at.y, at.z, kFireSearchHalfSize, kFireSearchKinds)) return;
  // The results are copied under the in-use mark and released at once. The loop then walks its own
  // list, so grid queries made by the calls inside it cannot change what is being walked.
  grid.mResultsInUse = true;
  const std::vector<Actor*> found = grid.GetResults();
  grid.mResultsInUse = false;
  EMission* mission = RunningMission();
  // With an extinguisher inside an open house, only the house itself and objects in it are
  // considered. In the open, or with another tool, house is null and the restriction falls away.
  EGenericObject* house = extinguisher ? owner->GetOpenHouse() : nullptr;
  EGenericObject* best = nullptr;
  // Starting at the range makes it the limit as well: a fire exactly at the range is not taken,
  // and of two equally near fires the first found stays.
  float bestDistance = range;
  for (Actor* actor : found) {
    auto* candidate = dynamic_cast<EGenericObject*>(actor);
    if (candidate == nullptr || candidate == owner || !candidate->IsBurning()) continue;
    // A running mission can forbid single objects. Without a mission this test is skipped.
    if (mission != nullptr && !mission->IsCommandAllowed("Extinguish", owner, candidate)) continue;
    if (house != nullptr && candidate != house && candidate->GetOpenHouse() != house) continue;
    eng::Vec4 approach;
    candidate->GetApproachPoint(approach, owner, kFireFightingApproach, nullptr);
    // Measured to the point the unit would walk to and not to the object's centre, so a large
    // house counts as near when its approach point is.
    const float d = Distance3(at, eng::Vec3{approach.x, approach.y, approach.z});
    if (d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  if (best == nullptr || !MayReplace(*owner)) return;
  owner->PushAction<EActionExtinguish>(APM_REPLACE, best, extinguisher ? kExtinguisherValue : kHoseValue);
}

// ------------------------------------------------------------------------------------------
// Leading civilians
// ------------------------------------------------------------------------------------------

void PersonRoleSquad::LeadCivilians() {
  EPerson* owner = mOwner;
  EScene* scene = EScene::Get();
  // A unit that leads carries its own id as follow leader. Any other value ends the work here.
  if (owner == nullptr || scene == nullptr || owner->mFollowLeaderId != owner->GetId()) return;
  const eng::Vec3& at = owner->mPosition;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(at.x, at.y, at.z, kLeadReach, AK_PERSON)) return;
  grid.mResultsInUse = true;
  const std::vector<Actor*> found = grid.GetResults();
  grid.mResultsInUse = false;
  // Outside the map's outer boundary the unit wins no new followers, but the release of those
  // whose walk has ended still goes on.
  const bool unitInside = InsideBoundary(*scene, at.x, at.y);
  for (Actor* actor : found) {
    EPerson* civilian = ToPerson(actor);
    if (civilian == nullptr || civilian == owner || civilian->GetRoleType() != PRT_CIVILIAN) continue;
    // The grid search only narrows the field; the reach is checked again here on the real
    // distance.
    if (Distance3(civilian->mPosition, at) > kLeadReach) continue;
    const PersonRoleInfo* role = civilian->GetRole();
    const int32_t reaction = civilian->mReactionMode;
    const uint32_t flags = civilian->GetFlags();
    // The reaction test refuses a civilian with bit 1 set and bit 4 clear: mode 1 is refused,
    // while modes 0, 4 and 5 pass. The height limit keeps out people on another level who are near
    // on the map.
    const bool qualifies = !civilian->IsLinked() && civilian->mInjuryState == 0 &&
                           (role == nullptr || !role->IsEscaping()) && civilian->GetVehicleId() < 0 &&
                           civilian->GetOpenHouse() == owner->GetOpenHouse() && civilian->mAnimalCounter == 0 &&
                           !((reaction & 1) != 0 && (reaction & 4) == 0) && (flags & OF_BLOCKED) == 0 &&
                           (flags & OF_HIDDEN) == 0 && !civilian->IsHidden() && (flags & OF_FLAG_24) == 0 &&
                           std::fabs(civilian->mPosition.z - at.z) < kLeadHeight;
    // Civilians who do not qualify are left as they are, including the leader they may already
    // have.
    if (!qualifies) continue;
    if (civilian->mFollowLeaderId == -1 && unitInside && !civilian->HasActionTag(kFollowTag)) {
      // The leader is set even if the civilian's current action may not be replaced; in that case
      // no path is queued.
      civilian->SetFollowLeader(owner->GetId());
      if (MayReplace(*civilian))
        civilian->PushAction<EActionFindPath>(APM_REPLACE, static_cast<EGenericObject*>(owner), 25u, 150.0f, 150.0f,
                                              200.0f);
    } else if (civilian->mFleeLevel == 0 && !civilian->IsCurrentAction("EActionFindPath") &&
               !civilian->IsCurrentAction("EActionWait")) {
      // A calm follower who is neither finding a path nor waiting has finished the walk. Clearing
      // the leader lets a later pass take the civilian on again with a new path to where the unit
      // stands by then.
      civilian->SetFollowLeader(-1);
    }
  }
}
