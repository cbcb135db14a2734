/*
 * Runs a demonstration from the leader's walk to the break-up of the crowd. The action callbacks
 * start the gathering and calm people; Update does the rest in a fixed order: test for the end,
 * draw in civilians and look for police, settle the crowd, step the records, play voices and
 * finally start a riot. Two flags carry the phase: mAttracting is set on arrival and gives way to
 * mFull once the table holds enough members. Persons are looked up by identifier when needed, so a
 * lookup may find nobody. A member's former path is stored on joining and used to send him back on
 * release.
 */
#include "game/freeplay/events/demonstration_observer.h"

#include <cstring>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/events/crowd_events.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_damage.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// The walk to the area: the approach and its figures (the event's own).
constexpr int32_t kDemoApproach = 40;
constexpr float kDemoWaitSeconds = 3.0f;
constexpr const char* kCurseAnimation = "curse";
constexpr const char* kFistFightAnimation = "fistfight";
// The leader's waiting point: the gazers' kind, its radius.
constexpr float kDemoWaitingRadius = 300.0f;
// A throw: the burst of a burning and of a weak cocktail and its radius value.
constexpr float kDemoMolotovBurning = 100000.0f;
constexpr float kDemoMolotovWeak = 200.0f;
constexpr float kDemoMolotovRadius = 250.0f;
// Molotovs fly once the table holds more than this many records.
constexpr int32_t kDemoMolotovCrowd = 10;
// After a calm period a demonstrator throws again after this many ticks, on one in four.
constexpr int32_t kDemoAfterCalmCountdown = 2000;
// The chorus starts on game ticks that are multiples of this; a single voice on one tick in 50.
constexpr int64_t kChorusTicks = 100;
constexpr int32_t kVoiceOdds = 50;
constexpr const char16_t* kChorusSample = u"lang:Audio/FX/Voices/resistance_c.wav";
constexpr const char16_t* kMaleSample = u"lang:Audio/FX/Voices/resistance_m.wav";
constexpr const char16_t* kFemaleSample = u"lang:Audio/FX/Voices/resistance_w.wav";
// A record of the table takes at least this many bytes (a count the rest cannot hold is refused).
constexpr int64_t kRecordBytes = 4 + 1 + 4 + 4 + 4 + 4 + 4;
// A length that belongs to no tick: 1/20 s stands in where no session runs.
constexpr float kFallbackTick = 0.05f;

EScene* DemoScene() { return EScene::Get(); }

// The result is above zero, so the callers can divide seconds by it to get ticks.
float DemoTick() {
  const float tick = GetSceneGameSession().GetTickLength();
  return tick > 0.0f ? tick : kFallbackTick;
}

// A person without a person prototype counts as 0, which UpdateVoices treats as a male voice.
// DrawIn refuses the value 2.
int32_t DemoGender(const EPerson& person) {
  const auto* prototype = dynamic_cast<const PersonPrototype*>(person.GetPrototype());
  return prototype != nullptr ? prototype->mGender : 0;
}

// This also covers state 3, the dead, so StepRecord has to test for death before it tests for
// injury.
bool DemoInjured(const EPerson& person) { return person.GetInjuryState() >= 1; }

// Where the area lies: the middle of its outline, its centre without one.
eng::Vec3 DemoSpot(const Actor& area) {
  const Polygon* outline = area.GetPolygon();
  if (outline != nullptr && outline->GetPointCount() > 0) return outline->GetCenter();
  const eng::Vec4 centre = area.GetCenter();
  return eng::Vec3{centre.x, centre.y, centre.z};
}

// The role is set only when it differs, but the behaviour is written on every call. That is how
// the same helper turns an unarmed demonstrator into a fighter and back.
void DemoGangster(EPerson& person, int32_t behaviour) {
  if (person.GetRoleType() != PRT_GANGSTER) person.SetRole(PRT_GANGSTER, false);
  person.SetBehaviour(behaviour);
}

// Clears mKeepPlace as well, which DrawIn set when the person joined; without that a released
// person would keep the flag.
void DemoCivilian(EPerson& person) {
  if (person.GetRoleType() != PRT_CIVILIAN) person.SetRole(PRT_CIVILIAN, false);
  person.SetBehaviour(0);
  person.mKeepPlace = false;
}

bool DemoIsAction(const char* className, const char* wanted) {
  return className != nullptr && std::strcmp(className, wanted) == 0;
}

// The person a negotiation or an action ended on: the object of slot 1, or its identifier.
int32_t DemoTargetOf(const EActionInfo& info) {
  const EGenericObject* object = info.GetObject(1);
  return object != nullptr ? object->GetId() : info.GetInt(1);
}

// The leader fights: his current action is a fist fight, plays the fist fight, or is the hold
// of an opponent in an officer's fist fight (its name is the fight's).
bool DemoFights(const EPerson& leader) {
  const EAction* action = leader.GetCurrentAction();
  if (action == nullptr) return false;
  const char* label = action->GetLabel().GetText();
  // The label decides first, whatever the class of the action. A switch to an animation is then
  // judged by the animation's name alone, and other actions by their class.
  if (label != nullptr && BLAnsiCompareNoCase(label, kFistFightAnimation) == 0) return true;
  if (const auto* anim = dynamic_cast<const EActionSwitchAnim*>(action))
    return BLAnsiCompareNoCase(anim->GetAnimation().GetText() != nullptr ? anim->GetAnimation().GetText() : "",
                               kFistFightAnimation) == 0;
  return dynamic_cast<const EActionFightPerson*>(action) != nullptr;
}

}  // namespace

// A missing leader does not stop the construction; mDone makes the first Update take the ending
// branch.
EFPObserverDemonstration::EFPObserverDemonstration(int32_t leaderId, int32_t targetId, int32_t areaId)
    : EFreeplayObserver(kType, leaderId), mTargetId(targetId), mAreaId(areaId) {
  if (fpevents::FindPersonById(leaderId) == nullptr) mDone = true;
}

EFPObserverDemonstration::EFPObserverDemonstration() : EFreeplayObserver(kType) {}

// Searches the running freeplay on each call and gives null when no freeplay runs or it holds no
// such event. Callers have to cope with null; Update treats it as the end of the demonstration.
EFPDemonstration* EFPObserverDemonstration::Event() const {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? dynamic_cast<EFPDemonstration*>(controller->FindEventByType("EFPDemonstration"))
                               : nullptr;
}

// With a maximum of 20 s and a tick of 0.05 s, half is 10 s: a draw of 0 gives about 200 ticks and
// the highest draw about 400. The random part keeps throwers from acting in step.
int32_t EFPObserverDemonstration::MolotovCountdown(const EFPDemonstration& event, float tick) {
  // Between half the time and the whole of it, in ticks.
  const float r = static_cast<float>(BLRand15()) / 32767.0f;
  const float half = event.GetMaxMolCockTime() * 0.5f;
  return static_cast<int32_t>((r * half + half) / tick);
}

// The walk replaces the present actions and the rest is appended, so the order of the calls is the
// order of the acts. Without an area nothing is replaced and the turn, wait and curse join
// whatever is queued.
void EFPObserverDemonstration::DrawTowardsTarget(EPerson& person) const {
  if (DemoInjured(person) || person.IsLinked()) return;
  EScene* scene = DemoScene();
  if (scene == nullptr) return;
  Actor* area = scene->FindVirtualObject(mAreaId);
  if (area != nullptr) {
    person.MoveToObject(APM_REPLACE, area, kDemoApproach, 0, 50, 200);
    // A virtual object is nothing to walk up to where the approach finds no way: the route to
    // its middle.
    if (!person.HasActions()) person.MoveTo(APM_REPLACE, eng::Point(DemoSpot(*area)));
  }
  if (const EGenericObject* target = scene->FindGenericObject(mTargetId))
    person.PushActionTurnToPosition(APM_APPEND, target->mPosition.x, target->mPosition.y, target->mPosition.z);
  // A random wait between 0 and 3 seconds, so that people who arrive together do not start cursing
  // at the same moment.
  person.PushAction<EActionWait>(APM_APPEND, static_cast<float>(BLRand15()) / 32767.0f * kDemoWaitSeconds);
  person.PushAction<EActionSwitchAnim>(APM_APPEND, kCurseAnimation, false);
}

// ---------------------------------------------------------------------------------------------
// Callbacks

int32_t EFPObserverDemonstration::OnActionEnd(const char* className, EActionInfo* info) {
  if (info == nullptr) return 0;
  if (DemoIsAction(className, "EActionFindPath")) {
    // The leader searches for paths again later, when Update sends him back to the area. The empty
    // table and the unset mAttracting limit the arrival to the time before the gathering starts.
    if (info->owner != nullptr && info->owner->GetId() == mWatchedId && mRecords.GetCount() == 0 && !mAttracting) {
      if (EPerson* leader = fpevents::FindPersonById(mWatchedId)) Arrive(*leader);
    }
    return 0;
  }
  if (DemoIsAction(className, "EActionNegotiate")) Negotiated(DemoTargetOf(*info));
  return 0;
}

int32_t EFPObserverDemonstration::OnActionAbort(const char* className, EActionInfo* info) {
  // Only marks the end. The next Update does the clean-up, so nothing is released from inside the
  // callback.
  if (info != nullptr && info->owner != nullptr && info->owner->GetId() == mWatchedId &&
      DemoIsAction(className, "EActionFindPath") && mRecords.GetCount() == 0 && !mAttracting)
    mDone = true;
  return 0;
}

void EFPObserverDemonstration::Arrive(EPerson& leader) {
  EScene* scene = DemoScene();
  const EFPDemonstration* event = Event();
  if (scene == nullptr) return;
  if (const EGenericObject* target = scene->FindGenericObject(mTargetId))
    leader.PushActionTurnToPosition(APM_APPEND, target->mPosition.x, target->mPosition.y, target->mPosition.z);
  leader.SetAttachedModel(fpcrowd::kDemoSignModel);
  leader.PushAction<EActionSwitchAnim>(APM_APPEND, kCurseAnimation, false);
  // Set before the waiting point is made, so the gathering starts even if no point can be created.
  mAttracting = true;
  // An identifier of 0 or more means that the point exists already; a second one would leave the
  // first without an owner to remove it, as Update removes just the one stored here.
  if (mWaitingPointId >= 0) return;
  auto* point = dynamic_cast<WaitingPoint*>(scene->CreateWaitingPoint());
  if (point == nullptr) return;
  point->SetType(WaitingPoint::WT_GAZER_TARGET);
  point->SetPosition(eng::Point(leader.mPosition));
  point->SetRadius(kDemoWaitingRadius);
  // Without an event the catchment falls back to the same 300 as the point's own radius.
  point->SetCatchmentRadius(event != nullptr ? event->GetMaxAttractRadius() : kDemoWaitingRadius);
  mWaitingPointId = point->GetId();
}

void EFPObserverDemonstration::Negotiated(int32_t personId) {
  const EFPDemonstration* event = Event();
  const float calm = event != nullptr ? event->GetCalmDownTime() : 0.0f;
  // The calm time becomes a number of updates: 30 s at a tick of 0.05 s gives about 600.
  const auto calmTicks = static_cast<int32_t>(calm / DemoTick());
  // The leader has no record in the table, so his calm period lives in mCalmTimer.
  if (personId == mWatchedId) {
    if (EPerson* leader = fpevents::FindPersonById(mWatchedId)) {
      DemoGangster(*leader, GB_CIVIL_UNARMED);
      mCalmTimer = calmTicks;
    }
    return;
  }
  Record* record = mRecords.FindValue(personId);
  // Negotiations with people outside the demonstration arrive here too and are ignored.
  if (record == nullptr) return;
  EPerson* person = fpevents::FindPersonById(personId);
  const EPerson* leader = fpevents::FindPersonById(mWatchedId);
  mRecords.SetIterating(true);
  // With the leader gone or off the map there is no crowd to calm down in, so the member is let go
  // at once. Otherwise only a member in the gangster role is calmed.
  if (leader == nullptr || !leader->IsInMapArea()) {
    Release(*record, person);
  } else if (person != nullptr && person->GetRoleType() == PRT_GANGSTER) {
    DemoGangster(*person, GB_CIVIL_UNARMED);
    // The raging flag is left as it is, so that StepRecord can send a former rioter back to
    // fighting when the countdown ends.
    record->calmCountdown = calmTicks;
    // Takes the molotov away for the calm period and beyond it; StepRecord may hand out a new
    // countdown afterwards.
    record->molotovCountdown = kNever;
  }
  mRecords.SetIterating(false);
}

// ---------------------------------------------------------------------------------------------
// Update

int32_t EFPObserverDemonstration::Update() {
  EScene* scene = DemoScene();
  EPerson* leader = fpevents::FindPersonById(mWatchedId);
  const EGenericObject* target = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  // 1.
  if (target == nullptr || (mFull && mRecords.GetCount() == 0) || leader == nullptr || leader->IsHidden() ||
      !leader->IsInMapArea())
    mDone = true;
  EFPDemonstration* event = Event();
  // 2.
  if (mDone || event == nullptr) {
    // Covers the members, the voices and the event's target. The leader is not in the table, so
    // his role, sign and marker are reset separately below.
    ReleaseEveryone();
    if (leader != nullptr && !leader->IsHidden() && !leader->IsLinked() && !DemoInjured(*leader)) {
      // The leader lowers his sign and goes his way like the others.
      DemoCivilian(*leader);
      leader->ClearAttachedModel();
      leader->ShowEscapeMarker(false);
    }
    if (scene != nullptr && mWaitingPointId >= 0) {
      // The point may have gone already, so it is looked up again and removed only if found.
      if (Actor* point = scene->FindWaitingPoint(mWaitingPointId)) scene->RemoveActor(point);
    }
    mWaitingPointId = -1;
    return 1;
  }
  const float tick = DemoTick();
  // 3.
  mPolicePresent = false;
  // The flag is cleared beforehand because DrawIn can only set it. A full crowd draws in nobody
  // more, but the call is still needed to look for police.
  if (mAttracting || mFull) DrawIn(*leader, *event);
  // 4.
  if (mFull && !mPolicePresent) {
    // This runs on each update while a full crowd has no police near. It takes the leader out of a
    // riot and cuts short a calm period of his.
    DemoGangster(*leader, GB_CIVIL_UNARMED);
    mCalmTimer = -1;
    for (auto* node = mRecords.First(); node != nullptr; node = mRecords.Next(node)) {
      Record& record = node->mValue;
      EPerson* person = fpevents::FindPersonById(record.person);
      // Members who are calm or not civilians are passed over, so a rioting member in the gangster
      // role keeps his behaviour.
      if (record.calmCountdown >= 0 || person == nullptr || person->GetRoleType() != PRT_CIVILIAN) continue;
      DemoGangster(*person, GB_CIVIL_UNARMED);
      record.raging = false;
      record.calmCountdown = -1;
    }
  }
  // 5.
  if (!leader->HasActions() && !DemoInjured(*leader) && !leader->IsLinked() &&
      leader->mAnimationName != BLString(kCurseAnimation))
    DrawTowardsTarget(*leader);
  // 6.
  mRecords.SetIterating(true);
  // A timer at 1 goes straight to -1 and does not rest at 0, because StepRecord takes only a
  // negative value to mean that the leader is not calm.
  if (mCalmTimer > 0 && --mCalmTimer == 0) mCalmTimer = -1;
  // 7.
  bool riot = false;
  // Records can be removed while the loop still steps on from their node, which is why it runs
  // between the two SetIterating calls.
  for (auto* node = mRecords.First(); node != nullptr; node = mRecords.Next(node)) {
    Record& record = node->mValue;
    EPerson* person = fpevents::FindPersonById(record.person);
    if (person == nullptr) {
      mRecords.RemoveNode(node);
      continue;
    }
    // The answers are collected and the riot starts after the loop, so one provocation reaches the
    // members stepped earlier as well as those stepped later.
    if (StepRecord(record, *person, leader, *event, tick)) riot = true;
  }
  // 8.
  mRecords.SetIterating(false);
  // Comes after the loop so that members who have just left are not counted as singers.
  UpdateVoices();
  // 9.
  if (riot) Riot(leader);
  return 0;
}

void EFPObserverDemonstration::DrawIn(EPerson& leader, EFPDemonstration& event) {
  EScene* scene = DemoScene();
  if (scene == nullptr) return;
  const float radius = event.GetMaxAttractRadius();
  const float tick = DemoTick();
  // The persons within the radius, in the scene's order; the list is copied before anyone is
  // changed.
  std::vector<EPerson*> found;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person != nullptr && (person->mPosition - leader.mPosition).Length() <= radius) found.push_back(person);
  }
  for (EPerson* person : found) {
    // Stands before the test of mAttracting, since a full crowd no longer attracts but must still
    // notice the police.
    if (mFull && person->GetRoleType() == PRT_SQUAD && !EGenericObject::IsObjectHidden(*person)) mPolicePresent = true;
    if (!mAttracting) continue;
    // The table lookup keeps a member from joining twice, which would overwrite his stored path
    // with none.
    if (person == &leader || person->GetRoleType() != PRT_CIVILIAN || DemoInjured(*person) || person->IsLinked() ||
        mRecords.Find(person->GetId()) != nullptr || DemoGender(*person) == 2)
      continue;
    // Nobody hidden, housed or seated, and nobody another observer or event holds: a placeholder
    // or another incident's victim never joins.
    if (EGenericObject::IsObjectHidden(*person) || person->IsInContainer() || person->GetVehicleId() != -1 ||
        person->GetOpenHouse() != nullptr || (person->GetObserverType() != -1 && person->GetObserverType() != kType) ||
        (person->mEventType >= 0 && person->mEventType != event.GetEventId()))
      continue;
    DrawTowardsTarget(*person);
    Record record;
    record.person = person->GetId();
    // Every fourth joiner can throw. With 3 records in the table the next is number 4 and gets a
    // countdown; with 4 the next is number 5 and gets kNever.
    record.molotovCountdown = (mRecords.GetCount() + 1) % 4 == 0 ? MolotovCountdown(event, tick) : kNever;
    const Actor* path = person->mPath;
    // The path and its name have to be stored before the two calls below clear them, or Release
    // could not send the person back.
    record.formerPath = path != nullptr ? path->GetId() : 0;
    record.formerPathName = person->mStandardPath;
    person->SetPath(nullptr, true, 0.0f, false);
    person->SetPathNameW(BLWString());
    DemoGangster(*person, GB_CIVIL_UNARMED);
    person->mKeepPlace = true;
    person->SetName(BLWString(fpcrowd::kDemonstratorName));
    person->SetObserverType(kType);
    if (event.GetEventId() >= 0) person->mEventType = event.GetEventId();
    mRecords.Insert(record.person, record);
    // The event is announced with the first member and not on the leader's arrival, so a leader
    // who attracts nobody stays unannounced.
    if (!mAnnounced) {
      mAnnounced = true;
      if (EFreeplay* controller = EFreeplay::Running())
        controller->AnnounceEvent(event, eng::Point(leader.mPosition), &leader);
      DemoGangster(leader, GB_CIVIL_UNARMED);
    }
    // The leader counts as a demonstrator but has no record, hence the minus one: a maximum of 12
    // is reached at 11 records.
    if (mRecords.GetCount() >= event.GetMaxDemonstrants() - 1) {
      mAttracting = false;
      // Apart from loading, nothing sets mFull back to false. Members who leave are not replaced,
      // and Update ends the demonstration once the table is empty.
      mFull = true;
      break;
    }
  }
}

// The mark is the index of the last police blow already reported. With entries civilian, police,
// police and a mark of -1, the first call stops at index 1, the second at 2, and the third returns
// false.
bool EFPObserverDemonstration::HitByPolice(const EPerson& person, int32_t& mark) {
  // A person at full health is not searched, and his mark stays where it is.
  if (!(person.mHealth < person.mMaxHealth)) return false;
  const int32_t count = persondamage::Count(person.GetId());
  // A mark beyond the list (a list that began anew, as after a load) starts from its end.
  if (mark >= count) mark = count - 1;
  const EScene* scene = DemoScene();
  if (scene == nullptr) return false;
  for (int32_t index = mark + 1; index < count; ++index) {
    // A negative source or an actor that no longer exists counts as no police.
    const int32_t source = persondamage::SourceAt(person.GetId(), index);
    const Actor* actor = source >= 0 ? scene->FindActor(source) : nullptr;
    bool police = false;
    if (const auto* unit = dynamic_cast<const EPerson*>(actor)) police = unit->GetRoleType() == PRT_SQUAD;
    // Any vehicle that is not civil counts as police, while a person must have the squad role when
    // the check is made.
    if (const auto* vehicle = dynamic_cast<const EVehicle*>(actor)) police = !vehicle->IsCivil();
    if (police) {
      mark = index;
      return true;
    }
  }
  return false;
}

bool EFPObserverDemonstration::StepRecord(Record& record, EPerson& person, EPerson* leader, EFPDemonstration& event,
                                          float tick) {
  // 7.1: a death fails the event; the demonstrator stays until its body is taken away.
  if (person.GetInjuryState() == 3) {
    // The dead member keeps his record, so this branch is reached on each update; the test limits
    // the call to an active event.
    if (event.IsActive()) event.Finish(false, true);
  } else if (DemoInjured(person) || !person.IsInMapArea() || person.IsInContainer()) {
    // 7.2
    person.SetObserverType(-1);
    // Unlike Release, this leaves role and path alone. The record is gone afterwards, so the
    // function has to return before the steps below use it.
    mRecords.Remove(record.person);
    return false;
  } else if (!person.HasActions() && person.mAnimationName != BLString(kCurseAnimation)) {
    // 7.3
    DrawTowardsTarget(person);
  }
  // 7.4
  if (mRecords.GetCount() > kDemoMolotovCrowd) Throw(record, person, event, tick);
  // 7.5
  if (record.calmCountdown > 0) --record.calmCountdown;
  // Zero lasts only until this test, which sets -1 for not calm. Someone who rioted before the
  // negotiation fights again; the others stay unarmed.
  if (record.calmCountdown == 0) {
    if (record.raging) DemoGangster(person, GB_FISTFIGHT);
    record.calmCountdown = -1;
    // The new countdown runs only while the table is above the molotov limit, because Throw does
    // the counting. At 0.05 s a tick, 2000 ticks are 100 s.
    if (BLRand15() % 4 == 0) record.molotovCountdown = kDemoAfterCalmCountdown;
  }
  // 7.6
  bool riot = HitByPolice(person, record.damageMark);
  // The mark moves on with each find, so one blow to the leader is reported for one record and not
  // for the whole table.
  if (leader != nullptr && HitByPolice(*leader, mLeaderDamageMark)) riot = true;
  if (!riot) {
    // Linking a member provokes the crowd only outside his calm period. During it, the last step
    // releases him quietly.
    if (record.calmCountdown < 0 && person.IsLinked()) riot = true;
    if (mCalmTimer < 0 && leader != nullptr && (leader->IsLinked() || DemoFights(*leader))) riot = true;
  }
  // 7.7
  if (record.calmCountdown > 0 && person.IsLinked()) Release(record, &person);
  return riot;
}

// Counts on even while the person is busy, so an overdue throw comes at the first idle update. A
// countdown of 0 drops to -1 and throws; kNever would need about 155 days of ticks of 0.05 s.
void EFPObserverDemonstration::Throw(Record& record, EPerson& person, EFPDemonstration& event, float tick) {
  --record.molotovCountdown;
  if (record.molotovCountdown >= 0 || person.HasActions() || person.IsLinked()) return;
  // A chance of 0.25 gives a limit of 8191.75, so draws from 0 to 8191 burn, a quarter of the
  // range.
  const bool burning = static_cast<float>(BLRand15()) < event.GetMolCockBurnChance() * 32767.0f;
  const EScene* scene = DemoScene();
  const EGenericObject* target = scene != nullptr ? scene->FindGenericObject(mTargetId) : nullptr;
  if (target != nullptr)
    person.PushActionThrowMolotov(APM_REPLACE, eng::Point(target->mPosition),
                                  burning ? kDemoMolotovBurning : kDemoMolotovWeak, kDemoMolotovRadius, -1);
  // Set even when the target was not found, so the next attempt waits for a full countdown.
  record.molotovCountdown = MolotovCountdown(event, tick);
}

// The leader fights whatever his calm timer says, but members in a calm period are left out and
// not marked as raging.
void EFPObserverDemonstration::Riot(EPerson* leader) {
  if (leader != nullptr) DemoGangster(*leader, GB_FISTFIGHT);
  for (auto* node = mRecords.First(); node != nullptr; node = mRecords.Next(node)) {
    Record& record = node->mValue;
    if (record.calmCountdown >= 0) continue;
    if (EPerson* person = fpevents::FindPersonById(record.person)) DemoGangster(*person, GB_FISTFIGHT);
    record.raging = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Releasing

void EFPObserverDemonstration::Release(Record& record, EPerson* person) {
  // The person may be missing; the record is removed all the same.
  if (person != nullptr) {
    DemoCivilian(*person);
    person->SetObserverType(-1);
    // Someone linked and unhurt gets no path back, as he is not free to walk it. An injured person
    // gets it even while linked.
    if (!(person->IsLinked() && !DemoInjured(*person))) {
      person->SetPathNameW(record.formerPathName);
      const EScene* scene = DemoScene();
      auto* path = scene != nullptr ? dynamic_cast<EPath*>(scene->FindPath(record.formerPath)) : nullptr;
      if (path != nullptr) person->SetPath(path, true, 0.0f, false);
    }
  }
  // The reference passed in must not be used after this call, so callers release as their last
  // step with the record.
  mRecords.Remove(record.person);
}

void EFPObserverDemonstration::ReleaseEveryone() {
  for (auto* node = mRecords.First(); node != nullptr; node = mRecords.Next(node)) {
    const Record& record = node->mValue;
    EPerson* person = fpevents::FindPersonById(record.person);
    if (person == nullptr) continue;
    DemoCivilian(*person);
    person->SetObserverType(-1);
    person->SetPathNameW(record.formerPathName);
    // Drops the queued walk and curse, so the person does not march on to the area after the end.
    person->ClearActions();
    person->ShowEscapeMarker(false);
    // The path is found by its name here, while Release uses the identifier. Without a stored name
    // the person gets no path.
    if (!record.formerPathName.IsEmpty()) person->SetPathByNameW(record.formerPathName.GetText(), true, 0.0f);
  }
  // The table is emptied in one go after the loop, so no node is removed while it is being walked.
  mRecords.Clear();
  for (int voice = 0; voice < kVoiceCount; ++voice) StopVoice(static_cast<Voice>(voice));
  // Without this the event would keep its site occupied. The event may be missing, since that is
  // one of the reasons to get here.
  if (EFPDemonstration* event = Event()) event->ReleaseTarget();
}

// ---------------------------------------------------------------------------------------------
// Voices

bool EFPObserverDemonstration::IsVoiceAudible(Voice voice) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  if (registry == nullptr || mVoices[voice] == -1) return false;
  return registry->IsSampleAudible(mVoices[voice], 0.0f, 0.0f, 0.0f);
}

void EFPObserverDemonstration::StopVoice(Voice voice) {
  if (mVoices[voice] == -1) return;
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopSample(mVoices[voice]);
  // The handle is forgotten even without a sound system, so it is not taken for a playing voice
  // later.
  mVoices[voice] = -1;
}

// Overwrites the stored handle without stopping the old sample; callers first stop the voice or
// check that it is silent.
void EFPObserverDemonstration::PlayVoice(Voice voice, const char16_t* sample, const EPerson& at) {
  ESoundSystem* sounds = ESoundSystem::Get();
  if (sounds == nullptr) return;
  const int handle = sounds->PlaySample3DAtVector(sample, at.mPosition);
  // A handle of 0 means that nothing plays and is stored as -1, the mark for no voice.
  mVoices[voice] = handle != 0 ? handle : -1;
}

void EFPObserverDemonstration::UpdateVoices() {
  int32_t present = 0;
  const EPerson* male = nullptr;
  const EPerson* female = nullptr;
  for (auto* node = mRecords.First(); node != nullptr; node = mRecords.Next(node)) {
    const EPerson* person = fpevents::FindPersonById(node->mValue.person);
    // Only free and visible members sing, so the voices depend on this count and not on the size
    // of the table.
    if (person == nullptr || person->IsLinked() || person->IsHidden() || person->IsInContainer()) continue;
    ++present;
    const int32_t gender = DemoGender(*person);
    if (gender == 0) male = person;
    if (gender == 1) female = person;
  }
  // Four or more voices merge into a chorus, so the single ones are silenced first.
  if (present >= 4) {
    StopVoice(kMaleVoice);
    StopVoice(kFemaleVoice);
    if (IsVoiceAudible(kChorus)) return;
    // The start waits for a tick such as 100 or 200, which leaves a pause after the chorus has
    // ended.
    if (GetSceneGameSession().GetTicksSinceStart() % kChorusTicks != 0) return;
    StopVoice(kChorus);
    if (const EPerson* singer = male != nullptr ? male : female) PlayVoice(kChorus, kChorusSample, *singer);
    return;
  }
  if (present == 1) {
    // Both voices are checked, because the other one may still sound from a member who has left.
    if (IsVoiceAudible(kMaleVoice) || IsVoiceAudible(kFemaleVoice)) return;
    if (BLRand15() % kVoiceOdds != 0) return;
    if (male != nullptr) PlayVoice(kMaleVoice, kMaleSample, *male);
    else if (female != nullptr) PlayVoice(kFemaleVoice, kFemaleSample, *female);
    return;
  }
  if (present < 2) return;
  if (male == nullptr) StopVoice(kMaleVoice);
  if (female == nullptr) StopVoice(kFemaleVoice);
  // One draw serves both voices, so a man and a woman can start on the same update.
  if (BLRand15() % kVoiceOdds != 0) return;
  if (male != nullptr && !IsVoiceAudible(kMaleVoice)) PlayVoice(kMaleVoice, kMaleSample, *male);
  if (female != nullptr && !IsVoiceAudible(kFemaleVoice)) PlayVoice(kFemaleVoice, kFemaleSample, *female);
}

// ---------------------------------------------------------------------------------------------
// Record

bool EFPObserverDemonstration::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  archive.WriteBool(mAnnounced);
  archive.WriteBool(mAttracting);
  archive.WriteBool(mFull);
  archive.WriteInt32(mLeaderDamageMark);
  archive.WriteInt32(mCalmTimer);
  archive.WriteInt32(mTargetId);
  archive.WriteInt32(mAreaId);
  archive.WriteInt32(mRecords.GetCount());
  for (auto* node = mRecords.First(); node != nullptr; node = mRecords.Next(node)) {
    const Record& record = node->mValue;
    archive.WriteInt32(record.damageMark);
    archive.WriteBool(record.raging);
    archive.WriteInt32(record.molotovCountdown);
    archive.WriteInt32(record.formerPath);
    archive.WriteWString(record.formerPathName);
    archive.WriteInt32(record.person);
    archive.WriteInt32(record.calmCountdown);
  }
  archive.WriteInt32(mWaitingPointId);
  return !archive.HasFailed();
}

bool EFPObserverDemonstration::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < kRecordVersion) {
    // The older record: the area, whether the leader had arrived, two timers, the members (the
    // leader first), the target.
    int32_t area = -1, target = -1;
    // One flag stands for both later ones: a leader who had arrived goes on attracting, and the
    // event is not announced a second time.
    bool started = false;
    float timer = 0.0f, pause = 0.0f;
    std::vector<int32_t> members;
    archive.ReadInt32(area);
    archive.ReadBool(started);
    // The two timers are read to move past them and then dropped.
    if (!fpevents::ReadFiniteFloats(archive, {&timer, &pause}) || !fpevents::ReadIdList(archive, members)) return false;
    archive.ReadInt32(target);
    if (archive.HasFailed()) return false;
    mAreaId = area;
    mTargetId = target;
    mAttracting = started;
    mAnnounced = started;
    mRecords.Clear();
    for (int32_t id : members) {
      // The leader must not become a member of his own crowd. The others get default records, so
      // they have no molotov and no former path.
      if (id == mWatchedId || mRecords.Find(id) != nullptr) continue;
      Record record;
      record.person = id;
      mRecords.Insert(id, record);
    }
    mWaitingPointId = -1;
    return true;
  }
  // Everything is read into locals first, so a failed read leaves the observer's own fields as
  // they were.
  bool done = false, announced = false, attracting = false, full = false;
  int32_t leaderMark = -1, calmTimer = -1, target = -1, area = -1, count = 0;
  archive.ReadBool(done);
  archive.ReadBool(announced);
  archive.ReadBool(attracting);
  archive.ReadBool(full);
  archive.ReadInt32(leaderMark);
  archive.ReadInt32(calmTimer);
  archive.ReadInt32(target);
  archive.ReadInt32(area);
  archive.ReadInt32(count);
  // A record takes at least 25 bytes, so a count of 1000 needs 25000 bytes left. The product is
  // formed in 64 bits because a large count would overflow 32.
  if (archive.HasFailed() || count < 0 || static_cast<int64_t>(count) * kRecordBytes > archive.GetBytesLeft()) {
    archive.SetFailed();
    return false;
  }
  Table records;
  for (int32_t i = 0; i < count; ++i) {
    Record record;
    archive.ReadInt32(record.damageMark);
    archive.ReadBool(record.raging);
    archive.ReadInt32(record.molotovCountdown);
    archive.ReadInt32(record.formerPath);
    archive.ReadWString(record.formerPathName);
    archive.ReadInt32(record.person);
    archive.ReadInt32(record.calmCountdown);
    if (archive.HasFailed()) return false;
    // If an identifier occurs twice, the first record stays. Reading goes on, so the archive
    // remains in step.
    if (records.Find(record.person) == nullptr) records.Insert(record.person, record);
  }
  int32_t waitingPoint = -1;
  archive.ReadInt32(waitingPoint);
  if (archive.HasFailed()) return false;
  mDone = done;
  mAnnounced = announced;
  mAttracting = attracting;
  mFull = full;
  mLeaderDamageMark = leaderMark;
  mCalmTimer = calmTimer;
  mTargetId = target;
  mAreaId = area;
  mRecords = records;
  mWaitingPointId = waitingPoint;
  // Handles from before the load belong to samples of another run and must not be asked about or
  // stopped.
  for (int32_t& voice : mVoices) voice = -1;
  return true;
}
