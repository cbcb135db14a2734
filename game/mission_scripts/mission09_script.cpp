// EMission09's incidents: the crew's jump and the boats, the fading rain, the cloud routes and
// their contamination of persons, civil cars and civil groups, the truck accident with its
// cut-scene, crash and explosion, and the fires.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/spawn_point.h"
#include "game/mission_scripts/mission09.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace m09names = mission09;

// A missing class name matches nothing, so callers may pass it on unchecked.
bool Mission09IsClass(const char* className, const char* name) {
  return className != nullptr && std::strcmp(className, name) == 0;
}

// The mission keeps objects as identifiers and looks them up at each use. An id of -1 means none;
// it gives null, as does a missing scene, and callers test for null before they touch the object.
EGenericObject* Mission09Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// Null when there is no scene. UpdateCrewJump then keeps waiting, and MakeCrewJump skips that crew
// member.
EPerson* Mission09FindPerson(const char* name) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? ToPerson(scene->FindPersonByName(name)) : nullptr;
}

// A push the object refuses (physics, or a head action that may not be interrupted) is left out.
bool Mission09MayReplace(EGenericObject& object) {
  if (object.mPhysicsMode) return false;
  const EAction* current = object.GetActionList().GetCurrent();
  // An object with no current action is idle and takes the push. A running action decides for
  // itself whether it may be cut off.
  return current == nullptr || current->IsInterruptible();
}

// Drops the queued actions and then the path, so that neither is left to carry the object on. It
// serves contaminated persons, civilians who stay where they are, and a civil car before its door
// opens.
void Mission09Stop(EGenericObject& object) {
  object.ClearActions();
  object.SetPath(nullptr, true, 0.0f, false);
}

// The escape of a person: nothing when its role escapes already.
void Mission09Flee(EPerson& person) {
  // A person without a role counts as not yet escaping and is sent off too.
  const PersonRoleInfo* role = person.GetRole();
  if (role != nullptr && role->IsEscaping()) return;
  person.SetEscaping(true, true, true);
}

// The persons a civil car lets out, drawn by rand() mod 6.
constexpr const char16_t* kMission09CarPersons[] = {
    u"mod:Prototypes/Persons/Civil/civilpizza01.zqp",        u"mod:Prototypes/Persons/Civil/civilwoman03_blue.zqp",
    u"mod:Prototypes/Persons/Civil/civilwoman06_red.zqp",    u"mod:Prototypes/Persons/Civil/civilmother01_green.zqp",
    u"mod:Prototypes/Persons/Civil/civilman01_white.zqp",    u"mod:Prototypes/Persons/Civil/civilman01_red.zqp",
};

// The size of the push the truck gives a person. OnMoveCollision scales the direction to this
// length, so the distance between the two does not alter the force.
constexpr float kMission09PushForce = 12000.0f;

}  // namespace

// =============================================================================================
// Route names
// =============================================================================================

bool EMission09::ParseRouteName(const char16_t* name, bool spawnPoint, int& route, int& segment) {
  // Takes a name apart as prefix, one route digit, separator and segment number. With P for the
  // prefix and S for the separator, "P2S13" gives route 2 and segment 13; anything after the
  // digits is ignored. The route is written before the rest is checked, so callers may use the two
  // results only when this returns true.
  if (!mission_names::HasPrefix(name, m09names::kPathWp)) return false;
  const char16_t* rest = name + m09names::kPathWp.length;
  // The route is one digit from 0 to kRoutes - 1. This check also guards the arrays kRouteSegments
  // and routeFinished, which OnPathEnd indexes with the result.
  if (rest[0] < u'0' || rest[0] >= u'0' + kRoutes) return false;
  route = rest[0] - u'0';
  rest += 1;
  // Spawn points and paths of the same route and segment differ only in this separator, so the
  // caller says which kind of name it expects.
  const MissionName& separator = spawnPoint ? m09names::kPathSp : m09names::kPathUnderscore;
  if (!mission_names::HasPrefix(rest, separator)) return false;
  rest += separator.length;
  int value = 0;
  size_t digits = 0;
  while (rest[digits] >= u'0' && rest[digits] <= u'9') {
    // Tested before the multiplication, so the value cannot overflow: from 100000 one more digit
    // gives at most 1000009, and a digit after that is refused.
    if (value > 100000) return false;
    value = value * 10 + static_cast<int>(rest[digits] - u'0');
    ++digits;
  }
  // Without this check a name that ends after the separator would pass as segment 0.
  if (digits == 0) return false;
  segment = value;
  return true;
}

// =============================================================================================
// Tick
// =============================================================================================

void EMission09::Tick() {
  // The order matters, as two steps can end the tick early. While the crew still has to come into
  // view, the rain, the clouds and the truck all stand still, and UpdateRoutesFinished can hold
  // back whatever follows it. The clouds come before the truck test so that a truck reached in
  // this tick starts its cut-scene in the same tick.
  EMission::Tick();
  if (!UpdateCrewJump()) return;
  UpdateRain();
  if (!UpdateRoutesFinished()) return;
  UpdateClouds();
  State& s = mState;
  // Either a cloud has touched the truck or the squad has entered the trigger. StartTruckCutscene
  // sets truckPhase, so this happens once.
  if (!s.truckPhase && (s.truckReached || s.squadInTrigger)) StartTruckCutscene();
  UpdateBurningHints();
}

// =============================================================================================
// Crew jump, boats and treatment
// =============================================================================================

bool EMission09::UpdateCrewJump() {
  // Returns false only while the first crew member is missing or out of view, which ends the
  // mission's tick there. Before the intro has started and after the jump it lets the tick pass.
  State& s = mState;
  if (!s.introStarted || s.jumpDone) return true;
  char name[24];
  std::snprintf(name, sizeof(name), "%s%s", m09names::kPartSchiff.narrow, m09names::kPart01.narrow);
  const EPerson* first = Mission09FindPerson(name);
  // This return lies before the countdown, so the countdown also pauses when the view moves away
  // again. It goes on from where it stood, because jumpArmed stays set.
  if (first == nullptr || !IsOnScreen(*first)) return false;
  // Loads the countdown at the first sight of the crew only; loading it on every tick would keep
  // it from running out.
  if (!s.jumpArmed) {
    s.jumpArmed = true;
    s.jumpCountdown = kCrewJumpCountdown;
  }
  // The tick's game time, so that the countdown takes the same time at any frame rate.
  s.jumpCountdown -= GetMissionHost().GetTickLength();
  // A countdown of exactly 0 still waits for the next tick. The jump counts as done even when
  // MakeCrewJump had to skip somebody, so it is not tried again.
  if (s.jumpCountdown < 0.0f) {
    MakeCrewJump();
    s.jumpDone = true;
  }
  return true;
}

// Tests the object's position alone, not its extent. The edges of the screen count as inside, and
// a position that cannot be projected counts as out of view.
bool EMission09::IsOnScreen(const EGenericObject& object) const {
  const SceneApplication& application = GetSceneApplication();
  float x = 0.0f, y = 0.0f;
  if (!application.ProjectToScreen(object.mPosition, x, y)) return false;
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  return x >= 0.0f && y >= 0.0f && x <= width && y <= height;
}

// Pairs each of three crew members with the virtual object of the same number and queues wait,
// turn and jump for him. A pair with either half missing is skipped without holding up the others.
// The end of each jump comes back through OnActionEnd, which turns the jumper into a drowning
// person.
void EMission09::MakeCrewJump() {
  const MissionName* numbers[] = {&m09names::kPart01, &m09names::kPart02, &m09names::kPart03};
  for (const MissionName* number : numbers) {
    char personName[24];
    char targetName[32];
    std::snprintf(personName, sizeof(personName), "%s%s", m09names::kPartSchiff.narrow, number->narrow);
    std::snprintf(targetName, sizeof(targetName), "%s%s", m09names::kPartSchiffsprung.narrow, number->narrow);
    EPerson* person = Mission09FindPerson(personName);
    EScene* scene = EScene::Get();
    const Actor* target = scene != nullptr ? scene->FindVirtualObjectByName(targetName) : nullptr;
    if (person == nullptr || target == nullptr) continue;
    const eng::Vec4 centre = target->GetCenter();
    const eng::Vec3 point{centre.x, centre.y, centre.z};
    // Draws a wait of 0, 1, 2 or 3, so that the three need not leap at the same moment.
    const int wait = Random() % 4;
    // If the running action may not be replaced, only the wait is dropped: the turn and the jump
    // are appended in either case and follow the action in progress.
    if (Mission09MayReplace(*person)) person->PushAction<EActionWait>(APM_REPLACE, static_cast<float>(wait));
    person->PushActionTurnToPosition(APM_APPEND, point.x, point.y, point.z);
    person->PushAction<EActionJump>(APM_APPEND, point.x, point.y, point.z, true);
  }
}

// Follows the rescue through the ends of actions: a jump puts a crew member in the water, a boat's
// pick-ups fill its load, and its drop moves the load to crewRescued. Jumps answer 1, whoever made
// them, and the rest answer 0.
int32_t EMission09::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr) return 0;
  State& s = mState;
  EGenericObject* owner = info != nullptr ? info->owner : nullptr;
  if (Mission09IsClass(className, "EActionJump")) {
    EPerson* jumper = ToPerson(owner);
    // Jumps of other persons leave role and health alone. The owner may be null here, since the
    // check for missing info comes only after this branch.
    if (jumper != nullptr && mission_names::HasPrefix(jumper->GetWideName().GetText(), m09names::kPartSchiff)) {
      jumper->SetRole(PRT_DROWNING, false);
      // Health is set from the maximum and not from the present value: with a maximum of 100 the
      // swimmer has 70, whatever he had before.
      jumper->mHealth = 0.7f * jumper->mMaxHealth;
    }
    return 1;
  }
  if (info == nullptr) return 0;
  // A cast of a null owner gives null, so an action without an owner is simply no boat's.
  const auto* boat = dynamic_cast<const EVehicle*>(owner);
  const bool isBoat = boat != nullptr && boat->GetFunctionType() == kBoatType;
  if (Mission09IsClass(className, "EActionPickUp") && isBoat) {
    // One entry per boat: the first pick-up creates it with one person, and later ones add to it.
    auto pair = std::find_if(s.boats.begin(), s.boats.end(), [&](const BoatLoad& b) { return b.boat == boat->GetId(); });
    if (pair != s.boats.end())
      ++pair->persons;
    else
      s.boats.push_back(BoatLoad{boat->GetId(), 1});
    s.boatPicked = true;
  } else if (Mission09IsClass(className, "EActionDrop") && isBoat) {
    auto pair = std::find_if(s.boats.begin(), s.boats.end(), [&](const BoatLoad& b) { return b.boat == boat->GetId(); });
    // A single drop credits the whole load. Three pick-ups and one drop add 3 to crewRescued; a
    // second drop adds 0, because the load has been emptied. A boat that never picked anybody up
    // has no entry and adds nothing.
    if (pair != s.boats.end()) {
      s.crewRescued += pair->persons;
      pair->persons = 0;
    }
  } else if (Mission09IsClass(className, "EActionTreatPerson")) {
    // Slot 1 holds the treated person's identifier. Only an injured civilian treated after the
    // truck cut-scene has begun counts, and one is enough.
    const EPerson* treated = ToPerson(Mission09Find(info->GetInt(1)));
    if (s.truckPhase && !s.civilianTreated && treated != nullptr && treated->GetInjuryState() > 0 &&
        treated->GetRoleType() == PRT_CIVILIAN)
      s.civilianTreated = true;
  }
  return 0;
}

// =============================================================================================
// Rain
// =============================================================================================

void EMission09::UpdateRain() {
  // Lowers the rain in a straight line from rainStart to 0 over rainDuration and passes each value
  // on to the scene's rain.
  State& s = mState;
  if (s.rainFinished) return;
  // The tick's game time: the fade takes the same game time at any frame rate and headless.
  s.rainElapsed += GetMissionHost().GetTickLength();
  // A fade of no length ends the rain at once instead of dividing by zero.
  float intensity = 0.0f;
  if (s.rainDuration > 0.0f) {
    float remaining = s.rainDuration - s.rainElapsed;
    // Keeps a tick that overshoots the end from giving a negative value, so the last value written
    // is 0.
    if (remaining < 0.0f) remaining = 0.0f;
    // The share of time left, in percent, applied to the start value. With a duration of 60, 15
    // elapsed and a start of 80, 45 remain: 45 * 100 / 60 = 75 percent, and 75 * 80 / 100 = 60.
    intensity = remaining * 100.0f / s.rainDuration * s.rainStart / 100.0f;
  }
  if (intensity < 0.0f) return;
  s.rainCurrent = intensity;
  if (EScene* scene = EScene::Get())
    if (scene->mRain != nullptr) scene->mRain->SetIntensity(intensity);
  // From the next tick on the function returns at its top and no longer writes the scene's rain.
  if (intensity <= 0.0f) s.rainFinished = true;
}

// =============================================================================================
// Cloud routes
// =============================================================================================

void EMission09::OnObjectSpawned(EGenericObject* object, Actor* spawnPoint, const char16_t* pathName) {
  // An object counts as a cloud when the path it is spawned on carries the route prefix. Its
  // identifier goes into the list UpdateClouds walks, and its spawn point is switched off; the
  // next segment's point is switched on by OnPathEnd.
  if (object == nullptr || !mission_names::HasPrefix(pathName, m09names::kPathWp)) return;
  mState.clouds.push_back(object->GetId());
  object->SetName(BLWString(m09names::kPathWp.wide));
  if (auto* point = dynamic_cast<SpawnPoint*>(spawnPoint)) point->SetActive(false, true);
}

// Serves two kinds of path. A civil car at the end of its path is forgotten, so that it can be
// drawn for again; a cloud at the end of a segment hands over to the next segment's spawn point or
// finishes its route. Other paths are ignored.
int32_t EMission09::OnPathEnd(Actor* path, EGenericObject* object) {
  if (path == nullptr) return 0;
  State& s = mState;
  const char16_t* name = path->GetWideName().GetText();
  if (mission_names::HasPrefix(name, m09names::kPathContAuto)) {
    if (object != nullptr) s.testedCars.erase(std::remove(s.testedCars.begin(), s.testedCars.end(), object->GetId()),
                                              s.testedCars.end());
    return 0;
  }
  int route = 0;
  int segment = 0;
  if (!ParseRouteName(name, false, route, segment)) return 0;
  // Segments count up to kRouteSegments inclusive. On a route of 3, the end of segment 2 activates
  // segment 3, and the end of segment 3 finishes the route.
  if (segment + 1 <= kRouteSegments[route]) {
    ActivateSpawnPoint(route, segment + 1, true);
  } else {
    s.routeFinished[route] = true;
    // hint03 makes this a single event, so allRoutesFinished is raised once. UpdateRoutesFinished
    // takes it up in a later step of the tick and lowers it.
    if (std::all_of(std::begin(s.routeFinished), std::end(s.routeFinished), [](bool done) { return done; }) &&
        !s.hint03) {
      s.hint03 = true;
      PlayHint("HINT_M09_03");
      s.allRoutesFinished = true;
    }
  }
  // Reached at the end of any route segment, the last one included; the flag limits the hint to
  // the first.
  PlayHintOnce(s.hint02, "HINT_M09_02");
  return 0;
}

// Clears up after the last route: the static particles and then the clouds stop their effects. A
// true result lets the tick go on.
bool EMission09::UpdateRoutesFinished() {
  State& s = mState;
  if (!s.allRoutesFinished) return true;
  // Lowered before the work, so the clean-up is tried once even if it breaks off at a cloud below.
  s.allRoutesFinished = false;
  for (const int32_t id : s.staticParticles)
    if (EGenericObject* particle = Mission09Find(id)) particle->StopEffects();
  s.staticParticles.clear();
  for (const int32_t id : s.clouds) {
    EGenericObject* cloud = Mission09Find(id);
    if (cloud == nullptr) continue;
    // A cloud that is no particle object ends the tick; the clouds stay and go on contaminating.
    if (!cloud->IsParticlePrototype()) return false;
    cloud->StopEffects();
    // Started only after a cloud has been stopped; when no cloud is found, this timer does not
    // start here.
    StartTimer(m09names::kTimerHint04Time.narrow, s.hint04Time);
  }
  // With the list empty UpdateClouds has nothing to walk, which ends the contamination.
  s.clouds.clear();
  return true;
}

// =============================================================================================
// Contamination
// =============================================================================================

void EMission09::UpdateClouds() {
  // Walks a copy, so that a change to the mission's own list during contamination cannot upset the
  // loop.
  const std::vector<int32_t> clouds = mState.clouds;
  for (const int32_t id : clouds)
    if (const EGenericObject* cloud = Mission09Find(id)) ContaminateAround(*cloud);
}

// Works in three stages: it collects what lies within the radius, deals with each find by its
// type, and at the end carries out how the civilians react. Persons are contaminated and stopped,
// vehicles may be tested, and a virtual object with the reaction prefix sets off its civil group.
void EMission09::ContaminateAround(const EGenericObject& cloud) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  State& s = mState;
  const eng::Vec3 at = cloud.mPosition;
  // Identifiers are gathered before anything is changed, and each is looked up again below. An
  // actor that an earlier find caused to vanish is then skipped.
  std::vector<int32_t> found;
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, s.cloudRadius, AK_PERSON | AK_VEHICLE | AK_VIRTUAL_OBJECT))
    for (const Actor* actor : scene->mGrid.GetResults())
      if (actor != nullptr) found.push_back(actor->GetId());
  std::vector<int32_t> flee;
  std::vector<int32_t> stop;
  for (const int32_t id : found) {
    Actor* actor = scene->FindActor(id);
    if (actor == nullptr) continue;
    if (EPerson* person = ToPerson(actor)) {
      // Index 0 is the kind passed to Contaminate below. The check keeps a person who stays in the
      // cloud from being stopped again on every tick.
      if (person->mContaminated[0] || person->IsHazmatFirefighter()) continue;
      person->Contaminate(0);
      // A negative setting counts as 0, so contamination can never give health back.
      person->mContamLifeDrain = s.lifeDrain < 0.0f ? 0.0f : s.lifeDrain;
      Mission09Stop(*person);
    } else if (auto* vehicle = dynamic_cast<EVehicle*>(actor)) {
      // Only raises a flag; Tick starts the cut-scene once the clouds are done.
      if (!s.truckPhase && vehicle->GetId() == s.truck) s.truckReached = true;
      if (vehicle->mPath != nullptr) TestCar(vehicle->GetId());
    } else if ((actor->GetKind() & AK_VIRTUAL_OBJECT) != 0 &&
               mission_names::HasPrefix(actor->GetWideName().GetText(), m09names::kPartCivilReaction)) {
      // The group's number follows the prefix directly, and the object is skipped when no digit
      // stands there.
      const char16_t* number = actor->GetWideName().GetText() + m09names::kPartCivilReaction.length;
      int group = 0;
      size_t digits = 0;
      // Reading stops once the number reaches 100000, which keeps it well within an int.
      while (number[digits] >= u'0' && number[digits] <= u'9' && group < 100000)
        group = group * 10 + static_cast<int>(number[digits++] - u'0');
      if (digits == 0) continue;
      auto members = s.civilGroups.find(group);
      if (members == s.civilGroups.end() || members->second.empty()) continue;
      for (const int32_t member : members->second) {
        const EPerson* civilian = ToPerson(Mission09Find(member));
        // Left out of the draw, though the group is cleared for them too.
        if (civilian == nullptr || civilian->IsContaminated() || (civilian->mTerrainClass & 4) != 0) continue;
        // The draw runs from 1 to 100 and must lie below civilFlee. With 40, the draws 1 to 39
        // flee and 40 to 100 stop.
        const int r = Random() % 100 + 1;
        (r < s.civilFlee ? flee : stop).push_back(member);
      }
      // An emptied group is passed over above, so each group reacts once even while the cloud
      // stays.
      members->second.clear();
    }
  }
  // Left until the loops are over, because OnPersonFollow erases from the same member lists, and
  // such a change during the walk would invalidate its iterators.
  for (const int32_t id : flee)
    if (EPerson* person = ToPerson(Mission09Find(id))) Mission09Flee(*person);
  for (const int32_t id : stop)
    if (EGenericObject* person = Mission09Find(id)) Mission09Stop(*person);
}

// Decides by one draw whether a car lets a person out. A car that does not is put in testedCars,
// or it would be drawn for on every tick in the cloud and sooner or later succeed. The accident
// truck is exempt.
void EMission09::TestCar(int32_t carId) {
  State& s = mState;
  if (carId == s.truck || std::find(s.testedCars.begin(), s.testedCars.end(), carId) != s.testedCars.end()) return;
  // The draw runs from 0 to 99, so a vehicleProbability of 25 succeeds for 0 to 24, a quarter of
  // the draws.
  const int r = Random() % 100;
  auto* car = dynamic_cast<EVehicle*>(Mission09Find(carId));
  const Prototype* prototype = car != nullptr ? car->GetPrototype() : nullptr;
  if (r < s.vehicleProbability && prototype != nullptr &&
      mission_names::HasPrefix(prototype->mName.GetText(), m09names::kPartLeft)) {
    // This car does not enter the list. It is stopped and its path taken away, and
    // ContaminateAround tests only cars that have a path.
    LetPersonOutOfCar(*car);
  } else if (car != nullptr) {
    s.testedCars.push_back(carId);
  }
}

// Puts a new person beside the stopped car, hidden at first. The person waits and then runs a tag
// action, and OnTag makes the person visible.
void EMission09::LetPersonOutOfCar(EVehicle& car) {
  EScene* scene = EScene::Get();
  PrototypeManager* prototypes = PrototypeManager::Get();
  if (scene == nullptr) return;
  // The divisor must match the number of entries in kMission09CarPersons. If no prototype can be
  // had, a plain person is created instead.
  const int draw = Random() % 6;
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(kMission09CarPersons[draw])) : nullptr;
  auto* person = prototype != nullptr ? new EPerson(prototype) : new EPerson();
  scene->AddActor(person, false);
  Mission09Stop(car);
  car.OpenDoor(2, 3.0f, nullptr);

  eng::Vec4 approach;
  car.GetApproachPoint(approach, &car, 4, nullptr);
  // The offset is given in the car's own axes and turned by its rotation, so the person stands on
  // the same side whichever way the car faces.
  eng::Vec3 position = eng::Vec3{approach.x, approach.y, approach.z} + car.mRotation * eng::Vec3{-15.0f, 3.5f, 0.0f};
  const eng::Mat3 rotation = eng::EulerToMatrix(eng::Vec3{9.0f, 0.0f, 0.0f}) * car.mRotation;
  // A failed search is only reported; the placement below goes ahead with the position as it
  // stands.
  if (!FindFreePosition(*person, position)) BLConsolePrintf("?no free position found to leave car");
  person->mPlacementPending = true;
  person->ApplyPlacement();
  person->SetRotation(rotation);
  person->PlayIdleAnim();
  person->SetPositionVector(position);
  person->Hide();
  person->SetFlag(kLeavingCarFlag);
  // The wait of 3 covers the opening of the door. If it has to be left out, the tag is still
  // appended, so the person does not stay hidden.
  if (Mission09MayReplace(*person)) person->PushAction<EActionWait>(APM_REPLACE, 3.0f);
  person->PushAction<EActionTag>(APM_APPEND, kTagBecomeVisible);
  State& s = mState;
  // The hint belongs to the first such car only.
  if (!s.civilCarContaminated) {
    s.civilCarContaminated = true;
    PlayHint("HINT_M09_14");
  }
}

// The point is passed by reference: it goes in as the wanted place and is what the caller uses
// afterwards.
bool EMission09::FindFreePosition(const EGenericObject& person, eng::Vec3& point) const {
  return GetSceneRouteFinder().FindFreePosition(&person, point, 150.0f, 0.5f, 0);
}

// The second half of LetPersonOutOfCar: shows the person and takes the flag off again. Other tags
// change nothing, and the answer is 1 for all of them.
int32_t EMission09::OnTag(EGenericObject* unit, const char* tag) {
  if (unit != nullptr && tag != nullptr && std::strcmp(tag, kTagBecomeVisible) == 0 && ToPerson(unit) != nullptr) {
    unit->Show();
    unit->ClearFlag(kLeavingCarFlag);
  }
  return 1;
}

// Somebody who begins to follow a leader leaves his civil group, so a cloud that reaches the group
// later no longer makes him flee or stop. A leader of 0 means nobody.
void EMission09::OnPersonFollow(EPerson* person, int32_t leaderId) {
  if (person == nullptr || leaderId == 0) return;
  for (auto& [number, members] : mState.civilGroups) {
    auto entry = std::find(members.begin(), members.end(), person->GetId());
    if (entry == members.end()) continue;
    members.erase(entry);
    // Leaves right after the erase, which has invalidated the iterator; a person is taken from the
    // first group found.
    return;
  }
}

// =============================================================================================
// Truck accident
// =============================================================================================

void EMission09::OnTrigger(const char* triggerName, EGenericObject* object) {
  State& s = mState;
  if (object == nullptr || s.truckPhase || !mission_names::Equals(m09names::kTriggerHafentrigger, triggerName)) return;
  const EPerson* person = ToPerson(object);
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  // Only the player's side counts: a person of the squad role or a vehicle that is not civil. Its
  // actions are cleared so that it halts, and Tick starts the cut-scene on the flag.
  if ((person != nullptr && person->GetRoleType() == PRT_SQUAD) || (vehicle != nullptr && !vehicle->IsCivil())) {
    s.squadInTrigger = true;
    object->ClearActions();
  }
}

// Moves the mission into its truck phase. truckPhase stays set and opens later steps such as the
// counting of treated civilians and of the extinguish command, while truckCutsceneRunning lasts
// only until EndTruckCutscene.
void EMission09::StartTruckCutscene() {
  State& s = mState;
  SetMusicLevel(0.1f);
  s.truckCutsceneRunning = true;
  s.truckPhase = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->PlayCameraPoint(BLString(m09names::kCameraPointLkw1.narrow), s.truckCameraTime, true, false);
  s.cameraState = kCameraToTruck;
}

// Settles what happens when something is in a mover's way. For the truck, persons are thrown aside
// and answer 1, while a building ends the drive with the explosion and answers 0. Before the crash
// the truck also gets 1 for plain objects.
int32_t EMission09::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  State& s = mState;
  const auto named = [](const EGenericObject* object) {
    return object != nullptr && mission_names::Equals(m09names::kPartContam2M09, object->GetWideName().GetText());
  };
  // Comes before the tests for truck and crash, so it holds for any mover and at any time.
  if (named(mover) || named(obstacle)) return 1;
  if (s.truckCrashed) return 0;
  if (mover == nullptr || mover->GetId() != s.truck) return 0;
  // Effects belong to step 0 alone. Later steps answer 1 at once, so one person is not injured and
  // pushed again for each of them.
  if (step != 0 || (obstacle != nullptr && obstacle->GetKind() == AK_OBJECT)) return 1;
  EScene* scene = EScene::Get();
  EGenericObject* truck = Mission09Find(s.truck);
  if (truck == nullptr || obstacle == nullptr || scene == nullptr || scene->FindActor(obstacle->GetId()) == nullptr)
    return 0;
  if (EPerson* person = ToPerson(obstacle)) {
    person->Injure(0, true, -1);
    person->EnablePhysics();
    eng::Vec3 away = person->mPosition - truck->mPosition;
    // Brings the direction from truck to person to the length of the push. For (3, 0, 4) the
    // length is 5 and the factor 12000 / 5 = 2400, which gives (7200, 0, 9600). At length 0 there
    // is no direction, and the test avoids the division.
    const float length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
    if (length > 0.0f) away = away * (kMission09PushForce / length);
    person->ApplyForce(0, away, person->mPosition);
    return 1;
  }
  if ((obstacle->GetKind() & (AK_HOUSE | AK_OPEN_HOUSE)) != 0) {
    // Set before the explosion, so that a collision reported meanwhile is turned away above and
    // the crash happens once.
    s.truckCrashed = true;
    if (auto* vehicle = dynamic_cast<EVehicle*>(truck)) vehicle->Explode();
    ExplodeAround(*truck);
    StartTimer(m09names::kTimerLKWIsCrashedWaitAWhileTime.narrow, s.crashWaitTime);
    return 0;
  }
  return 0;
}

// Spreads the explosion: persons are injured, vehicles destroyed, and each object or house catches
// fire in one place.
void EMission09::ExplodeAround(EGenericObject& object) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  std::vector<int32_t> found;
  // Each identifier is kept once. An actor listed twice would otherwise be hit twice, and a house
  // would get two fires instead of one.
  if (scene->mGrid.FindObjectsNearObject(&object, mState.explodeRadius,
                                         AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE))
    for (const Actor* actor : scene->mGrid.GetResults())
      if (actor != nullptr && std::find(found.begin(), found.end(), actor->GetId()) == found.end())
        found.push_back(actor->GetId());
  for (const int32_t id : found) {
    EGenericObject* target = Mission09Find(id);
    if (target == nullptr) continue;
    if (EPerson* person = ToPerson(target)) {
      person->Injure(0, true, -1);
    } else if (auto* vehicle = dynamic_cast<EVehicle*>(target)) {
      vehicle->SetDestroyed(true);
    } else if ((target->GetKind() & (AK_OBJECT | AK_HOUSE | AK_OPEN_HOUSE)) != 0) {
      // Searches from the back for a fire object that has energy left and is not burning, lights
      // it and stops. If the last of three already burns, the second is lit.
      for (auto fire = target->mFireObjects.rbegin(); fire != target->mFireObjects.rend(); ++fire) {
        auto* fireObject = dynamic_cast<EFireObject*>(*fire);
        if (fireObject == nullptr || fireObject->mEnergy <= 0.0f || fireObject->IsBurning()) continue;
        fireObject->Ignite();
        break;
      }
    }
  }
}

// Gives the view back to the player and opens the next part of the mission: a new objective, three
// timers for what may follow, the sparks and the supervisor's message.
void EMission09::EndTruckCutscene() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, 5.0f);
  s.cameraState = kCameraTruckDone;
  s.truckCutsceneRunning = false;
  mObjectives.AddWithCounts(kObjective04, GetCounter("Injured Persons"), GetCounter("Person injuries"));
  // The index lies two below the objective's number: 2 stands for kObjective04 here, and 3 for
  // kObjective05 in IsIgnitionAllowed.
  s.objectiveAdded[2] = true;
  StartTimer(m09names::kTimerNoInjuredDockworkerThreadedTime.narrow, s.dockworkerTime);
  StartTimer(m09names::kTimerNoExtinguishCommandGivenTime.narrow, s.extinguishTime);
  StartTimer(m09names::kTimerSparkleHouseStartsBurningTime.narrow, s.sparkleHouseTime);
  EGenericObject* sparks = Mission09Find(s.sparks);
  if (sparks != nullptr && sparks->IsParticlePrototype()) sparks->StartEffects();
  PlaySupervisorMessage("HINT_M09_OBJ_03");
}

void EMission09::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  (void)target;
  // The command counts only once the truck phase has begun; one given earlier leaves the flag
  // alone. Its case does not matter, nor do unit and target.
  if (command != nullptr && mState.truckPhase && BLAnsiCompareNoCase(command, "Extinguish") == 0)
    mState.extinguishGiven = true;
}

// Lights every fire object of the house that has energy left and is not burning, where
// ExplodeAround lights one. It walks a copy of the list, so that igniting may change the original.
void EMission09::IgniteSparkleHouse() {
  EGenericObject* house = Mission09Find(mState.sparkleHouse);
  if (house == nullptr) return;
  const std::vector<Actor*> fires = house->mFireObjects;
  for (Actor* actor : fires) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    if (fire == nullptr || fire->mEnergy <= 0.0f || fire->IsBurning()) continue;
    fire->Ignite();
  }
}

// Destruction is never refused. The question serves as the moment to stop the sparks when the
// accident house goes.
bool EMission09::IsDestructionAllowed(EGenericObject* object) {
  if (object != nullptr && object->GetId() == mState.accidentHouse)
    if (EGenericObject* sparks = Mission09Find(mState.sparks)) sparks->StopEffects();
  return true;
}

void EMission09::OnPersonTransported(EGenericObject* object, EPerson* person) {
  auto* vehicle = dynamic_cast<EVehicle*>(object);
  if (vehicle == nullptr || person == nullptr || person->GetInjuryState() < 1) return;
  if (vehicle->GetFunctionType() != kIntensiveCareType || vehicle->mTransportCapacity <= 0) return;
  // The vehicle leaves only when nobody is left injured; until then it stays at the player's
  // disposal.
  if (GetCounter("Injured Persons") != 0) return;
  vehicle->ClearActions();
  // Control is withdrawn before the return is queued, so that no new order gets in the way of the
  // drive home.
  vehicle->SetControllable(false, false);
  if (!vehicle->mPhysicsMode && Mission09MayReplace(*vehicle)) vehicle->PushAction<EActionReturnToBase>(APM_REPLACE);
}

// =============================================================================================
// Fires
// =============================================================================================

bool EMission09::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)object;
  (void)fireObject;
  // Ignition is never refused; the first one asked about sets off the objective for the fires and
  // the dispatch of the waiting vehicles, each guarded by its own flag.
  State& s = mState;
  if (!s.objectiveAdded[3]) {
    mObjectives.Add(kObjective05);
    s.objectiveAdded[3] = true;
    s.objective5Skip = true;
  }
  if (!mBrandDispatched) {
    // Set before the dispatch, so that another ignition during it cannot start a second one.
    mBrandDispatched = true;
    if (EScene* scene = EScene::Get()) {
      // Identifiers are collected first, because dispatching may change the registry being walked.
      std::vector<int32_t> brand;
      const ActorRegistry& vehicles = scene->mVehicles;
      for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node))
        if (node->mValue != nullptr && mission_names::Equals(m09names::kVehicleBrand, node->mValue->GetWideName().GetText()))
          brand.push_back(node->mValue->GetId());
      for (const int32_t id : brand)
        if (EGenericObject* vehicle = Mission09Find(id)) DispatchVehicle(vehicle);
    }
  }
  return true;
}

void EMission09::UpdateBurningHints() {
  // At most one hint per tick. When the number of burning houses passes both limits at once, the
  // first hint comes now and the second on the next tick, with the music rising to 0.2 and then
  // 0.3.
  State& s = mState;
  const int32_t burning = GetCounter("Burning Houses");
  if (!s.hint15 && burning >= s.hint15Count) {
    s.hint15 = true;
    PlayHint("HINT_M09_15");
    SetMusicLevel(0.2f);
  } else if (!s.hint16 && burning >= s.hint16Count) {
    s.hint16 = true;
    PlayHint("HINT_M09_16");
    SetMusicLevel(0.3f);
  }
}
