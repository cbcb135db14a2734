// The vehicle's doors and the points persons and vehicles approach it from: the door choice by
// use or name (the nearest to a person, else the first), opening and closing with the door's
// group (revolving doors through their door animation, sliding doors through their model's
// "open" and "close" animations), the host's door events and the peers' execution of them, the
// children parts made again with the sliding doors' animations, and the approach points by
// action type.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "baselib/console.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/sliding_door_clips.h"
#include "game/vehicles/vehicle.h"
// Hose-connector tanker.
#include "game/vehicles/function_gtf.h"
// Turntable ladder (the basket's stepping-in point).
#include "game/vehicles/function_dlk.h"

namespace {

constexpr int32_t kEventOpenDoor = 47;
constexpr int32_t kEventCloseDoor = 48;
constexpr int32_t kEventOpenDoorByName = 98;
constexpr int32_t kEventCloseDoorByName = 99;

// The free-place search for a person's approach point.
constexpr float kFreeSearchRadius = 150.0f;
constexpr float kFreeSearchStep = 10.0f;
constexpr int32_t kFreeSearchFlags = 1024;

// Where a person stands to step into a turntable ladder's basket: this offset (vehicle space) from
// the basket's rest position, in front of the basket and down at the vehicle's floor.
const eng::Vec3 kDoorsBasketStepOffset{50.0f, 0.0f, -150.0f};
// How far beside the vehicle's box a person stands when that point is over the vehicle.
constexpr float kDoorsBasketSideClearance = 10.0f;
// ...but no farther from the basket than a person steps in from (200), less a margin for the walk's
// end: the model's box may reach wider than the box the route finder keeps persons out of.
constexpr float kDoorsBasketSideReach = 170.0f;

const EPrototypeDoor* AsDoor(const PrototypeChild* child) { return dynamic_cast<const EPrototypeDoor*>(child); }

bool SameNameNoCase(const std::string& a, const char* b) {
  const size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The ground below a point, looked for from 100 units above it.
eng::Vec3 OnGround(const eng::Vec3& p) { return GetSceneRouteFinder().SnapPointToGround({p.x, p.y, p.z + 100.0f}); }

}  // namespace

// ------------------------------------------------------------------------------------------
// Door choice
// ------------------------------------------------------------------------------------------

namespace {

template <class Matches>
const EPrototypeDoor* ChooseDoor(const VehiclePrototype* prototype, const BLMapTree<int32_t, EChildPart*>& parts,
                                 const eng::Vec3* near, Matches matches) {
  if (prototype == nullptr) return nullptr;
  const EPrototypeDoor* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (const PrototypeChild* child : prototype->mDoors) {
    const EPrototypeDoor* door = AsDoor(child);
    if (door == nullptr || !matches(*door)) continue;
    if (near == nullptr) return door;
    // The nearest door part to the person; doors without a part entity are not candidates.
    const auto* node = parts.Find(door->mId);
    const eng::Entity* entity = node != nullptr ? node->mValue->entity : nullptr;
    if (entity == nullptr) continue;
    const float distance = (entity->GetPosition() - *near).Length();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = door;
    }
  }
  return best;
}

}  // namespace

const EPrototypeDoor* EVehicle::FindDoor(int32_t doorType, const eng::Vec3* near) const {
  return ChooseDoor(GetVehiclePrototype(), mDoorStates, near,
                    [doorType](const EPrototypeDoor& door) { return door.mActionType == doorType; });
}

const EPrototypeDoor* EVehicle::FindDoorByName(const BLWString& name, const eng::Vec3* near) const {
  return ChooseDoor(GetVehiclePrototype(), mDoorStates, near,
                    [&name](const EPrototypeDoor& door) { return door.mName == name; });
}

// ------------------------------------------------------------------------------------------
// Opening and closing
// ------------------------------------------------------------------------------------------

void EVehicle::MoveDoor(const EPrototypeDoor& chosen, bool open, float seconds) {
  const VehiclePrototype* prototype = GetVehiclePrototype();
  if (prototype == nullptr) return;
  std::vector<const EPrototypeDoor*> moving;
  if (chosen.mGroupId == 0) {
    moving.push_back(&chosen);
  } else {
    for (const PrototypeChild* child : prototype->mDoors)
      if (const EPrototypeDoor* door = AsDoor(child); door != nullptr && door->mGroupId == chosen.mGroupId)
        moving.push_back(door);
  }
  for (const EPrototypeDoor* door : moving) {
    auto* node = mDoorStates.Find(door->mId);
    EChildPart* part = node != nullptr ? node->mValue : nullptr;
    if (part == nullptr) continue;
    if (door->mDoorType == kDoorRevolving) {
      std::unique_ptr<DoorAnimator>& animator = mDoorAnims[door->mId];
      if (animator == nullptr) animator = std::make_unique<DoorAnimator>();
      animator->Bind(this, door, part);
      if (open) {
        animator->Open(seconds);
      } else {
        animator->Close(seconds);
      }
    } else if (door->mDoorType == kDoorSliding) {
      auto& sequences = open ? mDoorsOpening : mDoorsClosing;
      const auto found = sequences.find(door->mId);
      auto* entity = dynamic_cast<eng::ModelEntity*>(part->entity);
      if (found == sequences.end() || entity == nullptr) continue;
      if (!part->animControl.IsBound()) {
        const bool skeletal = found->second.mSequenceType == 2;
        part->animControl.Setup(entity, !skeletal, skeletal);
      }
      part->animControl.Play(&found->second, false, 0.0f);
    }
  }
}

void EVehicle::OperateDoor(int32_t eventType, int32_t doorType, const BLWString* name, float seconds, EPerson* person) {
  const bool open = eventType == kEventOpenDoor || eventType == kEventOpenDoorByName;
  // The host's peers do the same.
  if (GetSceneGameSession().IsHostingPeers()) {
    DoorEvent event;
    event.type = eventType;
    event.vehicleId = GetId();
    event.doorType = doorType;
    if (name != nullptr) event.name = *name;
    event.seconds = seconds;
    event.personId = person != nullptr ? person->GetId() : -1;
    GetSceneNetEvents().QueueVehicleDoor(event);
  }
  eng::Vec3 near;
  if (person != nullptr) near = person->mPosition;
  const eng::Vec3* nearPoint = person != nullptr ? &near : nullptr;
  const EPrototypeDoor* door = name != nullptr ? FindDoorByName(*name, nearPoint) : FindDoor(doorType, nearPoint);
  if (door == nullptr) {
    if (name != nullptr) {
      BLConsolePrintf("?no door found for animation with name %s", name->ToNarrow().GetText());
    } else {
      BLConsolePrintf("?no door found for animation with door-type %d", doorType);
    }
    return;
  }
  MoveDoor(*door, open, seconds);
}

void EVehicle::OpenDoor(int32_t doorType, float seconds, EPerson* person) {
  OperateDoor(kEventOpenDoor, doorType, nullptr, seconds, person);
}

void EVehicle::CloseDoor(int32_t doorType, float seconds, EPerson* person) {
  OperateDoor(kEventCloseDoor, doorType, nullptr, seconds, person);
}

void EVehicle::OpenDoorByName(const BLWString& name, float seconds, EPerson* person) {
  OperateDoor(kEventOpenDoorByName, 0, &name, seconds, person);
}

void EVehicle::CloseDoorByName(const BLWString& name, float seconds, EPerson* person) {
  OperateDoor(kEventCloseDoorByName, 0, &name, seconds, person);
}

bool EVehicle::ExecutePeerDoorEvent(const DoorEvent& event) {
  EScene* scene = EScene::Get();
  EVehicle* vehicle = scene != nullptr ? ToVehicle(scene->FindActor(event.vehicleId)) : nullptr;
  // What a peer sends is checked: a vehicle, a short name, finite seconds.
  if (vehicle == nullptr) {
    BLConsolePrintf("?Door event: %d names no vehicle", event.vehicleId);
    return false;
  }
  if (event.name.GetLength() > kMaxDoorNameLength || !std::isfinite(event.seconds)) {
    BLConsolePrintf("?Door event for vehicle %d refused", event.vehicleId);
    return false;
  }
  EPerson* person = event.personId > 0 ? ToPerson(scene->FindActor(event.personId)) : nullptr;
  switch (event.type) {
    case kEventOpenDoor: vehicle->OpenDoor(event.doorType, event.seconds, person); return true;
    case kEventCloseDoor: vehicle->CloseDoor(event.doorType, event.seconds, person); return true;
    case kEventOpenDoorByName: vehicle->OpenDoorByName(event.name, event.seconds, person); return true;
    case kEventCloseDoorByName: vehicle->CloseDoorByName(event.name, event.seconds, person); return true;
    default: return false;
  }
}

void EVehicle::UpdateDoorAnimations(float frameTime) {
  // The doors move whenever a game runs for the objects: a session, or a map opened with -game
  // before any session exists (its frame step runs the vehicles' frames too). Only the editor
  // without a session holds them still.
  if (!IsGameRunning() || mDoorAnims.empty()) return;
  const SceneGameSession& session = GetSceneGameSession();
  const VehiclePrototype* prototype = GetVehiclePrototype();
  const float step = frameTime * session.GetGameSpeedFactor();
  for (auto& [id, animator] : mDoorAnims) {
    if (animator == nullptr) continue;
    // The parts are made again with the model (and dropped with a wreck): the animation is bound
    // to the part of now, or to none.
    const EPrototypeDoor* door = nullptr;
    if (prototype != nullptr)
      for (const PrototypeChild* child : prototype->mDoors)
        if (child != nullptr && child->mId == id) door = AsDoor(child);
    auto* node = mDoorStates.Find(id);
    animator->Bind(this, door, node != nullptr ? node->mValue : nullptr);
    animator->Advance(step);
  }
}

// ------------------------------------------------------------------------------------------
// Children parts
// ------------------------------------------------------------------------------------------

void SetUpSlidingDoorClips(EVehicle& vehicle) {
  vehicle.mDoorsOpening.clear();
  vehicle.mDoorsClosing.clear();
  vehicle.mDoorsClosed.clear();
  const Prototype* own = vehicle.GetPrototype();
  if (own == nullptr || own->GetType() != Prototype::PT_VEHICLE) return;
  const auto* prototype = static_cast<const VehiclePrototype*>(own);
  for (const PrototypeChild* child : prototype->mDoors) {
    const EPrototypeDoor* door = AsDoor(child);
    if (door == nullptr || door->mDoorType != EVehicle::kDoorSliding) continue;
    auto* node = vehicle.mDoorStates.Find(door->mId);
    const auto* entity = node != nullptr ? dynamic_cast<const eng::ModelEntity*>(node->mValue->entity) : nullptr;
    if (entity == nullptr) continue;
    bool found = false;
    for (int set = 0; set < entity->GetSequenceSetCount(); ++set) {
      const eng::Model* model = entity->GetSequenceSet(set);
      if (model == nullptr) continue;
      const auto& clips = model->GetAnimations();
      for (int index = 0; index < static_cast<int>(clips.size()); ++index) {
        const std::string& name = clips[static_cast<size_t>(index)].name;
        std::map<int32_t, AnimationInfo>* table = nullptr;
        if (SameNameNoCase(name, "open")) table = &vehicle.mDoorsOpening;
        if (SameNameNoCase(name, "close")) table = &vehicle.mDoorsClosing;
        if (SameNameNoCase(name, "closed")) table = &vehicle.mDoorsClosed;
        // The first of each name wins.
        if (table == nullptr || table->count(door->mId) != 0) continue;
        AnimationInfo info{BLString(name.c_str())};
        info.mSetIndex = set;
        info.mSequenceIndex = index;
        info.mSequenceType = model->GetSequenceType();
        (*table)[door->mId] = info;
        found = true;
      }
    }
    if (found) {
      EChildPart& part = *node->mValue;
      auto* shown = dynamic_cast<eng::ModelEntity*>(part.entity);
      const bool skeletal = entity->GetModel() != nullptr && entity->GetModel()->IsSkinned();
      part.animControl.Reset();
      part.animControl.Setup(shown, !skeletal, skeletal);
    }
  }
}

void EVehicle::ReloadChildren() {
  // The parts made again find their sliding doors' animations (SetUpSlidingDoorClips).
  CreateChildObjects();
  // The wheels, superstructures and the fire object follow the body.
  RefreshChildren();
  if (EFireObject* fire = GetFireObject()) fire->SetTransform(Point(mPosition), mRotation);
}

void EVehicle::ClearChildren() {
  RemovePartEntities();
  mDoorsOpening.clear();
  mDoorsClosing.clear();
  mDoorsClosed.clear();
}

// ------------------------------------------------------------------------------------------
// Approach points
// ------------------------------------------------------------------------------------------

float EVehicle::LocalBoxX(bool maximum) const {
  if (const auto* entity = dynamic_cast<const eng::ModelEntity*>(mEntity)) {
    if (const eng::Model* model = entity->GetModel()) {
      const eng::BoundingBox& bounds = model->GetBounds();
      if (bounds.min.x < bounds.max.x) return maximum ? bounds.max.x : bounds.min.x;
    }
  }
  // Without a model: the object's box measured along the vehicle's length.
  const eng::Vec3 axis = mRotation.Column(0);
  const eng::Vec3& lo = GetBoxMin();
  const eng::Vec3& hi = GetBoxMax();
  float best = maximum ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
  for (int corner = 0; corner < 8; ++corner) {
    const eng::Vec3 p{(corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y, (corner & 4) != 0 ? hi.z : lo.z};
    const float along = (p - mPosition).Dot(axis);
    best = maximum ? std::max(best, along) : std::min(best, along);
  }
  return best;
}

bool EVehicle::DoorApproachPoint(eng::Vec4& out, const Actor* other, int32_t doorUse, float extra) const {
  const bool gameObject = other != nullptr && IsGameObjectKind(other->GetKind());
  const eng::Vec3 otherPosition = other != nullptr ? Xyz(other->GetCenter()) : eng::Vec3{};
  const EPrototypeDoor* door = FindDoor(doorUse, gameObject ? &otherPosition : nullptr);
  if (door == nullptr) return false;
  const float d = (other != nullptr ? 1.1f * other->GetRadius2D() + 20.0f : 50.0f) + extra;
  // Sideways at the middle of the door part.
  float lateral = 0.0f;
  if (const auto* node = mDoorStates.Find(door->mId)) {
    if (const auto* entity = dynamic_cast<const eng::ModelEntity*>(node->mValue->entity)) {
      if (const eng::Model* model = entity->GetModel()) {
        const eng::BoundingBox& bounds = model->GetBounds();
        if (bounds.min.y < bounds.max.y) lateral = 0.5f * (bounds.min.y + bounds.max.y);
      }
    }
  }
  const eng::Vec3 local = door->mRotation * eng::Vec3{d, lateral, 0.0f} + Xyz(door->mPosition);
  eng::Vec3 point = OnGround(mRotation * local + mPosition);
  if (other != nullptr && other->GetKind() == AK_PERSON)
    GetSceneRouteFinder().FindFreePosition(static_cast<const EGenericObject*>(other), point, kFreeSearchRadius,
                                           kFreeSearchStep, kFreeSearchFlags);
  out = Point(point);
  return true;
}

eng::Vec4 EVehicle::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const {
  const eng::Vec3 forward = mRotation.Column(0);
  switch (actionType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
      int32_t use = kDoorPerson;
      float extra = 0.0f;
      if (actionType == 1) use = kDoorEquipment;
      if (actionType == 2 || actionType == 3 || actionType == 5) use = kDoorSpecial;
      if (actionType == 3) extra = 30.0f;
      bool found = DoorApproachPoint(out, other, use, extra);
      // Equipment comes from the person doors when the vehicle has no equipment door.
      if (!found && actionType == 1) found = DoorApproachPoint(out, other, kDoorPerson, 0.0f);
      if (!found) break;
      if (direction != nullptr) *direction = {0.0f, 1.0f, 0.0f, 0.0f};
      return out;
    }
    case 7: {
      const eng::Vec3 p = OnGround(mPosition + forward * (0.6f * LocalBoxX(true)));
      out = Point(p);
      if (direction != nullptr) {
        const eng::Vec3 from = other != nullptr ? Xyz(other->GetCenter()) : mPosition;
        const eng::Vec3 d = (p - from).Normalized();
        *direction = {d.x, d.y, d.z, 0.0f};
      }
      return out;
    }
    case 11: {
      const eng::Vec3 p = mPosition + forward * (0.6f * LocalBoxX(true));
      const eng::Vec3 centre = other != nullptr ? Xyz(other->GetCenter()) : p;
      eng::Vec3 d = centre - p;
      d = d.Length() > 0.0f ? d.Normalized() : eng::Vec3{1.0f, 0.0f, 0.0f};
      float s = GetRadius2D() + (other != nullptr ? other->GetRadius2D() : 0.0f);
      if (other != nullptr && other->GetKind() == AK_PERSON &&
          static_cast<const EGenericObject*>(other)->GetCarriedPersonID() > 0)
        s += 200.0f;
      eng::Vec3 point;
      if (d.x >= 0.0f) {
        point = p + d * s;
      } else {
        const eng::Vec3 side = mRotation.Column(1);
        point = p + side * (d.y >= 0.0f ? s : -s);
      }
      out = Point(OnGround(point));
      return out;
    }
    case 17: out = GetCenter(); return out;
    case 21: {
      const float back = other != nullptr ? other->GetRadius2D() + 100.0f : 100.0f;
      const eng::Vec3 p = mPosition + forward * LocalBoxX(false) - forward * back;
      out = Point(OnGround(p));
      if (direction != nullptr) *direction = {-forward.x, -forward.y, -forward.z, 0.0f};
      return out;
    }
    case 39: {
      // The hose tanker's free connector nearest to the object, pushed out along its axis.
      const auto* tanker = dynamic_cast<const EVehicleFunctionGTF*>(mFunction.get());
      if (tanker == nullptr || other == nullptr) break;
      const int index = tanker->GetNearestFreeConnector(other->GetCenter());
      const EGenericObject* connector = tanker->GetConnector(index);
      if (connector == nullptr) break;
      const eng::Vec3 axis = connector->mRotation.Column(0);
      const float push = connector->GetRadius2D() + other->GetRadius2D() + 10.0f;
      out = Point(connector->mPosition + axis * push);
      return out;
    }
    case 19: {
      // The turntable ladder's basket: the point is taken from the basket's rest position, where
      // the basket stands whenever a person can step in or out (lowered, the ladder turned home),
      // so a walk planned while the basket is still up ends at the basket once it has come down.
      const auto* ladder = dynamic_cast<const EVehicleFunctionDLK*>(mFunction.get());
      if (ladder == nullptr || ladder->GetPart(EVehicleFunctionDLK::kBasket) == nullptr) break;
      eng::Vec3 local = Xyz(ladder->mBasketRestPos) + kDoorsBasketStepOffset;
      // A point over the vehicle's own box is no place to stand: the walk would end wherever the
      // route finder frees it, too far from the basket to step in. The person then stands beside
      // the vehicle, level with the basket.
      eng::BoundingBox box;
      if (GetLocalBox(box) && local.x > box.min.x && local.x < box.max.x && local.y > box.min.y && local.y < box.max.y) {
        const float clearance = (other != nullptr ? other->GetRadius2D() : 0.0f) + kDoorsBasketSideClearance;
        local.x = ladder->mBasketRestPos.x;
        local.y = ladder->mBasketRestPos.y - std::min(ladder->mBasketRestPos.y - box.min.y + clearance, kDoorsBasketSideReach);
      }
      out = Point(mPosition + mRotation * local);
      return out;
    }
    // Type 16 (a point of its function module) is answered by its module; until it exists, the
    // object's own point serves.
    default: break;
  }
  return EGenericObject::GetApproachPoint(out, other, actionType, direction);
}
