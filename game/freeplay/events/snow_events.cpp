/*
 * Runs the winter incidents of a freeplay game: persons lost after a snowstorm, an ice skater who
 * breaks through the ice, and crashed cars with casualties and snow heaps, the last also in a
 * multiplayer variant. Init collects specially named map objects as hidden templates, Trigger
 * turns some of them into a live incident, and Update watches it until Finish. What an incident
 * puts on the map carries its event number in mEventType, and the freeplay controller's counts by
 * that number decide success or failure. Snow heaps also need an observer, which reacts when a
 * vehicle bulldozes them. Init must therefore have run before Trigger can find anything to use.
 */
#include "game/freeplay/events/snow_events.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actors/liquid.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/danger_observers.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr const char* kSnowFreelyAccessible = "Freely accessible";
// A multiplayer view reaches this far (Game::IsNearPlayerView); an area's test points lie this
// far beyond its radius.
constexpr float kSnowAreaViewMargin = 40.0f;
// The most areas, or identifiers of one list, a record may hold.
constexpr uint32_t kSnowMaxRecordAreas = 1u << 12;

// Saving and loading both ask this, so they agree on whether the event's own fields follow the
// base record. For an older archive the loaders return true early and leave those fields as they
// are.
bool SnowHasOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

BLString SnowLowerName(const Actor& actor) {
  BLString lower = actor.GetName();
  lower.MakeLower();
  return lower;
}

// Only the actor's name is lowered, so the prefix must be passed in lower case or nothing matches.
// The length test comes first, so a name shorter than the prefix is turned down without a
// comparison.
bool SnowStartsWith(const Actor& actor, const char* lowerPrefix) {
  const BLString lower = SnowLowerName(actor);
  const size_t length = std::strlen(lowerPrefix);
  return static_cast<size_t>(lower.GetLength()) >= length && std::strncmp(lower.GetText(), lowerPrefix, length) == 0;
}

// Compares the whole name, not a prefix: "wrecksc" matches "WreckSC", but "WreckSCAtt" does not.
// Init of the snow chaos relies on this to keep wrecks and their attachments apart.
bool SnowNamed(const Actor& actor, const char* name) {
  return BLAnsiCompareNoCase(actor.GetName().GetText(), name) == 0;
}

bool SnowIsParticle(const EGenericObject& object) {
  const Prototype* prototype = object.GetPrototype();
  return prototype != nullptr && prototype->mIsParticle;
}

eng::Vec4 SnowPlace(const eng::Vec3& p) { return eng::Vec4{p.x, p.y, p.z, 1.0f}; }

// Where the object stands on the map: a hidden object's stored place.
eng::Vec3 SnowMapPosition(const EGenericObject& object) {
  if (object.IsHidden()) return eng::Vec3{object.mHiddenPosition.x, object.mHiddenPosition.y, object.mHiddenPosition.z};
  return object.mPosition;
}

// Whether the point is on the local screen, or near a player's view in a multiplayer game.
bool SnowPointInView(const eng::Vec4& point) {
  if (GetSceneGameSession().IsMultiplayerSession()) {
    const Game* game = Game::Get();
    if (game != nullptr && game->IsNearPlayerView(point)) return true;
  }
  const SceneApplication& application = GetSceneApplication();
  float x = 0.0f, y = 0.0f;
  if (!application.ProjectToScreen(eng::Vec3(point.x, point.y, point.z), x, y)) return false;
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  return x >= 0.0f && x <= width && y >= 0.0f && y <= height;
}

// Takes over the observer: it goes to the running freeplay controller, or is deleted when none
// runs. A caller must not touch the pointer afterwards.
void SnowAddObserver(EFreeplayObserver* observer) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddObserver(observer);
  } else {
    delete observer;
  }
}

// The same handover as for observers: without a running controller the marker is deleted here, so
// callers can pass a fresh object without checking first.
void SnowAddMarker(EDestructionMarker* marker) {
  if (EFreeplay* controller = EFreeplay::Running()) {
    controller->AddDestructionMarker(marker);
  } else {
    delete marker;
  }
}

// The rest of a name after the prefix as a slot number (decimal, so "08" is 8).
bool SnowNameNumber(const Actor& actor, int32_t prefixLength, int32_t& number) {
  return fpevents::ReadNameNumber(actor.GetName().ToWide(), prefixLength, number);
}

void SnowWriteIds(BLArchive& archive, const std::vector<int32_t>& ids) { fpevents::WriteIdList(archive, ids); }

bool SnowReadIds(BLArchive& archive, std::vector<int32_t>& ids) { return fpevents::ReadIdList(archive, ids); }

EFreeplayObserver* SnowMakeObserver() { return new EFPObserverSnowChaos(); }

}  // namespace

namespace fpsnow {

// The state name is compared without regard to case. Without a weather manager there is no
// snowstorm, so the events that take their frequency from this answer report 0.
bool IsSnowstorm() {
  const EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr) return false;
  return BLWideCompareNoCase(weather->GetCurrentStateName().GetText(), kSnowstormState) == 0;
}

}  // namespace fpsnow

// =============================================================================================
// Missing persons after a snowstorm

EFPMissedPersonAfterStorm::EFPMissedPersonAfterStorm() : EFreeplayEvent("EFPMissedPersonAfterStorm") {
  mTextId = u"ID_FREEPLAY_EVENT_MISSEDPERSONAFTERSNOWSTORM";
}

// Collects placeholders and search zones into the same slots. Names count from 1 and slots from 0,
// so a placeholder whose name ends in 1 is stored with area 0 and its zone's identifier goes into
// mSearchAreas[0]. Trigger draws that same zero-based number.
void EFPMissedPersonAfterStorm::Init() {
  EFreeplayEvent::Init();
  mMissingPlaceholders.clear();
  // Slots start at -1, so an area without a zone on the map stays recognisable; Trigger then
  // leaves the announced place alone for it.
  mSearchAreas.assign(kAreaSlots, -1);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  static constexpr const char kPlaceholderPrefix[] = "missingaftersnowstorm";
  static constexpr const char kAreaPrefix[] = "areaaftersnowstorm";
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = static_cast<EGenericObject*>(node->mValue);
    if (person == nullptr || !SnowStartsWith(*person, kPlaceholderPrefix)) continue;
    // Hidden whatever its number says: a placeholder never walks the map.
    person->SetFlag(OF_HIDDEN);
    if (!person->IsHidden()) person->Hide();
    int32_t number = 0;
    // sizeof counts the terminating zero of the prefix, hence the minus one: the number begins
    // right behind the last letter. A person whose number can't be read or is out of range has
    // already been hidden above, but isn't recorded.
    if (!SnowNameNumber(*person, static_cast<int32_t>(sizeof(kPlaceholderPrefix) - 1), number) ||
        !fpevents::IsSlotNumber(mTypeName, person->GetWideName(), number, 1, kAreaSlots))
      continue;
    mMissingPlaceholders.push_back(Placeholder{person->GetId(), number - 1});
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* zone = node->mValue;
    if (zone == nullptr || !SnowStartsWith(*zone, kAreaPrefix)) continue;
    int32_t number = 0;
    if (!SnowNameNumber(*zone, static_cast<int32_t>(sizeof(kAreaPrefix) - 1), number) ||
        !fpevents::IsSlotNumber(mTypeName, zone->GetName().ToWide(), number, 1, kAreaSlots))
      continue;
    mSearchAreas[static_cast<size_t>(number - 1)] = zone->GetId();
  }
}

float EFPMissedPersonAfterStorm::GetAverageFrequency() const {
  return fpsnow::IsSnowstorm() ? mAverageFrequency : 0.0f;
}

// Sets up one or two searches. Each draws an area and a number of persons, and puts a hidden,
// injured person where each chosen placeholder stands. The place handed back is the centre of the
// last drawn area that has a zone.
int32_t EFPMissedPersonAfterStorm::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EFreeplay* controller = EFreeplay::Running();
  // The number is taken once and kept, so a later Trigger of the same event object goes on using
  // it.
  if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
  EScene* scene = EScene::Get();
  const int32_t areas = fpevents::DrawInRange(1, 2, true);
  // A working copy, from which each used placeholder is struck. Both rounds may draw the same
  // area, and the copy keeps them from putting two persons on one spot; the member list stays
  // whole for later triggers.
  std::vector<Placeholder> unused = mMissingPlaceholders;
  for (int32_t a = 0; a < areas && scene != nullptr; ++a) {
    const int32_t persons = fpevents::DrawInRange(mMinCountMissedPersons, mMaxCountMissedPersons, true);
    const int32_t area = BLRand15() % kAreaSlots;
    for (int32_t p = 0; p < persons; ++p) {
      // The list's size stands for "none chosen". If more persons are drawn than the area has
      // placeholders left, the surplus rounds find nothing and are skipped: 4 drawn with 2
      // placeholders gives 2 persons.
      size_t chosen = unused.size();
      int32_t seen = 0;
      for (size_t i = 0; i < unused.size(); ++i) {
        if (unused[i].area != area) continue;
        ++seen;
        // Picks evenly in one pass without knowing the number of matches. With three matches the
        // first is taken, the second replaces it in 1 of 2 cases and the third in 1 of 3, so the
        // first survives with 1/2 * 2/3 = 1/3, like the others. The counter is raised before the
        // division, so it is never zero here.
        if (BLRand15() % seen == 0) chosen = i;
      }
      if (chosen == unused.size()) continue;
      EGenericObject* placeholder = scene->FindGenericObject(unused[chosen].id);
      if (placeholder == nullptr) continue;
      Prototype* prototype = placeholder->GetPrototype();
      auto* person = prototype != nullptr ? new EPerson(prototype) : new EPerson();
      // Work goes on with the pointer that AddActor returns, not with the one passed in.
      person = static_cast<EPerson*>(scene->AddActor(person, false));
      fpevents::PlaceLikePlaceholder(*person, *placeholder, SnowMapPosition(*placeholder), placeholder->mRotation);
      person->Injure(0, true, -1);
      // Update counts injured and dead persons by this number; without it the search would look
      // finished at its first update.
      person->mEventType = mEventId;
      // Hidden by the object flag only: it stays on the map, where a rescue dog finds it.
      person->SetFlag(OF_HIDDEN);
      SnowAddObserver(new EFPObserverMissingPerson(person->GetId()));
      unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    const int32_t zoneId = mSearchAreas.size() > static_cast<size_t>(area) ? mSearchAreas[static_cast<size_t>(area)] : -1;
    if (const Actor* zone = zoneId >= 0 ? scene->FindVirtualObject(zoneId) : nullptr) {
      const eng::Vec4 centre = zone->GetCenter();
      place = eng::Vec4{centre.x, centre.y, centre.z, 1.0f};
    }
  }
  MarkActive();
  return 2;
}

bool EFPMissedPersonAfterStorm::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  loaded = ReadIntParameter(element, "minCountMissedPersons", mMinCountMissedPersons) && loaded;
  loaded = ReadIntParameter(element, "maxCountMissedPersons", mMaxCountMissedPersons) && loaded;
  fpevents::CheckRange(mTypeName, "minCountMissedPersons", "maxCountMissedPersons",
                       static_cast<float>(mMinCountMissedPersons), static_cast<float>(mMaxCountMissedPersons));
  return loaded;
}

int32_t EFPMissedPersonAfterStorm::GetPoints() const {
  return fpevents::ScoreSetting(fpparams::kScoreMissingaPersonAfterSnowStorm);
}

// One death fails the event, even if others are still injured, because deaths are checked first.
// It is solved once no injured person with this event number is left.
void EFPMissedPersonAfterStorm::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    Finish(false, true);
  } else if (controller->CountInjuredPersons(mEventId) == 0) {
    Finish(true, true);
  }
}

// =============================================================================================
// Ice skater

EFPCaveIceSkater::EFPCaveIceSkater() : EFreeplayEvent("EFPCaveIceSkater") {
  mTextId = u"ID_FREEPLAY_EVENT_CAVEICESKATER";
}

// Writes the fields in the order in which SerializeFrom reads them: hole index, skater, time on
// ice, then the number of holes and their records. A new field must go into both at the same
// position.
bool EFPCaveIceSkater::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!SnowHasOwnRecord(archive)) return true;
  archive.WriteInt32(mHoleIndex);
  archive.WriteInt32(mSkaterId);
  archive.WriteFloat(mTimeOnIce);
  archive.WriteInt32(static_cast<int32_t>(mHoles.size()));
  for (const Hole& hole : mHoles) {
    archive.WriteInt32(hole.liquidId);
    archive.WriteInt32(hole.zoneId);
    archive.WriteString(hole.terrainClass);
  }
  return !archive.HasFailed();
}

// Reads the event's own fields into locals and takes them over only when the whole record has
// passed its checks, so a broken record leaves this class's fields unchanged.
bool EFPCaveIceSkater::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!SnowHasOwnRecord(archive)) return true;
  int32_t holeIndex = -1, skater = -1, count = 0;
  float timeOnIce = 0.0f;
  archive.ReadInt32(holeIndex);
  archive.ReadInt32(skater);
  if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&timeOnIce})) return false;
  archive.ReadInt32(count);
  // The count is checked before the vector is sized by it, so a damaged record can't ask for a
  // huge allocation. Up to 4096 holes pass.
  if (archive.HasFailed() || count < 0 || static_cast<uint32_t>(count) > kSnowMaxRecordAreas) {
    archive.SetFailed();
    return false;
  }
  std::vector<Hole> holes(static_cast<size_t>(count));
  for (Hole& hole : holes) {
    archive.ReadInt32(hole.liquidId);
    archive.ReadInt32(hole.zoneId);
    archive.ReadString(hole.terrainClass);
    if (archive.HasFailed() || hole.terrainClass.GetLength() > kMaxRecordString) {
      archive.SetFailed();
      return false;
    }
  }
  // A hole index that names no record would be used as an index on the next end.
  if (holeIndex < -1 || holeIndex >= count) {
    archive.SetFailed();
    return false;
  }
  mHoleIndex = holeIndex;
  mSkaterId = skater;
  mTimeOnIce = timeOnIce;
  mHoles = std::move(holes);
  // A map prepared again for the loaded game hid every hole and made its zone intact ice: the
  // hole of a running rescue is open water again.
  if (mHoleIndex >= 0) ReopenHole(mHoles[static_cast<size_t>(mHoleIndex)]);
  return true;
}

// Shows the water again and gives its zone back the terrain class from the record. A zone that
// already has that class is left alone, which saves the refresh and the route finder's update.
void EFPCaveIceSkater::ReopenHole(const Hole& hole) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (Actor* liquid = scene->FindLiquid(hole.liquidId)) liquid->Show();
  auto* zone = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(hole.zoneId));
  if (zone == nullptr || zone->GetTerrainClass().GetName() == hole.terrainClass) return;
  zone->AddTerrainClass(hole.terrainClass);
  zone->Refresh();
  // Comes after the class change and the refresh, so the route finder takes up the zone in its new
  // state.
  GetSceneRouteFinder().UpdateTerrainClass(zone);
}

// Finds the prepared holes, hides their water and turns their zones into walkable ice until
// Trigger opens one. Hole and zone are paired by the end of their names: "IceSkater_Hole_A"
// belongs to "IceSkater_VirtualObj_A".
void EFPCaveIceSkater::Init() {
  EFreeplayEvent::Init();
  // Prepared again during a rescue (a loaded game): the records keep the classes the map had,
  // and the open hole stays open.
  const std::vector<Hole> known = std::move(mHoles);
  // The old index is tested against the old list, because mHoles is rebuilt below. If no rescue is
  // running, hole and skater are reset to -1.
  const bool running = mActive && mHoleIndex >= 0 && static_cast<size_t>(mHoleIndex) < known.size();
  const int32_t openLiquid = running ? known[static_cast<size_t>(mHoleIndex)].liquidId : -1;
  mHoles.clear();
  if (!running) {
    mHoleIndex = -1;
    mSkaterId = -1;
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  static constexpr const char kHolePrefix[] = "iceskater_hole_";
  for (auto* node = scene->mLiquids.First(); node != nullptr; node = scene->mLiquids.Next(node)) {
    Actor* liquid = node->mValue;
    if (liquid == nullptr || !SnowStartsWith(*liquid, kHolePrefix)) continue;
    // Cut from the name as written, not from the lowered one, so the zone is looked up with the
    // suffix in its original case.
    const BLString suffix(liquid->GetName().GetText() + sizeof(kHolePrefix) - 1);
    Hole hole;
    hole.liquidId = liquid->GetId();
    const auto before = std::find_if(known.begin(), known.end(), [&hole](const Hole& h) { return h.liquidId == hole.liquidId; });
    const bool open = hole.liquidId == openLiquid;
    if (!open) liquid->Hide();
    auto* zone = dynamic_cast<VirtualObject*>(scene->FindVirtualObjectByName((BLString("IceSkater_VirtualObj_") + suffix).GetText()));
    if (zone != nullptr) {
      hole.zoneId = zone->GetId();
      // On a second Init the zone may already carry the ice class set below. Reading it then would
      // record ice as the hole's own class, and the hole would later open with walkable ground, so
      // the class known from before wins.
      hole.terrainClass = before != known.end() ? before->terrainClass : zone->GetTerrainClass().GetName();
      if (!open) {
        zone->AddTerrainClass(BLString(kSnowFreelyAccessible));
        zone->Refresh();
        GetSceneRouteFinder().UpdateTerrainClass(zone);
      }
    } else {
      BLConsolePrintf("?EFPCaveIceSkater: %s has no ice zone", liquid->GetName().GetText());
    }
    // A hole without a zone is kept too, with its zone identifier unset. Its water can still be
    // moved and shown; the steps for the zone are then skipped.
    mHoles.push_back(std::move(hole));
  }
}

bool EFPCaveIceSkater::IsPersonInView(int32_t personId) {
  const EPerson* person = fpevents::FindPersonById(personId);
  if (person == nullptr) return false;
  return SnowPointInView(SnowPlace(person->mPosition));
}

// Accepts a civilian ice skater who is on the ice right now, unhurt, uncontaminated, not hidden
// and not inside a house, container or vehicle. The view test comes last, so the break-in happens
// where no player is looking.
bool EFPCaveIceSkater::IsCandidate(const EPerson& person) const {
  const auto* role = dynamic_cast<const PersonRoleCivilian*>(person.GetRole());
  if (role == nullptr || !role->IsIceSkater() || !role->IsOnIce()) return false;
  if (person.GetInjuryState() >= 1 || person.IsContaminated() || person.GetOpenHouse() != nullptr) return false;
  if (person.IsInContainer() || person.GetVehicleId() >= 0 || person.IsHidden() ||
      EGenericObject::IsObjectHidden(person))
    return false;
  if (!IsValidPosition(SnowPlace(person.mPosition), false)) return false;
  return !IsPersonInView(person.GetId());
}

// Brings the prepared hole to the skater instead of making a new one: outline and zone are shifted
// by the distance from their own centre to the target. With a centre at (100, 50) and a skater at
// (130, 40), the shift is (30, -10).
void EFPCaveIceSkater::MoveHoleTo(const Hole& hole, const eng::Vec3& at) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (auto* liquid = dynamic_cast<Liquid*>(scene->FindLiquid(hole.liquidId))) {
    Polygon& outline = liquid->GetOutline();
    const eng::Vec3 from = outline.GetCenter();
    // The outline is raised by an extra 20 before ToFloor sets its height against the ground.
    // Bounds and water are rebuilt only after the last change to the outline, since they depend on
    // its points.
    outline.Move(eng::Vec3{at.x - from.x, at.y - from.y, at.z - from.z + 20.0f});
    outline.ToFloor(kWaterAboveFloor);
    outline.Flatten();
    outline.UpdateBounds();
    liquid->Rebuild();
    liquid->Show();
  }
  if (auto* zone = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(hole.zoneId))) {
    if (zone->mPolygon != nullptr) {
      const eng::Vec3 from = zone->mPolygon->GetCenter();
      zone->mPolygon->Move(eng::Vec3{at.x - from.x, at.y - from.y, at.z - from.z});
    }
    // The class first: the zone's grid values follow it only at a rebuild.
    zone->AddTerrainClass(hole.terrainClass);
    zone->Refresh();
    GetSceneRouteFinder().UpdateTerrainClass(zone);
  }
}

// Picks a skater, opens a hole beneath him and makes him a drowning person. Returning 0 means that
// no scene, no suitable skater or no hole was found, and nothing on the map has been changed by
// then.
int32_t EFPCaveIceSkater::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EFreeplay* controller = EFreeplay::Running();
  if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  auto* skater = static_cast<EPerson*>(fpevents::ChooseInRegistry(scene->mPersons, [this](Actor& actor) {
    const auto* person = dynamic_cast<const EPerson*>(&actor);
    return person != nullptr && IsCandidate(*person);
  }));
  // The test for an empty list also protects the draw below, which divides by the number of holes.
  if (skater == nullptr || mHoles.empty()) return 0;
  mHoleIndex = BLRand15() % static_cast<int32_t>(mHoles.size());
  MoveHoleTo(mHoles[static_cast<size_t>(mHoleIndex)], skater->mPosition);
  // Path and actions are dropped before the role changes, so the drowning person doesn't carry on
  // with the skater's last movement.
  skater->SetPath(nullptr, false, 0.0f, false);
  skater->SetPathMode(false);
  skater->ClearActions();
  skater->mEventType = mEventId;
  skater->SetRole(PRT_DROWNING, false);
  mSkaterId = skater->GetId();
  place = SnowPlace(skater->mPosition);
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(fpsnow::kBreakInSound, false);
  return 2;
}

bool EFPCaveIceSkater::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) mTimeOnIce = kDefaultTimeOnIce;
  loaded = ReadFloatParameter(element, "TimeOnIce", mTimeOnIce) && loaded;
  return loaded;
}

int32_t EFPCaveIceSkater::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCaveIceSkater); }

// A death is looked at before the count of injured: a drowned victim is no longer injured, and the
// other order would count the event as solved.
void EFPCaveIceSkater::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    FinishAndRelease(false);
  } else if (controller->CountInjuredPersons(mEventId) == 0) {
    FinishAndRelease(true);
  }
}

// Ends the event and hands the open hole, with its zone, to a destruction marker instead of
// closing it on the spot. Only then are the indexes cleared, since the marker needs the hole; with
// -1 set, a later Init treats the holes as unused.
void EFPCaveIceSkater::FinishAndRelease(bool solved) {
  Finish(solved, true);
  if (mHoleIndex >= 0 && static_cast<size_t>(mHoleIndex) < mHoles.size()) {
    const Hole& hole = mHoles[static_cast<size_t>(mHoleIndex)];
    const EScene* scene = EScene::Get();
    if (const Actor* liquid = scene != nullptr ? scene->FindLiquid(hole.liquidId) : nullptr)
      SnowAddMarker(new EDestructionMarkerLiquid(*liquid, hole.zoneId, -1, true));
  }
  mHoleIndex = -1;
  mSkaterId = -1;
}

// =============================================================================================
// Snow chaos

EFPSnowChaos::EFPSnowChaos(const char* typeName) : EFPSnowChaos(typeName, u"ID_FREEPLAY_EVENT_SNOWCHAOS") {}

EFPSnowChaos::EFPSnowChaos(const char* typeName, const char16_t* textId) : EFreeplayEvent(typeName) {
  mTextId = BLWString(textId);
}

// Six numbers come first, then each area with its five identifier lists. The order of the values
// and of the lists is the format itself and must match SerializeFrom exactly.
bool EFPSnowChaos::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!SnowHasOwnRecord(archive)) return true;
  for (const int32_t value : {mMinCountInjured, mMaxCountInjured, mAreasFound, mReserved, mNumOfAreas, mCurrentArea})
    archive.WriteInt32(value);
  archive.WriteInt32(static_cast<int32_t>(mAreaTemplates.size()));
  for (const auto& [number, area] : mAreaTemplates) {
    archive.WriteInt32(number);
    archive.WriteInt32(area.zoneId);
    for (const std::vector<int32_t>* list : {&area.wrecks, &area.wreckAttachments, &area.particles, &area.persons, &area.heaps})
      SnowWriteIds(archive, *list);
  }
  return !archive.HasFailed();
}

bool EFPSnowChaos::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!SnowHasOwnRecord(archive)) return true;
  int32_t values[6] = {};
  for (int32_t& value : values) archive.ReadInt32(value);
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed() || count < 0 || static_cast<uint32_t>(count) > kSnowMaxRecordAreas) {
    archive.SetFailed();
    return false;
  }
  // Filled apart from the member, so a record that breaks off halfway leaves the known areas
  // untouched. Should a number occur twice, the later area replaces the earlier one.
  std::map<int32_t, Area> templates;
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    Area area;
    archive.ReadInt32(number);
    archive.ReadInt32(area.zoneId);
    if (archive.HasFailed()) return false;
    for (std::vector<int32_t>* list : {&area.wrecks, &area.wreckAttachments, &area.particles, &area.persons, &area.heaps})
      if (!SnowReadIds(archive, *list)) return false;
    templates[number] = std::move(area);
  }
  mMinCountInjured = values[0];
  mMaxCountInjured = values[1];
  mAreasFound = values[2];
  mReserved = values[3];
  mNumOfAreas = values[4];
  mCurrentArea = values[5];
  mAreaTemplates = std::move(templates);
  return true;
}

// Works in two steps that can't be swapped: first the zones are recorded by their numbers, then
// vehicles, objects and persons are sorted into them through AreaOf, which knows only the recorded
// zones. What is found is hidden and serves as a template for later copies.
void EFPSnowChaos::Init() {
  EFreeplayEvent::Init();
  mAreaTemplates.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) {
    mAreasFound = 0;
    return;
  }
  static constexpr const char kAreaPrefix[] = "areasnowchaos";
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const Actor* zone = node->mValue;
    if (zone == nullptr || !SnowStartsWith(*zone, kAreaPrefix)) continue;
    int32_t number = 0;
    if (!SnowNameNumber(*zone, static_cast<int32_t>(sizeof(kAreaPrefix) - 1), number)) {
      BLConsolePrintf("?%s: %s names no area", mTypeName.ToNarrow().GetText(), zone->GetName().GetText());
      continue;
    }
    // The map is keyed by the number in the name, so two zones with the same number make one area
    // with the zone found last. mAreasFound therefore counts different numbers, not zones.
    mAreaTemplates[number].zoneId = zone->GetId();
  }
  mAreasFound = static_cast<int32_t>(mAreaTemplates.size());
  const auto hideFlagged = [](EGenericObject& object) {
    object.SetFlag(OF_HIDDEN);
    if (!object.IsHidden()) object.Hide();
  };
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
    if (vehicle == nullptr || !SnowNamed(*vehicle, "WreckSC")) continue;
    const int32_t area = AreaOf(*vehicle);
    // A template that stands in no area is neither recorded nor hidden; it stays on the map as an
    // ordinary object. The same goes for the objects and persons below.
    if (area < 0) continue;
    mAreaTemplates[area].wrecks.push_back(vehicle->GetId());
    EGenericObject* linked = vehicle->FindLinkedObjectInScene();
    if (!vehicle->IsHidden()) vehicle->Hide();
    if (linked != nullptr) hideFlagged(*linked);
  }
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    // A pointer to a member chooses the list by name, so recording and hiding are written once for
    // all three kinds. It stays null for other objects, and for a "ParticleSC" whose prototype is
    // no particle.
    std::vector<int32_t> Area::*list = nullptr;
    if (SnowNamed(*object, "WreckSCAtt")) list = &Area::wreckAttachments;
    else if (SnowNamed(*object, "HeapSC")) list = &Area::heaps;
    else if (SnowNamed(*object, "ParticleSC") && SnowIsParticle(*object)) list = &Area::particles;
    if (list == nullptr) continue;
    const int32_t area = AreaOf(*object);
    if (area < 0) continue;
    (mAreaTemplates[area].*list).push_back(object->GetId());
    if (list == &Area::particles) object->StopEffects();
    if (!object->IsHidden()) object->Hide();
  }
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EGenericObject*>(node->mValue);
    if (person == nullptr || !SnowNamed(*person, "PersonSC")) continue;
    const int32_t area = AreaOf(*person);
    if (area < 0) continue;
    mAreaTemplates[area].persons.push_back(person->GetId());
    hideFlagged(*person);
  }
}

float EFPSnowChaos::GetAverageFrequency() const { return fpsnow::IsSnowstorm() ? mAverageFrequency : 0.0f; }

// Tests only x and y, so height plays no part. Hidden objects are looked up by their stored place,
// which lets a repeated Init sort templates that are already hidden. Where areas overlap, the
// lowest number wins; -1 means no area.
int32_t EFPSnowChaos::AreaOf(const EGenericObject& object) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return -1;
  const eng::Vec3 at = SnowMapPosition(object);
  for (const auto& [number, area] : mAreaTemplates) {
    const Actor* zone = scene->FindVirtualObject(area.zoneId);
    if (zone == nullptr) return -1;
    const Polygon* polygon = zone->GetPolygon();
    if (polygon != nullptr && polygon->Contains(at.x, at.y)) return number;
  }
  return -1;
}

// Probes the centre and four points beyond the rim. A zone of radius 300 is tested at its centre
// and 340 to each side in x and y; one visible point is enough.
bool EFPSnowChaos::IsAreaInView(int32_t zoneId) {
  const EScene* scene = EScene::Get();
  const Actor* zone = scene != nullptr ? scene->FindVirtualObject(zoneId) : nullptr;
  if (zone == nullptr) return false;
  const eng::Vec4 centre = zone->GetCenter();
  const float d = zone->GetRadius() + kSnowAreaViewMargin;
  // The centre as well: an area wider than the screen whose four probe points all lie beyond its
  // edges would otherwise count as out of view while the player looks right at it.
  const eng::Vec4 points[] = {{centre.x, centre.y, centre.z, 1.0f},
                              {centre.x - d, centre.y, centre.z, 1.0f},
                              {centre.x + d, centre.y, centre.z, 1.0f},
                              {centre.x, centre.y + d, centre.z, 1.0f},
                              {centre.x, centre.y - d, centre.z, 1.0f}};
  for (const eng::Vec4& point : points)
    if (SnowPointInView(point)) return true;
  return false;
}

// An area is taken when it is in view or holds a person or vehicle that belongs to an event.
// Persons and vehicles without an event number don't block it, because ClearZone deals with them
// before the set-up.
bool EFPSnowChaos::IsFreeArea(const Area& area) const {
  EScene* scene = EScene::Get();
  auto* zone = scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(area.zoneId)) : nullptr;
  if (zone == nullptr || IsAreaInView(area.zoneId)) return false;
  zone->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  for (const Actor* actor : zone->GetFoundObjects()) {
    const auto* object = dynamic_cast<const EGenericObject*>(actor);
    if (object == nullptr || object->mEventType < 0) continue;
    if (object->GetKind() == AK_PERSON || object->GetKind() == AK_VEHICLE) return false;
  }
  return true;
}

// Asks beforehand what SpawnInjured and CopyHeaps will demand: at least one hidden person, and
// every heap present and hidden. An area without heaps passes. Missing wrecks aren't tested, since
// SpawnWrecks merely skips them. If the demands of those methods change, this check must follow.
bool EFPSnowChaos::CanSetUp(const Area& area) const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || scene->FindVirtualObject(area.zoneId) == nullptr) return false;
  // A minimum of 0 or less may draw no casualty, which fails the set-up half-way.
  if (mMinCountInjured <= 0) return false;
  const bool person = std::any_of(area.persons.begin(), area.persons.end(), [scene](int32_t id) {
    const EGenericObject* template_ = scene->FindGenericObject(id);
    return template_ != nullptr && template_->IsHidden();
  });
  if (!person) return false;
  return std::all_of(area.heaps.begin(), area.heaps.end(), [scene](int32_t id) {
    const EGenericObject* heap = scene->FindGenericObject(id);
    return heap != nullptr && heap->IsHidden();
  });
}

// Empties the zone of vehicles and persons before an incident is placed there. Civilians and their
// vehicles are removed, squad members and non-civil vehicles are moved out.
void EFPSnowChaos::ClearZone(Actor& zoneActor) {
  EScene* scene = EScene::Get();
  auto* zone = dynamic_cast<VirtualObject*>(&zoneActor);
  if (scene == nullptr || zone == nullptr) return;
  zone->CheckObjects(AK_VEHICLE | AK_PERSON);
  // Identifiers are gathered first and each is looked up again, because removing objects during
  // the walk could leave dangling pointers; one that has vanished meanwhile is skipped.
  std::vector<int32_t> found;
  for (const Actor* actor : zone->GetFoundObjects()) found.push_back(actor->GetId());
  for (const int32_t id : found) {
    EGenericObject* object = scene->FindGenericObject(id);
    if (object == nullptr) continue;
    const bool unit = object->GetKind() == AK_PERSON ? object->GetRoleType() == PRT_SQUAD : !object->IsCivil();
    if (!unit) {
      scene->RemoveGenericObject(object);
      continue;
    }
    // A player's unit is never taken away: it is set down beside the zone.
    object->ClearActions();
    // The search widens step by step, and a free point still inside the zone is refused. For a
    // zone of radius 1000 the last try reaches 2000. If no try succeeds, the unit keeps its
    // position.
    const float searches[] = {400.0f, 800.0f, 1400.0f, 2.0f * zone->GetRadius()};
    for (const float radius : searches) {
      // Set anew for each try, because the search writes its result into it.
      eng::Vec3 point = object->mPosition;
      if (!GetSceneRouteFinder().FindFreePosition(object, point, radius, 50.0f, 0)) continue;
      if (zone->mPolygon != nullptr && zone->mPolygon->Contains(point.x, point.y)) continue;
      object->SetTransformAndPlace(point, object->mRotation);
      break;
    }
  }
}

// Chooses the areas, checks them all, then clears and fills them one by one. Returns 0 if too few
// are free or one can't be set up, and otherwise hands back the centre of the last area filled.
int32_t EFPSnowChaos::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EFreeplay* controller = EFreeplay::Running();
  if (mEventId < 0 && controller != nullptr) mEventId = controller->TakeEventNumber();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  std::vector<int32_t> candidates;
  for (const auto& [number, area] : mAreaTemplates)
    if (IsFreeArea(area)) candidates.push_back(number);
  // A setting of -1 asks for all areas: with 4 found it becomes 4, and the event then starts only
  // when all 4 are free. The replaced value is kept for later triggers.
  if (mNumOfAreas == -1) mNumOfAreas = mAreasFound;
  // No area asked for sets nothing up and has no place to announce.
  if (mNumOfAreas <= 0 || static_cast<int32_t>(candidates.size()) < mNumOfAreas) return 0;
  // The map is walked in ascending order, so the lowest numbers win: with areas 1, 3 and 5 free
  // and two asked for, 1 and 3 are used.
  candidates.resize(static_cast<size_t>(mNumOfAreas));
  // Every chosen area must be able to finish its set-up before any is cleared or filled.
  for (const int32_t number : candidates)
    if (!CanSetUp(mAreaTemplates[number])) return 0;
  for (const int32_t number : candidates) {
    // The three set-up methods take no argument and read their area from here. The zone must be
    // cleared before they run, as clearing would otherwise remove the new casualties.
    mCurrentArea = number;
    Actor* zone = scene->FindVirtualObject(mAreaTemplates[number].zoneId);
    if (zone == nullptr) return 0;
    ClearZone(*zone);
    if (!SpawnWrecks() || !SpawnInjured() || !CopyHeaps()) return 0;
    mUsedAreas.push_back(number);
  }
  if (const Actor* zone = scene->FindVirtualObject(mAreaTemplates[mCurrentArea].zoneId)) {
    const eng::Vec4 centre = zone->GetCenter();
    place = eng::Vec4{centre.x, centre.y, centre.z, 1.0f};
  }
  MarkActive();
  return 2;
}

// Places a copy of each hidden wreck template and ties it, with its linked object, to this event.
// A template that is missing or can't be copied is left out without failing the set-up.
bool EFPSnowChaos::SpawnWrecks() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const Area& templates = mAreaTemplates[mCurrentArea];
  Area& copies = mAreaCopies[mCurrentArea];
  for (const int32_t id : templates.wrecks) {
    auto* source = dynamic_cast<EVehicle*>(scene->FindGenericObject(id));
    if (source == nullptr || !source->IsHidden()) continue;
    auto* copy = dynamic_cast<EVehicle*>(fpevents::DuplicatePlacedObject(source));
    if (copy == nullptr) continue;
    copy->mEventType = mEventId;
    if (EGenericObject* linked = copy->FindLinkedObjectInScene()) linked->mEventType = mEventId;
    // A crashed car has broken down: only so can a tow truck load it up, and only a car towed
    // away lets the run end.
    copy->mEnergy = 0.0f;
    // A percentage of 30 burns the car for remainders 0 to 29, so in about 30 of 100 cases; 0
    // burns none and 100 burns all.
    if (BLRand15() % 100 < mPercentageCarBurn) copy->SetDestroyed(true);
    copy->Show();
    copies.wrecks.push_back(copy->GetId());
  }
  // Attachments are not copied: the map's own objects are shown, so they get no entry among the
  // copies.
  for (const int32_t id : templates.wreckAttachments)
    if (EGenericObject* attachment = scene->FindGenericObject(id)) attachment->Show();
  return true;
}

// Draws the number of casualties and copies a randomly chosen template for each. A template isn't
// used up by this, so three casualties can come from a single one. Any failure returns false and
// ends Trigger, while copies already made stay.
bool EFPSnowChaos::SpawnInjured() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const int32_t count = fpevents::DrawInRange(mMinCountInjured, mMaxCountInjured, false);
  if (count <= 0) return false;
  const Area& templates = mAreaTemplates[mCurrentArea];
  Area& copies = mAreaCopies[mCurrentArea];
  for (int32_t i = 0; i < count; ++i) {
    EGenericObject* chosen = nullptr;
    int32_t seen = 0;
    for (const int32_t id : templates.persons) {
      EGenericObject* candidate = scene->FindGenericObject(id);
      if (candidate == nullptr || !candidate->IsHidden()) continue;
      ++seen;
      // The same even choice in one pass as for the missing persons: the n-th usable template
      // replaces the earlier choice in 1 of n cases.
      if (BLRand15() % seen == 0) chosen = candidate;
    }
    if (chosen == nullptr) return false;
    auto* copy = dynamic_cast<EPerson*>(fpevents::DuplicatePlacedObject(chosen));
    if (copy == nullptr) return false;
    copy->Show();
    copy->mEventType = mEventId;
    // A casualty lies injured even where the map's template stands unhurt.
    if (copy->GetInjuryState() <= 0) copy->Injure(0, true, -1);
    // Set after the injury, so the configured value is the one that stands in the end.
    copy->mHealth = static_cast<float>(mHealthInjured);
    copies.persons.push_back(copy->GetId());
  }
  return true;
}

// Rebuilds each hidden heap as a visible object with the same placement, position and rotation.
// The copies are listed twice: with the event, which waits for them to disappear, and with a new
// observer, which reacts when they are bulldozed.
bool EFPSnowChaos::CopyHeaps() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const Area& templates = mAreaTemplates[mCurrentArea];
  Area& copies = mAreaCopies[mCurrentArea];
  std::vector<int32_t> made;
  for (const int32_t id : templates.heaps) {
    EGenericObject* source = scene->FindGenericObject(id);
    if (source == nullptr || !source->IsHidden()) return false;
    auto* copy = new EObject(source->GetPrototype());
    // The longer name matters: Init looks for objects named exactly "HeapSC", so a copy called
    // "HeapSCcopy" isn't taken for a template when the map is prepared again.
    copy->SetName(source->GetWideName() + BLWString(u"copy"));
    copy = static_cast<EObject*>(scene->AddActor(copy, false));
    copy->Show();
    copy->SetPlacement(source->mPlacement);
    copy->SetPositionVector(SnowMapPosition(*source));
    copy->SetHeightOffset(source->mHeightOffset);
    copy->SetRotation(source->mRotation);
    copy->mHiddenPosition = source->mHiddenPosition;
    // The template's flags are taken over except the hidden one, which would otherwise put the
    // copy out of sight.
    copy->SetFlags(source->GetFlags() & ~static_cast<uint32_t>(OF_HIDDEN));
    copy->ApplyPlacement();
    made.push_back(copy->GetId());
    copies.heaps.push_back(copy->GetId());
  }
  // Each area gets its own observer, so bulldozing a heap clears only that area's heaps and starts
  // only its particles.
  SnowAddObserver(new EFPObserverSnowChaos(std::move(made), templates.particles));
  return true;
}

// The identifiers stay in the list after a heap is removed; a heap counts as gone when the scene
// no longer finds it. No heaps, or no scene, also gives true.
bool EFPSnowChaos::AllHeapsGone() const {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  for (const auto& [number, area] : mAreaCopies) {
    (void)number;
    for (const int32_t id : area.heaps)
      if (scene->FindGenericObject(id) != nullptr) return false;
  }
  return true;
}

// On a reset the defaults are set first, so a value the element doesn't replace doesn't linger
// from earlier parameters. Each read stands before the "&&", so one failed read doesn't keep the
// following ones from running.
bool EFPSnowChaos::LoadParameters(const BLXmlElement& element, bool reset) {
  bool loaded = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMinCountInjured = 2;
    mMaxCountInjured = 2;
    mHealthInjured = 100;
    mPercentageCarBurn = 30;
    mNumOfAreas = 1;
  }
  loaded = ReadIntParameter(element, "MinCountInjured", mMinCountInjured) && loaded;
  loaded = ReadIntParameter(element, "MaxCountInjured", mMaxCountInjured) && loaded;
  loaded = ReadIntParameter(element, "HealthInjured", mHealthInjured) && loaded;
  loaded = ReadIntParameter(element, "PercentageCarBurn", mPercentageCarBurn) && loaded;
  loaded = ReadIntParameter(element, "NumOfAreas", mNumOfAreas) && loaded;
  fpevents::CheckRange(mTypeName, "MinCountInjured", "MaxCountInjured", static_cast<float>(mMinCountInjured),
                       static_cast<float>(mMaxCountInjured));
  return loaded;
}

int32_t EFPSnowChaos::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSnowChaos); }

// Any death fails the event at once. Success needs everything cleared: no injured, no wrecks, no
// destroyed or burning objects, no heaps left, and no vehicle in the scene that still carries this
// event number. A repaired or merely parked car of the event therefore keeps it open too.
void EFPSnowChaos::Update() {
  if (!mActive) return;
  const EFreeplay* controller = EFreeplay::Running();
  const EScene* scene = EScene::Get();
  if (controller == nullptr || scene == nullptr) return;
  if (controller->CountDeadPersons(mEventId) > 0) {
    FinishAndRelease(false);
    return;
  }
  if (controller->CountInjuredPersons(mEventId) > 0 || controller->CountWrecks(mEventId) > 0 ||
      controller->CountDestroyedVehicles(mEventId) > 0 || controller->CountBurningObjects(mEventId) > 0 ||
      !AllHeapsGone())
    return;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    const auto* vehicle = static_cast<const EGenericObject*>(node->mValue);
    if (vehicle != nullptr && vehicle->mEventType == mEventId) return;
  }
  FinishAndRelease(true);
}

// Only a failed event leaves things to tidy up, since success already requires its cars to be
// gone. Remaining wrecks, and persons with injury state 3, are then handed to destruction markers.
void EFPSnowChaos::FinishAndRelease(bool solved) {
  Finish(solved, true);
  if (!solved) {
    const EScene* scene = EScene::Get();
    for (const auto& [number, area] : mAreaCopies) {
      (void)number;
      if (scene == nullptr) break;
      for (const int32_t id : area.wrecks)
        if (const EGenericObject* car = scene->FindGenericObject(id)) SnowAddMarker(new EDestructionMarkerDeleteWreck(*car, false));
      for (const int32_t id : area.persons) {
        const EPerson* person = fpevents::FindPersonById(id);
        if (person != nullptr && person->GetInjuryState() == 3) SnowAddMarker(new EDestructionMarkerKilledPerson(*person));
      }
    }
  }
  mCurrentArea = -1;
}

// Plays out exactly like the snow chaos and differs only in its type name, text and score.
EFPSnowStormMP::EFPSnowStormMP() : EFPSnowChaos("EFPSnowStormMP", u"ID_MP_EVENT_SNOWSTORM") {}

int32_t EFPSnowStormMP::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreSnowStormMP); }

// =============================================================================================
// Snow-chaos observer

EFPObserverSnowChaos::EFPObserverSnowChaos(std::vector<int32_t> snowObjects, std::vector<int32_t> effectObjects)
    : EFreeplayObserver(kType, 0), mSnowObjects(std::move(snowObjects)), mEffectObjects(std::move(effectObjects)) {}

// Each list is written as its length followed by its identifiers, heaps before particles, and the
// flag comes last; SerializeFrom depends on this order.
bool EFPObserverSnowChaos::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  for (const std::vector<int32_t>* list : {&mSnowObjects, &mEffectObjects}) {
    archive.WriteUInt32(static_cast<uint32_t>(list->size()));
    for (const int32_t id : *list) archive.WriteInt32(id);
  }
  archive.WriteBool(mDone);
  return !archive.HasFailed();
}

bool EFPObserverSnowChaos::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  std::vector<int32_t> lists[2];
  for (std::vector<int32_t>& list : lists) {
    uint32_t count = 0;
    archive.ReadUInt32(count);
    // Checked before the list is resized, so a damaged length fails the archive instead of
    // claiming memory.
    if (archive.HasFailed() || count > fpevents::kMaxRecordIds) {
      archive.SetFailed();
      return false;
    }
    list.resize(count);
    for (int32_t& id : list) archive.ReadInt32(id);
  }
  bool done = false;
  archive.ReadBool(done);
  if (archive.HasFailed()) return false;
  mSnowObjects = std::move(lists[0]);
  mEffectObjects = std::move(lists[1]);
  mDone = done;
  return true;
}

// Compares identifiers rather than pointers, so the lists stay usable after their heaps have left
// the scene.
bool EFPObserverSnowChaos::IsSnowObject(const EGenericObject* object) const {
  return object != nullptr && std::find(mSnowObjects.begin(), mSnowObjects.end(), object->GetId()) != mSnowObjects.end();
}

// Touching one heap sets off the whole group: all its heaps are animated and all its particle
// effects are shown and started. Other objects are ignored.
void EFPObserverSnowChaos::OnBulldozed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  if (!IsSnowObject(object)) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (const int32_t id : mSnowObjects)
    if (EGenericObject* snow = scene->FindGenericObject(id)) snow->SetAnimation(BLString("idle"), true, false, false);
  for (const int32_t id : mEffectObjects) {
    EGenericObject* effect = scene->FindGenericObject(id);
    if (effect == nullptr || !SnowIsParticle(*effect)) continue;
    effect->Show();
    effect->StartEffects();
  }
}

// More than a question: for one of its heaps it removes the whole group from the scene, stops the
// particles and answers false. This removal is what lets AllHeapsGone become true. The passed
// object is itself among those removed, so it must not be used after the first loop.
bool EFPObserverSnowChaos::IsBulldozeAllowed(EGenericObject* vehicle, EGenericObject* object) {
  (void)vehicle;
  if (!IsSnowObject(object)) return true;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  for (const int32_t id : mSnowObjects)
    if (EGenericObject* snow = scene->FindGenericObject(id)) scene->RemoveActor(snow);
  for (const int32_t id : mEffectObjects) {
    EGenericObject* effect = scene->FindGenericObject(id);
    if (effect != nullptr && SnowIsParticle(*effect)) effect->StopEffects();
  }
  return false;
}

namespace fpevents {

// The registered creator builds an observer with empty lists; when a saved game is loaded,
// SerializeFrom fills them.
void RegisterSnowObservers() { RegisterFreeplayObserverCreator(EFPObserverSnowChaos::kType, &SnowMakeObserver); }

// Names must match exactly, including case. A null or unknown name gives a null pointer, which
// tells the caller that the kind isn't one of these.
std::unique_ptr<EFreeplayEvent> MakeSnowKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPMissedPersonAfterStorm") == 0) return std::make_unique<EFPMissedPersonAfterStorm>();
  if (std::strcmp(typeName, "EFPCaveIceSkater") == 0) return std::make_unique<EFPCaveIceSkater>();
  if (std::strcmp(typeName, "EFPSnowChaos") == 0) return std::make_unique<EFPSnowChaos>(typeName);
  if (std::strcmp(typeName, "EFPSnowStormMP") == 0) return std::make_unique<EFPSnowStormMP>();
  return nullptr;
}

}  // namespace fpevents
