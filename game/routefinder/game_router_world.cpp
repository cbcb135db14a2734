/*
 * Answers questions about actors by looking them up in the running scene on each call and copying
 * what is needed into small fact records. An unknown identifier, a missing scene or an actor of
 * another type ends a query early and leaves the rest of the record at its defaults. Collision
 * facts are gathered by free functions from the object's prototype, its model children and, for an
 * enterable house, its walls and doors. Area, street and map boundary answers point into mutable
 * lists held by the world object, so asking again for the same one rewrites what the earlier
 * answer points to.
 */
#include "game/routefinder/game_router_world.h"

#include <cmath>

#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/street.h"
#include "game/actors/virtual_object.h"
#include "game/missions/mission.h"
#include "game/objects/child_part.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/vehicle.h"
#include "physics/physics_object.h"

namespace {

// The value -1 means no actor and is turned away without a search. The result is a plain Actor, so
// GetAreaFacts and GetStreetFacts narrow it with Actor::AsKind before they use it.
Actor* FindActor(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindActor(id) : nullptr;
}

// Follows the same rules as FindActor but yields a game object, with its pose, prototype and
// physics state. Null covers both a missing scene and an unknown identifier, so callers need a
// single test.
EGenericObject* FindRouterObject(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// The model bounds of an engine entity in model space; false without a model entity.
bool EntityBounds(const eng::Entity* entity, eng::Vec3& min, eng::Vec3& max) {
  // A dynamic_cast of a null pointer gives null, so a missing entity takes the same exit as one of
  // another type. On that exit min and max keep the values the caller had in them.
  const auto* model = dynamic_cast<const eng::ModelEntity*>(entity);
  if (model == nullptr || model->GetModel() == nullptr) return false;
  const eng::BoundingBox& box = model->GetModel()->GetBounds();
  min = box.min;
  max = box.max;
  return true;
}

// A model child brings shapes when its model is no particle effect and has physics geometry, it
// is not made as an object of its own and (unless the owner is an enterable house) asks for a
// collision box.
bool ChildBringsShapes(const PrototypeChild& child, bool openHouse) {
  const Prototype* model = child.mPrototype;
  // The null test comes first because the other two read the model. BuildRouterPhysicsFacts relies
  // on it as well: it dereferences child->mPrototype with no test of its own once this function
  // has said yes.
  if (model == nullptr || model->mIsParticle || !model->HasPhysicsGeometry()) return false;
  return !child.mInstantiate && (openHouse || child.mWithCollisionBox);
}

// A wall or door of an enterable house: its placement in the house's frame, its model's geoms, or
// the bounds of its part's entity.
RouterPhysicsFacts::HousePart MakeHousePart(const PrototypeChild& child, const BLMapTree<int32_t, EChildPart*>& parts) {
  RouterPhysicsFacts::HousePart part;
  part.position = Xyz(child.mPosition);
  part.rotation = child.mRotation;
  // A part whose model has no physics geometry keeps an empty geom list, and only the entity
  // bounds below can then describe its size.
  if (child.mPrototype != nullptr && child.mPrototype->HasPhysicsGeometry())
    AppendRouterGeoms(child.mPrototype->mPhysicsObject, part.geoms, part.routerCollisionsOff);
  // The live part is found by the child's identifier, not by its place in the list. When no part
  // is found, hasEntity and the bounds stay at their defaults, while the placement and geoms are
  // still valid.
  if (const auto* node = parts.Find(child.mId); node != nullptr && node->mValue != nullptr)
    part.hasEntity = EntityBounds(node->mValue->entity, part.boundsMin, part.boundsMax);
  return part;
}

// Each point of the polygon (none without one), in order.
template <class Each>
void ForEachPoint(const Polygon* polygon, Each each) {
  if (polygon == nullptr) return;
  for (const auto* node = polygon->mPoints.GetHead(); node != nullptr; node = node->GetNext()) each(*node->mValue);
}

// Appends the walls first and then the doors. Entries that are null or have no prototype are
// skipped, so an index into houseParts does not match an index into the prototype's lists.
void AddOpenHouseParts(const EOpenHouse& house, RouterPhysicsFacts& facts) {
  const HousePrototype* prototype = house.GetHousePrototype();
  if (prototype == nullptr) return;
  for (const PrototypeChild* wall : prototype->mWalls) {
    if (wall == nullptr || wall->mPrototype == nullptr) continue;
    facts.houseParts.push_back(MakeHousePart(*wall, house.mWallParts));
  }
  for (const PrototypeChild* door : prototype->mDoors) {
    if (door == nullptr || door->mPrototype == nullptr) continue;
    RouterPhysicsFacts::HousePart part = MakeHousePart(*door, house.mDoorParts);
    part.door = true;
    // The door state is read from the live house at the moment of the call. The facts are a
    // snapshot and do not follow a door that opens or closes later.
    part.open = house.IsDoorOpen(door->mId);
    facts.houseParts.push_back(std::move(part));
  }
}

}  // namespace

// Both lists are appended to and not cleared, so a caller that wants the geoms of a single model
// has to pass empty lists.
void AppendRouterGeoms(const PhysicsObject& physics, std::vector<RouterGeom>& geoms, std::vector<int32_t>& off) {
  const eng::Vec3 modelOffset = Xyz(physics.modelTranslation);
  for (size_t b = 0; b < physics.bodies.size(); ++b) {
    if (!physics.bodies[b]) continue;
    const PhysicsBody& body = *physics.bodies[b];
    for (size_t g = 0; g < body.geoms.size(); ++g) {
      if (!body.geoms[g]) continue;
      const PhysicsGeom& geom = *body.geoms[g];
      RouterGeom out;
      // Body and geom keep their indices in the physics object, with null slots counted. If body 0
      // is null, the first geom of the next body is reported as body 1, geom 0.
      out.body = static_cast<int32_t>(b);
      out.geom = static_cast<int32_t>(g);
      out.geomClass = geom.geomClass;
      // Only a box has three extents. Other classes store radius in x, length in y and zero in z,
      // so a reader must look at geomClass before it interprets the dimensions.
      out.dimensions = geom.geomClass == kPhysicsGeomBox ? Xyz(geom.size) : eng::Vec3{geom.radius, geom.length, 0.0f};
      // The model offset is a pure translation: it is added to the geom's position and leaves its
      // rotation as stored.
      out.position = modelOffset + Xyz(geom.position);
      out.rotation = geom.rotation;
      geoms.push_back(out);
    }
  }
  // Only marks that are set to false are reported. A geom without a mark does not appear in the
  // list, and neither does one marked true.
  for (const auto& [key, obstacle] : physics.obstacleMarks)
    if (!obstacle) off.push_back(key);
}

RouterPhysicsFacts BuildRouterPhysicsFacts(const EGenericObject& object) {
  RouterPhysicsFacts facts;
  const Prototype* prototype = object.GetPrototype();
  // Without a prototype the facts stay empty altogether; even the entity bounds further down are
  // not read.
  if (prototype == nullptr) return facts;
  facts.collision = prototype->mCollision;
  AppendRouterGeoms(prototype->mPhysicsObject, facts.geoms, facts.routerCollisionsOff);
  // The kind is compared before the cast, so house stays null for other objects. The pointer then
  // decides two things: whether children need the collision box mark, and whether walls and doors
  // are added.
  const auto* house = object.GetKind() == AK_OPEN_HOUSE ? dynamic_cast<const EOpenHouse*>(&object) : nullptr;
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child == nullptr || !ChildBringsShapes(*child, house != nullptr)) continue;
    RouterPhysicsFacts::Child placed;
    placed.position = Xyz(child->mPosition);
    placed.rotation = child->mRotation;
    // A child's geoms go into a list of its own, still in the child's frame. Whoever builds the
    // shapes has to apply placed.position and placed.rotation to them.
    AppendRouterGeoms(child->mPrototype->mPhysicsObject, placed.geoms, placed.routerCollisionsOff);
    facts.children.push_back(std::move(placed));
  }
  if (house != nullptr) AddOpenHouseParts(*house, facts);
  facts.hasEntity = EntityBounds(object.mEntity, facts.boundsMin, facts.boundsMax);
  if (const PrototypeContainerVolume* volume = prototype->mContainerVolume.get()) {
    facts.hasContainerVolume = true;
    facts.containerPosition = volume->mCenter;
    facts.containerExtents = volume->mExtents;
    facts.containerRotation = volume->mRotation;
  }
  return facts;
}

// ---------------------------------------------------------------------------------------------
// The session

bool GameRouterWorld::GameExists() const { return GetSceneGameSession().Exists(); }

bool GameRouterWorld::EditorExists() const { return GetSceneEditor().Exists(); }

// Counts whole ticks by dividing game time by the tick length and dropping the fraction: a time of
// 10.1 with ticks of 0.25 gives 40. Without a session the answer is 0.
uint32_t GameRouterWorld::GetTickCount() const {
  const SceneGameSession& session = GetSceneGameSession();
  if (!session.Exists()) return 0;
  const float tick = session.GetTickLength();
  const float time = session.GetGameTime();
  // The tests guard the division and the conversion. A zero tick length would divide by zero, and
  // converting a negative or infinite float to an unsigned integer is undefined.
  return tick > 0.0f && time > 0.0f && std::isfinite(time / tick) ? static_cast<uint32_t>(time / tick) : 0u;
}

bool GameRouterWorld::GetMissionSideFlag() const {
  const SceneGameSession& session = GetSceneGameSession();
  EMission* mission = session.Exists() ? session.GetMission() : nullptr;
  return mission != nullptr && mission->IsRouterFlagSet();
}

// ---------------------------------------------------------------------------------------------
// Any actor

uint32_t GameRouterWorld::GetActorKind(int32_t id) const {
  const Actor* actor = FindActor(id);
  return actor != nullptr ? actor->GetKind() : 0u;
}

BLString GameRouterWorld::GetActorName(int32_t id) const {
  const Actor* actor = FindActor(id);
  return actor != nullptr ? actor->GetName() : BLString();
}

// On false, position and rotation are left as the caller passed them, so the result has to be
// tested before they are used.
bool GameRouterWorld::GetPose(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const {
  const EGenericObject* object = FindRouterObject(id);
  if (object == nullptr) return false;
  position = object->mPosition;
  rotation = object->mRotation;
  return true;
}

int GameRouterWorld::GetTerrainColumn(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  return object != nullptr ? object->GetTerrainClass() : 0;
}

// States 1 and 2 map to themselves and every other state to 3. An unknown object answers 1, the
// stage that selects the first terrain class in GetPrototypeTerrainClass.
int GameRouterWorld::GetModelStage(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  if (object == nullptr || object->mObjectState == 1) return 1;
  return object->mObjectState == 2 ? 2 : 3;
}

const TerrainClass* GameRouterWorld::GetPrototypeTerrainClass(int32_t id, int stage) const {
  const EGenericObject* object = FindRouterObject(id);
  const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
  if (prototype == nullptr) return nullptr;
  // The stage counts from 1 and the array from 0: stage 1 reads entry 0, stage 2 entry 1, and any
  // other value entry 2, so the index cannot leave the three entries.
  return prototype->mStateTerrainClasses[stage == 1 ? 0 : (stage == 2 ? 1 : 2)].Get();
}

const TerrainClass* GameRouterWorld::FindTerrainClass(const char* name) const {
  const TerrainClassRegistry* registry = TerrainClassRegistry::Get();
  return registry != nullptr && name != nullptr ? registry->Find(name) : nullptr;
}

// This is not the opposite of IsAtRest. An object in physics mode that is resting answers true to
// both.
bool GameRouterWorld::IsUnderPhysics(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  return object != nullptr && (object->mPhysicsMode || !object->mPhysicsResting);
}

// An unknown object counts as at rest, in step with IsUnderPhysics, which answers false for it.
bool GameRouterWorld::IsAtRest(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  return object == nullptr || object->mPhysicsResting;
}

float GameRouterWorld::GetGroundHeight(const eng::Vec3& point) const {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetGroundHeight(point) : 0.0f;
}

float GameRouterWorld::GetTerrainHeight(float x, float y) const {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetTerrainHeight(x, y) : 0.0f;
}

void GameRouterWorld::PlaceOnGround(int32_t id, eng::Vec3& position, eng::Mat3& rotation) const {
  // PlaceCandidate is handed the caller's own position and rotation. For an unknown object both
  // stay as they were.
  if (EGenericObject* object = FindRouterObject(id)) object->PlaceCandidate(position, rotation);
}

RouterObjectFacts GameRouterWorld::GetObjectFacts(int32_t id) const {
  RouterObjectFacts facts;
  const EGenericObject* object = FindRouterObject(id);
  if (object == nullptr) return facts;
  facts.objectFlags = object->GetFlags();
  const Prototype* prototype = object->GetPrototype();
  if (prototype != nullptr) {
    facts.prototypeFlags = prototype->mFlags;
    const BLString& normal = prototype->mStateTerrainClasses[0].GetName();
    // The three burn states are compared by class name, not by pointer. Two comparisons with the
    // first name are enough, since equality with it makes the other two equal to each other.
    facts.stageClassesEqual = normal == prototype->mStateTerrainClasses[1].GetName() &&
                              normal == prototype->mStateTerrainClasses[2].GetName();
  }
  facts.hasFireObjects = object->HasFireObjects();
  facts.hydrant = object->mIsHydrant;
  facts.barrierTape = object->mIsBarrierTape;
  facts.jumpPad = object->mIsJumpPad;
  return facts;
}

// Only an enterable house is looked for, in spite of the general name. The -1 for no result is the
// same value the lookups above refuse, so it can be passed on to them without a test.
int32_t GameRouterWorld::FindObjectBelow(const eng::Vec3& point, bool far) const {
  const EGenericObject* below = EGenericObject::FindOpenHouseBelow(point, far);
  return below != nullptr ? below->GetId() : -1;
}

// ---------------------------------------------------------------------------------------------
// Persons, areas and streets

// Civilians and animals that are not injured, carried (in a container), drowning, lying (a
// ragdoll) or in civilian behaviour 2: a unit coming their way startles them aside.
static bool CanBeStartled(const EPerson& person) {
  const int role = person.GetRoleType();
  return (role == PRT_CIVILIAN || role == PRT_ANIMAL) && person.GetInjuryState() == 0 && !person.IsInContainer() &&
         !person.IsDrowning() && !person.IsRagdoll() && !person.IsCivilianBehaviour2();
}

// A person is jumping while its action is a jump: leaving a house by the jump pad, or a jump of
// its own.
static bool IsJumping(const EPerson& person) {
  // The actions are matched by name, so these strings must stay the same as the names the actions
  // go by.
  for (const char* jump : {"EActionLeaveHouseByJumppad", "EActionJumpOnPad", "EActionJump"})
    if (person.IsCurrentAction(jump)) return true;
  return false;
}

RouterPersonFacts GameRouterWorld::GetPersonFacts(int32_t id) const {
  RouterPersonFacts facts;
  const EGenericObject* object = FindRouterObject(id);
  if (object == nullptr) return facts;
  // This is filled before the cast to a person, so an object that is no person still reports its
  // companion while the other fields keep their defaults.
  facts.companionId = object->mCompanionID;
  const auto* person = dynamic_cast<const EPerson*>(object);
  if (person == nullptr) return facts;
  facts.roleType = person->GetRoleType();
  if (const PersonRoleInfo* role = person->GetRole(); role != nullptr) facts.behaviour = role->GetBehaviour();
  facts.linked = person->IsLinked();
  facts.drowning = person->IsDrowning();
  facts.diver = person->IsDiver();
  if (const EGenericObject* house = person->GetOpenHouse(); house != nullptr) facts.openHouseId = house->mID;
  // What the path-following step asks: who can be startled aside and whom the person follows.
  facts.canBeStartled = CanBeStartled(*person);
  facts.leaderId = person->mFollowLeaderId;
  // The collision queries: the carried person passes through its carrier, a jumping person
  // through the jump pad, and a person that can bark walks beside its handler.
  facts.carriedId = person->GetCarriedPersonID();
  // Despite the name, the value is only ever 0 or 1 here; it tells whether a jump is running, not
  // how many there were.
  facts.jumpCounter = IsJumping(*person) ? 1 : 0;
  facts.companion = person->HasAnimation("bark");
  return facts;
}

// The cast handles an unknown identifier and an object that is no vehicle alike: both give null
// and default facts. The height test for airborne runs only for helicopters, so a car on a high
// bridge is not reported as in the air.
RouterVehicleFacts GameRouterWorld::GetVehicleFacts(int32_t id) const {
  RouterVehicleFacts facts;
  const auto* vehicle = dynamic_cast<const EVehicle*>(FindRouterObject(id));
  if (vehicle == nullptr) return facts;
  facts.vehicleType = vehicle->GetFunctionType();
  facts.moduleType = vehicle->GetVehicleModuleNumber();
  facts.helicopter = vehicle->IsHelicopter();
  // A helicopter counts as in the air more than 15 above the ground under it.
  facts.airborne = facts.helicopter && vehicle->mPosition.z - GetGroundHeight(vehicle->mPosition) > 15.0f;
  facts.destroyed = vehicle->IsWrecked();
  return facts;
}

RouterAreaFacts GameRouterWorld::GetAreaFacts(int32_t id) const {
  RouterAreaFacts facts;
  const auto* area = dynamic_cast<const VirtualObject*>(Actor::AsKind(FindActor(id), AK_VIRTUAL_OBJECT));
  if (area == nullptr) return facts;
  // Areas and streets share this map, keyed by actor identifier. Inserting another actor's entry
  // does not move existing lists in a std::map, so spans handed out for other actors stay valid.
  std::vector<eng::Vec3>& points = mPoints[id];
  points.clear();
  ForEachPoint(area->GetPolygon(), [&](const PolygonPoint& point) { points.push_back(point.Position()); });
  // The span is taken only after the list is complete, because push_back may move the storage
  // while it grows.
  facts.points = points;
  facts.height = area->GetHeight();
  facts.terrainClass = &area->GetTerrainClass();
  facts.name = area->GetName();
  return facts;
}

RouterStreetFacts GameRouterWorld::GetStreetFacts(int32_t id) const {
  RouterStreetFacts facts;
  const auto* street = dynamic_cast<const Street*>(Actor::AsKind(FindActor(id), AK_STREET));
  if (street == nullptr) return facts;
  std::vector<eng::Vec3>& points = mPoints[id];
  std::vector<float>& offsets = mLaneOffsets[id];
  points.clear();
  offsets.clear();
  // Both lists get exactly one entry per point, so laneOffsets[i] belongs to points[i]. A point
  // with no stored half width must therefore still push a 0, or all later offsets would shift.
  ForEachPoint(street->GetPolygon(), [&](const PolygonPoint& point) {
    points.push_back(point.Position());
    const auto stored = street->mHalfWidths.find(point.mPointID);
    offsets.push_back(stored != street->mHalfWidths.end() ? stored->second : 0.0f);
  });
  facts.points = points;
  facts.laneOffsets = offsets;
  facts.type = street->GetStreetType();
  facts.terrainClass = street->GetTerrainClass();
  return facts;
}

// The identifiers are appended; what the caller already has in the list stays there.
void GameRouterWorld::GetStreetIds(std::vector<int32_t>& out) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mStreets.First(); node != nullptr; node = scene->mStreets.Next(node)) out.push_back(node->mKey);
}

// ---------------------------------------------------------------------------------------------
// Collision environment

RouterPhysicsFacts GameRouterWorld::GetPhysicsFacts(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  return object != nullptr ? BuildRouterPhysicsFacts(*object) : RouterPhysicsFacts{};
}

bool GameRouterWorld::IsInWaterArea(const eng::Vec3& point) const {
  EScene* scene = EScene::Get();
  return scene != nullptr && scene->mGrid.IsInVirtualObjectArea(point.x, point.y, point.z, true);
}

float GameRouterWorld::GetRadius2D(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  return object != nullptr ? object->GetRadius2D() : 0.0f;
}

float GameRouterWorld::GetBoundsHeight(int32_t id) const {
  const EGenericObject* object = FindRouterObject(id);
  return object != nullptr ? object->GetBoxMax().z - object->GetBoxMin().z : 0.0f;
}

// The returned span points into mBoundary and holds until the next call, which clears that list
// before anything else.
std::span<const eng::Vec3> GameRouterWorld::GetMapBoundary() const {
  mBoundary.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return {};
  // Fewer than three points enclose no area, so an inner boundary of two points is ignored and the
  // outer one is used.
  const Polygon& boundary =
      scene->mMapInnerBoundaries.GetPointCount() >= 3 ? scene->mMapInnerBoundaries : scene->mMapOuterBoundaries;
  ForEachPoint(&boundary, [&](const PolygonPoint& point) { mBoundary.push_back(point.Position()); });
  return mBoundary;
}
