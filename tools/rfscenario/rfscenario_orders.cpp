#include "tools/rfscenario/rfscenario_orders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/drone_actions.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/follow_actions.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
#include "game/actors/path.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/missions/mission.h"
#include "game/actions/return_actions.h"
#include "game/actions/treat_actions.h"
#include "game/actions/use_action.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actors/firehose.h"
#include "game/objects/object.h"
#include "game/actions/dog_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/link_actions.h"
// --- Loading, towing and pushing ---
#include "game/actions/towing_actions.h"
#include "game/actors/start_entry_point.h"
#include "game/actions/technical_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/prototype_child.h"
#include "tools/rfscenario/rfscenario_media.h"
#include "game/actions/lift_actions.h"
#include "game/actions/house_actions.h"
#include "game/objects/open_house.h"
#include "game/actions/install_actions.h"
#include "game/vehicles/function_dlk.h"
#include "game/objects/vehicle_prototype.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/vehicle.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_seams.h"
#include "game/scene/floor_grid.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/commands/script_services.h"

namespace rfscenario {

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;
constexpr float kTicksPerSecond = 20.0f;

// A number, or false when the word is not one.
bool Number(const std::string& word, float& out) {
  char* end = nullptr;
  out = std::strtof(word.c_str(), &end);
  return !word.empty() && end != nullptr && *end == '\0' && std::isfinite(out);
}

// Whether the unit moves along its path's other lane: its move has the lane flag off, and it is
// within 70 of that lane's nearest segment and 20 degrees of its direction.
bool FollowsOtherLane(EGenericObject& unit) {
  const auto* move = dynamic_cast<const EActionMove*>(unit.GetCurrentAction());
  EPath* path = unit.mPath;
  if (move == nullptr || path == nullptr || move->GetLaneFlag() || move->GetPathId() != path->GetId()) return false;
  const Polygon* lane = path->GetLane(false);
  if (lane == nullptr) return false;
  const eng::Vec3 at = unit.mPosition;
  float best = 1e30f;
  eng::Vec3 direction{1.0f, 0.0f, 0.0f};
  for (int32_t k = 0; k + 1 < lane->GetPointCount(); ++k) {
    const eng::Vec3 a = lane->GetPoint(k)->Position();
    const eng::Vec3 b = lane->GetPoint(k + 1)->Position();
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    if (length2 <= 0.0f) continue;
    const float t = std::clamp(((at.x - a.x) * dx + (at.y - a.y) * dy) / length2, 0.0f, 1.0f);
    const float distance = std::hypot(at.x - (a.x + t * dx), at.y - (a.y + t * dy));
    if (distance < best) {
      best = distance;
      direction = {dx, dy, 0.0f};
    }
  }
  const float heading = std::atan2(unit.mRotation.m[3], unit.mRotation.m[0]) / kDegrees;
  const float wanted = std::atan2(direction.y, direction.x) / kDegrees;
  std::printf("  unit %d lane distance %.1f heading %.0f lane %.0f\n", unit.mID, static_cast<double>(best),
              static_cast<double>(heading), static_cast<double>(wanted));
  return best <= 70.0f && std::fabs(eng::AngleDifference(heading, wanted)) <= 20.0f;
}

std::vector<std::string> Words(std::istringstream& line) {
  std::vector<std::string> words;
  for (std::string word; line >> word;) words.push_back(word);
  return words;
}

}  // namespace

// The session the actions ask: a game runs at 20 ticks per second.
struct OrderRunner::Session : SceneGameSession {
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 1.0f / kTicksPerSecond; }
  float GetGameTime() const override { return static_cast<float>(ticks) / kTicksPerSecond; }
  int64_t GetTicksSinceStart() const override { return ticks; }
  bool IsFreeplayStyle() const override { return freeplay; }
  bool freeplay = false;
  bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const override {
    return FindCatalogueUnit(unitName, entry);
  }
  EMission* GetMission() const override { return game != nullptr ? game->GetMission() : nullptr; }
  Game* game = nullptr;  // the runner's game session, which owns the mission
  int64_t ticks = 0;
};

namespace {
struct SabotageScriptServices final : ScriptServices {
  bool IsVictimCheckEnabled() const override { return true; }
};
SabotageScriptServices gSabotageScriptServices;
}  // namespace

// The game clock: the session's ticks at 20 per second. It stands still within a tick, so the
// route finder's frame budget never runs out on it and each search computes to its end in the
// first frame it is served: how many ticks a search takes no longer depends on the machine's
// load, and a run prints the same ticks every time.
struct OrderRunner::GameClock : eng::Clock {
  explicit GameClock(const Session& ofSession) : session(ofSession) {}
  double Now() const override { return static_cast<double>(session.ticks) / kTicksPerSecond; }
  const Session& session;
};

OrderRunner::OrderRunner(BuilderScene& scene)
    : mScene(scene),
      mSession(std::make_unique<Session>()),
      mClock(std::make_unique<GameClock>(*mSession)),
      mCommands(std::make_unique<ECommandRegistry>()) {
  mFireTurn = std::make_unique<FireTurn>();
  EnsureActionClassesRegistered();
  SetSceneGameSession(mSession.get());
  ECommandRegistry::CreateAllCommands();
  mScene.GetFinder().SetClock(mClock.get());
  ERouterLocalSearch::SetClock(mClock.get());
}

OrderRunner::~OrderRunner() {
  for (Named& named : mUnits) {
    if (named.unit != nullptr) named.unit->ClearActions();
  }
  RemoveUnloadedVehicles();
  // The persons of the runner's own prototypes leave the scene while their prototypes and the
  // commands they name still exist.
  // By identifier: a vehicle removed first takes the persons seated in it along.
  std::vector<int32_t> ids;
  for (EGenericObject* person : mTreatmentPersons) ids.push_back(person->GetId());
  for (int32_t id : ids) {
    if (Actor* actor = mScene.GetScene().FindActor(id)) mScene.GetScene().RemoveActor(actor);
  }
  for (const auto& [name, id] : mInjuredIds) {
    if (Actor* person = mScene.GetScene().FindPerson(id)) mScene.GetScene().RemoveActor(person);
  }
  if (mSession->freeplay) SetScriptServices(nullptr);
  for (const auto& triangle : mRescueFloors) mScene.GetScene().mGrid.GetFloors().EraseTriangle(triangle.get());
  ERouterLocalSearch::SetClock(nullptr);
  mScene.GetFinder().SetClock(nullptr);
  SetSceneGameSession(nullptr);
}

OrderRunner::Named* OrderRunner::Find(const std::string& name) {
  for (Named& named : mUnits)
    if (named.name == name) return &named;
  return nullptr;
}

bool OrderRunner::Handle(const std::string& word, std::istringstream& line, std::string& error) {
  // --- Rescue commands: "saboteur" plays a freeplay game whose sabotage event runs ---
  if (word == "saboteur") {
    mSession->freeplay = true;
    SetScriptServices(&gSabotageScriptServices);
    return true;
  }
  if (word == "mapbounds" || word == "startpoint") return HandleTowing(word, line, error);
  // --- Boarding ---
  {
    bool handled = false;
    const bool taken = HandleBoarding(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Rescue from heights ---
  {
    bool handled = false;
    const bool taken = HandleHeights(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Ladder rescue ---
  {
    bool handled = false;
    const bool taken = HandleRescue(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Police interaction ---
  {
    bool handled = false;
    const bool taken = HandlePolice(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Hostile animals ---
  {
    bool handled = false;
    const bool taken = HandleAnimals(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Bridge laying ---
  {
    bool handled = false;
    const bool taken = HandleBridge(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Unloading ---
  {
    bool handled = false;
    const bool taken = HandleUnloading(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Crane lifting, picking up and dropping ---
  {
    bool handled = false;
    const bool taken = HandleCrane(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Technical and vehicle commands ---
  {
    bool handled = false;
    const bool taken = HandleTech(word, line, error, handled);
    if (handled) return taken;
  }
  // --- Firearms ---
  {
    bool handled = false;
    const bool taken = HandleFirearms(word, line, error, handled);
    if (handled) return taken;
  }
  {
    bool handled = false;
    const bool taken = HandleThrowing(word, line, error, handled);
    if (handled) return taken;
  }
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    if (!(line >> name >> kind >> x >> y >> heading)) {
      error = "a unit needs NAME KIND X Y HEADING";
      return false;
    }
    if (kind.rfind("mod:", 0) == 0) return AddPrototypeUnit(name, kind, x, y, heading, line, error);
    if (kind.rfind("scene:", 0) == 0) {
      if (Find(name) != nullptr) {
        error = "unit NAME scene:OBJECT needs a free name and an object of the field";
        return false;
      }
      EGenericObject* placed = mScene.FindFieldObject(kind.substr(6));
      // --- police commands: the town's police corner; its persons leave the scene with the
      // runner's own, while the commands they offer still exist ---
      if (placed == nullptr) {
        placed = mScene.FindTownPoliceObject(kind.substr(6));
        if (placed != nullptr && (placed->GetKind() & AK_PERSON) != 0 &&
            std::find(mTreatmentPersons.begin(), mTreatmentPersons.end(), placed) == mTreatmentPersons.end())
          mTreatmentPersons.push_back(placed);
      }
      if (placed == nullptr) {
        error = "unit NAME scene:OBJECT needs a free name and an object of the field or the town";
        return false;
      }
      mUnits.push_back(Named{});
      mUnits.back().name = name;
      mUnits.back().unit = placed;
      return true;
    }
    if (kind == "hydrant") {
      if (Find(name) != nullptr) {
        error = "a unit of that name exists";
        return false;
      }
      auto* hydrant = new EObject();
      hydrant->mIsHydrant = true;
      EGenericObject* placed = mScene.AddUnit(Mover::kPerson, hydrant);
      if (placed == nullptr) {
        error = "the unit could not be added";
        return false;
      }
      placed->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kDegrees));
      // The route finder takes the object's bounds from its shape in the scene's world: the shape
      // goes where the hydrant was put first, else the bounds (the centre the couplings measure
      // their reach from and the approach points start at) stay at the spot it was made at.
      routertest::SceneActor& actor = mScene.GetWorld().Actor(placed->mID);
      actor.position = placed->mPosition;
      actor.rotation = placed->mRotation;
      mScene.GetFinder().UpdateObject(placed);
      // A plain object keeps the bounds it was made with: they stand where it was put now.
      placed->SetBounds({x, y, 0.0f, 1.0f}, 60.0f, 20.0f, 0.0f);
      mUnits.push_back(Named{});
      mUnits.back().name = name;
      mUnits.back().unit = placed;
      return true;
    }
    Mover mover;
    if (kind == "officer") kind = "person";
    const bool engineer = kind == "engineer";
    if (engineer) kind = "doctor";
    const std::string ownKind = kind;
    const bool ownPerson = kind == "doctor" || kind == "dying" || kind == "handler" || kind == "dog";
    const bool dogVan = kind == "dogvan";
    if (ownPerson) kind = "person";
    if (dogVan) kind = "car";
    if (!ParseMover(kind, mover)) {
      error = "unknown unit kind";
      return false;
    }
    if (Find(name) != nullptr) {
      error = "a unit of that name exists";
      return false;
    }
    EGenericObject* unit = ownPerson ? AddTreatmentPerson(ownKind) : dogVan ? AddDogVan() : mScene.AddUnit(mover);
    if (unit == nullptr) {
      error = "the unit could not be added";
      return false;
    }
    if (engineer) {
      if (auto* person = dynamic_cast<EPerson*>(unit)) person->SetEquipment(EQUIP_BAG);
    }
    // The scene's world answers the route finder with the unit's own pose, wherever it moves.
    const eng::Mat3 rotation = eng::RotationZ(heading * kDegrees);
    unit->SetTransform({x, y, 0.0f}, rotation);
    mScene.GetFinder().UpdateObject(unit);
    unit->SetSpeed(mover == Mover::kPerson ? 4.0f : 15.0f);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    return true;
  }
  if (word == "order") {
    std::string name, className;
    if (!(line >> name >> className)) {
      error = "an order needs NAME CLASS ARGS...";
      return false;
    }
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    return PushOrder(*named, className, line, error);
  }
  // --- Rescue dogs: a person boards a vehicle's transport seats ---
  if (word == "board") {
    std::string name, where;
    Named* named = line >> name >> where ? Find(name) : nullptr;
    Named* vehicle = where.size() > 1 && where[0] == '@' ? Find(where.substr(1)) : nullptr;
    auto* carrier = vehicle != nullptr ? dynamic_cast<EVehicle*>(vehicle->unit) : nullptr;
    auto* person = named != nullptr ? dynamic_cast<EPerson*>(named->unit) : nullptr;
    if (carrier == nullptr || person == nullptr || !carrier->AddTransported(person)) {
      error = "board NAME @VEHICLE needs a person and a vehicle with a free transport seat";
      return false;
    }
    return true;
  }
  if (word == "command") return IssueCommand(line, error);
  if (word == "run") {
    int ticks = 0;
    if (!(line >> ticks) || ticks < 0 || ticks > 1000000) {
      error = "run needs a tick count";
      return false;
    }
    for (int i = 0; i < ticks; ++i) Tick();
    PrintUnits();
    return true;
  }
  if (word == "expect") {
    std::string name, what;
    int state = 0;
    if (!(line >> name >> what) || (what == "state" && !(line >> state))) {
      error = "expect needs NAME state N, or NAME street, indicators or exit";
      return false;
    }
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    // --- Treatment: the person's life is full again and it no longer dies ---
    if (what == "healed") {
      ++mExpectations;
      const auto* person = dynamic_cast<const EPerson*>(named->unit);
      const bool held = person != nullptr && person->mInjuryState <= 1 && person->mLife >= person->mMaxLife;
      std::printf("expect %s healed: %s\n", name.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    // --- Equipment: the kind the person carries ---
    if (what == "equipment") {
      long kind = 0;
      if (!(line >> kind)) {
        error = "expect NAME equipment KIND";
        return false;
      }
      ++mExpectations;
      const bool held = named->unit->GetEquipment() == static_cast<uint32_t>(kind);
      std::printf("expect %s equipment %ld: %s (%u)\n", name.c_str(), kind, held ? "held" : "NOT HELD",
                  named->unit->GetEquipment());
      if (!held) ++mFailures;
      return true;
    }
    // --- Rescue dogs: the unit holds the other on the link ---
    if (what == "leads") {
      std::string otherName;
      Named* other = line >> otherName ? Find(otherName) : nullptr;
      const auto* led = other != nullptr ? dynamic_cast<const EPerson*>(other->unit) : nullptr;
      if (led == nullptr) {
        error = "expect NAME leads OTHER needs a person";
        return false;
      }
      ++mExpectations;
      const bool held = named->unit->mCompanionID == led->GetId() && led->IsLinked();
      const eng::Vec3 gap = led->mPosition - named->unit->mPosition;
      std::printf("expect %s leads %s: %s (%.1f apart)\n", name.c_str(), otherName.c_str(), held ? "held" : "NOT HELD",
                  static_cast<double>(std::hypot(gap.x, gap.y)));
      if (!held) ++mFailures;
      return true;
    }
    // --- Bundled prototypes and fire: the unit burns, or its fire is out ---
    if (what == "burning" || what == "out") {
      ++mExpectations;
      int total = 0;
      const int burning = CountBurning(*named->unit, &total);
      const bool held = what == "burning" ? burning > 0 : total > 0 && burning == 0;
      std::printf("expect %s %s: %s (%d of %d fire objects burning)\n", name.c_str(), what.c_str(),
                  held ? "held" : "NOT HELD", burning, total);
      if (!held) ++mFailures;
      return true;
    }
    // --- Lifting persons: the team became its carrying variant with the person inside ---
    if (what == "stretcher") {
      std::string otherName;
      Named* other = line >> otherName ? Find(otherName) : nullptr;
      const auto* person = other != nullptr ? dynamic_cast<const EPerson*>(other->unit) : nullptr;
      if (person == nullptr) {
        error = "expect NAME stretcher PERSON needs a person";
        return false;
      }
      ++mExpectations;
      const Prototype* prototype = named->unit->GetPrototype();
      const std::string file = prototype != nullptr ? prototype->GetFileName().GetText() : "";
      const bool variant = file.size() > 12 && file.compare(file.size() - 12, 12, "_injured.zqp") == 0;
      const bool held = variant && person->mContainerID == named->unit->GetId() && person->IsHidden();
      std::printf("expect %s stretcher %s: %s (%s)\n", name.c_str(), otherName.c_str(), held ? "held" : "NOT HELD",
                  file.c_str());
      if (!held) ++mFailures;
      return true;
    }
    // --- Houses and evacuation: the person is in the house, or in none ---
    if (what == "inside" || what == "outside") {
      std::string houseName;
      Named* house = line >> houseName ? Find(houseName) : nullptr;
      HouseOccupant* occupant = AsHouseOccupant(named->unit);
      if (house == nullptr || occupant == nullptr) {
        error = "expect NAME inside|outside HOUSE needs a person and a unit";
        return false;
      }
      ++mExpectations;
      const EOpenHouse* in = occupant->GetOccupiedHouse();
      const bool held = what == "inside" ? in != nullptr && in == house->unit : in == nullptr;
      std::printf("expect %s %s %s: %s\n", name.c_str(), what.c_str(), houseName.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    // --- Installing and turning: the ladder stands on its supports ---
    if (what == "installed") {
      auto* vehicle = dynamic_cast<EVehicle*>(named->unit);
      auto* ladder = vehicle != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction()) : nullptr;
      if (ladder == nullptr) {
        error = "expect NAME installed needs a turntable ladder";
        return false;
      }
      ++mExpectations;
      const bool held = ladder->mInstalled;
      std::printf("expect %s installed: %s\n", name.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    // "expect LADDER aims OTHER": the ladder points at the other unit (no turn is needed for it).
    if (what == "aims") {
      std::string otherName;
      Named* other = line >> otherName ? Find(otherName) : nullptr;
      auto* vehicle = dynamic_cast<EVehicle*>(named->unit);
      auto* ladder = vehicle != nullptr ? dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction()) : nullptr;
      if (ladder == nullptr || other == nullptr) {
        error = "expect NAME aims OTHER needs a turntable ladder and a unit";
        return false;
      }
      ++mExpectations;
      EActionTurnBase probe;
      const bool held = probe.Init(vehicle, other->unit) && !probe.NeedsTurn();
      std::printf("expect %s aims %s: %s (pitch %.1f yaw %.1f extension %.1f)\n", name.c_str(), otherName.c_str(),
                  held ? "held" : "NOT HELD", static_cast<double>(ladder->mPitch), static_cast<double>(ladder->mYaw),
                  static_cast<double>(ladder->mExtension));
      if (!held) ++mFailures;
      return true;
    }
    // --- Doors, repairs, inspection and terrain work: a levelled object ---
    if (what == "levelled") {
      ++mExpectations;
      const bool held = named->unit->mTerrainClass == technical_actions::kDebrisTerrainClass &&
                        !named->unit->HasFlag(OF_BULLDOZABLE);
      std::printf("expect %s levelled: %s\n", name.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    // --- Hoses and equipment: the person's hose is coupled to the other unit, or it holds none ---
    if (what == "coupled" || what == "uncoupled") {
      std::string otherName;
      Named* other = what == "coupled" && line >> otherName ? Find(otherName) : nullptr;
      if (what == "coupled" && other == nullptr) {
        error = "expect NAME coupled OTHER needs a unit";
        return false;
      }
      ++mExpectations;
      const EFirehose* hose = named->unit->mHose;
      // A tanker's hose connectors are parts attached to the tanker: coupled to one is coupled to it.
      const EGenericObject* connector = hose != nullptr ? hose->GetConnector() : nullptr;
      bool atOther = connector != nullptr && other != nullptr &&
                     (connector == other->unit || connector->mAttachedToID == other->unit->GetId());
      // The tanker's module holds its connectors by identifier.
      const auto* tanker = other != nullptr && dynamic_cast<EVehicle*>(other->unit) != nullptr
                               ? dynamic_cast<const EVehicleFunctionGTF*>(static_cast<EVehicle*>(other->unit)->GetFunction())
                               : nullptr;
      for (int i = 0; tanker != nullptr && connector != nullptr && i < EVehicleFunctionGTF::kConnectorCount; ++i)
        if (tanker->GetConnector(i) == connector) atOther = true;
      const bool held = what == "coupled" ? atOther : hose == nullptr;
      const eng::Vec3 gap = other != nullptr ? other->unit->mPosition - named->unit->mPosition : eng::Vec3{};
      std::printf("expect %s %s%s%s: %s (%.1f apart)\n", name.c_str(), what.c_str(), other != nullptr ? " " : "",
                  otherName.c_str(), held ? "held" : "NOT HELD", static_cast<double>(std::hypot(gap.x, gap.y)));
      if (!held) ++mFailures;
      return true;
    }
    // "expect NAME jumped X Y": the person jumped onto a jump pad standing within 100 of (X, Y).
    if (what == "jumped") {
      float x = 0.0f, y = 0.0f;
      if (!(line >> x >> y)) {
        error = "expect NAME jumped X Y";
        return false;
      }
      ++mExpectations;
      const float off = std::hypot(named->landed.x - x, named->landed.y - y);
      const bool held = named->jumped && off <= 100.0f;
      std::printf("expect %s jumped: %s (pad at %.1f %.1f)\n", name.c_str(), held ? "held" : "NOT HELD",
                  static_cast<double>(named->landed.x), static_cast<double>(named->landed.y));
      if (!held) ++mFailures;
      return true;
    }
    // --- Return to base: the unit has left the map (hidden) ---
    if (what == "hidden") {
      ++mExpectations;
      const bool held = named->unit->IsHidden();
      std::printf("expect %s hidden: %s\n", name.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    if (what == "carries" || what == "current") {
      std::string other;
      if (!(line >> other)) {
        error = "expect NAME carries OTHER, or NAME current CLASS";
        return false;
      }
      ++mExpectations;
      bool held = false;
      if (what == "carries") {
        const Named* load = Find(other);
        held = load != nullptr && load->unit->mAttachedToID == named->unit->GetId();
      } else {
        held = named->unit->IsCurrentAction(other.c_str());
      }
      std::printf("expect %s %s %s: %s\n", name.c_str(), what.c_str(), other.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    if (what == "street" || what == "indicators" || what == "exit") {
      ++mExpectations;
      const bool held = what == "street" ? named->onStreet : what == "indicators" ? named->indicated : named->leftStreet;
      std::printf("expect %s %s: %s\n", name.c_str(), what.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    // --- Helicopter follow ---
    if (what == "faces") {
      std::string otherName;
      Named* other = line >> otherName ? Find(otherName) : nullptr;
      if (other == nullptr) {
        error = "expect NAME faces OTHER needs a unit";
        return false;
      }
      ++mExpectations;
      const eng::Vec3 to = other->unit->mPosition - named->unit->mPosition;
      const float wanted = std::atan2(to.y, to.x) / kDegrees;
      const float heading = std::atan2(named->unit->mRotation.m[3], named->unit->mRotation.m[0]) / kDegrees;
      const bool held = std::fabs(eng::AngleDifference(heading, wanted)) <= 10.0f;
      std::printf("expect %s faces %s: %s (heading %.0f, towards %.0f)\n", name.c_str(), otherName.c_str(),
                  held ? "held" : "NOT HELD", static_cast<double>(heading), static_cast<double>(wanted));
      if (!held) ++mFailures;
      return true;
    }
    if (what == "keeps") {
      std::string from, otherName;
      float distance = 0.0f;
      Named* other = line >> distance >> from >> otherName && from == "from" ? Find(otherName) : nullptr;
      if (other == nullptr) {
        error = "expect NAME keeps DISTANCE from OTHER needs a unit";
        return false;
      }
      ++mExpectations;
      const eng::Vec3 to = other->unit->mPosition - named->unit->mPosition;
      const float horizontal = std::hypot(to.x, to.y);
      const bool held = std::fabs(horizontal - distance) <= 10.0f;
      std::printf("expect %s keeps %.0f from %s: %s (%.1f)\n", name.c_str(), static_cast<double>(distance),
                  otherName.c_str(), held ? "held" : "NOT HELD", static_cast<double>(horizontal));
      if (!held) ++mFailures;
      return true;
    }
    // --- Traffic redirection ---
    if (what == "redirected") {
      ++mExpectations;
      std::printf("expect %s redirected: %s\n", name.c_str(), named->redirected ? "held" : "NOT HELD");
      if (!named->redirected) ++mFailures;
      return true;
    }
    if (what == "lane") {
      std::string lane;
      if (!(line >> lane) || lane != "other") {
        error = "expect NAME lane other";
        return false;
      }
      ++mExpectations;
      const bool held = FollowsOtherLane(*named->unit);
      std::printf("expect %s lane other: %s\n", name.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    if (what == "issued" || what == "refused") {
      std::string command;
      if (!(line >> command)) {
        error = "expect NAME issued|refused COMMAND";
        return false;
      }
      ++mExpectations;
      const auto found = named->commands.find(command);
      const bool held = found != named->commands.end() && found->second == (what == "issued");
      std::printf("expect %s %s %s: %s\n", name.c_str(), what.c_str(), command.c_str(), held ? "held" : "NOT HELD");
      if (!held) ++mFailures;
      return true;
    }
    if (what != "state") {
      error = "expect needs NAME state N, or NAME street, indicators or exit";
      return false;
    }
    ++mExpectations;
    const bool reached = named->highestState >= state;
    std::printf("expect %s state %d: %s (highest %d)\n", name.c_str(), state, reached ? "reached" : "NOT REACHED",
                named->highestState);
    if (!reached) ++mFailures;
    return true;
  }
  error = "unknown line";
  return false;
}

// The game session the commands are issued through, made with the first command or arrival: it
// registers itself as the scene's game session, which stays the runner's (its clock, its
// catalogue), and owns the plain mission, which the runner's session answers with.
Game& OrderRunner::GameSession() {
  if (mGame == nullptr) {
    mGame = std::make_unique<Game>();
    mSession->game = mGame.get();
    SetSceneGameSession(mSession.get());
    // A map is played with a mission: the plain one, which registers itself with the session.
    mGame->SetMission(new EMission());
  }
  return *mGame;
}

// A named command for a named unit, on another named unit or at a position, the way a player
// gives it: the unit alone is selected and the command goes through the game session's issue
// (Game::IssueCommand) with all of its pre-checks (every selected unit may execute it: the unit
// offers it enabled, the mission allows it, the caller and target tests pass), the mission's
// hooks, the push of the unit's actions and the command's note that it was issued. What a
// player cannot order is refused.
bool OrderRunner::IssueCommand(std::istringstream& line, std::string& error) {
  std::string unitName, commandName, where;
  if (!(line >> unitName >> commandName >> where)) {
    error = "a command needs NAME COMMAND @TARGET|X Y Z [CHILD]";
    return false;
  }
  Named* named = Find(unitName);
  if (named == nullptr) {
    error = "no unit of that name";
    return false;
  }
  ECommand* command = ECommandRegistry::Find(commandName.c_str());
  if (command == nullptr) {
    error = "no command of that name";
    return false;
  }
  EGenericObject* target = nullptr;
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  if (where.size() > 1 && where[0] == '@') {
    Named* other = Find(where.substr(1));
    if (other == nullptr) {
      error = "no target unit of that name";
      return false;
    }
    target = other->unit;
    position = {target->mPosition.x, target->mPosition.y, target->mPosition.z, 1.0f};
  } else {
    std::string y, z;
    if (!Number(where, position.x) || !(line >> y >> z) || !Number(y, position.y) || !Number(z, position.z)) {
      error = "a command's position needs X Y Z";
      return false;
    }
  }
  int32_t child = 0;
  if (std::string word; line >> word) child = std::atoi(word.c_str());
  Game& game = GameSession();
  // The checks read the category counters the session's object pass gives the mission; the
  // runner ticks the objects itself, so they are counted as they stand now.
  game.CountObjects();
  SetCursorPosition(position);
  game.GetCommandPanel().SetTargetPosition(position);
  EGenericObject* unit = named->unit;
  const char* name = command->GetName().GetText();
  EScene& scene = mScene.GetScene();
  scene.DeselectAll(false);
  // A unit the player cannot select (not the player's, hidden, blocked or wrecked) takes no order.
  const bool selected = scene.Select(unit, false) && unit->IsSelected();
  bool issued = selected && game.IssueCommand(command, target, child, false, false);
  // A command aimed at the selected unit that needs a picked target is armed, not issued.
  if (issued && game.GetCommandPanel().GetBlinkCommand() == command) {
    game.GetCommandPanel().SetBlinkCommand(nullptr);
    issued = false;
  }
  scene.DeselectAll(false);
  named->commands[commandName] = issued;
  if (!issued) {
    std::printf("command %s for %s: refused%s\n", name, unitName.c_str(), selected ? "" : " (not selectable)");
    return true;
  }
  const EActionList& queued = unit->GetActionList();
  std::string classes;
  for (int index = 0; index < queued.GetCount(); ++index)
    if (const EAction* action = queued.GetAt(index)) classes += std::string(" ") + action->GetName();
  std::printf("command %s for %s: issued, %d actions queued:%s\n", name, unitName.c_str(),
              static_cast<int>(queued.GetCount()), classes.c_str());
  return true;
}

// The table of orders: how a class's Init arguments are read from a scenario line.
bool OrderRunner::PushOrder(Named& named, const std::string& className, std::istringstream& args,
                            std::string& error) {
  const std::vector<std::string> words = Words(args);
  EGenericObject* unit = named.unit;
  // --- Boarding ---
  if (className == EActionDogDig::kClassName) {
    float seconds = 0.0f;
    if (words.size() != 1 || !Number(words[0], seconds) || unit->PushAction<EActionDogDig>(APM_APPEND, seconds) == nullptr) {
      error = "EActionDogDig SECONDS";
      return false;
    }
    return true;
  }
  if (className == EActionEnterCar::kClassName || className == EActionLeaveCar::kClassName) {
    Named* vehicle = !words.empty() && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    float count = -1.0f, index = -1.0f;
    const bool row = words.size() == 3 && Number(words[1], count) && Number(words[2], index);
    if (vehicle == nullptr || (words.size() != 1 && !row) || (className == EActionEnterCar::kClassName && row)) {
      error = className == EActionEnterCar::kClassName ? "EActionEnterCar @VEHICLE" : "EActionLeaveCar @VEHICLE [COUNT INDEX]";
      return false;
    }
    const bool pushed =
        className == EActionEnterCar::kClassName
            ? unit->PushAction<EActionEnterCar>(APM_APPEND, vehicle->unit) != nullptr
            : unit->PushAction<EActionLeaveCar>(APM_APPEND, vehicle->unit, static_cast<int32_t>(count),
                                                static_cast<int32_t>(index)) != nullptr;
    if (!pushed) error = "the action refused its arguments";
    return pushed;
  }
  // --- Treatment ---
  if (className == EActionTreatPerson::kClassName) {
    Named* patient = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    if (patient == nullptr) {
      error = "EActionTreatPerson @PATIENT";
      return false;
    }
    if (unit->PushAction<EActionTreatPerson>(APM_APPEND, patient->unit) == nullptr) {
      error = "the action refused its arguments";
      return false;
    }
    return true;
  }
  // --- Hoses and equipment: using the carried equipment on a named unit, walking with a hose ---
  if (className == EActionUseEquipment::kClassName) {
    Named* other = words.size() == 3 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    float value = 0.0f, seconds = 0.0f;
    if (other == nullptr || !Number(words[1], value) || !Number(words[2], seconds)) {
      error = "EActionUseEquipment @UNIT VALUE SECONDS";
      return false;
    }
    // The builder scene's units keep the bounds they were made with; the use measures edge
    // distances, so both are centred where they stand now.
    for (EGenericObject* placed : {unit, other->unit}) {
      const eng::Vec3 at = placed->mPosition;
      placed->SetBounds({at.x, at.y, at.z, 1.0f}, placed->GetRadius(), placed->GetRadius2D(), 0.0f);
    }
    if (unit->PushAction<EActionUseEquipment>(APM_APPEND, other->unit, static_cast<int32_t>(value), seconds) ==
        nullptr) {
      error = "the action refused its arguments";
      return false;
    }
    return true;
  }
  if (className == EActionMoveWithHose::kClassName) {
    // The runner runs no scene frame, which lays the hoses out; the walk's hose range is measured
    // from a hose's start at its connector, so the hoses are laid out before the walk is queued.
    EScene& scene = mScene.GetScene();
    for (auto* node = scene.mHoses.First(); node != nullptr; node = scene.mHoses.Next(node))
      if (node->mValue != nullptr) node->mValue->Update();
    float x = 0.0f, y = 0.0f;
    if (words.size() != 2 || !Number(words[0], x) || !Number(words[1], y) ||
        unit->PushAction<EActionMoveWithHose>(APM_APPEND, x, y, 0.0f) == nullptr) {
      error = "EActionMoveWithHose X Y";
      return false;
    }
    return true;
  }
  // --- Equipment: fetching from a named unit (KIND) and using a named unit (SECONDS) ---
  if (className == EActionGetEquipment::kClassName || className == EActionUse::kClassName) {
    Named* other = words.size() == 2 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    float value = 0.0f;
    if (other == nullptr || !Number(words[1], value)) {
      error = className + " @UNIT " + (className == EActionUse::kClassName ? "SECONDS" : "KIND");
      return false;
    }
    const bool pushed =
        className == EActionUse::kClassName
            ? unit->PushAction<EActionUse>(APM_APPEND, other->unit, value) != nullptr
            : unit->PushAction<EActionGetEquipment>(APM_APPEND, other->unit, static_cast<uint32_t>(value), false) != nullptr;
    if (!pushed) {
      error = "the action refused its arguments";
      return false;
    }
    return true;
  }
  if (className == EActionGetDog::kClassName || className == EActionCallDog::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    if (other == nullptr) {
      error = className + " @UNIT";
      return false;
    }
    const bool pushed = className == EActionGetDog::kClassName
                            ? unit->PushAction<EActionGetDog>(APM_APPEND, other->unit) != nullptr
                            : unit->PushAction<EActionCallDog>(APM_APPEND, other->unit) != nullptr;
    if (!pushed) error = "the action refused its arguments";
    return pushed;
  }
  if (className == EActionMoveWithDog::kClassName) {
    float x = 0.0f, y = 0.0f;
    if (words.size() != 2 || !Number(words[0], x) || !Number(words[1], y) ||
        unit->PushAction<EActionMoveWithDog>(APM_APPEND, x, y, 0.0f) == nullptr) {
      error = "EActionMoveWithDog X Y";
      return false;
    }
    return true;
  }
  if (className == EActionUnlinkPerson::kClassName) {
    if (!words.empty() || unit->PushAction<EActionUnlinkPerson>(APM_APPEND) == nullptr) {
      error = "EActionUnlinkPerson takes no arguments";
      return false;
    }
    return true;
  }
  if (className == EActionFindPath::kClassName) {
    if (!words.empty() && words[0].size() > 1 && words[0][0] == '@') {
      Named* goal = Find(words[0].substr(1));
      float values[4] = {0.0f, 0.0f, EActionFindPath::kObjectApproachDistance,
                         EActionFindPath::kObjectMaxApproachDistance};
      for (size_t k = 1; k < words.size() && k <= 4; ++k) {
        if (!Number(words[k], values[k - 1])) {
          error = "a number was expected";
          return false;
        }
      }
      if (goal == nullptr || words.size() < 2) {
        error = "EActionFindPath @GOAL MODE [RANGE DISTANCE MAXDISTANCE]";
        return false;
      }
      if (unit->PushAction<EActionFindPath>(APM_APPEND, goal->unit, static_cast<uint32_t>(values[0]), values[1],
                                            values[2], values[3]) == nullptr) {
        error = "the action refused its arguments";
        return false;
      }
      return true;
    }
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (words.size() < 3 || words.size() > 4) {
      error = "EActionFindPath X Y Z [HEADING]";
      return false;
    }
    for (size_t k = 0; k < words.size(); ++k) {
      if (!Number(words[k], v[k])) {
        error = "a number was expected";
        return false;
      }
    }
    EActionFindPath* pushed =
        words.size() == 4 ? unit->PushAction<EActionFindPath>(APM_APPEND, v[0], v[1], v[2], v[3] * kDegrees)
                          : unit->PushAction<EActionFindPath>(APM_APPEND, eng::Vec4{v[0], v[1], v[2], 1.0f}, 0.0f);
    if (pushed == nullptr) {
      error = "the push was refused";
      return false;
    }
    return true;
  }
  // --- Helicopter flights ---
  if (className == EActionFlyTo::kClassName) {
    // X Y Z, and with a heading (degrees) a landing there.
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (words.size() < 3 || words.size() > 4) {
      error = "EActionFlyTo X Y Z [HEADING]";
      return false;
    }
    for (size_t k = 0; k < words.size(); ++k) {
      if (!Number(words[k], v[k])) {
        error = "a number was expected";
        return false;
      }
    }
    if (unit->PushAction<EActionFlyTo>(APM_APPEND, v[0], v[1], v[2], words.size() == 4, v[3]) == nullptr) {
      error = "the push was refused";
      return false;
    }
    return true;
  }
  // --- Helicopter follow and drone launch ---
  if (className == EActionHeliFollow::kClassName || className == EActionStartFWDrone::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    if (other == nullptr) {
      error = className + " @UNIT";
      return false;
    }
    if (className == EActionHeliFollow::kClassName) {
      if (unit->PushAction<EActionHeliFollow>(APM_APPEND, other->unit) == nullptr) {
        error = "the push was refused";
        return false;
      }
      return true;
    }
    // The carrier holds the drone (hidden inside it) before it launches it.
    other->unit->SetTransform(unit->mPosition, unit->mRotation);
    unit->AttachObject(other->unit);
    other->unit->Hide();
    if (unit->PushAction<EActionStartFWDrone>(APM_APPEND) == nullptr) {
      error = "the push was refused";
      return false;
    }
    return true;
  }
  if (className == EActionReturnToBase::kClassName) {
    if (!words.empty()) {
      error = "EActionReturnToBase takes no arguments";
      return false;
    }
    if (unit->PushAction<EActionReturnToBase>(APM_APPEND) == nullptr) {
      error = "the push was refused";
      return false;
    }
    return true;
  }
  // --- Arrival from outside the map ---
  if (className == EActionUnitArrived::kClassName) {
    auto* vehicle = dynamic_cast<EVehicle*>(unit);
    if (vehicle == nullptr || words.size() != 3) {
      error = "EActionUnitArrived X Y HEADING needs a vehicle";
      return false;
    }
    const float v[3] = {std::strtof(words[0].c_str(), nullptr), std::strtof(words[1].c_str(), nullptr),
                        std::strtof(words[2].c_str(), nullptr)};
    vehicle->mTargetPosition = {v[0], v[1], 0.0f, 1.0f};
    vehicle->mTargetRotation = eng::RotationZ(v[2] * kDegrees);
    GameSession();  // with its plain mission
    // Silent: the plain mission has nothing to do with the arrival.
    if (vehicle->PushAction<EActionUnitArrived>(APM_APPEND, true) == nullptr) {
      error = "the push was refused";
      return false;
    }
    return true;
  }
  // --- Loading, towing and pushing ---
  if (className == EActionLoadUp::kClassName || className == EActionLoadUpIntoVehicle::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    const bool pushed =
        other != nullptr && (className == EActionLoadUp::kClassName
                                 ? unit->PushAction<EActionLoadUp>(APM_APPEND, other->unit) != nullptr
                                 : unit->PushAction<EActionLoadUpIntoVehicle>(APM_APPEND, other->unit) != nullptr);
    if (!pushed) error = className + " @UNIT";
    return pushed;
  }
  // --- Bundled prototypes and fire ---
  if (className == EActionExtinguish::kClassName || className == EActionCool::kClassName) {
    const bool extinguish = className == EActionExtinguish::kClassName;
    Named* other = words.size() == (extinguish ? 2u : 1u) && words[0].size() > 1 && words[0][0] == '@'
                       ? Find(words[0].substr(1))
                       : nullptr;
    float strength = 0.0f;
    const bool read = other != nullptr && (!extinguish || Number(words[1], strength));
    const bool pushed =
        read && (extinguish ? unit->PushAction<EActionExtinguish>(APM_APPEND, other->unit, strength) != nullptr
                            : unit->PushAction<EActionCool>(APM_APPEND, other->unit) != nullptr);
    if (!pushed) error = extinguish ? "EActionExtinguish @TARGET STRENGTH" : "EActionCool @TARGET (a coolable unit)";
    return pushed;
  }
  // --- Lifting persons ---
  if (className == EActionLiftPerson::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    const bool pushed = other != nullptr && unit->PushAction<EActionLiftPerson>(APM_APPEND, other->unit) != nullptr;
    if (!pushed) error = "EActionLiftPerson @PERSON";
    return pushed;
  }
  // --- Houses and evacuation ---
  if (className == EActionEnterHouse::kClassName || className == EActionLeaveHouse::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    EGenericObject* house = other != nullptr ? other->unit : nullptr;
    const bool pushed =
        house != nullptr && (className == EActionEnterHouse::kClassName
                                 ? unit->PushAction<EActionEnterHouse>(APM_APPEND, house) != nullptr
                                 : unit->PushAction<EActionLeaveHouse>(APM_APPEND, house) != nullptr);
    if (!pushed) error = className + " @HOUSE";
    return pushed;
  }
  if (className == EActionEvacuate::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    const bool pushed = other != nullptr && unit->PushActionEvacuate(APM_APPEND, other->unit) != nullptr;
    if (!pushed) error = "EActionEvacuate @HOUSE (from a vehicle)";
    return pushed;
  }
  // --- Installing and turning ---
  if (className == EActionInstall::kClassName || className == EActionTurnBase::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    const bool pushed =
        other != nullptr && (className == EActionInstall::kClassName
                                 ? unit->PushAction<EActionInstall>(APM_APPEND, other->unit) != nullptr
                                 : unit->PushAction<EActionTurnBase>(APM_APPEND, other->unit) != nullptr);
    if (!pushed) error = className + " @TARGET";
    return pushed;
  }
  // --- Doors, repairs, inspection and terrain work ---
  if (className == EActionTreeChopped::kClassName) {
    // As the saw pushes it: on the tree, in place of what it did.
    float dx = 0.0f, dy = 0.0f;
    const bool read = words.size() == 2 && std::sscanf(words[0].c_str(), "%f", &dx) == 1 &&
                      std::sscanf(words[1].c_str(), "%f", &dy) == 1;
    const bool pushed = read && unit->PushAction<EActionTreeChopped>(APM_REPLACE, eng::Vec3{dx, dy, 0.0f}) != nullptr;
    if (!pushed) error = "EActionTreeChopped DX DY";
    return pushed;
  }
  if (className == EActionPlanate::kClassName) {
    Named* other = words.size() == 1 && words[0].size() > 1 && words[0][0] == '@' ? Find(words[0].substr(1)) : nullptr;
    const bool pushed = other != nullptr && unit->PushActionPlanate(APM_APPEND, other->unit) != nullptr;
    if (!pushed) error = "EActionPlanate @UNIT (the wheel loader flattens the unit)";
    return pushed;
  }
  if (className == EActionMove::kClassName) {
    EPath* path = words.size() == 1 ? mScene.FindTrafficPath(words[0]) : nullptr;
    if (path == nullptr) {
      error = "EActionMove PATH (a map path of the layout)";
      return false;
    }
    // Traffic on a map path: the unit's own path following pushes the moves along it.
    if (!unit->SetPath(path, true, path->mSpeed, false) ||
        EActionMove::PushActionMoveAlongPath(*unit, APM_APPEND, path, true) == nullptr) {
      error = "the push was refused";
      return false;
    }
    named.followsPath = true;
    // The builder scene gives units their box around the origin; the grid and zones take boxes
    // in the world, so the box goes with the unit from here on.
    named.boxMin = unit->GetBoxMin();
    named.boxMax = unit->GetBoxMax();
    return true;
  }
  if (className == EActionRedirect::kClassName) {
    if (!words.empty()) {
      error = "EActionRedirect takes no arguments";
      return false;
    }
    if (unit->PushAction<EActionRedirect>(APM_APPEND) == nullptr) {
      error = "the push was refused";
      return false;
    }
    return true;
  }
  error = "no order for that action class";
  return false;
}

void OrderRunner::Tick() {
  ++mTicks;
  mSession->ticks = mTicks;
  StepThrowing();
  mScene.GetWorld().ticks = static_cast<uint32_t>(mTicks);
  bool changed = false;
  for (Named& named : mUnits) {
    if (named.worldBox) {
      // The vehicle's function module (a cannon's aim, a ladder's parts and turn) runs with the
      // vehicle, before its actions look at it.
      if (auto* vehicle = dynamic_cast<EVehicle*>(named.unit); vehicle != nullptr && !vehicle->IsHidden()) {
        if (EVehicleFunction* module = vehicle->GetFunction()) module->Update();
      }
    }
    // The object's own step of its list: an action done for good hides it.
    named.unit->TickActions();
    // A holder's companion keeps its place at the holder's side, as the game object's tick does.
    if (named.unit->mCompanionID >= 0) named.unit->UpdateCompanion(named.unit->mPosition, named.unit->mRotation);
    // --- police commands: the route finder's world learns who is led and whom a person leads (as
    // the game's world reads them from the persons), so that a leader's walk passes its led person ---
    if (const auto* person = dynamic_cast<const EPerson*>(named.unit);
        person != nullptr && (mScene.GetWorld().GetActorKind(person->mID) & AK_PERSON) != 0) {
      routertest::SceneActor& actor = mScene.GetWorld().Actor(person->mID);
      actor.person.linked = person->IsLinked();
      actor.person.companionId = person->mCompanionID;
    }
    const auto* findPath = dynamic_cast<const EActionFindPath*>(named.unit->GetCurrentAction());
    const auto* flyTo = dynamic_cast<const EActionFlyTo*>(named.unit->GetCurrentAction());
    const auto* flyUp = dynamic_cast<const EActionDroneFlyUp*>(named.unit->GetCurrentAction());
    int32_t state = findPath != nullptr ? findPath->GetState() : (flyTo != nullptr ? flyTo->GetState() : -1);
    if (flyUp != nullptr) state = static_cast<int32_t>(flyUp->GetState());
    if (const auto* treat = dynamic_cast<const EActionTreatPerson*>(named.unit->GetCurrentAction()))
      state = static_cast<int32_t>(treat->GetPhase());
    // --- Hoses and equipment: a jump onto a pad is remembered with the pad's place ---
    if (const auto* jump = dynamic_cast<const EActionJumpOnPad*>(named.unit->GetCurrentAction())) {
      if (!named.jumped) changed = true;
      named.jumped = true;
      if (const EGenericObject* pad = mScene.GetScene().FindGenericObject(jump->GetPadId()))
        named.landed = pad->mPosition;
    }
    TickHeights(*named.unit, state);
    TickPolice(named, state);
    TickUnloading(named);
    TickFirearms(named);
    TickThrowing(named);
    if (state > named.highestState) named.highestState = state;
    if (named.unit->HasAction(EActionReturnToBase::kClassName)) named.returning = true;
    if (named.returning && named.unit->IsHidden()) {
      if (!named.wentHome) changed = true;
      named.wentHome = true;
    }
    if (state != named.lastState) changed = true;
    named.lastState = state;
    const int burning = CountBurning(*named.unit);
    if (burning != named.lastBurning) changed = true;
    named.lastBurning = burning;
    // The street-route mode: on the street (route 1), its indicators there, and off it (route 2).
    if (findPath != nullptr && findPath->IsStreetMode() && state == EActionFindPath::kFollowing) {
      if (findPath->GetCurrentRoute() == 1) named.onStreet = true;
      if (findPath->GetCurrentRoute() == 2 && named.onStreet) named.leftStreet = true;
      if (findPath->GetIndicatorSide() != 0) named.indicated = true;
    }
    const uint32_t indicators = findPath != nullptr ? findPath->GetIndicatorSide() : 0u;
    if (indicators != named.lastIndicators) changed = true;
    named.lastIndicators = indicators;
    // --- Traffic redirection ---
    if (named.followsPath) {
      // The unit's own path following, and the scene's record of where it is: the grid finds it
      // in zones and the route finder's world answers for it.
      named.unit->FollowPath();
      routertest::SceneActor& actor = mScene.GetWorld().Actor(named.unit->mID);
      actor.position = named.unit->mPosition;
      actor.rotation = named.unit->mRotation;
      named.unit->SetBox(named.unit->mPosition + named.boxMin, named.unit->mPosition + named.boxMax);
      SceneGrid& grid = mScene.GetScene().mGrid;
      if (grid.ContainsObject(named.unit)) grid.RemoveObject(named.unit, true);
      grid.AddObject(named.unit);
      if (named.unit->IsCurrentAction(EActionRedirectCar::kClassName)) {
        if (!named.redirected) changed = true;
        named.redirected = true;
      }
    }
  }
  {
    EScene& scene = mScene.GetScene();
    std::vector<EGenericObject*> placed;
    for (auto* node = scene.mObjects.First(); node != nullptr; node = scene.mObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object == nullptr ||
          std::any_of(mUnits.begin(), mUnits.end(), [&](const Named& named) { return named.unit == object; }))
        continue;
      // Without its model a placed object has no bounds of its own: it stands in a box of the
      // inflated jump pad's size where it was put.
      if (object->mEntity == nullptr && mPlacedBoxed.insert(object->GetId()).second) {
        const eng::Vec3 half{kPlacedHalf, kPlacedHalf, kPlacedHeight * 0.5f};
        const eng::Vec3 centre = object->mPosition + eng::Vec3{0.0f, 0.0f, half.z};
        object->SetBox(centre - half, centre + half);
        object->SetBounds({centre.x, centre.y, centre.z, 1.0f}, half.Length(), std::hypot(half.x, half.y), 0.0f);
        SceneGrid& grid = scene.mGrid;
        if (grid.ContainsObject(object)) grid.RemoveObject(object, true);
        grid.AddObject(object);
      }
      if (TickThrown(*object)) continue;
      if (object->HasActions()) placed.push_back(object);
    }
    for (EGenericObject* object : placed) {
      const bool had = object->HasActions();
      object->TickActions();
      if (had != object->HasActions()) changed = true;
    }
  }
  // --- enterable houses: each house's own part of its tick, as the game object's tick runs it:
  // the doors move, and an open cut-away closes once nobody keeps it open (the basket left the
  // window, the last squad member came out) ---
  {
    EScene& scene = mScene.GetScene();
    for (auto* node = scene.mOpenHouses.First(); node != nullptr; node = scene.mOpenHouses.Next(node)) {
      auto* house = dynamic_cast<EOpenHouse*>(node->mValue);
      if (house == nullptr) continue;
      house->UpdateDoorAnimators();
      if (house->IsCutawayOpen()) house->UpdateCutaway();
    }
  }
  // --- Bundled prototypes and fire: the fire turn of the tick ---
  mFireTurn->Tick(mScene.GetScene());
  // A burnt model set by the fire turn brings its own bounds: the boxes go back where the units stand.
  for (Named& named : mUnits) {
    if (named.worldBox) KeepBoxInWorld(named);
  }
  {
    EScene& scene = mScene.GetScene();
    // A tanker's connectors follow it (its module placed them) but have no model to take bounds
    // from: the couplings measure their reach from the bounds, so these stand where they are.
    for (Named& named : mUnits) {
      auto* vehicle = dynamic_cast<EVehicle*>(named.unit);
      const auto* tanker = vehicle != nullptr ? dynamic_cast<const EVehicleFunctionGTF*>(vehicle->GetFunction()) : nullptr;
      for (int i = 0; tanker != nullptr && i < EVehicleFunctionGTF::kConnectorCount; ++i) {
        EGenericObject* connector = tanker->GetConnector(i);
        if (connector == nullptr || connector->mEntity != nullptr) continue;
        const eng::Vec3 at = connector->mPosition;
        connector->SetBounds({at.x, at.y, at.z, 1.0f}, kConnectorRadius, kConnectorRadius, 0.0f);
      }
    }
    // The hoses are laid out from their connectors as the scene's frame lays them: a walk with a
    // hose measures its reach from the hose's start.
    for (auto* node = scene.mHoses.First(); node != nullptr; node = scene.mHoses.Next(node))
      if (node->mValue != nullptr) node->mValue->Update();
  }
  // The route finder's searches get their per-frame budget once a tick.
  mScene.GetFinder().Update();
  if (changed) PrintUnits();
}

// --- Treatment and rescue dogs ---
EGenericObject* OrderRunner::AddTreatmentPerson(const std::string& kind) {
  const bool doctor = kind == "doctor", handler = kind == "handler", dog = kind == "dog";
  const bool squad = doctor || handler || dog;
  const BLWString name = BLString(kind.c_str()).ToWide();
  auto prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), name, BLString((kind + ".zqp").c_str()).ToWide());
  prototype->mRole = squad ? PRT_SQUAD : PRT_CIVILIAN;
  if (doctor) prototype->mCommands.emplace_back("Heal");
  if (handler) {
    prototype->mCommands.emplace_back("CallDog");
    prototype->mCommands.emplace_back("SendDog");
  }
  if (dog) {
    for (const char* clip : {"bark", "findperson", "idle"}) {
      AnimationSetting setting;
      setting.mName = clip;
      prototype->mAnimations[BLString(clip)] = setting;
    }
  }
  auto* person = new EPerson(prototype.get());
  mPrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kPerson, person);
  if (unit == nullptr) return nullptr;
  mTreatmentPersons.push_back(unit);
  person->SetRole(squad ? PRT_SQUAD : PRT_CIVILIAN, true);
  if (kind == "dying") {
    // Dying: its life runs out below zero; an injured person's health is spent, as the injury
    // leaves it.
    person->mInjuryState = 2;
    person->mHealth = 0.0f;
    person->mLife = -10.0f;
  }
  return unit;
}

EGenericObject* OrderRunner::AddDogVan() {
  auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"dogvan"), BLWString(u"dogvan.zqp"));
  prototype->mTaskType = 23;
  prototype->mNumTransports = 2;
  auto* vehicle = new EVehicle(prototype.get());
  mVehiclePrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kCar, vehicle);
  if (unit != nullptr) mTreatmentPersons.push_back(unit);
  return unit;
}

// --- Bundled prototypes and fire ---
bool OrderRunner::AddPrototypeUnit(const std::string& name, const std::string& file, float x, float y, float heading,
                                   std::istringstream& options, std::string& error) {
  PrototypeLookup* lookup = GetPrototypeLookup();
  Prototype* prototype = lookup != nullptr ? lookup->GetPrototype(BLString(file.c_str()).ToWide()) : nullptr;
  if (prototype == nullptr) {
    error = "no prototype of that file (\"media\" comes before the scene)";
    return false;
  }
  if (Find(name) != nullptr) {
    error = "a unit of that name exists";
    return false;
  }
  bool burning = false;
  eng::Vec3 size{100.0f, 100.0f, 100.0f};
  bool sized = false;  // Bridge laying: a vehicle's box from the line (the layer's reach)
  for (std::string option; options >> option;) {
    if (option == "burning") {
      burning = true;
    } else if (option == "box") {
      sized = true;
      if (!(options >> size.x >> size.y >> size.z) || size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) {
        error = "box W D H needs three sizes above 0";
        return false;
      }
    } else if (option == "equipment" || option == "flags") {
      // What a bundled unit carries and what an object is good for come from the shipped data,
      // as the player has them: equipment is fetched from a vehicle that hands it out.
      error = "a bundled prototype's " + option +
              " cannot be set: a person fetches equipment (a Get command), and flags come from the prototype";
      return false;
    } else {
      error = "a prototype unit's options are \"burning\" and \"box W D H\"";
      return false;
    }
  }
  EGenericObject* made = InstalledMedia::Make(*prototype);
  if (made == nullptr && (prototype->GetType() == Prototype::PT_OPEN_HOUSE || prototype->GetType() == Prototype::PT_HOUSE))
    made = mScene.GetScene().CreateObjectFromPrototype(prototype, -1);
  if (made == nullptr) {
    error = "the runner places persons, vehicles, plain objects and houses only";
    return false;
  }
  const bool person = (made->GetKind() & AK_PERSON) != 0;
  const bool vehicle = (made->GetKind() & AK_VEHICLE) != 0;
  const eng::Vec3 at{x, y, 0.0f};
  EGenericObject* unit = nullptr;
  if (person || vehicle) {
    unit = mScene.AddUnit(person ? Mover::kPerson : Mover::kCar, made);
    if (unit != nullptr) {
      unit->SetTransform(at, eng::RotationZ(heading * kDegrees));
      mScene.GetFinder().UpdateObject(unit);
      unit->SetSpeed(person ? 4.0f : 15.0f);
      // A vehicle's function module makes its parts (a ladder's turntable and basket, a cannon's
      // monitor) when it is installed, as a vehicle entering the map has it.
      if (auto* carrier = dynamic_cast<EVehicle*>(unit)) {
        if (EVehicleFunction* module = carrier->GetFunction(); module != nullptr && module->mAttachedObjects.empty())
          module->OnInstall();
        // The parts stand where the vehicle does from the start.
        carrier->PushTransform();
      }
    }
  } else {
    unit = mScene.PlaceObject(made, at, heading * kDegrees, size);
  }
  if (unit == nullptr) {
    error = "the unit could not be added";
    return false;
  }
  // Removed from the scene while the commands its prototype names still exist.
  mTreatmentPersons.push_back(unit);
  if (burning) {
    // Heat past each fire object's combustion: it ignites at its next fire turn, at full heat.
    for (Actor* actor : unit->mFireObjects) {
      EFireObject* fire = ToFireObject(actor);
      if (fire == nullptr || fire->mMaterial == nullptr) continue;
      fire->AddHeat(fire->mMaterial->mCombustion + fire->mMaterial->mMaxTemp, 1.0f, nullptr);
    }
  }
  mUnits.push_back(Named{});
  mUnits.back().name = name;
  mUnits.back().unit = unit;
  // The box in the world, where the actions measure reach: it goes with the unit every tick.
  mUnits.back().worldBox = true;
  const bool ownBox = person || (vehicle && !sized);
  mUnits.back().boxBounds = !ownBox;
  mUnits.back().boxMin = ownBox ? unit->GetBoxMin() : eng::Vec3{-size.x / 2.0f, -size.y / 2.0f, 0.0f};
  mUnits.back().boxMax = ownBox ? unit->GetBoxMax() : eng::Vec3{size.x / 2.0f, size.y / 2.0f, size.z};
  KeepBoxInWorld(mUnits.back());
  return true;
}

void OrderRunner::KeepBoxInWorld(Named& named) {
  EGenericObject& unit = *named.unit;
  unit.SetBox(unit.mPosition + named.boxMin, unit.mPosition + named.boxMax);
  if ((unit.GetKind() & (AK_PERSON | AK_VEHICLE)) == 0 || named.boxBounds) {
    // A plain object without a model has no bounds of its own: they are its box's (as are those
    // of a vehicle whose line gives its size).
    const eng::Vec3 half = (named.boxMax - named.boxMin) * 0.5f;
    const eng::Vec3 centre = unit.mPosition + (named.boxMin + named.boxMax) * 0.5f;
    unit.SetBounds({centre.x, centre.y, centre.z, 1.0f}, half.Length(), std::hypot(half.x, half.y), 0.0f);
  }
  SceneGrid& grid = mScene.GetScene().mGrid;
  if (grid.ContainsObject(&unit)) grid.RemoveObject(&unit, true);
  grid.AddObject(&unit);
}

int OrderRunner::CountBurning(const EGenericObject& unit, int* total) {
  int burning = 0, count = 0;
  for (const Actor* actor : unit.mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    if (fire == nullptr) continue;
    ++count;
    if (fire->mBurning) ++burning;
  }
  if (total != nullptr) *total = count;
  return burning;
}

bool OrderRunner::HandleBoarding(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "unit") {
    std::string name, kind;
    float x = 0, y = 0, heading = 0;
    if (!(line >> name >> kind >> x >> y >> heading) ||
        (kind != "ambulance" && kind != "paramedics" && kind != "injured" && kind != "firefighter" &&
         kind != "towtruck" && kind != "wreck" && kind != "keptwreck"))
      return putBack();
    handled = true;
    if (Find(name) != nullptr || mInjuredIds.count(name) != 0) {
      error = "a unit of that name exists";
      return false;
    }
    EGenericObject* unit = AddBoardingUnit(kind);
    if (unit == nullptr) {
      error = "the unit could not be added";
      return false;
    }
    unit->SetTransform({x, y, 0.0f}, eng::RotationZ(heading * kDegrees));
    if (auto* vehicle = dynamic_cast<EVehicle*>(unit); vehicle != nullptr && kind != "ambulance") {
      vehicle->mTargetPosition = {x, y, 0.0f, 1.0f};
      vehicle->mTargetRotation = vehicle->mRotation;
      vehicle->SetName(BLString(name.c_str()).ToWide());
    }
    if (kind == "injured") {
      // Not stepped by the runner: it is carried and loaded, and may leave the map with its vehicle.
      mInjuredIds[name] = unit->GetId();
      return true;
    }
    mScene.GetFinder().UpdateObject(unit);
    unit->SetSpeed(kind == "ambulance" ? 15.0f : 4.0f);
    mUnits.push_back(Named{});
    mUnits.back().name = name;
    mUnits.back().unit = unit;
    return true;
  }
  if (word == "carry" || word == "seat") {
    handled = true;
    std::string name, where;
    Named* named = line >> name >> where ? Find(name) : nullptr;
    Named* other = where.size() > 1 && where[0] == '@' ? Find(where.substr(1)) : nullptr;
    auto* person = named != nullptr ? dynamic_cast<EPerson*>(named->unit) : nullptr;
    if (word == "carry") {
      EPerson* carried = where.size() > 1 && where[0] == '@' ? FindBoardingPerson(where.substr(1)) : nullptr;
      if (person == nullptr || carried == nullptr || carried == person) {
        error = "carry NAME @PERSON needs two persons";
        return false;
      }
      carried->SetTransform(person->mPosition, person->mRotation);
      person->AttachObject(carried);
      carried->SetContainer(person, true);
      return true;
    }
    auto* vehicle = other != nullptr ? dynamic_cast<EVehicle*>(other->unit) : nullptr;
    if (person == nullptr || vehicle == nullptr || !vehicle->AddPassenger(person)) {
      error = "seat NAME @VEHICLE needs a person and a vehicle with a free passenger seat";
      return false;
    }
    person->SetTransform(vehicle->mPosition, vehicle->mRotation);
    person->SetAttachedTo(vehicle);
    person->Hide();
    return true;
  }
  if (word != "expect") return false;
  std::string name, what, vehicleName;
  if (!(line >> name >> what) || (what != "aboard" && what != "beside" && what != "gone" && what != "doing" &&
                                  what != "idle"))
    return putBack();
  if (what == "doing" || what == "idle") {
    // The unit's current action is of the class, or it has none left.
    handled = true;
    Named* unit = Find(name);
    std::string className;
    if (unit == nullptr || (what == "doing" && !(line >> className))) {
      error = "expect NAME doing CLASS, or NAME idle";
      return false;
    }
    ++mExpectations;
    const EAction* current = unit->unit->GetCurrentAction();
    const bool held = what == "idle" ? current == nullptr : current != nullptr && className == current->GetName();
    std::printf("expect %s %s %s: %s\n", name.c_str(), what.c_str(), className.c_str(), held ? "held" : "NOT HELD");
    if (!held) ++mFailures;
    return true;
  }
  handled = true;
  Named* named = Find(name);
  EPerson* boardingPerson = FindBoardingPerson(name);
  if ((named == nullptr && boardingPerson == nullptr) || !(line >> vehicleName)) {
    error = "expect NAME aboard|beside VEHICLE, or NAME gone home";
    return false;
  }
  ++mExpectations;
  bool held = false;
  if (what == "gone") {
    if (vehicleName != "home") {
      error = "expect NAME gone home";
      return false;
    }
    held = named != nullptr && named->wentHome;
  } else {
    Named* other = Find(vehicleName);
    const auto* vehicle = other != nullptr ? dynamic_cast<const EVehicle*>(other->unit) : nullptr;
    const EPerson* person = boardingPerson;
    if (vehicle == nullptr || person == nullptr) {
      error = "expect NAME aboard|beside VEHICLE needs a person and a vehicle";
      return false;
    }
    const bool seated = vehicle->FindPassengerSeat(person) >= 0 || vehicle->FindTransportSeat(person) >= 0;
    const eng::Vec3 gap = person->mPosition - vehicle->mPosition;
    held = what == "aboard" ? seated : !seated && !person->IsHidden() && std::hypot(gap.x, gap.y) <= 400.0f;
  }
  std::printf("expect %s %s %s: %s\n", name.c_str(), what.c_str(), vehicleName.c_str(), held ? "held" : "NOT HELD");
  if (!held) ++mFailures;
  return true;
}

EPerson* OrderRunner::FindBoardingPerson(const std::string& name) {
  if (Named* named = Find(name)) return dynamic_cast<EPerson*>(named->unit);
  const auto found = mInjuredIds.find(name);
  return found != mInjuredIds.end() ? dynamic_cast<EPerson*>(mScene.GetScene().FindPerson(found->second)) : nullptr;
}

EGenericObject* OrderRunner::AddBoardingUnit(const std::string& kind) {
  if (kind == "towtruck" || kind == "wreck" || kind == "keptwreck") return AddTowingUnit(kind);
  if (kind == "ambulance") {
    auto prototype =
        std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"ambulance"), BLWString(u"ambulance.zqp"));
    prototype->mTaskType = boarding::kRtwType;
    prototype->mNumPassengers = 5;
    prototype->mNumTransports = 1;
    auto* vehicle = new EVehicle(prototype.get());
    mVehiclePrototypes.push_back(std::move(prototype));
    EGenericObject* unit = mScene.AddUnit(Mover::kCar, vehicle);
    if (unit != nullptr) mTreatmentPersons.push_back(unit);
    return unit;
  }
  // A civilian of the runner's own prototype; the squad kinds get their clips and role on it.
  auto* person = dynamic_cast<EPerson*>(AddTreatmentPerson(kind));
  if (person == nullptr) return nullptr;
  if (kind == "injured") {
    // Held by id instead: a vehicle leaving the map takes it along.
    mTreatmentPersons.pop_back();
    person->mInjuryState = 1;
    return person;
  }
  PersonPrototype& prototype = *mPrototypes.back();
  prototype.mRole = PRT_SQUAD;
  std::vector<const char*> clips{"carenter", "idle"};
  // The stretcher team is a paramedic team by its clips.
  if (kind == "paramedics") clips.insert(clips.end(), {"paramedicput", "paramedicget"});
  for (const char* clip : clips) {
    AnimationSetting setting;
    setting.mName = clip;
    prototype.mAnimations[BLString(clip)] = setting;
  }
  person->SetRole(PRT_SQUAD, true);
  return person;
}

void OrderRunner::PrintUnits() const {
  for (const Named& named : mUnits) {
    const EAction* current = named.unit->GetCurrentAction();
    const auto* findPath = dynamic_cast<const EActionFindPath*>(current);
    const eng::Vec3& p = named.unit->mPosition;
    if (findPath != nullptr) {
      const ERouterPath& route = findPath->GetRoute(1);
      std::printf("tick %lld %s %s state %d plans %d route %d nodes %.1f at %.1f %.1f",
                  static_cast<long long>(mTicks), named.name.c_str(), current->GetName(), findPath->GetState(),
                  findPath->GetPlanCount(), route.GetNodeCount(), static_cast<double>(route.GetLength()),
                  static_cast<double>(p.x), static_cast<double>(p.y));
      if (findPath->IsStreetMode()) {
        std::printf(" street leg %d indicators %u", findPath->GetCurrentRoute(), findPath->GetIndicatorSide());
      }
      std::printf("\n");
    } else if (const auto* flyTo = dynamic_cast<const EActionFlyTo*>(current)) {
      std::printf("tick %lld %s %s state %d route %d nodes %.1f at %.1f %.1f %.1f heading %.0f\n",
                  static_cast<long long>(mTicks), named.name.c_str(), current->GetName(), flyTo->GetState(),
                  flyTo->GetRoute().GetNodeCount(), static_cast<double>(flyTo->GetRoute().GetLength()),
                  static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z),
                  static_cast<double>(std::atan2(named.unit->mRotation.m[3], named.unit->mRotation.m[0]) / kDegrees));
    } else if (const auto* flyUp = dynamic_cast<const EActionDroneFlyUp*>(current)) {
      std::printf("tick %lld %s %s state %u at %.1f %.1f %.1f\n", static_cast<long long>(mTicks), named.name.c_str(),
                  current->GetName(), flyUp->GetState(), static_cast<double>(p.x), static_cast<double>(p.y),
                  static_cast<double>(p.z));
    } else if (const auto* treat = dynamic_cast<const EActionTreatPerson*>(current)) {
      // --- Treatment: the phase and the patient's life ---
      const EPerson* patient = treat_actions::FindPerson(treat->GetTargetId());
      std::printf("tick %lld %s %s phase %u patient life %.1f state %d\n", static_cast<long long>(mTicks),
                  named.name.c_str(), current->GetName(), treat->GetPhase(),
                  static_cast<double>(patient != nullptr ? patient->mLife : 0.0f),
                  patient != nullptr ? patient->mInjuryState : -1);
    } else {
      std::printf("tick %lld %s %s at %.1f %.1f", static_cast<long long>(mTicks), named.name.c_str(),
                  current != nullptr ? current->GetName() : "idle", static_cast<double>(p.x),
                  static_cast<double>(p.y));
      int total = 0;
      const int burning = CountBurning(*named.unit, &total);
      if (total > 0) std::printf(" fire %d of %d burning", burning, total);
      std::printf("\n");
    }
  }
}

// --- Loading, towing and pushing ---
EGenericObject* OrderRunner::AddTowingUnit(const std::string& kind) {
  const bool truck = kind == "towtruck";
  auto prototype = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(truck ? u"asf" : u"wreck"),
                                                      BLWString(truck ? u"asf.zqp" : u"wreck.zqp"));
  if (truck) {
    prototype->mTaskType = towing::kTowTruckType;
    prototype->mModelName = BLWString(kTowTruckModel);
  }
  auto* vehicle = new EVehicle(prototype.get());
  mVehiclePrototypes.push_back(std::move(prototype));
  EGenericObject* unit = mScene.AddUnit(Mover::kCar, vehicle);
  if (unit == nullptr) return nullptr;
  mTreatmentPersons.push_back(unit);
  // Set once the scene has set the object up (which clears them).
  if (truck) {
    vehicle->mRedeployDelay = kTowTruckRedeployDelay;
  } else {
    vehicle->SetWrecked(true);
    vehicle->mTransportWreck = kind == "keptwreck";
  }
  return unit;
}

bool OrderRunner::HandleTowing(const std::string& word, std::istringstream& line, std::string& error) {
  EScene& scene = mScene.GetScene();
  if (word == "mapbounds") {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!(line >> x0 >> y0 >> x1 >> y1) || x0 >= x1 || y0 >= y1) {
      error = "mapbounds needs X0 Y0 X1 Y1 of a box";
      return false;
    }
    Polygon& bounds = scene.mMapOuterBoundaries;
    bounds.Clear();
    bounds.AddPoint(x0, y0, 0.0f, false);
    bounds.AddPoint(x1, y0, 0.0f, false);
    bounds.AddPoint(x1, y1, 0.0f, false);
    bounds.AddPoint(x0, y1, 0.0f, false);
    return true;
  }
  std::string name;
  float x = 0, y = 0, heading = 0;
  Named* named = line >> name >> x >> y >> heading ? Find(name) : nullptr;
  auto* vehicle = named != nullptr ? dynamic_cast<EVehicle*>(named->unit) : nullptr;
  if (vehicle == nullptr) {
    error = "startpoint VEHICLE X Y HEADING needs a vehicle";
    return false;
  }
  auto* point = new StartEntryPoint();
  point->mPosition = {x, y, 0.0f, 1.0f};
  point->mDirection = {std::cos(heading * kDegrees), std::sin(heading * kDegrees), 0.0f, 1.0f};
  Actor* added = scene.AddActor(point, false);
  if (added == nullptr) {
    error = "the start entry point could not be added";
    return false;
  }
  vehicle->mStartEntryPointId = added->mID;
  return true;
}

}  // namespace rfscenario
