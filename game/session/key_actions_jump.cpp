// The session's camera jumps ("JumpToSquad", "JumpToIdleSquad", "Entry"), the camera zoom the
// camera control calls, and the unit keys "ToggleBL" and "SendHome".
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/pathcheck.h"
#include "game/actions/action_list.h"
#include "game/actors/entry_exit_point.h"
#include "game/missions/mission.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"

namespace {

// The point where the camera's forward axis meets the level ground at height `groundZ` (the
// middle of the view); its look-at point when it does not look down.
eng::Vec3 KeyJumpLookPoint(const ESceneCamera& camera, float groundZ) {
  const eng::Vec3 origin = camera.GetPositionRef();
  const eng::Vec3 forward = camera.GetRotationMatrix().Column(0);
  if (forward.z > -1e-3f) {
    const eng::Vec4 look = camera.GetLookAtPoint();
    return eng::Vec3{look.x, look.y, groundZ};
  }
  eng::Vec3 point = origin + forward * ((origin.z - groundZ) / -forward.z);
  point.z = groundZ;
  return point;
}

// The helicopter view of a target on the ground: heading kept, the standard pitch, the horizontal
// offset from the look point cut to a share, kHeliJumpHeight above the target's ground.
void KeyJumpHeliView(const ESceneCamera& camera, const eng::Vec3& target, eng::Vec3& position, eng::Vec3& angles) {
  const eng::Vec3 look = KeyJumpLookPoint(camera, target.z);
  const eng::Vec3 from = camera.GetPositionRef();
  const float share = Game::kHeliJumpOffsetShare;
  position = eng::Vec3{target.x + (from.x - look.x) * share, target.y + (from.y - look.y) * share,
                       target.z + Game::kHeliJumpHeight};
  angles = eng::Vec3{camera.GetOrientation().x, Game::kJumpStandardPitch, camera.GetOrientation().z};
}

bool KeyJumpIsOwnCandidate(const EScene& scene, const EGenericObject& object, bool idle) {
  return object.IsLocalPlayerUnit() && !EGenericObject::IsObjectHidden(object) &&
         scene.IsActorInsideMapBoundary(&object) && (!idle || !object.HasActions());
}

// The first own unit after `afterId` in the registry (identifier order), or null.
EGenericObject* KeyJumpFirstAfter(const EScene& scene, const ActorRegistry& registry, int32_t afterId, bool idle) {
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    if (node->mKey <= afterId) continue;
    EGenericObject* object = AsGameObject(node->mValue);
    if (object != nullptr && KeyJumpIsOwnCandidate(scene, *object, idle)) return object;
  }
  return nullptr;
}

// Whether a pending order's vehicle type fits the entry point.
bool KeyJumpOrderFits(const EntryExitPoint& entry, int32_t type) {
  switch (entry.mMedium) {
    case EntryExitPoint::kMediumLand:
      if (entry.mVehicleType == EntryExitPoint::kAllSquadVehicles)
        return type != 10 && type != 16 && type != 22 && type != 102 && type != 301;
      return static_cast<uint32_t>(type) == entry.mVehicleType;
    case EntryExitPoint::kMediumSea:
      return type == 10;
    case EntryExitPoint::kMediumAir:
      return type == 16 || type == 22 || type == 102 || type == 301;
    default:
      return false;
  }
}

bool KeyJumpVehicleFits(const EntryExitPoint& entry, const EGenericObject& vehicle) {
  if (vehicle.IsCivil()) return false;
  const auto* unit = static_cast<const EVehicle*>(&vehicle);
  const bool heli = unit->IsHelicopter();
  const int type = vehicle.GetVehicleTypeCode();
  const bool boat = type == 10 || type == 12;
  if (heli != (entry.mMedium == EntryExitPoint::kMediumAir)) return false;
  if (boat && entry.mMedium == EntryExitPoint::kMediumLand) return false;
  if (!boat && entry.mMedium == EntryExitPoint::kMediumSea) return false;
  if (entry.mMedium == EntryExitPoint::kMediumLand && entry.mVehicleType != EntryExitPoint::kAllSquadVehicles &&
      static_cast<uint32_t>(type) != entry.mVehicleType)
    return false;
  return true;
}

int32_t KeyJumpOrderType(const BLWString& prototype);

}  // namespace

bool Game::JumpToNextUnit(int32_t unitId) {
  // --- Key actions ---
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return false;
  const bool idle = GetKeyActionState().jumpToIdleSquadHeld && !GetKeyActionState().jumpToSquadHeld;
  EGenericObject* target = nullptr;
  if (unitId >= 0) {
    target = scene->FindGenericObject(unitId);
  } else {
    const Actor* last = mLastJumpUnit >= 0 ? scene->FindActor(mLastJumpUnit) : nullptr;
    const bool lastVehicle = last != nullptr && last->GetKind() == AK_VEHICLE;
    const bool lastPerson = last != nullptr && last->GetKind() == AK_PERSON;
    if (last == nullptr || lastVehicle)
      target = KeyJumpFirstAfter(*scene, scene->mVehicles, lastVehicle ? mLastJumpUnit : -1, idle);
    if (target == nullptr)
      target = KeyJumpFirstAfter(*scene, scene->mPersons, lastPerson ? mLastJumpUnit : -1, idle);
  }
  if (target == nullptr) {
    mLastJumpUnit = -1;
    return false;
  }
  ESceneCamera& camera = *scene->mCamera;
  const eng::Vec3 at{target->mPosition.x, target->mPosition.y, target->mPosition.z};
  if (target->GetKind() == AK_VEHICLE && static_cast<EVehicle*>(target)->IsHelicopter() &&
      target->IsHelicopterOnGround()) {
    eng::Vec3 position;
    eng::Vec3 angles;
    KeyJumpHeliView(camera, at, position, angles);
    camera.SetOrientation(angles);
    camera.SetPosition(position);
    // The camera control finds the ground in the middle of the new view again.
    camera.MarkChanged();
  } else {
    // The ground point in the middle of the view, at the unit's height, moves onto the unit, and
    // becomes the camera's look-at point: the camera control keeps its look-at point in the middle
    // of the view, so a look-at distance that ended elsewhere on the view's axis would draw the
    // view away from the unit again.
    const eng::Vec3 look = KeyJumpLookPoint(camera, at.z);
    const eng::Vec3 from = camera.GetPositionRef();
    camera.SetPosition(eng::Vec3{from.x + at.x - look.x, from.y + at.y - look.y, from.z});
    if (camera.GetRotationMatrix().Column(0).z <= -1e-3f) camera.SetLookAtDistance((look - from).Length());
  }
  mLastJumpUnit = target->GetId();
  return true;
}

bool Game::JumpToNextIdleUnit(int32_t unitId) {
  // --- Key actions ---
  // The candidates' empty action lists are asked through the held-key state; a direct call
  // marks the idle search for its own duration.
  KeyActionState& state = GetKeyActionState();
  const bool squad = state.jumpToSquadHeld;
  const bool idleHeld = state.jumpToIdleSquadHeld;
  state.jumpToSquadHeld = false;
  state.jumpToIdleSquadHeld = true;
  const bool jumped = JumpToNextUnit(unitId);
  state.jumpToSquadHeld = squad;
  state.jumpToIdleSquadHeld = idleHeld;
  return jumped;
}

void Game::JumpToEntryPoint() {
  // --- Key actions ---
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return;
  ESceneCamera& camera = *scene->mCamera;
  // The look point on the ground of the entry points (they stand on the ground).
  const EntryExitPoint* firstEntry = scene->mEntryExitPoints.GetHead() != nullptr ? scene->mEntryExitPoints.GetHead()->mValue : nullptr;
  const eng::Vec3 look = KeyJumpLookPoint(camera, firstEntry != nullptr ? firstEntry->mPosition.z : 0.0f);
  struct Candidate {
    const EntryExitPoint* entry;
    eng::Vec3 target;
    float distance;
  };
  std::vector<Candidate> candidates;
  for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const EntryExitPoint* entry = node->mValue;
    if (entry == nullptr || entry->mExit != EntryExitPoint::kEntry) continue;
    const float reach = entry->mLength;
    const eng::Vec3 p{entry->mPosition.x + entry->mDirection.x * reach, entry->mPosition.y + entry->mDirection.y * reach,
                      entry->mPosition.z + entry->mDirection.z * reach};
    bool candidate = false;
    for (auto* v = scene->mVehicles.First(); v != nullptr && !candidate; v = scene->mVehicles.Next(v)) {
      const EGenericObject* vehicle = AsGameObject(v->mValue);
      if (vehicle == nullptr || !KeyJumpVehicleFits(*entry, *vehicle)) continue;
      const float dx = vehicle->mPosition.x - p.x;
      const float dy = vehicle->mPosition.y - p.y;
      const float ex = vehicle->mPosition.x - entry->mPosition.x;
      const float ey = vehicle->mPosition.y - entry->mPosition.y;
      candidate = std::sqrt(dx * dx + dy * dy) <= reach && std::sqrt(ex * ex + ey * ey) <= 1.2f * reach;
    }
    if (!candidate) {
      for (const EVehicleOrder& order : mOrderStack->GetPendingOrders())
        if (KeyJumpOrderFits(*entry, KeyJumpOrderType(order.prototype))) candidate = true;
      for (const EVehicleOrder& order : mOrderStack->GetActiveOrders())
        if (KeyJumpOrderFits(*entry, KeyJumpOrderType(order.prototype))) candidate = true;
    }
    if (!candidate) continue;
    const float dx = p.x - look.x;
    const float dy = p.y - look.y;
    candidates.push_back({entry, p, std::sqrt(dx * dx + dy * dy)});
  }
  if (candidates.empty() && mIsFreeplay) {
    for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
      const EntryExitPoint* entry = node->mValue;
      if (entry == nullptr || entry->mExit != EntryExitPoint::kEntry || entry->mMedium != EntryExitPoint::kMediumLand)
        continue;
      const float reach = entry->mLength;
      candidates.push_back({entry,
                            eng::Vec3{entry->mPosition.x + entry->mDirection.x * reach,
                                      entry->mPosition.y + entry->mDirection.y * reach, entry->mPosition.z},
                            0.0f});
      break;
    }
  }
  if (candidates.empty()) return;
  const Candidate* chosen = &candidates.front();
  for (const Candidate& candidate : candidates)
    if (candidate.distance < chosen->distance) chosen = &candidate;
  if (chosen->distance > kEntryJumpNearby) chosen = &candidates.front();
  const eng::Vec3 target = chosen->target;
  const eng::Vec3 centre = KeyJumpLookPoint(camera, target.z);
  const eng::Vec3 from = camera.GetPositionRef();
  const eng::Vec3 fromAngles = camera.GetOrientation();
  eng::Vec3 position{from.x + target.x - centre.x, from.y + target.y - centre.y, from.z};
  eng::Vec3 angles = fromAngles;
  if (chosen->entry->mMedium == EntryExitPoint::kMediumAir) KeyJumpHeliView(camera, target, position, angles);
  const float mx = position.x - from.x;
  const float my = position.y - from.y;
  const float mz = position.z - from.z;
  if (std::sqrt(mx * mx + my * my + mz * mz) > kEntryJumpNearby) {
    camera.SetOrientation(angles);
    camera.SetPosition(position);
    camera.MarkChanged();
    if (mMission != nullptr) mMission->OnCameraJumped();
  }
}

void Game::ZoomCamera(float xStep, float yStep, float heightStep) {
  // --- Key actions ---
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return;
  ESceneCamera& camera = *scene->mCamera;
  float scale = SessionCVarFloat("zq_scrollspeed", 1.0f);
  if (KeyActionShiftHeld()) scale *= 4.0f;
  camera.MoveLocal(xStep * scale, yStep * scale, 0.0f);
  const float height = camera.GetPositionRef().z;
  float wanted = height + heightStep;
  if (!zq_freecamera.GetBool())
    wanted = std::clamp(wanted, static_cast<float>(zq_mincamz.GetInt()), static_cast<float>(zq_maxcamz.GetInt()));
  wanted = std::clamp(wanted, kCameraLowest, kCameraHighest);
  const eng::Vec3 forward = camera.GetRotationMatrix().Column(0);
  const eng::Vec3 from = camera.GetPositionRef();
  if (std::fabs(forward.z) > 1e-3f) {
    // Along the view so that the height becomes the wanted one.
    const float t = (wanted - from.z) / forward.z;
    camera.SetPosition(from + forward * t);
    // The look-at point stays where it was: the camera came nearer to it by t.
    camera.SetLookAtDistance(camera.GetLookAtDistance() - t);
  } else {
    camera.SetPosition(eng::Vec3{from.x, from.y, wanted});
  }
}

namespace {

int32_t KeyJumpOrderType(const BLWString& prototype) {
  // The vehicle type of an ordered prototype, as the order stack reads it.
  if (prototype.IsEmpty() || !BLUrlStaysInDevice(prototype.GetText())) return 0;
  PrototypeLookup* lookup = GetPrototypeLookup();
  const auto* vehicle = dynamic_cast<const VehiclePrototype*>(lookup != nullptr ? lookup->GetPrototype(prototype) : nullptr);
  return vehicle != nullptr ? vehicle->mTaskType : 0;
}

// The selected objects of the acting player (all of them outside multiplayer), by identifier.
std::vector<int32_t> KeyUnitSelection(const Game& game, const EScene& scene) {
  std::vector<int32_t> ids;
  const int player = game.GetActivePlayer();
  for (auto* node = scene.GetSelection().GetHead(); node != nullptr; node = node->GetNext()) {
    const EGenericObject* object = node->mValue;
    if (game.IsMultiplayerSession() && object->GetPlayer() != player) continue;
    ids.push_back(object->GetId());
  }
  return ids;
}

}  // namespace

namespace keyaction {

void Entry(float value) {
  Game* game = Game::Get();
  if (game == nullptr || value >= 0.0f) return;
  if (!game->GetCameraPermission(3)) {
    EScene* scene = EScene::Get();
    if (game->IsPaused() || game->IsInputBlocked() || !game->GetCameraPermission(0)) return;
    if (scene == nullptr) return;
  }
  game->JumpToEntryPoint();
}

void JumpToSquad(float value) {
  KeyActionState& state = GetKeyActionState();
  const bool held = value >= 1.0f;
  if (!held) {
    state.jumpToSquadHeld = false;
    return;
  }
  Game* game = Game::Get();
  if (state.jumpToIdleSquadHeld || game == nullptr || game->IsPaused() || game->IsInputBlocked() ||
      !game->GetCameraPermission(0))
    return;
  state.jumpToSquadHeld = true;
  game->JumpToNextUnit(-1);
}

void JumpToIdleSquad(float value) {
  KeyActionState& state = GetKeyActionState();
  const bool held = value >= 1.0f;
  if (!held) {
    state.jumpToIdleSquadHeld = false;
    return;
  }
  Game* game = Game::Get();
  if (state.jumpToSquadHeld || game == nullptr || game->IsPaused() || game->IsInputBlocked() ||
      !game->GetCameraPermission(0))
    return;
  state.jumpToIdleSquadHeld = true;
  game->JumpToNextIdleUnit(-1);
}

void ToggleBL(float value) {
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  if (value >= 0.0f || game == nullptr || scene == nullptr || game->IsInputBlocked() || !zq_blkey.GetBool()) return;
  const bool on = !KeyActionShiftHeld();
  for (int32_t id : KeyUnitSelection(*game, *scene))
    if (EGenericObject* object = scene->FindGenericObject(id)) object->SetBlueLights(on);
}

void SendHome(float value) {
  Game* game = Game::Get();
  EScene* scene = EScene::Get();
  if (value >= 0.0f || game == nullptr || scene == nullptr || game->IsInputBlocked()) return;
  for (int32_t id : KeyUnitSelection(*game, *scene)) {
    EGenericObject* object = scene->FindGenericObject(id);
    if (object == nullptr || object->GetKind() != AK_VEHICLE || !object->IsLocalPlayerUnit()) continue;
    if (!object->HasCommand("GoHome") || !object->mInterruptible || !object->IsInterruptible()) continue;
    object->PushActionExecuteCommand(APM_REPLACE, "GoHome", nullptr, 0, false);
  }
}

}  // namespace keyaction
