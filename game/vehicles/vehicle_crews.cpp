// The crew a squad vehicle brings at mission start (from the unit catalogue: drones, persons in
// the passenger seats with their equipment, a rescue dog in a transport seat), the entry of a
// vehicle from its start entry point after the map was loaded, and two small questions and
// switches of missions and rescue-dog actions.
#include <cmath>
#include <string>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/return_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/start_entry_point.h"
#include "game/missions/mission.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// The vehicle types whose module has the idle fire search (turntable ladder, cannon vehicles).
constexpr int32_t kAutoExtinguishTypes[] = {6, 8, 10, 11};
constexpr int32_t kFirePlaneType = 9;
// A helicopter enters this high above the ground at its start entry point.
constexpr float kHelicopterEntryHeight = 1000.0f;

// A prototype file name from outside the program (the catalogue) must stay in its device before
// it is looked for; a refused one is reported once.
bool IsAcceptedName(const BLWString& fileName) {
  if (fileName.IsEmpty()) return false;
  if (BLUrlStaysInDevice(fileName.GetText())) return true;
  BLConsolePrintf("?Crew prototype name refused: %s", fileName.ToNarrow().GetText());
  return false;
}

Prototype* FindPrototypeChecked(const BLWString& fileName) {
  if (fileName.IsEmpty() || !BLUrlStaysInDevice(fileName.GetText())) return nullptr;
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(fileName) : nullptr;
}

// The heading (radians about z) of a rotation whose first column is the forward axis.
float HeadingOf(const eng::Mat3& rotation) { return std::atan2(rotation(1, 0), rotation(0, 0)); }

}  // namespace

// ------------------------------------------------------------------------------------------
// Names
// ------------------------------------------------------------------------------------------

BLString EVehicle::GetCatalogueUnitName() const {
  if (mPrototype == nullptr) return BLString();
  BLString unit;
  if (GetSceneGameSession().FindVehicleUnitOfPrototype(mPrototype->mFileName, unit) && !unit.IsEmpty()) return unit;
  const VehiclePrototype* prototype = GetVehiclePrototype();
  return prototype != nullptr ? prototype->mUnit.ToNarrow() : BLString();
}

BLWString EVehicle::UpgradedPrototypeName(const BLWString& fileName) {
  const std::u16string name = fileName.GetText() != nullptr ? fileName.GetText() : u"";
  const size_t p = name.rfind(u".zqp");
  if (p == std::u16string::npos) return BLWString();
  std::u16string upgraded;
  if (p >= 2 && name[p - 2] == u'_' && (name[p - 1] == u'm' || name[p - 1] == u'f')) {
    // The gender ending stays at the end: "x_f.zqp" becomes "x_upgraded2_f.zqp".
    upgraded = name.substr(0, p - 2) + u"_upgraded2" + name.substr(p - 2);
  } else {
    upgraded = name.substr(0, p) + u"_upgraded2" + u".zqp";
  }
  return BLWString(upgraded.c_str());
}

int32_t EVehicle::CrewEquipmentOf(const EPerson& person) {
  if (person.IsDoctor()) return EQUIP_MEDICALCASE;
  if (person.IsSharpShooter()) return EQUIP_RIFLE;
  if (person.IsEngineer()) return EQUIP_BAG;
  if (person.HasCommand("ScoutHouse")) return EQUIP_LAPTOP;
  if (person.IsFirefighter()) return EQUIP_GLOVES;
  if (person.IsPoliceman()) return EQUIP_REDIRECTSIGN;
  if (person.IsShooter()) return EQUIP_HANDCUFFS;
  return EQUIP_NONE;
}

// ------------------------------------------------------------------------------------------
// The crew
// ------------------------------------------------------------------------------------------

EPerson* EVehicle::MakeCrewPerson(const BLWString& fileName, bool transportSeat) {
  EScene* scene = EScene::Get();
  Prototype* prototype = FindPrototypeChecked(fileName);
  if (scene == nullptr || prototype == nullptr) return nullptr;
  EPerson* person = ToPerson(scene->AddObjectFromPrototype(prototype, -1));
  if (person == nullptr) return nullptr;
  person->SetTransformNoGrid(mPosition, mRotation);
  person->SetPlayer(GetPlayer());
  // Seated: hidden, and it knows its vehicle.
  const bool seated = transportSeat ? AddTransported(person) : AddPassenger(person);
  if (!seated) {
    scene->RemoveActor(person);
    return nullptr;
  }
  return person;
}

void EVehicle::SpawnCrew() {
  // 1.
  const BLString unit = GetCatalogueUnitName();
  const SceneGameSession& session = GetSceneGameSession();
  std::vector<BLString> crew;
  if (unit.IsEmpty() || !session.GetVehicleUnitCrew(unit, crew)) return;
  // 2.
  if (EMission* mission = RunningMission()) mission->OnVehicleCreated(this, crew);
  // 3. The drones ride along.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const std::pair<const char*, const char16_t*> drones[] = {{"SendDrone", kPoliceDronePrototype},
                                                            {"SendDroneFW", kFireDronePrototype}};
  for (const auto& [command, file] : drones) {
    if (!HasCommand(command)) continue;
    Prototype* prototype = FindPrototypeChecked(BLWString(file));
    if (prototype == nullptr) continue;
    if (auto* drone = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1))) {
      drone->SetTransformNoGrid(mPosition, mRotation);
      AttachObject(drone);
    }
  }
  // 4-8. The persons.
  for (const BLString& name : crew) {
    BLWString file;
    if (!session.GetPersonnelPrototype(name, file) || !IsAcceptedName(file)) continue;
    EPerson* person = nullptr;
    if (FindPrototypeChecked(file) != nullptr) {
      person = MakeCrewPerson(file, false);
    } else {
      const BLWString upgraded = UpgradedPrototypeName(file);
      if (FindPrototypeChecked(upgraded) != nullptr) person = MakeCrewPerson(upgraded, false);
    }
    if (person == nullptr) continue;
    person->ClearFlag(OF_SHOOTABLE);
    // 6.
    person->SetEquipment(CrewEquipmentOf(*person));
    // 7.
    if (person->HasCommand("SendDog")) MakeCrewPerson(BLWString(kRescueDogPrototype), true);
    // 8.
    if (EMission* mission = RunningMission()) mission->OnVehicleCrewCreated(person, this);
  }
}

bool EVehicle::CarriesRescueDog() const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  for (int32_t id : mTransported) {
    if (id <= 0) continue;
    const EPerson* person = ToPerson(scene->FindPerson(id));
    if (person != nullptr && person->GetRoleType() == 2 && person->HasAnimation("bark")) return true;
  }
  return false;
}

void EVehicle::SetFunctionEnabled(bool enabled) {
  if (mFunction == nullptr) return;
  for (int32_t type : kAutoExtinguishTypes)
    if (mFunction->mType == type) mFunction->SetAutoExtinguish(enabled);
}

// ------------------------------------------------------------------------------------------
// Entering the map
// ------------------------------------------------------------------------------------------

void EVehicle::EnterFromStartEntryPoint() {
  // 1.
  if (GetFunctionType() == kFirePlaneType) Hide();
  // 2.
  const SceneGameSession& session = GetSceneGameSession();
  if (session.IsMultiplayerSession() || session.IsFreeplayStyle()) return;
  // 3.
  EScene* scene = EScene::Get();
  mStartEntryPoint = scene != nullptr && mStartEntryPointId != -1 ? scene->FindStartEntryPoint(mStartEntryPointId) : nullptr;
  mTargetPosition = {mPosition.x, mPosition.y, mPosition.z, 1.0f};
  mTargetRotation = mRotation;
  // 4.
  const auto* point = dynamic_cast<const StartEntryPoint*>(mStartEntryPoint);
  if (point == nullptr) return;
  const eng::Mat3 facing = eng::RotationZ(std::atan2(point->mDirection.y, point->mDirection.x));
  const eng::Vec3 at{point->mPosition.x, point->mPosition.y, point->mPosition.z};
  const bool helicopter = IsHelicopter();
  if (helicopter) {
    SetPlacement(kPlaceNone);
    SceneGrid* grid = Actor::GetSceneGrid();
    SetHeightOffset((grid != nullptr ? grid->GetGroundHeight(at) : 0.0f) + kHelicopterEntryHeight);
  }
  SetTransformAndPlace(at, facing);
  Hide();
  // 5. It shows up after its delay and goes to where the map placed it.
  if (mNoAutoDeploy) return;
  mActionList.Clear();
  const float heading = HeadingOf(mTargetRotation);
  PushAction<EActionWait>(APM_APPEND, mStartDelay);
  PushAction<EActionShowIfNotColliding>(APM_APPEND);
  if (helicopter) {
    EMission* mission = RunningMission();
    PushAction<EActionFlyTo>(APM_APPEND, mTargetPosition, mission != nullptr && mission->IsVehicleFunctionFlag(),
                             heading);
  } else if (!MoveToPointWithHeading(APM_APPEND, mTargetPosition, heading, false)) {
    // No plan could be made from here: the drive finds its own way.
    PushAction<EActionFindPath>(APM_APPEND, mTargetPosition, heading);
  }
  PushAction<EActionUnitArrived>(APM_APPEND, 1);
}
