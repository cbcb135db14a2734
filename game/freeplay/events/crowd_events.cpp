/*
 * Runs four crowd events and the observers that drive two of them, the riot mob and the punch
 * fest. A trigger picks persons and a place, takes an event number without activating the event,
 * tags the persons with it and hands a new observer to the controller. The mob and brawl observers
 * then recruit, wait for the first member to arrive and announce their event at the outbreak. From
 * then on the event's own Update, idle until the event is active, decides the end by counting or
 * tracking persons. The number worn as a tag links the two sides; persons are remembered by id and
 * looked up again on each tick, because they may be gone by then.
 */
#include "game/freeplay/events/crowd_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/fight_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/turn_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/crowd_mob_observers.h"
#include "game/freeplay/events/demonstration_observer.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/plunder_observer.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_commands.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// The injury state taken as dead, the same value the dead-offender check in the crime rules tests
// for. States above 0 count as hurt.
constexpr int32_t kCrowdDeadState = 3;
// The approach of a walk to a gathering point, and its figures.
constexpr int32_t kCrowdApproach = 40;
// Cast to EActionPushMode at the calls that start a walk, so it has to stay in step with that
// enum.
constexpr int32_t kCrowdMoveMode = 4;
// The civilian behaviours of a crowd member (standing still, walking) and of one let go.
constexpr int32_t kCrowdStandBehaviour = 2;
constexpr int32_t kCrowdWanderBehaviour = 6;
// A crowd member counts as arrived within this distance of its gathering point.
constexpr float kCrowdArrivedDistance = 600.0f;
// A punch fest whose crowd never forms is given up after this many seconds.
constexpr float kCrowdGiveUpSeconds = 6000.0f;
// The crowd's approach to the leader.
constexpr int32_t kPlunderApproach = 36;
// Records: the counts a record may hold.
constexpr uint32_t kCrowdMaxRecordCount = fpevents::kMaxRecordIds;

// May be null; the lookups below turn that into "nothing found".
EScene* CrowdScene() { return EScene::Get(); }

// Gives null for a negative id, without a scene, or when the object found is no EVehicle, so
// callers need a single test.
EVehicle* CrowdVehicle(int32_t id) {
  const EScene* scene = CrowdScene();
  if (scene == nullptr || id < 0) return nullptr;
  return dynamic_cast<EVehicle*>(scene->FindVehicle(id));
}

Actor* CrowdVirtualObject(int32_t id) {
  const EScene* scene = CrowdScene();
  return scene != nullptr && id >= 0 ? scene->FindVirtualObject(id) : nullptr;
}

// The timers of the observers are lowered by this amount per tick, so their pauses follow game
// time and not the number of calls.
float CrowdTick() { return GetSceneGameSession().GetTickLength(); }

// Where a zone lies: the mean of its outline's points, the actor's centre without an outline.
eng::Vec3 CrowdSpotPosition(const Actor& spot) {
  const Polygon* outline = spot.GetPolygon();
  if (outline != nullptr && outline->GetPointCount() > 0) return outline->GetCenter();
  const eng::Vec4 centre = spot.GetCenter();
  return eng::Vec3{centre.x, centre.y, centre.z};
}

// Height counts too, unlike the 2D edge distance that decides when a brawler is close enough to
// strike.
float CrowdDistance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

bool CrowdNameIs(const BLWString& name, const char16_t* wanted) {
  return BLWideCompareNoCase(name.GetText(), wanted) == 0;
}

// Compares just the first characters of the name, ignoring case. A name shorter than the prefix
// fails at once: "demo" does not start with "demotarget_".
bool CrowdStartsWith(const BLWString& name, const char16_t* prefix) {
  const BLWString wanted(prefix);
  if (name.GetLength() < wanted.GetLength()) return false;
  return BLWideCompareNoCase(name.Left(wanted.GetLength()).GetText(), wanted.GetText()) == 0;
}

// Reads 0 when the prototype is no PersonPrototype. The suitability tests accept 0 and 1, so such
// a person passes that part of them.
int32_t CrowdGender(const EPerson& person) {
  const auto* prototype = dynamic_cast<const PersonPrototype*>(person.GetPrototype());
  return prototype != nullptr ? prototype->mGender : 0;
}

// In no house or vehicle, not carried, not linked.
bool CrowdIsFree(const EPerson& person) {
  return person.GetOpenHouse() == nullptr && person.GetVehicleId() == -1 && !person.IsInContainer() &&
         !fpcrime::IsCarried(person) && !person.IsLinked();
}

// A crowd member still in the crowd: present, unhurt and free.
bool CrowdMemberStays(const EPerson* person) {
  return person != nullptr && person->GetInjuryState() <= 0 && CrowdIsFree(*person) &&
         !EGenericObject::IsObjectHidden(*person);
}

// The observer must come from new. It goes to the running controller or, without one, is deleted
// here, so the caller may not use the pointer after the call.
void CrowdAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

EFreeplayEvent* CrowdEvent(const char* typeName) {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->FindEventByType(typeName) : nullptr;
}

void CrowdAnnounce(EFreeplayEvent& event, const eng::Vec3& at, EGenericObject* object) {
  if (EFreeplay* controller = EFreeplay::Running()) controller->AnnounceEvent(event, eng::Point(at), object);
}

// The walk to a gathering point: the approach to the zone, or, where no approach action takes
// (a zone is no object to walk up to), the route to its middle.
void CrowdWalkTo(EPerson& person, Actor& target) {
  person.MoveToObject(static_cast<EActionPushMode>(kCrowdMoveMode), &target, kCrowdApproach, 0, 50, 200);
  if (!person.HasActions()) person.MoveTo(APM_REPLACE, eng::Point(CrowdSpotPosition(target)));
}

// Holds the person for the crowd: a wanderer's role would replace the walk with walks of its own,
// while a civilian standing still (behaviour 2) keeps its list; a new behaviour clears the list,
// so it comes first. The busy flag keeps its role from sending it to waiting points.
void CrowdHold(EPerson& person) {
  person.SetBehaviour(kCrowdStandBehaviour);
  person.mKeepPlace = true;
}

// Sends the person to the gathering point: its own walk stops, its role keeps it there.
void CrowdSendTo(EPerson& person, Actor& target) {
  CrowdHold(person);
  person.SetPathNameW(BLWString());
  person.SetPath(nullptr, true, 0.0f, false);
  CrowdWalkTo(person, target);
}

// A member let go: an ordinary walker again (its tag stays, so its injuries still count).
void CrowdRelease(EPerson& person, bool dropSign) {
  // Someone hurt, hidden, carried or in a vehicle keeps role, flags and actions; just those still
  // standing free are turned back into walkers.
  if (!CrowdMemberStays(&person)) return;
  // The role goes back to civilian before the behaviour is set at the end, because the wander
  // number is a civilian behaviour.
  if (person.GetRoleType() == PRT_GANGSTER) person.SetRole(PRT_CIVILIAN, false);
  person.mKeepPlace = false;
  // Only the riot mark is taken off here. Another observer type in this field is left as it is.
  if (person.GetObserverType() == throwing::kRiotMobMark) person.SetObserverType(-1);
  if (dropSign) person.SetAttachedModel(nullptr);
  person.SetBehaviour(kCrowdWanderBehaviour);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Riot mob and punch fest observers

namespace {

// The observers' records in the present layout from this version on; older ones held the target,
// the outbreak, two timers and the member list.
constexpr int32_t kMobRecordVersion = 307;
// How far a rioter looks for something to throw at, how close to it he may stand, and the search
// for a place to throw from.
constexpr float kMobTargetReach = 1500.0f;
constexpr float kMobThrowDistance = 400.0f;
constexpr float kMobFreeRadius = 300.0f;
constexpr float kMobFreeClearance = 5.0f;
constexpr int32_t kMobFreeMode = 2;
// A molotov that sets its target alight, a weak one, and its burst.
constexpr float kMobMolotovBurning = 200000.0f;
constexpr float kMobMolotovWeak = 20.0f;
constexpr float kMobMolotovRadius = 100.0f;
// A throw target is chosen, once the timer has run out, on one tick in this many.
constexpr int32_t kMobThrowOdds = 5;
// A brawler runs at its opponent and starts the fight within this edge distance.
constexpr float kPunchSpeed = 4.0f;
constexpr float kPunchReach = 20.0f;
constexpr uint32_t kPunchApproach = 25;
constexpr float kPunchStrength = 0.5f;
constexpr float kPunchOpponentReach = 1500.0f;
// A brawler talked to by a unit pauses this many seconds.
constexpr float kPunchCalmSeconds = 60.0f;
constexpr const char* kDemonstrateAnimation = "demonstrate";

bool MobIsAction(const char* className, const char* wanted) {
  return className != nullptr && std::strcmp(className, wanted) == 0;
}

// Inside the zone's outline; a zone without one holds whoever stands near its middle.
bool MobInZone(const EPerson& person, const Actor& zone) {
  const Polygon* outline = zone.GetPolygon();
  // The outline is tested in x and y alone, so height plays no part here, while the fallback below
  // measures in three dimensions.
  if (outline != nullptr && outline->GetPointCount() > 0) return outline->Contains(person.mPosition.x, person.mPosition.y);
  return CrowdDistance(person.mPosition, CrowdSpotPosition(zone)) <= kCrowdArrivedDistance;
}

// The persons within the radius of the point, in the scene's person order.
std::vector<EPerson*> MobPersonsNear(const eng::Vec3& at, float radius) {
  // The result is a separate list, so callers can change the persons they go through without
  // disturbing the walk over the registry. It also holds the person standing at the point itself,
  // which callers have to sort out. The pointers are meant for the current tick; the observers
  // keep ids instead.
  std::vector<EPerson*> found;
  const EScene* scene = CrowdScene();
  if (scene == nullptr) return found;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person != nullptr && CrowdDistance(person->mPosition, at) <= radius) found.push_back(person);
  }
  return found;
}

// A member leaves the crowd: its observer field cleared; hurt, it carries the event's tag so that
// its rescue counts for the event.
void MobLetGo(EPerson& person, int32_t eventId) {
  person.SetObserverType(-1);
  if (person.GetInjuryState() > 0 && eventId >= 0) person.mEventType = eventId;
}

// A member still standing free when its crowd ends around it (the zone or the event gone, the
// observer done, the brawl given up): an ordinary walker again, no longer a rioter or a brawler,
// its work and its escape marker gone. Left a gangster it would go on setting upon the police with
// no crowd left to end, and its event would be solved around it.
void MobSendHome(EPerson& person) {
  // The observer field is cleared for hurt or hidden members as well. What follows is for those
  // still standing free.
  person.SetObserverType(-1);
  if (!CrowdMemberStays(&person)) return;
  person.ClearActions();
  CrowdRelease(person, false);
  person.ShowEscapeMarker(false);
}

void MobDemonstrate(EPerson& person) {
  // The callers come here on each tick for an idle member, so the animation is started just when
  // it is not already the current one; otherwise it would begin anew each time.
  if (!person.HasActions() && person.mAnimationName != BLString(kDemonstrateAnimation))
    person.PlayAnimation(kDemonstrateAnimation);
}

void MobCount(BLArchive& archive, int32_t& count) {
  // A negative or too large count marks the archive as failed, so the caller has one condition to
  // test before it reserves or reads anything.
  archive.ReadInt32(count);
  if (!archive.HasFailed() && (count < 0 || static_cast<uint32_t>(count) > kCrowdMaxRecordCount)) archive.SetFailed();
}

}  // namespace

EFPCrowdMobObserver::EFPCrowdMobObserver(int32_t type, int32_t firstMemberId, int32_t zoneId, float timer)
    : EFreeplayObserver(type, firstMemberId), mZoneId(zoneId), mTimer(timer) {}

// Resets the observer field and nothing more: role, behaviour and actions stay, unlike in
// SendMembersHome. Ids whose person no longer exists are skipped.
void EFPCrowdMobObserver::ReleaseMembers(const std::vector<int32_t>& ids) {
  for (int32_t id : ids)
    if (EPerson* member = fpevents::FindPersonById(id)) member->SetObserverType(-1);
}

void EFPCrowdMobObserver::SendMembersHome() {
  // Goes through CountMembers and MemberIdAt because the two crowds store their members
  // differently. The list itself is not changed, so the observer should end right after this call.
  for (size_t i = 0; i < CountMembers(); ++i)
    if (EPerson* member = fpevents::FindPersonById(MemberIdAt(i))) MobSendHome(*member);
}

int32_t EFPCrowdMobObserver::OnActionEnd(const char* className, EActionInfo* info) {
  // The watched person's first finished route counts as the arrival of the crowd; routes of other
  // members are ignored. Update holds back the outbreak until this flag is set, and it is never
  // cleared here.
  if (info != nullptr && info->owner != nullptr && info->owner->GetId() == mWatchedId &&
      MobIsAction(className, "EActionFindPath"))
    mArrived = true;
  return 0;
}

// The order of these four values is the record's layout and must match ReadHead.
void EFPCrowdMobObserver::WriteHead(BLArchive& archive) const {
  archive.WriteBool(mDone);
  archive.WriteInt32(mZoneId);
  archive.WriteBool(mArrived);
  archive.WriteBool(mStarted);
}

bool EFPCrowdMobObserver::ReadHead(BLArchive& archive) {
  bool done = false, arrived = false, started = false;
  int32_t zone = -1;
  archive.ReadBool(done);
  archive.ReadInt32(zone);
  archive.ReadBool(arrived);
  archive.ReadBool(started);
  // The values are read into locals first, so a record that breaks off leaves the observer's
  // fields as they were.
  if (archive.HasFailed()) return false;
  mDone = done;
  mZoneId = zone;
  mArrived = arrived;
  mStarted = started;
  return true;
}

// The observer type set here makes IsSuitableInstigator turn the person down from now on, so no
// second crowd recruits it. The tag is left alone while the event has no number.
void EFPCrowdMobObserver::Prepare(EPerson& person, Actor& zone, int32_t eventId) const {
  if (eventId >= 0) person.mEventType = eventId;
  person.SetObserverType(mType);
  CrowdSendTo(person, zone);
}

// Recruits suitable persons around each member until the crowd has maxSize members. With a limit
// of 3 and one member who has four suitable persons in reach, the first two in scene order join
// and the call ends.
void EFPCrowdMobObserver::DrawIn(EFPCrowdEvent& event, Actor& zone, int32_t maxSize) {
  const auto full = [&] { return static_cast<int32_t>(CountMembers()) >= maxSize; };
  // The member count is read anew in each round, so those who join here draw in their own
  // neighbours during the same call and the crowd can spread along a chain of people.
  for (size_t i = 0; i < CountMembers() && !full(); ++i) {
    const EPerson* member = fpevents::FindPersonById(MemberIdAt(i));
    if (member == nullptr) continue;
    for (EPerson* person : MobPersonsNear(member->mPosition, event.GetInfectRadius())) {
      if (IsMember(person->GetId()) || !event.IsSuitableInstigator(person)) continue;
      Prepare(*person, zone, event.GetEventId());
      Append(person->GetId());
      if (full()) return;
    }
  }
}

// The timer's start value of -1.0 does not lead to an early throw: the outbreak in Riot replaces
// it with the molotov pause before a throw is considered.
EFPObserverRiotMob::EFPObserverRiotMob(int32_t firstMemberId, int32_t zoneId)
    : EFPCrowdMobObserver(kType, firstMemberId, zoneId, -1.0f), mMembers{firstMemberId} {}

bool EFPObserverRiotMob::IsMember(int32_t id) const {
  return std::find(mMembers.begin(), mMembers.end(), id) != mMembers.end();
}

// Returns 1 when the crowd is over and 0 while it goes on. The order matters: lost members are
// dropped first, then newcomers join, and the size is compared with the minimum after both, so
// that it reflects this tick.
int32_t EFPObserverRiotMob::Update() {
  if (mDone) {
    SendMembersHome();
    return 1;
  }
  auto* event = dynamic_cast<EFPRiotMob*>(CrowdEvent("EFPRiotMob"));
  const int32_t number = event != nullptr ? event->GetEventId() : -1;
  // Members who were hurt, hidden, carried off or put in a vehicle leave the list here. MobLetGo
  // tags the hurt ones, which keeps the event open until they are dealt with even after this
  // observer has ended.
  std::erase_if(mMembers, [number](int32_t id) {
    EPerson* person = fpevents::FindPersonById(id);
    if (person != nullptr && CrowdMemberStays(person)) return false;
    if (person != nullptr) MobLetGo(*person, number);
    return true;
  });
  if (mMembers.empty()) return 1;
  Actor* zone = CrowdVirtualObject(mZoneId);
  if (zone == nullptr || event == nullptr) {
    BLConsolePrintf("?MP: EFPObserverRiotMob no target or no mobevent");
    SendMembersHome();
    return 1;
  }
  DrawIn(*event, *zone, event->GetMaxMobSize());
  // The minimum size holds just until the outbreak. With a minimum of 3, two members wait in the
  // zone, but a mob that has started goes on rioting when it shrinks to two.
  if (!mArrived || (!mStarted && static_cast<int32_t>(mMembers.size()) < event->GetMinMobSize())) return 0;
  mTimer -= CrowdTick();
  // Walks a copy of the ids, so the loop stays valid should anything called from it change the
  // member list.
  for (int32_t id : std::vector<int32_t>(mMembers)) {
    EPerson* member = fpevents::FindPersonById(id);
    // A member with actions is still walking, turning or throwing, and a new order would cut that
    // short.
    if (member == nullptr || member->HasActions()) continue;
    if (!MobInZone(*member, *zone)) {
      CrowdWalkTo(*member, *zone);
      continue;
    }
    Riot(*member, *event, event->GetChanceMolotovFire(), event->GetMolotovPause());
  }
  return 0;
}

// Expects an idle member inside the zone. The first call turns it into a gangster, and the first
// member turned also starts the event. The timer belongs to the whole mob, so one member's throw
// holds back the others for the length of the pause.
void EFPObserverRiotMob::Riot(EPerson& member, EFPCrowdEvent& event, float chanceMolotovFire,
                             int32_t molotovPause) {
  if (member.GetRoleType() != PRT_GANGSTER) {
    member.SetRole(PRT_GANGSTER, false);
    member.SetBehaviour(GB_FISTFIGHT);
    member.mResistance[IR_FIRE] = 0.0f;
    member.ShowEscapeMarker(true);
    // Guards the announcement, which must happen once although each member passes through here
    // when it turns.
    if (!mStarted) {
      mStarted = true;
      mTimer = static_cast<float>(molotovPause);
      CrowdAnnounce(event, member.mPosition, nullptr);
    }
  }
  // With the timer run out, each idle member has one chance in five per tick, which spreads the
  // throws over the mob instead of always giving them to the first in the list. When no target is
  // found the timer stays run out, so the search is tried again on a later tick.
  if (mTimer <= 0.0f && BLRand15() % kMobThrowOdds == 0) {
    const EScene* scene = CrowdScene();
    const EGenericObject* target = nullptr;
    const auto near = [&member](const EGenericObject& actor) {
      return CrowdDistance(actor.mPosition, member.mPosition) <= kMobTargetReach;
    };
    if (scene != nullptr) {
      // Vehicles come before houses: the first one in reach, in scene order, with a type id from 1
      // to 24 ends the search. Houses are gathered only when no vehicle was found.
      for (auto* node = scene->mVehicles.First(); node != nullptr && target == nullptr; node = scene->mVehicles.Next(node)) {
        const auto* vehicle = dynamic_cast<const EGenericObject*>(node->mValue);
        if (vehicle == nullptr || !near(*vehicle)) continue;
        const int32_t type = vehicle->GetVehicleTypeId();
        if (type >= 1 && type <= 24) target = vehicle;
      }
      if (target == nullptr) {
        std::vector<const EGenericObject*> houses;
        for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses})
          for (auto* node = registry->First(); node != nullptr; node = registry->Next(node))
            if (const auto* house = dynamic_cast<const EGenericObject*>(node->mValue); house != nullptr && near(*house))
              houses.push_back(house);
        // One house is drawn at random from both registries together. The test for an empty list
        // also keeps the modulo from dividing by zero.
        if (!houses.empty()) target = houses[static_cast<size_t>(BLRand15()) % houses.size()];
      }
    }
    if (target != nullptr) {
      Throw(member, *target, chanceMolotovFire, event.GetEventId());
      mTimer = static_cast<float>(molotovPause);
    }
  }
  // After a throw the action list is filled, so this has an effect just for a member who was left
  // idle.
  MobDemonstrate(member);
}

// Clears the member's list and queues the whole throw behind one another: a move to a free place
// if the target is nearer than kMobThrowDistance, then the turn, then the throw. Each step is
// appended, so their order here is the order in which they are carried out.
void EFPObserverRiotMob::Throw(EPerson& member, const EGenericObject& target, float chanceMolotovFire, int32_t eventId) {
  member.PlayAnimation("idle");
  member.ClearActions();
  eng::Vec3 offset{};
  SceneRouteFinder& routes = GetSceneRouteFinder();
  if (routes.GetNearestShapeOffset(&target, member.mPosition, offset) && offset.Length() < kMobThrowDistance) {
    const float length = offset.Length();
    eng::Vec3 point = member.mPosition;
    // Stretches the offset to the throwing distance. At a length of 100 the factor is 400 / 100 =
    // 4, so the point lies 400 from the member in the offset's direction. A length of zero has no
    // direction and would divide by zero; the member's own position then serves as the start of
    // the search.
    if (length > 0.0f) point = member.mPosition + offset * (kMobThrowDistance / length);
    // Without a free place near the point no move is queued and the member throws from where it
    // stands.
    if (routes.FindFreePosition(&member, point, kMobFreeRadius, kMobFreeClearance, kMobFreeMode))
      member.MoveTo(APM_APPEND, eng::Point(point));
  }
  auto* aim = const_cast<EGenericObject*>(&target);
  member.PushAction<EActionTurnTo>(APM_APPEND, aim, 0.0f);
  // The chance is in percent and is compared with a draw from 0 to 99. At 25 the draws 0 to 24
  // give the burning value; 0 never does and 100 always does.
  const float value =
      chanceMolotovFire > static_cast<float>(BLRand15() % 100) ? kMobMolotovBurning : kMobMolotovWeak;
  // The aim is the target's position at the moment of queueing, so a vehicle that drives on
  // meanwhile is not followed.
  member.PushActionThrowMolotov(APM_APPEND, eng::Point(target.mPosition), value, kMobMolotovRadius, eventId);
}

// Writes the base part, the head, the member ids and the timer, in that order, which the newer
// branch of SerializeFrom relies on.
bool EFPObserverRiotMob::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  WriteHead(archive);
  fpevents::WriteIdList(archive, mMembers);
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EFPObserverRiotMob::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  std::vector<int32_t> members;
  float timer = 0.0f;
  if (archive.GetVersion() < kMobRecordVersion) {
    // The older record: target, outbreak, recruit timer, throw pause, members.
    int32_t zone = -1;
    bool started = false;
    // The recruit timer has no counterpart any more. It is still read, so that the pause and the
    // member list after it are taken from the right place.
    float recruit = 0.0f;
    archive.ReadInt32(zone);
    archive.ReadBool(started);
    if (!fpevents::ReadFiniteFloats(archive, {&recruit, &timer}) || !fpevents::ReadIdList(archive, members)) return false;
    mZoneId = zone;
    mStarted = started;
    // The older record does not say whether the crowd had arrived. One that had broken out must
    // have, so the flag follows it; one still on its way waits for the next finished route.
    mArrived = started;
  } else {
    if (!ReadHead(archive) || !fpevents::ReadIdList(archive, members) || !fpevents::ReadFiniteFloats(archive, {&timer}))
      return false;
  }
  mMembers = std::move(members);
  mTimer = timer;
  return true;
}

// Here the timer starts at 0.0 and counts below zero, as the measure of how long the fest has
// waited for enough people.
EFPObserverPunchFest::EFPObserverPunchFest(int32_t firstMemberId, int32_t zoneId)
    : EFPCrowdMobObserver(kType, firstMemberId, zoneId, 0.0f), mMembers{Member{firstMemberId, 0.0f, -1}} {}

std::vector<int32_t> EFPObserverPunchFest::GetMemberIds() const {
  std::vector<int32_t> ids;
  ids.reserve(mMembers.size());
  for (const Member& member : mMembers) ids.push_back(member.personId);
  return ids;
}

bool EFPObserverPunchFest::IsMember(int32_t id) const {
  return std::any_of(mMembers.begin(), mMembers.end(), [id](const Member& member) { return member.personId == id; });
}

// Scores each suitable person in reach and returns the best, or null when there is none. Outsiders
// start at 2 and members at 0; a person marked by a punch fest gets 1 more and a squad unit 2
// more. So a squad unit from outside scores 4, an ordinary bystander 2 and a marked member 1. On
// equal scores the first in scene order stays.
EPerson* EFPObserverPunchFest::ChooseOpponent(const EPerson& member) const {
  const auto* event = dynamic_cast<const EFPPunchFest*>(CrowdEvent("EFPPunchFest"));
  if (event == nullptr) return nullptr;
  EPerson* best = nullptr;
  // Starts below the lowest possible score, so that a person scoring 0 is still chosen when nobody
  // better is near.
  int32_t bestScore = -1;
  for (EPerson* person : MobPersonsNear(member.mPosition, kPunchOpponentReach)) {
    if (person == &member || !event->IsSuitableBrawler(person)) continue;
    int32_t score = IsMember(person->GetId()) ? 0 : 2;
    if (person->GetObserverType() == kType) score += 1;
    if (person->IsSquadUnit()) score += 2;
    if (score > bestScore) {
      best = person;
      bestScore = score;
    }
  }
  return best;
}

int32_t EFPObserverPunchFest::Update() {
  if (mDone) {
    BLConsolePrintf("?MP: EFPObserverPunchFest mDone is true");
    SendMembersHome();
    return 1;
  }
  auto* event = dynamic_cast<EFPPunchFest*>(CrowdEvent("EFPPunchFest"));
  const int32_t number = event != nullptr ? event->GetEventId() : -1;
  // Goes backwards because entries are erased on the way: removing one shifts just those already
  // handled.
  for (size_t i = mMembers.size(); i-- > 0;) {
    EPerson* person = fpevents::FindPersonById(mMembers[i].personId);
    // A dead member loses the event at once. This has to come before the member is dropped from
    // the list, since the observer would not look at it again. The test for an active event keeps
    // a second death from finishing it twice.
    if (person != nullptr && person->GetInjuryState() == kCrowdDeadState && event != nullptr && event->IsActive())
      event->Finish(false, true);
    if (person != nullptr && CrowdMemberStays(person)) continue;
    if (person != nullptr) MobLetGo(*person, number);
    mMembers.erase(mMembers.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (mMembers.empty()) return 1;
  Actor* zone = CrowdVirtualObject(mZoneId);
  if (zone == nullptr || event == nullptr) {
    BLConsolePrintf("?MP: EFPObserverPunchFest no target or event");
    SendMembersHome();
    return 1;
  }
  DrawIn(*event, *zone, event->GetMaxMobSize());
  if (!mArrived) return 0;
  if (!mStarted && static_cast<int32_t>(mMembers.size()) < event->GetMinMobSize()) {
    // Time runs here only while the first member has arrived and the crowd is too small. Nothing
    // sets the timer back, so a crowd that falls below the minimum again before the outbreak goes
    // on from the value reached. Below -6000.0 the members are sent home.
    mTimer -= CrowdTick();
    if (mTimer < -kCrowdGiveUpSeconds) {
      BLConsolePrintf("?MP: EFPObserverPunchFest was canceled (after an hour) because not enough persons arrived");
      SendMembersHome();
      return 1;
    }
    return 0;
  }
  for (size_t i = 0; i < mMembers.size(); ++i) {
    // Fight changes the record in place through a reference, so nothing it calls may add or remove
    // members.
    if (EPerson* person = fpevents::FindPersonById(mMembers[i].personId)) Fight(mMembers[i], *person, *zone);
  }
  return 0;
}

// Takes one member a step further per tick. A paused member just waits. One with an opponent runs
// to it, then strikes when near enough. One without an opponent finishes what it is doing, returns
// to the zone if outside, and then looks for somebody to fight or demonstrates.
void EFPObserverPunchFest::Fight(Member& record, EPerson& person, Actor& zone) {
  if (record.pause > 0.0f) {
    record.pause -= CrowdTick();
    return;
  }
  const auto* event = dynamic_cast<const EFPPunchFest*>(CrowdEvent("EFPPunchFest"));
  if (record.opponentId >= 0) {
    EPerson* opponent = fpevents::FindPersonById(record.opponentId);
    if (opponent == nullptr || event == nullptr || !event->IsSuitableBrawler(opponent)) {
      // There is no return after this. With the list cleared, the code below can send the member
      // back or choose a new opponent within the same tick.
      record.opponentId = -1;
      person.ClearActions();
    } else if (!person.HasActions()) {
      // An idle member with a valid opponent has either just chosen it or finished an action
      // without putting it out of the fight; in both cases it runs at the opponent again.
      person.SetEscaping(true, true, true);
      person.SetSpeed(kPunchSpeed);
      person.PushAction<EActionFindPath>(APM_REPLACE, static_cast<EGenericObject*>(opponent), kPunchApproach, 0.0f,
                                         10.0f, 200.0f);
      return;
    } else {
      // The member is busy, as a rule with its run. Once within reach the fight replaces the run;
      // the test for a running fight action keeps the blow-by-blow from being started afresh on
      // each tick.
      if (!person.HasAction(EActionFightPerson::kClassName) && person.GetEdgeDistance2D(*opponent) < kPunchReach) {
        // The first fight is the outbreak: it announces the event and from then on lifts the
        // minimum size in Update.
        if (!mStarted) {
          mStarted = true;
          CrowdAnnounce(*const_cast<EFPPunchFest*>(event), person.mPosition, nullptr);
        }
        person.SetRole(PRT_GANGSTER, false);
        person.SetBehaviour(GB_CIVIL_UNARMED);
        person.ShowEscapeMarker(true);
        person.PushAction<EActionFightPerson>(APM_REPLACE, static_cast<EGenericObject*>(opponent), true, kPunchStrength,
                                              true);
      }
      return;
    }
  }
  if (person.HasActions()) return;
  if (!MobInZone(person, zone)) {
    CrowdWalkTo(person, zone);
    return;
  }
  if (EPerson* opponent = ChooseOpponent(person)) {
    // The opponent is just noted here. The run begins on the next tick, through the branch for
    // members who have one.
    record.opponentId = opponent->GetId();
    return;
  }
  MobDemonstrate(person);
}

int32_t EFPObserverPunchFest::OnActionEnd(const char* className, EActionInfo* info) {
  // The base version has to see the call first, since it records the arrival that Update waits
  // for.
  EFPCrowdMobObserver::OnActionEnd(className, info);
  if (info != nullptr && MobIsAction(className, "EActionNegotiate")) {
    // A member talked to calms down for a while: its fight and its opponent are dropped.
    const EGenericObject* talkedTo = info->GetObject(1);
    // The person talked to is taken from object 1 of the action's info. When that is null its id
    // comes from integer 1 instead.
    const int32_t id = talkedTo != nullptr ? talkedTo->GetId() : info->GetInt(1);
    for (Member& record : mMembers) {
      if (record.personId != id) continue;
      // For the next 60 seconds Fight does nothing but count this down, so the member neither runs
      // nor strikes. Dropping the opponent makes it choose anew afterwards.
      record.pause = kPunchCalmSeconds;
      if (EPerson* person = fpevents::FindPersonById(id)) {
        record.opponentId = -1;
        person->ClearActions();
      }
    }
    return 0;
  }
  if (info == nullptr || !MobIsAction(className, EActionFightPerson::kClassName)) return 0;
  const auto* event = dynamic_cast<const EFPPunchFest*>(CrowdEvent("EFPPunchFest"));
  EPerson* target = fpevents::FindPersonById(info->GetInt(1));
  // Whoever is hurt in a fight gets the event's tag, whether a member or not. The event counts the
  // injured by that tag and stays open until none is left.
  if (event != nullptr && target != nullptr && target->GetInjuryState() > 0 && event->GetEventId() >= 0)
    target->mEventType = event->GetEventId();
  return 0;
}

bool EFPObserverPunchFest::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  WriteHead(archive);
  // The count is followed by three values of four bytes per member; the reader's size check
  // depends on these 12 bytes.
  archive.WriteInt32(static_cast<int32_t>(mMembers.size()));
  for (const Member& member : mMembers) {
    archive.WriteInt32(member.personId);
    archive.WriteFloat(member.pause);
    archive.WriteInt32(member.opponentId);
  }
  archive.WriteFloat(mTimer);
  return !archive.HasFailed();
}

bool EFPObserverPunchFest::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  std::vector<Member> members;
  float timer = 0.0f;
  if (archive.GetVersion() < kMobRecordVersion) {
    // The older record: target, outbreak, recruit timer, waiting time, members without pairs.
    int32_t zone = -1;
    bool started = false;
    float recruit = 0.0f;
    std::vector<int32_t> ids;
    archive.ReadInt32(zone);
    archive.ReadBool(started);
    if (!fpevents::ReadFiniteFloats(archive, {&recruit, &timer}) || !fpevents::ReadIdList(archive, ids)) return false;
    // The older record knows neither pauses nor opponents, so each member starts without them and
    // chooses again.
    for (int32_t id : ids) members.push_back(Member{id, 0.0f, -1});
    mZoneId = zone;
    mStarted = started;
    mArrived = started;
  } else {
    if (!ReadHead(archive)) return false;
    int32_t count = 0;
    MobCount(archive, count);
    // Each member takes 12 bytes: a count the rest of the record cannot hold is refused.
    if (archive.HasFailed() || static_cast<int64_t>(count) * 12 > archive.GetBytesLeft()) return false;
    for (int32_t i = 0; i < count; ++i) {
      Member member;
      archive.ReadInt32(member.personId);
      if (!fpevents::ReadFiniteFloats(archive, {&member.pause})) return false;
      archive.ReadInt32(member.opponentId);
      members.push_back(member);
    }
    // The id reads inside the loop are not tested one by one. A failure among them is caught here,
    // before the member list is replaced.
    if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&timer})) return false;
  }
  mMembers = std::move(members);
  mTimer = timer;
  return true;
}

namespace fpcrowd {

// Ties each observer type number to a function that makes an empty observer, whose members are
// then filled in by SerializeFrom.
void RegisterCrowdObservers() {
  RegisterFreeplayObserverCreator(kDemonstrationObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverDemonstration()); });
  RegisterFreeplayObserverCreator(kRiotMobObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverRiotMob()); });
  RegisterFreeplayObserverCreator(kPunchFestObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverPunchFest()); });
  RegisterFreeplayObserverCreator(kPlunderObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverPlunder()); });
}

}  // namespace fpcrowd

// Returns a new event for one of the four names, compared exactly including case, and null for a
// null or any other name.
std::unique_ptr<EFreeplayEvent> fpevents::MakeCrowdKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  // A static local is set up once, so the observers are registered at the first call with a name,
  // even when that name turns out to be none of the four.
  static const bool registered = [] {
    fpcrowd::RegisterCrowdObservers();
    return true;
  }();
  (void)registered;
  const std::string name = typeName;
  if (name == "EFPDemonstration") return std::make_unique<EFPDemonstration>();
  if (name == "EFPRiotMob") return std::make_unique<EFPRiotMob>();
  if (name == "EFPPunchFest") return std::make_unique<EFPPunchFest>();
  if (name == "EFPPlunder") return std::make_unique<EFPPlunder>();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Demonstration

EFPDemonstration::EFPDemonstration() : EFreeplayEvent("EFPDemonstration") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_DEMONSTRATION");
}

bool EFPDemonstration::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // A record of an older version ends after the base part. That is a valid record and no failure,
  // and the reader stops at the same point.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mMaxDistance);
  archive.WriteFloat(mMaxAttractRadius);
  archive.WriteInt32(mMaxDemonstrants);
  archive.WriteFloat(mMaxMolCockTime);
  archive.WriteFloat(mMolCockBurnChance);
  archive.WriteFloat(mCalmDownTime);
  archive.WriteInt32(mDemonstrantId);
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPDemonstration::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float distance = 0.0f, attract = 0.0f, molotovTime = 0.0f, chance = 0.0f, calm = 0.0f;
  int32_t demonstrants = 0, demonstrant = -1, target = -1, mapType = -1;
  if (!fpevents::ReadFiniteFloats(archive, {&distance, &attract})) return false;
  archive.ReadInt32(demonstrants);
  if (!fpevents::ReadFiniteFloats(archive, {&molotovTime, &chance, &calm}))
    return false;
  archive.ReadInt32(demonstrant);
  archive.ReadInt32(target);
  archive.ReadInt32(mapType);
  // The figures are taken over only once the whole record has been read, so a failed read keeps
  // the event's own values.
  if (archive.HasFailed()) return false;
  mMaxDistance = distance;
  mMaxAttractRadius = attract;
  mMaxDemonstrants = demonstrants;
  mMaxMolCockTime = molotovTime;
  mMolCockBurnChance = chance;
  mCalmDownTime = calm;
  mDemonstrantId = demonstrant;
  mTargetId = target;
  mMapType = mapType;
  // The site of a loaded demonstration is held again (the sites come from Init).
  for (Site& site : mTargets)
    if (site.targetId == mTargetId && mTargetId >= 0) site.inUse = true;
  return true;
}

void EFPDemonstration::Init() {
  EFreeplayEvent::Init();
  const EScene* scene = CrowdScene();
  // The sites are gathered once; a later Init finds the list filled and resets just the ids below.
  if (mTargets.empty() && scene != nullptr) {
    const BLWString prefix(u"demotarget_");
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      const Actor* target = node->mValue;
      if (target == nullptr) continue;
      const BLWString& name = target->GetWideName();
      const int split = name.ReverseFind(u'_');
      // The last underscore must be the one that ends the prefix. In "demotarget_01" it is at
      // index 10 and the prefix has 11 characters, so it fits and the suffix "01" leads to the
      // zone "demoarea_01". In "demotarget_a_1" the last one is at index 12, so the name is passed
      // over. A target without a matching zone gives no site.
      if (split < 0 || split + 1 != prefix.GetLength() || !CrowdStartsWith(name, prefix.GetText())) continue;
      BLWString areaName(u"demoarea_");
      areaName.Append(name.Mid(split + 1, name.GetLength() - split - 1));
      for (auto* area = scene->mVirtualObjects.First(); area != nullptr; area = scene->mVirtualObjects.Next(area)) {
        if (area->mValue == nullptr || !CrowdNameIs(area->mValue->GetWideName(), areaName.GetText())) continue;
        mTargets.push_back(Site{target->GetId(), area->mValue->GetId(), false});
        break;
      }
    }
  }
  mDemonstrantId = -1;
  mTargetId = -1;
  mMapType = -1;
}

float EFPDemonstration::GetAverageFrequency() const {
  const EFreeplay* controller = EFreeplay::Running();
  const FreeplayTimeZone* zone = controller != nullptr ? controller->GetCurrentTimeZone() : nullptr;
  // The current time zone scales the frequency: an average of 100 with a factor of 0.5 gives 50.
  // Without a controller or a time zone it stays unscaled.
  return mAverageFrequency * (zone != nullptr ? zone->factors[FreeplayTimeZone::kDemonstration] : 1.0f);
}

EPerson* EFPDemonstration::FindDemonstrant(const Site& site) const {
  const EScene* scene = CrowdScene();
  const EGenericObject* target = scene != nullptr ? scene->FindGenericObject(site.targetId) : nullptr;
  if (target == nullptr) return nullptr;
  // The cast back to EPerson holds because the filter accepts nothing else, and a null result
  // passes through as null.
  return static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [&](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    if (person == nullptr || person->GetInjuryState() >= 1 || person->GetRoleType() != PRT_CIVILIAN ||
        !IsCivilianPrototype(person))
      return false;
    // Someone on an escape path is on the run for another event and must not be called away from
    // it.
    if (person->mPath != nullptr && CrowdStartsWith(person->mPath->GetWideName(), u"escapepath")) return false;
    if (!IsValidPosition(eng::Point(person->mPosition), false) || !CrowdIsFree(*person)) return false;
    // The attached model has to be empty, because releasing a demonstrant takes that model away
    // and would remove something the person had before.
    return CrowdDistance(person->mPosition, target->mPosition) <= mMaxDistance && person->mAttachedModel.IsEmpty();
  }));
}

int32_t EFPDemonstration::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  // One demonstration at a time: while its observer exists, hidden or announced, no other starts.
  if (controller != nullptr && controller->HasObserverOfType(fpcrowd::kDemonstrationObserverType)) return 0;
  if (zq_fp_debug.GetBool()) BLConsolePrintf("EFPDemonstration triggered");
  Site* chosen = nullptr;
  EPerson* demonstrant = nullptr;
  int32_t accepted = 0;
  for (Site& site : mTargets) {
    EPerson* candidate = FindDemonstrant(site);
    if (site.inUse || candidate == nullptr) continue;
    ++accepted;
    // Gives each usable site the same chance in a single pass. The first is always taken, the
    // second replaces it with a chance of 1/2 and the third with 1/3, so that of three sites each
    // ends up with 1/3.
    if (BLRand15() % accepted == 0) {
      chosen = &site;
      demonstrant = candidate;
    }
  }
  if (chosen == nullptr) return 0;
  const EScene* scene = CrowdScene();
  EGenericObject* target = scene->FindGenericObject(chosen->targetId);
  Actor* area = scene->FindVirtualObject(chosen->areaId);
  if (target == nullptr || area == nullptr) return 0;
  // The number is taken after the last way out that gives up, so a failed trigger uses none, and
  // before the tagging, which copies it to the demonstrant.
  fpcrime::TakeNumberWithoutActivation(*this);
  place = eng::Point(target->mPosition);
  chosen->inUse = true;
  // The hold comes before the walk because setting a behaviour clears the action list and would
  // drop a walk queued earlier.
  CrowdHold(*demonstrant);
  demonstrant->SetPath(nullptr, true, 0.0f, false);
  demonstrant->SetPathNameW(BLWString());
  CrowdWalkTo(*demonstrant, *area);
  demonstrant->SetName(BLWString(fpcrowd::kDemonstratorName));
  fpcrime::TagWithEvent(*this, *demonstrant);
  mDemonstrantId = demonstrant->GetId();
  mTargetId = target->GetId();
  CrowdAddObserver(new EFPObserverDemonstration(mDemonstrantId, mTargetId, area->GetId()));
  MarkHiddenStart();
  return 1;
}

bool EFPDemonstration::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // With reset the defaults are set first and the element's values replace them. Without it, a
  // parameter that is missing keeps its present value. In both cases a missing one makes the
  // result false.
  if (reset) {
    mMaxDistance = fpevents::MetersToUnits(50.0f);
    mMaxAttractRadius = fpevents::MetersToUnits(100.0f);
    mMaxDemonstrants = 20;
    mMaxMolCockTime = 30.0f;
    mMolCockBurnChance = 0.25f;
    mCalmDownTime = 60.0f;
  }
  bool own = true;
  float meters = 0.0f;
  if (ReadFloatParameter(element, "MaxDistance", meters)) mMaxDistance = fpevents::MetersToUnits(meters);
  else own = false;
  if (ReadFloatParameter(element, "MaxAttractRadius", meters)) mMaxAttractRadius = fpevents::MetersToUnits(meters);
  else own = false;
  // The read stands left of the && so that it is carried out even after an earlier parameter was
  // missing.
  own = ReadIntParameter(element, "MaxDemonstrants", mMaxDemonstrants) && own;
  own = ReadFloatParameter(element, "MaxMolCockTime", mMaxMolCockTime) && own;
  float percent = 0.0f;
  // Given in percent and kept as a fraction: 25 becomes 0.25. The riot mob keeps its own chance in
  // percent.
  if (ReadFloatParameter(element, "MolCockBurnChance", percent)) mMolCockBurnChance = percent * 0.01f;
  else own = false;
  own = ReadFloatParameter(element, "CalmDownTime", mCalmDownTime) && own;
  int32_t mapType = -1;
  if (ReadIntParameter(element, "MapType", mapType)) {
    mMapType = mapType;
    if (mapType == 1) mSupervisorStart = BLWString(u"ID_SUPERV_EVENT11");
    if (mapType == 2) mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_91");
  } else {
    own = false;
  }
  return common && own;
}

int32_t EFPDemonstration::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreDemonstration); }

void EFPDemonstration::Update() {
  if (!mActive) return;
  EPerson* demonstrant = fpevents::FindPersonById(mDemonstrantId);
  // A demonstrant who is no longer in the scene is the good ending, but the event stays open while
  // persons with its tag are still injured.
  if (demonstrant == nullptr) {
    const EFreeplay* controller = EFreeplay::Running();
    if (controller != nullptr && controller->CountInjuredPersons(mEventId) > 0) return;
    mDemonstrantId = -1;
    Finish(true, true);
    return;
  }
  // Alive, even if hurt, the demonstrant keeps the event open; just a dead one is handed to the
  // tracking check, which decides whether the event is lost.
  if (demonstrant->GetInjuryState() != kCrowdDeadState) return;
  if (fpevents::CheckTrackedPerson(*this, mDemonstrantId) == fpevents::TrackedPersonState::kLost) mDemonstrantId = -1;
}

void EFPDemonstration::ReleaseTarget() {
  for (Site& site : mTargets)
    if (site.targetId == mTargetId) site.inUse = false;
}

// Undoes Trigger when the event ends before it was announced. The observer goes first, so that it
// no longer steers the person, and the ids are reset last because the site and the demonstrant are
// found through them.
void EFPDemonstration::ReleaseHiddenStart() {
  if (EFreeplay* controller = EFreeplay::Running())
    controller->RemoveObserverOfType(fpcrowd::kDemonstrationObserverType);
  ReleaseTarget();
  if (EPerson* demonstrant = fpevents::FindPersonById(mDemonstrantId)) {
    CrowdRelease(*demonstrant, true);
    // CrowdRelease leaves the tag in place, so it is removed here, and only if it is still this
    // event's own.
    if (mEventId >= 0 && demonstrant->mEventType == mEventId) demonstrant->mEventType = -1;
  }
  mDemonstrantId = -1;
  mTargetId = -1;
}

// ---------------------------------------------------------------------------------------------
// Riot mob and punch fest

EFPCrowdEvent::EFPCrowdEvent(const char* typeName, const char16_t* targetName, int32_t observerType)
    : EFreeplayEvent(typeName), mTargetName(targetName), mObserverType(observerType) {}

// Serves for the first member as well as for each recruit in DrawIn. An observer type other than
// -1 means that another observer has a claim on the person.
bool EFPCrowdEvent::IsSuitableInstigator(const EPerson* person) const {
  if (person == nullptr || person->GetInjuryState() > 0 || person->GetObserverType() != -1) return false;
  if (!CrowdIsFree(*person) || person->GetRoleType() != PRT_CIVILIAN) return false;
  const int32_t gender = CrowdGender(*person);
  if (gender != 0 && gender != 1) return false;
  return IsCivilianPrototype(person) && IsValidPosition(eng::Point(person->mPosition), false);
}

EPerson* EFPCrowdEvent::FindInstigator() const {
  const EScene* scene = CrowdScene();
  if (scene == nullptr) return nullptr;
  return static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    // The cast gives null for an actor that is no person, and the test refuses null.
    return IsSuitableInstigator(dynamic_cast<EPerson*>(&actor));
  }));
}

Actor* EFPCrowdEvent::FindNearestTarget(const eng::Vec3& position) const {
  Actor* nearest = nullptr;
  float best = 0.0f;
  for (int32_t id : mTargets) {
    Actor* target = CrowdVirtualObject(id);
    if (target == nullptr) continue;
    const float d = CrowdDistance(CrowdSpotPosition(*target), position);
    // The first usable zone is taken whatever its distance, since best holds no real value before
    // that. On equal distances the earlier zone stays, and ids whose zone is gone are skipped.
    if (nearest == nullptr || d < best) {
      nearest = target;
      best = d;
    }
  }
  return nearest;
}

void EFPCrowdEvent::Init() {
  EFreeplayEvent::Init();
  const EScene* scene = CrowdScene();
  if (scene == nullptr) return;
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* target = node->mValue;
    if (target == nullptr || !CrowdNameIs(target->GetWideName(), mTargetName)) continue;
    // Ids already in the list are not added again, so a repeated Init does not give a zone double
    // entries.
    if (std::find(mTargets.begin(), mTargets.end(), target->GetId()) == mTargets.end())
      mTargets.push_back(target->GetId());
  }
}

// Looks for a running crowd of the same kind, an instigator and a zone before it changes anything,
// so each return of 0 leaves the persons untouched. The punch fest has the zone's position written
// to place; the riot mob leaves place as it was.
int32_t EFPCrowdEvent::StartCrowd(eng::Vec4& place, bool writePlace) {
  EFreeplay* controller = EFreeplay::Running();
  if (controller != nullptr && controller->HasObserverOfType(mObserverType)) return 0;
  EPerson* instigator = FindInstigator();
  if (instigator == nullptr) return 0;
  Actor* target = FindNearestTarget(instigator->mPosition);
  if (target == nullptr) {
    if (mObserverType == fpcrowd::kPunchFestObserverType) BLConsolePrintf("%s", fpcrowd::kNoPunchFestTarget);
    return 0;
  }
  if (writePlace) place = eng::Point(CrowdSpotPosition(*target));
  fpcrime::TakeNumberWithoutActivation(*this);
  CrowdSendTo(*instigator, *target);
  // The tag follows the taking of the number above, and through it ReleaseHiddenStart finds the
  // person again.
  fpcrime::TagWithEvent(*this, *instigator);
  mInstigatorId = instigator->GetId();
  CrowdAddObserver(MakeObserver(mInstigatorId, target->GetId()));
  MarkHiddenStart();
  return 1;
}

void EFPCrowdEvent::ReleaseHiddenStart() {
  // The observer is removed before the persons are released, so that it cannot send them back to
  // the zone or recruit others.
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(mObserverType);
  const EScene* scene = CrowdScene();
  // Untagged persons carry -1. Without the test for a real number, an event that has none would
  // match them all and turn them into walkers.
  if (scene != nullptr && mEventId >= 0) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      auto* person = dynamic_cast<EPerson*>(node->mValue);
      if (person == nullptr || person->mEventType != mEventId) continue;
      // Recruits were tagged in Prepare, so this reaches the whole crowd and not just the
      // instigator.
      CrowdRelease(*person, false);
      person->mEventType = -1;
    }
  }
  mInstigatorId = -1;
}

EFPRiotMob::EFPRiotMob() : EFPCrowdEvent("EFPRiotMob", u"MOB", fpcrowd::kRiotMobObserverType) {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_RIOT_MOB");
}

bool EFPRiotMob::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mInfectRadius);
  archive.WriteFloat(mChanceMolotovFire);
  archive.WriteInt32(mMolotovPause);
  archive.WriteInt32(mMinMobSize);
  archive.WriteInt32(mMaxMobSize);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPRiotMob::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float radius = 0.0f, chance = 0.0f;
  int32_t pause = 0, minSize = 0, maxSize = 0, mapType = -1;
  // Order and types repeat SerializeTo: two floats, then four integers. A value added to one has
  // to be added to the other at the same place.
  if (!fpevents::ReadFiniteFloats(archive, {&radius, &chance})) return false;
  archive.ReadInt32(pause);
  archive.ReadInt32(minSize);
  archive.ReadInt32(maxSize);
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mInfectRadius = radius;
  mChanceMolotovFire = chance;
  mMolotovPause = pause;
  mMinMobSize = minSize;
  mMaxMobSize = maxSize;
  mMapType = mapType;
  return true;
}

int32_t EFPRiotMob::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)object;
  return StartCrowd(place, false);
}

bool EFPRiotMob::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mInfectRadius = fpevents::MetersToUnits(4.0f);
    // In percent, as the throw compares it with a draw from 0 to 99.
    mChanceMolotovFire = 25.0f;
    mMolotovPause = 30;
    mMinMobSize = 3;
    mMaxMobSize = 15;
  }
  bool own = true;
  float meters = 0.0f;
  if (ReadFloatParameter(element, "InfectRadius", meters)) mInfectRadius = fpevents::MetersToUnits(meters);
  else own = false;
  own = ReadFloatParameter(element, "ChanceMolotovFire", mChanceMolotovFire) && own;
  own = ReadIntParameter(element, "MolotovPause", mMolotovPause) && own;
  own = ReadIntParameter(element, "MinMobSize", mMinMobSize) && own;
  own = ReadIntParameter(element, "MaxMobSize", mMaxMobSize) && own;
  if (ReadIntParameter(element, "MapType", mMapType)) {
    if (mMapType == 2) {
      mTextId = BLWString(u"ID_FREEPLAY_EVENT_RIOT_MOB_MAP_DRILL");
      mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_107");
    }
  } else {
    own = false;
  }
  return common && own;
}

int32_t EFPRiotMob::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRiotMob); }

// The checks run from worst to best. A dead person with the event's tag loses it at once.
// Otherwise the event is won when the mob's observer has ended, no tagged person is injured and
// nothing tagged still burns; until then it waits.
void EFPRiotMob::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
    return;
  }
  if (controller->HasObserverOfType(fpcrowd::kRiotMobObserverType)) return;
  if (controller->CountInjuredPersons(mEventId) > 0) return;
  if (controller->CountBurningObjects(mEventId) != 0) return;
  mInstigatorId = -1;
  Finish(true, true);
}

// The new observer belongs to the caller; StartCrowd passes it straight to CrowdAddObserver.
EFreeplayObserver* EFPRiotMob::MakeObserver(int32_t instigatorId, int32_t targetId) const {
  return new EFPObserverRiotMob(instigatorId, targetId);
}

EFPPunchFest::EFPPunchFest() : EFPCrowdEvent("EFPPunchFest", u"PUNCHFEST", fpcrowd::kPunchFestObserverType) {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_PUNCHFEST");
  mMaxMobSize = 12;
}

// Wider than the test for recruits: neither role, prototype nor observer is asked for, so squad
// units and fellow members can be opponents too.
bool EFPPunchFest::IsSuitableBrawler(const EPerson* person) const {
  if (person == nullptr || person->GetInjuryState() > 0 || !CrowdIsFree(*person)) return false;
  const int32_t gender = CrowdGender(*person);
  if (gender != 0 && gender != 1) return false;
  return IsValidPosition(eng::Point(person->mPosition), false);
}

int32_t EFPPunchFest::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)object;
  return StartCrowd(place, true);
}

bool EFPPunchFest::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mInfectRadius = fpevents::MetersToUnits(4.0f);
    mMinMobSize = 3;
    mMaxMobSize = 12;
  }
  bool own = true;
  float meters = 0.0f;
  if (ReadFloatParameter(element, "InfectRadius", meters)) mInfectRadius = fpevents::MetersToUnits(meters);
  else own = false;
  // The names in the element differ from the riot mob's, but the values go into the same fields,
  // which the shared recruiting reads.
  own = ReadIntParameter(element, "MinPunchFestSize", mMinMobSize) && own;
  own = ReadIntParameter(element, "MaxPunchFestSize", mMaxMobSize) && own;
  return common && own;
}

int32_t EFPPunchFest::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScorePunchFest); }

void EFPPunchFest::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
    return;
  }
  // While the observer exists the brawl is still going on. Unlike the riot mob, this event does
  // not wait for fires.
  if (controller->HasObserverOfType(fpcrowd::kPunchFestObserverType)) return;
  if (controller->CountInjuredPersons(mEventId) != 0) return;
  mInstigatorId = -1;
  Finish(true, true);
}

EFreeplayObserver* EFPPunchFest::MakeObserver(int32_t instigatorId, int32_t targetId) const {
  return new EFPObserverPunchFest(instigatorId, targetId);
}

// ---------------------------------------------------------------------------------------------
// Plunder

EFPPlunder::EFPPlunder() : EFreeplayEvent("EFPPlunder") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_PLUNDER"); }

bool EFPPlunder::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mTruckId);
  archive.WriteInt32(mMinCountPlunderer);
  archive.WriteInt32(mMaxCountPlunderer);
  archive.WriteInt32(static_cast<int32_t>(mPlunderers.size()));
  for (int32_t id : mPlunderers) archive.WriteInt32(id);
  // The length of a second id list, written as empty. The reader still expects a count here and
  // skips that many ids to reach the map type.
  archive.WriteInt32(0);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPPlunder::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t truck = -1, minCount = 0, maxCount = 0, count = 0, spare = 0, mapType = -1;
  archive.ReadInt32(truck);
  archive.ReadInt32(minCount);
  archive.ReadInt32(maxCount);
  archive.ReadInt32(count);
  // The count is checked before the list is made, so that a damaged record cannot ask for a huge
  // or negative size.
  if (archive.HasFailed() || count < 0 || static_cast<uint32_t>(count) > kCrowdMaxRecordCount) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> plunderers(static_cast<size_t>(count), -1);
  for (int32_t& id : plunderers) archive.ReadInt32(id);
  archive.ReadInt32(spare);
  if (archive.HasFailed() || spare < 0 || static_cast<uint32_t>(spare) > kCrowdMaxRecordCount) {
    archive.SetFailed();
    return false;
  }
  for (int32_t i = 0; i < spare; ++i) {
    int32_t discarded = 0;
    archive.ReadInt32(discarded);
  }
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mTruckId = truck;
  mMinCountPlunderer = minCount;
  mMaxCountPlunderer = maxCount;
  // The ids are merged with those Init collected from the scene, and duplicates are left out so
  // that none gains a higher chance in the draw.
  for (int32_t id : plunderers)
    if (std::find(mPlunderers.begin(), mPlunderers.end(), id) == mPlunderers.end()) mPlunderers.push_back(id);
  mMapType = mapType;
  return true;
}

// Collects the persons named "plunderer" and hides them. They serve as templates: Trigger
// duplicates one and shows the copy, while the original stays hidden.
void EFPPlunder::Init() {
  EFreeplayEvent::Init();
  mTruckId = -1;
  const EScene* scene = CrowdScene();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || !CrowdNameIs(person->GetWideName(), u"plunderer")) continue;
    if (std::find(mPlunderers.begin(), mPlunderers.end(), person->GetId()) == mPlunderers.end())
      mPlunderers.push_back(person->GetId());
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
}

// Returns the id of one suitable person within kCrowdRadius, or -1. Trigger calls it repeatedly
// and drops those it already has.
int32_t EFPPlunder::FindCivilianNear(const eng::Vec3& point) const {
  const EScene* scene = CrowdScene();
  if (scene == nullptr) return -1;
  const Actor* chosen = fpevents::ChooseInRegistry(scene->mPersons, [&](Actor& actor) {
    auto* person = dynamic_cast<EPerson*>(&actor);
    if (person == nullptr || !IsCivilianPrototype(person) || person->GetInjuryState() > 0 || person->IsDiver())
      return false;
    const int32_t role = person->GetRoleType();
    if (role == PRT_ANIMAL || role == PRT_DROWNING) return false;
    if (fpcrime::IsCarried(*person) || person->GetVehicleId() != -1 || person->IsHidden() ||
        EGenericObject::IsObjectHidden(*person))
      return false;
    return CrowdDistance(person->mPosition, point) <= kCrowdRadius;
  });
  return chosen != nullptr ? chosen->GetId() : -1;
}

// Chooses a template and its crowd first, then creates the truck and the copied plunderer, and
// starts the event last. Just the middle part adds anything to the scene, so that is where a
// failure has to be undone.
int32_t EFPPlunder::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  (void)place;
  (void)object;
  EScene* scene = CrowdScene();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr || mPlunderers.empty()) return 0;
  const int32_t wanted = fpevents::DrawInRange(mMinCountPlunderer, mMaxCountPlunderer, true);
  // Plunder observers left from before are removed, in a loop because there may be more than one.
  // The other crowds refuse to start in that case.
  if (controller != nullptr)
    while (controller->HasObserverOfType(fpcrowd::kPlunderObserverType))
      controller->RemoveObserverOfType(fpcrowd::kPlunderObserverType);
  EPerson* plunderTemplate = nullptr;
  std::vector<int32_t> crowd;
  for (int32_t draw = 0; draw < kTemplateDraws; ++draw) {
    EPerson* candidate = fpevents::FindPersonById(mPlunderers[static_cast<size_t>(BLRand15()) % mPlunderers.size()]);
    if (candidate == nullptr) continue;
    // A hidden template is judged by the position kept for it while hidden, a visible one by where
    // it stands.
    const eng::Vec4& placed = candidate->IsHidden() ? candidate->mHiddenPosition : eng::Point(candidate->mPosition);
    if (!IsValidPosition(placed, false)) continue;
    plunderTemplate = candidate;
    const eng::Vec3 at{placed.x, placed.y, placed.z};
    // The number of searches is limited, because the same person may be found again and a quiet
    // street may not hold enough people.
    for (int32_t search = 0; search < kCivilianSearches && static_cast<int32_t>(crowd.size()) < wanted; ++search) {
      const int32_t id = FindCivilianNear(at);
      if (id > 0 && fpevents::FindPersonById(id) != nullptr && std::find(crowd.begin(), crowd.end(), id) == crowd.end())
        crowd.push_back(id);
    }
    // The first template in a valid position settles the matter, even when too few people were
    // found around it.
    break;
  }
  // The crowd must reach exactly the number drawn. If 7 are wanted and 5 found, the event does not
  // start and no truck has been made yet.
  if (plunderTemplate == nullptr || static_cast<int32_t>(crowd.size()) != wanted) return 0;
  PrototypeManager* prototypes = PrototypeManager::Get();
  Prototype* truckPrototype =
      prototypes != nullptr ? prototypes->GetPrototype(BLWString(fpcrowd::kVentilationTruckPrototype)) : nullptr;
  if (truckPrototype == nullptr) return 0;
  auto* truck = new EVehicle(truckPrototype);
  EPath* path = nullptr;
  for (auto* node = scene->mPaths.First(); node != nullptr && path == nullptr; node = scene->mPaths.Next(node)) {
    auto* candidate = dynamic_cast<EPath*>(node->mValue);
    if (candidate != nullptr && CrowdNameIs(candidate->GetWideName(), u"ventilationpath")) path = candidate;
  }
  scene->AddActor(truck, false);
  truck->SetPlacement(truckPrototype->mPlacement);
  mTruckId = truck->GetId();
  EGenericObject* plunderer = fpevents::DuplicatePlacedObject(plunderTemplate);
  if (path == nullptr) {
    // Without the path the truck cannot drive in, so the truck and the copy, both already in the
    // scene, are taken out again and the id is reset.
    scene->RemoveActor(truck);
    if (plunderer != nullptr) scene->RemoveActor(plunderer);
    mTruckId = -1;
    return 0;
  }
  if (plunderer == nullptr) {
    scene->RemoveActor(truck);
    mTruckId = -1;
    return 0;
  }
  // No way out with 0 follows, so a failed trigger uses up no number. The tags and the observer
  // below need it.
  fpcrime::TakeNumberWithoutActivation(*this);
  const eng::Vec4 start = path->GetStartPoint();
  truck->SetPositionVector(eng::Vec3{start.x, start.y, start.z});
  truck->SetPath(path, true, 0.0f, false);
  plunderer->Show();
  fpcrime::TagWithEvent(*this, *plunderer);
  for (int32_t id : crowd) {
    EPerson* person = fpevents::FindPersonById(id);
    if (person == nullptr) continue;
    fpcrime::TagWithEvent(*this, *person);
    // Holding the person clears its actions, so it has to come before the two walks: first to the
    // plunderer's position, then, appended, the approach to the plunderer itself.
    CrowdHold(*person);
    person->SetPath(nullptr, true, 0.0f, false);
    person->MoveTo(static_cast<EActionPushMode>(kCrowdMoveMode), eng::Point(plunderer->mPosition));
    person->MoveToObject(APM_APPEND, plunderer, kPlunderApproach, 1, 50, 200);
  }
  CrowdAddObserver(new EFPObserverPlunder(plunderer->GetId(), crowd, mTruckId, mEventId));
  MarkHiddenStart();
  return 1;
}

bool EFPPlunder::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMinCountPlunderer = 5;
    mMaxCountPlunderer = 10;
  }
  bool own = ReadIntParameter(element, "minCountPlunderer", mMinCountPlunderer);
  own = ReadIntParameter(element, "maxCountPlunderer", mMaxCountPlunderer) && own;
  // Checks the two limits against each other after both were read, since Trigger draws the size of
  // the crowd between them.
  fpevents::CheckRange(mTypeName, "minCountPlunderer", "maxCountPlunderer", static_cast<float>(mMinCountPlunderer),
                       static_cast<float>(mMaxCountPlunderer));
  if (ReadIntParameter(element, "MapType", mMapType)) {
    if (mMapType == 2) mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_104");
  } else {
    own = false;
  }
  return common && own;
}

int32_t EFPPlunder::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScorePlunder); }

void EFPPlunder::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  // The event goes on as long as anyone carries its number, the copied plunderer and the crowd
  // alike.
  if (controller == nullptr || controller->CountPersons(mEventId) != 0) return;
  // The truck may be gone by now, in which case the event is won without closing it up.
  if (EVehicle* truck = CrowdVehicle(mTruckId)) {
    truck->CloseDoor(1, 0.3f, nullptr);
    truck->SetPhysicsMode(true);
    truck->SetPathMode(false);
  }
  Finish(true, true);
}
