/*
 * Runs the observers that carry the epidemic, hail, smog, cloud and cadaver events forward tick by
 * tick, and stores their progress in the archive. Each Update returns 0 to keep running and 1 when
 * it is finished. The hail and smog observers share the one special weather state: they take it
 * when constructed with their parameters, remember whether they got it, and give it back only if
 * they hold it. The infection observers each follow one sick person and create a further observer
 * for whoever catches the disease. Casualties are tagged with the event's number, and the hail and
 * smog observers also activate their event.
 */
#include "game/freeplay/events/epidemic_observers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/epidemic_events.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/weather_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// Serves both as the kind passed to Contaminate and as the offset from IR_ATOMIC that selects the
// matching resistance entry, so the two uses must stay in step.
constexpr int kObserverBiological = 2;
// The terrain classes hail never reaches a car on (under a roof).
constexpr int kHailSheltered1 = 5;
constexpr int kHailSheltered2 = 6;
constexpr int32_t kBurntOutState = 4;

// Registered as a plain function pointer for each observer type, so every class used here needs a
// constructor without arguments.
template <class Observer>
EFreeplayObserver* EpidemicObserverMake() {
  return new Observer();
}

// A null result with a message means the script cannot start such an observer; registering it
// still makes its name known.
EFreeplayObserver* EpidemicPlayRefused(const std::vector<std::string>& args, std::string& error) {
  (void)args;
  error = "the observer comes with its event";
  return nullptr;
}

float ObserverTickLength() { return GetSceneGameSession().GetTickLength(); }

// Looks the event up by its type name and not by a stored number. The result is null when no
// controller is running as well as when the kind is unknown, so callers must handle null.
EFreeplayEvent* ObserverEventByType(const char* typeName) {
  EFreeplay* controller = EFreeplay::Running();
  return controller != nullptr ? controller->FindEventByType(typeName) : nullptr;
}

// The scene clock's speed as the weather counts it (24 for 0 or 1) over 60: the game-clock
// minutes one second of play lasts.
float ObserverClockRate() {
  const EScene* scene = EScene::Get();
  int32_t speed = scene != nullptr ? scene->GetTimeSpeed() : EWeatherManager::kDefaultClockSpeed;
  // With the fallback of 24 the rate is 24 / 60 = 0.4, so a change meant to last 10 seconds of
  // play is given to the weather as 4 game-clock minutes.
  if (speed == 0 || speed == 1) speed = EWeatherManager::kDefaultClockSpeed;
  return static_cast<float>(speed) / 60.0f;
}

// Reads into a local first, so a failed read leaves the caller's value as it was.
bool ObserverReadBool(BLArchive& archive, bool& value) {
  bool read = false;
  archive.ReadBool(read);
  if (archive.HasFailed()) return false;
  value = read;
  return true;
}

// Only the object's name is lowered, so the prefix itself must be given in lower case: "Train_02"
// matches "train". The length test rejects names shorter than the prefix.
bool ObserverHasNamePrefix(const EGenericObject& object, const char16_t* prefix) {
  BLWString name = object.GetWideName();
  name.MakeLower();
  const BLWString wanted(prefix);
  return name.GetLength() >= wanted.GetLength() && name.Left(wanted.GetLength()) == wanted;
}

// Straight-line distance including height, so someone on another level can be out of reach
// although close on the map.
float ObserverDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

namespace fpevents {

void RegisterEpidemicObservers() {
  RegisterFreeplayObserverCreator(EFPObserverHail::kType, &EpidemicObserverMake<EFPObserverHail>);
  RegisterFreeplayObserverCreator(EFPObserverRadioactiveCloud::kType, &EpidemicObserverMake<EFPObserverRadioactiveCloud>);
  RegisterFreeplayObserverCreator(EFPObserverSwineFlu::kType, &EpidemicObserverMake<EFPObserverSwineFlu>);
  RegisterFreeplayObserverCreator(EFPObserverSmog::kType, &EpidemicObserverMake<EFPObserverSmog>);
  RegisterFreeplayObserverCreator(EFPObserverFluEpidemic::kType, &EpidemicObserverMake<EFPObserverFluEpidemic>);
  RegisterFreeplayObserverCreator(EFPObserverAnimalCadaver::kType, &EpidemicObserverMake<EFPObserverAnimalCadaver>);
  // Play scripts know the weather and infection observers by name ("expect observer
  // EFPObserverHail gone"); each comes with its event only.
  RegisterFreeplayPlayObserver("EFPObserverHail", EFPObserverHail::kType, &EpidemicPlayRefused);
  RegisterFreeplayPlayObserver("EFPObserverSmog", EFPObserverSmog::kType, &EpidemicPlayRefused);
  RegisterFreeplayPlayObserver("EFPObserverFluEpidemic", EFPObserverFluEpidemic::kType, &EpidemicPlayRefused);
  RegisterFreeplayPlayObserver("EFPObserverSwineFlu", EFPObserverSwineFlu::kType, &EpidemicPlayRefused);
  RegisterFreeplayPlayObserver("EFPObserverRadioactiveCloud", EFPObserverRadioactiveCloud::kType,
                               &EpidemicPlayRefused);
  // Play scripts: "observer EFPObserverAnimalCadaver present"; the observer comes with its event.
  RegisterFreeplayPlayObserver("EFPObserverAnimalCadaver", EFPObserverAnimalCadaver::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 (void)args;
                                 error = "EFPObserverAnimalCadaver comes with its event";
                                 return nullptr;
                               });
}

}  // namespace fpevents

// ---------------------------------------------------------------------------------------------
// Special weather

namespace fpepidemic {

namespace {

// Hands out the special state for filling in, or null when there is no weather manager or another
// user holds the state. The held test comes before PrepareSpecialState so that the values of a
// running special weather are not overwritten. The caller must still call StartSpecialState.
WeatherValues* TakeSpecialWeather(const char* observerName) {
  EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr) return nullptr;
  if (weather->IsSpecialStateHeld()) {
    BLConsolePrintf("!%s: special weather state already used!", observerName);
    return nullptr;
  }
  return &weather->PrepareSpecialState();
}

}  // namespace

bool BeginHailWeather() {
  WeatherValues* values = TakeSpecialWeather("EFPObserverHail");
  if (values == nullptr) return false;
  const float rate = ObserverClockRate();
  // The change takes one second of play and the override three; at clock speed 24 that is 0.4 and
  // 1.2 game-clock minutes.
  values->changeDuration = rate;
  values->durationOverride = 3.0f * rate;
  values->hail = 1.0f;
  values->snow = 0.0f;
  EWeatherManager::Get()->StartSpecialState();
  return true;
}

bool BeginSmogWeather(float fadeTime, float fogValue, const uint8_t color[3]) {
  WeatherValues* values = TakeSpecialWeather("EFPObserverSmog");
  if (values == nullptr) return false;
  const float rate = ObserverClockRate();
  // The fade is given in seconds of play and converted to clock minutes, so that the weather
  // change keeps pace with the observer, which counts the same fade in seconds.
  values->changeDuration = fadeTime * rate;
  values->durationOverride = fadeTime * rate;
  values->fogIntensity = fogValue;
  for (int i = 0; i < 3; ++i) values->fogColor[i] = color[i];
  // The caller's colour has three components; the fourth is fixed at full.
  values->fogColor[3] = 255;
  EWeatherManager::Get()->StartSpecialState();
  return true;
}

// Ends whatever special state is held without asking who took it. Callers therefore check their
// own hold flag first, otherwise an observer that was refused the weather would end someone
// else's.
void EndSpecialWeather() {
  EWeatherManager* weather = EWeatherManager::Get();
  if (weather != nullptr && weather->IsSpecialStateHeld()) weather->EndSpecialState();
}

// Removes an observer before it has run its course and gives back its weather, which its own
// Update would otherwise have done. The casts yield null for a missing observer or another type,
// so held then stays false and the weather is left alone.
void RemoveWeatherObserver(int32_t type) {
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  const EFreeplayObserver* observer = controller->GetObservers().FindByType(type);
  bool held = false;
  if (const auto* storm = dynamic_cast<const EFPObserverHail*>(observer)) held = storm->HoldsWeather();
  if (const auto* fog = dynamic_cast<const EFPObserverSmog*>(observer)) held = fog->HoldsWeather();
  // The hold flag was read above because the observer must not be touched once it has been
  // removed.
  controller->RemoveObserverOfType(type);
  if (held) EndSpecialWeather();
}

}  // namespace fpepidemic

// ---------------------------------------------------------------------------------------------
// Hail storm

EFPObserverHail::EFPObserverHail(int32_t persons, int32_t cars, const eng::Vec3& centre, int32_t eventId)
    : EFreeplayObserver(kType, 0), mCarsLeft(cars), mPersonsLeft(persons), mAnnouncePosition(centre), mEventId(eventId) {
  mElapsed = ObserverTickLength();
  mEndTime = mElapsed + kStormSeconds;
  // Casualties are spread evenly over the storm: with 4 persons the first is due after a quarter
  // of it. A count below 1 puts the time at the end, which also avoids dividing by zero.
  mNextPersonTime = persons < 1 ? mEndTime : mElapsed + kStormSeconds / static_cast<float>(persons);
  mNextCarTime = cars < 1 ? mEndTime : mElapsed + kStormSeconds / static_cast<float>(cars);
  // False when the weather was already taken; the storm still causes its casualties but will not
  // end a state it does not own.
  mHoldsWeather = fpepidemic::BeginHailWeather();
}

bool EFPObserverHail::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteFloat(mElapsed);
  archive.WriteFloat(mEndTime);
  archive.WriteFloat(mNextCarTime);
  archive.WriteFloat(mNextPersonTime);
  archive.WriteInt32(mCarsLeft);
  archive.WriteInt32(mPersonsLeft);
  archive.WriteFloat(mAnnouncePosition.x);
  archive.WriteFloat(mAnnouncePosition.y);
  archive.WriteFloat(mAnnouncePosition.z);
  archive.WriteBool(mAnnouncePending);
  archive.WriteInt32(mEventId);
  return !archive.HasFailed();
}

// The order must match SerializeTo exactly. Everything goes into locals and is committed only
// after the last read succeeded, so a broken record leaves the storm's own fields unchanged.
bool EFPObserverHail::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  float elapsed = 0.0f, end = 0.0f, nextCar = 0.0f, nextPerson = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&elapsed, &end, &nextCar, &nextPerson})) return false;
  int32_t cars = 0, persons = 0, eventId = -1;
  archive.ReadInt32(cars);
  archive.ReadInt32(persons);
  eng::Vec3 position;
  if (!fpevents::ReadFiniteFloats(archive, {&position.x, &position.y, &position.z})) return false;
  bool pending = false;
  if (!ObserverReadBool(archive, pending)) return false;
  archive.ReadInt32(eventId);
  if (archive.HasFailed()) return false;
  mElapsed = elapsed;
  mEndTime = end;
  mNextCarTime = nextCar;
  mNextPersonTime = nextPerson;
  mCarsLeft = cars;
  mPersonsLeft = persons;
  mAnnouncePosition = position;
  mAnnouncePending = pending;
  mEventId = eventId;
  // The hold flag is not in the record; a loaded storm counts as the holder so that its end also
  // ends the special weather.
  mHoldsWeather = true;
  return true;
}

// Activates the event at the stored position, at most once. The pending flag is cleared before the
// lookup, so if the event is gone or already active the announcement is dropped and not tried
// again.
void EFPObserverHail::Announce() {
  if (!mAnnouncePending) return;
  mAnnouncePending = false;
  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = controller != nullptr ? controller->FindEventById(mEventId) : nullptr;
  if (event == nullptr || event->IsActive()) return;
  controller->ActivateEvent(event, eng::Point(mAnnouncePosition), nullptr);
}

bool EFPObserverHail::WreckCar() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->FindEventById(mEventId) : nullptr;
  if (scene == nullptr || event == nullptr) return false;
  // The static cast relies on the predicate accepting only actors that are vehicles; null comes
  // back when no car qualifies.
  auto* car = static_cast<EVehicle*>(fpevents::ChooseInRegistry(scene->mVehicles, [&](Actor& actor) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(&actor);
    if (vehicle == nullptr || vehicle->IsLocalPlayerUnit() || !vehicle->IsCivil() || vehicle->IsWrecked()) return false;
    if (vehicle->IsShowingFire() || vehicle->mObjectState == kBurntOutState || vehicle->mAttachedToID > 0) return false;
    if (EGenericObject::IsObjectHidden(*vehicle) || vehicle->IsHidden() || vehicle->GetPassengerCount() > 0) return false;
    const int terrain = vehicle->GetTerrainClass();
    if (terrain == kHailSheltered1 || terrain == kHailSheltered2 || ObserverHasNamePrefix(*vehicle, u"train"))
      return false;
    // A tag of 0 or more means the car already belongs to an event, and retagging it would take it
    // out of that event's counts.
    if (vehicle->mEventType >= 0 || !event->IsValidPosition(eng::Point(vehicle->mPosition), false)) return false;
    // Cars a player can see are left out, so none breaks down before the player's eyes.
    return !controller->IsObjectInView(vehicle);
  }));
  if (car == nullptr) return false;
  // Broken down and smoking, not a wreck: the smoke can be put out and the car towed away.
  car->SetDestroyed(true);
  // The tag is set before Announce, so the car already counts towards the event when that becomes
  // active.
  car->mEventType = mEventId;
  if (mAnnouncePending) {
    mAnnouncePosition = car->mPosition;
    Announce();
  }
  return true;
}

// Picks a civilian on foot in the open: not injured, carried, hidden, in a house, a vehicle or a
// container, and inside the event's area. Returns false without changing anything when nobody
// fits.
bool EFPObserverHail::InjurePerson() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->FindEventById(mEventId) : nullptr;
  if (scene == nullptr || event == nullptr) return false;
  auto* victim = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [&](Actor& actor) {
    const auto* person = dynamic_cast<const EPerson*>(&actor);
    if (person == nullptr || person->GetRoleType() != PRT_CIVILIAN || person->IsDiver()) return false;
    if (person->GetInjuryState() > 0 || fpcrime::IsCarried(*person) || person->GetVehicleId() != -1) return false;
    if (EGenericObject::IsObjectHidden(*person) || person->IsHidden() || person->GetOpenHouse() != nullptr) return false;
    if (person->IsInContainer()) return false;
    return event->IsValidPosition(eng::Point(person->mPosition), false);
  }));
  if (victim == nullptr) return false;
  victim->mEventType = mEventId;
  victim->Injure(0, true, -1);
  // Only the place is noted here. The announcement follows with the next wrecked car, which
  // replaces the position by its own, or at the end of the storm.
  mAnnouncePosition = victim->mPosition;
  return true;
}

int32_t EFPObserverHail::Update() {
  mElapsed += ObserverTickLength();
  if (mElapsed > mEndTime) {
    // Makes up for casualties still owed, with one attempt each. The counter falls whether or not
    // the attempt succeeds, so the loop ends even when no candidate is left.
    for (; mCarsLeft > 0; --mCarsLeft) WreckCar();
    for (; mPersonsLeft > 0; --mPersonsLeft) InjurePerson();
    // The last chance to announce, for a storm that has wrecked no car; after an announcement it
    // does nothing.
    Announce();
    if (mHoldsWeather) fpepidemic::EndSpecialWeather();
    mHoldsWeather = false;
    return 1;
  }
  if (mElapsed > mNextCarTime && mCarsLeft > 0) {
    if (WreckCar()) --mCarsLeft;
    // The remaining time is shared among the remaining cars. With 3 cars the first is due at 1/3
    // of the storm and the second at about 2/3, while the last falls to the closing loop. If the
    // first attempt fails, 3 are still owed and the next try comes at 1/3 + (2/3) / 3 = 5/9.
    mNextCarTime = mCarsLeft == 0 ? mEndTime : mElapsed + (mEndTime - mElapsed) / static_cast<float>(mCarsLeft);
  }
  if (mElapsed > mNextPersonTime && mPersonsLeft > 0) {
    if (InjurePerson()) --mPersonsLeft;
    mNextPersonTime =
        mPersonsLeft == 0 ? mEndTime : mElapsed + (mEndTime - mElapsed) / static_cast<float>(mPersonsLeft);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Radioactive cloud

bool EFPObserverRadioactiveCloud::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  return !archive.HasFailed();
}

bool EFPObserverRadioactiveCloud::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  return ObserverReadBool(archive, mDone);
}

// ---------------------------------------------------------------------------------------------
// Infection

bool EFPInfectionObserver::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mEventId);
  archive.WriteInt32(mPersonId);
  archive.WriteFloat(mRadius);
  archive.WriteInt32(mChance);
  return !archive.HasFailed();
}

// Same order as SerializeTo, with the fields set only once the whole record has been read. The
// derived observers append their own data after this part.
bool EFPInfectionObserver::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  int32_t eventId = -1, personId = -1, chance = 0;
  float radius = 0.0f;
  archive.ReadInt32(eventId);
  archive.ReadInt32(personId);
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadInt32(chance);
  if (archive.HasFailed()) return false;
  mEventId = eventId;
  mPersonId = personId;
  mRadius = radius;
  mChance = chance;
  return true;
}

template <typename Accept, typename Infect>
void EFPInfectionObserver::Spread(const EPerson& infected, Accept&& accept, Infect&& infect) {
  EScene* scene = EScene::Get();
  // The grid has a single result list; while someone else is going through it a new query would
  // disturb them, so this tick is skipped and the next one tries again.
  if (scene == nullptr || scene->mGrid.mResultsInUse) return;
  // The grid's list is copied: infecting creates observers, which may query the grid again.
  std::vector<int32_t> found;
  if (scene->mGrid.FindObjectsNearObject(const_cast<EPerson*>(&infected), mRadius, AK_PERSON)) {
    for (Actor* actor : scene->mGrid.GetResults()) {
      if (actor != nullptr && actor != &infected) found.push_back(actor->GetId());
    }
  }
  for (const int32_t id : found) {
    // Looked up again by number, because the earlier infections in this loop run foreign code and
    // a pointer kept from the query could be stale.
    EPerson* person = fpevents::FindPersonById(id);
    // Both must be in the same house or both outside, so the infection does not pass through
    // walls.
    if (person == nullptr || person->IsContaminated() || person->GetOpenHouse() != infected.GetOpenHouse()) continue;
    if (person->IsAnimal() || person->IsRescueDog()) continue;
    // The test is strict: a person exactly at the radius is not infected.
    if (!(ObserverDistance(person->mPosition, infected.mPosition) < mRadius)) continue;
    // Asked before the chance test, so an accept step that keeps a list also records persons who
    // then escape infection.
    if (!accept(*person)) continue;
    // No dice are rolled: the last two digits of the person's number decide. With a chance of 30,
    // number 117 (17) catches it and number 145 (45) does not, however often it is tested.
    if (person->GetId() % 100 >= mChance) continue;
    // Contamination and tag come before the infect step, because the observer created there ends
    // at its first Update if its person is not contaminated.
    person->Contaminate(kObserverBiological);
    person->mEventType = mEventId;
    infect(*person);
  }
}

bool EFPObserverSwineFlu::SerializeTo(BLArchive& archive) {
  if (!EFPInfectionObserver::SerializeTo(archive)) return false;
  fpevents::WriteIdList(archive, mTested);
  return !archive.HasFailed();
}

// The list of tested persons follows the common infection part, as written by SerializeTo.
bool EFPObserverSwineFlu::SerializeFrom(BLArchive& archive) {
  if (!EFPInfectionObserver::SerializeFrom(archive)) return false;
  return fpevents::ReadIdList(archive, mTested);
}

// Ends when the person is gone or no longer contaminated; the people it has infected carry on with
// observers of their own.
int32_t EFPObserverSwineFlu::Update() {
  const EPerson* infected = fpevents::FindPersonById(mPersonId);
  if (infected == nullptr || !infected->IsContaminated()) return 1;
  const EFreeplayEvent* event = ObserverEventByType("EFPSwineFlu");
  EFreeplay* controller = EFreeplay::Running();
  Spread(
      *infected,
      [&](EPerson& person) {
        // A person whose treatment has cured it (the treatment raises this value to 1) is not
        // infected again.
        if (!(person.mResistance[IR_BIOLOGICAL] < 1.0f)) return false;
        // Without the event there is no area to check, and the infection spreads regardless of
        // place.
        if (event != nullptr && !event->IsValidPosition(eng::Point(person.mPosition), false)) return false;
        // Each observer tests a person once only. The list is not passed on, so a newly infected
        // person's observer starts with an empty one.
        if (std::find(mTested.begin(), mTested.end(), person.GetId()) != mTested.end()) return false;
        mTested.push_back(person.GetId());
        return true;
      },
      [&](EPerson& person) {
        if (controller != nullptr)
          controller->AddObserver(new EFPObserverSwineFlu(person.GetId(), mEventId, mRadius, mChance));
      });
  return 0;
}

// Anything not above zero, including a value that is not a number, becomes a drain of 0. The drain
// is written to the person straight away, so the person must already exist.
EFPObserverFluEpidemic::EFPObserverFluEpidemic(int32_t personId, int32_t eventId, float radius, int32_t chance,
                                               float lifeDrain)
    : EFPInfectionObserver(kType, personId, eventId, radius, chance), mLifeDrain(lifeDrain > 0.0f ? lifeDrain : 0.0f) {
  if (EPerson* person = fpevents::FindPersonById(personId)) person->mContamLifeDrain = mLifeDrain;
}

int32_t EFPObserverFluEpidemic::Update() {
  EPerson* infected = fpevents::FindPersonById(mPersonId);
  if (infected == nullptr) return 1;
  if (!infected->IsContaminated()) {
    // Cured: the person leaves the event and cannot catch the flu again.
    infected->mEventType = -1;
    // A resistance of 1 fails the "below 1" test that Update applies to candidates, which is what
    // keeps a cured person from being infected again.
    infected->mResistance[IR_ATOMIC + kObserverBiological] = 1.0f;
    return 1;
  }
  const EFreeplayEvent* event = ObserverEventByType("EFPFluEpidemic");
  EFreeplay* controller = EFreeplay::Running();
  const auto* flu = dynamic_cast<const EFPFluEpidemic*>(event);
  // The event's current drain takes precedence over the one given at construction, which serves
  // only when the event cannot be found.
  const float drain = flu != nullptr ? flu->GetLifeDrain() : mLifeDrain;
  Spread(
      *infected,
      [&](EPerson& person) {
        // Persons tagged by any event are passed over, so the flu does not take them out of that
        // event's counts.
        if (!(person.mResistance[IR_ATOMIC + kObserverBiological] < 1.0f) || person.mEventType >= 0) return false;
        return event == nullptr || event->IsValidPosition(eng::Point(person.mPosition), false);
      },
      [&](EPerson& person) {
        if (controller != nullptr)
          controller->AddObserver(new EFPObserverFluEpidemic(person.GetId(), mEventId, mRadius, mChance, drain));
      });
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Smog

EFPObserverSmog::EFPObserverSmog(float fadeTime, float fullTime, float fogValue, uint8_t red, uint8_t green,
                                 uint8_t blue, bool addPersons)
    : EFreeplayObserver(kType, 0), mFadeTime(fadeTime), mFullTime(fullTime), mFogValue(fogValue), mAddPersons(addPersons) {
  mFogColor[0] = red;
  mFogColor[1] = green;
  mFogColor[2] = blue;
  // Must come after the colour has been filled in, since the array is passed on from here.
  mHoldsWeather = fpepidemic::BeginSmogWeather(fadeTime, fogValue, mFogColor);
}

bool EFPObserverSmog::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mStartPending);
  archive.WriteBool(mAnnouncePending);
  archive.WriteBool(mSpare);
  archive.WriteBool(mFirstTick);
  archive.WriteFloat(mFadeTime);
  archive.WriteFloat(mFullTime);
  archive.WriteFloat(mPersonTimer);
  archive.WriteFloat(mElapsed);
  archive.WriteFloat(mFogValue);
  return !archive.HasFailed();
}

// The four flags are read in the order they were written: start pending, announce pending, spare,
// first tick.
bool EFPObserverSmog::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  bool flags[4] = {};
  for (bool& flag : flags) {
    if (!ObserverReadBool(archive, flag)) return false;
  }
  float fade = 0.0f, full = 0.0f, timer = 0.0f, elapsed = 0.0f, fog = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&fade, &full, &timer, &elapsed, &fog})) return false;
  mStartPending = flags[0];
  mAnnouncePending = flags[1];
  mSpare = flags[2];
  mFirstTick = flags[3];
  mFadeTime = fade;
  mFullTime = full;
  mPersonTimer = timer;
  mElapsed = elapsed;
  mFogValue = fog;
  // The person switch is not in the record: a loaded fog adds persons in a multiplayer game.
  mAddPersons = GetSceneGameSession().IsMultiplayerSession();
  mHoldsWeather = true;
  return true;
}

// With a fade of 10 and a full time of 120 seconds, nothing happens before 10, the event is served
// from 10 to 130, the weather is given back at 130, and the observer ends at 140, when the fog has
// had time to fade.
int32_t EFPObserverSmog::Update() {
  mFirstTick = false;
  const float tick = ObserverTickLength();
  mElapsed += tick;
  if (mElapsed < mFadeTime) return 0;
  if (!(mElapsed < mFadeTime + mFullTime)) {
    if (!(mElapsed < mFullTime + 2.0f * mFadeTime)) return 1;
    if (mHoldsWeather) fpepidemic::EndSpecialWeather();
    // Cleared so that the later ticks of the fade-out do not end a special state that someone else
    // may have taken meanwhile.
    mHoldsWeather = false;
    return 0;
  }
  EFreeplay* controller = EFreeplay::Running();
  auto* smog = dynamic_cast<EFPSmog*>(ObserverEventByType("EFPSmog"));
  if (controller == nullptr || smog == nullptr) {
    // Without its event the fog ends at once, and gives back the weather it took.
    if (mHoldsWeather) fpepidemic::EndSpecialWeather();
    mHoldsWeather = false;
    return 1;
  }
  // Staging happens once, on the first tick of full fog, and before the activation below, which
  // uses the position the event reports then. The flag is saved, so a loaded game does not stage
  // it twice.
  if (mStartPending) {
    smog->ChooseAccidents();
    smog->ChooseCoughingPersons();
    mStartPending = false;
    mAnnouncePending = true;
  }
  if (mAnnouncePending) {
    mAnnouncePending = false;
    // The event may already be active, and is then not activated again.
    if (!smog->IsActive()) controller->ActivateEvent(smog, smog->GetPosition(), nullptr);
  }
  if (mAddPersons && smog->CanAddCoughingPerson()) {
    mPersonTimer -= tick;
    if (mPersonTimer < 0.0f) {
      smog->AddCoughingPerson();
      // Gives 5, 6 or 7 seconds until the next person: a draw of 10 leaves 1 and so 6 seconds. The
      // timer stands still while the event accepts no more persons.
      mPersonTimer = static_cast<float>(5 + BLRand15() % 3);
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Animal cadavers

bool EFPObserverAnimalCadaver::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mEventId);
  return !archive.HasFailed();
}

bool EFPObserverAnimalCadaver::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  int32_t eventId = -1;
  archive.ReadInt32(eventId);
  if (archive.HasFailed()) return false;
  mEventId = eventId;
  return true;
}

int32_t EFPObserverAnimalCadaver::Update() {
  const EFreeplayEvent* event = ObserverEventByType("EFPAnimalCadaver");
  // Comparing the number as well ends an observer left over from an earlier run of the same kind.
  if (event == nullptr || !event->IsActive() || event->GetEventId() != mEventId) return 1;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->mEventType != mEventId || person->GetRoleType() != PRT_CIVILIAN) continue;
    if (!person->IsContaminated()) continue;
    // Repeated every tick, because a person could be given new actions or a path at any time. Once
    // decontaminated, the person is skipped above and may move again.
    person->ClearActions();
    if (person->mPath != nullptr) person->SetPath(nullptr, false, 0.0f, false);
  }
  return 0;
}
