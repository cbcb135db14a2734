/*
 * Runs jailbreaks and killer bee attacks. A Trigger draws prisoners or paths at random, puts new
 * persons or swarms on the map and gives each one an observer that finds it again by identifier.
 * The observers report back: a prisoner at the end of a path fails the jailbreak, and a swarm at
 * the end of its own path calls OnSwarmFinished on its event. The events' Update then decides, for
 * prisoners by who is still free and for bees by the dead and injured counted under the event
 * number. Paths are saved by name and looked up again on load.
 */
#include "game/freeplay/events/swarm_events.h"

#include <cmath>
#include <cstring>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/animal_actions.h"
#include "game/actions/follow_actions.h"
#include "game/actors/path.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"

// The kinds' own fields follow the base record in archives of kKindRecordsVersion and later.
namespace {

// Only a follower of this vehicle type switches the path mode of a prisoner in the escape observer
// below.
constexpr int32_t kSwarmHelicopterType = 16;
// A stored name longer than this fails the record.
constexpr int32_t kSwarmMaxName = EFreeplayEvent::kMaxRecordString;

// Ignores upper and lower case. A null on either side matches nothing.
bool SwarmIs(const char* className, const char* wanted) {
  return className != nullptr && wanted != nullptr && BLAnsiCompareNoCase(className, wanted) == 0;
}

// Owns the observer from here on: it goes to the running controller or is deleted at once. Callers
// pass a fresh object and keep no pointer.
void SwarmAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

// Fetches the event anew on each call, so the observers hold no pointer that could outlive it.
// Callers must expect null.
EFreeplayEvent* SwarmEventRef(int32_t ref) {
  const EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->GetEventRef(ref) : nullptr;
}

// A negative identifier is an empty slot and gives null without a search. The kind is checked by
// AsKind before the cast to a path.
EPath* SwarmPathById(int32_t id) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || id < 0) return nullptr;
  return static_cast<EPath*>(Actor::AsKind(scene->FindActor(id), AK_PATH));
}

// The empty name is turned away first, because the scene's search is meant for names that are not
// empty. This is also how a slot saved without a path comes back as null.
EPath* SwarmPathByName(const BLWString& name) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || name.IsEmpty()) return nullptr;
  return static_cast<EPath*>(Actor::AsKind(scene->FindPathByNonEmptyName(name.GetText()), AK_PATH));
}

// The path slots of a kind: the identifier of the path named prefix + number, -1 when missing.
std::vector<int32_t> SwarmFindSlots(int32_t firstNumber) {
  // The list has kPathSlots entries from the start, so the index and the number in the name stay
  // in step. With firstNumber 1, index 0 belongs to number 1 and index 2 to number 3, even when
  // number 2 has no path.
  std::vector<int32_t> slots(fpswarm::kPathSlots, -1);
  for (int32_t k = 0; k < fpswarm::kPathSlots; ++k) {
    const std::string name = std::string(fpswarm::kSwarmPathPrefix) + std::to_string(firstNumber + k);
    if (EPath* path = SwarmPathByName(BLString(name.c_str()).ToWide())) slots[static_cast<size_t>(k)] = path->GetId();
  }
  return slots;
}

// Writes the count and then one name per slot. A slot without a path is stored as an empty name,
// not skipped, so the reader can tell where the gaps are.
void SwarmWriteSlots(BLArchive& archive, const std::vector<int32_t>& slots) {
  archive.WriteInt32(static_cast<int32_t>(slots.size()));
  for (int32_t id : slots) {
    const EPath* path = SwarmPathById(id);
    archive.WriteWString(path != nullptr ? path->GetWideName() : BLWString());
  }
}

// A stored wide name: emptied first (a stored count of 0 leaves the string as it was), bounded.
bool SwarmReadName(BLArchive& archive, BLWString& name) {
  name = BLWString();
  archive.ReadWString(name);
  if (archive.HasFailed()) return false;
  if (name.GetLength() > kSwarmMaxName) {
    archive.SetFailed();
    return false;
  }
  return true;
}

// The stored slot names; a count below 0 or beyond the bytes left fails the read.
bool SwarmReadSlotNames(BLArchive& archive, std::vector<BLWString>& names) {
  int32_t count = 0;
  archive.ReadInt32(count);
  // Checked before the loop, so a damaged count cannot make it run on and fill memory. The sign is
  // tested ahead of the cast, which would turn -1 into 4294967295.
  if (archive.HasFailed() || count < 0 || static_cast<uint32_t>(count) > fpevents::kMaxRecordIds) {
    archive.SetFailed();
    return false;
  }
  names.clear();
  for (int32_t i = 0; i < count; ++i) {
    BLWString name;
    if (!SwarmReadName(archive, name)) return false;
    names.push_back(name);
  }
  return true;
}

// The element gives metres, while the field holds units. The conversion happens only after a
// successful read, so a failed one leaves the old value standing.
bool SwarmReadFloat(const BLXmlElement& element, const char* key, float& value) {
  float read = 0.0f;
  if (!EFreeplayEvent::ReadFloatParameter(element, key, read)) return false;
  value = fpevents::MetersToUnits(read);
  return true;
}

// Seated, linked or carried: no longer free.
bool SwarmIsCaught(const EPerson& person) {
  return person.GetVehicleId() != -1 || person.IsLinked() || person.IsInContainer();
}

// The nearest escape path becomes the person's escape path and the path it runs along.
void SwarmSendAlongEscapePath(EPerson& person) {
  EPath* path = fpevents::FindNearestPathByPrefix(fpswarm::kEscapePrefix, person.mPosition);
  // Without a path nearby the escape path name is emptied and no new path is set, but the person
  // still becomes escaping.
  person.SetEscapePathNameW(path != nullptr ? path->GetWideName() : BLWString());
  if (path != nullptr) person.SetPath(path, true, 0.0f, false);
  person.SetEscaping(true, false, true);
}

// The looping swarm sound at the swarm, attached to it; its handle (-1 when none plays).
int32_t SwarmPlaySound(EGenericObject& swarm) {
  const int32_t handle = Game::PlaySample3D(fpswarm::kSwarmSound, eng::Point(swarm.mPosition), true);
  if (handle >= 0) swarm.AddSound(static_cast<uint32_t>(handle));
  return handle;
}

}  // namespace

namespace fpswarm {

// Registers each observer twice over: as a creator for loading, and under its name for play
// scripts.
void RegisterSwarmObservers() {
  RegisterFreeplayObserverCreator(kEscapeObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverJailbreak()); });
  RegisterFreeplayObserverCreator(kSwarmObserverType,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverKillerBees()); });
  // Play scripts: "observer EFPObserverJailbreak PRISONER" follows that person; a swarm's
  // observer comes with its swarm from the event only.
  RegisterFreeplayPlayObserver(
      "EFPObserverJailbreak", kEscapeObserverType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        if (args.size() != 1) {
          error = "EFPObserverJailbreak takes the prisoner";
          return nullptr;
        }
        const int32_t id = FreeplayPlayObjectId(args[0], error);
        // A negative identifier means the argument named no usable object. The lookup was handed
        // the error text, so nothing more is added here.
        return id >= 0 ? new EFPObserverJailbreak(id) : nullptr;
      });
  RegisterFreeplayPlayObserver("EFPObserverKillerBees", kSwarmObserverType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 (void)args;
                                 error = "EFPObserverKillerBees comes with the swarm of its event";
                                 return nullptr;
                               });
}

// Makes one swarm at the start of the path and sets it moving along it. Null means that the scene,
// the prototypes, the swarm prototype or the added actor was missing, and callers must then give
// up the start.
EGenericObject* MakeSwarm(EPath& path) {
  EScene* scene = EScene::Get();
  PrototypeLookup* prototypes = GetPrototypeLookup();
  if (scene == nullptr || prototypes == nullptr) return nullptr;
  Prototype* prototype = prototypes->GetPrototype(BLString(kSwarmPrototype).ToWide());
  if (prototype == nullptr) return nullptr;
  auto* swarm = static_cast<EGenericObject*>(scene->AddActor(new EObject(prototype), false));
  if (swarm == nullptr) return nullptr;
  swarm->SetPlacement(0);
  // The start point serves twice, as the position and, through its z, as the height offset. The
  // path is set last, when the swarm already stands at its beginning.
  const eng::Vec4 start = path.GetStartPoint();
  swarm->SetPositionVector(eng::Vec3{start.x, start.y, start.z});
  swarm->SetHeightOffset(start.z);
  swarm->SetPath(&path, true, 0.0f, false);
  return swarm;
}

}  // namespace fpswarm

// Answers null for a name it does not know as well as for a null one. The comparison is exact,
// including upper and lower case.
std::unique_ptr<EFreeplayEvent> fpevents::MakeSwarmKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  // A local static is initialised once, on the first call with a name, so the observers are
  // registered before the first of these events exists and are not registered again by later
  // calls.
  static const bool registered = [] {
    fpswarm::RegisterSwarmObservers();
    return true;
  }();
  (void)registered;
  const std::string name = typeName;
  if (name == "EFPJailbreak") return std::make_unique<EFPJailbreak>();
  if (name == "EFPKillerBees") return std::make_unique<EFPKillerBees>();
  if (name == "EMPKillerBees") return std::make_unique<EMPKillerBees>();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Jailbreak

EFPJailbreak::EFPJailbreak() : EFreeplayEvent("EFPJailbreak") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_JAILBREAK"); }

bool EFPJailbreak::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // Older archives end after the base record. The same test stands in SerializeFrom, and the order
  // of the fields below must match there as well.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mMinCountPrisoner);
  archive.WriteInt32(mMaxCountPrisoner);
  archive.WriteInt32(mMaxCountArmedPrisoner);
  archive.WriteFloat(mDroneRadius);
  archive.WriteInt32(mReleasedCount);
  archive.WriteFloat(mTimeToFail);
  archive.WriteFloat(mElapsed);
  fpevents::WriteIdList(archive, mPrisoners);
  fpevents::WriteIdList(archive, mReleased);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPJailbreak::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t minCount = 0, maxCount = 0, maxArmed = 0, released = 0, mapType = -1;
  float droneRadius = 0.0f, timeToFail = 0.0f, elapsed = 0.0f;
  archive.ReadInt32(minCount);
  archive.ReadInt32(maxCount);
  archive.ReadInt32(maxArmed);
  // The floats are read in two groups because the released count lies between them in the record.
  // Joining the groups would shift every field that follows.
  if (!fpevents::ReadFiniteFloats(archive, {&droneRadius})) return false;
  archive.ReadInt32(released);
  if (!fpevents::ReadFiniteFloats(archive, {&timeToFail, &elapsed})) return false;
  std::vector<int32_t> prisoners, releasedIds;
  if (!fpevents::ReadIdList(archive, prisoners) || !fpevents::ReadIdList(archive, releasedIds)) return false;
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  // From here on nothing can fail, so a broken record leaves these fields as they were. mArmedLeft
  // is not stored, because Trigger sets it before each use.
  mMinCountPrisoner = minCount;
  mMaxCountPrisoner = maxCount;
  mMaxCountArmedPrisoner = maxArmed;
  mDroneRadius = droneRadius;
  mReleasedCount = released;
  mTimeToFail = timeToFail;
  mElapsed = elapsed;
  mPrisoners = std::move(prisoners);
  mReleased = std::move(releasedIds);
  mMapType = mapType;
  return true;
}

void EFPJailbreak::Init() {
  EFreeplayEvent::Init();
  // Cleared first, so a second Init does not list the same templates twice.
  mPrisoners.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    // Persons with the prisoner name, in whatever case, are templates: they are hidden here and
    // stay hidden, and each Trigger puts copies of them on the map.
    if (person == nullptr || BLWideCompareNoCase(person->GetWideName().GetText(), fpswarm::kPrisonerName) != 0) continue;
    mPrisoners.push_back(person->GetId());
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
}

float EFPJailbreak::GetAverageFrequency() const {
  // The base frequency is scaled by the factor of the jailbreak's time zone.
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kJailbreak);
}

// Releases copies of randomly drawn templates. 0 means not started, decided before any state of
// the event changes, and 2 means running. The place ends up at the last prisoner made.
int32_t EFPJailbreak::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr) return 0;
  const int32_t count = fpevents::DrawInRange(mMinCountPrisoner, mMaxCountPrisoner, true);
  // Different templates: each drawn one leaves the copy.
  if (count > static_cast<int32_t>(mPrisoners.size())) return 0;
  // The draw works on a copy, so mPrisoners stays complete for the next run.
  std::vector<int32_t> left = mPrisoners;
  std::vector<int32_t> drawn;
  for (int32_t i = 0; i < count; ++i) {
    const size_t pick = static_cast<size_t>(BLRand15()) % left.size();
    drawn.push_back(left[pick]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  mReleased.clear();
  mArmedLeft = mMaxCountArmedPrisoner;
  mReleasedCount = count;
  const bool multiplayer = controller != nullptr && controller->IsMultiplayerMode();
  for (int32_t id : drawn) {
    EPerson* source = fpevents::FindPersonById(id);
    // A template that has gone or lacks a prototype is passed over, so mReleased can be shorter
    // than mReleasedCount. Update takes the smaller of the two.
    if (source == nullptr || source->GetPrototype() == nullptr) continue;
    // The template is hidden, so the place it was put at is read from its hidden position.
    const eng::Vec3 at{source->mHiddenPosition.x, source->mHiddenPosition.y, source->mHiddenPosition.z};
    place = eng::Point(at);
    auto* prisoner = new EPerson(source->GetPrototype());
    prisoner->mPosition = at;
    prisoner->mRotation = source->mRotation;
    scene->AddActor(prisoner, false);
    fpevents::PlaceLikePlaceholder(*prisoner, *source, at, source->mRotation);
    // The copy starts out of sight. Its observer waits until it is shown and only then sends it
    // along an escape path.
    prisoner->Hide();
    prisoner->SetRole(PRT_GANGSTER, false);
    int32_t behaviour = fpswarm::kArmedBehaviour;
    // In multiplayer each prisoner is armed. Otherwise a coin is tossed for each one while the
    // allowance lasts: with an allowance of 1, a first draw of 4 is even and arms him, and the
    // next prisoner is unarmed without a draw.
    if (!multiplayer) {
      if (mArmedLeft > 0 && BLRand15() % 2 != 1) {
        --mArmedLeft;
      } else {
        behaviour = fpswarm::kUnarmedBehaviour;
      }
    }
    prisoner->SetBehaviour(behaviour);
    mReleased.push_back(prisoner->GetId());
    SwarmAddObserver(new EFPObserverJailbreak(prisoner->GetId()));
  }
  if (multiplayer) {
    mTextId = BLWString(u"ID_MP_EVENT_JAILBREAK");
    mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_84");
  } else {
    mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_48");
  }
  // Comes last because it overrides the supervisor text of both modes.
  if (mMapType == 2) mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_103");
  mElapsed = 0.0f;
  MarkActive();
  return 2;
}

bool EFPJailbreak::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // The defaults come before the reads, so values in the element win over them. Without reset,
  // earlier values stay where a read does not replace them.
  if (reset) {
    mMinCountPrisoner = 2;
    mMaxCountPrisoner = 2;
    mMaxCountArmedPrisoner = 0;
    mDroneRadius = fpevents::MetersToUnits(5.0f);
    mTimeToFail = 600.0f;
  }
  // Each read stores its result separately and the results are joined at the end. Chaining the
  // calls with && would skip the remaining parameters after the first failure.
  const bool minCount = ReadIntParameter(element, "MinCountPrisoner", mMinCountPrisoner);
  const bool maxCount = ReadIntParameter(element, "MaxCountPrisoner", mMaxCountPrisoner);
  const bool drone = SwarmReadFloat(element, "droneRadiusMeter", mDroneRadius);
  const bool armed = ReadIntParameter(element, "maxCountArmedPrisoner", mMaxCountArmedPrisoner);
  const bool time = ReadFloatParameter(element, "timeToFail", mTimeToFail);
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  fpevents::CheckRange(mTypeName, "MinCountPrisoner", "MaxCountPrisoner", static_cast<float>(mMinCountPrisoner),
                       static_cast<float>(mMaxCountPrisoner));
  return common && minCount && maxCount && drone && armed && time && mapType;
}

int32_t EFPJailbreak::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreJailbreak); }

// Success is tested before the clock, so prisoners who are all driven off on the last tick still
// count as a success.
void EFPJailbreak::Update() {
  if (!mActive) return;
  bool anyFree = false;
  if (mReleasedCount >= 1) {
    // Bounds the loop by both the list and the count, since either may be the smaller one. The
    // count is known to be at least 1 here, so the cast is harmless.
    const size_t limit = std::min(mReleased.size(), static_cast<size_t>(mReleasedCount));
    for (size_t i = 0; i < limit; ++i) {
      const EPerson* prisoner = fpevents::FindPersonById(mReleased[i]);
      // Only a seat in a vehicle takes a prisoner off the free list. One who is merely linked or
      // hurt keeps the event open, while one no longer in the scene does not.
      if (prisoner != nullptr && prisoner->GetVehicleId() == -1) anyFree = true;
    }
  }
  if (!anyFree) {
    Finish(true, true);
    return;
  }
  mElapsed += GetSceneGameSession().GetTickLength();
  if (mElapsed < mTimeToFail) return;
  // Time is up. Prisoners still at large and unhurt are shown and sent off, but one who already
  // follows a path keeps it. This happens before Finish, while the event is still active.
  for (int32_t id : mReleased) {
    EPerson* prisoner = fpevents::FindPersonById(id);
    if (prisoner == nullptr || SwarmIsCaught(*prisoner) || prisoner->GetInjuryState() > 0) continue;
    if (prisoner->IsHidden()) prisoner->Show();
    if (prisoner->mPath == nullptr) SwarmSendAlongEscapePath(*prisoner);
  }
  Finish(false, true);
}

// ---------------------------------------------------------------------------------------------
// Killer bees, one swarm

EFPKillerBees::EFPKillerBees() : EFreeplayEvent("EFPKillerBees") { mTextId = BLWString(u"ID_FREEPLAY_EVENT_KILLERBEES"); }

bool EFPKillerBees::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mAttackRadius);
  archive.WriteBool(mSwarmDone);
  SwarmWriteSlots(archive, mPaths);
  archive.WriteInt32(mSwarmId);
  // Only the sign of the handle matters on load: it tells whether a sound was playing.
  archive.WriteInt32(mSoundHandle);
  return !archive.HasFailed();
}

bool EFPKillerBees::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float radius = 0.0f;
  bool done = false;
  std::vector<BLWString> names;
  int32_t swarmId = -1, sound = -1;
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadBool(done);
  if (!SwarmReadSlotNames(archive, names)) return false;
  archive.ReadInt32(swarmId);
  archive.ReadInt32(sound);
  if (archive.HasFailed()) return false;
  mAttackRadius = radius;
  mSwarmDone = done;
  // Names without a path are dropped, so the list can come back shorter than it was saved. Trigger
  // allows for that by testing the slot against the list's size.
  mPaths.clear();
  for (const BLWString& name : names)
    if (EPath* path = SwarmPathByName(name)) mPaths.push_back(path->GetId());
  mSwarmId = swarmId;
  mSoundHandle = -1;
  // A stored handle names a sound of the saved session: the loop starts again at the swarm.
  EScene* scene = EScene::Get();
  EGenericObject* swarm = scene != nullptr && swarmId >= 0 ? scene->FindGenericObject(swarmId) : nullptr;
  if (sound >= 0 && swarm != nullptr) mSoundHandle = SwarmPlaySound(*swarm);
  return true;
}

void EFPKillerBees::Init() {
  EFreeplayEvent::Init();
  // The single swarm numbers its paths from 1; the multiplayer kind starts at 0.
  mPaths = SwarmFindSlots(1);
}

float EFPKillerBees::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kKillerBees);
}

// Starts one swarm on a random path. Until the swarm exists, each failure answers 0 with no change
// to the event.
int32_t EFPKillerBees::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  EPath* path = nullptr;
  // A bounded number of draws instead of a search: an empty slot uses up a draw, so an event with
  // few paths may fail to start now and then. With no paths at all the loop does not run.
  for (int32_t draw = 0; draw < fpswarm::kPathDraws && path == nullptr && !mPaths.empty(); ++draw) {
    // Draws over all kPathSlots slots, not over the length of the list, so the number can lie
    // beyond a shortened list and is tested below.
    const size_t slot = static_cast<size_t>(BLRand15() % fpswarm::kPathSlots);
    if (slot < mPaths.size()) path = SwarmPathById(mPaths[slot]);
  }
  if (path == nullptr) return 0;
  EGenericObject* swarm = fpswarm::MakeSwarm(*path);
  if (swarm == nullptr) return 0;
  mSwarmId = swarm->GetId();
  place = eng::Point(swarm->mPosition);
  object = swarm;
  EFreeplay* controller = EFreeplay::Running();
  // The number has to exist before the observer is made. The observer copies it and marks stung
  // persons with it, and Update counts casualties under it.
  if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
  mSoundHandle = SwarmPlaySound(*swarm);
  SwarmAddObserver(new EFPObserverKillerBees(*path, mAttackRadius, *swarm, mEventId, true));
  MarkActive();
  // Cleared for the new run; a mark left from an earlier swarm would let Update judge the event
  // while the bees are still flying.
  mSwarmDone = false;
  return 2;
}

bool EFPKillerBees::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // The default radius is 100 metres, held in units like the value read from the element.
  if (reset) mAttackRadius = fpevents::MetersToUnits(100.0f);
  const bool radius = SwarmReadFloat(element, "AttackRadius", mAttackRadius);
  return common && radius;
}

int32_t EFPKillerBees::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreKillerBees); }

void EFPKillerBees::Update() {
  // Nothing is judged while the swarm is still under way, since it could yet sting somebody.
  if (!mActive || !mSwarmDone) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  const int32_t dead = controller->CountDeadPersons(mEventId);
  // Three outcomes: nobody dead or injured is a success, and one dead is a failure even if others
  // are still injured. With injured but no dead the event stays open until they have been taken
  // care of or one dies.
  if (dead == 0 && controller->CountInjuredPersons(mEventId) == 0) {
    FinishAndRelease(true);
  } else if (dead > 0) {
    FinishAndRelease(false);
  }
}

// Hands the swarm's identifier to the base version, so that the swarm is released together with
// the event.
void EFPKillerBees::FinishAndRelease(bool success) { EFreeplayEvent::FinishAndRelease(success, mSwarmId); }

// Called by the swarm's observer at the end of its path. It only leaves the mark and stops the
// sound; the verdict is left to Update.
void EFPKillerBees::OnSwarmFinished() {
  mSwarmDone = true;
  if (mSoundHandle >= 0) {
    Game::StopSample(mSoundHandle);
    // Forgetting the handle keeps a second call from stopping it again, when it might belong to
    // another sound.
    mSoundHandle = -1;
  }
}

// ---------------------------------------------------------------------------------------------
// Killer bees, several swarms

EMPKillerBees::EMPKillerBees() : EFreeplayEvent("EMPKillerBees") { mTextId = BLWString(u"ID_MP_EVENT_KILLERBEES"); }

bool EMPKillerBees::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mAttackRadius);
  archive.WriteInt32(mNumOfSwarms);
  archive.WriteInt32(mActiveSwarms);
  SwarmWriteSlots(archive, mPaths);
  // The number of swarms appears in the record twice. Both must be written, as SerializeFrom reads
  // both and keeps the second.
  archive.WriteInt32(mNumOfSwarms);
  return !archive.HasFailed();
}

bool EMPKillerBees::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float radius = 0.0f;
  int32_t swarms = 0, active = 0, again = 0;
  std::vector<BLWString> names;
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadInt32(swarms);
  archive.ReadInt32(active);
  if (archive.HasFailed() || !SwarmReadSlotNames(archive, names)) return false;
  archive.ReadInt32(again);
  if (archive.HasFailed()) return false;
  mAttackRadius = radius;
  mNumOfSwarms = again;
  mActiveSwarms = active;
  mPaths.clear();
  // A missing path keeps its place as -1 here, so the indices of the other slots do not move.
  // Trigger skips such slots.
  for (const BLWString& name : names) {
    EPath* path = SwarmPathByName(name);
    mPaths.push_back(path != nullptr ? path->GetId() : -1);
  }
  // The used paths matter only while Trigger runs, so they are not stored and start empty.
  mUsedPaths.clear();
  return true;
}

void EMPKillerBees::Init() {
  EFreeplayEvent::Init();
  mPaths = SwarmFindSlots(0);
}

float EMPKillerBees::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kKillerBees);
}

// Takes the index of a slot, not the identifier of a path.
bool EMPKillerBees::IsPathUsed(int32_t index) const {
  for (int32_t used : mUsedPaths)
    if (used == index) return true;
  return false;
}

// Works in three passes: draw a different path for each swarm, make the swarms, then number them
// and give them observers. An obstacle in the first two passes answers 0, with the used paths
// cleared.
int32_t EMPKillerBees::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  // Each run hands out the paths afresh: a path of an earlier run's swarm is free again.
  mUsedPaths.clear();
  mActiveSwarms = 0;
  // With no swarms to make the event still becomes active, and since mActiveSwarms is 0 the next
  // Update may judge it at once. The place and object are left as the caller passed them.
  if (mNumOfSwarms <= 0) {
    MarkActive();
    return 2;
  }
  // Every swarm's path, drawn before anything is made.
  for (int32_t swarm = 0; swarm < mNumOfSwarms; ++swarm) {
    int32_t index = -1;
    // Each swarm has kPathDraws attempts at a slot that exists and is not taken. If one swarm
    // finds none, the whole start is called off, so asking for more swarms than there are paths
    // cannot succeed.
    for (int32_t draw = 0; draw < fpswarm::kPathDraws && index < 0; ++draw) {
      const int32_t slot = BLRand15() % fpswarm::kPathSlots;
      // The size is tested first, as the later conditions use the slot as an index.
      if (static_cast<size_t>(slot) < mPaths.size() && SwarmPathById(mPaths[static_cast<size_t>(slot)]) != nullptr &&
          !IsPathUsed(slot))
        index = slot;
    }
    if (index < 0) {
      mUsedPaths.clear();
      return 0;
    }
    mUsedPaths.push_back(index);
  }
  PrototypeLookup* prototypes = GetPrototypeLookup();
  // Looks for the prototype ahead of time, so that its absence is noticed before the first swarm
  // has to be made and removed again.
  if (prototypes == nullptr || prototypes->GetPrototype(BLString(fpswarm::kSwarmPrototype).ToWide()) == nullptr) {
    mUsedPaths.clear();
    return 0;
  }
  std::vector<EGenericObject*> swarms;
  for (int32_t index : mUsedPaths) {
    // The dereference relies on the first pass, which accepted only slots whose path could be
    // found.
    EGenericObject* swarm = fpswarm::MakeSwarm(*SwarmPathById(mPaths[static_cast<size_t>(index)]));
    if (swarm == nullptr) {
      // Nothing of a run that cannot make all its swarms stays on the map.
      if (EScene* scene = EScene::Get())
        for (EGenericObject* made : swarms) scene->RemoveActor(made);
      mUsedPaths.clear();
      return 0;
    }
    swarms.push_back(swarm);
  }
  EFreeplay* controller = EFreeplay::Running();
  for (size_t i = 0; i < swarms.size(); ++i) {
    EGenericObject& swarm = *swarms[i];
    // Overwritten in each round, so the caller receives the last swarm and its position.
    place = eng::Point(swarm.mPosition);
    object = &swarm;
    // Only the first round can take a number. All swarms share it, which lets Update count their
    // victims together.
    if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
    // The handle is not kept, because there is no single one for several swarms. The sound hangs
    // on the swarm and is stopped there by OnSwarmFinished.
    SwarmPlaySound(swarm);
    ++mActiveSwarms;
    // Both lists were filled in the same order, so entry i of the used paths belongs to swarm i.
    EPath* path = SwarmPathById(mPaths[static_cast<size_t>(mUsedPaths[i])]);
    SwarmAddObserver(new EFPObserverKillerBees(*path, mAttackRadius, swarm, mEventId, false));
  }
  MarkActive();
  return 2;
}

bool EMPKillerBees::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mAttackRadius = fpevents::MetersToUnits(100.0f);
    mNumOfSwarms = 2;
  }
  const bool radius = SwarmReadFloat(element, "AttackRadius", mAttackRadius);
  const bool swarms = ReadIntParameter(element, "NumOfSwarms", mNumOfSwarms);
  return common && radius && swarms;
}

int32_t EMPKillerBees::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreMPKillerBees); }

// Waits until every swarm has reported its end. The verdict then follows the same rule as for one
// swarm: a death fails, injured people keep it open, and neither means success.
void EMPKillerBees::Update() {
  if (!mActive || mActiveSwarms != 0) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  const int32_t dead = controller->CountDeadPersons(mEventId);
  if (dead == 0 && controller->CountInjuredPersons(mEventId) == 0) {
    Finish(true, true);
  } else if (dead > 0) {
    Finish(false, true);
  }
}

void EMPKillerBees::OnSwarmFinished(EGenericObject* swarm) {
  // Does not go below zero, because Update waits for exactly 0 and a negative count would keep the
  // event open for good.
  if (mActiveSwarms > 0) --mActiveSwarms;
  if (swarm != nullptr) swarm->StopAttachedSounds();
}

// ---------------------------------------------------------------------------------------------
// Escape observer

EFPObserverJailbreak::EFPObserverJailbreak(int32_t prisonerId) : EFreeplayObserver(kType, prisonerId), mPrisonerId(prisonerId) {}

bool EFPObserverJailbreak::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  // mEscapePending is not part of the record; a load sets it anew.
  archive.WriteInt32(mPrisonerId);
  return !archive.HasFailed();
}

bool EFPObserverJailbreak::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool done = false;
  int32_t prisoner = -1;
  archive.ReadBool(done);
  archive.ReadInt32(prisoner);
  if (archive.HasFailed()) return false;
  mDone = done;
  mPrisonerId = prisoner;
  // After a load the prisoner is sent along the escape path nearest to where he is then, even if
  // he was already on his way when the game was saved.
  mEscapePending = true;
  return true;
}

// Ends once the jailbreak is no longer active. Until then it waits for the prisoner to appear and
// sends him off a single time.
int32_t EFPObserverJailbreak::Update() {
  const EFreeplayEvent* jailbreak = SwarmEventRef(fpevents::kRefJailbreak);
  if (mDone || jailbreak == nullptr || !jailbreak->IsActive()) return 1;
  if (!mEscapePending) return 0;
  EPerson* prisoner = fpevents::FindPersonById(mPrisonerId);
  // A prisoner who is hidden or cannot be found is only waited for. The request stays pending, so
  // the next tick tries again.
  if (prisoner == nullptr || prisoner->IsHidden()) return 0;
  SwarmSendAlongEscapePath(*prisoner);
  mEscapePending = false;
  return 0;
}

// A helicopter that begins to follow this prisoner turns his path mode on, and OnActionEnd turns
// it off again. Both make the same checks of vehicle type and target, which keeps the two calls
// paired.
int32_t EFPObserverJailbreak::OnActionStart(const char* className, EActionInfo* info) {
  if (!SwarmIs(className, EActionHeliFollow::kClassName) || info == nullptr || info->owner == nullptr) return 0;
  if (info->owner->GetVehicleTypeId() != kSwarmHelicopterType) return 0;
  EGenericObject* target = FreeplayTargetObject(info);
  if (target == nullptr || target->GetId() != mPrisonerId) return 0;
  target->SetPathMode(true);
  return 0;
}

int32_t EFPObserverJailbreak::OnActionEnd(const char* className, EActionInfo* info) {
  if (!SwarmIs(className, EActionHeliFollow::kClassName) || info == nullptr || info->owner == nullptr) return 0;
  if (info->owner->GetVehicleTypeId() != kSwarmHelicopterType) return 0;
  EGenericObject* target = FreeplayTargetObject(info);
  if (target == nullptr || target->GetId() != mPrisonerId) return 0;
  target->SetPathMode(false);
  return 0;
}

int32_t EFPObserverJailbreak::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object == nullptr || object->GetId() != mPrisonerId) return 0;
  EFreeplayEvent* jailbreak = SwarmEventRef(fpevents::kRefJailbreak);
  // One escaped prisoner fails the whole jailbreak. With two on the run, the second finds the
  // event inactive and does not finish it again.
  if (jailbreak != nullptr && jailbreak->IsActive()) jailbreak->Finish(false, true);
  mDone = true;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Swarm observer

EFPObserverKillerBees::EFPObserverKillerBees(EPath& path, float attackRadius, EGenericObject& swarm, int32_t eventId,
                                             bool singleSwarm)
    : EFreeplayObserver(kType, swarm.GetId()),
      mSingleSwarm(singleSwarm),
      mPathName(path.GetWideName()),
      mAttackRadius(attackRadius),
      mSwarmId(swarm.GetId()),
      mEventId(eventId) {}

bool EFPObserverKillerBees::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  archive.WriteWString(mPathName);
  archive.WriteInt32(mSwarmId);
  archive.WriteInt32(mEventId);
  // The count goes first so that the reader knows how many identifiers follow.
  archive.WriteUInt32(static_cast<uint32_t>(mSpared.size()));
  for (int32_t id : mSpared) archive.WriteInt32(id);
  archive.WriteBool(mSingleSwarm);
  return !archive.HasFailed();
}

bool EFPObserverKillerBees::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool done = false, single = false;
  BLWString name;
  int32_t swarm = -1, eventId = -1;
  uint32_t count = 0;
  archive.ReadBool(done);
  if (!SwarmReadName(archive, name)) return false;
  archive.ReadInt32(swarm);
  archive.ReadInt32(eventId);
  archive.ReadUInt32(count);
  // Tested before the loop, so a damaged count cannot make it read and store without end.
  if (archive.HasFailed() || count > fpevents::kMaxRecordIds) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> spared;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = -1;
    archive.ReadInt32(id);
    spared.push_back(id);
  }
  archive.ReadBool(single);
  if (archive.HasFailed()) return false;
  // The path is indispensable: the swarm returns to it after each attack, and only its end
  // finishes the observer. A record whose path is not in the scene is therefore refused.
  if (SwarmPathByName(name) == nullptr) {
    BLConsolePrintf("?EFPObserverKillerBees: no path %s", name.ToNarrow().GetText());
    archive.SetFailed();
    return false;
  }
  mDone = done;
  mPathName = name;
  mSwarmId = swarm;
  mEventId = eventId;
  mSpared = std::move(spared);
  mSingleSwarm = single;
  return true;
}

// Picks a person near the swarm at random, or null when there is nobody suitable. It changes
// nothing itself; Update starts the attack and notes who is spared.
EPerson* EFPObserverKillerBees::ChooseVictim(const EGenericObject& swarm) const {
  EScene* scene = EScene::Get();
  const EFreeplay* controller = EFreeplay::Running();
  // The grid keeps its results in one shared place. While another search is using them this one
  // must not overwrite them, so it answers null and a later Update tries again.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return nullptr;
  const EFreeplayEvent* event = controller != nullptr ? controller->FindEventByNumber(mEventId) : nullptr;
  const eng::Vec3& at = swarm.mPosition;
  std::vector<Actor*> found;
  // The results are copied out, so the loop below does not depend on the grid's own list.
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, mAttackRadius, AK_PERSON)) found = scene->mGrid.GetResults();
  EPerson* chosen = nullptr;
  int32_t accepted = 0;
  for (Actor* actor : found) {
    auto* person = dynamic_cast<EPerson*>(actor);
    // Passes over people already hurt, seated in a vehicle, inside an open house or hidden, and
    // animals.
    if (person == nullptr || person->GetInjuryState() > 0 || person->GetVehicleId() != -1 ||
        person->GetOpenHouse() != nullptr || person->GetRoleType() == PRT_ANIMAL || person->IsHidden())
      continue;
    bool spared = false;
    for (int32_t id : mSpared) spared = spared || id == person->GetId();
    if (spared) continue;
    // If the event can still be found, its own rule for valid positions applies too; otherwise
    // this test is skipped.
    if (event != nullptr && !event->IsValidPosition(eng::Point(person->mPosition), false)) continue;
    const float dx = person->mPosition.x - at.x, dy = person->mPosition.y - at.y;
    // The distance is measured on the ground plane alone, and a person exactly at the radius is
    // out. An offset of 3 and 4 gives 5.
    if (std::sqrt(dx * dx + dy * dy) >= mAttackRadius) continue;
    ++accepted;
    // Chooses fairly in one pass without knowing the number of candidates. The first is always
    // taken, the second replaces it with a chance of 1 in 2, the third with 1 in 3. The first of
    // three thus remains with 1/2 times 2/3, which is 1/3 like the others.
    if (BLRand15() % accepted == 0) chosen = person;
  }
  return chosen;
}

int32_t EFPObserverKillerBees::Update() {
  EGenericObject* swarm = GetWatchedObject();
  if (mDone || swarm == nullptr) return 1;
  // One attack at a time: while it runs no new victim is looked for, and the observer stays.
  if (swarm->IsCurrentAction(EActionBeeAttack::kClassName)) return 0;
  EPerson* victim = ChooseVictim(*swarm);
  if (victim == nullptr) return 0;
  // Read before the path is changed and then handed to both calls, so the swarm attacks at the
  // speed it was flying.
  const float speed = swarm->mPathSpeed;
  swarm->SetPathByName("", true, speed);
  swarm->PushAction<EActionBeeAttack>(APM_REPLACE, static_cast<EGenericObject*>(victim), speed, mEventId);
  // A firefighter in hazmat gear is attacked once by this swarm and then spared. Without the entry
  // he could be chosen again and again, as he may come through unhurt.
  if (victim->IsHazmatFirefighter()) mSpared.push_back(victim->GetId());
  return 0;
}

int32_t EFPObserverKillerBees::OnActionEnd(const char* className, EActionInfo* info) {
  if (!SwarmIs(className, EActionBeeAttack::kClassName) || info == nullptr || info->owner == nullptr ||
      info->owner->GetId() != mSwarmId)
    return 0;
  // The sting injures the victim without the event's tag: a stung person belongs to the event,
  // which waits until the injured have been taken away.
  if (const auto* attack = dynamic_cast<const EActionBeeAttack*>(info->owner->GetCurrentAction())) {
    EPerson* victim = fpevents::FindPersonById(attack->GetTargetId());
    // Only a person without an event number is claimed, so a casualty of another event stays with
    // that one.
    if (victim != nullptr && victim->GetInjuryState() > 0 && victim->mEventType < 0) victim->mEventType = mEventId;
  }
  // The attack took the swarm off its path, so it is put back whether or not anyone was hurt.
  // Without this it would never reach the end that finishes its event.
  if (EPath* path = SwarmPathByName(mPathName)) info->owner->SetPath(path, true, 0.0f, false);
  return 0;
}

int32_t EFPObserverKillerBees::OnPathEnd(Actor* path, EGenericObject* object) {
  if (path == nullptr || object == nullptr || object->GetId() != mSwarmId) return 0;
  // Only the path it was started on counts. The name is compared because that is what survives
  // saving and loading.
  if (BLWideCompareNoCase(path->GetWideName().GetText(), mPathName.GetText()) != 0) return 0;
  // The two kinds sit under different references and need different reports: the single event
  // keeps the sound's handle itself, while the multiplayer one needs the swarm to stop its sounds.
  // The casts give null when no such event is there, and then nothing is reported.
  if (mSingleSwarm) {
    if (auto* bees = dynamic_cast<EFPKillerBees*>(SwarmEventRef(fpevents::kRefKillerBees))) bees->OnSwarmFinished();
  } else if (auto* bees = dynamic_cast<EMPKillerBees*>(SwarmEventRef(fpevents::kRefKillerBeesMP))) {
    bees->OnSwarmFinished(object);
  }
  // Set even when no event took the report, so that the observer ends in any case.
  mDone = true;
  return 1;
}
