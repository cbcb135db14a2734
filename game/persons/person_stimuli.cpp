// Dangers a person is told of and its flight from them. Fires, shots, explosions, vehicles,
// animals and scripts give a person stimuli (OnStimulus): the type decides the injury, the
// resistance and the direction away from the danger, and a strong one makes the person flee or
// turn away at once. On fire turns the collected stimuli are evaluated together
// (ReactToStimuli): heat injures, the flight direction and distance are summed and decay, the
// person moves on in its flight, and when the flight has run out it turns back, waits and goes
// its way again.
#include <algorithm>
#include <cmath>

#include "baselib/utility.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/firehose.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_damage.h"
#include "game/persons/person_internal.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

using personimpl::FindScenePerson;
using personimpl::RandomFloat;

namespace {

// Stimulus types as the person treats them.
constexpr int kPersonStimulusDamage = 0;
constexpr int kPersonStimulusHeat = 1;
constexpr int kPersonStimulusShot = 2;
constexpr int kPersonStimulusEnergy = 3;
constexpr int kPersonStimulusWarning = 4;
constexpr int kPersonStimulusVehicle = 5;
constexpr int kPersonStimulusShotNear = 9;
constexpr int kPersonStimulusThreat = 11;

// An immediate flight goes this far, or half as far when the route finder reports a collision.
constexpr float kImmediateFlight = 250.0f;
constexpr float kShortFlight = 125.0f;
// The accumulated flight: its first target, the largest distance, the decay per fire turn, the
// distance under which it ends.
constexpr float kFlightTarget = 250.0f;
constexpr float kMaxFlightDistance = 70.0f;
constexpr float kFlightDecay = 7.0f;
constexpr float kFlightEnd = 3.0f;
// A stimulus pointing back against the flight (cosine below this) is turned by 55° about z.
constexpr float kOpposedCosine = -0.91f;
constexpr float kOpposedTurnDegrees = 55.0f;
// Heading into a weak danger (cosine of forward axis and direction below this): turn away.
constexpr float kHeadingIntoDanger = -0.7f;
// A hose holder checks this far ahead whether the hose still reaches.
constexpr float kHoseProbe = 20.0f;

bool IsZero(const eng::Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A person in an enterable house entered upstairs has no way out on foot: it does not run from
// a danger but stays where it is until it is fetched (by a ladder's basket or a jump cushion),
// rather than walk through the walls and drop to the ground.
bool TrappedUpstairs(const EPerson& person) {
  const EOpenHouse* house = person.GetOccupiedHouse();
  return house != nullptr && !house->HasGroundEntrance();
}

eng::Vec3 NormalisedStimulus(eng::Vec3 v) {
  NormalizeVector(v);
  return v;
}

// The position of a stimulus source: a game object's or a fire object's.
bool SourcePosition(const Actor* source, eng::Vec3& position) {
  if (source == nullptr) return false;
  if (const EFireObject* fire = ToFireObject(source)) {
    position = Xyz(fire->mPosition);
    return true;
  }
  if (const auto* object = dynamic_cast<const EGenericObject*>(source)) {
    position = object->mPosition;
    return true;
  }
  return false;
}

}  // namespace

void EPerson::ApplyDamage(int type, float amount, Actor* source) {
  OnStimulus(type, amount, source != nullptr ? source->GetId() : -1);
}

void EPerson::OnStimulus(int kind, float value, int32_t sourceId) {
  // 1. Outside the map's area only heat and explosions reach a person.
  const bool everywhere = kind == kPersonStimulusEnergy || kind == 7 || kind == 8;
  if (!everywhere && !IsInMapArea()) return;
  EScene* scene = EScene::Get();
  Actor* source = scene != nullptr && sourceId >= 0 ? scene->FindActor(sourceId) : nullptr;
  auto* sourceObject = dynamic_cast<EGenericObject*>(source);
  // 2.
  if (GetSceneGameSession().Exists()) {
    if (EMission* mission = RunningMission()) mission->OnPersonHit(this, sourceObject, kind);
  }
  // 3.
  if (kind == kPersonStimulusHeat && GetRoleType() == PRT_GANGSTER && mRole != nullptr && mRole->IsEscaping()) return;
  if (value < 0.0f || mInjuryState >= 1 || mAnimalCounter != 0) return;

  // 4.
  float s = value;
  eng::Vec3 d{0.0f, 0.0f, 0.0f};
  eng::Vec3 from{0.0f, 0.0f, 0.0f};
  const bool hasSource = SourcePosition(source, from);
  switch (kind) {
    case kPersonStimulusDamage:
    case kPersonStimulusShot:
    case kPersonStimulusEnergy: {
      const int32_t reason = kind == kPersonStimulusDamage ? IR_UNKNOWN : (kind == kPersonStimulusShot ? IR_SHOT : IR_ENERGY);
      AddInjury(reason, s, -1, true);
      persondamage::Record(GetId(), sourceId);
      s -= mResistance[reason];
      if (!(s > 0.0f) || !hasSource) return;
      d = NormalisedStimulus(mPosition - from);
      break;
    }
    case kPersonStimulusHeat:
      if (hasSource) d = NormalisedStimulus(mPosition - from);
      break;
    case kPersonStimulusWarning:
    case kPersonStimulusShotNear:
    case kPersonStimulusThreat:
      if (!(s > 0.0f) || !hasSource) return;
      d = NormalisedStimulus(mPosition - from);
      break;
    case kPersonStimulusVehicle: {
      if (!(s > 0.0f) || !hasSource) return;
      // Out of the vehicle's path, to the side of it the person already stands on.
      const eng::Vec3 a = mPosition - from;
      const eng::Vec3 v = sourceObject != nullptr ? sourceObject->mMoveDirection : eng::Vec3{0.0f, 0.0f, 0.0f};
      if (a.Length() > 0.0f && v.Length() > 0.0f) {
        const eng::Vec3 ahead = from + v * 1000.0f;
        const eng::Vec3 p =
            SignedArea2D(from, ahead, mPosition) >= 0.0f ? eng::Vec3{-v.y, v.x, v.z} : eng::Vec3{v.y, -v.x, -v.z};
        d = NormalisedStimulus(NormalisedStimulus(a) + NormalisedStimulus(p));
      } else {
        d = NormalisedStimulus(a);
      }
      break;
    }
    default:
      // Types 6, 7, 8, 10 and above reach only the mission.
      return;
  }
  // Gangsters and animals of behaviour 12 do not run from shots.
  if ((kind == kPersonStimulusShot || kind == kPersonStimulusShotNear) &&
      (GetRoleType() == PRT_GANGSTER || (IsAnimal() && GetAnimalBehaviour() == 12)))
    d = {0.0f, 0.0f, 0.0f};

  // 5. A follower goes with its leader, away from nothing but vehicles.
  if (mFollowLeaderId > 0 && kind != kPersonStimulusVehicle) {
    d = {0.0f, 0.0f, 0.0f};
    s = 0.0f;
  }
  // 6. The array keeps its room from turn to turn.
  EPersonStimulus record;
  record.mStrength = s;
  record.mDirection = Point(d);
  record.mType = kind;
  record.mSourceId = source != nullptr ? sourceId : -1;
  mStimuli.push_back(record);
  // 7.
  if (IsRagdoll() || mFleeLevel != 0 || mInjuryState != 0 || mLinked || IsInContainer() || mInWater) return;
  if ((mReactionMode & 1) != 0 && kind != kPersonStimulusEnergy) return;
  if (IsCivilianBehaviour2() || IsZero(d) || !(s > 0.0f)) return;
  ReactAtOnce(kind, s, Point(d));
}

void EPerson::ReactAtOnce(int32_t type, float strength, const eng::Vec4& direction) {
  if (TrappedUpstairs(*this)) return;
  const eng::Vec3 d = Xyz(direction);
  if (strength > kFlightEnd) {
    // a. Away at once, half as far when the route finder reports a collision there.
    eng::Vec3 target = mPosition + d * kImmediateFlight;
    if (GetSceneRouteFinder().HasCollision(this, target, mRotation, 0, 0.0f)) target = mPosition + d * kShortFlight;
    EActionPushMode mode = APM_REPLACE;
    if (type == kPersonStimulusShot && IsCurrentAction(EActionInterruptAnim::kClassName)) {
      // The shot's own reaction plays first; the flight follows it.
      RemoveAllButCurrentAction();
      mode = APM_APPEND;
    }
    MoveToPoint(mode, Point(target), false);
  } else {
    // b. A weak danger only turns a person that walks into it.
    if (!IsCurrentAction(EActionFindPath::kClassName) && !IsCurrentAction(EActionMove::kClassName)) return;
    const eng::Vec3 forward = mRotation.Column(0);
    if (!(forward.Dot(d) < kHeadingIntoDanger)) return;
    TurnTowards(Point(mPosition - d * 100.0f));
  }
  // c.
  mFleeLevel = type == kPersonStimulusWarning ? 1 : 2;
  SetPath(nullptr, true, 0.0f, false);
}

void EPerson::TurnTowards(const eng::Vec4& point) {
  // The push refuses a ragdoll and a head that may not be interrupted, and records the action.
  PushAction<EActionTurnTo>(APM_REPLACE, point.x, point.y, point.z, 0.0f);
}

bool EPerson::FindFlightTarget(const eng::Vec4& direction, eng::Vec4& target) const {
  const eng::Vec3 d = Xyz(direction);
  eng::Vec3 point = mPosition + d * kFlightTarget;
  const SceneRouteFinder& router = GetSceneRouteFinder();
  for (int step = 0; router.HasCollision(this, point, mRotation, 0, 0.0f); ++step) {
    // A route finder that never clears would hold the tick forever.
    if (step >= kMaxFlightTargetSteps) return false;
    point = point + d * kFlightTargetStep;
  }
  target = Point(point);
  return true;
}

bool EPerson::HasHotFire() {
  if (IsClientSession(GetSceneGameSession()) && GetSceneGameSession().IsMultiplayerSession()) return mBurningSynced;
  mBurningSynced = mInjuryState == 0 && std::any_of(mStimuli.begin(), mStimuli.end(), [](const EPersonStimulus& s) {
                     return s.mType == kPersonStimulusHeat && s.mStrength > 0.0f;
                   });
  return mBurningSynced;
}

void EPerson::ReactToStimuli() {
  if (!IsFireTurn()) return;
  // 1.
  if (mInjuryState >= 1) {
    mFleeLevel = 0;
    return;
  }
  // 2.
  float heat = 0.0f;
  float shots = 0.0f;
  for (const EPersonStimulus& stimulus : mStimuli) {
    if (stimulus.mType == kPersonStimulusHeat) heat += stimulus.mStrength;
    if (stimulus.mType == kPersonStimulusShot) shots += stimulus.mStrength;
  }
  // 3.
  if (heat > kFlightEnd) {
    AddInjury(IR_FIRE, heat, -1, true);
    if (mInjuryState >= 1 || IsRagdoll()) {
      mFleeDirection = {0.0f, 0.0f, 0.0f, 1.0f};
      mFleeDistance = 0.0f;
    }
  }
  // 4.
  if (IsCivilianBehaviour2()) {
    mFleeDirection = {0.0f, 0.0f, 0.0f, 1.0f};
    mFleeDistance = 0.0f;
  }
  // 5.
  mFleeDistance = std::max(0.0f, mFleeDistance - kFlightDecay);
  // 6.
  const bool fleeFromShots = IsLocalPlayerUnit() && !IsSelected() && mHealth < mFleeHealth &&
                             (heat > 0.0f || shots != 0.0f) && !HasCommand("Shoot");
  // 7.
  if (!IsRagdoll() && mInjuryState == 0 && !mLinked && mVehicleId < 0 && !IsInContainer() && !mInWater &&
      !TrappedUpstairs(*this) && !mStimuli.empty()) {
    // a.
    eng::Vec3 f = Xyz(mFleeDirection) * mFleeDistance;
    int32_t level = 1;
    const float turn = kOpposedTurnDegrees * 3.14159265f / 180.0f;
    for (const EPersonStimulus& stimulus : mStimuli) {
      if (!(stimulus.mStrength > 0.0f)) continue;
      if ((mReactionMode & 1) != 0 && stimulus.mType != kPersonStimulusEnergy && !fleeFromShots) continue;
      eng::Vec3 v = Xyz(stimulus.mDirection);
      const float length = f.Length();
      if (length > 0.0f && f.Dot(v) / length < kOpposedCosine) {
        // Straight back against the flight: turned aside, so that the two do not cancel.
        v = {v.x * std::cos(turn) - v.y * std::sin(turn), v.x * std::sin(turn) + v.y * std::cos(turn), v.z};
      }
      f = f + v * stimulus.mStrength;
      if (stimulus.mType != kPersonStimulusWarning) level = 2;
    }
    // b.
    if (!IsZero(f)) {
      mFleeDistance = std::min(f.Length(), kMaxFlightDistance);
      f = NormalisedStimulus(f);
      mFleeDirection = Point(f);
      const EFirehose* hose = mHose;
      if (GetRoleType() == PRT_SQUAD && hose != nullptr && hose->GetCarrier() == this &&
          hose->IsOutOfReach(mPosition + f * kHoseProbe) && hose->GetKnotCount() >= 2) {
        // The hose holds the person: it flees along the hose instead.
        mFleeDirection = Point(NormalisedStimulus(Xyz(hose->GetKnot(2)) - mPosition));
      }
      // c.
      if (mFleeDistance > kFlightEnd) {
        EActionPushMode mode = APM_REPLACE;
        if (mFleeLevel != 0 && IsCurrentAction(EActionFindPath::kClassName)) mode = APM_APPEND;
        if (mFleeLevel == 0) SetPath(nullptr, true, 0.0f, false);
        if (level > mFleeLevel) mFleeLevel = level;
        eng::Vec4 target;
        if (FindFlightTarget(mFleeDirection, target)) {
          if (mode != APM_REPLACE && IsCurrentAction(EActionFindPath::kClassName) &&
              IsNextAction(EActionFindPath::kClassName))
            mActionList.RemoveLast();
          MoveToPoint(mode, target, false);
        }
      }
    }
  }
  // 8.
  if ((mFleeDistance <= kFlightEnd || (IsLocalPlayerUnit() && IsSelected())) && mFleeLevel != 0) EndFlight();
}

void EPerson::EndFlight() {
  mFleeLevel = 0;
  mFleeHealth = 0.7f * mHealth;
  const eng::Vec3 back = mPosition - Xyz(mFleeDirection) * 10.0f;
  mFleeDistance = 0.0f;
  mFleeDirection = {0.0f, 0.0f, 0.0f, 1.0f};
  if (mLinked || mVehicleId >= 0 || IsInContainer() || mInjuryState >= 1 || IsHidden() || HasFlag(OF_HIDDEN) ||
      IsRagdoll())
    return;
  // a.
  if (mRole != nullptr && mRole->IsEscaping()) {
    SetPathByNameW(mEscapePath.GetText(), mPathMode, mPathSpeed);
    return;
  }
  // b.
  if (mFollowLeaderId >= 0) {
    EPerson* leader = FindScenePerson(mFollowLeaderId);
    if (leader != nullptr && !IsRagdoll() && IsInterruptible()) {
      EActionFindPath::PushActionFindPathToObject(*this, APM_REPLACE, leader, 25, 150.0f, 150.0f, 200.0f);
    }
    return;
  }
  // c.
  if (!HasActions() || IsWaiting() || IsCurrentAction(EActionFindPath::kClassName) ||
      IsCurrentAction(EActionMove::kClassName)) {
    TurnTowards(Point(back));
    PushAction<EActionWait>(APM_APPEND, 3.0f + 5.0f * RandomFloat());
    PlayIdleAnim();
  }
  // d.
  if (!mStandardPath.IsEmpty()) SetPathByNameW(mStandardPath.GetText(), mPathMode, mPathSpeed);
}
