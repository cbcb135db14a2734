/*
 * Supplies the radar with what it needs to know about the running game and carries its orders back
 * to the camera, the selection and the network. The Collect methods empty the caller's vector,
 * walk the live scene and copy plain facts into it, so the radar keeps no pointers to scene
 * objects; without a scene the vector stays empty. The list of freeplay event objects is shared
 * state, filled through the Track functions and turned into positions at each collection. Callers
 * reach all this through GetRadarWorld, which gives the default world unless SetRadarWorld has put
 * another in its place.
 */
#include "gui/hud/radar_world.h"

#include <cmath>
#include <memory>

#include "app/game_clock.h"
#include "audio/soundsystem.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/freeplay.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "gui/hud/radar.h"
#include "gui/hud/radar_events.h"
#include "input/devices.h"
#include "ui/manager.h"

namespace TRVInterface {

namespace {

RadarWorld gRadarDefaultWorld;
// Null means that the default world above is in use.
RadarWorld* gRadarWorld = nullptr;
// The freeplay events' objects by event number.
std::vector<std::pair<int32_t, int32_t>> gRadarEventObjects;

EScene* RadarScene() { return EScene::Get(); }

// Outside multiplayer the answer is false for every object, whatever player number it has.
bool RadarOtherPlayer(const EGenericObject& object) {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession() && object.GetPlayer() != game->GetLocalPlayer();
}

// The nearest point of the segment a-b to p.
void RadarNearestOnSegment(float ax, float ay, float bx, float by, float px, float py, float& x, float& y) {
  const float dx = bx - ax, dy = by - ay;
  const float length = dx * dx + dy * dy;
  // t is the place along the segment, 0 at a and 1 at b; length holds the squared length, so no
  // root is needed. A segment of zero length would divide by zero and takes t = 0, the point a.
  float t = length > 0.0f ? ((px - ax) * dx + (py - ay) * dy) / length : 0.0f;
  // Keeps the result on the segment: from (0,0) to (10,0) with p at (13,4), t is 130 / 100 = 1.3,
  // becomes 1 and gives (10,0).
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  x = ax + dx * t;
  y = ay + dy * t;
}

}  // namespace

void TrackRadarEventObject(int32_t eventNumber, int32_t objectId) {
  // Removing the old entry first leaves one object per event when an event is reported again. A
  // negative object id therefore only removes.
  UntrackRadarEventObject(eventNumber);
  if (objectId >= 0) gRadarEventObjects.emplace_back(eventNumber, objectId);
}

void UntrackRadarEventObject(int32_t eventNumber) {
  std::erase_if(gRadarEventObjects, [eventNumber](const auto& entry) { return entry.first == eventNumber; });
}

void ClearRadarEventObjects() { gRadarEventObjects.clear(); }

// Returns a copy in the order of tracking, so the list may change while a caller walks the result.
std::vector<int32_t> GetRadarEventObjects() {
  std::vector<int32_t> ids;
  ids.reserve(gRadarEventObjects.size());
  for (const auto& entry : gRadarEventObjects) ids.push_back(entry.second);
  return ids;
}

// The pointer is not owned: the world must outlive its use here, and null brings the default back.
void SetRadarWorld(RadarWorld* world) { gRadarWorld = world; }
RadarWorld& GetRadarWorld() { return gRadarWorld != nullptr ? *gRadarWorld : gRadarDefaultWorld; }

double RadarWorld::Now() const { return GetAppTime(); }

bool RadarWorld::IsMissionRunning() const {
  const Game* game = Game::Get();
  return game != nullptr && game->GetMission() != nullptr;
}

// The freeplay style alone is not enough; a mission must be loaded too.
bool RadarWorld::IsFreeplayRunning() const {
  const Game* game = Game::Get();
  return game != nullptr && game->GetMission() != nullptr && game->IsFreeplayStyle();
}

bool RadarWorld::IsMultiplayer() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

int RadarWorld::GetSessionKind() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetSessionKind() : 0;
}

int RadarWorld::GetLocalPlayer() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetLocalPlayer() : 0;
}

// The leading colons choose the global function. Without them the name would find this method,
// which would call itself without end.
int32_t RadarWorld::GetMissionCounter(const char* name) const { return ::GetMissionCounter(name); }

void RadarWorld::CollectVehicles(std::vector<RadarVehicleFacts>& out) {
  out.clear();
  EScene* scene = RadarScene();
  if (scene == nullptr) return;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(node->mValue);
    if (vehicle == nullptr) continue;
    RadarVehicleFacts facts;
    facts.x = vehicle->mPosition.x;
    facts.y = vehicle->mPosition.y;
    facts.type = vehicle->GetVehicleTypeCode();
    facts.hidden = vehicle->IsHidden();
    facts.wrecked = vehicle->IsWrecked();
    facts.burning = vehicle->IsBurning();
    facts.civil = vehicle->IsCivil();
    facts.otherPlayer = RadarOtherPlayer(*vehicle);
    out.push_back(facts);
  }
}

void RadarWorld::CollectPersons(std::vector<RadarPersonFacts>& out) {
  out.clear();
  EScene* scene = RadarScene();
  if (scene == nullptr) return;
  const Game* game = Game::Get();
  // Without a mission the loop still runs, but no person counts as a radar casualty.
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr) continue;
    RadarPersonFacts facts;
    facts.x = person->mPosition.x;
    facts.y = person->mPosition.y;
    facts.roleType = person->GetRoleType();
    // A person may have no role; the behaviour is then 0 and the zombie fact false.
    const PersonRoleInfo* role = person->GetRole();
    facts.behaviour = role != nullptr ? role->GetBehaviour() : 0;
    facts.injury = person->GetInjuryState();
    facts.hidden = person->IsHidden();
    facts.visible = !facts.hidden;
    facts.radarCasualty = mission != nullptr && mission->IsRadarCasualty(person);
    facts.contaminated = person->IsContaminated();
    facts.drowning = person->IsDrowning();
    // Kept apart from the hidden fact above: this one reads the object's flag, that one the answer
    // of IsHidden.
    facts.hiddenFlag = person->HasFlag(OF_HIDDEN);
    facts.topFlag = person->HasFlag(OF_BLOCKED);
    // An id of 0 or below means attached to nothing, whereas the vehicle id further down counts
    // from 0.
    facts.held = person->mAttachedToID > 0;
    facts.rescueDog = person->IsRescueDog();
    facts.zombie = role != nullptr && role->IsZombie();
    // True as soon as the marker is wanted, even if it does not exist yet.
    facts.escapeMarker = person->mEscapeMarker != nullptr || person->mWantEscapeMarker;
    facts.otherPlayer = RadarOtherPlayer(*person);
    if (person->GetVehicleId() >= 0) {
      const auto* vehicle = dynamic_cast<const EGenericObject*>(scene->FindVehicle(person->GetVehicleId()));
      // Someone inside a vehicle gets the vehicle's position only if that vehicle is visible and
      // civil; in other cases the vehicle fields keep their defaults. The person's own x and y are
      // set either way.
      if (vehicle != nullptr && !vehicle->IsHidden() && vehicle->IsCivil()) {
        facts.inVisibleCivilVehicle = true;
        facts.vehicleX = vehicle->mPosition.x;
        facts.vehicleY = vehicle->mPosition.y;
      }
    }
    out.push_back(facts);
  }
}

void RadarWorld::CollectObjects(std::vector<RadarObjectFacts>& out) {
  out.clear();
  EScene* scene = RadarScene();
  if (scene == nullptr) return;
  int count = 0;
  // The walk stops after kMaxObjects entries, which bounds the cost of a refresh in a crowded
  // scene; objects further down the list are then not reported.
  for (auto* node = scene->mObjects.First(); node != nullptr && count < kMaxObjects;
       node = scene->mObjects.Next(node), ++count) {
    const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
    if (object == nullptr) break;
    RadarObjectFacts facts;
    facts.x = object->mPosition.x;
    facts.y = object->mPosition.y;
    facts.visible = !object->IsHidden();
    facts.burning = object->IsBurning();
    facts.usable = object->HasFlag(OF_USABLE);
    facts.useLink = object->mUseTargetID > 0;
    facts.pullable = object->HasFlag(OF_PULLABLE);
    facts.recoverable = object->HasFlag(OF_RECOVERABLE);
    facts.bulldozable = object->HasFlag(OF_BULLDOZABLE);
    out.push_back(facts);
  }
}

void RadarWorld::CollectEventObjects(std::vector<eng::Vec3>& out) {
  out.clear();
  EScene* scene = RadarScene();
  if (scene == nullptr) return;
  for (const int32_t id : GetRadarEventObjects()) {
    // The ids are looked up anew each time, so an object that has left the scene is skipped
    // instead of being reached through a stale pointer. Its entry stays in the list until the
    // event is untracked.
    const EGenericObject* object = scene->FindGenericObject(id);
    if (object != nullptr) out.push_back(eng::Vec3{object->mPosition.x, object->mPosition.y, object->mPosition.z});
  }
}

// Only a running freeplay has a controller to ask; in other games the result is empty.
void RadarWorld::CollectRailwayObjects(std::vector<eng::Vec3>& out) {
  out.clear();
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  std::vector<EGenericObject*> objects;
  controller->CollectRailwayObjects(objects);
  for (const EGenericObject* object : objects)
    out.push_back(eng::Vec3{object->mPosition.x, object->mPosition.y, object->mPosition.z});
}

int RadarWorld::GetFirstSelectedVehicleType() const {
  const EScene* scene = RadarScene();
  if (scene == nullptr) return 0;
  const auto* head = scene->GetSelection().GetHead();
  const EGenericObject* first = head != nullptr ? head->mValue : nullptr;
  // Only the head of the selection counts. An empty selection, or one that starts with something
  // other than a vehicle, gives 0 even if vehicles follow.
  return first != nullptr && first->GetKind() == AK_VEHICLE ? first->GetVehicleTypeCode() : 0;
}

void RadarWorld::CollectWaitingPoints(int kind, std::vector<eng::Vec3>& out) {
  out.clear();
  EScene* scene = RadarScene();
  if (scene == nullptr) return;
  for (auto* node = scene->mWaitingPoints.First(); node != nullptr; node = scene->mWaitingPoints.Next(node)) {
    const auto* point = dynamic_cast<const WaitingPoint*>(node->mValue);
    // Inactive points are left out, as are points of another type than the one asked for.
    if (point != nullptr && point->mType == kind && point->mActive)
      out.push_back(eng::Vec3{point->mPosition.x, point->mPosition.y, point->mPosition.z});
  }
}

// On false both outputs are left as they were, so the caller must test the answer before using
// them.
bool RadarWorld::GetCameraView(eng::Vec3& lookAt, float& headingDegrees) const {
  const EScene* scene = RadarScene();
  if (scene == nullptr || scene->mCamera == nullptr) return false;
  const eng::Vec4 point = scene->mCamera->GetLookAtPoint();
  lookAt = eng::Vec3{point.x, point.y, point.z};
  headingDegrees = scene->mCamera->GetOrientation().x;
  return true;
}

bool RadarWorld::IsInCameraArea(float x, float y) const {
  const EScene* scene = RadarScene();
  if (scene == nullptr) return false;
  const Polygon& area = scene->mMapOuterBoundaries;
  // Fewer than three points enclose nothing; the map then has no limit and every position is
  // accepted.
  return area.GetPointCount() < 3 || area.Contains(x, y);
}

// Moves the point to the nearest place on the outline. This also happens to a point inside: in a
// square from 0 to 10, (5,1) becomes (5,0), so IsInCameraArea has to be asked first. On false x
// and y are unchanged.
bool RadarWorld::ClampToCameraArea(float& x, float& y) const {
  const EScene* scene = RadarScene();
  if (scene == nullptr) return false;
  const Polygon& area = scene->mMapOuterBoundaries;
  const int count = area.GetPointCount();
  if (count < 3) return false;
  // A best of -1 means that no edge has been measured yet, since a real distance is never
  // negative.
  float bestX = x, bestY = y, best = -1.0f;
  for (int i = 0; i < count; ++i) {
    const PolygonPoint* a = area.GetPoint(i);
    // The remainder closes the outline: with four points, the last edge runs from point 3 back to
    // point 0.
    const PolygonPoint* b = area.GetPoint((i + 1) % count);
    if (a == nullptr || b == nullptr) continue;
    float px = 0.0f, py = 0.0f;
    RadarNearestOnSegment(a->x, a->y, b->x, b->y, x, y, px, py);
    const float distance = std::hypot(px - x, py - y);
    // The strict comparison keeps the earlier edge when two are equally near.
    if (best < 0.0f || distance < best) {
      best = distance;
      bestX = px;
      bestY = py;
    }
  }
  // Reached with -1 only if no edge had both its points.
  if (best < 0.0f) return false;
  x = bestX;
  y = bestY;
  return true;
}

void RadarWorld::MoveCameraTo(float x, float y) {
  EScene* scene = RadarScene();
  if (scene == nullptr || scene->mCamera == nullptr) return;
  // Height and viewing direction stay: the look-at point moves at its present height.
  const eng::Vec4 current = scene->mCamera->GetLookAtPoint();
  // Only x and y come from the map, which knows no height.
  scene->mCamera->SetLookAtPoint(eng::Vec3{x, y, current.z});
  if (Game* game = Game::Get()) game->UpdateCameraAndMouse(0.0f, true);
}

bool RadarWorld::GetCameraPose(eng::Vec3& position, eng::Vec3& lookAt) const {
  const EScene* scene = RadarScene();
  if (scene == nullptr || scene->mCamera == nullptr) return false;
  position = scene->mCamera->GetPositionRef();
  const eng::Vec4 point = scene->mCamera->GetLookAtPoint();
  lookAt = eng::Vec3{point.x, point.y, point.z};
  return true;
}

// Stores no up vector: the camera's angles follow from the two points alone.
void RadarWorld::QueueCameraMove(const eng::Vec3& position, const eng::Vec3& lookAt) {
  EScene* scene = RadarScene();
  if (scene == nullptr) return;
  // Moves still waiting are dropped first, so the camera goes straight to the new place instead of
  // finishing them before it.
  scene->ClearCameraMoves();
  // The direction runs from the camera to the point looked at; the reverse difference would turn
  // the camera away from it.
  const eng::Vec3 angles = eng::MatrixToEuler(eng::LookAtRotation(lookAt - position));
  scene->AddCameraMove(eng::Vec4{position.x, position.y, position.z, 1.0f}, eng::Vec4{angles.x, angles.y, angles.z, 0.0f},
                       1.0f, true, false);
}

bool RadarWorld::GetCursor(float& x, float& y) const {
  const UIManager* manager = UIManager::Get();
  if (manager == nullptr) return false;
  manager->GetMousePosition(x, y);
  return true;
}

bool RadarWorld::IsCtrlDown() const {
  const SceneApplication& application = GetSceneApplication();
  return application.IsKeyDown(kKeyLCtrl) || application.IsKeyDown(kKeyRCtrl);
}

void RadarWorld::OrderTo(float x, float y) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  // The map gives no height, so the ground supplies it. Where the ground height is not finite, 0
  // is used, which keeps such a value out of the command.
  const float z = Game::GetGroundHeight(x, y);
  game->IssueCommandAtPosition(eng::Vec4{x, y, std::isfinite(z) ? z : 0.0f, 1.0f});
}

// The event carries no player number, and ownership passes to the game's queue. Without a game
// nothing is sent.
void RadarWorld::QueueReportPing(float x, float y) {
  if (Game* game = Game::Get()) game->QueueNetEventSecondary(std::make_unique<MPReportRadarPingEvent>(x, y));
}

// Here the player goes along, so that the client who made the ping can recognise it and leave it
// out.
void RadarWorld::QueueAddPing(int player, float x, float y) {
  if (Game* game = Game::Get()) game->QueueNetEvent(std::make_unique<MPAddRadarPingEvent>(player, x, y));
}

// Without a sound system the ping is simply silent.
void RadarWorld::PlayPingSound() {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->PlayLocalSample2D(BLWString(Radar::kPingSound).GetText(), false);
}

}  // namespace TRVInterface
