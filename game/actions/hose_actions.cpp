// Walking with a laid hose, the connector check ahead of a coupling, and the hose branch of
// using equipment: coupling, uncoupling, sending the person to a better connector and the
// connector reservations.
#include <cmath>
#include <limits>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "game/actions/action_reading.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/find_path.h"
#include "game/actors/firehose.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/vehicle.h"

namespace {

// Null is the answer for anything that is not a tanker, and the callers test for it. The cast
// after the type check also gives null when the vehicle's function is absent or of another class.
EVehicleFunctionGTF* HoseTankerOf(EGenericObject* object) {
  EVehicle* vehicle = ToVehicle(object);
  if (vehicle == nullptr || vehicle->GetVehicleTypeId() != equipment_use::kTankerType) return nullptr;
  return dynamic_cast<EVehicleFunctionGTF*>(vehicle->GetFunction());
}

// A connector object that a hose may be coupled to now: a hydrant, free and not blocked.
bool HoseIsFreeConnectorObject(const EGenericObject& object) {
  // Both free marks pass: 0, as uncoupling writes it, and -1, as ReleaseReservations writes it. A
  // reservation stores the id of a person here, so a positive value marks the hydrant as taken,
  // also for the person who reserved it.
  return object.mIsHydrant && object.mHoseCoupled <= 0 && !object.HasFlag(OF_BLOCKED);
}

float HoseDistance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

}  // namespace

namespace equipment_use {

// 0 means that no bend is in the way, which is also the answer without a hose or for a hose
// without knots. Only x and y go into the search, so the height of the goal plays no part.
int HoseBendBehind(const EGenericObject& person, float x, float y) {
  const EFirehose* hose = person.mHose;
  if (hose == nullptr || hose->GetKnotCount() == 0) return 0;
  return hose->FindSegment(x, y);
}

}  // namespace equipment_use

// ---------------------------------------------------------------------------------------------
// EActionMoveWithHose

bool EActionMoveWithHose::Init(EGenericObject* owner, float x, float y, float z) {
  SetOwner(owner);
  // -1 marks a walk to a bare point; Update looks up a target object only for ids from 0 up.
  mTargetId = -1;
  mPoint = {x, y, z};
  return true;
}

// The id is kept instead of the pointer, so Update can notice that the target is gone. The
// approach point is worked out once, here; Update uses it for the bend test and as the goal when
// the target is no longer found.
bool EActionMoveWithHose::InitAtObject(EGenericObject* owner, EGenericObject* target) {
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  eng::Vec4 approach;
  target->GetApproachPoint(approach, owner, equipment_use::kHoseObjectApproach, nullptr);
  mPoint = eng::Xyz(approach);
  return true;
}

// Runs once and does no walking itself: it queues the walks behind itself and finishes, which lets
// the first of them start. The walk to the goal must be pushed first, because each later push
// lands in front of it.
EActionResult EActionMoveWithHose::Update() {
  if (mOwner == nullptr) return AR_FINISHED;
  EGenericObject& person = *mOwner;
  const EScene* scene = EScene::Get();
  EGenericObject* target = mTargetId >= 0 && scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  // 1. The walk to the target, right behind this action.
  if (target != nullptr) {
    person.PushAction<EActionFindPath>(APM_NEXT, target, equipment_use::kHoseTargetApproach, 0.0f, 50.0f, 200.0f);
  } else {
    person.PushAction<EActionFindPath>(APM_NEXT, mPoint.x, mPoint.y, mPoint.z, uint32_t{2});
  }
  // 2. The bends it lies behind are walked round first. Each walk goes right behind this action,
  // so they run in the reverse order of queuing: bend 2 (second waypoint first), then bend 1.
  const int behind = equipment_use::HoseBendBehind(person, mPoint.x, mPoint.y);
  const EFirehose* hose = person.mHose;
  if (behind == 0 || hose == nullptr) return AR_FINISHED;
  const auto walkRound = [&person, hose](int bend) {
    eng::Vec3 a, b;
    // A bend without a guide line is left out; the other walks stay queued.
    if (!hose->GetGuideLine(bend, a.x, a.y, a.z, b.x, b.y, b.z)) return;
    person.PushAction<EActionFindPath>(APM_NEXT, a.x, a.y, a.z, uint32_t{1});
    person.PushAction<EActionFindPath>(APM_NEXT, b.x, b.y, b.z, uint32_t{1});
  };
  // With two bends and a goal behind bend 1, the pushes are goal, a1, b1, a2, b2, so the person
  // walks b2, a2, b1, a1, goal. With a goal behind bend 2, only b2, a2, goal are walked.
  if (behind == 1) walkRound(1);
  // Only a bend the hose has is walked round: a one-bend hose has no second bend to go round.
  if (hose->GetKnotCount() >= 2) walkRound(2);
  return AR_FINISHED;
}

EActionInfo& EActionMoveWithHose::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetFloat(1, mPoint.x);
  out.SetFloat(2, mPoint.y);
  out.SetFloat(3, mPoint.z);
  return out;
}

bool EActionMoveWithHose::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteFloat(mPoint.x);
  archive.WriteFloat(mPoint.y);
  archive.WriteFloat(mPoint.z);
  return !archive.HasFailed();
}

bool EActionMoveWithHose::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // The values are read into locals in the order SerializeTo writes them and taken over together
  // at the end, so a cut record or a point that ReadFinite turns down leaves the target and the
  // point as they were.
  int32_t target = -1;
  eng::Vec3 point;
  archive.ReadInt32(target);
  if (archive.HasFailed()) return false;
  if (!action_reading::ReadFinite(archive, point.x) || !action_reading::ReadFinite(archive, point.y) ||
      !action_reading::ReadFinite(archive, point.z))
    return false;
  mTargetId = target;
  mPoint = point;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionCheckFreeConnector

bool EActionCheckFreeConnector::Init(EGenericObject* owner, EGenericObject* vehicle) {
  SetOwner(owner);
  if (vehicle == nullptr) return false;
  mVehicleId = vehicle->GetId();
  return true;
}

// A gate in front of a queued coupling: it fails when no connector can be had, finishes when the
// person is close enough, and otherwise puts a walk and a fresh check in between. The vehicle is
// looked up by id, so one removed in the meantime ends in a failure.
EActionResult EActionCheckFreeConnector::Update() {
  const EScene* scene = EScene::Get();
  EGenericObject* vehicle =
      mVehicleId >= 0 && scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindVehicle(mVehicleId)) : nullptr;
  EVehicleFunctionGTF* tanker = HoseTankerOf(vehicle);
  // 1. Without a free connector the queued coupling must not happen: failing clears the list.
  if (tanker == nullptr || !tanker->HasFreeConnector() || mOwner == nullptr) return AR_FAILED;
  // 2.
  const int index = tanker->GetNearestFreeConnector(eng::Vec4{mOwner->mPosition.x, mOwner->mPosition.y, mOwner->mPosition.z, 1.0f});
  // A negative index means that no connector was found; it must not reach GetConnector.
  EGenericObject* connector = index >= 0 ? tanker->GetConnector(index) : nullptr;
  if (connector == nullptr) return AR_FAILED;
  // 3. Too far: walk to the tanker first, then check again.
  if (mOwner->GetEdgeDistance2D(*vehicle) > equipment_use::kCheckVehicleReach ||
      mOwner->GetEdgeDistance2D(*connector) > equipment_use::kCheckConnectorReach) {
    // The check is pushed before the walk since both go right behind this action: the walk lands
    // in front and runs first. The new check then chooses the nearest free connector again, from
    // where the person has arrived.
    mOwner->PushAction<EActionCheckFreeConnector>(APM_NEXT, vehicle);
    mOwner->MoveToObject(APM_NEXT, vehicle, equipment_use::kTankerApproach, 0, 50, 200);
  }
  // Finishing, also when a walk was queued, keeps the coupling that waits further back in the
  // list.
  return AR_FINISHED;
}

EActionInfo& EActionCheckFreeConnector::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mVehicleId);
  return out;
}

bool EActionCheckFreeConnector::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mVehicleId);
  return !archive.HasFailed();
}

bool EActionCheckFreeConnector::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t vehicle = -1;
  archive.ReadInt32(vehicle);
  if (archive.HasFailed()) return false;
  mVehicleId = vehicle;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The hose branch of EActionUseEquipment

void EActionUseEquipment::ReserveConnector(EPerson& person, EGenericObject& target) {
  // The reservation is the person's id in mHoseCoupled, with no hose laid yet. A hydrant that is
  // not free is passed over silently, so the caller learns nothing of a reservation that did not
  // come about.
  if (target.GetKind() == AK_OBJECT) {
    if (HoseIsFreeConnectorObject(target)) target.mHoseCoupled = person.GetId();
    return;
  }
  EVehicleFunctionGTF* tanker = HoseTankerOf(&target);
  if (tanker == nullptr || !tanker->HasFreeConnector()) return;
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
    EGenericObject* connector = tanker->GetConnector(i);
    // The first free connector by index is taken, not the nearest. UseHose later finds it again by
    // the person's id.
    if (connector != nullptr && connector->mHoseCoupled < 1) {
      connector->mHoseCoupled = person.GetId();
      return;
    }
  }
}

void EActionUseEquipment::ReleaseReservations() {
  EScene* scene = EScene::Get();
  // Ids below 1 are turned away because 0 and -1 are the marks of a free connector and would match
  // connectors that nobody holds.
  if (scene == nullptr || mOwnerId < 1) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    // A laid hose keeps the coupling: mHoseCoupled may hold the same id then, and only the missing
    // mHose tells a mere reservation from it.
    if (object != nullptr && object->mHoseCoupled == mOwnerId && object->mHose == nullptr) object->mHoseCoupled = -1;
  }
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    EVehicleFunctionGTF* tanker = HoseTankerOf(dynamic_cast<EGenericObject*>(node->mValue));
    if (tanker == nullptr) continue;
    for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
      EGenericObject* connector = tanker->GetConnector(i);
      if (connector != nullptr && connector->mHoseCoupled == mOwnerId && connector->mHose == nullptr) {
        connector->mHoseCoupled = -1;
        break;
      }
    }
  }
}

// The same use couples or uncouples, depending on the hoses present. At an object the target's
// hose decides, at a tanker the hose the person holds. Too great a distance to a hydrant fails,
// whereas a connector held by another hose, or a tanker connector out of reach, leads to Redirect.
EActionResult EActionUseEquipment::UseHose(EPerson& person, EGenericObject* target) {
  EScene* scene = EScene::Get();
  if (target == nullptr || scene == nullptr) return AR_FAILED;
  if (target->GetKind() == AK_OBJECT) {
    if (target->mHose == nullptr) {
      if (person.GetEdgeDistance2D(*target) > equipment_use::kCouplingReach) return AR_FAILED;
      scene->AddHose(&person, target, -1);
      // person.mHose is read again after AddHose, and the flag is set only if the person now has a
      // hose.
      if (EFirehose* hose = person.mHose) hose->SetAuxFlag(mValue >= 0);
      return AR_FINISHED;
    }
    if (person.GetEdgeDistance2D(*target) > equipment_use::kUncouplingReach) return AR_FAILED;
    // The target's hose is not null here, so a person without a hose never matches and is
    // redirected.
    if (target->mHose == person.mHose) {
      // The mark is cleared before RemoveHose, while the target's hose can still be asked for its
      // id.
      target->mHoseCoupled = 0;
      scene->RemoveHose(target->mHose->GetId());
      return AR_FINISHED;
    }
    return Redirect(person);
  }
  if (target->GetKind() != AK_VEHICLE) return AR_FINISHED;
  EVehicleFunctionGTF* tanker = HoseTankerOf(target);
  if (tanker == nullptr) return AR_FAILED;
  // A person who already holds a hose uncouples it here. The distance is measured to that hose's
  // own connector, not to the tanker that was used.
  if (EFirehose* held = person.mHose) {
    EGenericObject* end = held->GetConnector();
    if (end == nullptr || person.GetEdgeDistance2D(*end) > equipment_use::kUncouplingReach) return AR_FAILED;
    scene->RemoveHose(held->GetId());
    return AR_FINISHED;
  }
  EGenericObject* connector = nullptr;
  for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount && connector == nullptr; ++i) {
    // The connector reserved for this person comes first; the nearest free one is sought only when
    // there is no reservation.
    EGenericObject* candidate = tanker->GetConnector(i);
    if (candidate != nullptr && candidate->mHoseCoupled == person.GetId()) connector = candidate;
  }
  if (connector == nullptr) {
    const int nearest = tanker->GetNearestFreeConnector(eng::Vec4{person.mPosition.x, person.mPosition.y, person.mPosition.z, 1.0f});
    connector = nearest >= 0 ? tanker->GetConnector(nearest) : nullptr;
  }
  if (connector == nullptr || person.GetEdgeDistance2D(*connector) > equipment_use::kTankerCouplingReach)
    return Redirect(person);
  // The tanker's own queued actions are dropped before the hose is laid to it.
  target->ClearActions();
  scene->AddHose(&person, connector, -1);
  if (EFirehose* hose = person.mHose) hose->SetAuxFlag(false);
  if (ESoundSystem* sounds = ESoundSystem::Get())
    sounds->PlaySample3D(equipment_use::kCouplingSound, person.mPosition.x, person.mPosition.y, person.mPosition.z,
                         false);
  return AR_FINISHED;
}

// Looks for another connector that suits the fire the person is about to fight. Without a queued
// extinguishing or cooling there is no fire to judge by, and the use fails.
EActionResult EActionUseEquipment::Redirect(EPerson& person) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return AR_FAILED;
  // 1. The fire target of the first queued extinguishing or cooling.
  int32_t fireId = 0;
  const EActionList& list = person.GetActionList();
  // The search goes on past an action whose target id is not positive and stops at the first
  // usable one.
  for (int k = 0; k < list.GetCount() && fireId <= 0; ++k) {
    const EAction* action = list.GetAt(k);
    if (action == nullptr) continue;
    if (BLAnsiCompareNoCase(action->GetName(), EActionExtinguish::kClassName) == 0) {
      if (const auto* extinguish = dynamic_cast<const EActionExtinguish*>(action)) fireId = extinguish->GetTargetId();
    } else if (BLAnsiCompareNoCase(action->GetName(), EActionCool::kClassName) == 0) {
      if (const auto* cool = dynamic_cast<const EActionCool*>(action)) fireId = cool->GetTargetId();
    }
  }
  if (fireId <= 0) return AR_FAILED;
  const EGenericObject* fire = scene->FindGenericObject(fireId);
  if (fire == nullptr) return AR_FAILED;
  // 2. The best candidate: twice the way to the fire plus the way from the person.
  EGenericObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  const auto consider = [&](EGenericObject* candidate) {
    // The way to the fire weighs double. A candidate 10 from the fire and 30 from the person
    // scores 50; one 20 from the fire and 5 from the person scores 45 and wins. On equal scores
    // the one found first stays.
    const float score = 2.0f * HoseDistance(candidate->mPosition, fire->mPosition) +
                        HoseDistance(candidate->mPosition, person.mPosition);
    if (best == nullptr || score < bestScore) {
      best = candidate;
      bestScore = score;
    }
  };
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object != nullptr && HoseIsFreeConnectorObject(*object)) consider(object);
  }
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
    EVehicleFunctionGTF* tanker = HoseTankerOf(vehicle);
    if (tanker != nullptr && tanker->HasFreeConnector()) consider(vehicle);
  }
  // 3. The connector the person's hose is coupled to is no better place to go.
  if (best == nullptr) return AR_FAILED;
  const EGenericObject* coupled = person.mHose != nullptr ? person.mHose->GetConnector() : nullptr;
  if (coupled != nullptr && coupled->GetId() == best->GetId()) return AR_FAILED;
  // Without the test of coupled, a person with no coupled hose would match any connector slot that
  // is null, as null equals null, and the redirect would fail. For a hydrant the tanker is null
  // and the loop is skipped.
  if (const EVehicleFunctionGTF* tanker = coupled != nullptr ? HoseTankerOf(best) : nullptr) {
    for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i)
      if (tanker->GetConnector(i) == coupled) return AR_FAILED;
  }
  // 4. The walk runs first, then the use on the candidate.
  person.PushAction<EActionUseEquipment>(APM_NOW, best, mValue, 1.0f);
  // Pushed after the use so that it lands in front of it. The goal is the candidate's own
  // position; for a tanker that is the vehicle, and the connector is chosen on arrival.
  person.MoveTo(APM_NOW, eng::Vec4{best->mPosition.x, best->mPosition.y, best->mPosition.z, 1.0f});
  return AR_FINISHED;
}
