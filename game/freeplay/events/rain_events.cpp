/*
 * Runs three weather emergencies of freeplay, a flood, freezing rain and a meteor shower, and
 * watches for the crane lift that frees a car from under a meteor. The flood and the shower find
 * their scene objects by name prefix in Init and keep them hidden or inactive until they are
 * needed. Trigger takes an event number, which is then stamped on the copies and victims; Update
 * asks the controller for the injured and dead under that number and finishes the event. The flood
 * changes the scene within Trigger, freezing rain leaves its victims to a hail observer, and the
 * shower strikes only later, from Update. Clean-up after a flood or a failed shower goes through
 * destruction markers handed to the controller.
 */
#include "game/freeplay/events/rain_events.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/crime_rules.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/traffic_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// The class a zone carries while it is dry. Flood puts the zone's own class back, and
// FinishAndRelease returns the divers' zones to this one.
constexpr const char* kRainFreelyAccessible = "Freely accessible";
// The liquid and diver prefixes are in lower case because they are compared with names already
// made lower case. The others are joined with a suffix and handed to the scene's lookups by name.
constexpr const char* kRainLiquidPrefix = "overafterrain_liquid";
constexpr const char* kRainZonePrefix = "OverAfterRain_VirtualObj";
constexpr const char* kRainLandingPrefix = "OverAfterRain_LandingStage";
constexpr const char* kRainDiverPrefix = "overafterrain_diver";
constexpr const char* kRainPersonPrefix = "OverAfterRain_Person";
constexpr const char* kRainWreckPrefix = "OverAfterRain_CarWreck";
constexpr const char* kRainEffectPrefix = "OverAfterRain_Effect";
// The mObjectState value at which HitCar passes over a car.
constexpr int32_t kRainBurntOutState = 4;
// The terrain classes a car under a roof stands on.
constexpr int kRainSheltered1 = 5;
constexpr int kRainSheltered2 = 6;
// The most areas, spots or list entries a record may hold.
constexpr uint32_t kRainMaxRecordEntries = 1u << 16;

EFreeplay* RainController() { return EFreeplay::Running(); }

eng::Vec4 RainPlace(const eng::Vec3& p) { return eng::Vec4{p.x, p.y, p.z, 1.0f}; }

// Works on a copy, so the actor's own name keeps its case. RainStartsWith depends on this, as it
// compares letter by letter.
BLString RainLower(const Actor& actor) {
  BLString lower = actor.GetName();
  lower.MakeLower();
  return lower;
}

// Case counts here, so both the name and the prefix must already be in lower case. The length test
// comes first, so a name shorter than the prefix never matches.
bool RainStartsWith(const BLString& lower, const char* prefix) {
  const size_t length = std::strlen(prefix);
  return static_cast<size_t>(lower.GetLength()) >= length && std::strncmp(lower.GetText(), prefix, length) == 0;
}

// The part of the name from an index on, in its original case. "OverAfterRain_Liquid01" from 20
// gives "01"; an index at or past the end gives an empty string.
BLString RainRest(const BLString& name, int32_t from) {
  if (from >= name.GetLength()) return BLString();
  return name.Mid(from, name.GetLength() - from);
}

// Reads leading digits only: "01" gives 1, while empty text or text without leading digits gives
// 0. "1" and "01" therefore count as the same number.
int32_t RainNumber(const BLString& text) { return text.IsEmpty() ? 0 : std::atoi(text.GetText()); }

// Compares the current state with each name, ignoring case. Without a weather manager no state
// matches, so the frequencies built on this fall to 0.
bool RainWeatherIs(std::initializer_list<const char16_t*> states) {
  const EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr) return false;
  const BLWString current = weather->GetCurrentStateName();
  for (const char16_t* state : states)
    if (BLWideCompareNoCase(current.GetText(), state) == 0) return true;
  return false;
}

// The zone's class, its values in the scene grid (a zone takes its class's values and marks its
// water only when it is built again: without that the flooded zone held no water for the persons
// in it, and no diver could swim there) and the route finder's areas of it anew; nothing when it
// has that class. True when the class changed.
bool RainSetZoneClass(VirtualObject& zone, const BLString& terrainClass) {
  // An empty name stands for "no class recorded" and leaves the zone as it is.
  if (terrainClass.IsEmpty()) return false;
  if (BLAnsiCompareNoCase(zone.GetTerrainClass().GetName().GetText(), terrainClass.GetText()) == 0) return false;
  zone.AddTerrainClass(terrainClass);
  zone.Refresh();
  GetSceneRouteFinder().UpdateTerrainClass(&zone);
  return true;
}

// Null when there is no scene, no object with this id, or an object of another type. Callers treat
// all three as a lost zone.
VirtualObject* RainZone(int32_t id) {
  const EScene* scene = EScene::Get();
  return scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(id)) : nullptr;
}

// An actor without a polygon gives the origin, so callers always receive a usable point.
eng::Vec3 RainCentre(const Actor& actor) {
  const Polygon* polygon = actor.GetPolygon();
  return polygon != nullptr ? polygon->GetCenter() : eng::Vec3{0.0f, 0.0f, 0.0f};
}

// Refuses a failed read or a count above 65536 before a loop runs on it, so a damaged record
// cannot make the reader collect entries without end.
bool RainReadCount(BLArchive& archive, uint32_t& count) {
  archive.ReadUInt32(count);
  return !archive.HasFailed() && count <= kRainMaxRecordEntries;
}

// The game clock's minutes per second of play, as the weather counts them (24 for 0 or 1).
float RainClockRate() {
  const EScene* scene = EScene::Get();
  int32_t speed = scene != nullptr ? scene->GetTimeSpeed() : EWeatherManager::kDefaultClockSpeed;
  if (speed == 0 || speed == 1) speed = EWeatherManager::kDefaultClockSpeed;
  // At the default speed of 24 this is 24 / 60 = 0.4 game minutes for each second of play. A
  // duration in seconds times this rate gives the weather's minutes.
  return static_cast<float>(speed) / 60.0f;
}

Prototype* RainPrototype(const char16_t* file) {
  PrototypeLookup* prototypes = GetPrototypeLookup();
  return prototypes != nullptr ? prototypes->GetPrototype(BLWString(file)) : nullptr;
}

float RainTick() { return GetSceneGameSession().GetTickLength(); }

// Switches on the first child of the object's prototype named "smoke".
void RainStartSmoke(EGenericObject& object) {
  const Prototype* prototype = object.GetPrototype();
  if (prototype == nullptr) return;
  // The search ends at the first match, so a second child of that name stays off. A prototype
  // without such a child changes nothing.
  for (const PrototypeChild* child : prototype->mChildren) {
    if (child != nullptr && NameIs(*child, "smoke")) {
      object.SetChildStateFrom(child, true);
      return;
    }
  }
}

// The maker that RegisterRainObservers enters for the observer's type. The ids of meteor and car
// are not known here; SerializeFrom fills them in.
EFreeplayObserver* RainMakeMeteorObserver() { return new EFPObserverMeteorShower(); }

}  // namespace

// =============================================================================================
// Flood after rain

EFPOverflowAfterRain::EFPOverflowAfterRain() : EFreeplayEvent("EFPOverflowAfterRain") {
  mTextId = u"ID_FREEPLAY_EVENT_OVERFLOWAFTERRAIN";
}

EFPOverflowAfterRain::~EFPOverflowAfterRain() { mFloodAreas.clear(); }

// Writes the areas with their spots nested inside, each list led by its size. The order must match
// SerializeFrom field for field, as the record holds no names.
bool EFPOverflowAfterRain::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  // An archive of an older version holds only the common part, so the record ends here.
  // SerializeFrom makes the same test at the same place.
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mNumAreas);
  archive.WriteInt32(mCurrentArea);
  archive.WriteInt32(mVariant);
  archive.WriteInt32(mNumberOfFloodedAreas);
  archive.WriteUInt32(static_cast<uint32_t>(mFloodAreas.size()));
  for (const auto& [number, area] : mFloodAreas) {
    archive.WriteInt32(number);
    archive.WriteInt32(area.liquid);
    archive.WriteInt32(area.zone);
    archive.WriteString(area.zoneTerrainClass);
    archive.WriteInt32(area.landingStage);
    archive.WriteUInt32(static_cast<uint32_t>(area.spots.size()));
    for (const FloodSpot& spot : area.spots) {
      archive.WriteInt32(spot.wreckTemplate);
      archive.WriteInt32(spot.wreckCopy);
      archive.WriteInt32(spot.effect);
      archive.WriteInt32(spot.number);
      archive.WriteInt32(spot.personTemplate);
      archive.WriteInt32(spot.personCopy);
      archive.WriteInt32(spot.diverZone);
      archive.WriteString(spot.diverTerrainClass);
    }
  }
  // The flooded areas, so that a loaded game cleans up the areas it flooded.
  fpevents::WriteIdList(archive, mFloodedAreas);
  return !archive.HasFailed();
}

// Everything is read into locals and moved into the members only at the end, so a record that
// breaks off leaves the flood's own fields as they were.
bool EFPOverflowAfterRain::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  // The four numbers in the order SerializeTo wrote them: areas known, current area, variant,
  // areas to flood.
  int32_t head[4] = {};
  for (int32_t& value : head) archive.ReadInt32(value);
  uint32_t count = 0;
  if (!RainReadCount(archive, count)) return false;
  std::map<int32_t, FloodArea> areas;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    FloodArea area;
    archive.ReadInt32(number);
    archive.ReadInt32(area.liquid);
    archive.ReadInt32(area.zone);
    archive.ReadString(area.zoneTerrainClass);
    archive.ReadInt32(area.landingStage);
    uint32_t spots = 0;
    if (!RainReadCount(archive, spots)) return false;
    for (uint32_t s = 0; s < spots; ++s) {
      FloodSpot spot;
      archive.ReadInt32(spot.wreckTemplate);
      archive.ReadInt32(spot.wreckCopy);
      archive.ReadInt32(spot.effect);
      archive.ReadInt32(spot.number);
      archive.ReadInt32(spot.personTemplate);
      archive.ReadInt32(spot.personCopy);
      archive.ReadInt32(spot.diverZone);
      archive.ReadString(spot.diverTerrainClass);
      area.spots.push_back(spot);
    }
    // Tested once per area, so a half-read area never reaches the map and a broken archive stops
    // the loop early.
    if (archive.HasFailed()) return false;
    // Should a number occur twice, the later entry replaces the earlier one.
    areas[number] = std::move(area);
  }
  std::vector<int32_t> flooded;
  if (!fpevents::ReadIdList(archive, flooded)) return false;
  mNumAreas = head[0];
  mCurrentArea = head[1];
  mVariant = head[2];
  mNumberOfFloodedAreas = head[3];
  mFloodAreas = std::move(areas);
  mFloodedAreas = std::move(flooded);
  return true;
}

// Builds the table of areas from the scene's names and puts each area in its dry state: water and
// victims hidden, landing stage off, effects stopped, zones walkable. Flood later undoes this for
// the chosen areas.
void EFPOverflowAfterRain::Init() {
  EFreeplayEvent::Init();
  mFloodAreas.clear();
  mFloodedAreas.clear();
  mNumAreas = 0;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The liquids are gathered first, so the walk through the scene's list is over before any of
  // them is hidden.
  std::vector<Liquid*> liquids;
  for (auto* node = scene->mLiquids.First(); node != nullptr; node = scene->mLiquids.Next(node)) {
    auto* liquid = dynamic_cast<Liquid*>(node->mValue);
    if (liquid != nullptr && RainStartsWith(RainLower(*liquid), kRainLiquidPrefix)) liquids.push_back(liquid);
  }
  const int32_t prefixLength = static_cast<int32_t>(std::strlen(kRainLiquidPrefix));
  bool complete = true;
  // Whether a zone's class changed here: only then do the persons in the zones take their ground
  // anew (a loaded game's zones keep their class, and the game goes on as it was saved).
  bool reclassed = false;
  for (Liquid* liquid : liquids) {
    const BLString suffix = RainRest(liquid->GetName(), prefixLength);
    // The number is only the key; the suffix text itself finds the other parts.
    // "OverAfterRain_Liquid01" gets key 1 and looks for "OverAfterRain_VirtualObj01". Two liquids
    // with the same number share one entry, and the later one fills it.
    FloodArea& area = mFloodAreas[RainNumber(suffix)];
    area.liquid = liquid->GetId();
    area.spots.clear();
    liquid->Hide();
    auto* landing = dynamic_cast<WaitingPoint*>(scene->FindWaitingPointByName((BLString(kRainLandingPrefix) + suffix).GetText()));
    // A landing stage is optional, and -1 says that the area has none. If there is one, it stays
    // inactive until the water is up.
    area.landingStage = landing != nullptr ? landing->GetId() : -1;
    if (landing != nullptr) landing->SetActive(false);
    // The zone, unlike the landing stage, is required: without it the setup of all areas stops.
    auto* zone = dynamic_cast<VirtualObject*>(scene->FindVirtualObjectByName((BLString(kRainZonePrefix) + suffix).GetText()));
    if (zone == nullptr) {
      BLConsolePrintf("?EFPOverflowAfterRain: %s%s is missing", kRainZonePrefix, suffix.GetText());
      complete = false;
      break;
    }
    area.zone = zone->GetId();
    // Noted before the class is changed on the next line. Flood needs this name to turn the zone
    // back into water, and reading it later would give the dry class.
    area.zoneTerrainClass = zone->GetTerrainClass().GetName();
    if (RainSetZoneClass(*zone, BLString(kRainFreelyAccessible))) reclassed = true;
    BLString diverPrefix = BLString(kRainDiverPrefix) + suffix;
    diverPrefix.MakeLower();
    // One more than the prefix, to skip the separator. For area "01" the prefix is 21 letters
    // long, so "OverAfterRain_Diver01_02" is read from 22 on and gives "02".
    const int32_t spotFrom = diverPrefix.GetLength() + 1;
    for (auto* node = scene->mVirtualObjects.First(); node != nullptr && complete;
         node = scene->mVirtualObjects.Next(node)) {
      auto* diver = dynamic_cast<VirtualObject*>(node->mValue);
      if (diver == nullptr || !RainStartsWith(RainLower(*diver), diverPrefix.GetText())) continue;
      const BLString spotText = RainRest(diver->GetName(), spotFrom);
      FloodSpot spot;
      spot.number = RainNumber(spotText);
      spot.diverZone = diver->GetId();
      spot.diverTerrainClass = diver->GetTerrainClass().GetName();
      if (RainSetZoneClass(*diver, BLString(kRainFreelyAccessible))) reclassed = true;
      // The shared ending of a spot's parts. Area "01" and spot "02" give "01_02", which leads to
      // "OverAfterRain_Person01_02" and to the wreck and effect with the same ending.
      const BLString tail = suffix + "_" + spotText;
      auto* person = dynamic_cast<EGenericObject*>(scene->FindPersonByName((BLString(kRainPersonPrefix) + tail).GetText()));
      auto* wreck = dynamic_cast<EGenericObject*>(scene->FindVehicleByName((BLString(kRainWreckPrefix) + tail).GetText()));
      auto* effect = dynamic_cast<EGenericObject*>(scene->FindObjectByName((BLString(kRainEffectPrefix) + tail).GetText()));
      // A spot needs all three parts whichever variant is drawn later, and the effect must be a
      // plain object. One missing part ends the setup.
      if (person == nullptr || wreck == nullptr || effect == nullptr || effect->GetKind() != AK_OBJECT) {
        BLConsolePrintf("?EFPOverflowAfterRain: spot %s of area %s lacks a template", spotText.GetText(), suffix.GetText());
        complete = false;
        break;
      }
      spot.personTemplate = person->GetId();
      if (!person->IsHidden()) person->Hide();
      // Set as well as calling Hide. Flood copies this person's flags and has to take this one out
      // again, or the copy would carry it too.
      person->SetFlag(OF_HIDDEN);
      spot.wreckTemplate = wreck->GetId();
      if (!wreck->IsHidden()) wreck->Hide();
      spot.effect = effect->GetId();
      // The effect is not copied like the person and the wreck: this very object is started by
      // Flood and stopped again at the end.
      effect->StopEffects();
      area.spots.push_back(spot);
    }
    if (!complete) break;
  }
  // After a break the count of areas stays 0, although entries made so far remain in the map.
  if (!complete) return;
  mNumAreas = static_cast<int32_t>(mFloodAreas.size());
  if (!reclassed) return;
  for (auto& [number, area] : mFloodAreas) {
    (void)number;
    VirtualObject* zone = RainZone(area.zone);
    if (zone == nullptr) continue;
    zone->CheckObjects(AK_PERSON);
    // A list of its own, so that it cannot change while the persons are being set to their places
    // again.
    const std::vector<Actor*> inside = zone->GetFoundObjects();
    for (Actor* actor : inside) {
      if (auto* person = dynamic_cast<EPerson*>(actor)) person->SetPositionVector(person->mPosition);
    }
  }
}

// The configured frequency holds only in one of the three rainy states; any other weather gives 0.
float EFPOverflowAfterRain::GetAverageFrequency() const {
  return RainWeatherIs({u"light rain", u"heavy rain", u"thunderstorm"}) ? mAverageFrequency : 0.0f;
}

// Both reads run before their results are joined, so a failure in the common part does not keep
// the number of areas from being read. A number of -1 asks for all areas, which Trigger resolves.
bool EFPOverflowAfterRain::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) mNumberOfFloodedAreas = 1;
  const bool count = ReadIntParameter(element, "NumberOfFloodedAreas", mNumberOfFloodedAreas);
  return common && count;
}

int32_t EFPOverflowAfterRain::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreOverflowAfterRain); }

// An area is left out when its zone is gone or when a person or vehicle in it already belongs to
// an event. Untagged ones do not count against it; Flood deals with them.
bool EFPOverflowAfterRain::IsCandidate(const FloodArea& area) const {
  VirtualObject* zone = RainZone(area.zone);
  if (zone == nullptr) return false;
  const EFreeplay* controller = RainController();
  // Only in multiplayer is an area near a player's view refused.
  if (controller != nullptr && controller->IsMultiplayerMode()) {
    const Game* game = Game::Get();
    if (game != nullptr && game->IsNearPlayerView(RainPlace(RainCentre(*zone)))) return false;
  }
  // Fills the list that GetFoundObjects returns, so it has to run right before it.
  zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  for (const Actor* actor : zone->GetFoundObjects()) {
    const auto* object = dynamic_cast<const EGenericObject*>(actor);
    if (object == nullptr) continue;
    const uint32_t kind = object->GetKind();
    if ((kind == AK_PERSON || kind == AK_VEHICLE) && object->mEventType >= 0) return false;
  }
  return true;
}

// Looks up beforehand what Flood will need and changes nothing. Wreck, diver zone and effect are
// asked for at each spot, because the variant that decides whether they are used is drawn only in
// Flood.
bool EFPOverflowAfterRain::HasEverything(const FloodArea& area) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || scene->FindLiquid(area.liquid) == nullptr || RainZone(area.zone) == nullptr) return false;
  if (area.landingStage != -1 && scene->FindWaitingPoint(area.landingStage) == nullptr) return false;
  for (const FloodSpot& spot : area.spots) {
    if (dynamic_cast<EPerson*>(scene->FindPerson(spot.personTemplate)) == nullptr) return false;
    if (scene->FindVehicle(spot.wreckTemplate) == nullptr || RainZone(spot.diverZone) == nullptr) return false;
    if (scene->FindGenericObject(spot.effect) == nullptr) return false;
  }
  return true;
}

// Floods one area in fixed steps: copies of the victims, the zone's class, the water, the landing
// stage, and last the spots shown. The copies come first so that the clearing of the zone can tell
// them from passers-by. Trigger runs HasEverything beforehand.
bool EFPOverflowAfterRain::Flood(FloodArea& area, eng::Vec4& place) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = RainController();
  if (scene == nullptr || controller == nullptr) return false;
  // A forced variant of 0 or more wins over the draw, which gives 0, 1 or 2.
  mVariant = mForcedVariant >= 0 ? mForcedVariant : BLRand15() % 3;
  // Variant 0 leaves all spots with drowning persons, variant 1 encloses each in a wreck, and
  // variant 2 encloses only the first. With three spots, variant 2 gives one wreck and two persons
  // drowning.
  auto enclosesSpot = [this](size_t index) { return mVariant == 1 || (mVariant == 2 && index == 0); };
  // 1. The persons of the spots, drowning or enclosed in a wreck under water.
  for (size_t i = 0; i < area.spots.size(); ++i) {
    FloodSpot& spot = area.spots[i];
    auto* source = dynamic_cast<EPerson*>(scene->FindPerson(spot.personTemplate));
    if (source == nullptr) return false;
    // The template stays hidden and untouched, so the area can be flooded again later; only the
    // copy becomes a victim.
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(source->GetPrototype()), false));
    person->Show();
    // A hidden actor keeps its real place in mHiddenPosition, and Init hid the templates.
    // mPosition counts only for one that is shown.
    const eng::Vec3 at = source->IsHidden()
                             ? eng::Vec3{source->mHiddenPosition.x, source->mHiddenPosition.y, source->mHiddenPosition.z}
                             : source->mPosition;
    person->SetPlacement(source->mPlacement);
    person->SetHeightOffset(source->mHeightOffset);
    person->SetRotation(source->mRotation);
    person->SetPositionVector(at);
    // The copy gets a name of its own because the wreck refers to its enclosed person by name.
    // With the template's name that reference would fit both.
    BLWString name = source->GetWideName();
    name.Append(u"copy");
    person->SetName(name);
    person->Hide();
    person->mEventType = mEventId;
    spot.personCopy = person->GetId();
    if (!enclosesSpot(i)) {
      person->SetRole(PRT_DROWNING, false);
      // The template's flags without the one Init set to hide it.
      person->SetFlags(source->GetFlags() & ~static_cast<uint32_t>(OF_HIDDEN));
      person->Show();
      continue;
    }
    auto* wreck = dynamic_cast<EVehicle*>(fpevents::DuplicatePlacedObject(scene->FindGenericObject(spot.wreckTemplate)));
    if (wreck == nullptr) return false;
    person->Injure(0, false, mEventId);
    // The link runs both ways: the person holds the wreck's id, the wreck holds the person's name,
    // and OF_FLAG_0 is set along with it. HitCar joins its pair in the same way.
    person->SetVehicleId(wreck->GetId());
    wreck->SetFlag(OF_FLAG_0);
    wreck->mEnclosedPerson = person->GetWideName();
    wreck->mEventType = mEventId;
    spot.wreckCopy = wreck->GetId();
    // Person and wreck wait hidden until the water is up; the last step shows the wreck, while the
    // person stays hidden inside it.
    wreck->Hide();
  }
  // 2. The zone floods: what stands in it drowns, is taken away or moved out.
  VirtualObject* zone = RainZone(area.zone);
  if (zone == nullptr) return false;
  // Gives back the class noted by Init. This must come before the persons below are set to their
  // places, or they would still take dry ground.
  RainSetZoneClass(*zone, area.zoneTerrainClass);
  zone->CheckObjects(AK_VEHICLE | AK_PERSON);
  const std::vector<Actor*> inside = zone->GetFoundObjects();
  // The victims made above may stand in this zone as well. They are set up already and must not be
  // treated as passers-by.
  std::vector<int32_t> copies;
  for (const FloodSpot& spot : area.spots) copies.push_back(spot.personCopy);
  // Ids instead of pointers, because the loop removes vehicles from the scene. Each id is looked
  // up anew, and one that has gone is skipped.
  std::vector<int32_t> ids;
  for (const Actor* actor : inside)
    if (actor != nullptr) ids.push_back(actor->GetId());
  // Half the diagonal of the zone's bounding box, or 400 without a polygon. A box of 600 by 800
  // has a diagonal of 1000 and gives 500.
  const float zoneRadius = [&] {
    const Polygon* polygon = zone->GetPolygon();
    if (polygon == nullptr) return 400.0f;
    const float dx = polygon->mBoundsMax.x - polygon->mBoundsMin.x, dy = polygon->mBoundsMax.y - polygon->mBoundsMin.y;
    return 0.5f * std::sqrt(dx * dx + dy * dy);
  }();
  for (const int32_t id : ids) {
    EGenericObject* object = scene->FindGenericObject(id);
    if (object == nullptr) continue;
    if (auto* person = dynamic_cast<EPerson*>(object)) {
      if (std::find(copies.begin(), copies.end(), person->GetId()) != copies.end()) continue;
      person->mEventType = mEventId;
      person->SetRole(PRT_DROWNING, false);
      // Set to the same place on purpose: this makes the person take the water of the zone just
      // flooded.
      person->SetPositionVector(person->mPosition);
      continue;
    }
    auto* vehicle = dynamic_cast<EVehicle*>(object);
    if (vehicle == nullptr) continue;
    // Civil vehicles simply vanish; the others are kept and moved to free ground.
    if (vehicle->IsCivil()) {
      scene->RemoveGenericObject(vehicle);
      continue;
    }
    // Orders given before the flood are dropped, so that the vehicle does not carry on with them
    // from its new place.
    vehicle->ClearActions();
    eng::Vec3 free = vehicle->mPosition;
    bool found = false;
    // The search widens step by step, so the vehicle ends up as near as possible. The last radius
    // is the zone's full diagonal, 1000 for a zone radius of 500. If no search succeeds, the
    // vehicle stays where it is.
    for (const float radius : {400.0f, 800.0f, 1400.0f, 2.0f * zoneRadius}) {
      // Each search starts again from the vehicle's own place, whatever a failed one left in this
      // variable.
      free = vehicle->mPosition;
      if (GetSceneRouteFinder().FindFreePosition(vehicle, free, radius, 50.0f, 0)) {
        found = true;
        break;
      }
    }
    if (found) vehicle->SetTransformAndPlace(free, vehicle->mRotation);
  }
  // 3. The water, 4. the landing stage.
  Actor* liquid = scene->FindLiquid(area.liquid);
  if (liquid == nullptr) return false;
  liquid->Show();
  // The event's place is the centre of the water. When several areas flood, each call overwrites
  // it, so the last area's centre remains.
  place = RainPlace(RainCentre(*liquid));
  if (area.landingStage != -1) {
    auto* landing = dynamic_cast<WaitingPoint*>(scene->FindWaitingPoint(area.landingStage));
    if (landing == nullptr) return false;
    landing->SetActive(true);
  }
  // 5. The spots shown: drowning persons, or wrecks under water with their divers' zones.
  for (size_t i = 0; i < area.spots.size(); ++i) {
    FloodSpot& spot = area.spots[i];
    EGenericObject* person = scene->FindGenericObject(spot.personCopy);
    if (person == nullptr) return false;
    if (!enclosesSpot(i)) {
      person->Show();
      // Set to its place again: it takes the flooded zone's water.
      person->SetPositionVector(person->mPosition);
      continue;
    }
    if (!person->IsHidden()) person->Hide();
    EGenericObject* wreck = scene->FindGenericObject(spot.wreckCopy);
    VirtualObject* diver = RainZone(spot.diverZone);
    EGenericObject* effect = scene->FindGenericObject(spot.effect);
    if (wreck == nullptr || diver == nullptr || effect == nullptr) return false;
    wreck->Show();
    diver->Show();
    // The diver's zone gets its own class back only where a wreck lies; at a spot with a drowning
    // person it keeps the dry class.
    RainSetZoneClass(*diver, spot.diverTerrainClass);
    effect->StartEffects();
    // One observer per wreck, tied to the event number, to the effect at the spot and to the
    // diver's zone.
    controller->AddObserver(new EFPObserverCarAccident(mEventId, effect->GetId(), diver->GetId()));
  }
  return true;
}

// Picks the areas, checks them all, and only then takes a number and floods them. It returns 0
// when no flood came about and 2 once the event is active.
int32_t EFPOverflowAfterRain::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EFreeplay* controller = RainController();
  if (controller == nullptr) return 0;
  std::vector<int32_t> candidates;
  for (const auto& [number, area] : mFloodAreas)
    if (IsCandidate(area)) candidates.push_back(number);
  // -1 means every area Init found. With three areas it asks for 3, so a single area that is no
  // candidate keeps the whole event from starting.
  const int32_t wanted = mNumberOfFloodedAreas == -1 ? mNumAreas : mNumberOfFloodedAreas;
  if (wanted < 0 || static_cast<int32_t>(candidates.size()) < wanted) return 0;
  // The map is sorted by number, so the areas with the lowest numbers are taken; nothing is drawn
  // here.
  candidates.resize(static_cast<size_t>(wanted));
  // Every object the chosen areas need is looked at before anything changes, so that a missing
  // one leaves no area half flooded.
  for (const int32_t number : candidates) {
    if (!HasEverything(mFloodAreas[number])) {
      BLConsolePrintf("?EFPOverflowAfterRain: area %d lacks a part", number);
      return 0;
    }
  }
  // A number the event already holds is kept, and a new one is taken only when there is none.
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  mNumberOfFloodedAreas = wanted;
  mFloodedAreas.clear();
  place = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  for (const int32_t number : candidates) {
    mCurrentArea = number;
    // Listed before Flood changes anything, because FinishAndRelease cleans up only the areas in
    // this list.
    mFloodedAreas.push_back(number);
    if (!Flood(mFloodAreas[number], place)) return 0;
  }
  MarkActive();
  return 2;
}

// Hands the water, the wrecks and the victims over to destruction markers, and stops the effects
// and dries the divers' zones at once. The flooded zone is not changed here; its id goes along
// with the liquid's marker.
void EFPOverflowAfterRain::FinishAndRelease(bool solved) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = RainController();
  if (scene != nullptr && controller != nullptr) {
    for (const int32_t number : mFloodedAreas) {
      // Looked up with find, since the index operator would create an empty area for an unknown
      // number.
      auto found = mFloodAreas.find(number);
      if (found == mFloodAreas.end()) continue;
      FloodArea& area = found->second;
      mCurrentArea = number;
      // The area marker needs the water and the zone; an area that lost either keeps its spots'
      // clean-up only.
      const Actor* liquid = scene->FindLiquid(area.liquid);
      if (liquid != nullptr && RainZone(area.zone) != nullptr)
        controller->AddDestructionMarker(new EDestructionMarkerLiquid(*liquid, area.zone, area.landingStage, true));
      for (FloodSpot& spot : area.spots) {
        // -1 says that the spot had no wreck in this variant. Its effect was never started then,
        // and its diver's zone never changed, so both are left alone.
        if (spot.wreckCopy != -1) {
          if (EGenericObject* wreck = scene->FindGenericObject(spot.wreckCopy))
            controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*wreck, false));
          if (EGenericObject* effect = scene->FindGenericObject(spot.effect)) effect->StopEffects();
          if (VirtualObject* diver = RainZone(spot.diverZone)) RainSetZoneClass(*diver, BLString(kRainFreelyAccessible));
          // Cleared once the marker is made, so that a second pass does not make another for the
          // same copy.
          spot.wreckCopy = -1;
        }
        if (spot.personCopy != -1) {
          if (auto* person = dynamic_cast<EPerson*>(scene->FindPerson(spot.personCopy)))
            controller->AddDestructionMarker(new EDestructionMarkerKilledPerson(*person));
          spot.personCopy = -1;
        }
      }
    }
  }
  mFloodedAreas.clear();
  Finish(solved, true);
}

void EFPOverflowAfterRain::Update() {
  if (!mActive) return;
  EFreeplay* controller = RainController();
  if (controller == nullptr) return;
  // Deaths are looked at first: one dead victim fails the event while others are still injured,
  // and a last victim who dies is not taken for one who was healed.
  if (controller->CountDeadPersons(mEventId) > 0) {
    FinishAndRelease(false);
  } else if (controller->CountInjuredPersons(mEventId) == 0) {
    FinishAndRelease(true);
  }
}

// =============================================================================================
// Freezing rain

EFPFreezingRain::EFPFreezingRain() : EFreeplayEvent("EFPFreezingRain") { mTextId = u"ID_FREEPLAY_EVENT_FREEZINGRAIN"; }

bool EFPFreezingRain::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteInt32(mMinVictims);
  archive.WriteInt32(mMaxVictims);
  return !archive.HasFailed();
}

// Both numbers go through locals, so a failed read leaves the old range in place.
bool EFPFreezingRain::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  int32_t min = 0, max = 0;
  archive.ReadInt32(min);
  archive.ReadInt32(max);
  if (archive.HasFailed()) return false;
  mMinVictims = min;
  mMaxVictims = max;
  return true;
}

int32_t EFPFreezingRain::DrawVictims(int32_t min, int32_t max) { return fpevents::DrawInRange(min, max, false); }

// Starts the hail and its sound and leaves the choice of victims to the observer, which gets their
// number, the centre of the area and the event number. The start is marked as hidden, not active
// as with the other two events.
int32_t EFPFreezingRain::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  // A number of 0 or more means that the event is already under way.
  if (mEventId >= 0) return 0;
  EFreeplay* controller = RainController();
  if (controller == nullptr) return 0;
  mEventId = controller->TakeEventNumber();
  const int32_t victims = DrawVictims(mMinVictims, mMaxVictims);
  // The middle of the event's area on each axis: x from 0 to 1000 gives 500.
  const eng::Vec3 centre{(mAreaMin.x + mAreaMax.x) * 0.5f, (mAreaMin.y + mAreaMax.y) * 0.5f,
                         (mAreaMin.z + mAreaMax.z) * 0.5f};
  place = RainPlace(centre);
  controller->AddObserver(new EFPObserverHail(victims, 0, centre, mEventId));
  EScene* scene = EScene::Get();
  // The scene's hail may be absent; the event then runs without it.
  if (scene != nullptr && scene->mHail != nullptr) scene->mHail->SetIntensity(kHailIntensity);
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(kSound, false);
  MarkHiddenStart();
  return 1;
}

// Takes back the observer that Trigger added. It is found by its type, not by the event number.
void EFPFreezingRain::ReleaseHiddenStart() {
  fpepidemic::RemoveWeatherObserver(EFPObserverHail::kType);
}

// Each read stands before the "&&", so it runs even after an earlier one failed, and the result
// still reports any failure.
bool EFPFreezingRain::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  loaded = ReadIntParameter(element, "MinVictims", mMinVictims) && loaded;
  loaded = ReadIntParameter(element, "MaxVictims", mMaxVictims) && loaded;
  // The check gets copies of both limits, so the values read above stay as they are whatever it
  // finds.
  fpevents::CheckRange(mTypeName, "MinVictims", "MaxVictims", static_cast<float>(mMinVictims),
                       static_cast<float>(mMaxVictims));
  return loaded;
}

int32_t EFPFreezingRain::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreFreezingRain); }

void EFPFreezingRain::Update() {
  if (!mActive) return;
  EFreeplay* controller = RainController();
  if (controller == nullptr) return;
  if (controller->CountInjuredPersons(mEventId) == 0) {
    Finish(true, true);
  } else if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
  }
}

// =============================================================================================
// Meteor shower

const char16_t* const EFPMeteorShower::kWrecks[kWreckCount] = {
    u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck13.zqp", u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck00.zqp",
    u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck10.zqp", u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck05.zqp",
    u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck07.zqp", u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck08.zqp",
    u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck15.zqp", u"mod:Prototypes/Vehicles/Wrecks_sliceable/carwreck11.zqp",
};

// HitCar draws one entry by index when the wreck has no enclosed person of its own. The count must
// match the entries: a slot left empty would hold null.
const char16_t* const EFPMeteorShower::kEnclosed[kEnclosedCount] = {
    u"mod:Prototypes/Persons/Civil/civilpizza01.zqp",       u"mod:Prototypes/Persons/Civil/civilwoman03_blue.zqp",
    u"mod:Prototypes/Persons/Civil/civilwoman06_red.zqp",   u"mod:Prototypes/Persons/Civil/civilmother01_green.zqp",
    u"mod:Prototypes/Persons/Civil/civilman01_white.zqp",   u"mod:Prototypes/Persons/Civil/civilman01_red.zqp",
};

EFPMeteorShower::EFPMeteorShower() : EFreeplayEvent("EFPMeteorShower") { mTextId = u"ID_MP_EVENT_METEOR_HAIL"; }

bool EFPMeteorShower::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  archive.WriteFloat(mElapsed);
  archive.WriteFloat(mImpactTime);
  // For persons, cars and target areas in turn, the number wanted and then the number still to
  // hit. SerializeFrom puts them back by index, so the order is part of the record.
  for (const int32_t value :
       {mNumHitPersons, mPersonsToHit, mNumHitCars, mCarsToHit, mNumMeteorTargetAreas, mAreasToHit})
    archive.WriteInt32(value);
  archive.WriteFloat(mMeteorBurnRadius);
  archive.WriteFloat(mChanceBlockedByMeteor);
  archive.WriteBool(mStarted);
  archive.WriteBool(mImpactPending);
  archive.WriteBool(mImpactDone);
  archive.WriteVec4(mPosition);
  archive.WriteInt32(static_cast<int32_t>(mMeteorPrototypes.size()));
  for (const BLWString& name : mMeteorPrototypes) archive.WriteWString(name);
  archive.WriteInt32(static_cast<int32_t>(mBurnAreas.size()));
  for (const auto& [number, id] : mBurnAreas) {
    archive.WriteInt32(number);
    archive.WriteInt32(id);
  }
  archive.WriteInt32(static_cast<int32_t>(mMeteorObjects.size()));
  for (const MeteorObject& meteor : mMeteorObjects) {
    archive.WriteInt32(meteor.id);
    archive.WriteString(meteor.debris);
  }
  return !archive.HasFailed();
}

// Reads the whole record into locals and takes it over only when all of it is sound, so a refused
// record leaves the shower's own fields alone.
bool EFPMeteorShower::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (archive.GetVersion() < fpevents::kKindRecordsVersion) return true;
  float elapsed = 0.0f, impact = 0.0f;
  // The clock and the impact time must be real numbers: with one that is not, the comparison in
  // Update would never hold and the strike would never come.
  if (!fpevents::ReadFiniteFloats(archive, {&elapsed, &impact})) return false;
  int32_t counts[6] = {};
  for (int32_t& value : counts) archive.ReadInt32(value);
  float radius = 0.0f, chance = 0.0f;
  if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&radius, &chance})) return false;
  bool flags[3] = {};
  for (bool& flag : flags) archive.ReadBool(flag);
  eng::Vec4 position;
  archive.ReadVec4(position);
  // These counts are stored with a sign, so a negative one is refused before the cast, which would
  // turn it into a huge number.
  auto readCount = [&archive](int32_t& count) {
    archive.ReadInt32(count);
    return !archive.HasFailed() && count >= 0 && static_cast<uint32_t>(count) <= kRainMaxRecordEntries;
  };
  int32_t count = 0;
  if (!readCount(count)) return false;
  std::vector<BLWString> prototypes;
  for (int32_t i = 0; i < count; ++i) {
    BLWString name;
    archive.ReadWString(name);
    // A path that leaves its device spoils the whole record here, whereas LoadParameters only
    // skips that one entry.
    if (!BLUrlStaysInDevice(name.GetText())) return false;
    prototypes.push_back(name);
  }
  if (!readCount(count)) return false;
  std::vector<std::pair<int32_t, int32_t>> areas;
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0, id = -1;
    archive.ReadInt32(number);
    archive.ReadInt32(id);
    areas.emplace_back(number, id);
  }
  if (!readCount(count)) return false;
  std::vector<MeteorObject> meteors;
  for (int32_t i = 0; i < count; ++i) {
    MeteorObject meteor;
    archive.ReadInt32(meteor.id);
    archive.ReadString(meteor.debris);
    meteors.push_back(meteor);
  }
  if (archive.HasFailed()) return false;
  mElapsed = elapsed;
  mImpactTime = impact;
  mNumHitPersons = counts[0];
  mPersonsToHit = counts[1];
  mNumHitCars = counts[2];
  mCarsToHit = counts[3];
  mNumMeteorTargetAreas = counts[4];
  mAreasToHit = counts[5];
  mMeteorBurnRadius = radius;
  mChanceBlockedByMeteor = chance;
  mStarted = flags[0];
  mImpactPending = flags[1];
  mImpactDone = flags[2];
  mPosition = position;
  mMeteorPrototypes = std::move(prototypes);
  mBurnAreas = std::move(areas);
  mMeteorObjects = std::move(meteors);
  return true;
}

// Lists the burn areas and hides them together with their debris. HitTargetArea later shows a copy
// of one area and the debris belonging to it.
void EFPMeteorShower::Init() {
  EFreeplayEvent::Init();
  mBurnAreas.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // At most two letters after the prefix are read as the number: "meteorburn07_a" gives 7, and a
  // bare "meteorburn" gives 0. The inner limit of 0 guards against a negative length.
  auto numberAfter = [](const BLString& lower, int32_t prefix) {
    return RainNumber(lower.Mid(prefix, std::min<int32_t>(2, std::max<int32_t>(0, lower.GetLength() - prefix))));
  };
  constexpr int32_t kBurnPrefix = 10;    // "meteorburn"
  constexpr int32_t kDebrisPrefix = 12;  // "meteordebris"
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    const BLString lower = RainLower(*object);
    if (!RainStartsWith(lower, "meteorburn")) continue;
    const int32_t number = numberAfter(lower, kBurnPrefix);
    // Names without a number above 0 are not target areas and stay visible.
    if (number <= 0) continue;
    mBurnAreas.emplace_back(number, object->GetId());
    if (!object->IsHidden()) object->Hide();
  }
  // The debris is only hidden, not listed, because HitTargetArea finds it by name.
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    const BLString lower = RainLower(*object);
    if (RainStartsWith(lower, "meteordebris") && numberAfter(lower, kDebrisPrefix) > 0 && !object->IsHidden())
      object->Hide();
  }
}

// The shower belongs to the "fair" state alone, and there the frequency is weighted with the
// factor for the meteor time zone.
float EFPMeteorShower::GetAverageFrequency() const {
  if (!RainWeatherIs({u"fair"})) return 0.0f;
  return mAverageFrequency * fpevents::TimeZoneFactor(FreeplayTimeZone::kMeteor);
}

// On a reset the defaults are set first and then overwritten by what can be read. A value that
// cannot be read turns the result false, but the rest is still loaded.
bool EFPMeteorShower::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mNumHitPersons = 1;
    mNumHitCars = 1;
    mNumMeteorTargetAreas = 1;
    mMeteorBurnRadius = fpevents::MetersToUnits(10.0f);
    mChanceBlockedByMeteor = 0.5f;
  }
  loaded = ReadIntParameter(element, "NumHitPersons", mNumHitPersons) && loaded;
  loaded = ReadIntParameter(element, "NumHitCars", mNumHitCars) && loaded;
  loaded = ReadIntParameter(element, "NumMeteorTargetAreas", mNumMeteorTargetAreas) && loaded;
  float chance = 0.0f;
  // Read into a local first, so a failed read leaves the chance as it was. The file gives percent
  // and the member holds a fraction: 50 becomes 0.5.
  if (ReadFloatParameter(element, "ChanceBlockedByMeteor", chance)) {
    mChanceBlockedByMeteor = chance * 0.01f;
  } else {
    loaded = false;
  }
  float metres = 0.0f;
  // Given in metres and kept in scene units, as the grid search in HitTargetArea needs it.
  if (ReadFloatParameter(element, "MeteorBurnRadius", metres)) {
    mMeteorBurnRadius = fpevents::MetersToUnits(metres);
  } else {
    loaded = false;
  }
  for (const BLXmlElement* meteor = element.FirstChildElement("meteorpt"); meteor != nullptr;
       meteor = meteor->NextSiblingElement("meteorpt")) {
    const char16_t* prototype = meteor->Attribute("prototype");
    // An entry without a prototype, or with an empty one, is passed over and does not count as a
    // failure.
    if (prototype == nullptr || *prototype == 0) continue;
    if (!BLUrlStaysInDevice(prototype)) {
      BLConsolePrintf("?EFPMeteorShower: meteorpt %s leaves its device", BLWString(prototype).ToNarrow().GetText());
      continue;
    }
    mMeteorPrototypes.emplace_back(prototype);
  }
  // The counters of hits still due start at the full numbers; Update counts them down.
  mPersonsToHit = mNumHitPersons;
  mCarsToHit = mNumHitCars;
  mAreasToHit = mNumMeteorTargetAreas;
  return loaded;
}

int32_t EFPMeteorShower::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreMeteorShower); }

// Starts only the meteor weather and the clock. The strike itself follows from Update once the
// impact time has passed, and only then is the event's place known.
int32_t EFPMeteorShower::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)place;
  (void)object;
  (void)overBudget;
  if (mEventId >= 0) return 0;
  EWeatherManager* weather = EWeatherManager::Get();
  EFreeplay* controller = RainController();
  // The shower needs the weather's special state for itself, so it does not start while another
  // holder has it.
  if (weather == nullptr || weather->IsSpecialStateHeld() || controller == nullptr) return 0;
  mEventId = controller->TakeEventNumber();
  // Every run starts afresh: a run before left its clock and counters behind.
  mElapsed = RainTick();
  mImpactTime = mElapsed + kImpactDelay;
  mImpactPending = false;
  mImpactDone = false;
  mPersonsToHit = mNumHitPersons;
  mCarsToHit = mNumHitCars;
  mAreasToHit = mNumMeteorTargetAreas;
  mMeteorObjects.clear();
  // Each successful hit overwrites this place, and Update passes it on when it activates the
  // event.
  mPosition = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  WeatherValues& values = weather->PrepareSpecialState();
  // The weather counts in game minutes, so seconds of play are converted. At a rate of 0.4, the 2
  // and 3 seconds below become 0.8 and 1.2 minutes.
  const float rate = RainClockRate();
  values.meteors = 1.0f;
  values.changeDuration = 2.0f * rate;
  values.durationOverride = 3.0f * rate;
  // Comes after the values are filled in, as it starts the state they describe.
  weather->StartSpecialState();
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(kSound, false);
  mStarted = true;
  MarkActive();
  return 1;
}

// Adds a meteor of a random listed prototype, turned at random about the vertical axis, and notes
// it for the clean-up. The caller sets its position. Null when there is no scene, no listed
// prototype, or the one drawn cannot be found.
EGenericObject* EFPMeteorShower::CreateMeteor(bool usePrototypePlacement) {
  EScene* scene = EScene::Get();
  if (scene == nullptr || mMeteorPrototypes.empty()) return nullptr;
  // The list was found not to be empty above; otherwise the remainder would divide by zero.
  const BLWString& name = mMeteorPrototypes[static_cast<size_t>(BLRand15()) % mMeteorPrototypes.size()];
  Prototype* prototype = RainPrototype(name.GetText());
  if (prototype == nullptr) return nullptr;
  auto* meteor = static_cast<EGenericObject*>(scene->AddActor(new EObject(prototype), false));
  if (meteor == nullptr) return nullptr;
  meteor->SetPlacement(usePrototypePlacement ? prototype->mPlacement : 0);
  const float degrees = static_cast<float>(BLRand15() % 360);
  // From whole degrees to radians: 90 becomes about 1.571.
  meteor->SetRotation(eng::RotationZ(degrees * 3.14159265f / 180.0f));
  meteor->SetFlag(OF_PULLABLE);
  // The debris name stays empty, since only burn areas bring debris with them.
  mMeteorObjects.push_back(MeteorObject{meteor->GetId(), BLString()});
  return meteor;
}

// Replaces an ordinary parked car with a crushed wreck, puts an injured person into it and lays a
// meteor on top. The meteor's observer later makes the wreck recoverable. False when no car fits
// or a part is missing.
bool EFPMeteorShower::HitCar() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = RainController();
  if (scene == nullptr || controller == nullptr) return false;
  // The plain cast holds because the filter accepts only actors that are vehicles; when none
  // passes, the result is null.
  auto* car = static_cast<EVehicle*>(fpevents::ChooseInRegistry(scene->mVehicles, [&](Actor& actor) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(&actor);
    // What remains is an empty civil car, whole, visible, unattached and in the open, that is no
    // train, belongs to no event, stands at a valid place and is out of view, so that nobody sees
    // it being exchanged.
    if (vehicle == nullptr || vehicle->IsLocalPlayerUnit() || !vehicle->IsCivil() || vehicle->IsWrecked()) return false;
    if (vehicle->mObjectState == kRainBurntOutState || vehicle->mAttachedToID > 0 || vehicle->IsHidden()) return false;
    if (EGenericObject::IsObjectHidden(*vehicle) || vehicle->GetAttachedTo() != nullptr) return false;
    if (vehicle->GetPassengerCount() > 0) return false;
    const int terrain = vehicle->GetTerrainClass();
    if (terrain == kRainSheltered1 || terrain == kRainSheltered2 || RainStartsWith(RainLower(*vehicle), "train")) return false;
    if (vehicle->mEventType >= 0 || !IsValidPosition(RainPlace(vehicle->mPosition), false)) return false;
    return !controller->IsObjectInView(vehicle);
  }));
  if (car == nullptr) return false;
  // The prototypes are looked up before the car is touched: a missing one leaves the car whole.
  Prototype* wreckPrototype = RainPrototype(kWrecks[BLRand15() % kWreckCount]);
  Prototype* personPrototype = RainPrototype(kEnclosed[BLRand15() % kEnclosedCount]);
  bool meteorKnown = false;
  for (const BLWString& name : mMeteorPrototypes) meteorKnown = meteorKnown || RainPrototype(name.GetText()) != nullptr;
  if (wreckPrototype == nullptr || personPrototype == nullptr || !meteorKnown) return false;
  // Copied because the car is removed before the person and the meteor are placed.
  const eng::Vec3 at = car->mPosition;
  auto* wreck = static_cast<EVehicle*>(scene->AddActor(new EVehicle(wreckPrototype), false));
  if (wreck == nullptr) return false;
  wreck->SetPlacement(car->mPlacement);
  wreck->SetHeightOffset(car->mHeightOffset);
  wreck->SetTransformAndPlace(at, car->mRotation);
  wreck->mEventType = mEventId;
  // While the meteor lies on it, the wreck can be neither carried off, recovered nor cooled.
  // OnActionEnd gives these flags back and clears OF_BLOCKED.
  wreck->ClearFlag(OF_TRANSPORTABLE | OF_RECOVERABLE | OF_COOLABLE);
  wreck->SetFlag(OF_BLOCKED);
  wreck->SetDestroyed(true);
  // Stretches the smoking, so that the wreck does not explode while it is pinned; OnActionEnd
  // counts on this.
  wreck->mSmokeLevelDuration = kPinnedWreckSmokeSeconds;
  scene->RemoveActor(car);
  // The car is gone from the scene after the removal, so the pointer is cleared to keep it from
  // being used again.
  car = nullptr;
  // A wreck may bring an enclosed person with it. A new one is made only when the name or the flag
  // that goes with it is missing.
  if (wreck->mEnclosedPerson.IsEmpty() || !wreck->HasFlag(OF_FLAG_0)) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(personPrototype), false));
    person->mEventType = mEventId;
    // The shock of the strike: its health, not its life (the injury below leaves the life as it is).
    person->mHealth = 0.35f * person->mMaxHealth;
    char name[48];
    // The wreck's id makes the name unique: wreck 812 encloses "meteorEnclosed812". The 14
    // letters, the longest id of 11 and the end mark need 26 places, so 48 are enough.
    std::snprintf(name, sizeof name, "meteorEnclosed%d", static_cast<int>(wreck->GetId()));
    person->SetName(BLString(name).ToWide());
    person->SetPositionVector(at);
    person->Hide();
    person->Injure(2, false, mEventId);
    wreck->SetFlag(OF_FLAG_0);
    wreck->mEnclosedPerson = person->GetWideName();
    person->SetVehicleId(wreck->GetId());
  }
  EGenericObject* meteor = CreateMeteor(false);
  if (meteor == nullptr) return false;
  meteor->SetFlags(OF_RECOVERABLE);
  // Ties this meteor to this wreck, so that lifting one frees the other and no other pair.
  controller->AddObserver(new EFPObserverMeteorShower(meteor->GetId(), wreck->GetId()));
  meteor->mLinkEnabled = true;
  RainStartSmoke(*meteor);
  const eng::Vec3 above{at.x, at.y, at.z + fpevents::MetersToUnits(1.0f)};
  meteor->SetHeightOffset(above.z);
  meteor->SetPositionVector(above);
  mPosition = RainPlace(above);
  return true;
}

// Injures a civilian in the open and drops a meteor on or beside the victim. False when nobody
// fits or no meteor can be made, and then no one has been touched.
bool EFPMeteorShower::HitPerson() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = RainController();
  if (scene == nullptr || controller == nullptr) return false;
  // Accepts healthy civilians on foot who are visible, not carried, in no vehicle or open house,
  // at a valid place and out of view.
  auto* victim = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [&](Actor& actor) {
    const auto* person = dynamic_cast<const EPerson*>(&actor);
    if (person == nullptr || person->GetInjuryState() > 0 || person->GetRoleType() != PRT_CIVILIAN) return false;
    if (person->IsDiver() || fpcrime::IsCarried(*person) || person->GetVehicleId() != -1) return false;
    if (person->IsHidden() || EGenericObject::IsObjectHidden(*person) || person->GetOpenHouse() != nullptr) return false;
    if (!IsValidPosition(RainPlace(person->mPosition), false)) return false;
    return !controller->IsObjectInView(person);
  }));
  if (victim == nullptr) return false;
  EGenericObject* meteor = CreateMeteor(true);
  if (meteor == nullptr) return false;
  meteor->SetFlag(OF_RECOVERABLE);
  RainStartSmoke(*meteor);
  victim->mEventType = mEventId;
  victim->Injure(0, true, mEventId);
  // Set after the injury, so that a quarter of the full health is what the victim is left with: 25
  // of 100.
  victim->mHealth = 0.25f * victim->mMaxHealth;
  // From 0 up to just under 1. With a chance of 0.5 a draw of 0.25 blocks the victim and one of
  // 0.5 does not; a chance of 0 never blocks and a chance of 1 always does.
  const float draw = static_cast<float>(BLRand15()) / 32768.0f;
  eng::Vec3 at = victim->mPosition;
  if (mChanceBlockedByMeteor > draw) {
    // The link with the victim's name ties the two together, and the meteor lies right above the
    // victim. Otherwise it lands 50 units to the side with no name set.
    meteor->mLinkEnabled = true;
    meteor->mLinkName = victim->GetWideName();
  } else {
    at.x += 50.0f;
  }
  at.z += 50.0f;
  meteor->Show();
  meteor->SetPositionVector(at);
  mPosition = RainPlace(at);
  return true;
}

// Copies a random hidden burn area into view at its stored place, shows the debris that goes with
// it and lights the fires around. The template stays hidden.
bool EFPMeteorShower::HitTargetArea() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = RainController();
  if (scene == nullptr || controller == nullptr) return false;
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  for (const auto& [number, id] : mBurnAreas) {
    (void)number;
    EGenericObject* area = scene->FindGenericObject(id);
    // Only a hidden template has its place in mHiddenPosition, which is read next.
    if (area == nullptr || !area->IsHidden()) continue;
    const eng::Vec3 stored{area->mHiddenPosition.x, area->mHiddenPosition.y, area->mHiddenPosition.z};
    if (!IsValidPosition(RainPlace(stored), false)) continue;
    if (controller->IsObjectInView(area)) continue;
    ++accepted;
    // An even draw in one pass: the k-th accepted area replaces the choice with a chance of 1 in
    // k. With three areas the second survives with 1/2 times 2/3, so each ends up at 1/3.
    if (BLRand15() % accepted == 0) chosen = area;
  }
  if (chosen == nullptr) return false;
  const eng::Vec3 at{chosen->mHiddenPosition.x, chosen->mHiddenPosition.y, chosen->mHiddenPosition.z};
  auto* copy = static_cast<EGenericObject*>(scene->AddActor(new EObject(chosen->GetPrototype()), false));
  if (copy == nullptr) return false;
  copy->SetPlacement(chosen->mPlacement);
  copy->SetHeightOffset(chosen->mHeightOffset);
  copy->SetRotation(chosen->mRotation);
  copy->SetPositionVector(at);
  copy->SetName(chosen->GetWideName());
  copy->SetFlags(OF_RECOVERABLE | OF_TRANSPORTABLE);
  copy->mEventType = mEventId;
  // 10 is the length of "meteorburn". The whole rest of the name is kept, so "MeteorBurn01_a"
  // leads to "meteordebris01_a".
  const BLString debris = BLString("meteordebris") + RainRest(chosen->GetName(), 10);
  // The debris name is noted along with the copy, so that the marker made after a failure receives
  // both.
  mMeteorObjects.push_back(MeteorObject{copy->GetId(), debris});
  if (auto* shown = dynamic_cast<EGenericObject*>(scene->FindObjectByName(debris.GetText()))) shown->Show();
  copy->Show();
  mPosition = RainPlace(at);
  if (scene->mGrid.FindObjects(at.x, at.y, at.z, mMeteorBurnRadius, AK_FIRE_OBJECT)) {
    // A copy of the results, so that another grid search made while the fires are lit cannot
    // change the list under the loop.
    const std::vector<Actor*> fires = scene->mGrid.GetResults();
    // The fires take the event's tag, so that the event waits until they are out; the fires of
    // hidden objects (the target areas' templates) stay cold.
    for (Actor* actor : fires) {
      auto* fire = dynamic_cast<EFireObject*>(actor);
      // A fire without an owner is lit as well; only one whose owner is hidden is left out.
      if (fire == nullptr || (fire->mOwner != nullptr && fire->mOwner->IsHidden())) continue;
      fire->Ignite();
      fire->mEventId = mEventId;
    }
  }
  return true;
}

// Runs the clock up to the impact, carries out all hits in a single tick, and from then on waits
// for the outcome.
void EFPMeteorShower::Update() {
  if (!mActive) return;
  EFreeplay* controller = RainController();
  if (controller == nullptr) return;
  mElapsed += RainTick();
  // The done flag keeps the strike from coming a second time, as the clock stays past the impact
  // time.
  if (mElapsed > mImpactTime && !mImpactDone) mImpactPending = true;
  if (mImpactPending) {
    mImpactPending = false;
    mImpactDone = true;
    // Each car wanted gets one try and each success lowers the counter. With two wanted and one
    // found, 1 is left over and the message below appears; the event goes on regardless.
    for (int32_t i = 0; i < mNumHitCars; ++i)
      if (HitCar()) --mCarsToHit;
    if (mCarsToHit != 0) BLConsolePrintf("EFPMeteorShower: CheckStatus: Couldn\xC2\xB4t find enough cars to hit.");
    for (int32_t i = 0; i < mNumHitPersons; ++i)
      if (HitPerson()) --mPersonsToHit;
    if (mPersonsToHit != 0) BLConsolePrintf("EFPMeteorShower: CheckStatus: Couldn\xC2\xB4t find enough persons to hit.");
    for (int32_t i = 0; i < mNumMeteorTargetAreas; ++i)
      if (HitTargetArea()) --mAreasToHit;
    if (mAreasToHit != 0)
      BLConsolePrintf("EFPMeteorShower: CheckStatus: Couldn\xC2\xB4t find enough meteor target areas to hit.");
    // The special state may have ended by itself, so it is ended here only if it is still held.
    if (EWeatherManager* weather = EWeatherManager::Get(); weather != nullptr && weather->IsSpecialStateHeld())
      weather->EndSpecialState();
    // Called after all the hits, because only they fix the place. The last success counts, so a
    // target area wins over a person and a person over a car.
    controller->ActivateEvent(this, mPosition, nullptr);
  }
  // Before the impact nobody is injured and nothing burns, so the test below would take the event
  // for solved at once.
  if (!mImpactDone) return;
  // Solved only when all three are done: no injured persons, no burning objects and no wrecks
  // under this number. The fires count because HitTargetArea gave them the tag.
  if (controller->CountInjuredPersons(mEventId) == 0 && controller->CountBurningObjects(mEventId) == 0 &&
      controller->CountWrecks(mEventId) == 0) {
    FinishAndRelease(true);
  } else if (controller->CountDeadPersons(mEventId) > 0) {
    FinishAndRelease(false);
  }
}

void EFPMeteorShower::FinishAndRelease(bool solved) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = RainController();
  // Only a failed shower leaves something to take away by marker; after a solved one nothing is
  // handed over here.
  if (!solved && scene != nullptr && controller != nullptr) {
    for (const MeteorObject& meteor : mMeteorObjects) {
      if (EGenericObject* object = scene->FindGenericObject(meteor.id))
        controller->AddDestructionMarker(new EDestructionMarkerRemoveActor(*object, meteor.debris.ToWide()));
    }
    // The wrecks were not listed when they were made, so they are found by the event number
    // stamped on them.
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      auto* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
      if (vehicle != nullptr && vehicle->mEventType == mEventId)
        controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*vehicle, false));
    }
  }
  mStarted = false;
  Finish(solved, true);
}

// =============================================================================================
// Meteor observer

EFPObserverMeteorShower::EFPObserverMeteorShower(int32_t meteorId, int32_t carId)
    : EFreeplayObserver(kType, 0), mMeteorId(meteorId), mCarId(carId) {}

bool EFPObserverMeteorShower::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mMeteorId);
  archive.WriteInt32(mCarId);
  archive.WriteBool(mDone);
  return !archive.HasFailed();
}

// Takes over the ids and the flag together, or none of them when the read fails.
bool EFPObserverMeteorShower::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  int32_t meteor = -1, car = -1;
  bool done = false;
  archive.ReadInt32(meteor);
  archive.ReadInt32(car);
  archive.ReadBool(done);
  if (archive.HasFailed()) return false;
  mMeteorId = meteor;
  mCarId = car;
  mDone = done;
  return true;
}

// Waits for a crane to finish lifting this very meteor and then releases the car beneath. It
// returns 0 in every case, whether or not the action concerned it.
int32_t EFPObserverMeteorShower::OnActionEnd(const char* className, EActionInfo* info) {
  if (mDone || className == nullptr || std::strcmp(className, "EActionLiftWithCrane") != 0 || info == nullptr) return 0;
  const EGenericObject* crane = info->owner;
  if (crane == nullptr || crane->GetVehicleFunctionType() != 1) return 0;
  const EGenericObject* lifted = FreeplayTargetObject(info);
  EScene* scene = EScene::Get();
  // Another crane lift may end elsewhere in the scene, so the lifted object is compared by id.
  if (lifted == nullptr || scene == nullptr || lifted->GetId() != mMeteorId) return 0;
  EGenericObject* car = scene->FindGenericObject(mCarId);
  EGenericObject* meteor = scene->FindGenericObject(mMeteorId);
  // If either of the two is gone, nothing changes and the observer is not marked as done.
  if (car == nullptr || meteor == nullptr) return 0;
  // The counterpart to HitCar, which set this flag and took away the three given back below.
  car->ClearFlag(OF_BLOCKED);
  // Transportable too: the crushed car smokes too slowly ever to explode (which would have made it
  // transportable), so that a tow truck may take it once it is put out and cut open.
  car->SetFlag(OF_RECOVERABLE | OF_COOLABLE | OF_TRANSPORTABLE);
  meteor->SetFlag(OF_TRANSPORTABLE);
  // From now on further lifts of the same meteor are ignored.
  mDone = true;
  return 0;
}

// =============================================================================================
// The group's maker

namespace fpevents {

// Links the observer's type to its maker, so that an observer can be made from the type alone.
void RegisterRainObservers() {
  RegisterFreeplayObserverCreator(EFPObserverMeteorShower::kType, &RainMakeMeteorObserver);
}

// Matches the exact class name, including case, and hands the new event to the caller. Null means
// that the name belongs to none of these three kinds.
std::unique_ptr<EFreeplayEvent> MakeRainKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPOverflowAfterRain") == 0) return std::make_unique<EFPOverflowAfterRain>();
  if (std::strcmp(typeName, "EFPFreezingRain") == 0) return std::make_unique<EFPFreezingRain>();
  if (std::strcmp(typeName, "EFPMeteorShower") == 0) return std::make_unique<EFPMeteorShower>();
  return nullptr;
}

}  // namespace fpevents
