/*
 * Runs six freeplay disasters: flu, swine flu, smog, hail, a radioactive cloud and animal
 * cadavers. Trigger takes an event number from the running controller, registers an observer and
 * returns 0 for no start, 1 for a hidden start (smog, hail) or 2 for a start that is active at
 * once. Persons and objects drawn into an event get its number in mEventType, and Update passes
 * the same number to the controller's counts to decide when to call Finish. LoadParameters fills
 * the settings from XML, while SerializeTo and SerializeFrom carry them through a saved game.
 * MakeEpidemicKind at the end creates the kinds by type name.
 */
#include "game/freeplay/events/epidemic_events.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actors/path.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

// Besides being the argument of Contaminate, this value is the index EFPSmog::Update uses in
// mContaminated, so the two uses have to stay in step.
constexpr int32_t kEpidemicBiological = 2;
constexpr int32_t kEpidemicChemical = 1;
constexpr int32_t kEpidemicDeadState = 3;

EFreeplay* EpidemicController() { return EFreeplay::Running(); }

// Widens a position to the four-component form that IsValidPosition and Trigger's place take, with
// w fixed at 1.
eng::Vec4 EpidemicPlace(const eng::Vec3& at) { return eng::Vec4{at.x, at.y, at.z, 1.0f}; }

// A person with a name of their own fails this test, which keeps IsFreeCivilian from picking them.
// Case does not matter: "Unnamed" and "UNNAMED" pass just as an empty name does.
bool EpidemicIsUnnamedOrEmpty(const EPerson& person) {
  BLWString name = person.GetWideName();
  if (name.IsEmpty()) return true;
  name.MakeLower();
  return name == u"unnamed";
}

// Whether the lower-cased name begins with the prefix.
bool EpidemicHasPrefix(const BLWString& name, const char* prefix) {
  // Only the copy of the name is lowered, not the prefix, so callers must pass a prefix that is
  // already in lower case or nothing will match.
  BLWString lower = name;
  lower.MakeLower();
  const BLWString wanted(prefix);
  return lower.GetLength() >= wanted.GetLength() && lower.Left(wanted.GetLength()) == wanted;
}

// The dead-person countdown of the area kinds: started at its first call, over only at exactly
// 0.0 (the controller lowers it to 0 and stops there).
bool EpidemicCountdownOver(EFreeplayEvent& event) {
  // Any negative value means the countdown has not been started. The call that starts it returns
  // false, so the caller waits at least until its next Update.
  if (event.GetCountdown() < 0.0f) {
    event.SetCountdown(fpevents::DeadBodyCountdown());
    return false;
  }
  return event.GetCountdown() == 0.0f;
}

// The car accident kind that stages the smog's accidents and keeps their templates' pool (null
// without one).
EFPEventCarAccident* EpidemicCarAccidentKind(const EFreeplay* controller) {
  return controller != nullptr ? dynamic_cast<EFPEventCarAccident*>(controller->FindEventByType("EFPEventCarAccident"))
                               : nullptr;
}

}  // namespace

namespace fpepidemic {

// The common filter for flu, swine flu and smog victims. It rejects persons who are injured or
// already contaminated, so a victim of one pick drops out of the next, and it asks the event
// itself whether the place is acceptable. The rule decides which roles are left out.
bool IsFreeCivilian(const EFreeplayEvent& event, const EPerson& person, RoleRule rule) {
  if (person.GetKind() != AK_PERSON || person.GetInjuryState() > 0 || person.IsContaminated()) return false;
  if (person.GetOpenHouse() != nullptr || person.IsDiver()) return false;
  const int role = person.GetRoleType();
  if (rule == RoleRule::kFlu && (role == PRT_SQUAD || role == PRT_DROWNING || role == PRT_ANIMAL)) return false;
  // This test depends on the order of the role enum: whatever is numbered from PRT_SQUAD through
  // PRT_ANIMAL is out, so a role inserted between them is excluded from smog too. The flu rule
  // above names its three roles one by one and would not notice the new one.
  if (rule == RoleRule::kSmog && role >= PRT_SQUAD && role <= PRT_ANIMAL) return false;
  if (person.IsLinked() || person.IsInContainer() || fpcrime::IsCarried(person)) return false;
  // A vehicle id of -1 means the person sits in no vehicle. Hiding is tested both as an object
  // flag and as the person's own state, because Init of the cadaver event, for example, sets the
  // two separately.
  if (person.GetVehicleId() != -1 || EGenericObject::IsObjectHidden(person) || person.IsHidden()) return false;
  if (!EpidemicIsUnnamedOrEmpty(person)) return false;
  return event.IsValidPosition(EpidemicPlace(person.mPosition), false);
}

}  // namespace fpepidemic

// ---------------------------------------------------------------------------------------------
// Flu epidemic

EFPFluEpidemic::EFPFluEpidemic() : EFreeplayEvent("EFPFluEpidemic") { mTextId = u"ID_FREEPLAY_EVENT_FLUEPIDEMIC"; }

bool EFPFluEpidemic::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // An archive older than the kind records holds only the base part, and leaving the rest out
  // counts as success. SerializeFrom makes the same version test; if the two differed, the reader
  // would lose its place in the archive.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mNumPersonsInfectedOnStart);
  archive.WriteFloat(mInfectionRadius);
  archive.WriteInt32(mInfectionChance);
  archive.WriteFloat(mLifeDrain);
  return !archive.HasFailed();
}

bool EFPFluEpidemic::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // Values are read into locals and copied to the members only after the last failure check, so a
  // broken archive leaves this class's settings as they were. The read order must mirror
  // SerializeTo.
  int32_t number = 0, chance = 0;
  float radius = mInfectionRadius, drain = mLifeDrain;
  archive.ReadInt32(number);
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadInt32(chance);
  if (!fpevents::ReadFiniteFloats(archive, {&drain})) return false;
  if (archive.HasFailed()) return false;
  mNumPersonsInfectedOnStart = number;
  mInfectionRadius = radius;
  mInfectionChance = chance;
  mLifeDrain = drain;
  return true;
}

// Infects a fixed number of free civilians and gives each an observer that carries the infection
// settings. The event number is taken early, and the failing returns further down do not give it
// back; a later attempt that still finds it in mEventId uses it again.
int32_t EFPFluEpidemic::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EpidemicController();
  if (scene == nullptr || controller == nullptr) return 0;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  // Nobody to infect leaves the place undefined: such a run does not start.
  if (mNumPersonsInfectedOnStart < 1) return 0;
  // The thinned list: the k-th free civilian joins it with the chance 1/k.
  std::vector<int32_t> candidates;
  int32_t met = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    const auto* person = dynamic_cast<const EPerson*>(node->mValue);
    if (person == nullptr || !fpepidemic::IsFreeCivilian(*this, *person, fpepidemic::RoleRule::kFlu)) continue;
    ++met;
    // The first civilian always joins, since any value % 1 is 0; the second joins with chance 1/2,
    // the third with 1/3. A hundred free civilians therefore give about 1 + 1/2 + ... + 1/100 =
    // 5.2 entries on average, not a hundred.
    if (BLRand15() % met == 0) candidates.push_back(person->GetId());
  }
  // There must be more candidates than infections: with the default of 4, five are needed. This
  // also lets the loop below end, because it draws with repetition and at least one candidate is
  // still uncontaminated on every round.
  if (static_cast<int32_t>(candidates.size()) <= mNumPersonsInfectedOnStart) return 0;
  int32_t infected = 0;
  EPerson* last = nullptr;
  while (infected < mNumPersonsInfectedOnStart) {
    const int32_t pick = candidates[static_cast<size_t>(BLRand15()) % candidates.size()];
    EPerson* person = fpevents::FindPersonById(pick);
    if (person == nullptr) return 0;
    // The same id can be drawn again. Such a draw is repeated without counting, so the loop relies
    // on Contaminate making IsContaminated true.
    if (person->IsContaminated()) continue;
    person->Contaminate(kEpidemicBiological);
    // This tag ties the person to the run; it is the number Update later hands to the controller's
    // counts.
    person->mEventType = mEventId;
    controller->AddObserver(
        new EFPObserverFluEpidemic(person->GetId(), mEventId, mInfectionRadius, mInfectionChance, mLifeDrain));
    last = person;
    ++infected;
  }
  // The event is placed at the person infected last. The pointer cannot be null here, because the
  // number to infect was checked to be at least 1.
  place = EpidemicPlace(last->mPosition);
  MarkActive();
  return 2;
}

bool EFPFluEpidemic::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  // Defaults go in before any key is read, so on a reset a missing key falls back to them, and
  // without a reset it keeps the value loaded before.
  if (reset) {
    mNumPersonsInfectedOnStart = 4;
    mInfectionRadius = fpevents::MetersToUnits(fpepidemic::kDefaultInfectionRadiusMeters);
    mInfectionChance = fpepidemic::kDefaultInfectionChance;
  }
  // The read stands to the left of && so that it still runs after an earlier key has failed. The
  // result is false if any key could not be read, yet the keys that could be read have taken
  // effect.
  loaded = ReadIntParameter(element, "NumPersonsInfectedOnStart", mNumPersonsInfectedOnStart) && loaded;
  float metres = 0.0f;
  // The file gives metres and the member holds world units. Reading into a local keeps an
  // unconverted number out of the member and leaves the old radius alone when the key is missing.
  if (ReadFloatParameter(element, "InfectionRadius", metres)) {
    mInfectionRadius = fpevents::MetersToUnits(metres);
  } else {
    loaded = false;
  }
  loaded = ReadIntParameter(element, "InfectionChance", mInfectionChance) && loaded;
  loaded = ReadFloatParameter(element, "LifeDrain", mLifeDrain) && loaded;
  return loaded;
}

int32_t EFPFluEpidemic::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreFluEpidemic); }

void EFPFluEpidemic::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return;
  // Deaths are checked first, so a single one fails the event even if other victims are still ill
  // or could be healed.
  if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
    return;
  }
  if (controller->CountContaminatedPersons(mEventId) != 0) return;
  // Success needs both counts at zero: a person who is no longer contaminated but still injured
  // keeps the event open.
  if (controller->CountInjuredPersons(mEventId) == 0) Finish(true, true);
}

// ---------------------------------------------------------------------------------------------
// Swine flu

EFPSwineFlu::EFPSwineFlu() : EFreeplayEvent("EFPSwineFlu") { mTextId = u"ID_FREEPLAY_EVENT_SWINEFLU"; }

bool EFPSwineFlu::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mInfectionRadius);
  archive.WriteInt32(mInfectionChance);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPSwineFlu::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The locals again protect the members from a partly read record, in the order radius, chance,
  // map type.
  float radius = mInfectionRadius;
  int32_t chance = 0, mapType = -1;
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadInt32(chance);
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mInfectionRadius = radius;
  mInfectionChance = chance;
  mMapType = mapType;
  return true;
}

// Starts with a single patient, unlike the flu, and leaves the spreading to the observer, which
// gets the radius and chance. Without a suitable civilian it returns 0 and has changed nothing but
// the event number.
int32_t EFPSwineFlu::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EpidemicController();
  if (scene == nullptr || controller == nullptr) return 0;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  // The cast to EPerson holds because the filter accepts only actors for which the dynamic_cast
  // succeeded. ChooseInRegistry gives null when no one passes.
  auto* patient = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    const auto* person = dynamic_cast<const EPerson*>(&actor);
    return person != nullptr && fpepidemic::IsFreeCivilian(*this, *person, fpepidemic::RoleRule::kFlu);
  }));
  if (patient == nullptr) return 0;
  patient->Contaminate(kEpidemicBiological);
  patient->mEventType = mEventId;
  controller->AddObserver(new EFPObserverSwineFlu(patient->GetId(), mEventId, mInfectionRadius, mInfectionChance));
  place = EpidemicPlace(patient->mPosition);
  MarkActive();
  return 2;
}

bool EFPSwineFlu::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    // An earlier load with MapType 2 may have left the drill text here, so a reset puts the usual
    // one back before the map type is read.
    mTextId = u"ID_FREEPLAY_EVENT_SWINEFLU";
    mInfectionRadius = fpevents::MetersToUnits(fpepidemic::kDefaultInfectionRadiusMeters);
    mInfectionChance = fpepidemic::kDefaultInfectionChance;
  }
  float metres = 0.0f;
  if (ReadFloatParameter(element, "InfectionRadius", metres)) {
    mInfectionRadius = fpevents::MetersToUnits(metres);
  } else {
    loaded = false;
  }
  loaded = ReadIntParameter(element, "InfectionChance", mInfectionChance) && loaded;
  // The result is kept apart because mMapType may still hold a 2 from an earlier load. The drill
  // texts are set only if the key was really read this time.
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  if (mapType && mMapType == 2) {
    mTextId = u"ID_FREEPLAY_EVENT_SWINEFLU_MAP_DRILL";
    mSupervisorStart = u"ID_SUPERV_EVENT_109";
  }
  return loaded && mapType;
}

int32_t EFPSwineFlu::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSwineFlue); }

void EFPSwineFlu::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
    return;
  }
  // As with the flu, the event is won only when none of its persons is contaminated or injured;
  // the death test above has already ruled out a loss.
  if (controller->CountContaminatedPersons(mEventId) == 0 && controller->CountInjuredPersons(mEventId) == 0)
    Finish(true, true);
}

// ---------------------------------------------------------------------------------------------
// Smog

EFPSmog::EFPSmog() : EFreeplayEvent("EFPSmog") {
  // The text is chosen once, at construction, so the session must already know whether it is a
  // multiplayer one when the event is created.
  mTextId = GetSceneGameSession().IsMultiplayerSession() ? u"ID_MP_EVENT_SMOG" : u"ID_FREEPLAY_EVENT_SMOG";
}

bool EFPSmog::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // All four colour bytes are written, the fixed alpha included, and SerializeFrom expects exactly
  // four.
  for (const uint8_t channel : mFogColor) archive.WriteUInt8(channel);
  archive.WriteFloat(mFogIntensity);
  archive.WriteFloat(mFogFadeInOutTime);
  archive.WriteFloat(mFogDuration);
  archive.WriteInt32(mMaxInjured);
  archive.WriteInt32(mExtraInjured);
  archive.WriteInt32(mMaxInjuredInHouse);
  fpevents::WriteIdList(archive, mCoughingPersons);
  fpevents::WriteIdList(archive, mAccidentSets);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPSmog::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  uint8_t color[4] = {};
  for (uint8_t& channel : color) archive.ReadUInt8(channel);
  float intensity = 0.0f, fade = 0.0f, duration = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&intensity, &fade, &duration})) return false;
  int32_t maxInjured = 0, extra = 0, maxInHouse = 0, mapType = -1;
  archive.ReadInt32(maxInjured);
  archive.ReadInt32(extra);
  archive.ReadInt32(maxInHouse);
  // The coughing persons and accident templates must survive a save: Update still walks the first
  // list, and ReturnAccidentSets needs the second to give the templates back.
  std::vector<int32_t> coughing, accidents;
  if (!fpevents::ReadIdList(archive, coughing) || !fpevents::ReadIdList(archive, accidents)) return false;
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  // The size comes from the member, so the local array of four bytes must never become smaller
  // than mFogColor.
  std::memcpy(mFogColor, color, sizeof(mFogColor));
  mFogIntensity = intensity;
  mFogFadeInOutTime = fade;
  mFogDuration = duration;
  mMaxInjured = maxInjured;
  mExtraInjured = extra;
  mMaxInjuredInHouse = maxInHouse;
  mCoughingPersons = std::move(coughing);
  mAccidentSets = std::move(accidents);
  mMapType = mapType;
  return true;
}

// Only starts the fog: no person is touched and the place is left as it came in. The victims and
// accidents come from ChooseCoughingPersons, AddCoughingPerson and ChooseAccidents, which tag them
// with the number taken here and so must not run before it.
int32_t EFPSmog::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)place;
  (void)object;
  (void)overBudget;
  const EWeatherManager* weather = EWeatherManager::Get();
  // Smog and hail both need the special weather state, so neither starts while it is held. A
  // missing weather manager does not block the start.
  if (weather != nullptr && weather->IsSpecialStateHeld()) return 0;
  EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return 0;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  // A new run starts with empty lists (they name the last run's persons and templates).
  mCoughingPersons.clear();
  mAccidentSets.clear();
  mExtraInjured = 0;
  // The first three arguments are all floats in the order fade time, duration, intensity, which
  // differs from the order in the archive. A swap would compile without a word and show only in
  // the fog.
  controller->AddObserver(new EFPObserverSmog(mFogFadeInOutTime, mFogDuration, mFogIntensity, mFogColor[0],
                                              mFogColor[1], mFogColor[2],
                                              GetSceneGameSession().IsMultiplayerSession()));
  MarkHiddenStart();
  return 1;
}

void EFPSmog::ReleaseHiddenStart() {
  // Takes back the observer Trigger added. It is found by its type, as no pointer to it is kept.
  fpepidemic::RemoveWeatherObserver(EFPObserverSmog::kType);
}

bool EFPSmog::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  bool loaded = common;
  if (reset) {
    mFogIntensity = 1.0f;
    mFogFadeInOutTime = 10.0f;
    mFogDuration = 120.0f;
    mMaxInjured = 0;
    mMaxInjuredInHouse = 0;
  }
  // These starting values do not serve as a fallback colour: if one component is missing,
  // mFogColor keeps all its old bytes, so a half-read colour never appears.
  int32_t red = 200, green = 200, blue = 200;
  const bool r = ReadIntParameter(element, "RedComponent", red);
  const bool g = ReadIntParameter(element, "GreenComponent", green);
  const bool b = ReadIntParameter(element, "BlueComponent", blue);
  // The colour changes only when the common keys and all three components were read.
  if (common && r && g && b) {
    // Clamps before narrowing: 300 becomes 255 and -5 becomes 0, while a bare cast to a byte would
    // turn 300 into 44 and -5 into 251.
    const auto channel = [](int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); };
    mFogColor[0] = channel(red);
    mFogColor[1] = channel(green);
    mFogColor[2] = channel(blue);
    mFogColor[3] = 255;
  }
  loaded = loaded && r && g && b;
  loaded = ReadFloatParameter(element, "FogIntensity", mFogIntensity) && loaded;
  loaded = ReadFloatParameter(element, "FogFadeInOutTime", mFogFadeInOutTime) && loaded;
  loaded = ReadFloatParameter(element, "FogDuration", mFogDuration) && loaded;
  loaded = ReadIntParameter(element, "MaxInjured", mMaxInjured) && loaded;
  loaded = ReadIntParameter(element, "MaxInjuredInHouse", mMaxInjuredInHouse) && loaded;
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  // Here the drill changes only the supervisor's line; the event text set in the constructor
  // stays.
  if (mapType && mMapType == 2) mSupervisorStart = u"ID_SUPERV_EVENT_102";
  return loaded && mapType;
}

int32_t EFPSmog::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSmog); }

void EFPSmog::ChooseAccidents() {
  EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return;
  // An even draw gives one accident, an odd draw two.
  const int32_t count = 1 + BLRand15() % 2;
  EFPEventCarAccident* carAccident = EpidemicCarAccidentKind(controller);
  // Without the car accident kind in the roster no accident is staged.
  if (carAccident == nullptr) return;
  const char* prefix = EFPEventCarAccident::SetupPrefix(controller->IsMultiplayerMode());
  // Each accident is staged by the car accident kind under the smog's number with the name
  // prefix; the identifier of the hidden template it used (-1 when none) is kept for the end.
  for (int32_t i = 0; i < count; ++i) {
    // Both ids are declared inside the loop, so an accident that finds no template records -1 and
    // not the template of the one before it.
    int32_t copyId = -1;
    int32_t sourceId = -1;
    carAccident->StageAccident(prefix, mEventId, copyId, sourceId);
    // Only the template's id is kept, for ReturnAccidentSets; the copy's id is dropped, and Update
    // follows the accident through the event number instead.
    mAccidentSets.push_back(sourceId);
  }
}

// Turns one free civilian into a coughing victim and returns that person, or null if nobody
// qualifies. Calling it repeatedly gives different persons, because the filter refuses anyone
// already contaminated.
EPerson* EFPSmog::MakeCoughingPerson() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  auto* person = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    const auto* candidate = dynamic_cast<const EPerson*>(&actor);
    return candidate != nullptr && fpepidemic::IsFreeCivilian(*this, *candidate, fpepidemic::RoleRule::kSmog);
  }));
  if (person == nullptr) return nullptr;
  person->Contaminate(kEpidemicBiological);
  person->SetAnimation(BLString("cough"), true, false, false);
  person->ClearActions();
  // Clearing the actions and then the path stops whatever the person was doing, so that the victim
  // stays put and coughs.
  person->SetPath(nullptr, false, 0.0f, false);
  person->mEventType = mEventId;
  // The id is stored and not the pointer, so a person who leaves the scene later is simply not
  // found when Update looks them up.
  mCoughingPersons.push_back(person->GetId());
  return person;
}

// Makes up to mMaxInjured victims; a failed pick is skipped and not repeated. The event's position
// ends up at the last person found, and with a maximum of 0 or no suitable civilian it does not
// change.
void EFPSmog::ChooseCoughingPersons() {
  for (int32_t i = 0; i < mMaxInjured; ++i) {
    if (EPerson* person = MakeCoughingPerson()) mPosition = EpidemicPlace(person->mPosition);
  }
}

// Picks a victim in the same way as MakeCoughingPerson, but halves the health, counts the person
// in mExtraInjured and leaves the event's position alone. A health of 80 becomes 40. Changes to
// how a cougher is prepared have to be made in both methods.
void EFPSmog::AddCoughingPerson() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  auto* person = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    const auto* candidate = dynamic_cast<const EPerson*>(&actor);
    return candidate != nullptr && fpepidemic::IsFreeCivilian(*this, *candidate, fpepidemic::RoleRule::kSmog);
  }));
  if (person == nullptr) return;
  person->Contaminate(kEpidemicBiological);
  person->mHealth *= 0.5f;
  person->SetAnimation(BLString("cough"), true, false, false);
  person->ClearActions();
  person->SetPath(nullptr, false, 0.0f, false);
  person->mEventType = mEventId;
  mCoughingPersons.push_back(person->GetId());
  ++mExtraInjured;
}

void EFPSmog::ReturnAccidentSets() {
  EFreeplay* controller = EpidemicController();
  const EScene* scene = EScene::Get();
  // The controller needs no null check of its own, since the helper returns null for a null
  // controller.
  EFPEventCarAccident* carAccident = EpidemicCarAccidentKind(controller);
  if (carAccident != nullptr && scene != nullptr) {
    // The templates that still exist go back to the car accident kind's pool of setups.
    for (const int32_t id : mAccidentSets) carAccident->ReturnSetup(id);
  }
  // The list is emptied even if nothing could be returned, so a second call finds no ids and
  // cannot hand the same template back twice.
  mAccidentSets.clear();
}

void EFPSmog::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return;
  // Coughers whose biological contamination is gone are taken out of path mode; those still
  // contaminated are left alone. The list is not trimmed, but mPathFlag limits the call to persons
  // who are in that mode.
  for (const int32_t id : mCoughingPersons) {
    EPerson* person = fpevents::FindPersonById(id);
    if (person != nullptr && person->mPathFlag && !person->mContaminated[kEpidemicBiological])
      person->SetPathMode(false);
  }
  const int32_t dead = controller->CountDeadPersons(mEventId);
  // Success needs all five counts at zero, the traffic accidents included: one remaining wreck
  // keeps the smog open even when everyone is healthy. A death ends it at once as a failure,
  // without the countdown the hail and cloud events use.
  if (controller->CountDestroyedVehicles(mEventId) == 0 && controller->CountWrecks(mEventId) == 0 &&
      controller->CountContaminatedPersons(mEventId) == 0 && controller->CountInjuredPersons(mEventId) == 0 &&
      dead == 0) {
    Finish(true, true);
    // The borrowed templates go back on both outcomes; without this the car accident kind would
    // not get them back from this run.
    ReturnAccidentSets();
  } else if (dead >= 1) {
    Finish(false, true);
    ReturnAccidentSets();
  }
}

// ---------------------------------------------------------------------------------------------
// Hail storm

EFPHail::EFPHail() : EFreeplayEvent("EFPHail") { mTextId = u"ID_FREEPLAYOSTREL_EVENT_HAILSTORM"; }

bool EFPHail::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mMinVictims);
  archive.WriteInt32(mMaxVictims);
  archive.WriteInt32(mMinDamagedVehicles);
  archive.WriteInt32(mMaxDamagedVehicles);
  return !archive.HasFailed();
}

bool EFPHail::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The four slots follow the write order: lowest and highest number of victims, then lowest and
  // highest number of damaged vehicles.
  int32_t values[4] = {};
  for (int32_t& value : values) archive.ReadInt32(value);
  if (archive.HasFailed()) return false;
  mMinVictims = values[0];
  mMaxVictims = values[1];
  mMinDamagedVehicles = values[2];
  mMaxDamagedVehicles = values[3];
  return true;
}

// Ties hail to the weather: the configured frequency counts only while the current state is heavy
// rain, compared without regard to case. In any other weather, or without a weather manager, the
// frequency is 0.
float EFPHail::GetAverageFrequency() const {
  const EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr) return 0.0f;
  const BLWString state = weather->GetCurrentStateName();
  return BLWideCompareNoCase(state.GetText(), kHeavyRain) == 0 ? mAverageFrequency : 0.0f;
}

int32_t EFPHail::DrawCount(int32_t min, int32_t max) { return fpevents::DrawInRange(min, max, false); }

int32_t EFPHail::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  // Unlike the flu or smog, hail refuses to start while it still holds an event number, so
  // mEventId must be negative again before the next storm.
  if (mEventId >= 0) return 0;
  const EWeatherManager* weather = EWeatherManager::Get();
  if (weather != nullptr && weather->IsSpecialStateHeld()) return 0;
  EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return 0;
  // The number is taken only after the weather and controller checks. Taken earlier, a refused
  // attempt would leave it set, and the test at the top would then block later attempts.
  mEventId = controller->TakeEventNumber();
  // Both totals are drawn once, here, and given to the observer; later changes to the limits do
  // not affect a storm already started.
  const int32_t victims = DrawCount(mMinVictims, mMaxVictims);
  const int32_t cars = DrawCount(mMinDamagedVehicles, mMaxDamagedVehicles);
  // The storm is centred on the middle of the event's area: limits of -100 and 300 on one axis
  // give 100.
  const eng::Vec3 centre{(mAreaMin.x + mAreaMax.x) * 0.5f, (mAreaMin.y + mAreaMax.y) * 0.5f,
                         (mAreaMin.z + mAreaMax.z) * 0.5f};
  place = EpidemicPlace(centre);
  controller->AddObserver(new EFPObserverHail(victims, cars, centre, mEventId));
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(kSound, false);
  MarkHiddenStart();
  return 1;
}

void EFPHail::ReleaseHiddenStart() {
  // The counterpart of Trigger's AddObserver for a storm that is given up during its hidden start.
  fpepidemic::RemoveWeatherObserver(EFPObserverHail::kType);
}

bool EFPHail::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  // No defaults are set on a reset here, so a key that cannot be read leaves its limit at the
  // previous value and makes the result false.
  loaded = ReadIntParameter(element, "MinVictims", mMinVictims) && loaded;
  loaded = ReadIntParameter(element, "MaxVictims", mMaxVictims) && loaded;
  loaded = ReadIntParameter(element, "MinDamagedVehicles", mMinDamagedVehicles) && loaded;
  loaded = ReadIntParameter(element, "MaxDamagedVehicles", mMaxDamagedVehicles) && loaded;
  // The range checks do not influence the return value; limits in the wrong order still count as
  // loaded.
  fpevents::CheckRange(mTypeName, "MinVictims", "MaxVictims", static_cast<float>(mMinVictims),
                       static_cast<float>(mMaxVictims));
  fpevents::CheckRange(mTypeName, "MinDamagedVehicles", "MaxDamagedVehicles", static_cast<float>(mMinDamagedVehicles),
                       static_cast<float>(mMaxDamagedVehicles));
  return loaded;
}

int32_t EFPHail::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreHail); }

void EFPHail::Update() {
  if (!mActive) return;
  EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return;
  // Deaths play no part in this test. They are looked at further down, only while an injured
  // person, a destroyed vehicle or a wreck is still counted.
  if (controller->CountInjuredPersons(mEventId) == 0 && controller->CountDestroyedVehicles(mEventId) == 0 &&
      controller->CountWrecks(mEventId) == 0) {
    Finish(true, true);
    return;
  }
  if (controller->CountDeadPersons(mEventId) < 1) return;
  // A negative countdown means no death has been handled yet. The first one starts the clock, and
  // the outcome is left to a later Update.
  if (mCountdown < 0.0f) {
    mCountdown = fpevents::DeadBodyCountdown();
    return;
  }
  // The remaining time is waited out only while no wreck is counted. With a wreck on the map, the
  // event fails on the Update after the clock was started, even with time left.
  if (mCountdown > 0.0f && controller->CountWrecks(mEventId) == 0) return;
  EScene* scene = EScene::Get();
  // Ids are gathered first and the bodies removed afterwards, so that RemoveBody cannot disturb
  // the list while it is being walked.
  std::vector<int32_t> animals;
  if (scene != nullptr) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = dynamic_cast<const EPerson*>(node->mValue);
      if (person != nullptr && person->mEventType == mEventId && person->GetRoleType() == PRT_ANIMAL)
        animals.push_back(person->GetId());
    }
  }
  for (const int32_t id : animals) {
    EPerson* animal = fpevents::FindPersonById(id);
    // Only dead or living animals of this event that can be interrupted are removed; the others,
    // and all human victims, stay where they are when the event fails.
    if (animal != nullptr && animal->IsInterruptible()) fpevents::RemoveBody(*animal);
  }
  Finish(false, true);
}

// ---------------------------------------------------------------------------------------------
// Radioactive cloud

EFPRadioactiveCloud::EFPRadioactiveCloud() : EFreeplayEvent("EFPRadioactiveCloud") {
  mTextId = u"ID_FREEPLAYOSTREL_EVENT_RADIOACTIVE_CLOUD";
}

bool EFPRadioactiveCloud::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mPathId);
  archive.WriteInt32(mCloudId);
  archive.WriteFloat(mContaminationRadius);
  // The number of paths goes first, because SerializeFrom needs it to know how many ids follow.
  archive.WriteUInt32(static_cast<uint32_t>(mPaths.size()));
  for (const int32_t id : mPaths) archive.WriteInt32(id);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPRadioactiveCloud::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t pathId = -1, cloudId = -1, mapType = -1;
  float radius = 0.0f;
  uint32_t count = 0;
  archive.ReadInt32(pathId);
  archive.ReadInt32(cloudId);
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadUInt32(count);
  // The count is checked before it drives the loop, so a damaged archive cannot cause a huge
  // number of reads. SetFailed makes the archive itself report the error, not just this method.
  if (archive.HasFailed() || count > fpevents::kMaxRecordIds) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> paths;
  const EScene* scene = EScene::Get();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = -1;
    // The id is read even if its path is then dropped; skipping the read would shift every value
    // after it. Without a scene, no path is kept.
    archive.ReadInt32(id);
    // A path the scene does not hold any more is dropped.
    if (scene != nullptr && scene->FindPath(id) != nullptr) paths.push_back(id);
  }
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mPathId = pathId;
  mCloudId = cloudId;
  mContaminationRadius = radius;
  mPaths = std::move(paths);
  mMapType = mapType;
  return true;
}

// Collects the paths a cloud may follow, recognised by the start of their names. The list is
// rebuilt on each call, and as long as it is empty Trigger cannot start.
void EFPRadioactiveCloud::Init() {
  EFreeplayEvent::Init();
  mPaths.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
    const Actor* path = node->mValue;
    if (path != nullptr && EpidemicHasPrefix(path->GetWideName(), kPathPrefix)) mPaths.push_back(path->GetId());
  }
}

int32_t EFPRadioactiveCloud::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  // A path id of 0 or more means a cloud is already under way, so a second one is refused until
  // Update sets the id back to -1.
  if (mPathId >= 0 || mPaths.empty()) return 0;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EpidemicController();
  PrototypeManager* prototypes = PrototypeManager::Get();
  if (scene == nullptr || controller == nullptr || prototypes == nullptr) return 0;
  EPath* path = nullptr;
  int32_t seen = 0;
  for (const int32_t id : mPaths) {
    auto* candidate = dynamic_cast<EPath*>(scene->FindPath(id));
    if (candidate == nullptr) continue;
    ++seen;
    // Picks evenly in one pass: the k-th path found replaces the current choice with chance 1/k.
    // With three paths the first survives with 1 x 1/2 x 2/3 = 1/3, the same as the others. Ids
    // without a path are not counted, so they do not skew the draw.
    if (BLRand15() % seen == 0) path = candidate;
  }
  if (path == nullptr) return 0;
  Prototype* prototype = prototypes->GetPrototype(BLWString(kCloudPrototype));
  if (prototype == nullptr) return 0;
  auto* cloud = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (cloud == nullptr) return 0;
  // Members change only from here on, once the cloud exists. A failure above leaves mPathId at -1,
  // and the event can be tried again.
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  mPathId = path->GetId();
  mCloudId = cloud->GetId();
  cloud->mContaminating = true;
  cloud->mContaminationKind = mMapType == 2 ? kEpidemicBiological : 0;
  cloud->mContaminationRadius = mContaminationRadius;
  const eng::Vec4 start = path->GetStartPoint();
  // The cloud is moved to the path's start before it is given the path to follow.
  cloud->SetPositionVector(eng::Vec3{start.x, start.y, start.z});
  cloud->SetPath(path, true, 0.0f, false);
  cloud->mTerrainClass = kCloudTerrainClass;
  MarkActive();
  cloud->mEventType = mEventId;
  // The reported place is a lane point further along the path and not the spot where the cloud
  // appears.
  place = path->GetLanePoint(2);
  object = cloud;
  // This observer is given the cloud's id and not the event number; Update later removes it by
  // type.
  controller->AddObserver(new EFPObserverRadioactiveCloud(cloud->GetId()));
  return 2;
}

bool EFPRadioactiveCloud::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  // Only the text is reset, because a drill loaded earlier replaces it; the radius keeps its value
  // until the key is read.
  if (reset) mTextId = u"ID_FREEPLAYOSTREL_EVENT_RADIOACTIVE_CLOUD";
  float metres = 0.0f;
  if (ReadFloatParameter(element, "ContaminationRadius", metres)) {
    mContaminationRadius = fpevents::MetersToUnits(metres);
  } else {
    loaded = false;
  }
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  if (mapType && mMapType == 2) {
    mTextId = u"ID_FREEPLAY_EVENT_RADIOACTIVE_CLOUD_MAP_DRILL";
    mSupervisorStart = u"ID_SUPERV_EVENT_105";
  }
  return loaded && mapType;
}

int32_t EFPRadioactiveCloud::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRadioactiveCloud); }

void EFPRadioactiveCloud::Update() {
  if (!mActive) return;
  EFreeplay* controller = EpidemicController();
  const EScene* scene = EScene::Get();
  if (controller == nullptr) return;
  // The cloud is looked up by id each time, as it may have left the scene. The test for a negative
  // id covers an event without a cloud.
  const bool cloudPresent = scene != nullptr && mCloudId >= 0 && scene->FindActor(mCloudId) != nullptr;
  // The event lasts while the cloud exists or any of its persons is still counted. Only when both
  // are gone does it end as a success.
  const bool busy = cloudPresent || controller->CountPersons(mEventId) > 0;
  bool success = true;
  if (busy) {
    if (controller->CountDeadPersons(mEventId) < 1) return;
    // A death does not fail the event at once: the first Update that sees it starts the countdown,
    // and later ones wait here until it reaches zero.
    if (!EpidemicCountdownOver(*this)) return;
    controller->RemoveObserverOfType(EFPObserverRadioactiveCloud::kType);
    // On a failure the event's remaining persons are taken off the map; on a success there are
    // none left to remove.
    controller->DeleteEventPersons(mEventId);
    success = false;
  } else {
    controller->RemoveObserverOfType(EFPObserverRadioactiveCloud::kType);
  }
  // Both ids have to be cleared, since Trigger refuses to start while mPathId is 0 or more.
  mPathId = -1;
  mCloudId = -1;
  Finish(success, true);
}

// ---------------------------------------------------------------------------------------------
// Animal cadavers

EFPAnimalCadaver::EFPAnimalCadaver() : EFreeplayEvent("EFPAnimalCadaver") {
  mTextId = u"ID_FREEPLAY_EVENT_ANIMALCADAVER";
}

// Reads the group from the two characters after the prefix, giving 0 to 99, or -1 for a name
// without the prefix. A missing or non-digit character counts as 0: "07" gives 7, "3" gives 30,
// "1x" gives 10 and the bare prefix gives 0.
int32_t EFPAnimalCadaver::GroupOfName(const BLWString& name) {
  if (!EpidemicHasPrefix(name, kTemplatePrefix)) return -1;
  const int32_t prefix = static_cast<int32_t>(std::strlen(kTemplatePrefix));
  const char16_t* text = name.GetText();
  int32_t group = 0;
  for (int32_t i = 0; i < 2; ++i) {
    const char16_t c = prefix + i < name.GetLength() ? text[prefix + i] : u'0';
    group = group * 10 + (c >= u'0' && c <= u'9' ? c - u'0' : 0);
  }
  return group;
}

// A person who no longer exists counts as not in view, so Trigger tests for existence separately.
bool EFPAnimalCadaver::IsCadaverInView(int32_t personId) {
  const EFreeplay* controller = EpidemicController();
  const EPerson* person = fpevents::FindPersonById(personId);
  return controller != nullptr && person != nullptr && controller->IsObjectInView(person);
}

bool EFPAnimalCadaver::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mGroup);
  archive.WriteFloat(mContamRange);
  archive.WriteInt32(static_cast<int32_t>(mGroups.size()));
  for (const auto& [group, ids] : mGroups) {
    archive.WriteInt32(group);
    // The ids are written by hand as a count followed by the values, while the reader uses
    // ReadIdList, so this layout must stay the one that function expects.
    archive.WriteInt32(static_cast<int32_t>(ids.size()));
    for (const int32_t id : ids) archive.WriteInt32(id);
  }
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

bool EFPAnimalCadaver::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t group = -1, groups = 0, mapType = -1;
  float range = 0.0f;
  archive.ReadInt32(group);
  if (!fpevents::ReadFiniteFloats(archive, {&range})) return false;
  archive.ReadInt32(groups);
  if (archive.HasFailed() || groups < 0 || groups > static_cast<int32_t>(fpevents::kMaxRecordIds)) {
    archive.SetFailed();
    return false;
  }
  std::map<int32_t, std::vector<int32_t>> read;
  for (int32_t i = 0; i < groups; ++i) {
    int32_t number = 0;
    archive.ReadInt32(number);
    std::vector<int32_t> ids;
    if (!fpevents::ReadIdList(archive, ids)) return false;
    // If a group number appears twice in the archive, the later list replaces the earlier one.
    read[number] = std::move(ids);
  }
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mGroup = group;
  mContamRange = range;
  mGroups = std::move(read);
  mMapType = mapType;
  return true;
}

// Finds the placed persons that serve as templates, sorts them into groups by name and hides them.
// They are only models: Trigger makes new persons from them, so the same group can be used again.
void EFPAnimalCadaver::Init() {
  EFreeplayEvent::Init();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr) continue;
    const int32_t group = GroupOfName(person->GetWideName());
    if (group < 0) continue;
    std::vector<int32_t>& ids = mGroups[group];
    // Init runs once per map; a second call does not list a template twice.
    if (std::find(ids.begin(), ids.end(), person->GetId()) == ids.end()) ids.push_back(person->GetId());
    person->SetFlag(OF_HIDDEN);
    // Hide is skipped for a template that is hidden already. From then on its place is read from
    // mHiddenPosition, as Trigger does.
    if (!person->IsHidden()) person->Hide();
  }
}

// Works in three steps: choose a group that is out of view, check the place of each template in
// it, then create the cadavers. Checking the whole group first means that one blocked place stops
// the start before any cadaver exists.
int32_t EFPAnimalCadaver::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EpidemicController();
  if (scene == nullptr || controller == nullptr) return 0;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  std::vector<int32_t> candidates;
  for (const auto& [group, ids] : mGroups) {
    // The first template stands for its whole group: the group is a candidate only if that one
    // still exists and is not in view.
    if (!ids.empty() && fpevents::FindPersonById(ids.front()) != nullptr && !IsCadaverInView(ids.front()))
      candidates.push_back(group);
  }
  if (candidates.empty()) return 0;
  mGroup = candidates[static_cast<size_t>(BLRand15()) % candidates.size()];
  const std::vector<int32_t>& templates = mGroups[mGroup];
  ERouteFinder* finder = ERouteFinder::Get();
  for (const int32_t id : templates) {
    EPerson* model = fpevents::FindPersonById(id);
    if (model == nullptr || model->GetPrototype() == nullptr) return 0;
    // A hidden person's place is kept in mHiddenPosition, so mPosition is used only for a template
    // that is visible.
    const eng::Vec3 at = model->IsHidden() ? eng::Vec3{model->mHiddenPosition.x, model->mHiddenPosition.y,
                                                       model->mHiddenPosition.z}
                                           : model->mPosition;
    if (!IsValidPosition(EpidemicPlace(at), false)) return 0;
    if (finder != nullptr && finder->HasCollision(model, at, model->mRotation, 0, 0.0f)) return 0;
  }
  EPerson* first = nullptr;
  for (const int32_t id : templates) {
    EPerson* model = fpevents::FindPersonById(id);
    if (model == nullptr) continue;
    const eng::Vec3 at = model->IsHidden() ? eng::Vec3{model->mHiddenPosition.x, model->mHiddenPosition.y,
                                                       model->mHiddenPosition.z}
                                           : model->mPosition;
    auto* cadaver = static_cast<EPerson*>(scene->AddActor(new EPerson(model->GetPrototype()), false));
    // A template that yields no cadaver is skipped and the rest still appear; the start fails only
    // if not a single one was created.
    if (cadaver == nullptr) continue;
    fpevents::PlaceLikePlaceholder(*cadaver, *model, at, model->mRotation);
    cadaver->SetRole(PRT_ANIMAL, false);
    cadaver->GetWaitingPoint();
    // These three fields make the cadaver a source that contaminates its surroundings, whereas the
    // Contaminate call further down marks the cadaver itself as contaminated.
    cadaver->mContaminating = true;
    cadaver->mContaminationKind = kEpidemicChemical;
    cadaver->mContaminationRadius = mContamRange;
    cadaver->Kill(0, -1);
    // The event's cadavers lie until they are carried off or cleaned. Their injured and dying
    // steps run at once, and the fade every dead animal gets in freeplay is taken off again:
    // faded, a cadaver would stay hidden and contaminated, and the event could never be solved.
    cadaver->UpdateInjury();
    cadaver->UpdateDying();
    // Has to come after the injured and dying steps; cleared before them, the fade would be back.
    cadaver->ClearActions();
    // Update counts contaminated persons under the event's number, so this call together with the
    // tag below is what keeps the event open until the cadavers are dealt with.
    cadaver->Contaminate(kEpidemicChemical);
    cadaver->SetFlag(OF_PULLABLE);
    cadaver->mEventType = mEventId;
    if (first == nullptr) first = cadaver;
  }
  if (first == nullptr) return 0;
  place = EpidemicPlace(first->mPosition);
  object = first;
  controller->AddObserver(new EFPObserverAnimalCadaver(mEventId));
  MarkActive();
  return 2;
}

bool EFPAnimalCadaver::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  float metres = 0.0f;
  // The range is given in metres and converted; if the key is missing, the old range stays and the
  // load reports false.
  if (ReadFloatParameter(element, "ContamRange", metres)) {
    mContamRange = fpevents::MetersToUnits(metres);
  } else {
    loaded = false;
  }
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  if (mapType && mMapType == 2) mSupervisorStart = u"ID_SUPERV_EVENT_101";
  return loaded && mapType;
}

int32_t EFPAnimalCadaver::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreAnimalCadaver); }

void EFPAnimalCadaver::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EpidemicController();
  if (controller == nullptr) return;
  if (controller->CountContaminatedPersons(mEventId) > 0) {
    // A death matters only while something of the event is still contaminated. Once that count is
    // zero, the event is won without looking at deaths.
    if (controller->CountDeadPersons(mEventId) > 0) Finish(false, true);
    return;
  }
  Finish(true, true);
}

namespace fpevents {

// Creates an event from its type name and gives the caller ownership. The comparison is exact,
// including case, and a null or unknown name returns null. A new kind has to be added here under
// the name its constructor passes to EFreeplayEvent.
std::unique_ptr<EFreeplayEvent> MakeEpidemicKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPFluEpidemic") == 0) return std::make_unique<EFPFluEpidemic>();
  if (std::strcmp(typeName, "EFPSwineFlu") == 0) return std::make_unique<EFPSwineFlu>();
  if (std::strcmp(typeName, "EFPSmog") == 0) return std::make_unique<EFPSmog>();
  if (std::strcmp(typeName, "EFPHail") == 0) return std::make_unique<EFPHail>();
  if (std::strcmp(typeName, "EFPRadioactiveCloud") == 0) return std::make_unique<EFPRadioactiveCloud>();
  if (std::strcmp(typeName, "EFPAnimalCadaver") == 0) return std::make_unique<EFPAnimalCadaver>();
  return nullptr;
}

}  // namespace fpevents
