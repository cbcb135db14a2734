/*
 * Makes a unit stop the persons or vehicles in front of it. Init stores the radius, the mode and
 * the owner's position as the centre; each Update then takes the stance, asks the scene grid for
 * objects within the radius and sends a stop stimulus to those that pass the angle and mission
 * tests. The stance comes first because it may turn the owner towards the traffic, and the angle
 * tests read that rotation. Update always returns AR_RUNNING, so the action does not end by
 * itself.
 */
#include "game/actions/halt_action.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <vector>

#include "baselib/archive.h"
#include "baselib/moddevice.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/path.h"
#include "game/actors/spawn_point.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr float kHaltDegreesPerRadian = 57.29577951f;

// Whether a spawn point of the scene sends its objects along the path.
bool IsSpawnPath(const EScene& scene, const EPath* path) {
  // A path counts when it is a spawn point's normal or escape path; FaceTraffic weights the
  // distance to all others.
  for (auto* node = scene.mSpawnPoints.First(); node != nullptr; node = scene.mSpawnPoints.Next(node)) {
    const auto* spawn = dynamic_cast<const SpawnPoint*>(node->mValue);
    if (spawn != nullptr && (spawn->mPath == path || spawn->mEscapePath == path)) return true;
  }
  return false;
}

bool StartsWithTrain(const BLString& name) {
  const char* text = name.GetText();
  if (text == nullptr) return false;
  static constexpr char kTrain[] = "train";
  // The bound leaves out the terminator, so five letters are compared: "Train_2" matches, while
  // "tra" fails at its end before anything past it is read.
  for (size_t k = 0; k + 1 < sizeof(kTrain); ++k) {
    if (text[k] == '\0' || std::tolower(static_cast<unsigned char>(text[k])) != kTrain[k]) return false;
  }
  return true;
}

// Plays the looped animation unless it plays already.
void PlayLooped(EGenericObject& owner, const char* name) {
  // TakeStance comes through here on every tick, so without the test the loop would be started
  // over and over.
  if (!unit_actions::IsPlaying(owner, name)) unit_actions::PlayAnimation(owner, name);
}

}  // namespace

// The angle in degrees from 0 to 180, heights ignored. A vector without horizontal length gives 0,
// which Update treats as not in front.
float EActionHalt::HorizontalAngle(const eng::Vec3& a, const eng::Vec3& b) {
  const float la = std::sqrt(a.x * a.x + a.y * a.y);
  const float lb = std::sqrt(b.x * b.x + b.y * b.y);
  if (la <= 0.0f || lb <= 0.0f) return 0.0f;
  // Rounding can push the quotient just past 1, where acos would return NaN.
  const float cosine = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
  return std::acos(cosine) * kHaltDegreesPerRadian;
}

// Falls with the square of the closeness: the full value at distance 0, a quarter of it at half
// the radius, and 0 from the radius outwards or when the radius is not positive.
float EActionHalt::PersonStopValue(float distance, float radius) {
  const float r = radius > 0.0f && distance < radius ? distance / radius : 1.0f;
  return (1.0f - r) * (1.0f - r) * kPersonStopValue;
}

bool EActionHalt::Init(EGenericObject* owner, float radius, uint32_t mode) {
  if (!SetOwner(owner) || owner == nullptr) return false;
  mRadius = radius;
  mMode = mode;
  mCentre = {owner->mPosition.x, owner->mPosition.y, owner->mPosition.z, 1.0f};
  mStartedHalt = true;
  return true;
}

void EActionHalt::OnEnd(bool aborted) {
  (void)aborted;
  // The stop animations are looped, so the idle one has to replace them.
  if (mOwner != nullptr) mOwner->PlayIdleAnim();
}

EActionInfo& EActionHalt::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.owner = mOwner;
  out.SetFloat(1, mRadius);
  return out;
}

void EActionHalt::TakeStance() {
  EGenericObject* owner = mOwner;
  if (owner == nullptr) return;
  const bool person = owner->GetKind() == AK_PERSON;
  if (person && (mMode == kVehicles || mMode == kBoth)) {
    PlayLooped(*owner, "stopvehicle");
    auto* officer = dynamic_cast<EPerson*>(owner);
    // The equipment is compared first so that the sign is not set again on each tick.
    if (officer != nullptr && officer->GetEquipment() != static_cast<uint32_t>(kStopSignEquipment)) officer->SetEquipment(kStopSignEquipment);
    FaceTraffic();
  }
  if (mMode == kPersons) PlayLooped(*owner, "stopperson");
}

// Picks the lane point nearest to the stored centre and turns the owner to face along the lane
// against its traffic. On false the rotation is left as it was.
bool EActionHalt::FaceTraffic() {
  EGenericObject* owner = mOwner;
  EScene* scene = EScene::Get();
  if (owner == nullptr || scene == nullptr) return false;
  const eng::Vec3 centre{mCentre.x, mCentre.y, mCentre.z};
  EPath* bestPath = nullptr;
  const Polygon::PointNode* bestNode = nullptr;
  float best = 0.0f;
  for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
    auto* path = dynamic_cast<EPath*>(node->mValue);
    if (path == nullptr) continue;
    const Polygon* lane = path->GetPointList();
    if (lane == nullptr) continue;
    const float factor = IsSpawnPath(*scene, path) ? 1.0f : kUnusedPathFactor;
    for (const Polygon::PointNode* point = lane->mPoints.GetHead(); point != nullptr; point = point->GetNext()) {
      if (point->mValue == nullptr) continue;
      const float distance = (point->mValue->Position() - centre).Length() * factor;
      if (bestNode == nullptr || distance < best) {
        best = distance;
        bestNode = point;
        bestPath = path;
      }
    }
  }
  if (bestNode == nullptr || bestPath == nullptr) return false;
  const Polygon::PointNode* previous = bestNode->GetPrev();
  // The first point of a lane has no predecessor and so gives no direction.
  if (previous == nullptr || previous->mValue == nullptr) return false;
  const eng::Vec3 at = bestNode->mValue->Position();
  const eng::Vec3 before = previous->mValue->Position();
  // The traffic on this lane comes from the previous point; a Backward path runs the other way.
  eng::Vec3 look = before - at;
  // With lane points at x = 0 and x = 100 and the second one nearest, the owner looks towards -x,
  // and towards +x on a Backward path.
  if (bestPath->mType == EPath::kBackward) look = at - before;
  // Flattened so that a sloping lane does not tilt the owner; two points straight above each other
  // then leave no direction.
  look.z = 0.0f;
  if (look.Length() <= 0.0f) return false;
  owner->SetRotation(eng::LookAtRotation(look));
  return true;
}

EActionResult EActionHalt::Update() {
  EGenericObject* owner = mOwner;
  SceneGrid* grid = Actor::GetSceneGrid();
  if (owner == nullptr) return AR_RUNNING;
  uint32_t kinds = 0;
  if (mMode == kPersons) kinds = AK_PERSON;
  else if (mMode == kVehicles) kinds = AK_VEHICLE;
  else if (mMode == kBoth) kinds = AK_PERSON | AK_VEHICLE;
  if (mStartedHalt) TakeStance();
  // Any mode outside the three leaves `kinds` at 0 and stops nothing.
  if (grid == nullptr || kinds == 0 || !grid->FindObjectsNearObject(owner, mRadius, kinds)) return AR_RUNNING;

  const SceneGameSession& session = GetSceneGameSession();
  EMission* mission = session.GetMission();
  const bool officer = owner->GetKind() == AK_PERSON;
  const bool skipTrains = session.IsFreeplayStyle() && zq_mod.GetWString().IsEmpty();
  const eng::Vec3 forward = owner->mRotation.Column(0);
  // The grid's result list is reused by other queries: work on a copy, marked in use meanwhile.
  const std::vector<Actor*> found = grid->GetResults();
  grid->mResultsInUse = true;
  for (Actor* actor : found) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr || object == owner) continue;
    const eng::Vec3 toOwner = owner->mPosition - object->mPosition;
    // The vector runs from the object to the owner, so an object straight ahead gives 180 degrees
    // and one straight behind gives 0: large angles are the ones in front.
    if (HorizontalAngle(forward, toOwner) <= kInFrontAngle) continue;
    if (mMode == kVehicles) {
      if (object->GetVehicleTypeId() == kEscapeCarType) continue;
      // A small angle means the vehicle points the same way as the owner looks, so it is driving
      // away and needs no stopping.
      if (HorizontalAngle(object->mRotation.Column(0), forward) <= kFacingAngle) continue;
      // A refusal ends the sweep for this tick, not just this vehicle. It must be a break: a
      // return would leave the grid's list marked in use.
      if (officer && mission != nullptr && !mission->MayHalt(owner, object)) break;
      if (skipTrains && StartsWithTrain(object->GetName())) continue;
      object->OnStimulus(kStopEvent, kVehicleStopValue, owner->GetId());
    } else {
      if (officer && mission != nullptr && !mission->MayHalt(owner, object)) break;
      const float distance = (object->mPosition - owner->mPosition).Length();
      // Persons feel the stop less the farther away they are; in kBoth mode vehicles take this
      // branch too.
      object->OnStimulus(kStopEvent, PersonStopValue(distance, mRadius), owner->GetId());
    }
  }
  grid->mResultsInUse = false;
  return AR_RUNNING;
}

// The order of the fields is the format, and SerializeFrom must read them in the same order.
bool EActionHalt::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteFloat(mRadius);
  archive.WriteVec3({mCentre.x, mCentre.y, mCentre.z});
  archive.WriteBool(mStartedHalt);
  archive.WriteUInt32(mMode);
  return !archive.HasFailed();
}

bool EActionHalt::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  // Read into locals first, so a failed archive leaves this class's members unchanged.
  float radius = 0.0f;
  eng::Vec3 centre;
  bool started = false;
  uint32_t mode = kBoth;
  archive.ReadFloat(radius);
  archive.ReadVec3(centre);
  archive.ReadBool(started);
  archive.ReadUInt32(mode);
  if (archive.HasFailed()) return false;
  mRadius = radius;
  mCentre = {centre.x, centre.y, centre.z, 1.0f};
  mStartedHalt = started;
  mMode = mode;
  return true;
}
