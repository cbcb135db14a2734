#include "game/freeplay/events/plunder_observer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "baselib/archive.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crowd_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/polygon.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// The leader's head start, and the truck's last stretch, in the approach's timing.
constexpr float kLeaderSlack = 50.0f;
constexpr float kTruckSlack = 50.0f;
// The truck has arrived below this speed or within this distance of its stop.
constexpr float kStoppedSpeed = 1.0f;
constexpr float kStopReach = 200.0f;
// A plunderer is at the truck within 10 m (500 units).
constexpr float kTruckReach = 500.0f;
// The door the plunderers load through, and how long it takes to open and to close.
constexpr int32_t kLoadingDoor = 1;
constexpr float kDoorOpening = 0.6f;
constexpr float kDoorClosing = 0.3f;
// The leader walks up to the truck, the plunderers too.
constexpr int32_t kLeaderApproach = 7;
constexpr int32_t kPlundererApproach = 1;
// Plunderers flee from the third arrival on.
constexpr int32_t kFleeingFrom = 3;
constexpr const char* kEscapePrefix = "escapepath";

float PlunderDistance(const eng::Vec3& a, const eng::Vec4& b) {
  return (a - eng::Vec3{b.x, b.y, b.z}).Length();
}

// Where the truck stops for the leader: the point nearest to him of the lane the truck drives (it
// follows the path's travel lane, beside the centre line: measured on the centre line, a stop
// point would lie off its way and the truck would never come near enough to stop).
eng::Vec4 StopPointOf(EPath& path, const eng::Vec3& leader) {
  const Polygon* lane = path.GetLane(true);
  if (lane != nullptr && lane->GetPointCount() > 0) return path.GetNearestPointOnLane(leader, true);
  return path.GetNearestPointOnPath(leader);
}

EVehicle* PlunderTruck(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? dynamic_cast<EVehicle*>(scene->FindVehicle(id)) : nullptr;
}

}  // namespace

EFPObserverPlunder::EFPObserverPlunder(int32_t leaderId, std::vector<int32_t> plunderers, int32_t truckId,
                                       int32_t eventId)
    : EFreeplayObserver(kType, 0),
      mWalking(std::move(plunderers)),
      mLeaderId(leaderId),
      mEventId(eventId),
      mTruckId(truckId) {
  const EScene* scene = EScene::Get();
  auto* path = scene != nullptr ? dynamic_cast<EPath*>(scene->FindPathByNonEmptyName(kPathName)) : nullptr;
  const EPerson* leader = fpevents::FindPersonById(leaderId);
  if (path == nullptr) {
    mFinished = true;
    return;
  }
  if (leader != nullptr) mStopPoint = StopPointOf(*path, leader->mPosition);
}

EFPObserverPlunder::EFPObserverPlunder() : EFreeplayObserver(kType) {}

EFPPlunder* EFPObserverPlunder::Event() const {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? dynamic_cast<EFPPlunder*>(controller->FindEventByType("EFPPlunder")) : nullptr;
}

int32_t EFPObserverPlunder::Update() {
  // 1.
  EVehicle* truck = PlunderTruck(mTruckId);
  if (truck == nullptr) return 1;
  // 2.
  if (mFinished) {
    if (truck->mPathFlag) truck->SetPathMode(false);
    return 1;
  }
  return mTruckStopped ? Load(*truck) : Approach(*truck);
}

int32_t EFPObserverPlunder::Approach(EVehicle& truck) {
  // 3.1: without its leader the plunder has nobody to meet; the truck drives on along its path.
  EPerson* leader = fpevents::FindPersonById(mLeaderId);
  if (leader == nullptr) return 1;
  // 3.2, 3.3
  const float truckDistance = PlunderDistance(truck.mPosition, mStopPoint);
  const float leaderDistance = PlunderDistance(leader->mPosition, mStopPoint);
  const float leaderSpeed = leader->GetSpeed();
  const float leaderTime =
      leaderSpeed > 0.0f ? leaderDistance / leaderSpeed + kLeaderSlack : std::numeric_limits<float>::max();
  float truckSpeed = truck.mPathSpeed;
  if (!(truckSpeed > 0.01f) && truck.mPath != nullptr) truckSpeed = truck.mPath->mSpeed;
  const float truckTime = truckSpeed > 0.0f ? (truckDistance - kTruckSlack) / truckSpeed : 0.0f;
  // 3.4
  if (leaderTime < truckTime) return 0;
  // 3.5
  if (!leader->HasActions()) {
    leader->MoveTo(APM_REPLACE, mStopPoint);
    leader->MoveToObject(APM_APPEND, &truck, kLeaderApproach, 0, 50, 200);
  }
  // 3.6
  if (!(truck.GetCurrentMoveSpeed() < kStoppedSpeed) && !(truckDistance < kStopReach)) return 0;
  // 3.7
  Stop(truck, leader);
  return 0;
}

void EFPObserverPlunder::Stop(EVehicle& truck, EPerson* leader) {
  truck.SetPathMode(true);
  truck.SetPhysicsMode(false);
  mTruckStopped = true;
  truck.OpenDoor(kLoadingDoor, kDoorOpening, nullptr);
  EFPPlunder* event = Event();
  EFreeplay* controller = EFreeplay::Running();
  if (event != nullptr && controller != nullptr && leader != nullptr)
    controller->AnnounceEvent(*event, eng::Point(leader->mPosition), nullptr);
  if (std::find(mWalking.begin(), mWalking.end(), mLeaderId) == mWalking.end()) mWalking.push_back(mLeaderId);
  for (int32_t id : mWalking) {
    if (EPerson* person = fpevents::FindPersonById(id))
      person->MoveToObject(APM_REPLACE, &truck, kPlundererApproach, 0, 50, 200);
  }
}

bool EFPObserverPlunder::AtTruck(const EPerson& person, const EVehicle& truck) const {
  return (person.mPosition - truck.mPosition).Length() < kTruckReach;
}

int32_t EFPObserverPlunder::Load(EVehicle& truck) {
  // 4.1
  const EFPPlunder* event = Event();
  if (event == nullptr || !event->IsActive()) return 1;
  // 4.2
  std::vector<int32_t> walking;
  for (int32_t id : mWalking) {
    const EPerson* person = fpevents::FindPersonById(id);
    if (person == nullptr) continue;
    const bool arrived =
        !person->HasActions() || (person->GetCurrentMoveSpeed() < kStoppedSpeed && AtTruck(*person, truck));
    if (!arrived) {
      walking.push_back(id);
      continue;
    }
    mArrived.push_back(id);
    ++mArrivedCount;
  }
  mWalking = std::move(walking);
  // A waiting plunderer who vanished is dropped at once, also before the third arrival: else
  // the truck would wait for him for ever.
  std::erase_if(mArrived, [](int32_t id) { return fpevents::FindPersonById(id) == nullptr; });
  // 4.3
  if (mArrivedCount >= kFleeingFrom) {
    std::vector<int32_t> waiting;
    for (int32_t id : mArrived) {
      EPerson* person = fpevents::FindPersonById(id);
      if (person == nullptr) continue;
      const bool ready = !person->HasActions() || (person->GetCurrentMoveSpeed() < kStoppedSpeed && AtTruck(*person, truck));
      if (!ready) {
        waiting.push_back(id);
        continue;
      }
      if (AtTruck(*person, truck)) {
        Flee(*person);
        continue;
      }
      // An idle plunderer away from the truck is only set on his way and asked again.
      person->SetPath(FindNearestPath(kEscapePrefix, person->mPosition, true), true, 0.0f, false);
      waiting.push_back(id);
    }
    mArrived = std::move(waiting);
  }
  // 4.4
  if (truck.mPathFlag && mWalking.empty() && mArrived.empty()) {
    truck.CloseDoor(kLoadingDoor, kDoorClosing, nullptr);
    truck.SetPhysicsMode(true);
    truck.SetPathMode(false);
  }
  return 0;
}

void EFPObserverPlunder::Flee(EPerson& person) {
  EPath* path = FindNearestPath(kEscapePrefix, person.mPosition, true);
  if (person.GetRoleType() != PRT_GANGSTER) person.SetRole(PRT_GANGSTER, false);
  person.SetBehaviour(GB_CIVIL_UNARMED);
  person.mKeepPlace = false;
  if (path != nullptr) {
    person.SetEscapePathNameW(path->GetWideName());
    person.SetPath(path, true, 0.0f, false);
  }
  person.SetEscaping(true, true, true);
  // After a load the observer knows the event's identifier only from the event itself.
  const EFPPlunder* event = Event();
  const int32_t number = event != nullptr && event->GetEventId() >= 0 ? event->GetEventId() : mEventId;
  if (number >= 0) person.mEventType = number;
  person.SetEquipment(person.GetEquipment() | kLoot);
}

bool EFPObserverPlunder::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteUInt32(static_cast<uint32_t>(mWalking.size()));
  for (int32_t id : mWalking) archive.WriteInt32(id);
  archive.WriteUInt32(static_cast<uint32_t>(mArrived.size()));
  for (int32_t id : mArrived) archive.WriteInt32(id);
  archive.WriteInt32(mLeaderId);
  archive.WriteInt32(mTruckId);
  archive.WriteVec3(eng::Vec3{mStopPoint.x, mStopPoint.y, mStopPoint.z});
  archive.WriteInt32(mArrivedCount);
  archive.WriteBool(mTruckStopped);
  archive.WriteBool(mFinished);
  return !archive.HasFailed();
}

namespace {

bool ReadPlunderIds(BLArchive& archive, std::vector<int32_t>& ids) {
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed() || static_cast<int64_t>(count) * 4 > archive.GetBytesLeft() ||
      count > fpevents::kMaxRecordIds) {
    archive.SetFailed();
    return false;
  }
  ids.assign(count, -1);
  for (int32_t& id : ids) archive.ReadInt32(id);
  return !archive.HasFailed();
}

}  // namespace

bool EFPObserverPlunder::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < kRecordVersion) {
    // The older record: leader, crowd, truck, event, announced, timer. An announced plunder had
    // already sent its crowd off; one not yet announced waits for the truck again.
    int32_t leader = -1, truck = -1, number = -1;
    bool announced = false;
    float timer = 0.0f;
    std::vector<int32_t> crowd;
    archive.ReadInt32(leader);
    if (!fpevents::ReadIdList(archive, crowd)) return false;
    archive.ReadInt32(truck);
    archive.ReadInt32(number);
    archive.ReadBool(announced);
    if (!fpevents::ReadFiniteFloats(archive, {&timer})) return false;
    mLeaderId = leader;
    mTruckId = truck;
    mEventId = number;
    mWalking = announced ? std::vector<int32_t>{} : crowd;
    mArrived.clear();
    mTruckStopped = announced;
    mArrivedCount = announced ? kFleeingFrom : 0;
    mFinished = false;
    const EScene* scene = EScene::Get();
    auto* path = scene != nullptr ? dynamic_cast<EPath*>(scene->FindPathByNonEmptyName(kPathName)) : nullptr;
    const EPerson* person = fpevents::FindPersonById(leader);
    if (path != nullptr && person != nullptr) mStopPoint = StopPointOf(*path, person->mPosition);
    return true;
  }
  std::vector<int32_t> walking, arrived;
  if (!ReadPlunderIds(archive, walking) || !ReadPlunderIds(archive, arrived)) return false;
  int32_t leader = -1, truck = -1, count = 0;
  eng::Vec3 stop{};
  bool stopped = false, finished = false;
  archive.ReadInt32(leader);
  archive.ReadInt32(truck);
  archive.ReadVec3(stop);
  archive.ReadInt32(count);
  archive.ReadBool(stopped);
  archive.ReadBool(finished);
  if (archive.HasFailed() || !std::isfinite(stop.x) || !std::isfinite(stop.y) || !std::isfinite(stop.z)) {
    archive.SetFailed();
    return false;
  }
  mWalking = std::move(walking);
  mArrived = std::move(arrived);
  mLeaderId = leader;
  mTruckId = truck;
  mStopPoint = eng::Vec4{stop.x, stop.y, stop.z, 1.0f};
  mArrivedCount = count;
  mTruckStopped = stopped;
  mFinished = finished;
  return true;
}
