/*
 * Runs two power failures of the freeplay game. The blackout switches off the lamps its Init
 * collected, sets the crossings' traffic lights failing, and then starts one crime kind after
 * another until its time is up and everything is switched back. The broken line swaps a wire's
 * intact object for its broken one and leaves an observer to injure people near the sparks. Using
 * the junction box makes that observer undo the swap and tell the event, which ends once nobody of
 * it lies injured, or is lost at the first death. Both collect their map objects by identifier in
 * Init, so Trigger has nothing to work on before it, and they look each object up again at use
 * because it may be gone by then.
 */
#include "game/freeplay/events/blackout_events.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actors/trigger.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/prototype.h"
#include "game/objects/traffic_light.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"

namespace {

// A blackout or power-line record may list at most this many lit objects or lamps of one.
constexpr int32_t kPowerMaxRecordItems = 65536;

// Compilation stops if the scene archive's version ever falls below the one that introduced the
// lit objects; scenes written with it would then lack the chain timer, the lamps and the sparks.
static_assert(EFPBlackout::kLitRecordVersion <= static_cast<int32_t>(RecordVersion::kSceneArchive));

// Below this version a record holds the base event's part alone, so both serializers stop there
// and report success. Reader and writer ask the same two questions; a changed bound on one side
// only would shift every later field.
bool PowerHasOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }
bool PowerHasLaterRecord(const BLArchive& archive) { return archive.GetVersion() >= EFPBlackout::kLitRecordVersion; }

float PowerTick() { return GetSceneGameSession().GetTickLength(); }

eng::Vec4 PowerPlace(const EGenericObject& object) {
  return eng::Vec4{object.mPosition.x, object.mPosition.y, object.mPosition.z, 1.0f};
}

// The length is compared first, so a text shorter than the prefix is refused before its characters
// are read.
bool PowerStartsWithNoCase(const BLString& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (static_cast<size_t>(text.GetLength()) < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (BLAnsiToLower(text.GetText()[i]) != BLAnsiToLower(prefix[i])) return false;
  }
  return true;
}

// A count of a record: refused below 0, beyond the bound or beyond the bytes left (each item at
// least `itemBytes`).
bool PowerReadCount(BLArchive& archive, int32_t itemBytes, int32_t& count) {
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  // The cheap bounds come first and the product is taken in 64 bits. With 20 bytes left, a count
  // of 3 items of 8 bytes needs 24 and fails the archive, before the caller sizes a vector by it.
  if (count < 0 || count > kPowerMaxRecordItems || static_cast<int64_t>(count) * itemBytes > archive.GetBytesLeft()) {
    archive.SetFailed();
    return false;
  }
  return true;
}

// The use of the watched object takes `seconds` (the use action hands out its duration's address
// in slot 3).
void PowerSetUseDuration(const char* className, EActionInfo* info, int32_t watchedId, float seconds) {
  // Each observer is told of actions that are not its own, so all but a use of the watched object
  // pass untouched and keep their own duration. An identifier of 0 or less matches nothing.
  if (className == nullptr || std::strcmp(className, "EActionUse") != 0 || info == nullptr || watchedId <= 0) return;
  const EGenericObject* used = FreeplayTargetObject(info);
  if (used == nullptr || used->GetId() != watchedId) return;
  if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = seconds;
}

// Shows or hides the object of the identifier when it exists.
void PowerShow(EScene& scene, int32_t id, bool shown) {
  // A negative identifier stands for a part the map does not have, and is passed over like an
  // object that has since vanished.
  EGenericObject* object = id >= 0 ? scene.FindGenericObject(id) : nullptr;
  if (object == nullptr) return;
  if (shown) {
    object->Show();
  } else {
    object->Hide();
  }
}

// Only an object with a particle prototype is asked to start or stop effects; the callers test
// this before each such call.
bool PowerHasEffects(const EGenericObject& object) {
  const Prototype* prototype = object.GetPrototype();
  return prototype != nullptr && prototype->mIsParticle;
}

// Creates an empty observer for loading; its fields come from SerializeFrom afterwards.
EFreeplayObserver* PowerMakeLineObserver() { return new EFPObserverBrokenPowerLine(); }

}  // namespace

// Blackout

const char* const EFPBlackout::kChainKinds[kChainLength] = {
    "EFPEventShopLifting", "EFPPickpocketing", "EFPBankRobbery", "EFPBomber",  "EFPRowdy",
    "EFPArsonist",         "EFPBecomingMurderer", "EFPAmokDrive", "EFPSniper",
};

EFPBlackout::EFPBlackout() : EFreeplayEvent("EFPBlackout") { mTextId = BLWString(u"ID_MP_EVENT_BLACKOUT"); }

// Varies the pause by a whole percentage from 100 − variance to 99 + variance, for a draw of 0 or
// more. With 10 seconds, variance 10 and draw 25: 25 % 20 = 5, 5 − 10 + 100 = 95, so 9.5 seconds.
// A variance of 0 must leave early, as the remainder would divide by zero.
float EFPBlackout::Spacing(float between, int32_t variance, int32_t draw) {
  if (variance <= 0) return between;
  const int32_t percent = draw % (2 * variance) - variance + 100;
  return static_cast<float>(percent) / 100.0f * between;
}

// The order of the fields is the format: SerializeFrom reads the same sequence, so a new field
// needs its place in both and a version test of its own.
bool EFPBlackout::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!PowerHasOwnRecord(archive)) return true;
  archive.WriteFloat(mBlackoutDuration);
  archive.WriteFloat(mElapsed);
  archive.WriteFloat(mTimeBetweenEvents);
  archive.WriteInt32(mTimeVariance);
  archive.WriteInt32(static_cast<int32_t>(mTrafficLights.size()));
  for (const Crossing& crossing : mTrafficLights) {
    archive.WriteInt32(crossing.lightId);
    archive.WriteInt32(crossing.triggerId);
  }
  if (PowerHasLaterRecord(archive)) {
    archive.WriteFloat(mNextEventTimer);
    archive.WriteInt32(mChainIndex);
    archive.WriteInt32(static_cast<int32_t>(mLitObjects.size()));
    for (const LitObject& lit : mLitObjects) {
      archive.WriteInt32(lit.objectId);
      archive.WriteInt32(static_cast<int32_t>(lit.lightIds.size()));
      for (size_t i = 0; i < lit.lightIds.size(); ++i) {
        archive.WriteInt32(lit.lightIds[i]);
        // Identifiers and states are parallel lists; a lamp without a state is written as on, the
        // same reading Update applies when it switches the lamps back.
        archive.WriteUInt8(i < lit.states.size() ? lit.states[i] : 1);
      }
    }
  }
  return !archive.HasFailed();
}

// Reads into locals and hands them over only at the end, so a record that breaks off leaves the
// fields of this class as they were. The base part has been read by then and is not rolled back.
bool EFPBlackout::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!PowerHasOwnRecord(archive)) return true;
  float duration = 0.0f, elapsed = 0.0f, between = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&duration, &elapsed, &between})) return false;
  int32_t variance = 0, count = 0;
  archive.ReadInt32(variance);
  // Eight bytes is the size of one crossing: two 32-bit identifiers.
  if (!PowerReadCount(archive, 8, count)) return false;
  std::vector<Crossing> crossings(static_cast<size_t>(count));
  for (Crossing& crossing : crossings) {
    archive.ReadInt32(crossing.lightId);
    archive.ReadInt32(crossing.triggerId);
  }
  if (archive.HasFailed()) return false;
  float timer = 0.0f;
  int32_t chain = 0;
  std::vector<LitObject> lit;
  if (PowerHasLaterRecord(archive)) {
    if (!fpevents::ReadFiniteFloats(archive, {&timer})) return false;
    archive.ReadInt32(chain);
    int32_t objects = 0;
    // An object takes at least 8 bytes, its identifier and its lamp count, even when it lists no
    // lamps.
    if (!PowerReadCount(archive, 8, objects)) return false;
    lit.resize(static_cast<size_t>(objects));
    for (LitObject& object : lit) {
      int32_t lamps = 0;
      archive.ReadInt32(object.objectId);
      // Five bytes a lamp: a 32-bit identifier and one byte of state.
      if (!PowerReadCount(archive, 5, lamps)) return false;
      object.lightIds.resize(static_cast<size_t>(lamps));
      object.states.resize(static_cast<size_t>(lamps));
      for (int32_t i = 0; i < lamps; ++i) {
        archive.ReadInt32(object.lightIds[static_cast<size_t>(i)]);
        archive.ReadUInt8(object.states[static_cast<size_t>(i)]);
      }
      if (archive.HasFailed()) return false;
    }
  }
  mBlackoutDuration = duration;
  mElapsed = elapsed;
  mTimeBetweenEvents = between;
  mTimeVariance = variance;
  mTrafficLights = std::move(crossings);
  mNextEventTimer = timer;
  // The index picks from kChainKinds, so a value out of range in the record must not survive.
  // kChainLength itself is allowed and means that the sequence is used up.
  mChainIndex = std::clamp(chain, 0, kChainLength);
  mLitObjects = std::move(lit);
  return true;
}

void EFPBlackout::Init() {
  EFreeplayEvent::Init();
  // Emptied first so that a second Init does not list lamps and crossings twice; without a scene
  // both lists stay empty.
  mLitObjects.clear();
  mTrafficLights.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The lamps: every object but a vehicle whose prototype defines lights, with their states now.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    // Vehicles are left out, so their lights keep burning through a blackout.
    if (object == nullptr || object->GetKind() == AK_VEHICLE) continue;
    const Prototype* prototype = object->GetPrototype();
    if (prototype == nullptr || prototype->mLights.empty()) continue;
    LitObject lit;
    lit.objectId = object->GetId();
    for (const PrototypeLight* definition : prototype->mLights) {
      if (definition == nullptr) continue;
      // A light identifier defined twice is taken once, which keeps one state per identifier in
      // the parallel lists.
      if (std::find(lit.lightIds.begin(), lit.lightIds.end(), definition->id) != lit.lightIds.end()) continue;
      lit.lightIds.push_back(definition->id);
      // A lamp never switched keeps its prototype's state, on.
      const auto* choice = object->mLightStates.Find(definition->id);
      // The state is taken here, at Init, and not when the lights go out. It is what the end of
      // the blackout brings back, so a lamp that was off on the map stays off afterwards.
      lit.states.push_back(choice == nullptr || choice->mValue != 0 ? 1 : 0);
    }
    mLitObjects.push_back(std::move(lit));
  }
  // The crossings: each traffic light of the placement area with every trigger of its group.
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* light = static_cast<EGenericObject*>(node->mValue);
    if (light == nullptr) continue;
    TrafficLightName parsed;
    const BLString name = light->GetName();
    // An object counts as a traffic light if it already belongs to a group or if its name parses
    // as one; the parsed parts themselves are not needed here.
    if (light->mTrafficLightGroup == -1 && !ParseTrafficLightName(name.GetText(), parsed)) continue;
    if (!IsValidPosition(PowerPlace(*light), false)) continue;
    const BLString number = EFPEventTrafficLightFailure::CrossingNumber(name);
    if (number.IsEmpty()) continue;
    // Light and trigger are matched through the crossing number: when the light's name yields
    // "07", the triggers called "traffic07" belong to it, case ignored.
    const BLString triggerName = BLString("traffic") + number;
    for (auto* t = scene->mTriggers.First(); t != nullptr; t = scene->mTriggers.Next(t)) {
      if (BLAnsiCompareNoCase(t->mValue->GetName().GetText(), triggerName.GetText()) != 0) continue;
      // One entry per pair: a light whose crossing has two triggers appears twice, and each entry
      // later gets its own observer.
      mTrafficLights.push_back(Crossing{light->GetId(), t->mValue->GetId()});
    }
  }
}

float EFPBlackout::GetAverageFrequency() const {
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kBlackout);
}

// Each read stands before the "&& own", so a failed one does not keep the following parameters
// from being read; the result still reports it. With reset the defaults go in first, so nothing of
// an earlier load remains.
bool EFPBlackout::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mBlackoutDuration = 900.0f;
    mTimeBetweenEvents = 10.0f;
    mTimeVariance = 10;
  }
  bool own = ReadFloatParameter(element, "BlackoutDuration", mBlackoutDuration);
  own = ReadFloatParameter(element, "TimeBetweenEvents", mTimeBetweenEvents) && own;
  own = ReadIntParameter(element, "TimeVariance", mTimeVariance) && own;
  return common && own;
}

int32_t EFPBlackout::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreBlackout); }

// Answers 0 when nothing was started and 2 when the blackout runs. An event that still holds a
// number is refused, which keeps a running blackout from being started over itself.
int32_t EFPBlackout::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || mEventId >= 0 || scene == nullptr || controller == nullptr) return 0;
  // The number is taken before the observers are made, since each of them carries it.
  mEventId = controller->TakeEventNumber();
  // Each blackout runs its whole time and sequence afresh.
  mElapsed = 0.0f;
  // A timer of 0 makes the first Update ask for the first crime at once instead of after a full
  // pause.
  mNextEventTimer = 0.0f;
  mChainIndex = 0;
  for (const LitObject& lit : mLitObjects) {
    EGenericObject* lamp = scene->FindGenericObject(lit.objectId);
    if (lamp == nullptr) continue;
    for (int32_t lightId : lit.lightIds) lamp->SetLightStatus(lightId, false);
  }
  for (const Crossing& crossing : mTrafficLights) {
    EGenericObject* light = scene->FindGenericObject(crossing.lightId);
    // The leading "::" is needed: inside this class the plain name means the method Trigger, not
    // the trigger type.
    auto* trigger = static_cast<::Trigger*>(scene->FindTrigger(crossing.triggerId));
    // A pair counts only while both its objects exist; RestoreTrafficLights applies the same test.
    if (light == nullptr || trigger == nullptr) continue;
    light->SwitchTrafficLightGroup(true, false);
    trigger->mActive = true;
    controller->AddObserver(new EFPObserverBlackout(crossing.lightId, crossing.triggerId, mEventId));
  }
  // The event is placed at the first crossing's trigger. With no crossing, or the trigger gone,
  // the caller's place is left as it came in.
  if (!mTrafficLights.empty()) {
    if (const Actor* trigger = scene->FindTrigger(mTrafficLights.front().triggerId)) place = trigger->GetCenter();
  }
  MarkActive();
  return 2;
}

// Takes one turn of the crime sequence. True tells Update to end its tick: the turn was used up
// without a visible start. False lets Update go on to the end of the blackout: a crime started,
// the kind wants to be asked again, or the sequence is over.
bool EFPBlackout::TryNextCrime() {
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr || mChainIndex >= kChainLength) return false;
  // The kind by its name: a game without it skips its turn.
  const char* kind = kChainKinds[mChainIndex];
  // Asks for the kind by its reference first and searches by type name only when that gives
  // nothing.
  EFreeplayEvent* crime = controller->GetEventRef(fpevents::FindEventRef(kind));
  if (crime == nullptr) crime = controller->FindEventByType(kind);
  if (crime == nullptr) {
    ++mChainIndex;
    return true;
  }
  // A kind that runs already cannot start again: it uses its turn.
  if (crime->IsActive() || crime->HasHiddenWorth()) {
    ++mChainIndex;
    return true;
  }
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* at = nullptr;
  // The blackout books the start itself, so the kind is asked as within the budget (over budget
  // a kind starts nothing, as the scheduler would discard it).
  const int32_t result = crime->Trigger(place, at, false);
  // A negative answer leaves the index alone, so the same kind is asked again after the next
  // pause, while every other answer uses up the turn.
  if (result < 0) return false;
  ++mChainIndex;
  // 0 means not started and 1 started hidden; neither is announced. Only higher results reach
  // OnEventTriggered with the place and object the kind filled in.
  if (result == 0 || result == 1) return true;
  controller->OnEventTriggered(crime, place, at);
  return false;
}

// Two clocks run side by side, the total time and the pause to the next crime. With the defaults
// of 10 seconds and variance 10, nine kinds are through after eight pauses of 9 to 10.9 seconds,
// so between about 72 and 87 seconds if none asks to be repeated; the rest of the 900 seconds is
// only darkness.
void EFPBlackout::Update() {
  if (!mActive) return;
  const float step = PowerTick();
  mElapsed += step;
  mNextEventTimer -= step;
  if (mNextEventTimer <= 0.0f) {
    // The pause is drawn anew before the attempt, whatever its outcome, so a kind that could not
    // start is not retried on every tick.
    mNextEventTimer = Spacing(mTimeBetweenEvents, mTimeVariance, BLRand15());
    // A crime that could not start (or started hidden) ends this tick.
    if (TryNextCrime()) return;
  }
  // Reached also in ticks without a crime attempt; an early return above only puts the end off to
  // a later tick.
  if (mElapsed < mBlackoutDuration) return;
  if (EScene* scene = EScene::Get()) {
    for (const LitObject& lit : mLitObjects) {
      EGenericObject* lamp = scene->FindGenericObject(lit.objectId);
      if (lamp == nullptr) continue;
      for (size_t i = 0; i < lit.lightIds.size(); ++i)
        lamp->SetLightStatus(lit.lightIds[i], i >= lit.states.size() || lit.states[i] != 0);
    }
  }
  Finish(true, false);
  // Works from mTrafficLights and the scene, not from the observers, so the list has to outlast
  // Finish.
  RestoreTrafficLights();
}

// The counterpart of Trigger's crossing loop: the same call with its first flag turned round, and
// the triggers inactive again. A light listed with two triggers gets the call twice with the same
// values.
void EFPBlackout::RestoreTrafficLights() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (const Crossing& crossing : mTrafficLights) {
    EGenericObject* light = scene->FindGenericObject(crossing.lightId);
    auto* trigger = static_cast<::Trigger*>(scene->FindTrigger(crossing.triggerId));
    if (light == nullptr || trigger == nullptr) continue;
    light->SwitchTrafficLightGroup(false, false);
    trigger->mActive = false;
  }
}

// Broken power line

const char* const EFPBrokenPowerLine::kPartPrefixes[kPartCount] = {"origwire", "openwire", "wirecase", "wiresparks"};

EFPBrokenPowerLine::EFPBrokenPowerLine() : EFreeplayEvent("EFPBrokenPowerLine") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_BROKENPOWERLINE");
}

int32_t EFPBrokenPowerLine::GetSiteObject(Part part, int32_t site) const {
  // This order is that of the Part values and of kPartPrefixes, and Init spells it out once more.
  // A new part has to take the same position in each, or wires and boxes would be mixed up.
  const std::vector<int32_t>* arrays[kPartCount] = {&mIntactWireIds, &mBrokenWireIds, &mWireCaseIds, &mSparksIds};
  if (part < 0 || part >= kPartCount || site < 0) return -1;
  const std::vector<int32_t>& ids = *arrays[part];
  // An unknown part, a site out of range and a slot never filled all give -1, so callers handle a
  // single case.
  return static_cast<size_t>(site) < ids.size() ? ids[static_cast<size_t>(site)] : -1;
}

bool EFPBrokenPowerLine::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!PowerHasOwnRecord(archive)) return true;
  archive.WriteFloat(mInjureRadius);
  archive.WriteInt32(mCountAreas);
  archive.WriteInt32(mCurrentArea);
  archive.WriteBool(mRepaired);
  // Broken before intact, unlike the order of the parts; SerializeFrom relies on exactly this
  // sequence.
  fpevents::WriteIdList(archive, mBrokenWireIds);
  fpevents::WriteIdList(archive, mIntactWireIds);
  fpevents::WriteIdList(archive, mWireCaseIds);
  if (PowerHasLaterRecord(archive)) fpevents::WriteIdList(archive, mSparksIds);
  return !archive.HasFailed();
}

// As with the blackout, the fields of this class change only after the whole record was read.
bool EFPBrokenPowerLine::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!PowerHasOwnRecord(archive)) return true;
  float radius = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  int32_t areas = 0, current = -1;
  bool repaired = false;
  archive.ReadInt32(areas);
  archive.ReadInt32(current);
  archive.ReadBool(repaired);
  if (archive.HasFailed()) return false;
  std::vector<int32_t> broken, intact, cases, sparks;
  if (!fpevents::ReadIdList(archive, broken) || !fpevents::ReadIdList(archive, intact) ||
      !fpevents::ReadIdList(archive, cases))
    return false;
  if (PowerHasLaterRecord(archive) && !fpevents::ReadIdList(archive, sparks)) return false;
  mInjureRadius = radius;
  mCountAreas = areas;
  mCurrentArea = current;
  mRepaired = repaired;
  mBrokenWireIds = std::move(broken);
  mIntactWireIds = std::move(intact);
  mWireCaseIds = std::move(cases);
  // An older record has no sparks: the sites keep none, their lines still break and are repaired.
  if (sparks.empty()) sparks.assign(mBrokenWireIds.size(), -1);
  mSparksIds = std::move(sparks);
  return true;
}

// Sorts the map's objects into one slot per site and part by name: a prefix and a number from 1.
// "openwire02" fills index 1 of the broken wires. The lists are sized by mCountAreas, so the
// parameters must be loaded before.
void EFPBrokenPowerLine::Init() {
  EFreeplayEvent::Init();
  const size_t sites = static_cast<size_t>(std::max(mCountAreas, 0));
  mBrokenWireIds.assign(sites, -1);
  mIntactWireIds.assign(sites, -1);
  mWireCaseIds.assign(sites, -1);
  mSparksIds.assign(sites, -1);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  std::vector<int32_t>* arrays[kPartCount] = {&mIntactWireIds, &mBrokenWireIds, &mWireCaseIds, &mSparksIds};
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    // The narrow name once per object (each reading of it checks it against the wide name), and
    // its wide form only for a part's object.
    const BLString& narrow = object->GetName();
    for (int32_t part = 0; part < kPartCount; ++part) {
      const char* prefix = kPartPrefixes[part];
      if (!PowerStartsWithNoCase(narrow, prefix)) continue;
      const BLWString name = narrow.ToWide();
      int32_t number = 0;
      // A name without a readable number counts as 0, which lies outside every valid range and so
      // is turned away below.
      if (!fpevents::ReadNameNumber(name, static_cast<int32_t>(std::strlen(prefix)), number)) number = 0;
      // An intact wire numbered outside 1 to mCountAreas ends the whole scan, not just this
      // object: slots not filled by then keep -1, and the list of missing parts is not logged.
      // Other parts with such a number are merely skipped.
      if (part == kIntactWire && (number < 1 || number > mCountAreas)) {
        BLConsoleLogPrintf("EFPBrokenPowerline: Init: Error number of areas is too small");
        return;
      }
      if (!fpevents::IsSlotNumber(mTypeName, name, number, 1, mCountAreas)) break;
      (*arrays[part])[static_cast<size_t>(number - 1)] = object->GetId();
      // Intact wire and junction box stay visible; these two show only while the line is broken.
      if (part == kBrokenWire || part == kSparks) object->Hide();
      // The sparks' effect runs from the map's start: it stays off until the line breaks.
      if (part == kSparks && PowerHasEffects(*object)) object->StopEffects();
      break;
    }
  }
  for (size_t site = 0; site < sites; ++site) {
    for (int32_t part = 0; part < kPartCount; ++part) {
      // A gap is only logged, numbered from 1 as in the object names. What it means is decided in
      // Trigger: no box or broken wire, no event at that site; no sparks, an event without them.
      if ((*arrays[part])[site] == -1)
        BLConsoleLogPrintf("EFPBrokenPowerline: Object '%s%02d' missing", kPartPrefixes[part],
                           static_cast<int>(site + 1));
    }
  }
}

// The event can only come up in a storm or thunderstorm; any other weather, or none known, gives a
// frequency of 0. The time zone plays no part.
float EFPBrokenPowerLine::GetAverageFrequency() const {
  const EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr || weather->GetCurrentState() == nullptr) return 0.0f;
  const BLWString state = weather->GetCurrentStateName();
  const bool storm = BLWideCompareNoCase(state.GetText(), u"storm") == 0 ||
                     BLWideCompareNoCase(state.GetText(), u"thunderstorm") == 0;
  return storm ? mAverageFrequency : 0.0f;
}

bool EFPBrokenPowerLine::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mInjureRadius = fpevents::MetersToUnits(kDefaultInjureMetres);
    mCountAreas = 1;
  }
  // The parameter is in metres and the field in map units. The detour through a local keeps the
  // earlier radius when the read fails, instead of converting it a second time.
  float metres = 0.0f;
  const bool radius = ReadFloatParameter(element, "InjureRadius", metres);
  if (radius) mInjureRadius = fpevents::MetersToUnits(metres);
  const bool areas = ReadIntParameter(element, "CountAreas", mCountAreas);
  return common && radius && areas;
}

int32_t EFPBrokenPowerLine::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreBrokenPowerLine); }

// Picks a random site whose broken wire exists and whose place is out of the player's view, so
// that the wires are not swapped before his eyes; -1 when no site qualifies.
int32_t EFPBrokenPowerLine::DrawSite() const {
  EScene* scene = EScene::Get();
  // A loaded record brings its area count and its lists separately, so the smaller of the two
  // bounds the indices.
  const int32_t sites = std::min(mCountAreas, static_cast<int32_t>(mBrokenWireIds.size()));
  if (scene == nullptr || sites <= 0) return -1;
  std::vector<int32_t> order(static_cast<size_t>(sites));
  for (int32_t i = 0; i < sites; ++i) order[static_cast<size_t>(i)] = i;
  // Shuffles the sites from the back: with three, index 2 swaps with one of 0 to 2, then index 1
  // with one of 0 to 1. Going through the shuffled order tries each site at most once.
  for (int32_t i = sites - 1; i > 0; --i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(BLRand15() % (i + 1))]);
  for (int32_t site : order) {
    const EGenericObject* broken = scene->FindGenericObject(mBrokenWireIds[static_cast<size_t>(site)]);
    if (broken == nullptr) continue;
    // Until the line breaks the broken wire is hidden, parked off the map: its place is where
    // it will show.
    const eng::Vec4 place = broken->IsHidden() ? broken->mHiddenPosition : PowerPlace(*broken);
    if (!EDestructionMarker::IsPositionInView(eng::Vec4{place.x, place.y, place.z, 1.0f})) return site;
  }
  return -1;
}

// All refusals come before the first change to the map, so an answer of 0 leaves wires, box and
// fields as they were.
int32_t EFPBrokenPowerLine::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || mActive || scene == nullptr || controller == nullptr || mCountAreas <= 0) return 0;
  const int32_t site = DrawSite();
  if (site < 0) return 0;
  // Without its junction box the line could never be repaired: nothing changes.
  EGenericObject* box = scene->FindGenericObject(GetSiteObject(kWireCase, site));
  if (box == nullptr) return 0;
  mCurrentArea = site;
  const int32_t intact = GetSiteObject(kIntactWire, site), broken = GetSiteObject(kBrokenWire, site),
                sparksId = GetSiteObject(kSparks, site);
  PowerShow(*scene, intact, false);
  PowerShow(*scene, broken, true);
  EGenericObject* sparks = scene->FindGenericObject(sparksId);
  if (sparks != nullptr) {
    sparks->Show();
    if (PowerHasEffects(*sparks)) sparks->StartEffects();
  }
  // Makes the junction box usable; the observer takes the flag away again once the box has been
  // used.
  box->SetFlag(OF_USABLE);
  place = PowerPlace(sparks != nullptr ? *sparks : *box);
  mRepaired = false;
  // A number the event already holds is kept, so persons and observers marked with it still belong
  // to the event.
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  controller->AddObserver(new EFPObserverBrokenPowerLine(intact, broken, box->GetId(), sparksId, mEventId, mInjureRadius));
  MarkActive();
  return 2;
}

// A death is tested first, so it loses the event even if the line is already repaired. After the
// repair the event stays open until its injured are dealt with.
void EFPBrokenPowerLine::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
  } else if (mRepaired && controller->CountInjuredPersons(mEventId) == 0) {
    Finish(true, true);
  }
}

// Power-line observer

EFPObserverBrokenPowerLine::EFPObserverBrokenPowerLine(int32_t intactId, int32_t brokenId, int32_t switchId,
                                                       int32_t sparksId, int32_t eventId, float radius)
    : EFreeplayObserver(kType, 0),
      mIntactId(intactId),
      mBrokenId(brokenId),
      mSwitchId(switchId),
      mSparksId(sparksId),
      mEventId(eventId),
      mRadius(radius) {
  // Play scripts create this observer without the event's Trigger, so the effects are started here
  // too. Without a sparks object there is neither effect nor sound, and no one gets struck either.
  EScene* scene = EScene::Get();
  EGenericObject* sparks = scene != nullptr && sparksId >= 0 ? scene->FindGenericObject(sparksId) : nullptr;
  if (sparks == nullptr) return;
  if (PowerHasEffects(*sparks)) sparks->StartEffects();
  mSoundHandle = Game::PlaySample3D(kSparksSound, PowerPlace(*sparks), false);
}

EFPObserverBrokenPowerLine::~EFPObserverBrokenPowerLine() = default;

bool EFPObserverBrokenPowerLine::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kTechObserverRecordVersion) {
    // The older layout watched the switch and had no field of its own for it.
    archive.WriteInt32(mIntactId);
    archive.WriteInt32(mBrokenId);
    archive.WriteInt32(mSparksId);
    archive.WriteInt32(mEventId);
    archive.WriteFloat(mRadius);
    archive.WriteFloat(mShockTimer);
    archive.WriteBool(mDone);
    return !archive.HasFailed();
  }
  // The present layout puts mDone first and the timer before the radius; the older one above has
  // radius, timer, then mDone. SerializeFrom keeps the two orders apart by the same version test.
  archive.WriteBool(mDone);
  for (int32_t id : {mIntactId, mBrokenId, mSwitchId, mSparksId, mEventId}) archive.WriteInt32(id);
  archive.WriteFloat(mShockTimer);
  archive.WriteFloat(mRadius);
  return !archive.HasFailed();
}

bool EFPObserverBrokenPowerLine::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kTechObserverRecordVersion) {
    // The older layout: the watched object was the switch.
    mSwitchId = mWatchedId;
    mWatchedId = 0;
    archive.ReadInt32(mIntactId);
    archive.ReadInt32(mBrokenId);
    archive.ReadInt32(mSparksId);
    archive.ReadInt32(mEventId);
    if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&mRadius, &mShockTimer})) return false;
    archive.ReadBool(mDone);
    return !archive.HasFailed();
  }
  archive.ReadBool(mDone);
  archive.ReadInt32(mIntactId);
  archive.ReadInt32(mBrokenId);
  archive.ReadInt32(mSwitchId);
  archive.ReadInt32(mSparksId);
  archive.ReadInt32(mEventId);
  if (archive.HasFailed()) return false;
  return fpevents::ReadFiniteFloats(archive, {&mShockTimer, &mRadius});
}

// Injures everybody near the sparks who can be hit and marks them with the event's number. It runs
// about once a second, and as injured persons are skipped, nobody is struck again while still
// hurt.
void EFPObserverBrokenPowerLine::StrikeNearby() {
  EScene* scene = EScene::Get();
  EGenericObject* sparks = scene != nullptr && mSparksId >= 0 ? scene->FindGenericObject(mSparksId) : nullptr;
  if (sparks == nullptr) return;
  EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->FindEventByNumber(mEventId) : nullptr;
  const eng::Vec3 raised{sparks->mPosition.x, sparks->mPosition.y, sparks->mPosition.z + 150.0f};
  // The point is lifted by 150 before it is snapped to the ground, and serves only the rough
  // square test below; the exact distance is measured from the sparks themselves.
  const eng::Vec3 centre = GetSceneRouteFinder().SnapPointToGround(raised);
  std::vector<EPerson*> struck;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    // Engineers are spared, so they can walk up to the box and repair the line under the sparks.
    if (person == nullptr || person->GetInjuryState() > 0 || person->IsEngineer()) continue;
    if (person->GetVehicleId() != -1 || person->IsInContainer()) continue;
    const float dx = person->mPosition.x - centre.x, dy = person->mPosition.y - centre.y;
    if (dx < -mRadius || dx > mRadius || dy < -mRadius || dy > mRadius) continue;
    // Without a running event, as in a play script, there is no placement area to test and
    // everyone in range counts.
    if (event != nullptr && !event->IsValidPosition(PowerPlace(*person), false)) continue;
    const float sx = person->mPosition.x - sparks->mPosition.x, sy = person->mPosition.y - sparks->mPosition.y,
                sz = person->mPosition.z - sparks->mPosition.z;
    // Height counts in full: with a radius of 300, a person 200 away on the ground and 250 below
    // the sparks gives 40000 + 62500 = 102500, more than 90000, and is not struck. A person
    // exactly at the radius is spared as well.
    if (sx * sx + sy * sy + sz * sz >= mRadius * mRadius) continue;
    struck.push_back(person);
  }
  // Injuring waits until the walk over the scene's persons is finished, so whatever it sets off
  // cannot disturb the list being walked.
  for (EPerson* person : struck) {
    person->Injure(0, true, -1);
    // This mark is how the event's Update finds its injured and dead; without it a victim would
    // count for neither outcome.
    person->mEventType = mEventId;
  }
}

int32_t EFPObserverBrokenPowerLine::Update() {
  if (mDone) return 1;
  mShockTimer += PowerTick();
  if (mShockTimer >= 1.0f) {
    // Starts again from 0 and drops the excess: with ticks of 0.3 seconds the strikes come every
    // 1.2 seconds. The first one comes no sooner than a second after the observer was made.
    mShockTimer = 0.0f;
    StrikeNearby();
  }
  return 0;
}

int32_t EFPObserverBrokenPowerLine::OnActionStart(const char* className, EActionInfo* info) {
  // Lets the use of the junction box last kRepairSeconds, while any other object keeps its usual
  // time.
  PowerSetUseDuration(className, info, mSwitchId, kRepairSeconds);
  return 0;
}

// The repair itself: only the completed use of the switch counts, and mDone lets it happen once.
// It reverses what Trigger did to the map.
void EFPObserverBrokenPowerLine::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  EScene* scene = EScene::Get();
  if (mDone || scene == nullptr || object == nullptr || mSwitchId <= 0 || object->GetId() != mSwitchId) return;
  EFreeplay* controller = EFreeplay::Running();
  // The event may be missing, as in a play script; the wires are then swapped back all the same.
  if (auto* line = dynamic_cast<EFPBrokenPowerLine*>(
          controller != nullptr ? controller->GetEventRef(fpevents::kRefBrokenPowerLine) : nullptr))
    line->SetRepaired();
  PowerShow(*scene, mBrokenId, false);
  PowerShow(*scene, mIntactId, true);
  if (EGenericObject* sparks = mSparksId >= 0 ? scene->FindGenericObject(mSparksId) : nullptr) {
    if (PowerHasEffects(*sparks)) sparks->StopEffects();
    sparks->Hide();
  }
  // A handle below 0 means no sound was started; it is set back to -1 so that the sample is not
  // stopped twice.
  if (mSoundHandle >= 0) Game::StopSample(mSoundHandle);
  mSoundHandle = -1;
  object->ClearFlag(OF_USABLE);
  // Ends the strikes: from the next tick Update answers 1 and no longer counts.
  mDone = true;
}

// The group's maker

namespace fpevents {

void RegisterPowerObservers() {
  RegisterTrafficObservers();
  RegisterFreeplayObserverCreator(EFPObserverBrokenPowerLine::kType, &PowerMakeLineObserver);
  // Play scripts: "observer EFPObserverBrokenPowerLine INTACT BROKEN SWITCH CABLE EVENT RADIUS".
  RegisterFreeplayPlayObserver(
      "EFPObserverBrokenPowerLine", EFPObserverBrokenPowerLine::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        float radius = 0.0f;
        // Checks the number of arguments before touching args[5]; the shorter test has to stay on
        // the left.
        if (args.size() != 6 || !ParsePlayRadius(args[5], radius)) {
          error = "EFPObserverBrokenPowerLine takes the intact and broken lines, switch, cable, event number and radius";
          return nullptr;
        }
        int32_t ids[5] = {};
        for (size_t i = 0; i < 5; ++i) {
          ids[i] = FreeplayPlayObjectId(args[i], error);
          // Failure is recognised by the text alone, as no identifier value is reserved for it
          // here; the caller therefore has to pass an empty error in.
          if (!error.empty()) return nullptr;
        }
        return new EFPObserverBrokenPowerLine(ids[0], ids[1], ids[2], ids[3], ids[4], radius);
      });
}

// The names must match exactly, case included; a null or foreign name gives null rather than a
// default kind.
std::unique_ptr<EFreeplayEvent> MakePowerKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPBlackout") == 0) return std::make_unique<EFPBlackout>();
  if (std::strcmp(typeName, "EFPBrokenPowerLine") == 0) return std::make_unique<EFPBrokenPowerLine>();
  return nullptr;
}

}  // namespace fpevents
