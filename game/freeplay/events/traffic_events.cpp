/*
 * Runs the traffic emergencies of freeplay: a wrecked car copied from a hidden setup, a queue
 * grown too long on a traffic path, and failing traffic lights that let cars crash. Init gathers
 * what a kind needs from the map, Trigger stages it and marks the event active, and Update decides
 * between solved and lost. Map objects are held by identifier and looked up again on use, since
 * they may have left the scene in between. Two observers work beside the events and carry their
 * event's number: one reopens a divers' zone after a crane lift, the other wrecks vehicles in a
 * crossing while its event is active. The functions at the end make kinds and observers from their
 * type names.
 */
#include "game/freeplay/events/traffic_events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/action_cvars.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_commands.h"
#include "game/freeplay/freeplay_hud.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// The archive version from which the car accident's record holds its source car and parameters.
constexpr int32_t kAccidentParametersVersion = 275;
// The most crossings a traffic chaos record may list.
constexpr uint32_t kMaxRecordCrossings = 1u << 16;

// Records of earlier versions end after the base class's part; the kinds then neither write nor
// read fields of their own and keep the values they have.
bool TrafficHasOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

// Works on a copy, so the actor keeps its name. The prefixes compared with the result must be
// given in lower case.
BLString TrafficLowerName(const Actor& actor) {
  BLString lower = actor.GetName();
  lower.MakeLower();
  return lower;
}

// The comparison minds case, so both texts must be in lower case already. A name shorter than the
// prefix never matches.
bool TrafficStartsWith(const BLString& lower, const BLString& prefix) {
  return lower.GetLength() >= prefix.GetLength() &&
         std::strncmp(lower.GetText(), prefix.GetText(), static_cast<size_t>(prefix.GetLength())) == 0;
}

bool TrafficIsParticle(const EGenericObject& object) {
  const Prototype* prototype = object.GetPrototype();
  return prototype != nullptr && prototype->mIsParticle;
}

eng::Vec4 TrafficPlace(const eng::Vec3& p) { return eng::Vec4{p.x, p.y, p.z, 1.0f}; }

// The terrain class of the zone, and the route finder's areas of it anew. A zone that has the
// class already is left alone: refreshing the route finder would send the routes through it
// searching again (collecting the setups of a loaded game would then play on otherwise).
void TrafficSetZoneClass(VirtualObject& zone, const char* terrainClass) {
  if (BLAnsiCompareNoCase(zone.GetTerrainClass().GetName().GetText(), terrainClass) == 0) return;
  // The class is set before the route finder is told, so that the zone it is handed already has
  // its new class.
  zone.AddTerrainClass(BLString(terrainClass));
  GetSceneRouteFinder().UpdateTerrainClass(&zone);
}

// An accident car of the prefix: a vehicle named P + "ccar" + S that is no further part.
bool TrafficIsAccidentCar(const EGenericObject& object, const BLString& lower, const BLString& prefix) {
  // With the prefix "mp_", a vehicle "mp_ccar07" is an accident car, while "mp_ccard07" and
  // "mp_ccars07" are further parts of the setup with the suffix "07".
  return object.GetKind() == AK_VEHICLE && TrafficStartsWith(lower, prefix + "ccar") &&
         !TrafficStartsWith(lower, prefix + "ccard") && !TrafficStartsWith(lower, prefix + "ccars");
}

// Shows the object, fits it to the ground by its placement rule and answers whether it stands in
// water then (the object stays shown).
bool TrafficShowPlaced(EGenericObject& object) {
  object.Show();
  // The water flag is refreshed after the placement, so the answer speaks of the spot the object
  // ends at and not of the one it was shown at.
  object.ApplyPlacement();
  object.UpdateWaterFlag();
  return object.mInWater;
}

// Whether the point lies in a water zone: a virtual object of a water terrain class whose outline
// holds it, at most its height (and a little more) above the zone's floor. The scene's zones are
// walked, not the grid asked, so that collecting the setups again (a load) leaves the grid as the
// saved game had it.
bool TrafficIsWaterAt(const EScene& scene, const eng::Vec3& point) {
  // The headroom is added on top of the zone's upper bound and its terrain height. A zone with
  // bounds from z 0 to 5 and a height of 20 holds points from z 0 to 35.
  constexpr float kHeadroom = 10.0f;
  for (auto* node = scene.mVirtualObjects.First(); node != nullptr; node = scene.mVirtualObjects.Next(node)) {
    const Actor* zone = node->mValue;
    const VirtualTerrainValues* terrain = zone != nullptr ? zone->GetVirtualTerrain() : nullptr;
    const Polygon* polygon = zone != nullptr ? zone->GetPolygon() : nullptr;
    if (terrain == nullptr || polygon == nullptr || !terrain->IsWaterType()) continue;
    if (!polygon->Contains(point.x, point.y)) continue;
    // The first zone that holds the point settles the answer; zones that overlap it need no look.
    if (point.z >= polygon->mBoundsMin.z && point.z <= polygon->mBoundsMax.z + terrain->height + kHeadroom) return true;
  }
  return false;
}

// The water test of a setup car: where its placement rule puts it on the ground. A car still
// shown is shown, placed and hidden again; one hidden already (the setups of a loaded game) keeps
// the place it was hidden at.
bool TrafficSetupInWater(EGenericObject& car) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  if (car.IsHidden()) return TrafficIsWaterAt(*scene, eng::Vec3{car.mHiddenPosition.x, car.mHiddenPosition.y, car.mHiddenPosition.z});
  car.Show();
  car.ApplyPlacement();
  // Asked between placing and hiding, while mPosition is the placed spot.
  const bool inWater = TrafficIsWaterAt(*scene, car.mPosition);
  car.Hide();
  return inWater;
}

// Hides a setup part once: hiding it again would store its place anew.
void TrafficHide(Actor& actor) {
  if (!actor.IsHidden()) actor.Hide();
}

// Creators for the registration at the end of the file. They make an observer with default fields,
// which SerializeFrom can then fill from a record.
EFreeplayObserver* TrafficMakeAccidentObserver() { return new EFPObserverCarAccident(); }
EFreeplayObserver* TrafficMakeBlackoutObserver() { return new EFPObserverBlackout(); }

}  // namespace

// =============================================================================================
// Car accident

EFPEventCarAccident::EFPEventCarAccident() : EFPEventCarAccident("EFPEventCarAccident") {}

// The constructors delegate down to the one with a text identifier: a type name alone gets the
// plain accident's text, while the variants further down pass a text of their own.
EFPEventCarAccident::EFPEventCarAccident(const char* typeName)
    : EFPEventCarAccident(typeName, u"ID_FREEPLAY_EVENT_CARACCIDENT") {}

EFPEventCarAccident::EFPEventCarAccident(const char* typeName, const char16_t* textId) : EFreeplayEvent(typeName) {
  mTextId = BLWString(textId);
}

EFPEventCarAccident::~EFPEventCarAccident() { mSetups.clear(); }

// The order of the fields must match SerializeFrom. The second group is written for versions above
// kAccidentParametersVersion, so a record of version 275 ends after the first two fields and 276
// is the first to hold the source car, the radius and the drain.
bool EFPEventCarAccident::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TrafficHasOwnRecord(archive)) return true;
  archive.WriteInt32(mAccidentCarId);
  archive.WriteBool(mNoWaterVariant);
  if (archive.GetVersion() > kAccidentParametersVersion) {
    archive.WriteInt32(mSourceCarId);
    archive.WriteFloat(mSafetyRadius);
    archive.WriteFloat(mLifeDrain);
  }
  return !archive.HasFailed();
}

// Reads into locals and takes them over at the end, so a failed read leaves this class's own
// fields as they were; the base class's part has been read by then.
bool EFPEventCarAccident::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TrafficHasOwnRecord(archive)) return true;
  int32_t carId = -1;
  bool noWater = false;
  archive.ReadInt32(carId);
  archive.ReadBool(noWater);
  if (archive.HasFailed()) return false;
  // The locals start from the present values, so a record too old to hold the source car, the
  // radius and the drain changes none of them.
  int32_t sourceId = mSourceCarId;
  float radius = mSafetyRadius, drain = mLifeDrain;
  if (archive.GetVersion() > kAccidentParametersVersion) {
    archive.ReadInt32(sourceId);
    if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&radius, &drain})) return false;
  }
  mAccidentCarId = carId;
  mNoWaterVariant = noWater;
  mSourceCarId = sourceId;
  mSafetyRadius = radius;
  mLifeDrain = drain;
  return true;
}

// Without a running controller the single player prefix is used.
const char* EFPEventCarAccident::CurrentPrefix() {
  const EFreeplay* controller = EFreeplay::Running();
  return SetupPrefix(controller != nullptr && controller->IsMultiplayerMode());
}

void EFPEventCarAccident::Init() {
  EFreeplayEvent::Init();
  const char* prefix = CurrentPrefix();
  CollectAccidentSetups(prefix, false);
  // Asks for the prefix of the mode not being played: when the present one is "mp_" the argument
  // is false and gives the single player prefix, otherwise it is true and gives the multiplayer
  // one.
  RemoveOtherSetups(SetupPrefix(std::strcmp(prefix, "mp_") != 0));
  // -1 stands for no accident staged and no setup in use.
  mAccidentCarId = -1;
  mSourceCarId = -1;
  mNoWaterVariant = false;
}

// In training mode the start message is withheld by answering an empty text; the stored one stays
// as it is and is answered again once the mode is off.
BLWString EFPEventCarAccident::GetSupervisorStart() const {
  const EFreeplay* controller = EFreeplay::Running();
  if (controller != nullptr && controller->IsTrainingMode()) return BLWString();
  return mSupervisorStart;
}

// With `reset` the defaults are put in first and the element's values over them. The reads are all
// made before their results are joined, so one missing value does not keep the next from being
// read.
bool EFPEventCarAccident::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mSafetyRadius = fpevents::MetersToUnits(12.0f);
    mLifeDrain = 2.0f;
  }
  // The parameter is given in metres, the field is kept in map units. Reading into a local makes
  // sure that only a value really read is converted; converting the field itself would scale it
  // again on a second load.
  float metres = 0.0f;
  const bool radius = ReadFloatParameter(element, "SafetyRadius", metres);
  if (radius) mSafetyRadius = fpevents::MetersToUnits(metres);
  const bool drain = ReadFloatParameter(element, "LifeDrain", mLifeDrain);
  return common && radius && drain;
}

int32_t EFPEventCarAccident::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCarAccident); }

// Rebuilds the list of setups from the names on the map and puts the scenery into its waiting
// state: cars and further parts hidden, bubbles stopped, divers' zones open. StageAccident relies
// on this, as it draws only from hidden cars. With `waterTest`, cars whose place lies in water are
// left out of the list.
void EFPEventCarAccident::CollectAccidentSetups(const char* prefixText, bool waterTest) {
  mSetups.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const BLString prefix(prefixText);
  const BLString parts[] = {prefix + "ccard", prefix + "ccarp", prefix + "ccars"};
  const BLString particle = prefix + "ccar_particle";
  const BLString diver = prefix + "ccar_diver";
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    const BLString lower = TrafficLowerName(*object);
    if (TrafficIsAccidentCar(*object, lower, prefix)) {
      auto* car = static_cast<EVehicle*>(object);
      // A car without an enclosed person is reported but still listed; StageAccident then has
      // nobody to hurt in it.
      if (car->FindLinkedObjectInScene() == nullptr)
        BLConsolePrintf("Freeplay: car accident: %s has no enclosed person", object->GetName().GetText());
      // A car in water is skipped without a call to TrafficHide because the water test has already
      // left it hidden, so it does not stay in view as a wreck nobody can be sent to.
      if (waterTest && TrafficSetupInWater(*object)) continue;
      // The identifier is kept, not the pointer, so a setup removed later is simply not found when
      // StageAccident looks it up.
      mSetups.push_back(object->GetId());
      TrafficHide(*object);
      if (zq_fp_debug.GetBool()) BLConsolePrintf("Freeplay: car accident found");
      continue;
    }
    bool part = false;
    for (const BLString& name : parts) part = part || TrafficStartsWith(lower, name);
    if (part) {
      auto* person = dynamic_cast<EPerson*>(object);
      // Only a person outside a vehicle (a vehicle number below 0) gets the flag here.
      if (person != nullptr && person->GetVehicleId() < 0) person->SetFlag(OF_HIDDEN);
      TrafficHide(*object);
    }
    // "ccar_particle" matches none of the part names above, since an underscore follows "ccar";
    // the emitter is therefore not hidden, only silenced. StageAccident starts it again when the
    // car of its suffix stands in water.
    if (TrafficIsParticle(*object) && TrafficStartsWith(lower, particle)) object->StopEffects();
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    auto* zone = dynamic_cast<VirtualObject*>(node->mValue);
    // Undoes the "Diver" class a staged accident may have left; the comparison in
    // TrafficSetZoneClass keeps zones that are open already from stirring the route finder.
    if (zone != nullptr && TrafficStartsWith(TrafficLowerName(*zone), diver))
      TrafficSetZoneClass(*zone, "Freely accessible");
  }
}

// Clears away the setups of the mode not being played. Outside multiplayer they are taken off the
// map for good, in multiplayer they are only hidden and stay in the scene.
void EFPEventCarAccident::RemoveOtherSetups(const char* prefixText) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const BLString prefix(prefixText);
  const BLString objectPrefix = prefix + "ccar";
  const BLString zonePrefix = prefix + "ccar_diver";
  // The identifiers are gathered before anything is removed, because RemoveActor would change the
  // lists while they are being walked.
  std::vector<int32_t> ids;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    if (node->mValue != nullptr && TrafficStartsWith(TrafficLowerName(*node->mValue), objectPrefix))
      ids.push_back(node->mValue->GetId());
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    if (node->mValue != nullptr && TrafficStartsWith(TrafficLowerName(*node->mValue), zonePrefix))
      ids.push_back(node->mValue->GetId());
  }
  const EFreeplay* controller = EFreeplay::Running();
  const bool multiplayer = controller != nullptr && controller->IsMultiplayerMode();
  for (int32_t id : ids) {
    // Looked up anew, since the removal of one actor in this loop may have left another one gone.
    Actor* actor = scene->FindActor(id);
    if (actor == nullptr) continue;
    if (!multiplayer) {
      scene->RemoveActor(actor);
      continue;
    }
    TrafficHide(*actor);
    if (auto* person = dynamic_cast<EPerson*>(actor)) person->SetFlag(OF_HIDDEN);
  }
}

// Tests the car where it stands now, so the caller must have shown and placed it. Vehicles and
// persons block the place, plain objects only by the movable flags. Other things the car touches,
// such as fixed scenery, leave the place free.
bool EFPEventCarAccident::IsPlaceBlocked(const EGenericObject& car) {
  std::vector<EGenericObject*> hits;
  GetSceneRouteFinder().CollectCollisions(&car, car.mPosition, car.mRotation, hits);
  constexpr uint32_t kMovable = OF_BULLDOZABLE | OF_TRANSPORTABLE | OF_PULLABLE | OF_RECOVERABLE | OF_FLOTSAM | OF_CARRYABLE;
  for (const EGenericObject* other : hits) {
    if (other == nullptr || other == &car) continue;
    const uint32_t kind = other->GetKind();
    if (kind == AK_VEHICLE || kind == AK_PERSON) return true;
    if (kind == AK_OBJECT && other->HasFlag(kMovable)) return true;
  }
  return false;
}

// Shows and places the car for the tests and hides it again before answering. The tests record
// their result in `free` instead of returning, because a return between Show and Hide would leave
// the setup standing in view.
bool EFPEventCarAccident::IsFreeSetup(EGenericObject& car) const {
  EScene* scene = EScene::Get();
  const EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr) return false;
  car.Show();
  car.ApplyPlacement();
  bool free = true;
  // Nobody stands in the safety square around the car.
  const eng::Vec3 centre = car.mPosition;
  SceneGrid& grid = scene->mGrid;
  if (grid.FindObjects(centre.x, centre.y, centre.z, mSafetyRadius, AK_PERSON | AK_VEHICLE)) {
    for (const Actor* actor : grid.GetResults()) {
      const auto* other = dynamic_cast<const EGenericObject*>(actor);
      // Hidden objects do not count, so neighbouring setups that wait for their own turn do not
      // block this one.
      if (other == nullptr || other == &car || other->IsHidden()) continue;
      const eng::Vec3& p = other->mPosition;
      // The grid's results are narrowed to a square, not a circle. With a radius of 1200 a person
      // 1100 away on both axes still blocks the car, though the straight distance is about 1556.
      if (std::fabs(p.x - centre.x) <= mSafetyRadius && std::fabs(p.y - centre.y) <= mSafetyRadius) {
        free = false;
        break;
      }
    }
  }
  // A setup in the player's view is refused, as the wreck would otherwise appear out of nothing on
  // the screen.
  if (free && controller != nullptr && controller->IsObjectInView(&car)) free = false;
  if (free && IsPlaceBlocked(car)) free = false;
  car.Hide();
  return free;
}

// Puts a setup back into the draw. A number below 0 or a vehicle no longer in the scene is
// ignored, and so is one already listed: listed twice, it would get two chances in StageAccident's
// draw.
void EFPEventCarAccident::ReturnSetup(int32_t sourceId) {
  const EScene* scene = EScene::Get();
  if (sourceId < 0 || scene == nullptr || scene->FindVehicle(sourceId) == nullptr) return;
  if (std::find(mSetups.begin(), mSetups.end(), sourceId) == mSetups.end()) mSetups.push_back(sourceId);
}

// Answers the copy of the car, or null when no setup can be used. The two identifiers are written
// only after the copy was made, so on null the caller's values stand. The originals are hidden
// again after their tests and serve as patterns for later runs; what the player meets are copies.
// The water test of step 6 also shows and places a copy on dry ground.
EGenericObject* EFPEventCarAccident::StageAccident(const char* prefixText, int32_t eventNumber, int32_t& copyId,
                                                   int32_t& sourceId) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr) return nullptr;
  const BLString prefix(prefixText);
  // 1. A free setup, each candidate by the reservoir rule.
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  for (int32_t id : mSetups) {
    EGenericObject* car = scene->FindGenericObject(id);
    if (car == nullptr || !car->IsHidden() || !IsFreeSetup(*car)) continue;
    ++accepted;
    // The first free setup is taken at once (any number modulo 1 is 0), the second replaces it
    // with a chance of 1 in 2, the third with 1 in 3. With three free setups the first survives
    // with 1/2 times 2/3, so each ends up with a third, and the free ones need not be counted
    // beforehand.
    if (BLRand15() % accepted == 0) chosen = car;
  }
  if (chosen == nullptr) return nullptr;
  // 2. Its place must be free of units.
  chosen->Show();
  // The place is tested while the car is shown, and the car is hidden again before the result is
  // acted on, so that a refusal leaves nothing standing on the map.
  const bool placeFree = chosen->IsPlaceFreeOfUnits(chosen->mPosition, chosen->mRotation);
  chosen->Hide();
  if (!placeFree) return nullptr;
  // 3. The copy, marked as an accident car (the HUD's wreck symbol).
  EGenericObject* copy = fpevents::DuplicatePlacedObject(chosen);
  if (copy == nullptr) return nullptr;
  copy->SetFlag(OF_FLAG_0);
  copyId = copy->GetId();
  sourceId = chosen->GetId();
  // While its copy is on the map the setup is out of the draw; Update lists it again when the
  // accident ends.
  std::erase(mSetups, sourceId);
  // 4. The trapped person is hurt and belongs to the event.
  auto tagTrapped = [eventNumber](EGenericObject& vehicleCopy) {
    auto* vehicle = dynamic_cast<EVehicle*>(&vehicleCopy);
    // The link is looked up on the copy, so the person hurt is the copy's own and the one in the
    // hidden original stays unharmed for the next run.
    auto* trapped = vehicle != nullptr ? dynamic_cast<EPerson*>(vehicle->FindLinkedObjectInScene()) : nullptr;
    if (trapped == nullptr) return;
    // A person already injured keeps that injury. The event number set next is what ties the
    // person to this accident; Update goes by it when it looks for the vehicles of the event's
    // persons.
    if (trapped->GetInjuryState() <= 0) trapped->Injure(3, false, -1);
    trapped->mEventType = eventNumber;
  };
  tagTrapped(*copy);
  // 5. The further parts of the same suffix.
  const BLString chosenLower = TrafficLowerName(*chosen);
  // The suffix is what follows the prefix and the four letters of "ccar". For "mp_ccar07" with the
  // prefix "mp_" the cut begins at 3 + 4 = 7 and is 9 - 3 - 4 = 2 long, which gives "07".
  const BLString suffix = chosenLower.Mid(prefix.GetLength() + 4, chosenLower.GetLength() - prefix.GetLength() - 4);
  // The chance, in percent, that a further vehicle of the setup is a burnt-out wreck from the
  // start.
  const int32_t wreckChance = GetSceneGameSession().IsMultiplayerSession() ? 40 : 25;
  // Gathered first and copied afterwards: each copy adds an object to the scene, and the list must
  // not grow while it is walked.
  std::vector<int32_t> parts;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    if (node->mValue == nullptr) continue;
    const BLString lower = TrafficLowerName(*node->mValue);
    for (const char* kind : {"ccard", "ccars"}) {
      const BLString start = prefix + kind;
      // The rest of the name must equal the suffix as a whole, so "mp_ccard07" belongs to the car
      // "mp_ccar07" and "mp_ccard071" does not.
      if (TrafficStartsWith(lower, start) && lower.Mid(start.GetLength(), lower.GetLength() - start.GetLength()) == suffix)
        parts.push_back(node->mValue->GetId());
    }
  }
  for (int32_t id : parts) {
    EGenericObject* part = scene->FindGenericObject(id);
    if (part == nullptr) continue;
    part->Show();
    const bool free = part->IsPlaceFreeOfUnits(part->mPosition, part->mRotation);
    part->Hide();
    // A further part whose place is taken by a unit is left out; the accident goes on without it.
    if (!free) continue;
    EGenericObject* partCopy = fpevents::DuplicatePlacedObject(part);
    if (partCopy == nullptr) continue;
    // The event remembers the main car alone, so other vehicles and plain objects are handed to
    // destruction markers here. A person gets no marker but the event's number.
    if (auto* vehicle = dynamic_cast<EVehicle*>(partCopy)) {
      tagTrapped(*vehicle);
      // The draw runs from 0 to 99, so with a chance of 25 the numbers 0 to 24 destroy the
      // vehicle.
      if (BLRand15() % 100 < wreckChance) vehicle->SetDestroyed(true);
      if (controller != nullptr) controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*vehicle, false));
    } else if (partCopy->GetKind() == AK_PERSON) {
      partCopy->mEventType = eventNumber;
    } else if (controller != nullptr) {
      controller->AddDestructionMarker(new EDestructionMarkerDeleteObject(*partCopy));
    }
  }
  // 6. A car in water: its bubbles, the divers' zone and the observer that frees the zone. A
  // setup without one of them stages all the same: the missing part is skipped, and the
  // observer needs both.
  if (TrafficShowPlaced(*copy)) {
    EGenericObject* particle = nullptr;
    // The emitter and the zone must bear the car's suffix, as in "mp_ccar_particle07" and
    // "mp_ccar_diver07" for "mp_ccar07".
    const BLString particleName = prefix + "ccar_particle" + suffix;
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object != nullptr && TrafficIsParticle(*object) && TrafficLowerName(*object) == particleName) particle = object;
    }
    if (particle != nullptr) particle->StartEffects();
    auto* zone = dynamic_cast<VirtualObject*>(scene->FindVirtualObjectByName((prefix + "ccar_diver" + suffix).GetText()));
    // Makes the zone one for divers until the observer added below sets it back.
    if (zone != nullptr) TrafficSetZoneClass(*zone, "Diver");
    if (particle != nullptr && zone != nullptr && controller != nullptr)
      controller->AddObserver(new EFPObserverCarAccident(eventNumber, particle->GetId(), zone->GetId()));
  }
  return copy;
}

// Answers 2 when an accident was staged and 0 when not. On 0 `place` is left alone.
int32_t EFPEventCarAccident::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || controller == nullptr) return 0;
  // The number must be known before staging, as the persons and the observer are given it. It is
  // kept when staging fails, so the next try does not use up another.
  if (mEventId == -1) mEventId = controller->TakeEventNumber();
  EGenericObject* car = StageAccident(CurrentPrefix(), mEventId, mAccidentCarId, mSourceCarId);
  if (car == nullptr) return 0;
  place = TrafficPlace(car->mPosition);
  MarkActive();
  return 2;
}

// Solved when nobody of the event is dead, the car is gone from the map and no injured person is
// left. Once somebody is dead the accident is lost, though only after the countdown for the body
// has run out. Both ends then return the setup to the draw.
void EFPEventCarAccident::Update() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (!mActive || scene == nullptr || controller == nullptr) return;
  Actor* car = scene->FindVehicle(mAccidentCarId);
  if (controller->CountDeadPersons(mEventId) == 0) {
    if (car != nullptr || controller->CountInjuredPersons(mEventId) > 0) return;
    Finish(true, true);
  } else {
    // Below zero the countdown has not begun, above zero it runs, at exactly zero it is over.
    // Whatever counts it down must therefore stop at zero; a value below would begin the wait
    // again here.
    if (mCountdown < 0.0f) {
      mCountdown = fpevents::DeadBodyCountdown();
      return;
    }
    if (mCountdown > 0.0f) return;
    // The car may have been taken away before the countdown ended; there is then nothing to mark.
    if (auto* wreck = dynamic_cast<EGenericObject*>(car))
      controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*wreck, true));
    // Finds the further vehicles through the event's persons still sitting in them, since their
    // identifiers are not kept. The main car is passed over because it was given its marker above.
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      const auto* person = dynamic_cast<const EPerson*>(node->mValue);
      if (person == nullptr || person->mEventType != mEventId || person->GetVehicleId() < 0) continue;
      auto* vehicle = dynamic_cast<EVehicle*>(scene->FindVehicle(person->GetVehicleId()));
      if (vehicle != nullptr && vehicle != car && vehicle->FindLinkedObjectInScene() != nullptr)
        controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*vehicle, true));
    }
    Finish(false, true);
  }
  // The setup may be staged again from here on; one that has left the scene is dropped.
  if (scene->FindVehicle(mSourceCarId) != nullptr) mSetups.push_back(mSourceCarId);
  mAccidentCarId = -1;
  mSourceCarId = -1;
  // Training mode covers a single accident and ends with it, whether solved or lost.
  if (controller->IsTrainingMode()) controller->SetTrainingMode(false);
}

// =============================================================================================
// The car accident's variants

EFPCarAccidentNoWater::EFPCarAccidentNoWater()
    : EFPEventCarAccident("EFPCarAccidentNoWater", u"ID_FREEPLAY_EVENT_CAR_ACCIDENT_NO_WATER") {}

// Calls the base event's Init and not the car accident's, which would collect the setups without
// the water test and so bring the cars in water into the draw.
void EFPCarAccidentNoWater::Init() {
  EFreeplayEvent::Init();
  const char* prefix = CurrentPrefix();
  CollectAccidentSetups(prefix, true);
  RemoveOtherSetups(SetupPrefix(std::strcmp(prefix, "mp_") != 0));
  mNoWaterVariant = true;
  mAccidentCarId = -1;
}

int32_t EFPCarAccidentNoWater::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCarAccidentNoWater); }

EFPEventMassCarambolage::EFPEventMassCarambolage(const char* typeName)
    : EFPEventCarAccident(typeName, u"ID_FREEPLAY_EVENT_MASS_CARAMBOLAGE") {}

int32_t EFPEventMassCarambolage::GetPoints() const {
  return fpevents::ScoreSetting(fpparams::kScoreEventMassCarambolage);
}

// =============================================================================================
// Traffic jam

EFPTrafficJam::EFPTrafficJam() : EFreeplayEvent("EFPTrafficJam") {
  mTextId = BLWString(u"ID_FREEPLAYOSTREL_EVENT_TRAFFICJAM");
}

// The event holds the handle of its sound, so it stops the honking when it goes.
EFPTrafficJam::~EFPTrafficJam() { StopHonking(); }

// May be called at any time and repeatedly: a handle below 0 means that nothing plays, and it is
// set back to that after the stop.
void EFPTrafficJam::StopHonking() {
  if (mSoundHandle >= 0) Game::StopSample(mSoundHandle);
  mSoundHandle = -1;
}

// Stops a sound still held first; otherwise its handle would be overwritten and nobody could stop
// it any more. The place is remembered so that a loaded game can honk there again.
void EFPTrafficJam::StartHonking(const eng::Vec4& place) {
  StopHonking();
  mSoundHandle = Game::PlaySample3D(kHonkSound, place, true);
  mSoundPosition = eng::Vec3{place.x, place.y, place.z};
}

bool EFPTrafficJam::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TrafficHasOwnRecord(archive)) return true;
  archive.WriteInt32(mPathId);
  archive.WriteInt32(mNumCarsStart);
  archive.WriteInt32(mNumCarsFinish);
  archive.WriteFloat(mCountdownTime);
  archive.WriteFloat(mStartTime);
  // On loading, only the sign of the handle matters: 0 or more says that the honking was on.
  archive.WriteInt32(mSoundHandle);
  archive.WriteFloat(mSoundPosition.x);
  archive.WriteFloat(mSoundPosition.y);
  archive.WriteFloat(mSoundPosition.z);
  return !archive.HasFailed();
}

// The fields are read in the order SerializeTo writes them and taken over only when all have been
// read.
bool EFPTrafficJam::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TrafficHasOwnRecord(archive)) return true;
  int32_t pathId = -1, start = 0, finish = 0, handle = -1;
  float countdown = 0.0f, startTime = 0.0f;
  eng::Vec3 position{0.0f, 0.0f, 0.0f};
  archive.ReadInt32(pathId);
  archive.ReadInt32(start);
  archive.ReadInt32(finish);
  if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&countdown, &startTime})) return false;
  archive.ReadInt32(handle);
  if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&position.x, &position.y, &position.z})) return false;
  mPathId = pathId;
  mNumCarsStart = start;
  mNumCarsFinish = finish;
  mCountdownTime = countdown;
  mStartTime = startTime;
  mSoundPosition = position;
  // The handle of the saved game names no sound of this one: the honking starts anew.
  mSoundHandle = -1;
  // StartHonking stops the handle it holds, so the handle must be -1 by now: a number from the
  // saved game could belong to some other sound of this one.
  if (handle >= 0) StartHonking(TrafficPlace(mSoundPosition));
  return true;
}

bool EFPTrafficJam::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  const bool start = ReadIntParameter(element, "NumCarsStart", mNumCarsStart);
  const bool finish = ReadIntParameter(element, "NumCarsFinish", mNumCarsFinish);
  const bool countdown = ReadFloatParameter(element, "CountdownTime", mCountdownTime);
  return common && start && finish && countdown;
}

int32_t EFPTrafficJam::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreTrafficJam); }

// Starts a jam on the first "traffic_car" path, in the scene's order, whose longest queue has at
// least mNumCarsStart cars. A path number of 0 or more means that a jam is running, and a second
// one is refused. The event is placed, and the honking heard, at the front of the queue.
int32_t EFPTrafficJam::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  if (overBudget || scene == nullptr || mPathId >= 0) return 0;
  for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
    auto* path = dynamic_cast<EPath*>(node->mValue);
    if (path == nullptr || !TrafficStartsWith(TrafficLowerName(*path), BLString("traffic_car"))) continue;
    eng::Vec4 front{0.0f, 0.0f, 0.0f, 1.0f};
    // The start and the end use separate limits. With 8 to start and 3 to finish, a queue of 8
    // begins the jam and it lasts until 3 or fewer are left, so a queue wavering around 8 does not
    // switch it on and off.
    if (path->FindLongestQueue(front) < mNumCarsStart) continue;
    mPathId = path->GetId();
    mStartTime = GetSceneGameSession().GetGameTime();
    place = eng::Vec4{front.x, front.y, front.z, 1.0f};
    StartHonking(place);
    MarkActive();
    return 2;
  }
  return 0;
}

// Solved when the queue has shrunk to mNumCarsFinish or fewer within the time; lost when the time
// is up or the path is gone.
void EFPTrafficJam::Update() {
  EScene* scene = EScene::Get();
  if (!mActive || scene == nullptr) return;
  auto* path = dynamic_cast<EPath*>(scene->FindPath(mPathId));
  bool solved = false;
  // Once the time is up the queue is not looked at any more. With a start at 1000 and a countdown
  // of 120, a queue that is short enough at 1119 solves the jam, while from 1120 on it is lost
  // whatever the queue.
  if (path != nullptr && GetSceneGameSession().GetGameTime() - mStartTime < mCountdownTime) {
    eng::Vec4 front{0.0f, 0.0f, 0.0f, 1.0f};
    if (path->FindLongestQueue(front) > mNumCarsFinish) return;
    solved = true;
  }
  // Frees the event for the next jam, as Trigger refuses while a path is held.
  mPathId = -1;
  Finish(solved, true);
  StopHonking();
}

// =============================================================================================
// Traffic chaos

EFPTrafficChaos::EFPTrafficChaos() : EFreeplayEvent("EFPTrafficChaos") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_TRAFFIC_JAM");
}

EFPTrafficChaos::~EFPTrafficChaos() { mCrossings.clear(); }

// Derives the name of a light's trigger from the light's own name. The text from index 8 up to the
// next underscore is put behind "traffic", so "traffic_12_a" gives "traffic12". The first eight
// characters are not checked.
BLString EFPTrafficChaos::CrossingKey(const BLString& lightName) {
  constexpr int kFrom = 8;
  BLString lower = lightName;
  lower.MakeLower();
  const int length = lower.GetLength();
  const char* text = lower.GetText();
  int end = -1;
  // The underscore is sought at the indices 8 to 10 only, so the number may have two characters at
  // most: "traffic_123_a" has its underscore at 11 and falls back to plain "traffic".
  for (int i = kFrom; i < kFrom + 3 && i < length; ++i) {
    if (text[i] == '_') {
      end = i;
      break;
    }
  }
  if (end < 0) return BLString("traffic");
  return BLString("traffic") + lower.Mid(kFrom, end - kFrom);
}

// Fractions are cut off and values below zero show as "00:00": 75.9 seconds give "01:15". The
// minutes are not carried into hours, so 3600 seconds read "60:00".
BLString EFPTrafficChaos::CountdownText(float secondsLeft) {
  const int32_t seconds = secondsLeft > 0.0f ? static_cast<int32_t>(secondsLeft) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return BLString(text);
}

bool EFPTrafficChaos::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!TrafficHasOwnRecord(archive)) return true;
  archive.WriteFloat(mFirstCountDown);
  archive.WriteFloat(mSecondCountDown);
  archive.WriteFloat(mFirstCountDownLeft);
  archive.WriteFloat(mSecondCountDownLeft);
  // The number of crossings goes ahead of the pairs; SerializeFrom needs it to test the length of
  // the record before it reads on.
  archive.WriteUInt32(static_cast<uint32_t>(mCrossings.size()));
  for (const TrafficCrossing& crossing : mCrossings) {
    archive.WriteInt32(crossing.light);
    archive.WriteInt32(crossing.trigger);
  }
  return !archive.HasFailed();
}

bool EFPTrafficChaos::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!TrafficHasOwnRecord(archive)) return true;
  float first = 0.0f, second = 0.0f, firstLeft = 0.0f, secondLeft = 0.0f;
  if (!fpevents::ReadFiniteFloats(archive, {&first, &second, &firstLeft, &secondLeft})) return false;
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  // Tested before any memory is taken for the list. A crossing takes 8 bytes, two 32 bit
  // identifiers, so 1000 of them need 8000 bytes left in the archive. The product is formed in 64
  // bits, where a huge count cannot wrap around to a small one.
  if (count > kMaxRecordCrossings || static_cast<int64_t>(count) * 8 > archive.GetBytesLeft()) {
    BLConsolePrintf("?EFPTrafficChaos::SerializeFrom: %u crossings refused", count);
    archive.SetFailed();
    return false;
  }
  std::vector<TrafficCrossing> crossings(count);
  for (TrafficCrossing& crossing : crossings) {
    archive.ReadInt32(crossing.light);
    archive.ReadInt32(crossing.trigger);
  }
  if (archive.HasFailed()) return false;
  // Reached only when the whole list was read; until then the crossings and countdowns in use are
  // untouched.
  mFirstCountDown = first;
  mSecondCountDown = second;
  mFirstCountDownLeft = firstLeft;
  mSecondCountDownLeft = secondLeft;
  mCrossings = std::move(crossings);
  return true;
}

// Sets the chaos back to waiting and pairs each usable traffic light with the triggers that bear
// its key. Lights with the same key share a trigger, and a light with several matching triggers
// gives several crossings. On a map without a usable light the kind is switched off.
void EFPTrafficChaos::Init() {
  mWaitingForFailure = true;
  mDisabled = false;
  mSecondAccumulator = 0.0f;
  EFreeplayEvent::Init();
  mCrossings.clear();
  EScene* scene = EScene::Get();
  int32_t lights = 0;
  if (scene != nullptr) {
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      const auto* light = dynamic_cast<const EGenericObject*>(node->mValue);
      // A group of -1 marks an object that is no traffic light.
      if (light == nullptr || light->GetKind() != AK_OBJECT || light->mTrafficLightGroup == -1) continue;
      if (!IsValidPosition(TrafficPlace(light->mPosition), false)) continue;
      // Counted before the triggers are searched, so a light without a matching trigger still
      // keeps the kind enabled.
      ++lights;
      const BLString key = CrossingKey(light->GetName());
      for (auto* t = scene->mTriggers.First(); t != nullptr; t = scene->mTriggers.Next(t)) {
        if (t->mValue != nullptr && BLAnsiCompareNoCase(t->mValue->GetName().GetText(), key.GetText()) == 0)
          mCrossings.push_back(TrafficCrossing{light->GetId(), t->mValue->GetId()});
      }
    }
  }
  if (lights == 0) mDisabled = true;
}

bool EFPTrafficChaos::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mFirstCountDown = 120.0f;
    mSecondCountDown = 180.0f;
  }
  const bool first = ReadFloatParameter(element, "firstCountDown", mFirstCountDown);
  const bool second = ReadFloatParameter(element, "secondCountDown", mSecondCountDown);
  // Both countdowns are wound up to their full length here, so loading the parameters during a run
  // starts them over.
  mFirstCountDownLeft = mFirstCountDown;
  mSecondCountDownLeft = mSecondCountDown;
  return common && first && second;
}

int32_t EFPTrafficChaos::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreTrafficChaos); }

// Starts the first countdown; the lights fail later, from Update. Refused once a run was solved,
// as mDisabled stays set until the next Init.
int32_t EFPTrafficChaos::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  EScene* scene = EScene::Get();
  // Tried over budget, a start would not be booked: the chaos would run unannounced.
  if (overBudget || mDisabled || controller == nullptr) return 0;
  // The number must exist before the lights fail, because the observers made by SwitchCrossings
  // find their event by it.
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  if (!mCrossings.empty() && scene != nullptr) {
    // The crossing drawn only supplies the place to announce; when the time comes all of them fail
    // together. The list is not empty here, so the modulo has a divisor.
    const TrafficCrossing& crossing = mCrossings[static_cast<size_t>(BLRand15()) % mCrossings.size()];
    if (const EGenericObject* light = scene->FindGenericObject(crossing.light)) place = TrafficPlace(light->mPosition);
  }
  // Refuses while the lights of a run are out.
  if (!mWaitingForFailure) return 0;
  MarkActive();
  return 2;
}

// With `fail` the lights go out, the triggers are switched on and each crossing gets an observer
// that makes the crashes. Without it lights and triggers are set back. The observers are not
// removed here: they end by themselves when their event is no longer active.
void EFPTrafficChaos::SwitchCrossings(bool fail) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr) return;
  for (const TrafficCrossing& crossing : mCrossings) {
    EGenericObject* light = scene->FindGenericObject(crossing.light);
    // The leading colons are needed: inside this class the plain name Trigger means the method and
    // not the trigger type.
    auto* trigger = dynamic_cast<::Trigger*>(scene->FindTrigger(crossing.trigger));
    if (light == nullptr || trigger == nullptr) continue;
    light->SwitchTrafficLightGroup(fail, false);
    trigger->mActive = fail;
    if (fail && controller != nullptr)
      controller->AddObserver(new EFPObserverBlackout(crossing.light, crossing.trigger, mEventId));
  }
}

// Runs in two phases. While mWaitingForFailure is set the first countdown runs, and at its end the
// lights fail. Then the second one runs, and at its end the lights come back and the injured and
// the wrecks decide the outcome.
void EFPTrafficChaos::Update() {
  if (!mActive) return;
  SetHiddenWorth(true);
  mSecondAccumulator += TickLength();
  if (mWaitingForFailure) {
    // The time is gathered to at least a second so that the display is not set on every tick. What
    // was gathered is subtracted, not a flat 1: with 1.03 seconds gathered the countdown loses
    // 1.03, and the rest is not lost.
    if (mSecondAccumulator >= 1.0f) {
      mFirstCountDownLeft -= mSecondAccumulator;
      mSecondAccumulator = 0.0f;
      GetFreeplayHud().SetCountdown(CountdownText(mFirstCountDownLeft).ToWide());
    }
    if (mFirstCountDownLeft < 0.0f) {
      // The phase changes in the same step as the lights fail, so SwitchCrossings runs once and
      // not again on the next tick, which would add a second set of observers.
      mWaitingForFailure = false;
      SwitchCrossings(true);
    }
    return;
  }
  if (mSecondAccumulator >= 1.0f) {
    mSecondCountDownLeft -= mSecondAccumulator;
    GetFreeplayHud().SetCountdown(CountdownText(mSecondCountDownLeft).ToWide());
    mSecondAccumulator = 0.0f;
  }
  if (mSecondCountDownLeft >= 0.0f) return;
  SwitchCrossings(false);
  const EFreeplay* controller = EFreeplay::Running();
  const int32_t injured = controller != nullptr ? controller->CountInjuredPersons(mEventId) : 0;
  const int32_t wrecks = controller != nullptr ? controller->CountWrecks(mEventId) : 0;
  // Two or more injured lose the run, whatever the wrecks. With none or one, up to two wrecks are
  // still a success and three or more a loss.
  if (injured > 1) {
    Finish(false, true);
  } else if (wrecks <= 2) {
    // A success switches the chaos off until the next Init; after a loss it can be triggered
    // again.
    mDisabled = true;
    Finish(true, true);
  } else {
    Finish(false, true);
  }
  // Winds both countdowns up again and returns to the waiting phase, without which Trigger would
  // refuse the next run.
  mSecondCountDownLeft = mSecondCountDown;
  mWaitingForFailure = true;
  mFirstCountDownLeft = mFirstCountDown;
}

// =============================================================================================
// Crashed car observer

EFPObserverCarAccident::EFPObserverCarAccident(int32_t eventId, int32_t carId, int32_t areaId)
    : EFreeplayObserver(kType, carId), mEventId(eventId), mCarId(carId), mAreaId(areaId) {}

bool EFPObserverCarAccident::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mEventId);
  archive.WriteInt32(mCarId);
  archive.WriteInt32(mAreaId);
  archive.WriteBool(mDone);
  return !archive.HasFailed();
}

bool EFPObserverCarAccident::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadInt32(mEventId);
  archive.ReadInt32(mCarId);
  archive.ReadInt32(mAreaId);
  archive.ReadBool(mDone);
  return !archive.HasFailed();
}

// Waits for the end of a crane lift near the accident, then stops the bubbles and opens the
// divers' zone. StageAccident passes the bubble emitter's identifier as the car, so mCarId names
// the emitter here: its place is what the lifted object is measured against, and its effects are
// the ones stopped. The answer is 0 in every case.
int32_t EFPObserverCarAccident::OnActionEnd(const char* className, EActionInfo* info) {
  // mDone makes the reaction happen once; later lifts at the same place change nothing.
  if (mDone || className == nullptr || std::strcmp(className, "EActionLiftWithCrane") != 0 || info == nullptr) return 0;
  const EGenericObject* crane = info->owner;
  if (crane == nullptr || crane->GetVehicleFunctionType() != 1) return 0;
  EScene* scene = EScene::Get();
  const EGenericObject* lifted = FreeplayTargetObject(info);
  EGenericObject* car = scene != nullptr ? scene->FindGenericObject(mCarId) : nullptr;
  auto* area = scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(mAreaId)) : nullptr;
  if (lifted == nullptr || car == nullptr || area == nullptr) return 0;
  // Measured in the plane only: a car raised on the hook differs in height, and that must not
  // count against it.
  const float dx = lifted->mPosition.x - car->mPosition.x, dy = lifted->mPosition.y - car->mPosition.y;
  if (std::sqrt(dx * dx + dy * dy) > kLiftReach) return 0;
  car->StopEffects();
  TrafficSetZoneClass(*area, "Freely accessible");
  mDone = true;
  return 0;
}

// =============================================================================================
// Blackout observer

EFPObserverBlackout::EFPObserverBlackout(int32_t lightId, int32_t triggerId, int32_t eventId)
    : EFreeplayObserver(kType, lightId), mTriggerId(triggerId), mEventId(eventId) {}

bool EFPObserverBlackout::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mTriggerId);
  archive.WriteBool(mDone);
  archive.WriteInt32(mEventId);
  return !archive.HasFailed();
}

// Older records have no mark of being done between the two identifiers; it is then taken as not
// done. The version test must stand between the reads, as the fields follow one another without
// names.
bool EFPObserverBlackout::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  int32_t triggerId = -1, eventId = -1;
  bool done = false;
  archive.ReadInt32(triggerId);
  if (archive.GetVersion() >= kBlackoutRecordVersion) archive.ReadBool(done);
  archive.ReadInt32(eventId);
  if (archive.HasFailed()) return false;
  mTriggerId = triggerId;
  mDone = done;
  mEventId = eventId;
  return true;
}

// Tests the object's centre against the trigger's outline in the plane; the height plays no part.
// A missing trigger or outline means outside.
bool EFPObserverBlackout::IsInTrigger(const EGenericObject& object) const {
  const EScene* scene = EScene::Get();
  const Actor* trigger = scene != nullptr ? scene->FindTrigger(mTriggerId) : nullptr;
  const Polygon* polygon = trigger != nullptr ? trigger->GetPolygon() : nullptr;
  return polygon != nullptr && polygon->Contains(object.mPosition.x, object.mPosition.y);
}

// The event is looked up by its number each time and not held, so an event that has gone counts as
// not running.
bool EFPObserverBlackout::IsEventRunning() const {
  const EFreeplay* controller = EFreeplay::Running();
  const EFreeplayEvent* event = controller != nullptr ? controller->FindEventByNumber(mEventId) : nullptr;
  return event != nullptr && event->IsActive();
}

// Looks for what the mover touches at its present place and lets the first person or vehicle found
// decide. A person is hurt; a vehicle makes the mover a wreck of the event.
void EFPObserverBlackout::Crash(EGenericObject& mover) {
  ERouteFinder* finder = ERouteFinder::Get();
  EScene* scene = EScene::Get();
  if (finder == nullptr || scene == nullptr) return;
  CollisionShapeSet shapes;
  finder->FindCollisions(&mover, ETransform{mover.mPosition, mover.mRotation}, shapes, 0, zq_rf_msd.GetFloat());
  EPerson* person = nullptr;
  EGenericObject* vehicle = nullptr;
  for (ECollisionObject* shape : shapes) {
    // Areas are no bodies to run into and are passed over.
    if (shape->GetKind() == ECollisionObject::kArea) continue;
    EGenericObject* other = scene->FindGenericObject(shape->GetOwner());
    if (other == nullptr || other == &mover) continue;
    // Both branches ask that neither a person nor a vehicle was found yet, so exactly one of them
    // is dealt with per call: a person found first keeps a vehicle touched at the same time out of
    // it.
    if (other->GetKind() == AK_PERSON && person == nullptr && vehicle == nullptr) {
      person = dynamic_cast<EPerson*>(other);
    } else if (other->GetKind() == AK_VEHICLE && vehicle == nullptr && person == nullptr) {
      vehicle = other;
    }
  }
  if (person != nullptr) {
    // The injury lays the person down where it was hit.
    person->mEventType = mEventId;
    // A person hurt already is tagged with the event but not injured again. The mover is named as
    // the cause.
    if (person->GetInjuryState() <= 0) person->Injure(3, true, mover.GetId());
    return;
  }
  // The mover's tag tells that it has crashed in this event already. Update calls this on each
  // tick while the vehicle moves in the crossing, so without the test the sound and the marker
  // would come again every time. The vehicle that was hit is left alone; it crashes when its own
  // turn as a mover comes.
  if (vehicle == nullptr || mover.mEventType == mEventId) return;
  mover.mEventType = mEventId;
  mover.PlayExplosionSound();
  if (EFreeplay* controller = EFreeplay::Running())
    controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(mover, false));
}

// Answers 1 when the observer has nothing more to do: its event is over, or the light or the
// trigger is gone. Otherwise it answers 0 after the crashes of this tick.
int32_t EFPObserverBlackout::Update() {
  // The observer lives while the event of its number runs: the traffic chaos's or the blackout's
  // (an observer of the blackout tied to the chaos would end before the first crash).
  if (!IsEventRunning()) mDone = true;
  EScene* scene = EScene::Get();
  if (mDone || scene == nullptr || GetWatchedObject() == nullptr || scene->FindTrigger(mTriggerId) == nullptr) return 1;
  // The movers are gathered first: a crash may remove or add vehicles.
  std::vector<int32_t> movers;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    const auto* vehicle = dynamic_cast<const EGenericObject*>(node->mValue);
    // Only vehicles that are driving cause crashes; one standing in the crossing can be hit but
    // starts nothing.
    if (vehicle != nullptr && vehicle->IsCurrentAction("EActionMove") && IsInTrigger(*vehicle))
      movers.push_back(vehicle->GetId());
  }
  for (const int32_t id : movers) {
    // Looked up again by number, since an earlier crash in this loop may have taken the vehicle
    // away.
    if (EGenericObject* mover = scene->FindGenericObject(id)) Crash(*mover);
  }
  return 0;
}

// Answers 1 when a vehicle inside the crossing meets another vehicle or a person not yet injured,
// and 0 for everything else. Persons already hurt get 0, in keeping with Crash, which does not
// injure them again.
int32_t EFPObserverBlackout::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  (void)step;
  if (mDone || mover == nullptr || obstacle == nullptr || mover->GetKind() != AK_VEHICLE) return 0;
  // Once its event is over (the observer ends at its next tick) the crossing harms nobody.
  if (!IsEventRunning() || !IsInTrigger(*mover)) return 0;
  if (obstacle->GetKind() == AK_PERSON) {
    const auto* person = dynamic_cast<const EPerson*>(obstacle);
    return person != nullptr && person->GetInjuryState() <= 0 ? 1 : 0;
  }
  return obstacle->GetKind() == AK_VEHICLE ? 1 : 0;
}

// =============================================================================================
// The group's maker

namespace fpevents {

// Registers both observers twice: a creator by type, and a maker for play scripts by name.
void RegisterTrafficObservers() {
  RegisterFreeplayObserverCreator(EFPObserverCarAccident::kType, &TrafficMakeAccidentObserver);
  // Play scripts: "observer EFPObserverCarAccident EVENT CAR AREA" (the area by its identifier).
  RegisterFreeplayPlayObserver("EFPObserverCarAccident", EFPObserverCarAccident::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 // The arguments are the event number, the car and the area, in
                                 // the order the constructor takes them.
                                 if (args.size() != 3) {
                                   error = "EFPObserverCarAccident takes the event number, the car and the area";
                                   return nullptr;
                                 }
                                 int32_t ids[3] = {};
                                 for (size_t i = 0; i < 3; ++i) {
                                   ids[i] = FreeplayPlayObjectId(args[i], error);
                                   // The error text is looked at after each argument, so the first
                                   // one that cannot be resolved ends the making and its message
                                   // is the one kept.
                                   if (!error.empty()) return nullptr;
                                 }
                                 return new EFPObserverCarAccident(ids[0], ids[1], ids[2]);
                               });
  RegisterFreeplayObserverCreator(EFPObserverBlackout::kType, &TrafficMakeBlackoutObserver);
  // Play scripts know the blackout observer by name; it comes with its event only.
  RegisterFreeplayPlayObserver("EFPObserverBlackout", EFPObserverBlackout::kType,
                               [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
                                 (void)args;
                                 error = "EFPObserverBlackout comes with the failing lights of its event";
                                 return nullptr;
                               });
}

// The names must match exactly, case included; null or a name of another group gives null. Two of
// the classes are handed the type name, the others set their own in the constructor.
std::unique_ptr<EFreeplayEvent> MakeTrafficKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPEventCarAccident") == 0) return std::make_unique<EFPEventCarAccident>(typeName);
  if (std::strcmp(typeName, "EFPCarAccidentNoWater") == 0) return std::make_unique<EFPCarAccidentNoWater>();
  if (std::strcmp(typeName, "EFPEventMassCarambolage") == 0) return std::make_unique<EFPEventMassCarambolage>(typeName);
  if (std::strcmp(typeName, "EFPTrafficJam") == 0) return std::make_unique<EFPTrafficJam>();
  if (std::strcmp(typeName, "EFPTrafficChaos") == 0) return std::make_unique<EFPTrafficChaos>();
  return nullptr;
}

}  // namespace fpevents
