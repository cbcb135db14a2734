/*
 * Runs six freeplay kinds: the earthquake, three suicides, the missing person and the homicide.
 * Trigger draws the participants from the scene, keeps them by identifier and gives the controller
 * an observer; it answers 0 when nothing started, 1 after a hidden start and 2 for a start to be
 * reported at once. Update judges the event once it is active and clears the identifiers at the
 * end, which lets Trigger start again. A missing person found dead is handed to the homicide,
 * which gets its victim that way. Settings come from XML, and running state goes through versioned
 * records whose readers must match their writers field by field.
 */
#include "game/freeplay/events/danger_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action_list.h"
#include "game/actions/anim_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/commands/person_handle.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/street_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/missions/game_camera.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"

namespace fpevents {

// The window suicide draws one entry by random number modulo kWindowPersonPrototypeCount and joins
// it to kWindowPersonFolder, so the spelling here is part of the prototype lookup. The count and
// the list must change together: a count above the number of names would leave null entries at the
// end, and a draw could hit one of them.
const char* const kWindowPersonPrototypes[kWindowPersonPrototypeCount] = {
    "civildocker01.zqp",       "civilman01.zqp",         "civiliman01_red.zqp",     "civiliman01_white.zqp",
    "civiliman01_white2.zqp",  "civiliman02_blue.zqp",   "civiliman02_silver.zqp",  "civiliman03_green.zqp",
    "civiliman03_grey.zqp",    "civiliman03_red.zqp",    "civiliman04.zqp",         "civilwoman03_blue.zqp",
    "civilwoman03_grey.zqp",   "civilwoman03_red.zqp",   "civilwoman03_white.zqp",  "civilwoman06_red.zqp",
    "civilwoman06_yellow.zqp", "civilworker01.zqp",      "streetracer02.zqp",       "streetracer03.zqp",
    "civilminister01.zqp",     "civilwoman02_red.zqp",
};

// The comparison is exact, including upper and lower case. The caller owns the new event; a null
// or unknown name gives null, so the result must be tested.
std::unique_ptr<EFreeplayEvent> MakeDangerKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPEarthquake") == 0) return std::make_unique<EFPEarthquake>();
  if (std::strcmp(typeName, "EFPEventSuicideDrowning") == 0) return std::make_unique<EFPEventSuicideDrowning>();
  if (std::strcmp(typeName, "EFPEventSuicideTrack") == 0) return std::make_unique<EFPEventSuicideTrack>();
  if (std::strcmp(typeName, "EFPEventSuicideWindow") == 0) return std::make_unique<EFPEventSuicideWindow>();
  if (std::strcmp(typeName, "EFPMissingPerson") == 0) return std::make_unique<EFPMissingPerson>();
  if (std::strcmp(typeName, "EFPHomicide") == 0) return std::make_unique<EFPHomicide>();
  return nullptr;
}

}  // namespace fpevents

namespace {

EScene* DangerScene() { return EScene::Get(); }

// Whether another person carries this one.
bool DangerIsCarried(const EScene& scene, const EGenericObject& person) {
  // There is no link from the carried person to its carrier, as used here, so the whole person
  // registry is walked and each carrier's identifier compared. The cost grows with the number of
  // persons, which is why DangerIsFreeCivilian asks this only after its cheaper tests.
  const int32_t id = person.GetId();
  for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
    const auto* carrier = static_cast<const EGenericObject*>(node->mValue);
    if (carrier != nullptr && carrier != &person && carrier->GetCarriedPersonID() == id) return true;
  }
  return false;
}

// The free civilian of the suicide kinds: unhurt, not the local player's, civilian role, in no
// enterable house, in no vehicle or container, not linked or carried, in the placement area.
bool DangerIsFreeCivilian(const EFreeplayEvent& event, const EScene& scene, const Actor& actor) {
  // The kind must be tested before the cast: the track suicide passes in the registry of generic
  // objects, which may hold other things than persons.
  if (actor.GetKind() != AK_PERSON) return false;
  const auto& person = static_cast<const EPerson&>(actor);
  if (person.GetInjuryState() > 0 || person.IsLocalPlayerUnit() || person.GetRoleType() != PRT_CIVILIAN) return false;
  if (EGenericObject::IsObjectHidden(person)) return false;
  if (person.GetOpenHouse() != nullptr || person.GetVehicleId() != -1 || person.IsInContainer() || person.IsLinked())
    return false;
  if (DangerIsCarried(scene, person)) return false;
  const eng::Vec3& p = person.mPosition;
  return event.IsValidPosition(eng::Vec4{p.x, p.y, p.z, 1.0f}, false);
}

eng::Vec4 DangerPlace(const eng::Vec3& p) { return eng::Vec4{p.x, p.y, p.z, 1.0f}; }

// Where an object stands on the map: a hidden one is parked far outside in a game and keeps its
// place in its hidden position.
eng::Vec3 DangerMapPosition(const EGenericObject& object) {
  if (!EGenericObject::IsObjectHidden(object)) return object.mPosition;
  return eng::Vec3{object.mHiddenPosition.x, object.mHiddenPosition.y, object.mHiddenPosition.z};
}

// Starts the countdown of a dead body, or answers whether it ran out (exactly 0.0).
bool DangerCountdownOver(EFreeplayEvent& event) {
  // A negative countdown means "not started". The first call sets the full time and answers false;
  // later calls answer true only at exactly 0.0. Nothing here lowers the value, so a caller that
  // wants a new full period for the next body has to put it back to a negative number, as the
  // earthquake does.
  if (event.GetCountdown() < 0.0f) {
    event.SetCountdown(fpevents::DeadBodyCountdown());
    return false;
  }
  return event.GetCountdown() == 0.0f;
}

// Reads a list of identifiers written as a count and the values; bounded by the bytes left.
bool DangerReadIds(BLArchive& archive, std::vector<int32_t>& ids) {
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  // Each identifier takes 4 bytes, so a count that the rest of the archive cannot hold is refused
  // before memory is reserved for it. The product is formed in 64 bits: a count of 1073741824
  // gives 4294967296, which would wrap to 0 in 32 bits and pass the test.
  if (static_cast<int64_t>(count) * 4 > archive.GetBytesLeft()) {
    archive.SetFailed();
    return false;
  }
  ids.clear();
  ids.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = -1;
    archive.ReadInt32(id);
    ids.push_back(id);
  }
  return !archive.HasFailed();
}

// The count goes first because DangerReadIds needs it to know how many values follow; an empty
// list is written as a lone 0.
void DangerWriteIds(BLArchive& archive, const std::vector<int32_t>& ids) {
  archive.WriteUInt32(static_cast<uint32_t>(ids.size()));
  for (const int32_t id : ids) archive.WriteInt32(id);
}

// Drops identifiers that no longer resolve in the registry.
void DangerKeepResolved(std::vector<int32_t>& ids, const ActorRegistry& registry) {
  // The survivors are gathered in a second list and swapped in, which keeps their order and avoids
  // erasing while iterating.
  std::vector<int32_t> kept;
  for (const int32_t id : ids) {
    if (registry.Find(id) != nullptr) kept.push_back(id);
  }
  ids.swap(kept);
}

// NaN and infinity are refused, and the archive is marked as failed so that callers further up see
// the error as well. A NaN in a setting would make later comparisons with it false.
bool DangerFinite(float value, BLArchive& archive) {
  if (std::isfinite(value)) return true;
  archive.SetFailed();
  return false;
}

// The middle of a zone's outline (virtual objects keep their place in their outline).
eng::Vec4 DangerSpotCentre(const Actor& spot) {
  // An outline without points has no middle to compute, so the actor's own centre stands in for
  // it.
  const Polygon* outline = spot.GetPolygon();
  if (outline == nullptr || outline->GetPointCount() == 0) return spot.GetCenter();
  const eng::Vec3 centre = outline->GetCenter();
  return eng::Vec4{centre.x, centre.y, centre.z, 1.0f};
}

// Compares without regard to case and stops at the end of the prefix, so "Missing01" starts with
// "missing". A name shorter than the prefix fails at its terminating zero, before the loop could
// read past it. An empty prefix matches every name.
bool DangerNameStartsWith(const Actor& actor, const char* prefix) {
  const char* name = actor.GetName().GetText();
  for (; *prefix != 0; ++prefix, ++name) {
    if (*name == 0 || BLAnsiToLower(*name) != BLAnsiToLower(*prefix)) return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Earthquake

EFPEarthquake::EFPEarthquake() : EFreeplayEvent("EFPEarthquake") { mTextId = u"ID_FREEPLAY_EVENT_EARTHQUAKE"; }

// For an archive older than kKindRecordsVersion only the base record is written, and that counts
// as success. The reader leaves at the same point, so both sides agree on where the next record
// begins. The other kinds follow the same rule.
bool EFPEarthquake::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;  // as the reader
  archive.WriteFloat(mAverageNumberOfBurningHouses);
  archive.WriteFloat(mAverageNumberOfInjuredPersons);
  archive.WriteFloat(mCameraShakeDuration);
  archive.WriteFloat(mCameraShakeStrength);
  return !archive.HasFailed();
}

bool EFPEarthquake::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The four values are read in the order of writing and checked together before the first member
  // changes. A short archive or a value that is not finite therefore leaves these settings as they
  // were, although the base part has been read by then.
  float values[4] = {};
  for (float& value : values) archive.ReadFloat(value);
  if (archive.HasFailed()) return false;
  for (const float value : values) {
    if (!DangerFinite(value, archive)) return false;
  }
  mAverageNumberOfBurningHouses = values[0];
  mAverageNumberOfInjuredPersons = values[1];
  mCameraShakeDuration = values[2];
  mCameraShakeStrength = values[3];
  return true;
}

int32_t EFPEarthquake::DrawAroundAverage(float average) {
  // With a 15-bit draw the fraction runs from 0 up to, but not including, 1, so the result lies
  // between 0.75 and 1.25 times the average and is then cut to a whole number. Example: an average
  // of 8 gives 6 + 4 × draw, hence 6 to 9; an average of 3 gives 2.25 + 1.5 × draw, hence 2 or 3.
  const float draw = static_cast<float>(BLRand15()) / 32768.0f;
  return static_cast<int32_t>(average * 0.75f + average * 0.5f * draw);
}

int32_t EFPEarthquake::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  // The sound is optional; without a sound system the quake goes on silently.
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(kSound, false);
  EFreeplay* controller = EFreeplay::Running();
  if (controller != nullptr) {
    // The mission's game camera shakes here and tells the peers.
    if (GameCamera* camera = controller->GetCameraController())
      camera->Shake(mCameraShakeDuration, mCameraShakeStrength, false);
    // A number is taken only when the event has none yet, so an existing one is kept. Update uses
    // this number to ask the controller for the dead, the injured and the fires of the quake.
    if (mEventId < 0) mEventId = controller->TakeEventNumber();
  }
  const int32_t houses = DrawAroundAverage(mAverageNumberOfBurningHouses);
  const int32_t persons = DrawAroundAverage(mAverageNumberOfInjuredPersons);
  // The quake has no single object as its place, so the middle of the placement area is reported.
  // An area from 100 to 300 on one axis gives 200 there.
  const eng::Vec4 centre{(mAreaMin.x + mAreaMax.x) * 0.5f, (mAreaMin.y + mAreaMax.y) * 0.5f,
                         (mAreaMin.z + mAreaMax.z) * 0.5f, 1.0f};
  place = centre;
  if (controller != nullptr)
    controller->AddObserver(
        new EFPObserverEarthquake(mCameraShakeDuration, houses, persons, eng::Vec3{centre.x, centre.y, centre.z}));
  // The start is hidden, and Update does nothing until mActive is set.
  MarkHiddenStart();
  return 1;
}

bool EFPEarthquake::LoadParameters(const BLXmlElement& element, bool reset) {
  bool ok = EFreeplayEvent::LoadParameters(element, reset);
  // The defaults go in before the reads, so a value from the element can still replace them.
  // Without a reset the present values are the starting point.
  if (reset) {
    mAverageNumberOfBurningHouses = 3.0f;
    mAverageNumberOfInjuredPersons = 8.0f;
    mCameraShakeDuration = 5.0f;
    mCameraShakeStrength = 20.0f;
  }
  // The read stands to the left of "&& ok" on purpose: with the operands swapped, one failed read
  // would short-circuit the later ones and leave their settings unread.
  ok = ReadFloatParameter(element, "AverageNumberOfBurningHouses", mAverageNumberOfBurningHouses) && ok;
  ok = ReadFloatParameter(element, "AverageNumberOfInjuredPersons", mAverageNumberOfInjuredPersons) && ok;
  ok = ReadFloatParameter(element, "CameraShakeDuration", mCameraShakeDuration) && ok;
  ok = ReadFloatParameter(element, "CameraShakeStrength", mCameraShakeStrength) && ok;
  return ok;
}

int32_t EFPEarthquake::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreEarthquake); }

void EFPEarthquake::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  // While the quake has dead persons the countdown runs, and the event is lost when it ends. Once
  // they are gone the countdown returns to -1, so a later death gets the full time again.
  if (controller->CountDeadPersons(mEventId) > 0) {
    if (DangerCountdownOver(*this)) Finish(false, true);
  } else {
    mCountdown = -1.0f;
  }
  // The countdown branch may just have finished the event; without this test it could be finished
  // a second time below.
  if (!mActive) return;
  // The verdict on the fires waits until nothing of the event burns. Only then can the event fail
  // for its fires, and only with those fires judged successful and nobody left injured is it
  // solved.
  if (controller->CountBurningObjects(mEventId) > 0) return;
  if (!controller->IsFireEventSuccessful(mEventId)) {
    Finish(false, true);
    return;
  }
  if (controller->CountInjuredPersons(mEventId) == 0) Finish(true, true);
}

// ---------------------------------------------------------------------------------------------
// Drowning suicide

EFPEventSuicideDrowning::EFPEventSuicideDrowning() : EFreeplayEvent("EFPEventSuicideDrowning") {
  mTextId = u"ID_FREEPLAY_EVENT_SUICIDE";
}

bool EFPEventSuicideDrowning::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;  // as the reader
  archive.WriteInt32(mPersonId);
  archive.WriteFloat(mMaxDistance);
  return !archive.HasFailed();
}

// Both values pass through locals, so a failed or non-finite read leaves the person and the
// distance unchanged.
bool EFPEventSuicideDrowning::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t person = -1;
  float distance = 0.0f;
  archive.ReadInt32(person);
  archive.ReadFloat(distance);
  if (archive.HasFailed() || !DangerFinite(distance, archive)) return false;
  mPersonId = person;
  mMaxDistance = distance;
  return true;
}

// Trigger refuses to start while mPersonId is above 0, so an identifier left from an earlier game
// would block the kind.
void EFPEventSuicideDrowning::Init() {
  EFreeplayEvent::Init();
  mPersonId = -1;
}

int32_t EFPEventSuicideDrowning::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  if (mPersonId > 0) return 0;
  EScene* scene = DangerScene();
  if (scene == nullptr) return 0;
  // One civilian is chosen first and only then measured against the path. When this one stands too
  // far away the call gives up with 0 and tries no other, so a start can fail although a better
  // placed civilian exists. By then the place has been written, and callers should use it only
  // after a result other than 0.
  Actor* chosen = fpevents::ChooseInRegistry(
      scene->mPersons, [&](const Actor& actor) { return DangerIsFreeCivilian(*this, *scene, actor); });
  if (chosen == nullptr) return 0;
  auto* person = static_cast<EPerson*>(chosen);
  place = DangerPlace(person->mPosition);
  EPath* path = fpevents::FindNearestPathByPrefix("drowning", person->mPosition);
  // The distance is taken to the path's centre line and compared in map units; LoadParameters has
  // converted the limit from metres. A person exactly at the limit is still accepted.
  if (path == nullptr || path->GetDistance(person->mPosition, EPath::kCentreLine) > mMaxDistance) return 0;
  person->SetPath(path, true, 0.0f, false);
  if (EFreeplay* controller = EFreeplay::Running())
    controller->AddObserver(new EFPObserverSuicideDrowning(person->GetId()));
  mPersonId = person->GetId();
  MarkHiddenStart();
  return 1;
}

bool EFPEventSuicideDrowning::LoadParameters(const BLXmlElement& element, bool reset) {
  bool ok = EFreeplayEvent::LoadParameters(element, reset);
  float metres = 0.0f;
  // The value is read into a local because it is in metres. A false answer returns before the
  // conversion, so mMaxDistance keeps its old value.
  if (!ReadFloatParameter(element, "MaxDistance", metres)) return false;
  mMaxDistance = fpevents::MetersToUnits(metres);
  return ok;
}

int32_t EFPEventSuicideDrowning::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSuicideDrowning); }

// A hidden start given up: the person leaves the path to the water and the observer goes.
void EFPEventSuicideDrowning::ReleaseHiddenStart() {
  // The person may be gone by now, and the cast then gives null and is skipped. The observer is
  // removed by its type, and the cleared identifier lets Trigger choose someone again.
  if (EScene* scene = DangerScene()) {
    if (auto* person = dynamic_cast<EPerson*>(scene->FindPerson(mPersonId))) person->SetPath(nullptr, false, 0.0f, true);
  }
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(EFPObserverSuicideDrowning::kType);
  mPersonId = -1;
}

void EFPEventSuicideDrowning::Update() {
  if (!mActive || mPersonId < 1) return;
  const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mPersonId);
  // The person is forgotten only when the verdict is final; in other states the same person is
  // checked again at the next update.
  if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) mPersonId = -1;
}

// ---------------------------------------------------------------------------------------------
// Suicide on the track

EFPEventSuicideTrack::EFPEventSuicideTrack() : EFreeplayEvent("EFPEventSuicideTrack") {
  mTextId = u"ID_FREEPLAY_EVENT_SUICIDE_TRACK";
}

bool EFPEventSuicideTrack::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;  // as the reader
  archive.WriteInt32(mVictimId);
  archive.WriteFloat(mChanceChangeMind);
  archive.WriteFloat(mMaxDistance);
  return !archive.HasFailed();
}

// The order is victim, chance, distance. The members change only after the complete record has
// been read and both floats are finite.
bool EFPEventSuicideTrack::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t victim = -1;
  float chance = 0.0f, distance = 0.0f;
  archive.ReadInt32(victim);
  archive.ReadFloat(chance);
  archive.ReadFloat(distance);
  if (archive.HasFailed() || !DangerFinite(chance, archive) || !DangerFinite(distance, archive)) return false;
  mVictimId = victim;
  mChanceChangeMind = chance;
  mMaxDistance = distance;
  return true;
}

int32_t EFPEventSuicideTrack::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  if (mVictimId > 0) return 0;
  EScene* scene = DangerScene();
  if (scene == nullptr) return 0;
  // Unlike the drowning, this draws from the generic objects, so DangerIsFreeCivilian has to sort
  // out what is not a person.
  Actor* chosen = fpevents::ChooseInRegistry(scene->mGenericObjects, [&](const Actor& actor) {
    return DangerIsFreeCivilian(*this, *scene, actor);
  });
  if (chosen == nullptr) return 0;
  auto* person = static_cast<EPerson*>(chosen);
  place = DangerPlace(person->mPosition);
  // The track path must lie within "MaxDistance" (the shipped 1 m gives the 50 units).
  EPath* path = fpevents::FindNearestPathByPrefix("path_suicide_track", person->mPosition);
  if (path == nullptr || path->GetDistance(person->mPosition, EPath::kCentreLine) > mMaxDistance) return 0;
  person->SetPath(path, true, 0.0f, false);
  if (EFreeplay* controller = EFreeplay::Running())
    controller->AddObserver(new EFPObserverSuicideTrack(person->GetId()));
  mVictimId = person->GetId();
  // A negative value means that the way back has not begun. A rest from an earlier event would
  // shorten the time of this victim.
  mWalkBackLeft = -1.0f;
  MarkHiddenStart();
  return 1;
}

bool EFPEventSuicideTrack::LoadParameters(const BLXmlElement& element, bool reset) {
  float metres = 0.0f;
  // This read comes before the base class's load, so a false answer leaves the base settings
  // unread as well. The drowning kind does it the other way round.
  if (!ReadFloatParameter(element, "MaxDistance", metres)) return false;
  mMaxDistance = fpevents::MetersToUnits(metres);
  bool ok = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) mChanceChangeMind = 25.0f;
  ok = ReadFloatParameter(element, "ChanceChangeMind", mChanceChangeMind) && ok;
  return ok;
}

int32_t EFPEventSuicideTrack::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSuicideTrack); }

// A hidden start given up: the person leaves the path to the rails and the observer goes.
void EFPEventSuicideTrack::ReleaseHiddenStart() {
  if (EScene* scene = DangerScene()) {
    if (auto* person = dynamic_cast<EPerson*>(scene->FindPerson(mVictimId))) person->SetPath(nullptr, false, 0.0f, true);
  }
  if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverOfType(EFPObserverSuicideTrack::kType);
  mVictimId = -1;
}

void EFPEventSuicideTrack::Update() {
  if (!mActive || mVictimId < 1) return;
  // A person that gave up walks the track path back and then leaves the map (the event is
  // solved once it is gone): at the end of its way back, or when the way back takes longer than
  // it should (something stands in it), instead of standing or walking there for ever.
  if (EPerson* person = fpevents::FindPersonById(mVictimId)) {
    const PersonRoleInfo* role = person->GetRole();
    // These conditions pick out the person that gave up: a civilian again, marked as escaping,
    // uninjured, not linked and in no vehicle. The last one makes the removal a single step: once
    // EActionDeleteOwner is queued, later updates leave the action list alone instead of clearing
    // and refilling it.
    if (person->GetRoleType() == PRT_CIVILIAN && role != nullptr && role->IsEscaping() &&
        person->GetInjuryState() <= 0 && !person->IsLinked() && person->GetVehicleId() == -1 &&
        !person->HasAction("EActionDeleteOwner")) {
      const bool walkedBack = person->mPath == nullptr && !person->HasActions();
      // The event's countdown is the dead body's (it halves the points): the way back has its own.
      if (mWalkBackLeft < 0.0f) mWalkBackLeft = kWalkBackSeconds;
      // The time left is held at 0 because a negative value would mean "not started" and fill it
      // up again. With 0.02 s left and a tick of 0.05 s the result is 0, not -0.03, and the person
      // is sent off in this update.
      mWalkBackLeft = std::max(mWalkBackLeft - GetSceneGameSession().GetTickLength(), 0.0f);
      if (walkedBack || mWalkBackLeft <= 0.0f) {
        // The old actions are cleared first, so the appended removal does not wait behind a walk
        // that may be blocked. Leaving the path keeps it from guiding the person any further.
        person->ClearActions();
        person->SetPath(nullptr, false, 0.0f, false);
        person->PushAction<EActionDeleteOwner>(APM_APPEND);
      }
    }
  }
  // The tracking runs in the same update, also for a person just told to leave: the event ends
  // through this check and not through the removal above.
  const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mVictimId);
  if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) mVictimId = -1;
}

// ---------------------------------------------------------------------------------------------
// Suicide at the window

EFPEventSuicideWindow::EFPEventSuicideWindow() : EFreeplayEvent("EFPEventSuicideWindow") {
  mTextId = u"ID_FREEPLAY_EVENT_SUICIDE_WINDOW";
}

bool EFPEventSuicideWindow::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;  // as the reader
  archive.WriteInt32(mVictimId);
  archive.WriteFloat(mChanceChangeMind);
  archive.WriteFloat(mWaitingTime);
  archive.WriteFloat(mWaitingTimeIncrease);
  return !archive.HasFailed();
}

// The victim comes first, then the chance, the waiting time and its increase. The array only
// shortens the reading and checking; its positions must follow the order in SerializeTo.
bool EFPEventSuicideWindow::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t victim = -1;
  float values[3] = {};
  archive.ReadInt32(victim);
  for (float& value : values) archive.ReadFloat(value);
  if (archive.HasFailed()) return false;
  for (const float value : values) {
    if (!DangerFinite(value, archive)) return false;
  }
  mVictimId = victim;
  mChanceChangeMind = values[0];
  mWaitingTime = values[1];
  mWaitingTimeIncrease = values[2];
  return true;
}

void EFPEventSuicideWindow::Init() {
  EFreeplayEvent::Init();
  mTextId = u"ID_FREEPLAY_EVENT_SUICIDE_WINDOW";
  EScene* scene = DangerScene();
  if (scene == nullptr) return;
  // Markers are persons placed in the map at the windows. They are hidden both by the flag and
  // from the scene, and Trigger looks for just such hidden objects with this name, compared
  // without regard to case.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || BLAnsiCompareNoCase(object->GetName().GetText(), kMarkerName) != 0) continue;
    object->SetFlag(OF_HIDDEN);
    object->Hide();
  }
}

int32_t EFPEventSuicideWindow::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  if (mVictimId > 0) return 0;
  EScene* scene = DangerScene();
  if (scene == nullptr) return 0;
  // Only a hidden marker qualifies, so one that is on show is passed over.
  Actor* chosen = fpevents::ChooseInRegistry(scene->mGenericObjects, [](const Actor& actor) {
    if (actor.GetKind() != AK_PERSON) return false;
    const auto& marker = static_cast<const EGenericObject&>(actor);
    return EGenericObject::IsObjectHidden(marker) && BLAnsiCompareNoCase(marker.GetName().GetText(), kMarkerName) == 0;
  });
  if (chosen == nullptr) return 0;
  auto* marker = static_cast<EPerson*>(chosen);
  // From here on the marker is on show, and every way out of the function has to hide it again,
  // whether the start succeeds or not. The lambda keeps the two steps together.
  const auto hideMarker = [marker] {
    marker->SetFlag(OF_HIDDEN);
    marker->Hide();
  };
  // The marker has to be shown before its position is used: a hidden object is parked away from
  // its place on the map, so the place and the collision test would otherwise be taken from the
  // wrong spot.
  marker->ClearFlag(OF_HIDDEN);
  marker->Show();
  place = DangerPlace(marker->mPosition);
  ERouteFinder* finder = ERouteFinder::Get();
  auto* house = dynamic_cast<EOpenHouse*>(marker->GetOpenHouse());
  const bool blocked = finder != nullptr && finder->HasCollision(marker, marker->mPosition, marker->mRotation, 0, 0.0f);
  // Without a route finder the spot counts as free. The null test of the house stands before the
  // two that dereference it.
  if (blocked || house == nullptr || house->IsBurning() || house->mObjectState != 1) {
    hideMarker();
    return 0;
  }
  PrototypeManager* prototypes = PrototypeManager::Get();
  // The prototype is fetched before anything is created, so a missing file costs only the hiding
  // of the marker and a result of 0.
  const BLString file = BLString(fpevents::kWindowPersonFolder) +
                        BLString(fpevents::kWindowPersonPrototypes[BLRand15() % fpevents::kWindowPersonPrototypeCount]);
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(file.ToWide()) : nullptr;
  if (prototype == nullptr) {
    hideMarker();
    return 0;
  }
  auto* person = new EPerson(prototype);
  person->SetName(BLWString(u"person_comitts_suicide"));
  person->mPosition = marker->mPosition;
  person->mRotation = marker->mRotation;
  // At the marker's height offset, as the missing person at its template's: a person stands at
  // its height offset, and the window is upstairs.
  person->mHeightOffset = marker->mHeightOffset;
  // The transform is set once before the person enters the scene and again through the setters
  // afterwards. The house, the path name and the role follow only when the person is in the scene.
  scene->AddActor(person, false);
  person->SetPositionVector(marker->mPosition);
  person->SetRotation(marker->mRotation);
  person->SetOpenHouse(house);
  person->SetPathNameW(marker->mStandardPath);
  person->SetPath(nullptr, true, 0.0f, false);
  person->SetRole(PRT_CIVILIAN, false);
  // Hiding comes after the last use of the marker's position and rotation, since it moves the
  // marker off its place.
  hideMarker();
  // Without its house the marker fails the house test above when it is drawn again, so a window
  // serves one suicide as long as nothing gives the marker a house again.
  marker->SetOpenHouse(nullptr);
  // The clip loops by its play settings.
  person->SetAnimation(BLString(kWaveAnimation), true, false, false);
  if (EFreeplay* controller = EFreeplay::Running())
    controller->AddObserver(new EFPObserverSuicideWindow(person->GetId(), mWaitingTime));
  mVictimId = person->GetId();
  return 2;
}

bool EFPEventSuicideWindow::LoadParameters(const BLXmlElement& element, bool reset) {
  bool ok = EFreeplayEvent::LoadParameters(element, reset);
  // A reset puts the chance at 25 and the two times at 120 and 300 before the element is read;
  // otherwise the present values stay in force.
  if (reset) {
    mChanceChangeMind = 25.0f;
    mWaitingTime = 120.0f;
    mWaitingTimeIncrease = 300.0f;
  }
  ok = ReadFloatParameter(element, "ChanceChangeMind", mChanceChangeMind) && ok;
  ok = ReadFloatParameter(element, "WaitingTime", mWaitingTime) && ok;
  ok = ReadFloatParameter(element, "WaitingTimeIncrease", mWaitingTimeIncrease) && ok;
  return ok;
}

int32_t EFPEventSuicideWindow::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSuicideWindow); }

// The event has to be active and the victim known. The identifier is dropped at the final verdict,
// which opens Trigger for the next window.
void EFPEventSuicideWindow::Update() {
  if (!mActive || mVictimId < 1) return;
  const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mVictimId);
  if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) mVictimId = -1;
}

// ---------------------------------------------------------------------------------------------
// Missing person

EFPMissingPerson::EFPMissingPerson() : EFreeplayEvent("EFPMissingPerson") {
  mTextId = u"ID_FREEPLAYOSTREL_EVENT_MISSING_PERSON";
}

bool EFPMissingPerson::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;  // as the reader
  archive.WriteInt32(mVictimId);
  archive.WriteFloat(mInjureFactor);
  archive.WriteWString(mPersonalSupervisorStart);
  // Two lists follow each other without a marker between them, so their order, templates before
  // spots, is all that tells the reader which is which.
  DangerWriteIds(archive, mTemplates);
  DangerWriteIds(archive, mSpots);
  return !archive.HasFailed();
}

bool EFPMissingPerson::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t victim = -1;
  float factor = 0.0f;
  BLWString start;
  std::vector<int32_t> templates, spots;
  archive.ReadInt32(victim);
  archive.ReadFloat(factor);
  archive.ReadWString(start);
  if (archive.HasFailed() || !DangerFinite(factor, archive)) return false;
  // A string longer than kMaxRecordString is treated as a damaged record and fails the archive
  // before the lists are read.
  if (start.GetLength() > kMaxRecordString) {
    archive.SetFailed();
    return false;
  }
  if (!DangerReadIds(archive, templates) || !DangerReadIds(archive, spots)) return false;
  // The templates must resolve among the persons and the spots among the virtual objects;
  // identifiers that do not are dropped. Without a scene there is nothing to check against, and
  // the lists stay as read.
  if (EScene* scene = DangerScene()) {
    DangerKeepResolved(templates, scene->mPersons);
    DangerKeepResolved(spots, scene->mVirtualObjects);
  }
  mVictimId = victim;
  mInjureFactor = factor;
  mPersonalSupervisorStart = std::move(start);
  mTemplates = std::move(templates);
  mSpots = std::move(spots);
  return true;
}

void EFPMissingPerson::Init() {
  EFreeplayEvent::Init();
  // Both lists are emptied first, so a repeated Init does not enter a template or a spot twice,
  // which would raise its chance of being drawn.
  mTemplates.clear();
  mSpots.clear();
  EScene* scene = DangerScene();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = static_cast<EGenericObject*>(node->mValue);
    if (person == nullptr || !DangerNameStartsWith(*person, "missing")) continue;
    // The snowstorm's buried persons have placeholders of their own kind: never a template here.
    if (DangerNameStartsWith(*person, "missingaftersnowstorm")) continue;
    mTemplates.push_back(person->GetId());
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* spot = node->mValue;
    if (spot != nullptr && DangerNameStartsWith(*spot, "missing")) mSpots.push_back(spot->GetId());
  }
  if (EFreeplay* controller = EFreeplay::Running()) {
    // The homicide collects its spots here as well. Its Init clears its own list first, so running
    // it more than once does no harm to the list.
    if (EFreeplayEvent* homicide = controller->FindEventByType("EFPHomicide")) homicide->Init();
  }
}

int32_t EFPMissingPerson::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  if (mVictimId >= 0 || mTemplates.empty()) return 0;
  EScene* scene = DangerScene();
  if (scene == nullptr) return 0;
  const ERouteFinder* finder = ERouteFinder::Get();
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  // One pass draws evenly among the templates that fit, without storing them. The first is taken
  // for certain, the second replaces it with a chance of one half, the third with one third; with
  // three of them each ends up at about 1/3. A template that is gone, outside the area or blocked
  // does not raise the count.
  for (const int32_t id : mTemplates) {
    EGenericObject* candidate = scene->FindGenericObject(id);
    if (candidate == nullptr) continue;
    // The templates are hidden since Init, so their stored map place is needed here; mPosition
    // would give the parking place and fail the area test.
    const eng::Vec3 at = DangerMapPosition(*candidate);
    if (!IsValidPosition(DangerPlace(at), false)) continue;
    if (finder != nullptr && finder->HasCollision(candidate, at, candidate->mRotation, 0, 0.0f)) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = candidate;
  }
  if (chosen == nullptr) return 0;
  // The reported place is the centre of the zone whose full name equals the template's, not the
  // spot where the person lies. Without such a zone it stays at the origin.
  place = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  for (const int32_t id : mSpots) {
    const Actor* spot = scene->FindVirtualObject(id);
    if (spot != nullptr && BLAnsiCompareNoCase(spot->GetName().GetText(), chosen->GetName().GetText()) == 0) {
      place = DangerSpotCentre(*spot);
      break;
    }
  }
  const BLWString& name = chosen->GetWideName();
  constexpr int32_t kPrefix = 7;  // "missing"
  BLWString suffix;
  // Up to two characters after the prefix become the suffix: "missing07" gives "07", and plain
  // "missing" gives none. The text is built anew from mSupervisorStart, so suffixes of earlier
  // events do not pile up.
  if (name.GetLength() > kPrefix)
    suffix = BLWString(name.GetText() + kPrefix).Left(2);
  mPersonalSupervisorStart = mSupervisorStart + suffix;

  Prototype* prototype = chosen->GetPrototype();
  // The template itself stays hidden in the map and can be drawn again; the event works with a new
  // person made from the same prototype, or a plain one when there is none.
  auto* person = prototype != nullptr ? new EPerson(prototype) : new EPerson();
  const eng::Vec3 at = DangerMapPosition(*chosen);
  person->mPosition = at;
  person->mRotation = chosen->mRotation;
  // The placement puts a person of the map's persons' kind (no ground placement) at its height
  // offset: with the template's, the copy lies where the template stood, not at height 0 below
  // the ground, where no dog ever came near it.
  person->mHeightOffset = chosen->mHeightOffset;
  scene->AddActor(person, false);
  person->SetTransformAndPlace(at, chosen->mRotation);
  // The remainder runs from 0 to 9, and 3 to 9 leave the person injured, so about 7 in 10 are
  // found alive and the others start as dead.
  if (BLRand15() % 10 > 2) {
    person->Injure(0, true, -1);
    Person handle(person);
    // The life is set after the injury, as a share of the person's maximum: a factor of 0.5 with a
    // maximum of 100 leaves 50.
    handle.SetLife(mInjureFactor * handle.GetMaxLife());
  } else {
    person->Kill(0, -1);
  }
  // Hidden by the object flag only: it stays on the map, where a rescue dog finds it (a person
  // hidden from the scene is parked off the map, and no dog ever found one).
  person->SetFlag(OF_HIDDEN);
  mVictimId = person->GetId();
  // This kind is active from the start, so Update follows the victim from the next call on.
  MarkActive();
  if (EFreeplay* controller = EFreeplay::Running()) controller->AddObserver(new EFPObserverMissingPerson(mVictimId));
  return 2;
}

bool EFPMissingPerson::LoadParameters(const BLXmlElement& element, bool reset) {
  bool ok = EFreeplayEvent::LoadParameters(element, reset);
  ok = ReadFloatParameter(element, "InjureFactor", mInjureFactor) && ok;
  // The text starts without a suffix; Trigger adds the one of the chosen template.
  mPersonalSupervisorStart = mSupervisorStart;
  return ok;
}

int32_t EFPMissingPerson::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreMissingPerson); }

void EFPMissingPerson::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  EPerson* victim = fpevents::FindPersonById(mVictimId);
  // A victim that no longer exists counts as rescued. The observer goes first, since it has nobody
  // left to follow.
  if (victim == nullptr) {
    mVictimId = -1;
    if (controller != nullptr) controller->RemoveObserverOfType(EFPObserverMissingPerson::kType);
    Finish(true, true);
    return;
  }
  // Below, only the dead body matters; a victim in another injury state leaves the event open.
  if (victim->GetInjuryState() != 3) return;
  if (DangerCountdownOver(*this)) {
    mVictimId = -1;
    if (controller != nullptr) controller->RemoveObserverOfType(EFPObserverMissingPerson::kType);
    fpevents::RemoveBody(*victim);
    Finish(false, true);
  }
  if (victim->mSquadFlag) {
    mVictimId = -1;
    if (controller != nullptr) controller->RemoveObserverOfType(EFPObserverMissingPerson::kType);
    victim->SetName(BLWString(u"victim"));
    Finish(true, true);
    HandOverToHomicide(*victim);
  }
}

// The homicide is never drawn by chance, so this calls its Trigger directly. The victim has to be
// entered beforehand because Trigger looks it up and refuses without it. Only a result of 2 is
// passed on to the controller; with 0, for instance when no civilian or no spot is found, no
// homicide is reported.
void EFPMissingPerson::HandOverToHomicide(EGenericObject& body) {
  EFreeplay* controller = EFreeplay::Running();
  auto* homicide = controller != nullptr ? dynamic_cast<EFPHomicide*>(controller->FindEventByType("EFPHomicide")) : nullptr;
  if (homicide == nullptr) return;
  homicide->mVictimId = body.GetId();
  eng::Vec4 place{0.0f, 0.0f, 0.0f, 1.0f};
  EGenericObject* object = nullptr;
  if (homicide->Trigger(place, object, false) == 2) controller->OnEventTriggered(homicide, place, object);
}

// ---------------------------------------------------------------------------------------------
// Homicide

EFPHomicide::EFPHomicide() : EFreeplayEvent("EFPHomicide") { mTextId = u"ID_FREEPLAYOSTREL_EVENT_MURDER_VICTIM"; }

bool EFPHomicide::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;  // as the reader
  archive.WriteInt32(mMurdererId);
  archive.WriteFloat(mAttractorRadius);
  archive.WriteInt32(mVictimId);
  DangerWriteIds(archive, mSpots);
  return !archive.HasFailed();
}

// The order is murderer, radius, victim, spots. The spots are filtered against the scene's virtual
// objects, and the members are set last, after the final read that can fail.
bool EFPHomicide::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t murderer = -1, victim = -1;
  float radius = 0.0f;
  std::vector<int32_t> spots;
  archive.ReadInt32(murderer);
  archive.ReadFloat(radius);
  archive.ReadInt32(victim);
  if (archive.HasFailed() || !DangerFinite(radius, archive)) return false;
  if (!DangerReadIds(archive, spots)) return false;
  if (EScene* scene = DangerScene()) DangerKeepResolved(spots, scene->mVirtualObjects);
  mMurdererId = murderer;
  mAttractorRadius = radius;
  mVictimId = victim;
  mSpots = std::move(spots);
  return true;
}

void EFPHomicide::Init() {
  EFreeplayEvent::Init();
  // The missing person's Init calls this one too, so the list must be emptied before it is filled.
  mSpots.clear();
  EScene* scene = DangerScene();
  if (scene == nullptr) return;
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* spot = node->mValue;
    if (spot != nullptr && DangerNameStartsWith(*spot, "homicide")) mSpots.push_back(spot->GetId());
  }
}

int32_t EFPHomicide::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EScene* scene = DangerScene();
  // A murderer identifier of 0 or more means that a homicide is running, and a second one is not
  // started.
  if (scene == nullptr || mMurdererId >= 0) return 0;
  EGenericObject* victim = scene->FindGenericObject(mVictimId);
  // The victim must be found among the generic objects and among the persons; an identifier of
  // something else ends the start here.
  if (victim == nullptr || scene->FindPerson(mVictimId) == nullptr) return 0;
  // The murderer is a random uninjured civilian by role and by prototype, on foot and free. The
  // victim is excluded by its address.
  Actor* chosen = fpevents::ChooseInRegistry(scene->mPersons, [&](const Actor& actor) {
    if (actor.GetKind() != AK_PERSON || &actor == victim) return false;
    const auto& person = static_cast<const EPerson&>(actor);
    if (person.GetInjuryState() >= 1 || person.GetRoleType() != PRT_CIVILIAN || !IsCivilianPrototype(&person))
      return false;
    if (!IsValidPosition(DangerPlace(person.mPosition), false)) return false;
    return person.GetOpenHouse() == nullptr && person.GetVehicleId() == -1 && !person.IsInContainer() &&
           !person.IsLinked() && !DangerIsCarried(*scene, person);
  });
  if (chosen == nullptr) return 0;
  auto* murderer = static_cast<EPerson*>(chosen);
  const Actor* spot = nullptr;
  float nearest = 0.0f;
  for (const int32_t id : mSpots) {
    const Actor* candidate = scene->FindVirtualObject(id);
    if (candidate == nullptr) continue;
    const eng::Vec4 centre = DangerSpotCentre(*candidate);
    const float distance = murderer->GetEdgeDistance2DToPoint(eng::Vec3{centre.x, centre.y, centre.z});
    // The first spot is taken without comparing, since nearest still holds 0 and no distance would
    // be below it. With distances of 40, 25 and 60 the second spot wins; of two equally near ones
    // the earlier stays.
    if (spot == nullptr || distance < nearest) {
      spot = candidate;
      nearest = distance;
    }
  }
  // Up to this point the chosen civilian is untouched, so a map without a usable spot leaves no
  // half-converted person behind.
  if (spot == nullptr) return 0;
  mMurdererId = murderer->GetId();
  MarkActive();
  // The path and both path names are cleared before the new order, so that the routes of his
  // civilian life do not compete with the walk to the spot.
  murderer->SetPath(nullptr, true, 0.0f, false);
  murderer->SetPathNameW(BLWString());
  murderer->SetEscapePathNameW(BLWString());
  murderer->SetRole(PRT_GANGSTER, false);
  murderer->SetBehaviour(1);
  // Nothing marks it as a criminal.
  Person(murderer).SetEscapeMarkerHidden(true);
  murderer->ShowEscapeMarker(false);
  murderer->MoveTo(APM_REPLACE, DangerSpotCentre(*spot));
  // The tag is appended behind the walk, so it has its turn only after the walk has ended.
  murderer->PushAction<EActionTag>(APM_APPEND, kTag);
  // The person carries the event's number, the same one by which Update counts and deletes the
  // event's persons.
  murderer->mEventType = mEventId;
  // The place reported is that of the body, not of the murderer.
  place = DangerPlace(victim->mPosition);
  if (EFreeplay* controller = EFreeplay::Running())
    controller->AddObserver(new EFPObserverHomicide(mMurdererId, mVictimId, mAttractorRadius));
  return 2;
}

bool EFPHomicide::LoadParameters(const BLXmlElement& element, bool reset) {
  bool ok = EFreeplayEvent::LoadParameters(element, reset);
  ok = ReadFloatParameter(element, "AttractorRadius", mAttractorRadius) && ok;
  // Only a missing person found dead starts a homicide: it is never drawn.
  mEnabled = false;
  return ok;
}

int32_t EFPHomicide::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreHomicide); }

void EFPHomicide::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  EScene* scene = DangerScene();
  if (controller == nullptr) return;
  // The event is open as long as the murderer exists in the scene or the controller still counts
  // persons of the event. When neither holds, the result stays true and the event is solved.
  const bool busy = (scene != nullptr && scene->FindGenericObject(mMurdererId) != nullptr) ||
                    controller->CountPersons(mEventId) > 0;
  bool result = true;
  if (busy) {
    // With somebody still there, only a dead person moves things on: the countdown starts at the
    // first such update and the event is lost when it reaches 0. The remaining persons are then
    // deleted, so none stays behind with this event's number.
    if (controller->CountDeadPersons(mEventId) < 1) return;
    if (!DangerCountdownOver(*this)) return;
    controller->RemoveObserverOfType(EFPObserverHomicide::kType);
    controller->DeleteEventPersons(mEventId);
    result = false;
  }
  // Clearing the murderer reopens Trigger, which refuses while the identifier is 0 or more; the
  // victim is entered anew at the next hand-over.
  mMurdererId = -1;
  mVictimId = -1;
  Finish(result, true);
}
