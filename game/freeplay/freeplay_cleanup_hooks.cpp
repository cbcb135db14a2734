// The freeplay controller's clean-up hooks: what incidents destroy, move or leave behind gets a
// destruction marker, so that the map heals itself once nobody looks. Markers live on the host
// or in single player only: on a multiplayer client every hook does nothing.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "baselib/console.h"
#include "game/actors/path.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

bool OnClient() { return IsClientSession(GetSceneGameSession()); }

bool NameIsNoCase(const BLString& name, const char* wanted) {
  const char* text = name.GetText();
  if (text == nullptr) return false;
  const size_t length = std::strlen(wanted);
  if (std::strlen(text) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(wanted[i])))
      return false;
  }
  return true;
}

// Thrown weapons lying about after they were thrown are not put back.
bool IsThrownWeapon(const EGenericObject& object) {
  if (object.GetKind() != AK_OBJECT) return false;
  const BLString& name = object.GetName();
  return NameIsNoCase(name, "molotov") || NameIsNoCase(name, "grenade") || NameIsNoCase(name, "stone");
}

// How a moved object's hook decides on its restore marker.
enum class MoveHook { kLoadedUp, kWoken, kPulled, kLifted };

void MarkMovedObject(EFreeplay& freeplay, EGenericObject& object, MoveHook hook) {
  // A pulled object is marked whatever it is; the other hooks leave civil and getaway cars to
  // their own clean-up.
  if (hook != MoveHook::kPulled) {
    if (object.GetKind() == AK_VEHICLE) {
      if (EFreeplay::IsCivilCar(object) || EFreeplay::IsGetawayCar(object)) return;
      if (hook == MoveHook::kLoadedUp && (object.mObjectState != 1 || !EFreeplay::HasDisabledLights(object))) return;
    }
    if (hook == MoveHook::kWoken && IsThrownWeapon(object)) return;
  }
  // One marker per object: the same object moved twice goes back once.
  if (freeplay.GetDestructionMarkers().HasRestoringOrRemovingMarker(object.GetId())) return;
  freeplay.AddDestructionMarker(new EDestructionMarkerRestorePosition(object));
}

// The escape path nearest to the gangster: the smallest distance from the path's centre line to
// the gangster's body (its centre less its radius); null without one.
EPath* NearestEscapePath(const EPerson& gangster) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  const size_t prefixLength = std::strlen(EFreeplay::kEscapePathPrefix);
  EPath* best = nullptr;
  float bestDistance = EPath::kNoDistance;
  for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
    auto* path = dynamic_cast<EPath*>(node->mValue);
    if (path == nullptr) continue;
    const char* name = path->GetName().GetText();
    if (name == nullptr || std::strlen(name) < prefixLength) continue;
    bool matches = true;
    for (size_t i = 0; i < prefixLength && matches; ++i)
      matches = std::tolower(static_cast<unsigned char>(name[i])) == EFreeplay::kEscapePathPrefix[i];
    if (!matches) continue;
    const float centre = path->GetDistance(gangster.mPosition, EPath::kCentreLine);
    if (!(centre < EPath::kNoDistance)) continue;
    const float distance = std::max(0.0f, centre - gangster.GetRadius2D());
    if (best == nullptr || distance < bestDistance) {
      best = path;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The terms

bool EFreeplay::IsCivilCarName(const BLString& name) {
  const char* text = name.GetText();
  if (text == nullptr) return false;
  const size_t length = std::strlen(text);
  static constexpr size_t kStarts[] = {0, 1, 3, 4};
  static constexpr char kWord[] = "ccar";
  for (size_t start : kStarts) {
    // Only names long enough for the whole word from there: nothing past the end is read.
    if (start + 4 > length) continue;
    bool matches = true;
    for (size_t i = 0; i < 4 && matches; ++i)
      matches = std::tolower(static_cast<unsigned char>(text[start + i])) == kWord[i];
    if (matches) return true;
  }
  return false;
}

bool EFreeplay::IsCivilCar(const EGenericObject& object) {
  return object.GetKind() == AK_VEHICLE && IsCivilCarName(object.GetName());
}

bool EFreeplay::IsGetawayCar(const EGenericObject& object) {
  const auto* vehicle = dynamic_cast<const EVehicle*>(&object);
  return vehicle != nullptr && vehicle->GetFunctionType() == VT_GETAWAY_CAR;
}

bool EFreeplay::HasDisabledLights(const EGenericObject& object) {
  const auto* vehicle = dynamic_cast<const EVehicle*>(&object);
  return vehicle != nullptr && vehicle->mParking;
}

// ---------------------------------------------------------------------------------------------
// Trees, bodies and things left behind

void EFreeplay::OnTreeChopped(EGenericObject* tree, const eng::Vec4& position, const eng::Mat3& rotation) {
  EMission::OnTreeChopped(tree, position, rotation);
  if (OnClient() || tree == nullptr) return;
  AddDestructionMarker(new EDestructionMarkerChoppedTree(*tree, position, rotation));
}

void EFreeplay::OnTreeFallen(EGenericObject* object) {
  EMission::OnTreeFallen(object);
  if (OnClient() || object == nullptr) return;
  AddDestructionMarker(new EDestructionMarkerDeleteObject(*object));
}

void EFreeplay::OnObjectPlaced(EGenericObject* object) {
  EMission::OnObjectPlaced(object);
  if (OnClient() || object == nullptr) return;
  AddDestructionMarker(new EDestructionMarkerDeleteObject(*object));
}

void EFreeplay::OnPersonDied(EPerson* person) {
  EMission::OnPersonDied(person);
  RecordPersonDeath(person);
}

bool EFreeplay::RecordPersonDeath(EPerson* person) {
  const SceneGameSession& session = GetSceneGameSession();
  if (IsClientSession(session)) return true;
  if (person == nullptr) return false;
  // One marker per body: a death told twice (the person code and a vehicle's explosion) marks it
  // once.
  if (!mMarkers.HasRemovingMarker(person->GetId())) AddDestructionMarker(new EDestructionMarkerKilledPerson(*person));
  const bool host = session.IsHostSession();
  if (!host || person->GetRoleType() != PRT_SQUAD) return host;
  // The owner slot comes from the person: only the session's bounded lookup reads it.
  Game* game = Game::Get();
  MPPlayerInfo* record = game != nullptr ? game->GetPlayer(person->GetPlayer()) : nullptr;
  if (record == nullptr) return false;
  record->AddScore(SceneGameSession::ECS_SQUAD_DEAD);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Wrecks, burnt and carried-off objects

void EFreeplay::OnVehicleWrecked(EGenericObject* vehicle) {
  EMission::OnVehicleWrecked(vehicle);
  if (OnClient() || vehicle == nullptr) return;
  if (NameIsNoCase(vehicle->GetName(), "vehicle_contam")) {
    CreateContaminationCloud(vehicle);
    return;
  }
  // A vehicle parked on the map stands there again, made anew; any other wreck is cleared away.
  if (!IsCivilCar(*vehicle) && !IsGetawayCar(*vehicle) && HasDisabledLights(*vehicle))
    AddDestructionMarker(new EDestructionMarkerRestorePosition(*vehicle));
  else
    AddDestructionMarker(new EDestructionMarkerDeleteWreck(*vehicle, false));
}

void EFreeplay::OnCarLifted(EGenericObject* object) {
  EMission::OnCarLifted(object);
  if (OnClient() || object == nullptr || !HasDisabledLights(*object)) return;
  auto* marker = new EDestructionMarkerRestorePosition(*object);
  marker->ForgetObject();
  AddDestructionMarker(marker);
}

void EFreeplay::OnObjectBurnedDown(EGenericObject* object) {
  EMission::OnObjectBurnedDown(object);
  if (OnClient() || object == nullptr) return;
  if (mMarkers.HasRemovingMarker(object->GetId())) return;
  AddDestructionMarker(new EDestructionMarkerUnburnObject(*object));
}

// ---------------------------------------------------------------------------------------------
// Objects moved from their place

void EFreeplay::OnLoadedUp(EGenericObject* object) {
  EMission::OnLoadedUp(object);
  if (OnClient() || object == nullptr) return;
  MarkMovedObject(*this, *object, MoveHook::kLoadedUp);
}

void EFreeplay::OnPhysicsObjectWoken(EGenericObject* object) {
  EMission::OnPhysicsObjectWoken(object);
  if (OnClient() || object == nullptr) return;
  MarkMovedObject(*this, *object, MoveHook::kWoken);
}

void EFreeplay::OnPulled(EGenericObject* object) {
  EMission::OnPulled(object);
  if (OnClient() || object == nullptr) return;
  MarkMovedObject(*this, *object, MoveHook::kPulled);
}

void EFreeplay::OnLiftedWithCrane(EGenericObject* object) {
  EMission::OnLiftedWithCrane(object);
  if (OnClient() || object == nullptr) return;
  MarkMovedObject(*this, *object, MoveHook::kLifted);
}

// ---------------------------------------------------------------------------------------------
// The getaway car

void EFreeplay::OnHeliFollow(EGenericObject* helicopter, EGenericObject* object) {
  EMission::OnHeliFollow(helicopter, object);
  if (OnClient() || helicopter == nullptr || object == nullptr) return;
  auto* pursuer = dynamic_cast<EVehicle*>(helicopter);
  auto* car = dynamic_cast<EVehicle*>(object);
  if (pursuer == nullptr || car == nullptr || pursuer->GetFunctionType() != kPursuerFunctionType) return;
  auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car->GetFunction());
  if (getaway == nullptr || car->GetFunctionType() != VT_GETAWAY_CAR) return;
  getaway->OnCaughtByHelicopter(pursuer);
}

void EFreeplay::OnGangsterLeftCar(EPerson* gangster, EGenericObject* car) {
  EMission::OnGangsterLeftCar(gangster, car);
  if (OnClient() || gangster == nullptr || gangster->GetRoleType() != PRT_GANGSTER) return;
  if (gangster->mEscapePath.IsEmpty()) {
    EPath* path = NearestEscapePath(*gangster);
    if (path == nullptr) {
      BLConsolePrintf("?OnGangsterLeaveGetwayCar: No nearest path found.");
      return;
    }
    gangster->mEscapePath = path->GetWideName();
  }
  if (car == nullptr || mMarkers.HasRemovingMarker(car->GetId())) return;
  AddDestructionMarker(new EDestructionMarkerDeleteWreck(*car, false));
}
