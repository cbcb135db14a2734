// The script functions the built-in commands ask in their checks: a command run by name, the
// category counters of the running mission, actor counts, whether a person can board a squad
// vehicle, the selection's carrying paramedic, the victim check, the command target and the
// ground under a point.
#include <cstring>
#include <initializer_list>

#include "baselib/console.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/script_services.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"

const ScriptFlagCategory kScriptFlagCategories[kScriptFlagCategoryCount] = {
    {0x4, "Usable Objects", "Usable nb Objects"},
    {0x8, "Bulldozable Objects", "Bulldozable nb Objects"},
    {0x10, "Transportable Objects", "Transportable nb Objects"},
    {0x20, "Pullable Objects", "Pullable nb Objects"},
    {0x40, "Accessible Objects", "Accessible nb Objects"},
    {0x80, "Coolable Objects", "Coolable nb Objects"},
    {0x100, "Shootable Objects", "Shootable nb Objects"},
    {0x200, "Cutable Objects", "Cutable nb Objects"},
    {0x400, "Usable with megaphone Objects", "Usable with megaphone nb Objects"},
    {0x800, "Recoverable Objects", "Recoverable nb Objects"},
    {0x1000, "Flotsam Objects", "Flotsam nb Objects"},
    {0x2000, "Hidden Objects", "Hidden nb Objects"},
    {0x8000, "Carryable by bulldozer Objects", "Carryable by bulldozer nb Objects"},
    {0x10000, "Objects with fireextinguisher", "nb Objects with fireextinguisher"},
    {0x20000, "Objects with shears", "nb Objects with shears"},
    {0x40000, "Objects with chainsaw", "nb Objects with chainsaw"},
    {0x80000, "Objects with hose", "nb Objects with hose"},
    {0x100000, "Objects with jumppad", "nb Objects with jumppad"},
    {0x200000, "Objects with roadblock", "nb Objects with roadblock"},
    {0x400000, "Objects with flashgrenade", "nb Objects with flashgrenade"},
    {0x800000, "Objects with fireaxe", "nb Objects with fireaxe"},
};

namespace {

const ScriptFlagCategory* ScriptFindFlagCategory(uint32_t flag) {
  for (const ScriptFlagCategory& row : kScriptFlagCategories)
    if (row.flag == flag) return &row;
  return nullptr;
}

// The ground is searched from this far above the point.
constexpr float kScriptSnapHeight = 150.0f;
// Half the side of the square searched for zones around a point.
constexpr float kScriptZoneSearch = 1.0f;

// The registry that holds the actors of one kind; null for a value that is not one of them.
const ActorRegistry* ScriptKindRegistry(const EScene& scene, uint32_t kind) {
  switch (kind) {
    case AK_OBJECT: return &scene.mObjects;
    case AK_HOUSE: return &scene.mHouses;
    case AK_VEHICLE: return &scene.mVehicles;
    case AK_PERSON: return &scene.mPersons;
    case AK_LIQUID: return &scene.mLiquids;
    case AK_VIRTUAL_OBJECT: return &scene.mVirtualObjects;
    case AK_FIRE_OBJECT: return &scene.mFireObjects;
    case AK_PATH: return &scene.mPaths;
    case AK_FORCE_FIELD: return &scene.mForceFields;
    case AK_FORCE_VOLUME: return &scene.mForceVolumes;
    case AK_TRIGGER: return &scene.mTriggers;
    case AK_STREET: return &scene.mStreets;
    case AK_OPEN_HOUSE: return &scene.mOpenHouses;
    case AK_SPAWN_POINT: return &scene.mSpawnPoints;
    case AK_DETAIL_POLYGON: return &scene.mDetailPolygons;
    case AK_WAITING_POINT: return &scene.mWaitingPoints;
    case AK_AMBIENT_POLYGON: return &scene.mAmbientPolygons;
    case AK_BRIDGE_INSTALL_POINT: return &scene.mBridgeInstallPoints;
    case AK_STOPPING_POINT: return &scene.mStoppingPoints;
    default: return nullptr;
  }
}

// The vehicle types a unit class may board, with the seats it needs; the escorting rules of the
// classes 3 to 7, 11, 13 and 14 are handled in CanEnterSomeVehicle itself.
bool ScriptSquadVehicle(std::initializer_list<int32_t> types, int32_t passengers, int32_t transport) {
  for (int32_t type : types)
    if (GameScript::HasSquadVehicleOfType(type, passengers, transport)) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Commands by name

bool GameScript::ExecuteCommand(const char* command, const GenericObject& caller, const GameObject* target) {
  if (!caller.IsValid()) return false;
  if (!session_kind::AllowsScriptCommands(GetSceneGameSession().GetSessionKind())) {
    BLConsolePrintf("Game::ExecuteCommand() not allowed in multiplayer mode");
    return false;
  }
  ECommand* found = command != nullptr ? ECommandRegistry::Find(command) : nullptr;
  if (found == nullptr) {
    BLConsolePrintf("?Unknown GameObject command '%s'", command != nullptr ? command : "");
    return false;
  }
  // The object form, as the click handling calls it: the later commands override only that form,
  // and the base hands it on to the handle form of the built-in ones. A target that was given but
  // stands for no object any more (removed, or not a model-bearing actor) is no call to run
  // without a target: the call is refused.
  EGenericObject* targetObject = nullptr;
  if (target != nullptr) {
    targetObject = GenericObject(*target).GetGenericObject();
    if (targetObject == nullptr) return false;
  }
  found->PushActionsDispatch(caller.GetGenericObject(), targetObject, 0);
  return true;
}

bool GameScript::ExecuteCommandOn(const char* command, const GenericObject& caller) {
  return ExecuteCommand(command, caller, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Category counters and counts

bool GameScript::HasCategory(const char* category) { return GetMissionCounter(category) > 0; }

bool GameScript::HasObjectsWithFlag(uint32_t flag) {
  const ScriptFlagCategory* row = ScriptFindFlagCategory(flag);
  return row != nullptr && HasCategory(row->objects);
}

bool GameScript::HasNbObjectsWithFlag(uint32_t flag) {
  const ScriptFlagCategory* row = ScriptFindFlagCategory(flag);
  return row != nullptr && HasCategory(row->nbObjects);
}

bool GameScript::HasUninjuredPersons() {
  return GetMissionCounter("Persons") > GetMissionCounter("Injured Persons");
}

int GameScript::CountActors(uint32_t kind) {
  const EScene* scene = EScene::Get();
  const ActorRegistry* registry = scene != nullptr ? ScriptKindRegistry(*scene, kind) : nullptr;
  return registry != nullptr ? registry->GetCount() : 0;
}

// ---------------------------------------------------------------------------------------------
// Boarding

bool GameScript::CanEnterSomeVehicle(const GameObject& unit) {
  const Person person(unit);
  // 1. Persons only.
  if (!person.IsValid()) return false;
  const bool companion = person.HasCompanion();
  const bool escorting = companion || person.IsCarryingPerson();
  const bool squad = person.GetRoleType() == PRT_SQUAD;
  // 2. A contaminated squad member goes only into a decontamination vehicle (type 5), with a
  // second transport seat for whom it escorts.
  if (squad && person.IsContaminated()) return HasSquadVehicleOfType(5, 0, escorting ? 2 : 1);
  // 3. Escorting a contaminated person needs both transport seats of type 5.
  if (squad && (person.IsCompanionContaminated() || person.IsCarriedPersonContaminated()))
    return HasSquadVehicleOfType(5, 0, 2);
  // 4. Type 12 takes anyone.
  if (HasSquadVehicleOfType(12, 1, escorting ? 1 : 0)) return true;
  // 5. By the unit class. The classes 3 to 6 fall through to each other while not escorting;
  // escorting ends them with false.
  const int32_t withCompanion = companion ? 1 : 0;
  switch (person.GetUnitClass()) {
    case 2: return ScriptSquadVehicle({3, 102}, 1, 0);
    case 3:
    case 4:
      if (escorting) return false;
      if (HasSquadVehicleOfType(200, 1, 0)) return true;
      [[fallthrough]];
    case 5:
      if (escorting) return false;
      if (HasSquadVehicleOfType(5, 1, 0)) return true;
      [[fallthrough]];
    case 6:
      if (escorting) return false;
      // The tow truck (type 4) takes firefighters as the ladder, the equipment trucks and the
      // tankers do: the boarding command's own rule accepts them there.
      return ScriptSquadVehicle({4, 6, 7, 8, 11}, 1, 0) || HasSquadVehicleOfType(200, 1, 0);
    case 7: return ScriptSquadVehicle({14, 15, 16}, 1, withCompanion);
    case 8: return ScriptSquadVehicle({14, 16}, 1, 0);
    case 9: return ScriptSquadVehicle({14, 15, 16, 17}, 1, 0);
    case 10: return ScriptSquadVehicle({14, 15, 16}, 1, 0);
    case 11: return ScriptSquadVehicle({14, 15, 16, 17}, 1, withCompanion);
    case 12: return ScriptSquadVehicle({20, 21, 22}, 1, 0);
    case 13:
      if (person.IsCarryingPerson()) return ScriptSquadVehicle({22, 24, 20}, 1, 1);
      return ScriptSquadVehicle({20, 22, 24}, 1, 0);
    case 14: return HasSquadVehicleOfType(23, 1, withCompanion);
    default: return false;
  }
}

bool GameScript::SelectionHasCarryingParamedic(const GameObject& unit) {
  const GenericObject object(unit);
  const EScene* scene = EScene::Get();
  if (!object.IsValid() || scene == nullptr) return false;
  const EGenericObject* owner = AsGameObject(object.GetObject());
  if (owner == nullptr) return false;
  const EScene::Selection& selection = scene->GetPlayerSelection(owner->GetPlayer());
  for (auto* node = selection.GetHead(); node != nullptr; node = node->mNext) {
    const Person person(ToPerson(node->mValue));
    if (person.IsValid() && person.IsParamedic() && person.IsCarryingPerson()) return true;
  }
  return false;
}

bool GameScript::IsFreeplayVictimCheckEnabled() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() && session.IsFreeplayStyle() && GetScriptServices().IsVictimCheckEnabled();
}

// ---------------------------------------------------------------------------------------------
// The command target and the ground

eng::Vec4 GameScript::GetTargetPosition() {
  eng::Vec4 target = GetCursorPosition();
  GetSceneGameSession().GetCommandTargetPosition(target);
  return target;
}

void GameScript::SnapToGround(eng::Vec4& point) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  point.z = scene->mGrid.GetGroundHeight(eng::Vec3{point.x, point.y, point.z + kScriptSnapHeight});
}

namespace {
// Water open to divers only: closed to cars, boats and ships.
bool IsDivingZone(const VirtualTerrainValues& values) {
  return values.car <= 0.0f && values.boat <= 0.0f && values.ship <= 0.0f && values.diver > 0.0f;
}
}  // namespace

bool GameScript::IsInZoneArea(const eng::Vec4& point) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjects(point.x, point.y, point.z, kScriptZoneSearch, AK_VIRTUAL_OBJECT)) return false;
  grid.mResultsInUse = true;
  bool inside = false;
  for (const Actor* actor : grid.GetResults()) {
    const VirtualTerrainValues* values = actor->GetVirtualTerrain();
    const Polygon* polygon = actor->GetPolygon();
    // A zone is a diving area no boat or ship goes on (the terrain classes "Diver" and "Large
    // Puddle"): where a diver dives, a move goes nowhere. Open water, open to boats, takes moves.
    if (values != nullptr && IsDivingZone(*values) && polygon != nullptr && polygon->Contains(point.x, point.y)) {
      inside = true;
      break;
    }
  }
  grid.mResultsInUse = false;
  return inside;
}
