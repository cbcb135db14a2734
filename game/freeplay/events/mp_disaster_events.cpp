/*
 * Runs two map disasters, a forest fire and an avalanche, that act on scene objects prepared under
 * agreed names. Init collects those objects by name, remembers their identifiers and hides the
 * persons, effects and snow needed later. Trigger checks that a start is possible before it
 * changes the scene, takes an event number and puts it on the fires and victims it creates. Update
 * then asks the running controller for its counts under that number and finishes the event as
 * solved or lost. Identifiers, not pointers, are kept between calls and looked up again at each
 * use, so the state can be saved and an actor that has gone is noticed.
 */
#include "game/freeplay/events/mp_disaster_events.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/fire_events.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/technical_events.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/missions/game_camera.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"

namespace {

// The materials of the trees the forest fire spreads to, in the order they are looked up.
constexpr const char* kForestMaterials[] = {"treeLarge", "treeSmall", "forest", "forest2"};
// A burn state of 4: the object burnt down.
constexpr int32_t kBurntDown = 4;
// Terrain class given to an avalanche's block zone while its passage is open; Init sets it and
// SetOff replaces it with the class the zone had before.
constexpr const char* kFreelyAccessible = "Freely accessible";
// The longest terrain class name a record may hold.
constexpr int32_t kMaxClassName = 256;
// The most avalanche records a savegame may hold.
constexpr int32_t kMaxAvalanches = 4096;

// Gate for both directions of both kinds: below this version only the base record is written or
// read, so writer and reader have to ask the same question or the stream shifts.
bool OwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

// Whether the lower-case name begins with the prefix; the number behind it, when one follows.
bool NameHasPrefix(const Actor& actor, const char* prefix) {
  // The length is tested first, so a name shorter than the prefix fails without a comparison. Case
  // is ignored: "AVAL_Block3" has the prefix "aval_block".
  const BLString& name = actor.GetName();
  const size_t length = std::char_traits<char>::length(prefix);
  return static_cast<size_t>(name.GetLength()) >= length && BLAnsiCompareNoCase(name.Left(static_cast<int>(length)).GetText(), prefix) == 0;
}
// The prefix length, counted in narrow characters, serves as the start index in the wide name.
// That fits because the prefixes are plain ASCII, one character in either form.
bool NameNumber(const Actor& actor, const char* prefix, int32_t& number) {
  return NameHasPrefix(actor, prefix) &&
         fpevents::ReadNameNumber(actor.GetWideName(), static_cast<int32_t>(std::char_traits<char>::length(prefix)), number);
}
// Compares the whole name, unlike NameHasPrefix: "aval_obj2" is not "aval_obj".
bool NameIs(const Actor& actor, const char* name) { return BLAnsiCompareNoCase(actor.GetName().GetText(), name) == 0; }

// A hidden object's place is read from mHiddenPosition instead of mPosition. Init hides the
// templates and Trigger needs their place afterwards, so code dealing with templates has to ask
// here.
eng::Vec3 PlacedPosition(const EGenericObject& object) {
  if (!object.IsHidden()) return object.mPosition;
  return eng::Vec3{object.mHiddenPosition.x, object.mHiddenPosition.y, object.mHiddenPosition.z};
}

// Null without a scene, for an unknown identifier and for an actor that is not a VirtualObject;
// callers treat all three as a zone that is gone.
VirtualObject* FindZone(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(id)) : nullptr;
}

// The route finder is told after the class has changed, so that it updates from the new class.
// Changing a zone's class without this second call would leave routes planned on the old one.
void SetZoneClass(VirtualObject& zone, const BLString& terrainClass) {
  zone.AddTerrainClass(terrainClass);
  GetSceneRouteFinder().UpdateTerrainClass(&zone);
}

// The identifiers of the zone's visible actors of the kinds (copied: removing them changes the
// zone's list).
std::vector<int32_t> ZoneActors(VirtualObject& zone, uint32_t kinds) {
  // CheckObjects has to run first: it refreshes the list that GetFoundObjects then hands out for
  // the requested kinds.
  zone.CheckObjects(kinds);
  std::vector<int32_t> ids;
  for (const Actor* actor : zone.GetFoundObjects()) {
    if (actor != nullptr) ids.push_back(actor->GetId());
  }
  return ids;
}

// A new person of the template's prototype, entered into the scene (null without a scene).
EPerson* CopyOfTemplate(const EPerson& source) {
  // Only the prototype is taken over. Position, life, flags and event tag are left to the caller,
  // which has to set them after this returns.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  Prototype* prototype = source.GetPrototype();
  auto* made = prototype != nullptr ? new EPerson(prototype) : new EPerson();
  return dynamic_cast<EPerson*>(scene->AddActor(made, false));
}

// Reads a list length and rejects it before anything is allocated from it. With a limit of 4096,
// the values -1 and 4097 both mark the archive as failed, while 0 and 4096 pass.
bool ReadCount(BLArchive& archive, int32_t& count, int32_t limit) {
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  if (count < 0 || count > limit) {
    archive.SetFailed();
    return false;
  }
  return true;
}

}  // namespace

namespace fpevents {

// The match is exact and case-sensitive; a null or unknown name gives null, so the caller can go
// on to ask another factory.
std::unique_ptr<EFreeplayEvent> MakeMpDisasterKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const std::string name(typeName);
  if (name == "EFPForestFireMP") return std::make_unique<EFPForestFireMP>();
  if (name == "EFPAvalancheMP") return std::make_unique<EFPAvalancheMP>();
  return nullptr;
}

}  // namespace fpevents

// =============================================================================================
// Forest fire

EFPForestFireMP::EFPForestFireMP() : EFreeplayEvent("EFPForestFireMP") { mTextId = u"ID_MP_EVENT_FOREST_FIRE"; }

// The field order here is the format and must stay in step with SerializeFrom. The material names
// are not written, since they can be found again from the scene.
bool EFPForestFireMP::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!OwnRecord(archive)) return true;
  archive.WriteFloat(mBurnRange);
  archive.WriteInt32(mNumPersonsInjuredOnStart);
  // Each list is its length followed by pairs of actor identifier and group number, trees first
  // and persons second.
  for (const std::vector<GroupEntry>* list : {&mForestObjects, &mForestPersons}) {
    archive.WriteInt32(static_cast<int32_t>(list->size()));
    for (const GroupEntry& entry : *list) {
      archive.WriteInt32(entry.first);
      archive.WriteInt32(entry.second);
    }
  }
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

// The record is read into locals and taken over only once it has been read whole, so a broken one
// leaves this class's own fields as they were; the base part has been read by then.
bool EFPForestFireMP::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!OwnRecord(archive)) return true;
  float range = mBurnRange;
  int32_t persons = 0;
  if (!fpevents::ReadFiniteFloats(archive, {&range})) return false;
  archive.ReadInt32(persons);
  std::vector<GroupEntry> lists[2];
  for (std::vector<GroupEntry>& list : lists) {
    int32_t count = 0;
    // The bound comes before the resize, so a damaged length cannot ask for a huge list.
    if (!ReadCount(archive, count, static_cast<int32_t>(fpevents::kMaxRecordIds))) return false;
    list.resize(static_cast<size_t>(count));
    for (GroupEntry& entry : list) {
      archive.ReadInt32(entry.first);
      archive.ReadInt32(entry.second);
    }
  }
  int32_t mapType = -1;
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mBurnRange = range;
  mNumPersonsInjuredOnStart = persons;
  mForestObjects = std::move(lists[0]);
  mForestPersons = std::move(lists[1]);
  mMapType = mapType;
  // Rebuilt from the loaded scene because the record does not carry it; without this the fire
  // would light the chosen tree but spread to no other.
  FindForestMaterials();
  return true;
}

// Keeps the names of those forest materials the scene knows. Trigger turns them into pointers
// again, so no material pointer is held between calls. Without a scene the list ends up empty.
void EFPForestFireMP::FindForestMaterials() {
  mForestMaterials.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (const char* name : kForestMaterials) {
    if (scene->FindMaterial(name) != nullptr) mForestMaterials.emplace_back(name);
  }
}

// Sorts the scene's actors whose name is kPrefix plus a number into trees and persons. The number
// is the group: it later ties the hidden persons to the tree that was chosen. Names without a
// number are passed over.
void EFPForestFireMP::Init() {
  EFreeplayEvent::Init();
  mForestObjects.clear();
  mForestPersons.clear();
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      int32_t group = 0;
      if (object == nullptr || !NameNumber(*object, kPrefix, group)) continue;
      if (object->GetKind() == AK_OBJECT) {
        mForestObjects.emplace_back(object->GetId(), group);
      } else if (object->GetKind() == AK_PERSON) {
        mForestPersons.emplace_back(object->GetId(), group);
        // Persons wait out of sight as templates; Trigger places copies of them and leaves these
        // where they are.
        object->SetFlag(OF_HIDDEN);
        object->Hide();
      }
    }
  }
  FindForestMaterials();
}

int32_t EFPForestFireMP::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  // The controller books no start over budget: nothing may change then.
  if (overBudget) return 0;
  if (mForestObjects.empty() || scene == nullptr) return 0;
  EGenericObject* chosen = nullptr;
  int32_t group = -1;
  int32_t accepted = 0;
  for (const GroupEntry& entry : mForestObjects) {
    EGenericObject* candidate = scene->FindGenericObject(entry.first);
    // Trees that are gone, already alight or burnt down cannot start a fire, and they do not count
    // towards the draw.
    if (candidate == nullptr || candidate->IsBurning() || candidate->mObjectState == kBurntDown) continue;
    const eng::Vec3& at = candidate->mPosition;
    if (!IsValidPosition(eng::Vec4{at.x, at.y, at.z, 1.0f}, false)) continue;
    ++accepted;
    // Draws evenly in one pass without first building a list. The first accepted tree is always
    // taken, since any number modulo 1 is 0; the second replaces it with a chance of about 1/2,
    // the third with about 1/3. After three trees each has had about one chance in three.
    if (BLRand15() % accepted == 0) {
      chosen = candidate;
      group = entry.second;
    }
  }
  if (chosen == nullptr) return 0;
  // The group's hidden persons are looked up before anything burns: a group whose person is
  // gone does not start at all.
  std::vector<EPerson*> hidden;
  // The parameter acts as a switch here: from 1 upwards each hidden person of the chosen group is
  // brought in, and at 0 none is, so their absence then does not stop the start.
  if (mNumPersonsInjuredOnStart >= 1) {
    for (const GroupEntry& entry : mForestPersons) {
      if (entry.second != group) continue;
      EPerson* person = fpevents::FindPersonById(entry.first);
      if (person == nullptr) return 0;
      hidden.push_back(person);
    }
  }
  // Taken after the last check that can refuse, so a refused start uses up no number, and before
  // the first ignition, because fires and victims are tagged with it. A number already held is
  // kept.
  if (mEventId < 0) {
    if (EFreeplay* controller = EFreeplay::Running()) mEventId = controller->TakeEventNumber();
  }
  // A copy: igniting may change the owner's list.
  const std::vector<Actor*> own = chosen->mFireObjects;
  // The chosen tree's own fires are lit whatever their material; the material test applies to the
  // spread below.
  for (Actor* actor : own) {
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) fpevents::IgniteFireObjectAfresh(*fire, *this);
  }
  place = eng::Vec4{chosen->mPosition.x, chosen->mPosition.y, chosen->mPosition.z, 1.0f};
  // Resolved once for this start; a material the scene no longer has is simply left out.
  std::vector<const Material*> materials;
  for (const BLString& name : mForestMaterials) {
    if (const Material* material = scene->FindMaterial(name.GetText())) materials.push_back(material);
  }
  // The grid's answer copied out, since igniting asks the grid again.
  std::vector<Actor*> around;
  if (scene->mGrid.FindObjects(place.x, place.y, place.z, mBurnRange, AK_OBJECT)) around = scene->mGrid.GetResults();
  for (Actor* actor : around) {
    auto* tree = dynamic_cast<EGenericObject*>(actor);
    if (tree == nullptr) continue;
    // Copied for the same reason as the chosen tree's list: igniting may change it while the loop
    // runs.
    const std::vector<Actor*> fires = tree->mFireObjects;
    for (Actor* fireActor : fires) {
      auto* fire = dynamic_cast<EFireObject*>(fireActor);
      // An object within range may own fires of other materials; those stay unlit, so the fire
      // spreads through the forest only.
      if (fire == nullptr || std::find(materials.begin(), materials.end(), fire->mMaterial) == materials.end()) continue;
      fire->Activate();
      fire->Ignite();
      // The tag ties the fire to this event, whose burning objects Update counts by that number.
      fire->mEventId = mEventId;
    }
  }
  for (EPerson* source : hidden) {
    EPerson* person = CopyOfTemplate(*source);
    if (person == nullptr) continue;
    person->Show();
    // The template is still hidden, so its place has to come from PlacedPosition and not from
    // mPosition.
    fpevents::PlaceLikePlaceholder(*person, *source, PlacedPosition(*source), source->mRotation);
    person->mEventType = mEventId;
    person->Injure(IR_UNKNOWN, false, mEventId);
  }
  MarkActive();
  return 2;
}

bool EFPForestFireMP::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    // Kept in world units although the parameter is in meters, so it can go to the grid search as
    // it is.
    mBurnRange = fpevents::MetersToUnits(kDefaultBurnRangeMeters);
    mNumPersonsInjuredOnStart = 2;
    mMapType = -1;
  }
  const bool persons = ReadIntParameter(element, "NumPersonsInjuredOnStart", mNumPersonsInjuredOnStart);
  float meters = 0.0f;
  const bool range = ReadFloatParameter(element, "BurnRange", meters);
  // Converted only when the key was found. Otherwise meters is still 0, and storing it would wipe
  // out the range set by the reset or an earlier load.
  if (range) mBurnRange = fpevents::MetersToUnits(meters);
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  if (mapType && mMapType == 2) mSupervisorStart = u"ID_SUPERV_EVENT_111";
  // True only when the base and all three keys were found; values that were found stay applied
  // even when the answer is false.
  return base && persons && range && mapType;
}

int32_t EFPForestFireMP::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreForestFireMP, 1); }

// Nothing is judged on the fire side while something still burns. Once it is out, an unsuccessful
// fire loses the event at once, whereas a successful one waits until no injured person is left. A
// death loses it at any time, even during the fire.
void EFPForestFireMP::Update() {
  EFreeplay* controller = EFreeplay::Running();
  if (!mActive || controller == nullptr) return;
  const int32_t number = mEventId;
  if (controller->CountBurningObjects(number) == 0) {
    if (!controller->IsFireEventSuccessful(number)) {
      Finish(false, true);
    } else if (controller->CountInjuredPersons(number) == 0) {
      Finish(true, true);
    }
  }
  // mActive is asked again because a Finish above may have ended the event already, and it should
  // not be finished twice.
  if (mActive && controller->CountDeadPersons(number) > 0) Finish(false, true);
}

// =============================================================================================
// Avalanche

EFPAvalancheMP::EFPAvalancheMP() : EFreeplayEvent("EFPAvalancheMP") { mTextId = u"ID_MP_EVENT_AVALANCHE"; }

// Writes the three counters, then one record per avalanche keyed by its number, then the numbers
// that were set off. The inner order of persons, buried, particles and objects has to match
// SerializeFrom.
bool EFPAvalancheMP::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!OwnRecord(archive)) return true;
  archive.WriteInt32(mCurrentAvalanche);
  archive.WriteInt32(mAvalancheCount);
  archive.WriteInt32(mNumOfAvalanches);
  archive.WriteInt32(static_cast<int32_t>(mAvalanches.size()));
  for (const auto& [number, avalanche] : mAvalanches) {
    archive.WriteInt32(number);
    archive.WriteInt32(avalanche.virtualZoneId);
    archive.WriteInt32(avalanche.blockZoneId);
    archive.WriteString(avalanche.blockTerrainClass);
    for (const std::vector<int32_t>* ids : {&avalanche.persons, &avalanche.buried, &avalanche.particles, &avalanche.objects})
      fpevents::WriteIdList(archive, *ids);
  }
  fpevents::WriteIdList(archive, mTriggeredAvalanches);
  return !archive.HasFailed();
}

// Like the forest fire, it fills locals and commits at the end, so a failure halfway leaves no mix
// of old and new avalanches.
bool EFPAvalancheMP::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!OwnRecord(archive)) return true;
  int32_t current = -1, count = 0, perRun = 1, records = 0;
  archive.ReadInt32(current);
  archive.ReadInt32(count);
  archive.ReadInt32(perRun);
  if (!ReadCount(archive, records, kMaxAvalanches)) return false;
  std::map<int32_t, Avalanche> avalanches;
  for (int32_t k = 0; k < records; ++k) {
    int32_t number = -1;
    Avalanche avalanche;
    archive.ReadInt32(number);
    archive.ReadInt32(avalanche.virtualZoneId);
    archive.ReadInt32(avalanche.blockZoneId);
    archive.ReadString(avalanche.blockTerrainClass);
    // A number that occurs twice is refused, as emplace would silently drop the second record. An
    // overlong class name is refused as well.
    if (archive.HasFailed() || avalanche.blockTerrainClass.GetLength() > kMaxClassName ||
        avalanches.count(number) != 0) {
      archive.SetFailed();
      return false;
    }
    for (std::vector<int32_t>* ids : {&avalanche.persons, &avalanche.buried, &avalanche.particles, &avalanche.objects}) {
      if (!fpevents::ReadIdList(archive, *ids)) return false;
    }
    avalanches.emplace(number, std::move(avalanche));
  }
  std::vector<int32_t> triggered;
  if (!fpevents::ReadIdList(archive, triggered)) return false;
  mCurrentAvalanche = current;
  mAvalancheCount = count;
  mNumOfAvalanches = perRun;
  mAvalanches = std::move(avalanches);
  mTriggeredAvalanches = std::move(triggered);
  return true;
}

// The order of the passes matters: the zones come first because objects and persons are assigned
// to an avalanche by the zone they stand in.
void EFPAvalancheMP::Init() {
  EFreeplayEvent::Init();
  mAvalanches.clear();
  mTriggeredAvalanches.clear();
  mCurrentAvalanche = -1;
  EScene* scene = EScene::Get();
  if (scene == nullptr) {
    mAvalancheCount = 0;
    return;
  }
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    auto* zone = dynamic_cast<VirtualObject*>(node->mValue);
    int32_t number = 0;
    if (zone == nullptr) continue;
    // The number joins the two zones: "aval_virtual3" and "aval_block3" both land in record 3,
    // whichever comes first, since the index operator creates a record that is not there yet.
    if (NameNumber(*zone, "aval_virtual", number)) {
      mAvalanches[number].virtualZoneId = zone->GetId();
    } else if (NameNumber(*zone, "aval_block", number)) {
      Avalanche& avalanche = mAvalanches[number];
      avalanche.blockZoneId = zone->GetId();
      // Remembered before the next call overwrites it; in the other order the zone's original
      // class would be lost and SetOff could not close the passage again.
      avalanche.blockTerrainClass = zone->GetTerrainClass().GetName();
      // The passage stays open until its avalanche comes down.
      SetZoneClass(*zone, BLString(kFreelyAccessible));
    }
  }
  // Counts different numbers, not zones, so a pair sharing one number counts once.
  mAvalancheCount = static_cast<int32_t>(mAvalanches.size());
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object->GetKind() == AK_PERSON || !NameHasPrefix(*object, "aval")) continue;
    const Prototype* prototype = object->GetPrototype();
    if (NameIs(*object, "aval_particle") && prototype != nullptr && prototype->mIsParticle) {
      // These names carry no number, so the position decides which avalanche the effect belongs
      // to. One outside the zones is left visible and unused.
      const int32_t number = FindAvalancheOfObject(*object);
      if (number < 0) continue;
      mAvalanches[number].particles.push_back(object->GetId());
      object->StopEffects();
      object->Hide();
    } else if (NameIs(*object, "aval_obj")) {
      const int32_t number = FindAvalancheOfObject(*object);
      if (number < 0) continue;
      mAvalanches[number].objects.push_back(object->GetId());
      object->Hide();
    }
  }
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EGenericObject*>(node->mValue);
    // The full name has to be "aval"; such persons are the templates from which SetOff draws its
    // victims.
    if (person == nullptr || !NameIs(*person, "aval")) continue;
    const int32_t number = FindAvalancheOfObject(*person);
    if (number < 0) continue;
    mAvalanches[number].persons.push_back(person->GetId());
    person->SetFlag(OF_HIDDEN);
    person->Hide();
  }
}

// Tests the position against the outline of each virtual zone on x and y, ignoring height. The map
// is ordered by number, so where zones overlap the lowest number wins. Needs the zones already
// collected; -1 means that no avalanche was found.
int32_t EFPAvalancheMP::FindAvalancheOfObject(const EGenericObject& object) const {
  const eng::Vec3 at = PlacedPosition(object);
  for (const auto& [number, avalanche] : mAvalanches) {
    const VirtualObject* zone = FindZone(avalanche.virtualZoneId);
    if (zone == nullptr) return -1;
    const Polygon* polygon = zone->GetPolygon();
    if (polygon != nullptr && polygon->Contains(at.x, at.y)) return number;
  }
  return -1;
}

bool EFPAvalancheMP::IsAvalancheAreaVisible(int32_t zoneId) { return EFPHydrantDamaged::IsZoneInView(zoneId); }

// Both zones and each recorded object, effect and template must still exist. Objects and effects
// may be absent from the start, but at least one person is required, since an avalanche that
// buries nobody would have no victims for Update to follow.
bool EFPAvalancheMP::IsComplete(const Avalanche& avalanche) const {
  EScene* scene = EScene::Get();
  if (scene == nullptr || FindZone(avalanche.virtualZoneId) == nullptr || FindZone(avalanche.blockZoneId) == nullptr)
    return false;
  for (const std::vector<int32_t>* ids : {&avalanche.objects, &avalanche.particles}) {
    for (int32_t id : *ids) {
      if (scene->FindGenericObject(id) == nullptr) return false;
    }
  }
  if (avalanche.persons.empty()) return false;
  for (int32_t id : avalanche.persons) {
    if (fpevents::FindPersonById(id) == nullptr) return false;
  }
  return true;
}

int32_t EFPAvalancheMP::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EScene* scene = EScene::Get();
  // The controller books no start over budget: nothing may change then.
  if (overBudget) return 0;
  if (mAvalanches.empty() || scene == nullptr) return 0;
  std::vector<int32_t> candidates;
  for (const auto& [number, avalanche] : mAvalanches) {
    VirtualObject* zone = FindZone(avalanche.virtualZoneId);
    // An avalanche whose area is in view is left out, so snow and victims do not appear before the
    // player's eyes.
    if (zone == nullptr || IsAvalancheAreaVisible(avalanche.virtualZoneId)) continue;
    bool tagged = false;
    for (int32_t id : ZoneActors(*zone, AK_OBJECT | AK_VEHICLE | AK_PERSON)) {
      const EGenericObject* inside = scene->FindGenericObject(id);
      // An actor inside that already carries an event tag belongs to an event; setting off the
      // avalanche would remove it, so the zone is passed over.
      tagged = tagged || (inside != nullptr && inside->mEventType >= 0);
    }
    if (!tagged) candidates.push_back(number);
  }
  // -1 asks for all avalanches of the map. With fewer candidates than wanted the start is refused,
  // not reduced: for -1 on a map with three, one visible zone is enough to stop it.
  const int32_t wanted = mNumOfAvalanches == -1 ? mAvalancheCount : mNumOfAvalanches;
  if (wanted < 1 || static_cast<int32_t>(candidates.size()) < wanted) return 0;
  // Keeps the front of the list, which is in ascending order: from candidates 2, 5 and 7 with two
  // wanted, 2 and 5 come down.
  candidates.resize(static_cast<size_t>(wanted));
  // Every avalanche of the run is checked before the first comes down: one whose zone or
  // templates are gone stops the run with nothing changed.
  for (int32_t number : candidates) {
    if (!IsComplete(mAvalanches[number])) return 0;
  }
  if (mNumOfAvalanches == -1) mNumOfAvalanches = mAvalancheCount;
  // SetOff tags the buried persons with this number, so it has to be known before the loop below.
  if (mEventId < 0) {
    if (EFreeplay* controller = EFreeplay::Running()) mEventId = controller->TakeEventNumber();
  }
  for (int32_t number : candidates) {
    mCurrentAvalanche = number;
    SetOff(number, mAvalanches[number]);
    mTriggeredAvalanches.push_back(number);
  }
  // mCurrentAvalanche is now the last one set off, so a run of several reports the centre of that
  // one as its place.
  const VirtualObject* zone = FindZone(mAvalanches[mCurrentAvalanche].virtualZoneId);
  place = zone != nullptr ? zone->GetCenter() : eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  place.w = 1.0f;
  // Sound and camera shake come once per run, however many avalanches it has.
  Game::PlaySample2D(kSound);
  if (EFreeplay* controller = EFreeplay::Running()) {
    if (GameCamera* camera = controller->GetCameraController()) camera->Shake(kShakeSeconds, kShakeStrength, false);
  }
  MarkActive();
  return 2;
}

void EFPAvalancheMP::SetOff(int32_t number, Avalanche& avalanche) {
  (void)number;
  EScene* scene = EScene::Get();
  // The zone is swept before the victims are entered, so the sweep cannot catch them.
  if (VirtualObject* zone = FindZone(avalanche.virtualZoneId)) {
    for (int32_t id : ZoneActors(*zone, AK_VEHICLE | AK_PERSON)) {
      if (Actor* inside = scene->FindGenericObject(id)) scene->RemoveActor(inside);
    }
  }
  for (int32_t id : avalanche.objects) {
    if (EGenericObject* snow = scene->FindGenericObject(id)) snow->Show();
  }
  // Distinct templates drawn at random; a record with fewer than four buries all it has.
  std::vector<int32_t> pool = avalanche.persons;
  const size_t take = std::min(kBuriedPerAvalanche, pool.size());
  avalanche.buried.clear();
  for (size_t k = 0; k < take; ++k) {
    // Drawing from a pool that shrinks keeps a template from being buried twice. With six
    // templates the index is taken modulo 6, 5, 4 and 3; with two, both are used.
    const size_t index = static_cast<size_t>(BLRand15()) % pool.size();
    const int32_t templateId = pool[index];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    EPerson* source = fpevents::FindPersonById(templateId);
    EPerson* person = source != nullptr ? CopyOfTemplate(*source) : nullptr;
    if (person == nullptr) continue;
    // CopyOfTemplate brings only the prototype, so the life and placement set for this template on
    // the map are carried over by hand.
    person->mLife = source->mLife;
    person->mPlacement = source->mPlacement;
    fpevents::PlaceLikePlaceholder(*person, *source, PlacedPosition(*source), source->mRotation);
    person->SetBleeding(false);
    person->Injure(IR_ENERGY, false, mEventId);
    person->mEventType = mEventId;
    // Set after the injury so that the template's own drain has the last word; a template with 0
    // leaves the copy's drain alone.
    if (source->mInjuredLifeDrain > 0.0f) person->mInjuredLifeDrain = source->mInjuredLifeDrain;
    person->SetFlags(source->GetFlags() | OF_HIDDEN);
    // Remembered so that FinishAndRelease can find those who died.
    avalanche.buried.push_back(person->GetId());
  }
  for (int32_t id : avalanche.particles) {
    if (EGenericObject* effect = scene->FindGenericObject(id)) {
      effect->Show();
      effect->StartEffects();
    }
  }
  // Puts back the class saved by Init, which closes the passage that was open until now.
  if (VirtualObject* block = FindZone(avalanche.blockZoneId)) SetZoneClass(*block, avalanche.blockTerrainClass);
}

bool EFPAvalancheMP::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) mNumOfAvalanches = 1;
  // Without the key the count stays as it was: 1 after a reset, otherwise the value of an earlier
  // load or run.
  const bool count = ReadIntParameter(element, "NumOfAvalanches", mNumOfAvalanches);
  return base && count;
}

int32_t EFPAvalancheMP::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreAvalancheMP, 1); }

// With no injured person left the run is solved. The return is needed because FinishAndRelease has
// then closed the run, and the check for deaths must not close it a second time.
void EFPAvalancheMP::Update() {
  EFreeplay* controller = EFreeplay::Running();
  if (!mActive || controller == nullptr) return;
  const int32_t number = mEventId;
  if (controller->CountInjuredPersons(number) == 0) {
    FinishAndRelease(true);
    return;
  }
  if (controller->CountDeadPersons(number) > 0) FinishAndRelease(false);
}

// Closes the run and hands the controller markers for what it left in the scene: the snow, the
// blocked passage and, after a loss, the dead. The avalanche records themselves stay, so their
// numbers can be used again.
void EFPAvalancheMP::FinishAndRelease(bool success) {
  Finish(success, true);
  EFreeplay* controller = EFreeplay::Running();
  EScene* scene = EScene::Get();
  for (int32_t number : mTriggeredAvalanches) {
    auto found = mAvalanches.find(number);
    // Looked up with find, since the index operator would add an empty avalanche for an unknown
    // number.
    if (found == mAvalanches.end()) continue;
    Avalanche& avalanche = found->second;
    if (controller != nullptr && scene != nullptr) {
      for (int32_t id : avalanche.objects) {
        if (const EGenericObject* snow = scene->FindGenericObject(id))
          controller->AddDestructionMarker(new EDestructionMarkerHideObject(*snow));
      }
      if (const VirtualObject* block = FindZone(avalanche.blockZoneId))
        controller->AddDestructionMarker(new EDestructionMarkerFreeArea(*block));
      // Only a lost run marks bodies, and only buried persons in injury state 3; those who have
      // gone from the scene are skipped.
      if (!success) {
        for (int32_t id : avalanche.buried) {
          const EPerson* person = fpevents::FindPersonById(id);
          if (person != nullptr && person->GetInjuryState() == 3)
            controller->AddDestructionMarker(new EDestructionMarkerKilledPerson(*person));
        }
      }
    }
    avalanche.buried.clear();
  }
  // Cleared after the loop that walks it; left filled, a later run would mark these avalanches
  // again.
  mTriggeredAvalanches.clear();
  mCurrentAvalanche = -1;
}
