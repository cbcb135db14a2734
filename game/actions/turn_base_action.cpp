// The turntable ladder aims at an object: it retracts to its minimum, then pitches, turns and
// extends one step per update towards the aim computed from the target's approach point.
#include <algorithm>
#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/basket_actions.h"
#include "game/actions/install_actions.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"

namespace {

// PitchOfDirection multiplies by this, since std::acos answers in radians while the ladder's pitch
// and yaw are kept in degrees.
constexpr float kTurnDegreesPerRadian = 57.29578f;
// The aim lies this far above the approach point (and above a traced hit).
constexpr float kTurnAimRaise = 90.0f;
// An aim at least this far below the basket is met low: pitch -30 at the minimum extension.
constexpr float kTurnLowAim = -100.0f;
// The distance the basket keeps from a high aim: the surplus is 0 when the basket stands 230
// nearer to the ladder's base than the aim does. The low value does the same for low aims, with
// 130.
constexpr float kTurnHighClearance = 230.0f;
constexpr float kTurnLowClearance = 130.0f;
// NeedsTurn's windows: pitch, yaw and surplus.
constexpr float kTurnPitchSlack = 5.0f;
// The yaw may be off by twice as much as the pitch before a new turn is asked for.
constexpr float kTurnYawSlack = 10.0f;
// Counts both ways: a basket up to 50 too far or 50 too near still passes.
constexpr float kTurnSurplusSlack = 50.0f;
// The trace accuracies of the basket and of the ladder's other parts after the trace.
constexpr int kTurnBasketAccuracy = 2;
// ComputeLadderAim puts these two fixed values in after its trace, whatever accuracies were set
// before.
constexpr int kTurnLadderAccuracy = 7;

// False without a running mission. In such a mission the aim uses its own approach point, ignores
// what the trace hits, and Update skips the retraction.
bool TurnMissionFreeAim() {
  EMission* mission = RunningMission();
  return mission != nullptr && mission->IsSpecialWaterMode();
}

float TurnDistance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

}  // namespace

namespace install_actions {

// The angle from straight up, shifted by 90: straight up gives -90, level 0 and straight down 90,
// so (1, 0, 1) gives 45 - 90 = -45. A direction without length counts as straight up, and the
// clamp keeps rounding from pushing std::acos out of its range.
float PitchOfDirection(const eng::Vec3& direction) {
  const float length = direction.Length();
  if (!(length > 0.0f)) return -90.0f;
  const float vertical = std::clamp(direction.z / length, -1.0f, 1.0f);
  return std::acos(vertical) * kTurnDegreesPerRadian - 90.0f;
}

// Gives the aim's yaw relative to the vehicle, on the turn of the circle nearest to currentYaw.
// Aim 170 and vehicle -170 differ by 340, which becomes -20.
float ShortWayYaw(float aimYaw, float vehicleYaw, float currentYaw) {
  float yaw = aimYaw - vehicleYaw;
  if (yaw > 180.0f) yaw -= 360.0f;
  if (yaw < -180.0f) yaw += 360.0f;
  // The result may leave ±180 on purpose: with a relative yaw of -170 and the ladder at 170 the
  // outcome is 190, a turn of 20 instead of 340. Each correction adds or takes one full circle at
  // most.
  if (yaw - currentYaw > 180.0f) yaw -= 360.0f;
  if (currentYaw - yaw > 180.0f) yaw += 360.0f;
  return yaw;
}

// Works from the ladder's present pose, because the surplus depends on where the basket is now. An
// aim computed before the retraction therefore differs from one computed after it. The vehicle's
// parts have their trace accuracy changed on the way and set again before the return.
LadderAim ComputeLadderAim(EVehicle& vehicle, EVehicleFunctionDLK& ladder, EGenericObject& target,
                           float minimumExtension) {
  LadderAim aim;
  const uint32_t kind = target.GetKind();
  const bool house = kind == AK_HOUSE || kind == AK_OPEN_HOUSE;
  const bool freeAim = TurnMissionFreeAim();
  eng::Vec4 approach;
  // A burning house wins over free aim; a house that does not burn is treated like other targets.
  if (house && target.IsBurning()) {
    target.GetApproachPoint(approach, &vehicle, kHouseApproach, nullptr);
  } else if (freeAim) {
    target.GetApproachPoint(approach, &vehicle, kFreeAimApproach, nullptr);
  } else {
    target.GetApproachPoint(approach, nullptr, kObjectApproach, nullptr);
  }
  aim.point = {approach.x, approach.y, approach.z + kTurnAimRaise};

  const eng::Vec3 base = LadderBase(vehicle, ladder);
  // The ladder's own parts never stop the trace.
  SetLadderTraceAccuracy(vehicle, ladder, 0, 0);
  eng::Vec3 hit;
  // What stands between the base and the target becomes the new aim, raised like the approach
  // point. With free aim the hit is ignored and the aim stays on the target.
  const bool blocked = GetSceneWorld().TraceLine(base, aim.point, hit);
  SetLadderTraceAccuracy(vehicle, ladder, kTurnBasketAccuracy, kTurnLadderAccuracy);
  if (blocked && !freeAim) aim.point = hit + eng::Vec3{0.0f, 0.0f, kTurnAimRaise};

  const EObject* basketPart = ladder.GetPart(EVehicleFunctionDLK::kBasket);
  // Without a basket part the ladder counts as having no length, so d2 is 0.
  const eng::Vec3 basket = basketPart != nullptr ? basketPart->mPosition : base;
  const bool high = aim.point.z - basket.z > kTurnLowAim;
  const float d1 = TurnDistance(aim.point, base);
  const float d2 = TurnDistance(basket, base);
  // With the aim 1000 and the basket 600 from the base, a high aim leaves 1000 - (600 + 230) =
  // 170. Below 0 the target is too near.
  aim.surplus = d1 - (d2 + (high ? kTurnHighClearance : kTurnLowClearance));
  const eng::Vec3 direction = aim.point - base;
  aim.pitch = high ? PitchOfDirection(direction) : EActionTurnBase::kDefaultPitch;
  const float aimYaw = static_cast<float>(LadderFlatYaw(direction));
  const float vehicleYaw = static_cast<float>(LadderFlatYaw(vehicle.mRotation.Column(0)));
  aim.yaw = ShortWayYaw(aimYaw, vehicleYaw, ladder.mYaw);
  if (high) {
    float extension = aim.surplus;
    // The upper limit comes first and the minimum last, so the minimum wins if the two conflict.
    // With limits of 50 and 500, a surplus of 700 gives 500 and one of 20 gives 50.
    if (ladder.GetMaxExtension() <= extension) extension = ladder.GetMaxExtension();
    if (minimumExtension >= extension) extension = minimumExtension;
    aim.extension = extension;
  } else {
    aim.extension = minimumExtension;
  }
  return aim;
}

}  // namespace install_actions

// ---------------------------------------------------------------------------------------------
// EActionTurnBase

EActionTurnBase::~EActionTurnBase() { StopWinch(); }

// A handle of 0 means no sound, so repeated calls do nothing. Mirrored and local handles need
// different stop calls, and the handle is dropped even without a sound system. mWinchRunning is
// left as it is.
void EActionTurnBase::StopWinch() {
  if (mWinchSound != 0) {
    if (ESoundSystem* system = ESoundSystem::Get()) {
      if (ESoundSystem::IsMirroredHandle(mWinchSound)) {
        system->StopSample(mWinchSound);
      } else {
        system->StopLocalSample(mWinchSound);
      }
    }
  }
  mWinchSound = 0;
}

// The owner is set even when a missing target makes this return false. The pitch, yaw and
// extension set here are placeholders: phase 0 does not read them, and its end requests the real
// aim.
bool EActionTurnBase::Init(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  mPhase = 0;
  mAimPending = false;
  mTargetPitch = kDefaultPitch;
  mTargetYaw = 0.0f;
  mTargetExtension = 0.0f;
  mMinimumExtension = kMinimumExtension;
  mTurnStarted = false;
  return true;
}

// The owner is either the vehicle itself or a person, whose vehicle is then looked up by its id.
// Null when neither leads to a vehicle.
EVehicle* EActionTurnBase::LadderVehicle() const {
  if (auto* vehicle = dynamic_cast<EVehicle*>(mOwner)) return vehicle;
  const auto* person = dynamic_cast<const EPerson*>(mOwner);
  const EScene* scene = EScene::Get();
  if (person == nullptr || scene == nullptr || person->GetVehicleId() < 0) return nullptr;
  return dynamic_cast<EVehicle*>(scene->FindGenericObject(person->GetVehicleId()));
}

// Pitch, yaw and surplus must all lie within their windows for the ladder to count as aimed. A
// missing target or ladder answers true.
bool EActionTurnBase::NeedsTurn() {
  const EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr && mTargetId >= 0 ? scene->FindGenericObject(mTargetId) : nullptr;
  EVehicle* vehicle = LadderVehicle();
  EVehicleFunctionDLK* ladder = install_actions::LadderOf(vehicle);
  if (target == nullptr || ladder == nullptr) return true;
  const install_actions::LadderAim aim =
      install_actions::ComputeLadderAim(*vehicle, *ladder, *target, mMinimumExtension);
  if (std::fabs(aim.pitch - ladder->mPitch) <= kTurnPitchSlack && std::fabs(aim.yaw - ladder->mYaw) <= kTurnYawSlack &&
      std::fabs(aim.surplus) <= kTurnSurplusSlack)
    return false;
  // A ladder at full extension that is still too short cannot come nearer, so no turn is asked
  // for.
  if (ladder->mExtension >= ladder->GetMaxExtension() && aim.surplus > 0.0f) return false;
  return true;
}

// Target and ladder are looked up again on each call, so the action fails as soon as either is
// gone. The phases run in the order retract, pitch, yaw, extend, and each change of phase takes
// one update without movement.
EActionResult EActionTurnBase::Update() {
  const EScene* scene = EScene::Get();
  EGenericObject* target = scene != nullptr && mTargetId >= 0 ? scene->FindGenericObject(mTargetId) : nullptr;
  if (target == nullptr) return AR_FAILED;
  EVehicle* vehicle = LadderVehicle();
  EVehicleFunctionDLK* ladder = install_actions::LadderOf(vehicle);
  if (ladder == nullptr) return AR_FAILED;

  // Set before the test, so the check and the start of the winch happen once; a stored turn that
  // had started skips both after loading.
  if (!mTurnStarted) {
    mTurnStarted = true;
    if (!NeedsTurn()) return AR_FINISHED;
    StopWinch();
    if (ESoundSystem* system = ESoundSystem::Get()) {
      const eng::Vec3& at = mOwner->mPosition;
      mWinchSound = system->PlaySample3D(install_actions::kWinchSound, at.x, at.y, at.z, true);
    }
    mWinchRunning = true;
  }

  // Runs in the update after the retraction, when the basket has reached its starting pose. The
  // aim is computed once, so a target that moves later is not followed.
  if (mAimPending) {
    mAimPending = false;
    const install_actions::LadderAim aim =
        install_actions::ComputeLadderAim(*vehicle, *ladder, *target, mMinimumExtension);
    if (aim.surplus < 0.0f) return ladder->GetTarget() != nullptr ? AR_FAILED : AR_FINISHED;
    mTargetPitch = aim.pitch;
    mTargetYaw = aim.yaw;
    mTargetExtension = aim.extension;
  }

  switch (mPhase) {
    case 0:
      if (!TurnMissionFreeAim() && ladder->mExtension > mMinimumExtension) {
        ladder->Extend(-kExtendStep);
      } else {
        mPhase = 1;
        mAimPending = true;
      }
      return AR_RUNNING;
    case 1:
      // The window must be wider than half a step, or the ladder could swing back and forth around
      // the target pitch without landing inside it.
      if (std::fabs(ladder->mPitch - mTargetPitch) < kWindow) {
        mPhase = 2;
      } else {
        ladder->Pitch(ladder->mPitch > mTargetPitch ? -kPitchStep : kPitchStep);
      }
      return AR_RUNNING;
    case 2:
      // A plain comparison is enough to go the short way, since ShortWayYaw already chose the
      // target yaw on the ladder's side of the circle.
      if (std::fabs(ladder->mYaw - mTargetYaw) < kWindow) {
        mPhase = 3;
      } else {
        ladder->Yaw(ladder->mYaw < mTargetYaw ? kYawStep : -kYawStep);
      }
      return AR_RUNNING;
    case 3:
      if (std::fabs(ladder->mExtension - mTargetExtension) < kWindow) {
        mPhase = 4;
      } else {
        ladder->Extend(ladder->mExtension < mTargetExtension ? kExtendStep : -kExtendStep);
      }
      return AR_RUNNING;
    case 4: return AR_FINISHED;
    // SerializeFrom takes the phase as it was stored, so a value outside 0 to 4 ends here.
    default: return AR_FAILED;
  }
}

EActionInfo& EActionTurnBase::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  out.SetInt(2, mPhase);
  return out;
}

// The sound handle is not stored, only whether the winch ran. SerializeFrom must read the values
// in this order and with these types.
bool EActionTurnBase::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mPhase);
  archive.WriteBool(mAimPending);
  archive.WriteFloat(mTargetPitch);
  archive.WriteFloat(mTargetYaw);
  archive.WriteFloat(mTargetExtension);
  archive.WriteFloat(mMinimumExtension);
  archive.WriteBool(mTurnStarted);
  archive.WriteInt32(mWinchRunning ? 1 : 0);
  return !archive.HasFailed();
}

// The values go into locals first, so a failed read leaves this class's own fields and its winch
// as they were.
bool EActionTurnBase::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1, phase = 0, winch = 0;
  bool pending = false, started = false;
  float pitch = 0.0f, yaw = 0.0f, extension = 0.0f, minimum = 0.0f;
  archive.ReadInt32(targetId);
  archive.ReadInt32(phase);
  archive.ReadBool(pending);
  if (!action_reading::ReadFinite(archive, pitch) || !action_reading::ReadFinite(archive, yaw) ||
      !action_reading::ReadFinite(archive, extension) || !action_reading::ReadFinite(archive, minimum))
    return false;
  archive.ReadBool(started);
  archive.ReadInt32(winch);
  if (archive.HasFailed()) return false;
  mTargetId = targetId;
  mPhase = phase;
  mAimPending = pending;
  mTargetPitch = pitch;
  mTargetYaw = yaw;
  mTargetExtension = extension;
  mMinimumExtension = minimum;
  mTurnStarted = started;
  // The winch of a stored running turn starts again, on this machine only.
  StopWinch();
  mWinchRunning = winch != 0;
  // The sound starts at the owner's position, so the owner must already be set when the winch is
  // restored.
  if (mWinchRunning && mOwner != nullptr) {
    if (ESoundSystem* system = ESoundSystem::Get()) {
      const eng::Vec3& at = mOwner->mPosition;
      mWinchSound = system->PlayLocalSample3D(install_actions::kWinchSound, at.x, at.y, at.z, true);
    }
  }
  return true;
}
