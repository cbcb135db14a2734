/*
 * Runs the technical mishaps of free play: cars that catch fire, short circuits, gas explosions,
 * failed traffic lights and railway gates, burst hydrants and live electric boxes. A kind's
 * Trigger picks a fitting object at random, changes the scene and returns 2, or returns 0 when no
 * event starts. The light, hydrant and box kinds also work with an observer that watches the
 * broken object and reacts when somebody uses it to repair it. The light's observer finishes its
 * event itself; the hydrant and box observers flip a field on the object, which the event's Update
 * reads. Saved records carry the identifiers and settings, so each pair of write and read methods
 * must keep the same field order and version test.
 */
#include "game/freeplay/events/technical_events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_cvars.h"
#include "game/actors/liquid.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/industry_observer.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_play.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// A gas object may list at most this many fire objects in a record.
constexpr int32_t kTechMaxRecordIds = 65536;
// The record of one kind's own fields follows the base record from this version on; an archive of
// an older version is written and read with the base record alone, so both sides always agree.
bool TechHasOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

BLString TechLower(const BLString& text) {
  BLString lower = text;
  lower.MakeLower();
  return lower;
}

// A text shorter than the prefix is refused first, which also keeps the loop from reading past its
// end. An empty prefix matches any text.
bool TechStartsWithNoCase(const BLString& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (static_cast<size_t>(text.GetLength()) < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (BLAnsiToLower(text.GetText()[i]) != BLAnsiToLower(prefix[i])) return false;
  }
  return true;
}

// An object without a prototype matches no prefix, so callers need no null test of their own.
bool TechPrototypeStartsWith(const EGenericObject& object, const char* prefix) {
  const Prototype* prototype = object.GetPrototype();
  return prototype != nullptr && TechStartsWithNoCase(prototype->mName.ToNarrow(), prefix);
}

// The fourth component is 1, the homogeneous form of a point rather than a direction.
eng::Vec4 TechPlace(const EGenericObject& object) {
  return eng::Vec4{object.mPosition.x, object.mPosition.y, object.mPosition.z, 1.0f};
}

// Inside the event's placement area on x and y (bounds included).
bool TechInArea(const EFreeplayEvent& event, const EGenericObject& object) {
  const eng::Vec3& p = object.mPosition;
  return p.x >= event.GetAreaMin().x && p.x <= event.GetAreaMax().x && p.y >= event.GetAreaMin().y &&
         p.y <= event.GetAreaMax().y;
}

// Whether some person of the scene carries the object.
bool TechIsCarried(const EScene& scene, int32_t id) {
  // Walks the whole person registry, so the cost grows with the number of persons. The test on the
  // carrier's own identifier keeps an object from counting as its own carrier.
  for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
    const auto* carrier = static_cast<const EGenericObject*>(node->mValue);
    if (carrier != nullptr && carrier->GetId() != id && carrier->GetCarriedPersonID() == id) return true;
  }
  return false;
}

// Reads a float of the kind's record and refuses one that is not finite.
bool TechReadFinite(BLArchive& archive, float& value) {
  // The value goes through a local, so the caller's variable keeps its old content when the read
  // fails or gives an infinity or NaN. Marking the archive as failed lets later HasFailed tests
  // see the refusal too.
  float read = 0.0f;
  archive.ReadFloat(read);
  if (archive.HasFailed()) return false;
  if (!std::isfinite(read)) {
    archive.SetFailed();
    return false;
  }
  value = read;
  return true;
}

// What the object, where it stands, collides with, in the order of the collision shapes: through
// the route finder's shapes when it runs (as a moving object asks), else through the scene's
// collision query.
void TechCollidingObjects(const EGenericObject& object, std::vector<EGenericObject*>& out) {
  out.clear();
  ERouteFinder* finder = ERouteFinder::Get();
  const EScene* scene = EScene::Get();
  // The shapes are used only if the running route finder is the very one the scene seam hands out;
  // with any other finder behind the seam, the query at the end answers instead.
  if (finder != nullptr && scene != nullptr && &GetSceneRouteFinder() == finder) {
    CollisionShapeSet shapes;
    finder->FindCollisions(&object, ETransform{object.mPosition, object.mRotation}, shapes, 0, zq_rf_msd.GetFloat());
    // An object may own several shapes, and it is reported once, at the place of its first
    // accepted shape. Area shapes are skipped before their owner is noted, so an owner whose area
    // shape comes first can still be reported for a later solid one.
    std::set<int32_t> seen;
    for (ECollisionObject* shape : shapes) {
      if (shape->GetKind() == ECollisionObject::kArea || !seen.insert(shape->GetOwner()).second) continue;
      EGenericObject* other = scene->FindGenericObject(shape->GetOwner());
      if (other != nullptr && other != &object) out.push_back(other);
    }
    return;
  }
  GetSceneRouteFinder().CollectCollisions(&object, object.mPosition, object.mRotation, out);
}

// These makers build an observer without arguments. RegisterTechnicalObservers passes their
// addresses as creators, so they must stay plain functions with this signature.
EFreeplayObserver* TechMakeTrafficObserver() { return new EFPObserverTrafficLightFailure(); }
EFreeplayObserver* TechMakeHydrantObserver() { return new EFPObserverHydrantDamaged(); }
EFreeplayObserver* TechMakeShockObserver() { return new EFPObserverElectricShock(); }

// The name of an actor in lower case starts with the prefix.
bool TechNamed(const Actor& actor, const char* prefix) { return TechStartsWithNoCase(actor.GetName(), prefix); }

// Compares whole names without regard to case, unlike TechNamed, which looks at the beginning
// alone.
bool TechSameName(const Actor& actor, const BLString& name) {
  return BLAnsiCompareNoCase(actor.GetName().GetText(), name.GetText()) == 0;
}

// An "EActionUse" on the watched object gets the repair's duration (the use action hands out its
// duration's address in slot 3); whether it concerned the object.
// u = rand() / 32767: a draw in 0 … 1.
float TechUnitDraw() { return static_cast<float>(BLRand15()) / 32767.0f; }

// Shared by the hydrant and electric-box observers. It returns false and writes nothing when
// another action starts or another object is used; it returns true for the watched object even if
// slot 3 holds no address.
bool TechSetUseDuration(const char* className, EActionInfo* info, int32_t watchedId, float seconds) {
  if (className == nullptr || std::strcmp(className, "EActionUse") != 0 || info == nullptr) return false;
  const EGenericObject* used = info->GetObject(1);
  // Slot 1 may hold the object itself or just its number, so the number is read when there is no
  // object.
  const int32_t usedId = used != nullptr ? used->GetId() : info->GetInt(1);
  // A watched identifier of 0 or less is refused, so an observer without an object cannot match an
  // action whose slot is equally unset.
  if (usedId != watchedId || watchedId <= 0) return false;
  // The address is that of the action's own float, so writing through it changes how long this one
  // use takes.
  if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = seconds;
  return true;
}

// The identifier list of a record: a count (refused beyond kTechMaxRecordIds or the bytes left)
// and the identifiers; those that do not resolve now are dropped.
bool TechReadIdList(BLArchive& archive, std::vector<int32_t>& ids, Actor* (EScene::*find)(int32_t) const) {
  // Clears the list before reading, so what was collected earlier is replaced by the record. The
  // pointer to a member function tells in which registry of the scene the identifiers are looked
  // up.
  ids.clear();
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  // An identifier takes four bytes, so a count of 10 needs at least 40 bytes left. Testing this
  // before the loop keeps a damaged count from driving a long run of reads.
  if (count > static_cast<uint32_t>(kTechMaxRecordIds) || static_cast<int64_t>(count) * 4 > archive.GetBytesLeft()) {
    archive.SetFailed();
    return false;
  }
  const EScene* scene = EScene::Get();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t id = -1;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    // The identifier has been read by now even when it is dropped, so the archive stands at the
    // next field whatever resolves. Without a scene the list ends empty, yet the read succeeds.
    if (scene != nullptr && (scene->*find)(id) != nullptr) ids.push_back(id);
  }
  return true;
}

// Counterpart of TechReadIdList: an unsigned count, then the identifiers in list order. Failure is
// not tested here; the calling SerializeTo asks the archive at its end.
void TechWriteIdList(BLArchive& archive, const std::vector<int32_t>& ids) {
  archive.WriteUInt32(static_cast<uint32_t>(ids.size()));
  for (int32_t id : ids) archive.WriteInt32(id);
}

// Returns the first actor in list order whose whole name matches. Identifiers that no longer
// resolve are passed over, so a list may outlive some of its objects.
Actor* TechFindInList(const std::vector<int32_t>& ids, const BLString& name, Actor* (EScene::*find)(int32_t) const) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (int32_t id : ids) {
    Actor* actor = (scene->*find)(id);
    if (actor != nullptr && TechSameName(*actor, name)) return actor;
  }
  return nullptr;
}

// The flood's own test of its zone: a person or vehicle in it that belongs to another event.
bool TechZoneHoldsOtherEvents(Actor& zoneActor) {
  auto* zone = dynamic_cast<VirtualObject*>(&zoneActor);
  if (zone == nullptr) return false;
  // GetFoundObjects returns what this search found, so the search has to run first. An event type
  // of 0 or more marks an object as belonging to an event.
  zone->CheckObjects(AK_VEHICLE | AK_PERSON);
  for (Actor* actor : zone->GetFoundObjects()) {
    const auto* object = dynamic_cast<const EGenericObject*>(actor);
    if (object != nullptr && object->mEventType >= 0) return true;
  }
  return false;
}

// Does nothing for an identifier that is unknown or does not name a virtual object, so it can be
// called with -1.
void TechSetZoneClass(int32_t zoneId, const char* terrainClass) {
  EScene* scene = EScene::Get();
  auto* zone = scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(zoneId)) : nullptr;
  if (zone == nullptr) return;
  zone->AddTerrainClass(BLString(terrainClass));
  // Comes after the class change, because the route finder is handed the zone itself and must find
  // the new class on it.
  GetSceneRouteFinder().UpdateTerrainClass(zone);
}

}  // namespace

// =============================================================================================
// Car defect

EFPEventCivilcarDefect::EFPEventCivilcarDefect() : EFreeplayEvent("EFPEventCivilcarDefect") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_CIVILCARDEFECT");
}

bool EFPEventCivilcarDefect::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.WriteInt32(mVehicleId);
  archive.WriteFloat(mAverageTimeTillExplode);
  return !archive.HasFailed();
}

// Both fields are read into locals and stored together at the end, so a record that breaks off
// leaves this kind's fields as they were.
bool EFPEventCivilcarDefect::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  int32_t vehicleId = -1;
  float average = 0.0f;
  archive.ReadInt32(vehicleId);
  if (archive.HasFailed() || !TechReadFinite(archive, average)) return false;
  mVehicleId = vehicleId;
  mAverageTimeTillExplode = average;
  return true;
}

// A vehicle identifier of -1 means that no car has been chosen, which Trigger requires. The
// average time is a loaded parameter and is left alone.
void EFPEventCivilcarDefect::Init() {
  EFreeplayEvent::Init();
  mVehicleId = -1;
}

bool EFPEventCivilcarDefect::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // On a reset the default is put in before the element is read, so a value from the element wins
  // over the 60 seconds.
  if (reset) mAverageTimeTillExplode = 60.0f;
  // Read into its own variable before the results are joined: writing the call after && would skip
  // this parameter whenever the common ones failed.
  const bool own = ReadFloatParameter(element, "AverageTimeTillExplode", mAverageTimeTillExplode);
  return common && own;
}

int32_t EFPEventCivilcarDefect::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCivilcarDefect); }

// Accepts a moving civilian car that is empty, visible, unattached and not in a container. State 4
// must be refused, since Update takes it as the loss of the car and would end the event at its
// next call.
bool EFPEventCivilcarDefect::IsCandidate(const EGenericObject& object) {
  const auto* vehicle = dynamic_cast<const EVehicle*>(&object);
  if (vehicle == nullptr || vehicle->mObjectState == 4 || vehicle->IsLocalPlayerUnit() || !vehicle->IsCivil())
    return false;
  if (vehicle->mParking || vehicle->IsWrecked() || vehicle->mContainerID != -1 || vehicle->IsHidden() ||
      vehicle->HasFlag(OF_HIDDEN) || vehicle->mAttachedToID > 0 || vehicle->GetPassengerCount() != 0)
    return false;
  // A car that follows no path is left out even if it merely stands still for a moment.
  if (!vehicle->IsFollowingPath()) return false;
  const int terrain = vehicle->GetTerrainClass();
  if (terrain == 5 || terrain == 6) return false;
  return !TechStartsWithNoCase(vehicle->GetName(), "train");
}

// Spreads the burn time between 75 and 125 percent of the average and returns the seconds for one
// of ten smoke levels. With an average of 60 and a draw of 0 it is 45 / 10 = 4.5; with a draw of
// 16384, u is 0.5 and it is (15 + 45) / 10 = 6. The lower bound of 0.01 keeps the step above zero
// for an average of 0 or less.
float EFPEventCivilcarDefect::BurnOutFactor(float averageSeconds, int32_t draw) {
  const float u = static_cast<float>(draw) / 32768.0f;
  const float d = averageSeconds;
  return std::max((d * u * 0.5f + d * 0.75f) / 10.0f, 0.01f);
}

int32_t EFPEventCivilcarDefect::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  // A vehicle identifier of 0 or more means a car is still being tracked, so a second one is not
  // set on fire before Update releases the first.
  if (overBudget || mVehicleId >= 0 || scene == nullptr) return 0;
  Actor* chosen = fpevents::ChooseInRegistry(scene->mVehicles, [this](Actor& actor) {
    const auto& vehicle = static_cast<const EGenericObject&>(actor);
    return IsCandidate(vehicle) && TechInArea(*this, vehicle);
  });
  // The cast gives null both when nothing was chosen and when the choice is no vehicle, so one
  // test covers the two.
  auto* vehicle = dynamic_cast<EVehicle*>(chosen);
  if (vehicle == nullptr) return 0;
  vehicle->SetDestroyed(true);
  // The wreck's smoke rises one level per this many seconds and the car burns at level 10.
  vehicle->mSmokeLevelDuration = BurnOutFactor(mAverageTimeTillExplode, BLRand15());
  place = TechPlace(*vehicle);
  MarkActive();
  mVehicleId = vehicle->GetId();
  return 2;
}

// The car's fate decides the result: gone from the scene is a success, still there in state 4 is a
// failure, and any other state means waiting on.
void EFPEventCivilcarDefect::Update() {
  if (!mActive) return;
  EScene* scene = EScene::Get();
  const auto* vehicle = scene != nullptr ? static_cast<EGenericObject*>(scene->FindVehicle(mVehicleId)) : nullptr;
  if (vehicle != nullptr && vehicle->mObjectState != 4) return;
  Finish(vehicle == nullptr, true);
  // Releasing the identifier lets Trigger choose a new car the next time.
  mVehicleId = -1;
}

// =============================================================================================
// Short circuit

EFPEventShortCircuit::EFPEventShortCircuit() : EFreeplayEvent("EFPEventShortCircuit") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSE");
}

bool EFPEventShortCircuit::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.WriteFloat(mInjureInhousePersons);
  archive.WriteFloat(mBurnHouse);
  archive.WriteInt32(mVariant);
  archive.WriteInt32(mPersonId);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

// The fields are read into locals and stored only after the whole record has passed its tests, so
// a refused record changes none of this kind's fields.
bool EFPEventShortCircuit::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  float injure = 0.0f, burn = 0.0f;
  int32_t variant = 0, personId = -1, mapType = -1;
  if (!TechReadFinite(archive, injure) || !TechReadFinite(archive, burn)) return false;
  archive.ReadInt32(variant);
  archive.ReadInt32(personId);
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  // The variants are 0 for none, 1 for a hurt person, 2 for a burning house and 3 for both. A
  // number outside this range would match no case in Update, and an active event would then have
  // no way to end there.
  if (variant < 0 || variant > 3) {
    BLConsolePrintf("?EFPEventShortCircuit::SerializeFrom: variant %d out of range", variant);
    archive.SetFailed();
    return false;
  }
  mInjureInhousePersons = injure;
  mBurnHouse = burn;
  mVariant = variant;
  mPersonId = personId;
  mMapType = mapType;
  return true;
}

// Forgets the victim and the variant of an earlier run. The percentages stay, as they come from
// LoadParameters.
void EFPEventShortCircuit::Init() {
  EFreeplayEvent::Init();
  mPersonId = -1;
  mVariant = 0;
}

bool EFPEventShortCircuit::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mInjureInhousePersons = 50.0f;
    mBurnHouse = 50.0f;
  }
  const bool injure = ReadFloatParameter(element, "InjureInhousePersons", mInjureInhousePersons);
  const bool burn = ReadFloatParameter(element, "BurnHouse", mBurnHouse);
  const bool map = ReadIntParameter(element, "MapType", mMapType);
  return common && injure && burn && map;
}

int32_t EFPEventShortCircuit::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreShortCircuit); }

// Turns what happened into the texts and the variant that Update follows. A burning house counts 2
// and a hurt person 1, so both together give 3. With neither it returns false and leaves the
// outcome untouched, even if a television imploded.
bool EFPEventShortCircuit::DescribeOutcome(bool television, bool house, bool person, bool drill, Outcome& outcome) {
  if (!house && !person) return false;
  if (television) {
    if (house && person) {
      outcome = drill ? Outcome{u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSEANDPERSON_MAP_DRILL", u"ID_SUPERV_EVENT_100", 3}
                      : Outcome{u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSEANDPERSON", u"ID_SUPERV_EVENT08", 3};
    } else if (house) {
      outcome = drill ? Outcome{u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSE_MAP_DRILL", u"ID_SUPERV_EVENT_99", 2}
                      : Outcome{u"ID_FREEPLAY_EVENT_IMPLODINGTV_HOUSE", u"ID_SUPERV_EVENT06", 2};
    } else {
      outcome = drill ? Outcome{u"ID_FREEPLAY_EVENT_IMPLODINGTV_PERSON_MAP_DRILL", u"ID_SUPERV_EVENT_98", 1}
                      : Outcome{u"ID_FREEPLAY_EVENT_IMPLODINGTV_PERSON", u"ID_SUPERV_EVENT07", 1};
    }
    return true;
  }
  // Without a television only the case of the house alone has a drill text; the cases with a
  // person use the same texts on a drill map as elsewhere.
  if (house && person) {
    outcome = Outcome{u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSEANDPERSON", u"ID_SUPERV_EVENT04", 3};
  } else if (house) {
    outcome = drill ? Outcome{u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSE_MAP_DRILL", u"ID_SUPERV_EVENT_97", 2}
                    : Outcome{u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_HOUSE", u"ID_SUPERV_EVENT03", 2};
  } else {
    outcome = Outcome{u"ID_FREEPLAY_EVENT_SHORTCIRCUIT_PERSON", u"ID_SUPERV_EVENT04", 1};
  }
  return true;
}

// Works in steps that each may or may not happen: choose a building, perhaps set it on fire,
// perhaps hurt an occupant, destroy televisions, then pick the texts from the result. The last two
// kinds of damage are possible only in an enterable house.
int32_t EFPEventShortCircuit::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || scene == nullptr) return 0;
  // 1. A house four times in five, else an enterable house.
  const bool openHouse = BLRand15() % 5 == 0;
  // The registry is chosen together with the test: an ordinary house needs to be unburnt, not in
  // state 4 and inside the area, while an enterable one must also have a ground entrance and a
  // valid position.
  Actor* chosen = fpevents::ChooseInRegistry(openHouse ? scene->mOpenHouses : scene->mHouses, [&](Actor& actor) {
    auto& building = static_cast<EGenericObject&>(actor);
    if (building.IsBurning() || building.mObjectState == 4 || !TechInArea(*this, building)) return false;
    if (!openHouse) return true;
    auto* open = dynamic_cast<EOpenHouse*>(&building);
    return open != nullptr && open->HasGroundEntrance() && IsValidPosition(TechPlace(building), true);
  });
  auto* building = static_cast<EGenericObject*>(chosen);
  if (building == nullptr) return 0;

  // 2. The house fire.
  bool houseBurns = false;
  // The parameter is a percentage and the draw is at least 0 and below 1, so 100 burns the house
  // each time and 0 never does. With 50 the house burns for draws below 16384.
  if (mBurnHouse / 100.0f > static_cast<float>(BLRand15()) / 32768.0f) {
    EFireObject* fire = nullptr;
    int32_t accepted = 0;
    for (Actor* actor : building->mFireObjects) {
      auto* candidate = dynamic_cast<EFireObject*>(actor);
      // Inactive and finished fire objects are passed over; if no others remain, fire stays null
      // and the house does not burn despite the draw.
      if (candidate == nullptr || !candidate->mActive || candidate->mFinished) continue;
      ++accepted;
      // Picks one of the accepted objects in a single pass: the first is taken for certain, since
      // any number modulo 1 is 0, and the k-th replaces the choice with a chance of about 1 in k.
      // With three, the first survives with 1/2 * 2/3 = 1/3.
      if (BLRand15() % accepted == 0) fire = candidate;
    }
    if (fire != nullptr) {
      // The number has to exist before the fire is tagged with it, because FinishWhenFireOut
      // counts burning objects by this number. An event that already has one keeps it.
      if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
      fire->Ignite();
      // Starts the fire at a fifth of the material's highest temperature: a maximum of 1000 gives
      // 200. Without a material the temperature is left as Ignite set it.
      if (fire->mMaterial != nullptr) fire->mTemperature = 0.2f * fire->mMaterial->mMaxTemp;
      fire->mEventId = mEventId;
      houseBurns = true;
    }
  }

  // 3. An occupant of an enterable house is hurt.
  bool personHurt = false;
  // Stays null for an ordinary house, which skips both the occupant step and the television step
  // below.
  auto* open = openHouse ? dynamic_cast<EOpenHouse*>(building) : nullptr;
  if (open != nullptr && mInjureInhousePersons / 100.0f > static_cast<float>(BLRand15()) / 32768.0f) {
    EPerson* victim = nullptr;
    int32_t accepted = 0;
    for (HouseOccupant* occupant : open->mOthersInside) {
      if (occupant == nullptr) continue;
      auto* person = dynamic_cast<EPerson*>(&occupant->GetOccupantObject());
      // The victim must be unhurt and visible, and the next tests also rule out anyone in a
      // vehicle, linked, carried or not a civilian, so that nobody busy elsewhere in the game is
      // taken.
      if (person == nullptr || person->GetInjuryState() != 0 || person->IsHidden() || person->HasFlag(OF_HIDDEN))
        continue;
      if (person->GetVehicleId() != -1 || person->IsLinked() || TechIsCarried(*scene, person->GetId())) continue;
      if (person->GetRoleType() != PRT_CIVILIAN) continue;
      ++accepted;
      if (BLRand15() % accepted == 0) victim = person;
    }
    if (victim != nullptr) {
      victim->Injure(0, true, -1);
      // Update follows this person by identifier rather than by pointer, as the person may leave
      // the scene while the event runs.
      mPersonId = victim->GetId();
      personHurt = true;
    }
  }

  // 4. Television sets implode.
  bool television = false;
  if (open != nullptr) {
    // A copy of the identifiers, so the loop does not depend on the house's own list while its
    // children are being destroyed.
    const std::vector<int32_t> children = open->mOwnedObjectIDs;
    for (int32_t id : children) {
      EGenericObject* child = scene->FindGenericObject(id);
      // Identifies a television by the beginning of its prototype's name, without regard to case.
      // A child whose identifier no longer resolves is skipped.
      if (child == nullptr || !TechPrototypeStartsWith(*child, "tv")) continue;
      child->SetBurnState(4, false);
      if (controller != nullptr) controller->OnObjectDestroyed(child);
      television = true;
    }
  }

  // 5.-6. Texts by what happened.
  Outcome outcome;
  // Only a burning house or a hurt person makes an event; otherwise the call returns 0 before the
  // texts, the variant and the place are set.
  if (!DescribeOutcome(television, houseBurns, personHurt, mMapType == 2, outcome)) return 0;
  mTextId = BLWString(outcome.textId);
  mSupervisorStart = BLWString(outcome.supervisorStart);
  mVariant = outcome.variant;
  place = TechPlace(*building);
  MarkActive();
  return 2;
}

// Waits while any object tagged with this event's number still burns, then lets the controller
// judge the result. Without a controller nothing can be counted, and the event ends as a success
// at once.
void EFPEventShortCircuit::FinishWhenFireOut() {
  const EFreeplay* controller = EFreeplay::Running();
  if (controller != nullptr && controller->CountBurningObjects(mEventId) > 0) return;
  const bool success = controller == nullptr || controller->IsFireEventSuccessful(mEventId);
  // The person and the variant are cleared before Finish, so the event holds no trace of this run
  // when it ends.
  mPersonId = -1;
  mVariant = 0;
  Finish(success, true);
}

void EFPEventShortCircuit::Update() {
  if (!mActive) return;
  EScene* scene = EScene::Get();
  // False once the person has left the scene, which for variant 3 is the moment when the fire
  // alone decides the end.
  const bool personThere = scene != nullptr && mPersonId >= 0 && scene->FindPerson(mPersonId) != nullptr;
  switch (mVariant) {
    case 1: {
      // The helper receives the event itself; here only the kind's own fields are cleared, on
      // either final answer. In any other state the person is checked again at the next update.
      const fpevents::TrackedPersonState state = fpevents::CheckTrackedPerson(*this, mPersonId);
      if (state == fpevents::TrackedPersonState::kSolved || state == fpevents::TrackedPersonState::kLost) {
        mPersonId = -1;
        mVariant = 0;
      }
      return;
    }
    case 2:
      FinishWhenFireOut();
      return;
    case 3:
      // With both a person and a fire, the person is followed first for as long as the scene still
      // has them. The fire is looked at only afterwards, so putting it out early does not end the
      // event.
      if (personThere) {
        if (fpevents::CheckTrackedPerson(*this, mPersonId) == fpevents::TrackedPersonState::kLost) {
          mPersonId = -1;
          mVariant = 0;
        }
        return;
      }
      FinishWhenFireOut();
      return;
    // Variant 0 arrives here, the value left after a run has been settled, and there is nothing to
    // follow.
    default:
      return;
  }
}

// =============================================================================================
// Gas explosion

EFPGasExplosion::EFPGasExplosion() : EFreeplayEvent("EFPGasExplosion") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_EXPLOSION");
}

// Writes a signed count and then the identifiers, the form SerializeFrom expects. It is not
// interchangeable with TechReadIdList, which also drops what does not resolve.
bool EFPGasExplosion::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.WriteInt32(static_cast<int32_t>(mGasObjects.size()));
  for (int32_t id : mGasObjects) archive.WriteInt32(id);
  return !archive.HasFailed();
}

bool EFPGasExplosion::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  // A negative count, one beyond the limit, or one that needs more than the bytes left at four
  // each is refused before any identifier is read.
  if (count < 0 || count > kTechMaxRecordIds || static_cast<int64_t>(count) * 4 > archive.GetBytesLeft()) {
    BLConsolePrintf("?EFPGasExplosion::SerializeFrom: %d gas objects refused", count);
    archive.SetFailed();
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = -1;
    archive.ReadInt32(id);
    if (archive.HasFailed()) return false;
    // The list is not emptied first, so saved identifiers are merged into those already present. A
    // list of 7 and 9 with a record of 9 and 12 becomes 7, 9, 12. Identifiers that resolve to
    // nothing are kept, and Trigger skips them.
    if (std::find(mGasObjects.begin(), mGasObjects.end(), id) == mGasObjects.end()) mGasObjects.push_back(id);
  }
  return true;
}

// Builds the list anew from the scene. Without the gas material the list stays empty, and Trigger
// then returns 0.
void EFPGasExplosion::Init() {
  EFreeplayEvent::Init();
  mGasObjects.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const Material* gas = scene->FindMaterial("gasexplosion");
  if (gas == nullptr) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    // An object qualifies with exactly one fire object of the gas material; none or several leave
    // it out. Fire objects of other materials do not matter.
    int32_t gasFires = 0;
    for (Actor* actor : object->mFireObjects) {
      const auto* fire = dynamic_cast<const EFireObject*>(actor);
      if (fire != nullptr && fire->mMaterial == gas) ++gasFires;
    }
    if (gasFires != 1) continue;
    mGasObjects.push_back(object->GetId());
    // An invisible gas source: the model is only a marker for the map maker.
    const Prototype* prototype = object->GetPrototype();
    if (prototype != nullptr && BLAnsiCompareNoCase(prototype->mName.ToNarrow().GetText(), "GASEXPLOSION") == 0)
      object->HideModel();
  }
}

int32_t EFPGasExplosion::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreGasExplosion); }

// Tells whether an explosion could spread: some other object near the gas source must have a fire
// object with energy left. It is not a pure question, since it also changes the temperature of the
// neighbours it finds.
bool EFPGasExplosion::HasFuelAround(EGenericObject& gasObject) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  bool fuel = false;
  for (Actor* own : gasObject.mFireObjects) {
    auto* fire = dynamic_cast<EFireObject*>(own);
    if (fire == nullptr) continue;
    if (!scene->mGrid.FindObjectsNearObject(fire, fire->mOuterRadius, AK_FIRE_OBJECT)) continue;
    // Takes its own copy of the grid's result list, so the walk below does not rest on the grid's
    // storage.
    const std::vector<Actor*> found = scene->mGrid.GetResults();
    for (Actor* actor : found) {
      auto* neighbour = dynamic_cast<EFireObject*>(actor);
      if (neighbour == nullptr || neighbour == fire) continue;
      // Neighbours below 0 are raised to 0 before they are judged, so this reaches unsuitable ones
      // as well. That is also the effect of running both loops to the end: returning at the first
      // fuel found would leave the rest unraised.
      if (neighbour->mTemperature < 0.0f) neighbour->mTemperature = 0.0f;
      const EGenericObject* owner = neighbour->mOwner;
      if (owner == nullptr || owner == &gasObject) continue;
      // Persons and vehicles do not count as fuel, nor do objects of another event, burning
      // objects or fire objects without energy. The negated comparison also refuses an energy that
      // is NaN.
      if (owner->GetKind() == AK_PERSON || owner->GetKind() == AK_VEHICLE) continue;
      if (owner->mEventType >= 0 || owner->IsBurning() || !(neighbour->mEnergy > 0.0f)) continue;
      fuel = true;
    }
  }
  return fuel;
}

// Picks one gas source at random and only then asks whether there is fuel around it. If there is
// none the call returns 0 without trying another source; a later call draws afresh.
int32_t EFPGasExplosion::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || scene == nullptr || mGasObjects.empty()) return 0;
  EGenericObject* gas = nullptr;
  int32_t accepted = 0;
  for (int32_t id : mGasObjects) {
    EGenericObject* candidate = scene->FindGenericObject(id);
    if (candidate == nullptr || candidate->IsBurning() || candidate->mObjectState == 4) continue;
    if (!IsValidPosition(TechPlace(*candidate), true)) continue;
    ++accepted;
    // Keeps the k-th accepted source with a chance of about 1 in k, so a single pass gives each
    // nearly the same chance.
    if (BLRand15() % accepted == 0) gas = candidate;
  }
  if (gas == nullptr || gas->mFireObjects.empty() || !HasFuelAround(*gas)) return 0;
  for (Actor* actor : gas->mFireObjects) {
    auto* fire = dynamic_cast<EFireObject*>(actor);
    if (fire == nullptr) continue;
    // From here the fire object is put back to an unburnt state, with the exploded and finished
    // marks removed, so a source used by an earlier event can burn again. All of this has to come
    // before Activate and Ignite, or it would undo them.
    fire->RemoveSmallFireEffects();
    fire->mTemperature = 0.0f;
    fire->mHeat = 0.0f;
    fire->mEnergy = 1.0f;
    fire->SetBurning(false);
    fire->mExploded = false;
    fire->mFinished = false;
    fire->Activate();
    fire->Ignite();
    // The number is taken at the first fire object and shared by the others, so all fires of the
    // source belong to the same event.
    if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
    fire->mEventId = mEventId;
  }
  place = TechPlace(*gas);
  // One of two sounds, with close to equal chances: a draw below 0.5 of the range gives the first.
  const char* sound = static_cast<float>(BLRand15()) / 32767.0f < 0.5f ? "mod:Audio/FX/destruction/explosion05.wav"
                                                                        : "mod:Audio/FX/destruction/explosion06.wav";
  Game::PlaySample3D(sound, place, false);
  MarkActive();
  return 2;
}

// The whole end of the event is left to the shared fire check, which works through the event
// number set on the fires in Trigger.
void EFPGasExplosion::Update() { fpevents::CheckEventFires(*this); }

// =============================================================================================
// Traffic light failure

EFPEventTrafficLightFailure::EFPEventTrafficLightFailure() : EFreeplayEvent("EFPEventTrafficLightFailure") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_DEFECTIVETRAFFICLIGHT");
}

bool EFPEventTrafficLightFailure::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.WriteFloat(mDisableTriggerAfterExplodeTime);
  return !archive.HasFailed();
}

bool EFPEventTrafficLightFailure::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  // The field is passed directly, yet it keeps its old value on failure because TechReadFinite
  // stores only an accepted number.
  return TechReadFinite(archive, mDisableTriggerAfterExplodeTime);
}

bool EFPEventTrafficLightFailure::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  const bool own = ReadFloatParameter(element, "DisableTriggerAfterExplodeTime", mDisableTriggerAfterExplodeTime);
  return common && own;
}

int32_t EFPEventTrafficLightFailure::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreTrafficLightFailure); }

// Reads the one or two digits that follow the first eight characters and end at an underscore; the
// eight characters themselves are not checked. "abcdefgh12_x" gives "12", while "abcdefgh123_x"
// gives an empty text because its underscore lies beyond the three places searched.
BLString EFPEventTrafficLightFailure::CrossingNumber(const BLString& name) {
  constexpr int kFrom = 8;
  const BLString lower = TechLower(name);
  const int length = lower.GetLength();
  if (length <= kFrom) return BLString();
  const char* text = lower.GetText();
  int underscore = -1;
  for (int i = 0; i < 3 && kFrom + i < length; ++i) {
    if (text[kFrom + i] == '_') {
      underscore = i;
      break;
    }
  }
  // Covers both a missing underscore (-1) and one directly at the start (0), which would leave no
  // digits.
  if (underscore <= 0) return BLString();
  for (int i = 0; i < underscore; ++i) {
    if (text[kFrom + i] < '0' || text[kFrom + i] > '9') return BLString();
  }
  return lower.Mid(kFrom, underscore);
}

// Breaks the crossing and hands the observer over to the controller. Without a controller nobody
// would hold the observer, so it is deleted, although the crossing stays broken and true is
// returned.
bool EFPEventTrafficLightFailure::BreakTrafficLight(EGenericObject& light) {
  EFPObserverTrafficLightFailure* observer = BreakCrossing(light);
  if (observer == nullptr) return false;
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
  return true;
}

// Ties the light, its trigger and its repair objects together by the crossing number: 12 leads to
// the trigger "traffic12" and to objects named "trafficobj_12". The caller owns the returned
// observer. On null nothing in the scene has been changed, as the light is switched only after a
// trigger was found.
EFPObserverTrafficLightFailure* EFPEventTrafficLightFailure::BreakCrossing(EGenericObject& light) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  const BLString number = CrossingNumber(light.GetName());
  if (number.IsEmpty()) return nullptr;
  const BLString triggerName = BLString("traffic") + number;
  ::Trigger* trigger = nullptr;
  for (auto* node = scene->mTriggers.First(); node != nullptr; node = scene->mTriggers.Next(node)) {
    // The event has a method called Trigger, which hides the class of that name here, so the type
    // must be written with the leading colons.
    auto* candidate = static_cast<::Trigger*>(node->mValue);
    // An active trigger means that this crossing has already failed, so only an inactive one is
    // taken. OnObjectUsed turns it off again after the repair.
    if (candidate->mActive || BLAnsiCompareNoCase(candidate->GetName().GetText(), triggerName.GetText()) != 0)
      continue;
    trigger = candidate;
    break;
  }
  if (trigger == nullptr) return nullptr;
  light.SwitchTrafficLightGroup(true, true);
  trigger->mActive = true;
  auto* observer =
      new EFPObserverTrafficLightFailure(light.GetId(), trigger->GetId(), -1, mDisableTriggerAfterExplodeTime);
  const BLString repairName = BLString("trafficobj_") + number;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    // Every object with this name becomes usable, not just the first, so a crossing can have
    // several places for its repair. No such object is needed for the failure itself.
    if (BLAnsiCompareNoCase(object->GetName().GetText(), repairName.GetText()) == 0) object->SetFlag(OF_USABLE);
  }
  return observer;
}

// Starts a failure at a random object in the area that belongs to a light group. The end comes
// from the observer, whose OnObjectUsed calls Finish on this event.
int32_t EFPEventTrafficLightFailure::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr) return 0;
  Actor* chosen = fpevents::ChooseInRegistry(scene->mObjects, [this](Actor& actor) {
    const auto& light = static_cast<const EGenericObject&>(actor);
    return light.mTrafficLightGroup != -1 && TechInArea(*this, light);
  });
  auto* light = static_cast<EGenericObject*>(chosen);
  if (light == nullptr) return 0;
  place = TechPlace(*light);
  // The choice does not look at the crossing number or trigger, so a chosen light can still fail
  // here. The place is already set by then, but the return of 0 says that no event began.
  if (!BreakTrafficLight(*light)) return 0;
  MarkActive();
  return 2;
}

// =============================================================================================
// Railway gate failure

EFPEventRailwayCrossingFailure::EFPEventRailwayCrossingFailure() : EFreeplayEvent("EFPEventRailwayCrossingFailure") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_DEFECTIVERAILWAYGATE");
}

int32_t EFPEventRailwayCrossingFailure::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRailwayCrossingFailure); }

// The gate is chosen by the controller, so unlike the traffic light this kind cannot start without
// one. The method itself only takes the gate's place.
int32_t EFPEventRailwayCrossingFailure::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || controller == nullptr) return 0;
  EGenericObject* gate = controller->PickRandomRailwayGate();
  if (gate == nullptr) return 0;
  place = TechPlace(*gate);
  MarkActive();
  return 2;
}

// =============================================================================================
// Traffic-light observer

EFPObserverTrafficLightFailure::EFPObserverTrafficLightFailure(int32_t lightId, int32_t triggerId, int32_t victimEvent,
                                                               float dangerTime)
    : EFreeplayObserver(kType, lightId), mTriggerId(triggerId), mVictimEvent(victimEvent), mDangerTime(dangerTime) {}

// Written without a version test of its own, so a change in the fields or their order must be made
// in SerializeFrom as well.
bool EFPObserverTrafficLightFailure::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mTriggerId);
  archive.WriteBool(mDone);
  archive.WriteInt32(mVictimEvent);
  archive.WriteBool(mAccident);
  archive.WriteFloat(mDangerTime);
  return !archive.HasFailed();
}

bool EFPObserverTrafficLightFailure::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadInt32(mTriggerId);
  archive.ReadBool(mDone);
  archive.ReadInt32(mVictimEvent);
  archive.ReadBool(mAccident);
  if (archive.HasFailed()) return false;
  return TechReadFinite(archive, mDangerTime);
}

// A repair may be done at the watched light, at any light of its group or at an object named after
// the crossing. The test against -1 keeps ungrouped objects from matching each other.
bool EFPObserverTrafficLightFailure::IsRepairObject(const EGenericObject* object) const {
  const EGenericObject* light = GetWatchedObject();
  if (object == nullptr || light == nullptr) return false;
  if (object == light) return true;
  if (object->mTrafficLightGroup != -1 && object->mTrafficLightGroup == light->mTrafficLightGroup) return true;
  const BLString number = EFPEventTrafficLightFailure::CrossingNumber(light->GetName());
  if (number.IsEmpty()) return false;
  const BLString repairName = BLString("trafficobj_") + number;
  return BLAnsiCompareNoCase(object->GetName().GetText(), repairName.GetText()) == 0;
}

// Tests x and y only, so height plays no part. A missing trigger or one without a polygon counts
// as outside.
bool EFPObserverTrafficLightFailure::IsInTrigger(const EGenericObject& object) const {
  const EScene* scene = EScene::Get();
  const Actor* trigger = scene != nullptr ? scene->FindTrigger(mTriggerId) : nullptr;
  const Polygon* polygon = trigger != nullptr ? trigger->GetPolygon() : nullptr;
  return polygon != nullptr && polygon->Contains(object.mPosition.x, object.mPosition.y);
}

// Returns 1 once the crossing is repaired or when the light, the trigger or the scene is gone, and
// 0 while it must go on watching.
int32_t EFPObserverTrafficLightFailure::Update() {
  EScene* scene = EScene::Get();
  if (mDone || scene == nullptr) return 1;
  auto* trigger = static_cast<::Trigger*>(Actor::AsKind(scene->FindTrigger(mTriggerId), AK_TRIGGER));
  if (GetWatchedObject() == nullptr || trigger == nullptr) return 1;
  // The countdown begins with the first crash between vehicles. When it is used up the method
  // returns before the collision search, so no more accidents arise here, yet the observer stays
  // to wait for the repair. With a time of 1 second and ticks of 0.1 that is about ten ticks.
  if (mAccident) {
    if (mDangerTime <= 0.0f) return 0;
    mDangerTime -= TickLength();
  }
  // Identifiers first: a wreck or a fallen person may change the scene's lists.
  std::vector<int32_t> vehicles;
  fpevents::CollectInTrigger(*trigger, scene->mVehicles, vehicles);
  for (const int32_t id : vehicles) {
    // Looks the vehicle up again, since an earlier collision in this loop may have removed it.
    // Vehicles that are not moving cannot cause an accident here.
    EGenericObject* vehicle = scene->FindGenericObject(id);
    if (vehicle != nullptr && vehicle->IsCurrentAction("EActionMove")) Collide(*vehicle);
  }
  return 0;
}

// Handles the first person or vehicle that is hit and then returns, so one call causes at most one
// accident. Other obstacles are passed over.
void EFPObserverTrafficLightFailure::Collide(EGenericObject& vehicle) {
  std::vector<EGenericObject*> hits;
  TechCollidingObjects(vehicle, hits);
  for (EGenericObject* other : hits) {
    if (other == nullptr || other == &vehicle) continue;
    if (other->GetKind() == AK_PERSON) {
      other->EnablePhysics();
      auto* person = dynamic_cast<EPerson*>(other);
      // Somebody already injured is not hurt again nor moved to another event, though physics is
      // switched on for them as well.
      if (person != nullptr && person->GetInjuryState() <= 0) {
        person->Injure(3, true, vehicle.GetId());
        person->mEventType = mVictimEvent;
      }
      return;
    }
    if (other->GetKind() == AK_VEHICLE) {
      vehicle.mEventType = mVictimEvent;
      vehicle.PlayExplosionSound();
      // Starts the countdown in Update; hitting a person does not.
      mAccident = true;
      return;
    }
  }
}

// Answers 1 for a vehicle standing in the trigger that meets another vehicle or an unhurt person
// while the crossing is dangerous, otherwise 0. The cheaper tests come first, so the polygon is
// examined last.
int32_t EFPObserverTrafficLightFailure::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  (void)step;
  if (!IsDangerous() || mover == nullptr || obstacle == nullptr || mover->GetKind() != AK_VEHICLE) return 0;
  if (obstacle->GetKind() == AK_PERSON) {
    const auto* person = dynamic_cast<const EPerson*>(obstacle);
    if (person == nullptr || person->GetInjuryState() > 0) return 0;
  } else if (obstacle->GetKind() != AK_VEHICLE) {
    return 0;
  }
  return IsInTrigger(*mover) ? 1 : 0;
}

int32_t EFPObserverTrafficLightFailure::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || std::strcmp(className, "EActionUse") != 0 || info == nullptr) return 0;
  if (!IsRepairObject(FreeplayTargetObject(info))) return 0;
  // The use action hands out its duration's address in slot 3.
  if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = kRepairSeconds;
  return 0;
}

// Undoes BreakCrossing step by step: trigger off, lights back to normal, repair objects no longer
// usable. Then it ends the event as a success. If the scene or the light is missing it returns
// before the done mark is set, so nothing counts as repaired.
void EFPObserverTrafficLightFailure::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  if (mDone || !IsRepairObject(object)) return;
  EScene* scene = EScene::Get();
  EGenericObject* light = GetWatchedObject();
  if (scene == nullptr || light == nullptr) return;
  // An inactive trigger is what BreakCrossing looks for, so from here on the same crossing can
  // fail again.
  if (auto* trigger = static_cast<::Trigger*>(scene->FindTrigger(mTriggerId))) trigger->mActive = false;
  light->SwitchTrafficLightGroup(false, true);
  const BLString number = EFPEventTrafficLightFailure::CrossingNumber(light->GetName());
  const BLString repairName = BLString("trafficobj_") + number;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* repair = static_cast<EGenericObject*>(node->mValue);
    // Without a crossing number the name searched for would be the bare prefix, so no object is
    // touched in that case.
    if (!number.IsEmpty() && BLAnsiCompareNoCase(repair->GetName().GetText(), repairName.GetText()) == 0)
      repair->ClearFlag(OF_USABLE);
  }
  // Makes the next Update return 1 and turns any further use into a no-op. It holds even if no
  // controller runs and no event can be finished below.
  mDone = true;
  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefTrafficLightFailure) : nullptr;
  if (event != nullptr) event->Finish(true, true);
}

// =============================================================================================
// Burst hydrant

EFPHydrantDamaged::EFPHydrantDamaged() : EFPHydrantDamaged("EFPHydrantDamaged", u"ID_FREEPLAYOSTREL_EVENT_HYDRANT") {}

// Takes the type name and the text so that the icing kind can share all of the hydrant's behaviour
// and still be told apart.
EFPHydrantDamaged::EFPHydrantDamaged(const char* typeName, const char16_t* textId) : EFreeplayEvent(typeName) {
  mTextId = BLWString(textId);
}

// The hose sound is tied to this object's handle, so destroying the event in mid-leak must stop
// it. A handle below 0 means no sound is held.
EFPHydrantDamaged::~EFPHydrantDamaged() {
  if (mSoundHandle >= 0) Game::StopSample(mSoundHandle);
}

bool EFPHydrantDamaged::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.WriteInt32(mHydrantId);
  archive.WriteInt32(mPuddleId);
  archive.WriteInt32(mZoneId);
  archive.WriteInt32(mFountainId);
  TechWriteIdList(archive, mHydrants);
  TechWriteIdList(archive, mPuddles);
  TechWriteIdList(archive, mZones);
  TechWriteIdList(archive, mFountains);
  // Saved as a sign that the hose was sounding; SerializeFrom looks only at whether it is 0 or
  // more.
  archive.WriteInt32(mSoundHandle);
  return !archive.HasFailed();
}

// The scene has to be loaded first: the lists keep only identifiers that resolve at this moment,
// and the sound, puddle and fountain are brought back on scene objects.
bool EFPHydrantDamaged::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.ReadInt32(mHydrantId);
  archive.ReadInt32(mPuddleId);
  archive.ReadInt32(mZoneId);
  archive.ReadInt32(mFountainId);
  if (archive.HasFailed()) return false;
  // The lookup differs by list, as puddles and zones live in registries of their own. The order of
  // the four lists is that of SerializeTo.
  if (!TechReadIdList(archive, mHydrants, &EScene::FindActor) || !TechReadIdList(archive, mPuddles, &EScene::FindLiquid) ||
      !TechReadIdList(archive, mZones, &EScene::FindVirtualObject) ||
      !TechReadIdList(archive, mFountains, &EScene::FindActor))
    return false;
  int32_t handle = -1;
  archive.ReadInt32(handle);
  if (archive.HasFailed()) return false;
  // The handle of the saving run means nothing now: the hose plays again at the hydrant.
  if (mSoundHandle >= 0) Game::StopSample(mSoundHandle);
  mSoundHandle = -1;
  mRepairNoticed = false;
  EScene* scene = EScene::Get();
  const EGenericObject* hydrant = scene != nullptr ? scene->FindGenericObject(mHydrantId) : nullptr;
  // The sound starts again only if it was on when the game was saved. StopLeak sets the handle to
  // -1, so a repaired hydrant that is still draining stays silent.
  if (handle >= 0 && hydrant != nullptr) mSoundHandle = Game::PlaySample3D(kHoseSound, TechPlace(*hydrant), true);
  // The saved scene keeps neither a shown puddle nor a running effect: a burst shows its puddle
  // again at the saved level (rising or draining), and runs its fountain while it still leaks.
  if (hydrant != nullptr) {
    if (Actor* puddle = scene->FindLiquid(mPuddleId)) puddle->Show();
    EGenericObject* fountain = scene->FindGenericObject(mFountainId);
    // While the hydrant leaks its mark is off, as Trigger sets it. A hydrant whose mark is back on
    // has been repaired, so its fountain must not run.
    if (fountain != nullptr && !hydrant->mIsHydrant) fountain->StartEffects();
  }
  return true;
}

// Sorts everything whose name begins with "hydrant" into hydrants, fountains, puddles and zones,
// and brings the map to its dry state. Trigger later joins the parts by full name: "hydrant3"
// needs a puddle and a zone "hydrant3water" and a fountain "hydrant3effect".
void EFPHydrantDamaged::Init() {
  EFreeplayEvent::Init();
  mHydrants.clear();
  mPuddles.clear();
  mZones.clear();
  mFountains.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    if (!TechNamed(*object, "hydrant")) continue;
    // Objects with a particle prototype are the fountains, and they are stopped because they
    // should run only during a burst. The others count as hydrants only while their mark is set.
    if (object->IsParticlePrototype()) {
      mFountains.push_back(object->GetId());
      object->StopEffects();
    } else if (object->mIsHydrant) {
      mHydrants.push_back(object->GetId());
    }
  }
  for (auto* node = scene->mLiquids.First(); node != nullptr; node = scene->mLiquids.Next(node)) {
    Actor* liquid = node->mValue;
    if (!TechNamed(*liquid, "hydrant")) continue;
    mPuddles.push_back(liquid->GetId());
    liquid->Hide();
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    Actor* zone = node->mValue;
    if (!TechNamed(*zone, "hydrant")) continue;
    mZones.push_back(zone->GetId());
    TechSetZoneClass(zone->GetId(), "Freely accessible");
  }
}

bool EFPHydrantDamaged::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  // Each parameter is read into its own variable, so a failure in one does not keep the next from
  // being read.
  const bool fadeIn = ReadFloatParameter(element, "FadeInTime", mFadeInTime);
  const bool fadeOut = ReadFloatParameter(element, "FadeOutTime", mFadeOutTime);
  return common && fadeIn && fadeOut;
}

int32_t EFPHydrantDamaged::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreHydrantDamaged); }

// Tells whether any of four points just outside the zone's edge is on the screen. A zone that
// cannot be found counts as in view, so no burst is started there.
bool EFPHydrantDamaged::IsZoneInView(int32_t zoneId) {
  EScene* scene = EScene::Get();
  Actor* zone = scene != nullptr ? scene->FindVirtualObject(zoneId) : nullptr;
  if (zone == nullptr) return true;
  const eng::Vec4 centre = zone->GetCenter();
  // The points lie 40 units beyond the radius along x and y: a radius of 100 puts them 140 from
  // the centre.
  const float d = zone->GetRadius() + 40.0f;
  const eng::Vec4 points[] = {{centre.x - d, centre.y, centre.z, 1.0f},
                              {centre.x + d, centre.y, centre.z, 1.0f},
                              {centre.x, centre.y + d, centre.z, 1.0f},
                              {centre.x, centre.y - d, centre.z, 1.0f}};
  // In a multiplayer session the views of the players count too, on top of the local screen test
  // below.
  if (GetSceneGameSession().IsMultiplayerSession()) {
    const Game* game = Game::Get();
    for (const eng::Vec4& point : points) {
      if (game != nullptr && game->IsNearPlayerView(point)) return true;
    }
  }
  const SceneApplication& application = GetSceneApplication();
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  for (const eng::Vec4& point : points) {
    float x = 0.0f, y = 0.0f;
    // A point that cannot be projected has no screen position and is left out of the test.
    if (!application.ProjectToScreen(eng::Vec3(point.x, point.y, point.z), x, y)) continue;
    if (x >= 0.0f && x <= width && y >= 0.0f && y <= height) return true;
  }
  return false;
}

// A hydrant with a hose on it is not burst. The flag abort is a stronger answer than false: it
// makes Trigger give up altogether instead of going on to the next hydrant.
bool EFPHydrantDamaged::IsCandidate(EGenericObject& hydrant, bool& abort) const {
  EScene* scene = EScene::Get();
  if (scene == nullptr || hydrant.mHoseCoupled > 0 || hydrant.mHose != nullptr) return false;
  if (!IsValidPosition(TechPlace(hydrant), false)) return false;
  Actor* zone = scene->FindVirtualObjectByName((hydrant.GetName() + "water").GetText());
  if (zone == nullptr) {
    abort = true;
    return false;
  }
  // A burst removes people and moves vehicles at once, which would be plain to see if the zone
  // were on the screen.
  if (IsZoneInView(zone->GetId())) return false;
  // A zone with another event's person or vehicle stays dry: the burst would take them away.
  return !TechZoneHoldsOtherEvents(*zone);
}

// Empties the zone before it floods: persons and civil vehicles are removed, other vehicles are
// moved to free ground nearby.
void EFPHydrantDamaged::ClearZone(Actor& zoneActor) {
  EScene* scene = EScene::Get();
  auto* zone = dynamic_cast<VirtualObject*>(&zoneActor);
  if (scene == nullptr || zone == nullptr) return;
  zone->CheckObjects(AK_VEHICLE | AK_PERSON);
  std::vector<int32_t> found;
  // Holds identifiers, because removing one object may leave a pointer to another one stale; each
  // is looked up again in the loop below.
  for (Actor* actor : zone->GetFoundObjects()) found.push_back(actor->GetId());
  // The search widens step by step and ends at twice the zone's radius, so 900 gives a last try of
  // 1800. If no try succeeds the vehicle stays where it is.
  const float searches[] = {400.0f, 800.0f, 1400.0f, 2.0f * zone->GetRadius()};
  for (int32_t id : found) {
    auto* object = scene->FindGenericObject(id);
    if (object == nullptr) continue;
    if (object->GetKind() == AK_PERSON || object->IsCivil()) {
      scene->RemoveGenericObject(object);
      continue;
    }
    // Orders given before the move belong to the old position, so they are dropped before the
    // vehicle is placed elsewhere.
    object->ClearActions();
    for (float radius : searches) {
      // Starts each try from the vehicle's own position again, so a failed search cannot shift the
      // next one.
      eng::Vec3 point = object->mPosition;
      if (!GetSceneRouteFinder().FindFreePosition(object, point, radius, 50.0f, 0)) continue;
      object->SetTransformAndPlace(point, object->mRotation);
      break;
    }
  }
}

int32_t EFPHydrantDamaged::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  // A hydrant identifier of 0 or more means a burst is still running or draining; FinishAndRelease
  // sets it back to -1.
  if (overBudget || scene == nullptr || mHydrantId >= 0 || mHydrants.empty()) return 0;
  // 2. The candidates in list order, chosen by reservoir sampling.
  EGenericObject* hydrant = nullptr;
  int32_t accepted = 0;
  for (int32_t id : mHydrants) {
    EGenericObject* candidate = scene->FindGenericObject(id);
    if (candidate == nullptr) continue;
    bool abort = false;
    const bool ok = IsCandidate(*candidate, abort);
    if (abort) return 0;
    if (!ok) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) hydrant = candidate;
  }
  if (hydrant == nullptr) return 0;
  // 3. Its puddle, zone and fountain.
  const BLString name = hydrant->GetName();
  // All three partners are looked up before anything in the scene changes, so a hydrant with an
  // incomplete set returns 0 and leaves no half-made burst behind.
  auto* puddle = dynamic_cast<Liquid*>(TechFindInList(mPuddles, name + "water", &EScene::FindLiquid));
  Actor* zone = TechFindInList(mZones, name + "water", &EScene::FindVirtualObject);
  auto* fountain = dynamic_cast<EGenericObject*>(TechFindInList(mFountains, name + "effect", &EScene::FindActor));
  if (puddle == nullptr || zone == nullptr || fountain == nullptr) return 0;
  // 4.-7.
  TechSetZoneClass(zone->GetId(), "Large Puddle");
  ClearZone(*zone);
  puddle->Show();
  // The puddle starts almost empty, and Update raises it to the target level over the fade-in
  // time.
  puddle->SetLevel(0.01f);
  fountain->StartEffects();
  // Switching the mark off is the signal of an open leak that Update and SerializeFrom read. The
  // observer switches it on again after the repair, for which the hydrant must be usable.
  hydrant->mIsHydrant = false;
  hydrant->SetFlag(OF_USABLE);
  // 8.-9.
  mHydrantId = hydrant->GetId();
  mPuddleId = puddle->GetId();
  mZoneId = zone->GetId();
  mFountainId = fountain->GetId();
  mRepairNoticed = false;
  place = TechPlace(*hydrant);
  // Stops a sound still held from before, since its handle is overwritten in the next step.
  if (mSoundHandle >= 0) Game::StopSample(mSoundHandle);
  mSoundHandle = Game::PlaySample3D(kHoseSound, place, true);
  if (EFreeplay* controller = EFreeplay::Running()) controller->AddObserver(new EFPObserverHydrantDamaged(mHydrantId));
  MarkActive();
  return 2;
}

// Ends the water but not the puddle, which Update drains. It may be called more than once: missing
// objects are skipped and the handle is -1 after the first call.
void EFPHydrantDamaged::StopLeak() {
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    if (EGenericObject* hydrant = scene->FindGenericObject(mHydrantId)) hydrant->ClearFlag(OF_USABLE);
    if (EGenericObject* fountain = scene->FindGenericObject(mFountainId)) fountain->StopEffects();
  }
  if (mSoundHandle >= 0) {
    Game::StopSample(mSoundHandle);
    mSoundHandle = -1;
  }
}

// Restores the map for the next burst. StopLeak must come first, because it finds the hydrant and
// the fountain by the identifiers that are cleared further down.
void EFPHydrantDamaged::FinishAndRelease(bool success) {
  StopLeak();
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    if (Actor* puddle = scene->FindLiquid(mPuddleId)) puddle->Hide();
  }
  // The zone returns to the class Init gave it, which also needs the zone's identifier to be still
  // set.
  TechSetZoneClass(mZoneId, "Freely accessible");
  mHydrantId = -1;
  mPuddleId = -1;
  mZoneId = -1;
  mFountainId = -1;
  Finish(success, true);
}

// Has two phases, told apart by the hydrant's mark: while it is off the puddle rises to its
// target, and once the observer has set it the puddle drains and the event ends.
void EFPHydrantDamaged::Update() {
  if (!mActive) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const EGenericObject* hydrant = scene->FindGenericObject(mHydrantId);
  // A hydrant that left the map can never be repaired: the water stops, the event is lost.
  if (hydrant == nullptr) {
    // The observer goes with the event, since the object it watched no longer exists.
    if (EFreeplay* controller = EFreeplay::Running()) controller->RemoveObserverByType(EFPObserverHydrantDamaged::kType);
    FinishAndRelease(false);
    return;
  }
  const float ticksPerSecond = 1.0f / TickLength();
  auto* puddle = dynamic_cast<Liquid*>(scene->FindLiquid(mPuddleId));
  if (hydrant->mIsHydrant) {
    // If the puddle or the zone is gone there is nothing to drain, and the repaired hydrant ends
    // the event as a success immediately.
    if (puddle != nullptr && scene->FindVirtualObject(mZoneId) != nullptr) {
      // The leak is stopped once, at the first update after the repair, and not again on each tick
      // of the draining.
      if (!mRepairNoticed) {
        StopLeak();
        mRepairNoticed = true;
      }
      // The step is the target spread over the ticks of the fade time. A target of 1, a fade of 5
      // seconds and 10 ticks per second give 0.02 per tick, so a full puddle is gone after about
      // 50 ticks.
      const float level = puddle->GetLevel() - mTargetLevel / (mFadeOutTime * ticksPerSecond);
      puddle->SetLevel(std::max(level, 0.0f));
      // Tests the value before it was limited to 0, so the event ends in the same update in which
      // the puddle runs dry.
      if (level > 0.0f) return;
    }
    FinishAndRelease(true);
    return;
  }
  if (puddle != nullptr && puddle->GetLevel() < mTargetLevel) {
    const float level = puddle->GetLevel() + mTargetLevel / (mFadeInTime * ticksPerSecond);
    // Limited to the target, because the last step would usually overshoot. After that the
    // comparison above is false and the level rests.
    puddle->SetLevel(std::min(level, mTargetLevel));
  }
}

// Hands its own type name and text to the shared hydrant constructor; with its own score these set
// it apart from the plain hydrant event.
EFPHydrantDamagedIcing::EFPHydrantDamagedIcing()
    : EFPHydrantDamaged("EFPHydrantDamagedIcing", u"ID_FREEPLAY_EVENT_HYDRANTDAMAGEDICING") {}

int32_t EFPHydrantDamagedIcing::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreHydrantDamagedIcing); }

// =============================================================================================
// Live electric box

EFPElectricShock::EFPElectricShock() : EFreeplayEvent("EFPElectricShock") {
  mTextId = BLWString(u"ID_FREEPLAYOSTREL_EVENT_ELECTRICITY");
}

EFPElectricShock::~EFPElectricShock() = default;

bool EFPElectricShock::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  archive.WriteInt32(mBoxId);
  archive.WriteFloat(mAreaRadius);
  TechWriteIdList(archive, mBoxes);
  return !archive.HasFailed();
}

// The box and the radius are stored last, after the list has been read without failure. The scene
// must be present, as boxes that do not resolve are dropped from the list.
bool EFPElectricShock::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TechHasOwnRecord(archive)) return true;
  int32_t boxId = -1;
  float radius = 0.0f;
  archive.ReadInt32(boxId);
  if (archive.HasFailed() || !TechReadFinite(archive, radius)) return false;
  if (!TechReadIdList(archive, mBoxes, &EScene::FindActor)) return false;
  mBoxId = boxId;
  mAreaRadius = radius;
  return true;
}

void EFPElectricShock::Init() {
  EFreeplayEvent::Init();
  mBoxes.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    // Boxes are recognised by the beginning of their name alone, without regard to case.
    if (TechNamed(*node->mValue, "ebox")) mBoxes.push_back(node->mValue->GetId());
  }
}

bool EFPElectricShock::LoadParameters(const BLXmlElement& element, bool reset) {
  // The common parameters are loaded first, so they are in place even when the radius makes the
  // call return false. In that case the old radius is kept.
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  float metres = 0.0f;
  if (!ReadFloatParameter(element, "AreaRadius", metres)) return false;
  // The parameter is in metres, while the observer compares positions in the scene's units.
  mAreaRadius = fpevents::MetersToUnits(metres);
  return common;
}

int32_t EFPElectricShock::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreElectricShock); }

// Makes one box live and gives its radius to an observer, which strikes the people nearby. Burning
// boxes are passed over, and while a box identifier is held no second box is chosen.
int32_t EFPElectricShock::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr || mBoxId >= 0 || mBoxes.empty()) return 0;
  EGenericObject* box = nullptr;
  int32_t accepted = 0;
  for (int32_t id : mBoxes) {
    EGenericObject* candidate = scene->FindGenericObject(id);
    if (candidate == nullptr || candidate->IsBurning()) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) box = candidate;
  }
  if (box == nullptr) return 0;
  // The extra value is the box's state: 1 is live, 0 is repaired. The observer sets 0 when the box
  // is used, and Update takes that as the sign of success.
  box->mExtraValue = 1;
  box->SetFlag(OF_USABLE);
  mBoxId = box->GetId();
  place = TechPlace(*box);
  MarkActive();
  if (EFreeplay* controller = EFreeplay::Running()) controller->AddObserver(new EFPObserverElectricShock(mBoxId, mAreaRadius));
  return 2;
}

// Ends in success when the box is repaired and none of the event's persons is injured any more. It
// ends in failure some time after a person of the event has died; until one of these holds it
// returns and waits.
void EFPElectricShock::Update() {
  if (!mActive) return;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr || controller == nullptr) return;
  EGenericObject* box = scene->FindGenericObject(mBoxId);
  bool success = false;
  if (controller->CountInjuredPersons(mEventId) == 0 && box != nullptr && box->mExtraValue == 0) {
    success = true;
  } else {
    // Without a death there is nothing to give up, so an unrepaired box or an injured person keeps
    // the event open.
    if (controller->CountDeadPersons(mEventId) < 1) return;
    // A negative countdown has not been started yet. It is set once to nine tenths of the shortest
    // cleanup wait, so 60 gives 54, and the event goes on until it stands at exactly 0.
    if (mCountdown < 0.0f) {
      mCountdown = 0.9f * controller->GetCleanupParameters().waitMin;
      return;
    }
    if (mCountdown != 0.0f) return;
    // The clearing up of a failure: the observer would go on striking people, the box must stop
    // being live, and the victims are found by the event number. A success needs none of this.
    controller->RemoveObserverOfType(EFPObserverElectricShock::kType);
    if (box != nullptr) box->mExtraValue = 0;
    controller->DeleteEventPersons(mEventId);
  }
  mBoxId = -1;
  Finish(success, true);
}

// =============================================================================================
// Hydrant and electric-box observers

bool EFPObserverHydrantDamaged::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  return !archive.HasFailed();
}

bool EFPObserverHydrantDamaged::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadBool(mDone);
  return !archive.HasFailed();
}

// The condition takes in both tests: 1 comes back when the repair is done or the hydrant has gone,
// otherwise 0.
int32_t EFPObserverHydrantDamaged::Update() { return mDone || GetWatchedObject() == nullptr ? 1 : 0; }

int32_t EFPObserverHydrantDamaged::OnActionStart(const char* className, EActionInfo* info) {
  TechSetUseDuration(className, info, mWatchedId, kRepairSeconds);
  return 0;
}

void EFPObserverHydrantDamaged::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  if (mDone || object == nullptr || object->GetId() != mWatchedId) return;
  // This mark is what EFPHydrantDamaged::Update waits for. The event is not finished here, because
  // the puddle has yet to drain.
  object->mIsHydrant = true;
  mDone = true;
}

// Shows the sparks at the box right away and sets the first burst for 10 to 15 seconds later. If
// no effect can be created the observer still strikes people, only without sparks.
EFPObserverElectricShock::EFPObserverElectricShock(int32_t boxId, float radius)
    : EFreeplayObserver(kType, boxId), mRadius(radius) {
  mSparkTimer = 10.0f + 5.0f * TechUnitDraw();
  // A new effect's layers are hidden until shown.
  if (ParticleEffect* sparks = mSparks.Create()) {
    if (const EGenericObject* box = GetWatchedObject()) sparks->SetPosition(box->mPosition);
    sparks->SetVisible(true);
  }
}

EFPObserverElectricShock::~EFPObserverElectricShock() = default;

bool EFPObserverElectricShock::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mDone);
  archive.WriteFloat(mRadius);
  // The same version test guards the spark fields in SerializeFrom. Dropping it on one side would
  // shift all that follows in an older record.
  if (archive.GetVersion() >= fpevents::kTechObserverRecordVersion) {
    archive.WriteFloat(mSparkTimer);
    mSparks.Write(archive);
  }
  return !archive.HasFailed();
}

// Puts back the done mark and the radius for any version, then either sets the sparks' starting
// state or reads them from the record.
bool EFPObserverElectricShock::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadBool(mDone);
  if (archive.HasFailed() || !TechReadFinite(archive, mRadius)) return false;
  if (archive.GetVersion() < fpevents::kTechObserverRecordVersion) {
    // An older record had no sparks: the box sparks again from the first spark's earliest time.
    mSparkTimer = 10.0f;
    mSparks.Release();
    return true;
  }
  if (!TechReadFinite(archive, mSparkTimer)) return false;
  // The sparks come back only when the saved game had them.
  if (!mSparks.Read(archive)) return false;
  if (ParticleEffect* sparks = mSparks.Get()) sparks->SetVisible(true);
  return true;
}

// Plays the sparks when their timer runs out and strikes everyone who stands too close. It returns
// 1 when the box is repaired or gone, and 0 otherwise.
int32_t EFPObserverElectricShock::Update() {
  if (mDone) return 1;
  ParticleEffect* sparks = mSparks.Get();
  if (mSparkTimer > 0.0f) {
    mSparkTimer -= TickLength();
    if (mSparkTimer <= 0.0f) {
      if (sparks != nullptr) {
        // Restarting the effect and playing the sound happen together, so a missing effect is
        // silent as well, while the timer still goes on.
        sparks->Reset();
        const eng::Vec3& at = sparks->GetPosition();
        Game::PlaySample3D(kSparksSound, eng::Vec4{at.x, at.y, at.z, 1.0f}, false);
      }
      // After the first burst the pause is shorter, between 4 and 6.5 seconds.
      mSparkTimer = 4.0f + 2.5f * TechUnitDraw();
    }
  }
  EScene* scene = EScene::Get();
  EGenericObject* box = GetWatchedObject();
  if (scene == nullptr || box == nullptr) return 1;
  // Brings the effect back to the box after it jumped to a struck person in an earlier tick, and
  // follows the box should it move.
  if (sparks != nullptr) sparks->SetPosition(box->mPosition);
  EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefElectricShock) : nullptr;
  // The victims carry this number so that the event can count its injured and dead. Without a
  // controller or event it is -1, and they belong to none.
  const int32_t eventId = event != nullptr ? event->GetEventId() : -1;
  // The victims are gathered first and hurt afterwards, because an injury may change the person
  // list that is being walked.
  std::vector<EPerson*> struck;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetInjuryState() != 0 || person->GetVehicleId() != -1 || person->IsInContainer())
      continue;
    // Anyone with a use command is spared, which lets a person sent to repair the box reach it.
    if (person->HasCommand("Use")) continue;
    const float dx = person->mPosition.x - box->mPosition.x, dy = person->mPosition.y - box->mPosition.y,
                dz = person->mPosition.z - box->mPosition.z;
    // Compares squares and so needs no root. With a radius of 100, an offset of 60, 80 and 0 gives
    // 3600 + 6400 = 10000, which is not greater, so a person exactly on the edge is struck.
    if (dx * dx + dy * dy + dz * dz > mRadius * mRadius) continue;
    struck.push_back(person);
  }
  for (EPerson* person : struck) {
    // The sparks jump to the one struck.
    if (sparks != nullptr) {
      sparks->SetPosition(person->mPosition);
      sparks->Reset();
    }
    person->Injure(3, true, -1);
    person->mEventType = eventId;
    // Set after Injure, so the victim has half of the full life whatever the injury itself left.
    person->mLife = 0.5f * person->mMaxLife;
  }
  return 0;
}

int32_t EFPObserverElectricShock::OnActionStart(const char* className, EActionInfo* info) {
  TechSetUseDuration(className, info, mWatchedId, kRepairSeconds);
  return 0;
}

void EFPObserverElectricShock::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  if (mDone || object == nullptr || object->GetId() != mWatchedId) return;
  // Update of the event reads this value as the repair. The done mark ends the strikes at once,
  // even if the event stays open for people still injured.
  object->mExtraValue = 0;
  object->ClearFlag(OF_USABLE);
  mDone = true;
}

// =============================================================================================
// The group's maker

namespace fpevents {

// Registers each observer type twice: with a plain creator, and with a maker for play scripts that
// checks its words and returns null when it cannot build an observer, mostly with an error text.
void RegisterTechnicalObservers() {
  RegisterFreeplayObserverCreator(EFPObserverTrafficLightFailure::kType, &TechMakeTrafficObserver);
  // Play scripts: "observer EFPObserverTrafficLightFailure LIGHT" breaks that light's crossing
  // as the event does and announces the event there.
  RegisterFreeplayPlayObserver(
      "EFPObserverTrafficLightFailure", EFPObserverTrafficLightFailure::kType,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        if (args.size() != 1) {
          error = "EFPObserverTrafficLightFailure takes the light";
          return nullptr;
        }
        const int32_t id = FreeplayPlayObjectId(args[0], error);
        EScene* scene = EScene::Get();
        EFreeplay* controller = EFreeplay::Running();
        EGenericObject* light = id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
        auto* event = controller != nullptr ? dynamic_cast<EFPEventTrafficLightFailure*>(
                                                  controller->GetEventRef(fpevents::kRefTrafficLightFailure))
                                            : nullptr;
        if (light == nullptr || event == nullptr) {
          // Keeps a message already set by the identifier lookup, which tells more than this
          // general one.
          if (error.empty()) error = "no light " + args[0];
          return nullptr;
        }
        // BreakCrossing is used rather than BreakTrafficLight, since the observer has to be
        // returned to the caller and must not be added to the controller here as well.
        EFPObserverTrafficLightFailure* observer = event->BreakCrossing(*light);
        if (observer == nullptr) {
          error = "no free crossing trigger for " + args[0];
          return nullptr;
        }
        // Comes after the crossing was really broken, so no event is announced for a light without
        // a free trigger.
        controller->ActivateEvent(event, TechPlace(*light), light);
        return observer;
      });
  RegisterFreeplayObserverCreator(EFPObserverHydrantDamaged::kType, &TechMakeHydrantObserver);
  RegisterFreeplayObserverCreator(EFPObserverElectricShock::kType, &TechMakeShockObserver);
  // Play scripts: "observer EFPObserverHydrantDamaged HYDRANT" and "observer
  // EFPObserverElectricShock BOX RADIUS" watch those objects.
  RegisterFreeplayPlayObserver("EFPObserverHydrantDamaged", EFPObserverHydrantDamaged::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 if (args.size() != 1) {
                                   error = "EFPObserverHydrantDamaged takes the hydrant";
                                   return nullptr;
                                 }
                                 const int32_t id = FreeplayPlayObjectId(args[0], error);
                                 return id > 0 ? new EFPObserverHydrantDamaged(id) : nullptr;
                               });
  RegisterFreeplayPlayObserver("EFPObserverElectricShock", EFPObserverElectricShock::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 float radius = 0.0f;
                                 // The number of words is tested first, as the second word may be
                                 // read only if it exists.
                                 if (args.size() != 2 || !fpevents::ParsePlayRadius(args[1], radius)) {
                                   error = "EFPObserverElectricShock takes the box and a radius above 0";
                                   return nullptr;
                                 }
                                 const int32_t id = FreeplayPlayObjectId(args[0], error);
                                 return id > 0 ? new EFPObserverElectricShock(id, radius) : nullptr;
                               });
}

// Accepts a word only if it is a finite number above 0 from beginning to end. "12.5" passes;
// "12.5m" leaves characters over, "1e50" overflows a float to infinity, and "0" is not above 0.
// The radius is left unchanged on refusal.
bool ParsePlayRadius(const std::string& word, float& radius) {
  char* end = nullptr;
  const float value = std::strtof(word.c_str(), &end);
  if (word.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) || value <= 0.0f) return false;
  radius = value;
  return true;
}

// Creates an event from its type name, which must match exactly, including case, and equal the
// name the class gives its base. A new kind has to be added here; an unknown or null name gives
// null.
std::unique_ptr<EFreeplayEvent> MakeTechnicalKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPEventCivilcarDefect") == 0) return std::make_unique<EFPEventCivilcarDefect>();
  if (std::strcmp(typeName, "EFPEventShortCircuit") == 0) return std::make_unique<EFPEventShortCircuit>();
  if (std::strcmp(typeName, "EFPGasExplosion") == 0) return std::make_unique<EFPGasExplosion>();
  if (std::strcmp(typeName, "EFPEventTrafficLightFailure") == 0)
    return std::make_unique<EFPEventTrafficLightFailure>();
  if (std::strcmp(typeName, "EFPEventRailwayCrossingFailure") == 0)
    return std::make_unique<EFPEventRailwayCrossingFailure>();
  if (std::strcmp(typeName, "EFPHydrantDamaged") == 0) return std::make_unique<EFPHydrantDamaged>();
  if (std::strcmp(typeName, "EFPHydrantDamagedIcing") == 0) return std::make_unique<EFPHydrantDamagedIcing>();
  if (std::strcmp(typeName, "EFPElectricShock") == 0) return std::make_unique<EFPElectricShock>();
  return nullptr;
}

}  // namespace fpevents
