/*
 * Builds and judges the storm's freeplay events: persons hurt under debris, houses set alight,
 * trees fallen on persons or cars, and a helicopter that may crash. A Trigger takes one event
 * number, stamps it on what it hurts or wrecks, and an active event's Update asks the controller
 * for counts under that number to end the run won or lost. Fallen trees and the crash also leave
 * an observer behind; the crash event is activated only when its observer reaches the impact.
 * Objects are kept as identifiers and looked up on use, since they can vanish between ticks.
 * Saving and loading must keep the same field order and the same version test.
 */
#include "game/freeplay/events/storm_events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action.h"
#include "game/actions/chopper_crash.h"
#include "game/actors/path.h"
#include "game/freeplay/destruction_marker_types.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/freeplay/freeplay_parameters.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// A storm record holds at most this many sites or debris identifiers.
constexpr uint32_t kStormMaxRecordItems = 65536;
// Bit 31 of the object flags: the person lies under something and is no free passer-by.
constexpr uint32_t kStormTrappedFlag = OF_BLOCKED;
// A burn state of 4: the object burnt down.
constexpr int32_t kStormBurntDown = 4;

// Older archives hold just the base record. Writer and reader both ask this after the base part,
// so that neither handles fields the other left out.
bool StormHasOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

eng::Vec4 StormPlace(const EGenericObject& object) {
  return eng::Vec4{object.mPosition.x, object.mPosition.y, object.mPosition.z, 1.0f};
}

// Where the object stands or, hidden (parked off the map), where it will show.
eng::Vec3 StormSpot(const EGenericObject& object) {
  // The crash observer measures its approach to a cockpit copy that is hidden until the impact, so
  // mPosition alone would not give the crash site.
  if (!object.IsHidden()) return object.mPosition;
  return eng::Vec3{object.mHiddenPosition.x, object.mHiddenPosition.y, object.mHiddenPosition.z};
}

// The length test comes first so the loop never runs past the end of a shorter text. A text equal
// to the prefix matches, and so does "CATree5" for "catree".
bool StormStartsWithNoCase(const BLString& text, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (static_cast<size_t>(text.GetLength()) < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (BLAnsiToLower(text.GetText()[i]) != BLAnsiToLower(prefix[i])) return false;
  }
  return true;
}

// Without a weather manager or a current state the answer is false for any name. Callers therefore
// see "no storm" as well as "no snowstorm" in that case.
bool StormWeatherIs(const char16_t* state) {
  const EWeatherManager* weather = EWeatherManager::Get();
  if (weather == nullptr || weather->GetCurrentState() == nullptr) return false;
  const BLWString name = weather->GetCurrentStateName();
  return BLWideCompareNoCase(name.GetText(), state) == 0;
}

// A negative identifier means "no object" here and gives null without asking the scene, so unset
// site fields and the car number -1 can be passed in directly.
EGenericObject* StormFind(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
}

// A count of a record, refused when negative, beyond the bound or beyond the bytes left.
bool StormReadCount(BLArchive& archive, int32_t itemBytes, uint32_t& count) {
  // The caller sizes a vector from this count, so it is checked before anything is allocated. With
  // itemBytes 20 and 90 bytes left, a count of 4 (80 bytes) passes and 5 (100 bytes) is refused.
  // The product is formed in 64 bits so it cannot wrap.
  int32_t read = 0;
  archive.ReadInt32(read);
  if (archive.HasFailed()) return false;
  if (read < 0 || static_cast<uint32_t>(read) > kStormMaxRecordItems ||
      static_cast<int64_t>(read) * itemBytes > archive.GetBytesLeft()) {
    // Marking the archive as failed lets the caller's later HasFailed checks see a refused count
    // just like a short read.
    archive.SetFailed();
    return false;
  }
  count = static_cast<uint32_t>(read);
  return true;
}

// The end of a run: every object of the list that still exists goes to a destruction marker; a
// vehicle (with `wrecksAsVehicles`) gets its towing, recovery and cooling flags back and a wreck
// marker, anything else a delete marker.
void StormMarkLeftovers(const std::vector<int32_t>& ids, bool wrecksAsVehicles) {
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  for (int32_t id : ids) {
    // Objects already removed during the run are simply passed over; the list is not changed here.
    EGenericObject* object = StormFind(id);
    if (object == nullptr) continue;
    if (wrecksAsVehicles && dynamic_cast<EVehicle*>(object) != nullptr) {
      // FellTree takes these three flags from a crashed car. They are given back here because the
      // run can end, for instance by a death, before the tree observer has freed the car.
      object->SetFlag(OF_COOLABLE | OF_TRANSPORTABLE | OF_RECOVERABLE);
      controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*object, true));
    } else {
      controller->AddDestructionMarker(new EDestructionMarkerDeleteObject(*object));
    }
  }
}

// Makes an observer with default fields for a load; its SerializeFrom then fills in the saved
// ones.
EFreeplayObserver* StormMakeTreeObserver() { return new EFPObserverTumbledTree(); }
EFreeplayObserver* StormMakeChopperObserver() { return new EFPObserverChopperCrash(); }

}  // namespace

// Storm casualties

EFPStormCasualtyKind::EFPStormCasualtyKind(const char* typeName, bool disaster)
    : EFreeplayEvent(typeName), mDisaster(disaster) {}

// The two house counts are in the record only when mDisaster is set. That flag comes from the
// constructor and is not saved, so the layout depends on the kind, and SerializeFrom must branch
// in the same way.
bool EFPStormCasualtyKind::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!StormHasOwnRecord(archive)) return true;
  archive.WriteInt32(mMinCountInjured);
  archive.WriteInt32(mMaxCountInjured);
  if (mDisaster) {
    archive.WriteInt32(mMinCountBurningHouses);
    archive.WriteInt32(mMaxCountBurningHouses);
  }
  fpevents::WriteIdList(archive, mEventObjectIds);
  return !archive.HasFailed();
}

bool EFPStormCasualtyKind::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!StormHasOwnRecord(archive)) return true;
  // Everything is read into locals and taken over only after the last read has succeeded, so a
  // broken record leaves this class's own fields as they were. The base part may already have
  // changed by then.
  int32_t minInjured = 0, maxInjured = 0, minHouses = 0, maxHouses = 0;
  archive.ReadInt32(minInjured);
  archive.ReadInt32(maxInjured);
  if (mDisaster) {
    archive.ReadInt32(minHouses);
    archive.ReadInt32(maxHouses);
  }
  std::vector<int32_t> ids;
  if (archive.HasFailed() || !fpevents::ReadIdList(archive, ids)) return false;
  mMinCountInjured = minInjured;
  mMaxCountInjured = maxInjured;
  if (mDisaster) {
    mMinCountBurningHouses = minHouses;
    mMaxCountBurningHouses = maxHouses;
  }
  mEventObjectIds = std::move(ids);
  return true;
}

// On a reset the defaults are set before the keys are read. Each read stores its result in a bool
// and the bools are joined at the end, so a failed key does not keep the later ones from being
// read.
bool EFPStormCasualtyKind::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMinCountInjured = 4;
    mMaxCountInjured = 6;
  }
  const bool minInjured = ReadIntParameter(element, "MinCountInjured", mMinCountInjured);
  const bool maxInjured = ReadIntParameter(element, "MaxCountInjured", mMaxCountInjured);
  fpevents::CheckRange(mTypeName, "MinCountInjured", "MaxCountInjured", static_cast<float>(mMinCountInjured),
                       static_cast<float>(mMaxCountInjured));
  // The debris list grows with every load (a reload adds its entries again); a name that would
  // leave its device is refused.
  for (const BLXmlElement* part = element.FirstChildElement("debrisPart"); part != nullptr;
       part = part->NextSiblingElement("debrisPart")) {
    const char16_t* file = part->Attribute("prototype");
    // An entry without a file name is skipped silently, while a refused path is reported on the
    // console. Neither makes the load return false.
    if (file == nullptr || *file == 0) continue;
    if (!BLUrlStaysInDevice(file)) {
      BLConsolePrintf("?%s: debrisPart '%s' refused", BLWString(mTypeName).ToNarrow().GetText(),
                      BLWString(file).ToNarrow().GetText());
      continue;
    }
    mDebrisPrototypes.emplace_back(file);
  }
  return common && minInjured && maxInjured;
}

// Collects the persons who may be hurt now. The pointers are meant for immediate use:
// InjureUnderDebris runs the scan afresh for each victim, because hurting one changes who
// qualifies.
std::vector<EPerson*> EFPStormCasualtyKind::FindCandidates() const {
  std::vector<EPerson*> found;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return found;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EPerson*>(node->mValue);
    if (person == nullptr || person->GetInjuryState() >= 1 || person->IsDiver()) continue;
    const int role = person->GetRoleType();
    if (role == PRT_ANIMAL || role == PRT_DROWNING) continue;
    // Persons inside a container, a vehicle or an open house, or hidden ones, cannot have debris
    // laid on them where they stand.
    if (person->IsInContainer() || person->GetVehicleId() != -1 || person->IsHidden()) continue;
    if (person->GetOpenHouse() != nullptr) continue;
    // A linked person is passed over by the plain after-storm kind but accepted by the disaster.
    if (!mDisaster && person->IsLinked()) continue;
    const BLWString& name = person->GetWideName();
    // Only persons without a name, or called "Unnamed", qualify, since the chosen one gets a new
    // name that would overwrite the old. That new name also fails this test, so nobody is drawn
    // twice.
    if (!name.IsEmpty() && BLWideCompareNoCase(name.GetText(), u"Unnamed") != 0) continue;
    if (!IsValidPosition(StormPlace(*person), false)) continue;
    found.push_back(person);
  }
  return found;
}

// Hurts one random candidate and lays a debris piece over them. Null means that nobody could be
// hurt; a person returned may still lie there without debris.
EPerson* EFPStormCasualtyKind::InjureUnderDebris() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr || controller == nullptr) return nullptr;
  EPerson* chosen = nullptr;
  // Draws evenly in one pass: the n-th candidate replaces the choice with a chance of 1 in n. With
  // three candidates the first is taken, survives the second with 1/2 and the third with 2/3,
  // which makes 1/3, the same as for the others.
  int32_t seen = 0;
  for (EPerson* person : FindCandidates()) {
    ++seen;
    if (BLRand15() % seen == 0) chosen = person;
  }
  if (chosen == nullptr) return nullptr;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  char name[64];
  // The name joins event number and person identifier, so it differs from one victim to the next.
  // It has to be set before the debris is made, because the debris is linked to the person by this
  // name.
  std::snprintf(name, sizeof name, kPersonNamePattern, static_cast<int>(mEventId), static_cast<int>(chosen->GetId()));
  chosen->SetName(BLString(name).ToWide());
  chosen->Injure(0, true, -1);
  // Update asks for the dead and injured by event number, so a victim without it would not count
  // for the run.
  chosen->mEventType = mEventId;
  chosen->SetFlag(kStormTrappedFlag);
  // Without a debris list the person lies there without debris.
  if (mDebrisPrototypes.empty()) return chosen;
  // The draw goes by list position, so a file listed twice among three entries comes up in about
  // two of three draws.
  const BLWString& file = mDebrisPrototypes[static_cast<size_t>(BLRand15()) % mDebrisPrototypes.size()];
  PrototypeManager* prototypes = PrototypeManager::Get();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(file) : nullptr;
  // The person is already hurt at this point and stays a casualty of the run. The Trigger methods
  // call DebrisLoads beforehand to avoid coming here.
  if (prototype == nullptr) return chosen;
  // Whole degrees from 0 to 359, turned into radians below; 90 becomes about 1.571.
  const float degrees = static_cast<float>(BLRand15() % 360);
  auto* debris = new EObject(prototype);
  scene->AddActor(debris, false);
  debris->SetPlacement(prototype->mPlacement);
  // The piece is placed kDebrisHeight above the person's own position, not on the ground beside
  // them.
  debris->SetPositionVector(eng::Vec3{chosen->mPosition.x, chosen->mPosition.y, chosen->mPosition.z + kDebrisHeight});
  debris->SetRotation(eng::RotationZ(degrees * 3.14159265358979f / 180.0f));
  debris->mLinkName = chosen->GetWideName();
  debris->mLinkEnabled = true;
  debris->SetFlag(OF_PULLABLE);
  // From here the event knows the piece by its identifier alone; Update uses the list to clear it
  // away at the end.
  mEventObjectIds.push_back(debris->GetId());
  return chosen;
}

// Checks the whole list, since any entry may be drawn later: a single file that does not load
// refuses the run. An empty list passes, which fits InjureUnderDebris, where persons are then hurt
// without debris.
bool EFPStormCasualtyKind::DebrisLoads() const {
  PrototypeManager* prototypes = PrototypeManager::Get();
  for (const BLWString& file : mDebrisPrototypes) {
    if (prototypes == nullptr || prototypes->GetPrototype(file) == nullptr) return false;
  }
  return true;
}

// A single death loses the run at once, even with injured persons left. Otherwise the run stays
// open while anyone is injured and, for the disaster, while anything of it burns. The early
// returns also skip the clean-up, so debris is handed to markers only when the run ends.
void EFPStormCasualtyKind::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) == 0) {
    if (controller->CountInjuredPersons(mEventId) > 0) return;
    if (mDisaster && controller->CountBurningObjects(mEventId) > 0) return;
    Finish(true, true);
  } else {
    Finish(false, true);
  }
  StormMarkLeftovers(mEventObjectIds, false);
}

EFPInjuredPersonAfterStorm::EFPInjuredPersonAfterStorm() : EFPStormCasualtyKind("EFPInjuredPersonAfterStorm", false) {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_INJUREDPERSONAFTERSTORM");
}

// The frequency is 0 in any weather state but "storm", and also when there is no weather manager.
float EFPInjuredPersonAfterStorm::GetAverageFrequency() const {
  return StormWeatherIs(u"storm") ? mAverageFrequency : 0.0f;
}

int32_t EFPInjuredPersonAfterStorm::GetPoints() const {
  return fpevents::ScoreSetting(fpparams::kScoreInjuredPersonAfterStorm);
}

int32_t EFPInjuredPersonAfterStorm::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || controller == nullptr) return 0;
  // The amount is drawn before the candidates are counted, so the same scene can refuse a draw of
  // 6 and accept one of 4.
  const int32_t count = fpevents::DrawInRange(mMinCountInjured, mMaxCountInjured, true);
  // Everybody the run needs is found first: a run that cannot hurt them all hurts nobody.
  if (count <= 0 || static_cast<int32_t>(FindCandidates().size()) < count || !DebrisLoads()) return 0;
  // The number is taken after the checks, so a refused start does not use one up. A number the
  // event already has is kept.
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  for (int32_t i = 0; i < count; ++i) {
    EPerson* person = InjureUnderDebris();
    if (person == nullptr) break;
    // Overwritten for each victim, so the event's place ends up at the last person hurt.
    place = StormPlace(*person);
  }
  return 2;
}

EFPStormDisaster::EFPStormDisaster() : EFPStormCasualtyKind("EFPStormDisaster", true) {
  mTextId = BLWString(u"ID_MP_EVENT_STORM_DISASTER");
}

int32_t EFPStormDisaster::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreStormDisaster); }

bool EFPStormDisaster::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool casualties = EFPStormCasualtyKind::LoadParameters(element, reset);
  // With both counts at 0 the span in Trigger is 1 and the draw gives 0, so no house burns unless
  // the parameters ask for it.
  if (reset) {
    mMinCountBurningHouses = 0;
    mMaxCountBurningHouses = 0;
  }
  const bool minHouses = ReadIntParameter(element, "minCountBurningHouses", mMinCountBurningHouses);
  const bool maxHouses = ReadIntParameter(element, "maxCountBurningHouses", mMaxCountBurningHouses);
  fpevents::CheckRange(mTypeName, "minCountBurningHouses", "maxCountBurningHouses",
                       static_cast<float>(mMinCountBurningHouses), static_cast<float>(mMaxCountBurningHouses));
  return casualties && minHouses && maxHouses;
}

// Sets one random house on fire for this run. False means that no house or no usable fire object
// was found; Trigger then stops lighting houses.
bool EFPStormDisaster::IgniteHouse() {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr || controller == nullptr) return false;
  // One call in five looks among the open houses, the others among the plain ones. If the drawn
  // group has no suitable house, the other group is not tried.
  const bool openHouses = BLRand15() % 5 == 0;
  Actor* chosen = fpevents::ChooseInRegistry(openHouses ? scene->mOpenHouses : scene->mHouses, [&](Actor& actor) {
    auto* house = dynamic_cast<EGenericObject*>(&actor);
    // Houses that burn already or have burnt down are left out. This also keeps the next call of
    // the same run from choosing a house that is now alight.
    if (house == nullptr || house->IsBurning() || house->mObjectState == kStormBurntDown) return false;
    if (!IsValidPosition(StormPlace(*house), openHouses)) return false;
    if (openHouses) {
      const auto* open = dynamic_cast<const EOpenHouse*>(house);
      // An open house needs an entrance at ground level to be chosen.
      if (open == nullptr || !open->HasGroundEntrance()) return false;
    }
    return true;
  });
  // The filter above accepts nothing but EGenericObject actors, so this cast holds for any choice,
  // and null stays null.
  auto* house = static_cast<EGenericObject*>(chosen);
  if (house == nullptr) return false;
  EFireObject* fire = nullptr;
  int32_t seen = 0;
  // Picks evenly among the house's active fire objects that are not marked mInHouse, by the same
  // one-pass draw as for persons.
  for (Actor* actor : house->mFireObjects) {
    auto* candidate = dynamic_cast<EFireObject*>(actor);
    if (candidate == nullptr || !candidate->mActive || candidate->mInHouse) continue;
    ++seen;
    if (BLRand15() % seen == 0) fire = candidate;
  }
  if (fire == nullptr) return false;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  fire->Ignite();
  // The fire starts at a fifth of what its material can reach: a mMaxTemp of 500 gives 100.
  // Without a material the temperature is left as Ignite set it.
  if (fire->mMaterial != nullptr) fire->mTemperature = 0.2f * fire->mMaterial->mMaxTemp;
  // The number goes on the fire object, not on the house; Update waits for the burning objects
  // counted under it.
  fire->mEventId = mEventId;
  return true;
}

int32_t EFPStormDisaster::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || controller == nullptr) return 0;
  // Both numbers are drawn before the scene is looked at, so a start refused below has still used
  // two random values.
  const int32_t r1 = BLRand15();
  const int32_t r2 = BLRand15();
  // For 4 to 6 the span is 3, and r1 % 3 adds 0, 1 or 2 to the 4. If the maximum is below the
  // minimum the span is 0 or negative; the remainder is then skipped and the minimum is used.
  const int32_t injuredSpan = mMaxCountInjured - mMinCountInjured + 1;
  const int32_t housesSpan = mMaxCountBurningHouses - mMinCountBurningHouses + 1;
  const int32_t injured = mMinCountInjured + (injuredSpan > 0 ? r1 % injuredSpan : 0);
  const int32_t houses = mMinCountBurningHouses + (housesSpan > 0 ? r2 % housesSpan : 0);
  // Nobody to hurt, or debris that cannot be laid: nothing starts.
  if (FindCandidates().empty() || !DebrisLoads()) return 0;
  // Unlike the plain after-storm kind, one candidate is enough here: the loop below stops when
  // nobody is left, and the run goes on with fewer victims than drawn.
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  // The list may already hold identifiers from before this call; the old size marks where this
  // run's debris begins.
  const size_t before = mEventObjectIds.size();
  eng::Vec4 personPlace = place;
  bool hurt = false;
  for (int32_t i = 0; i < injured; ++i) {
    EPerson* person = InjureUnderDebris();
    if (person == nullptr) break;
    personPlace = StormPlace(*person);
    hurt = true;
  }
  // Also reached when the drawn count is 0 or less. Houses are lit only after somebody has been
  // hurt, so a refused start leaves no fire behind.
  if (!hurt) return 0;
  for (int32_t i = 0; i < houses; ++i) {
    if (!IgniteHouse()) break;
  }
  // The place: a debris piece of this run, else the last person hurt.
  place = personPlace;
  if (mEventObjectIds.size() > before) {
    // With 3 older entries and 7 in all, the index is 3 plus 0 to 3, which can only hit one of the
    // four new pieces.
    const size_t index = before + static_cast<size_t>(BLRand15()) % (mEventObjectIds.size() - before);
    if (const EGenericObject* debris = StormFind(mEventObjectIds[index])) place = StormPlace(*debris);
  }
  MarkActive();
  return 2;
}

// Tumbled trees

EFPTumbledTree::EFPTumbledTree() : EFreeplayEvent("EFPTumbledTree") {
  mTextId = BLWString(u"ID_FREEPLAY_EVENT_TUMBLEDTREE");
}

int32_t EFPTumbledTree::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreTumbledTree); }

// A site is saved as its bare identifiers in the order of the Field values. Reordering or adding
// fields would change the record's layout.
bool EFPTumbledTree::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!StormHasOwnRecord(archive)) return true;
  archive.WriteInt32(mMinCountTrees);
  archive.WriteInt32(mMaxCountTrees);
  archive.WriteInt32(static_cast<int32_t>(mTreeSites.size()));
  for (const TreeSite& site : mTreeSites) {
    for (int32_t id : site.ids) archive.WriteInt32(id);
  }
  return !archive.HasFailed();
}

bool EFPTumbledTree::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!StormHasOwnRecord(archive)) return true;
  int32_t minTrees = 0, maxTrees = 0;
  archive.ReadInt32(minTrees);
  archive.ReadInt32(maxTrees);
  uint32_t count = 0;
  // One site takes 4 bytes per field, so the count is checked against the bytes left before the
  // vector is sized by it.
  if (archive.HasFailed() || !StormReadCount(archive, 4 * kFieldCount, count)) return false;
  std::vector<TreeSite> sites(count);
  for (TreeSite& site : sites) {
    for (int32_t& id : site.ids) archive.ReadInt32(id);
  }
  // The loops above do not test each read, so this check decides whether the sites are taken over.
  // The fields of this class change only below it.
  if (archive.HasFailed()) return false;
  mMinCountTrees = minTrees;
  mMaxCountTrees = maxTrees;
  mTreeSites = std::move(sites);
  return true;
}

bool EFPTumbledTree::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mMinCountTrees = 3;
    mMaxCountTrees = 6;
  }
  const bool minTrees = ReadIntParameter(element, "minCountTrees", mMinCountTrees);
  const bool maxTrees = ReadIntParameter(element, "maxCountTrees", mMaxCountTrees);
  fpevents::CheckRange(mTypeName, "minCountTrees", "maxCountTrees", static_cast<float>(mMinCountTrees),
                       static_cast<float>(mMaxCountTrees));
  return common && minTrees && maxTrees;
}

// Sorts the map's prepared objects into numbered sites by the start of their names and hides the
// ones that must not be seen yet. An object starting with "tutree" and numbered 3 becomes the
// kFallen entry of mTreeSites[2].
void EFPTumbledTree::Init() {
  EFreeplayEvent::Init();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Tested in this order; the first prefix that matches decides.
  struct Prefix {
    const char* text;
    Field field;
    // hiddenFlag sets OF_HIDDEN in addition to the Hide call that the next field asks for. The
    // standing tree has neither, as it is to be seen until it falls.
    bool hiddenFlag;
    bool hide;
  };
  static constexpr Prefix kPrefixes[] = {
      {"catree", kCar, false, true},       {"petree", kPerson, true, true}, {"detree", kDebris, true, true},
      {"ortree", kStanding, false, false}, {"tutree", kFallen, true, true},
  };
  // Every prefix in the table has six letters, and the number is read from there on. A prefix of
  // another length would need its own value.
  constexpr int32_t kPrefixLength = 6;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    const BLString& name = object->GetName();
    for (const Prefix& prefix : kPrefixes) {
      if (!StormStartsWithNoCase(name, prefix.text)) continue;
      const bool person = object->GetKind() == AK_PERSON;
      // A car site takes vehicles only, a person site persons only.
      if (prefix.field == kCar && dynamic_cast<EVehicle*>(object) == nullptr) break;
      if (prefix.field == kPerson && !person) break;
      if (person && prefix.field != kPerson)
        BLConsoleLogPrintf("Error in Initialise Event TumbleTree: person is named '%s' not '%s'", name.GetText(),
                           "petree");
      // Hiding comes before the number is checked, so a template with a missing or unusable number
      // still disappears from the map.
      if (prefix.hiddenFlag) object->SetFlag(OF_HIDDEN);
      if (prefix.hide) object->Hide();
      int32_t number = 0;
      // Site 0 or a name without a number names no site.
      if (!fpevents::ReadNameNumber(object->GetWideName(), kPrefixLength, number) || number < 1) break;
      // The list grows to the highest number found, so this bound keeps one odd name from blowing
      // it up.
      if (number > kMaxSites) {
        BLConsoleLogPrintf("Error in Initialise Event TumbleTree");
        break;
      }
      // Numbers may come in any order and with gaps. The sites in between are default entries, and
      // Trigger uses a site only if both of its trees can be found.
      if (mTreeSites.size() < static_cast<size_t>(number)) mTreeSites.resize(static_cast<size_t>(number));
      // If two objects claim the same site and field, the one met later in the scan replaces the
      // first.
      mTreeSites[static_cast<size_t>(number - 1)].ids[prefix.field] = object->GetId();
      break;
    }
  }
}

// Brings down one site: puts a copy of the fallen tree in place, hides the standing one and adds a
// trapped person or a crashed car, and debris if the site has any. On false the standing tree is
// unchanged and the place is not written.
bool EFPTumbledTree::FellTree(const TreeSite& site, eng::Vec4& place) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  EGenericObject* fallenTemplate = StormFind(site.ids[kFallen]);
  EGenericObject* standing = StormFind(site.ids[kStanding]);
  if (scene == nullptr || controller == nullptr || fallenTemplate == nullptr || standing == nullptr) return false;
  // A copy is used, so the fallen tree's template stays available.
  EGenericObject* fallen = fpevents::DuplicatePlacedObject(fallenTemplate);
  if (fallen == nullptr) return false;
  // The test uses the copy's own position and rotation, so the copy has to exist first. If units
  // are in the way it is hidden again and the site is given up.
  if (!fallen->IsPlaceFreeOfUnits(fallen->mPosition, fallen->mRotation)) {
    fallen->Hide();
    return false;
  }
  fallen->ClearFlag(OF_COOLABLE);
  place = StormPlace(*fallen);
  standing->Hide();
  // Both trees are listed so that the end of the run passes them to destruction markers, the copy
  // as well as the hidden original.
  mEventObjectIds.push_back(fallen->GetId());
  mEventObjectIds.push_back(standing->GetId());
  // The person has precedence: the car is considered only when the site's person template cannot
  // be found, so one tree never traps both.
  if (EGenericObject* personTemplate = StormFind(site.ids[kPerson])) {
    if (EGenericObject* person = fpevents::DuplicatePlacedObject(personTemplate)) {
      // Pinned under the trunk, the person is hurt (a map keeps its placeholders unhurt).
      if (auto* trapped = dynamic_cast<EPerson*>(person); trapped != nullptr && trapped->GetInjuryState() <= 0)
        trapped->Injure(0, true, -1);
      person->mEventType = mEventId;
      person->SetFlag(kStormTrappedFlag);
      person->Show();
      // The trunk is tied to the person by name, in the same way as storm debris.
      fallen->mLinkName = person->GetWideName();
      fallen->mLinkEnabled = true;
      // With -1 for the car the observer just follows the tree; freeing the car and the command
      // check then have nothing to act on.
      controller->AddObserver(new EFPObserverTumbledTree(-1, fallen->GetId()));
    }
  } else if (EGenericObject* carTemplate = StormFind(site.ids[kCar])) {
    // The cast turns a failed copy and a copy that is no vehicle into the same null, and the tree
    // then lies there without a car.
    if (auto* car = dynamic_cast<EVehicle*>(fpevents::DuplicatePlacedObject(carTemplate))) {
      car->Show();
      // Nobody sits trapped in this car: it carries no enclosed-person flag, which would keep a
      // tow truck from ever loading it up.
      car->ClearFlag(OF_FLAG_0);
      // With this number the car counts among the run's destroyed vehicles, which Update waits
      // for.
      car->mEventType = mEventId;
      car->SetDestroyed(true);
      car->mSmokeLevelDuration = kWreckSmokeSeconds;
      // The car cannot be towed, recovered or cooled while the tree lies on it. The observer gives
      // back the same three flags once the tree is lifted or gone.
      car->ClearFlag(OF_TRANSPORTABLE | OF_RECOVERABLE | OF_COOLABLE);
      mEventObjectIds.push_back(car->GetId());
      controller->AddObserver(new EFPObserverTumbledTree(car->GetId(), fallen->GetId()));
    }
  }
  // Debris does not depend on the branch above, so it can lie beside a person, a car or the tree
  // alone.
  if (EGenericObject* debrisTemplate = StormFind(site.ids[kDebris])) {
    if (EGenericObject* debris = fpevents::DuplicatePlacedObject(debrisTemplate)) {
      debris->Show();
      mEventObjectIds.push_back(debris->GetId());
    }
  }
  return true;
}

int32_t EFPTumbledTree::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  EFreeplay* controller = EFreeplay::Running();
  if (overBudget || controller == nullptr) return 0;
  // Only a site with both trees is a candidate.
  std::vector<TreeSite> candidates;
  for (const TreeSite& site : mTreeSites) {
    if (StormFind(site.ids[kStanding]) != nullptr && StormFind(site.ids[kFallen]) != nullptr)
      candidates.push_back(site);
  }
  if (candidates.empty()) return 0;
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  // The number of attempts, not of trees: with 3 drawn and one site blocked by units, two trees
  // fall.
  const int32_t count = fpevents::DrawInRange(mMinCountTrees, mMaxCountTrees, true);
  place = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  bool felled = false;
  for (int32_t i = 0; i < count && !candidates.empty(); ++i) {
    const size_t pick = static_cast<size_t>(BLRand15()) % candidates.size();
    if (FellTree(candidates[pick], place)) felled = true;
    // A tried site leaves the list whether its tree fell or not, so no site is used twice in a run
    // and the loop ends when none is left.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  // Every site was taken by units: nothing happened.
  if (!felled) return 0;
  MarkActive();
  return 2;
}

// A death loses the run. To win it, the fires, the injured, the wrecks and the destroyed vehicles
// of this number must all be gone, so clearing the persons alone is not enough.
void EFPTumbledTree::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) == 0) {
    if (controller->CountBurningObjects(mEventId) > 0 || controller->CountInjuredPersons(mEventId) > 0 ||
        controller->CountWrecks(mEventId) > 0 || controller->CountDestroyedVehicles(mEventId) > 0)
      return;
    Finish(true, true);
  } else {
    Finish(false, true);
  }
  // The flag is true because the list can hold crashed cars, which need their flags back and a
  // wreck marker; trees and debris get the plain delete marker.
  StormMarkLeftovers(mEventObjectIds, true);
}

// Fallen-tree observer

EFPObserverTumbledTree::EFPObserverTumbledTree(int32_t carId, int32_t treeId)
    : EFreeplayObserver(kType, treeId), mCarId(carId), mTreeId(treeId) {}

bool EFPObserverTumbledTree::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mCarId);
  archive.WriteInt32(mTreeId);
  archive.WriteBool(mDone);
  archive.WriteBool(mFreed);
  return !archive.HasFailed();
}

bool EFPObserverTumbledTree::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadInt32(mCarId);
  archive.ReadInt32(mTreeId);
  archive.ReadBool(mDone);
  archive.ReadBool(mFreed);
  return !archive.HasFailed();
}

// Does nothing for -1 or a car that has been removed, and setting the flags twice changes nothing,
// so each way out can call it without a check.
void EFPObserverTumbledTree::FreeCar() {
  if (EGenericObject* car = StormFind(mCarId)) car->SetFlag(OF_RECOVERABLE | OF_TRANSPORTABLE | OF_COOLABLE);
}

// Reacts only to a finished crane lift of this very tree. The return value is 0 in every case; it
// is mDone that makes the next Update report the end.
int32_t EFPObserverTumbledTree::OnActionEnd(const char* className, EActionInfo* info) {
  if (mDone || className == nullptr || std::strcmp(className, "EActionLiftWithCrane") != 0) return 0;
  const EGenericObject* lifted = FreeplayTargetObject(info);
  if (lifted == nullptr || lifted->GetId() != mTreeId) return 0;
  FreeCar();
  mFreed = true;
  mDone = true;
  return 0;
}

bool EFPObserverTumbledTree::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  // Everything is allowed once the tree is lifted, and also when the site has no car. Before that
  // just one pairing is refused: "Extinguish" aimed at the trapped car.
  if (mDone || mFreed || command == nullptr || target == nullptr || mCarId < 0) return true;
  return !(target->GetId() == mCarId && std::strcmp(command, "Extinguish") == 0);
}

// Returns 1 when the observer has finished. If the tree has vanished without a crane lift, the car
// is freed here, as it would otherwise keep its tow flags cleared.
int32_t EFPObserverTumbledTree::Update() {
  if (mDone) return 1;
  if (StormFind(mTreeId) != nullptr) return 0;
  FreeCar();
  return 1;
}

// Helicopter crash

EFPChopperCrash::EFPChopperCrash() : EFreeplayEvent("EFPChopperCrash") {}

int32_t EFPChopperCrash::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreChopperCrash); }

// The test is for the snowstorm, so the ordinary storm and a missing weather manager both leave
// the normal frequency.
float EFPChopperCrash::GetAverageFrequency() const {
  return StormWeatherIs(u"snowstorm") ? 0.0f : mAverageFrequency;
}

bool EFPChopperCrash::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!StormHasOwnRecord(archive)) return true;
  archive.WriteFloat(mDestructionRadius);
  archive.WriteInt32(mNumDestructionAreas);
  archive.WriteInt32(mChanceChopperCrash);
  archive.WriteInt32(static_cast<int32_t>(mCrashAreas.size()));
  for (const CrashArea& area : mCrashAreas) {
    for (int32_t id : area.ids) archive.WriteInt32(id);
  }
  for (int32_t id : mPartIds) archive.WriteInt32(id);
  archive.WriteInt32(mEventFlag);
  return !archive.HasFailed();
}

// Reads in the writer's order: radius, two counts, the sites, the four parts of the current run,
// the flag. Nothing of this class is changed until all of it has been read.
bool EFPChopperCrash::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!StormHasOwnRecord(archive)) return true;
  float radius = 0.0f;
  // The radius later sets the size of the impact search, so a value that is not finite refuses the
  // record.
  if (!fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  int32_t areas = 0, chance = 0, flag = 0;
  archive.ReadInt32(areas);
  archive.ReadInt32(chance);
  uint32_t count = 0;
  if (archive.HasFailed() || !StormReadCount(archive, 4 * kPartCount, count)) return false;
  std::vector<CrashArea> sites(count);
  for (CrashArea& area : sites) {
    for (int32_t& id : area.ids) archive.ReadInt32(id);
  }
  int32_t parts[kPartCount] = {-1, -1, -1, -1};
  for (int32_t& id : parts) archive.ReadInt32(id);
  archive.ReadInt32(flag);
  if (archive.HasFailed()) return false;
  mDestructionRadius = radius;
  mNumDestructionAreas = areas;
  mChanceChopperCrash = chance;
  mCrashAreas = std::move(sites);
  std::copy(std::begin(parts), std::end(parts), std::begin(mPartIds));
  mEventFlag = flag;
  return true;
}

bool EFPChopperCrash::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool common = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) {
    mDestructionRadius = 10.0f;
    mNumDestructionAreas = 4;
    mEventFlag = 1;
    // Without its key the chance is 0: no helicopter crashes.
    mChanceChopperCrash = 0;
  }
  const bool radius = ReadFloatParameter(element, "DestructionRadius", mDestructionRadius);
  const bool areas = ReadIntParameter(element, "NumDestructionAreas", mNumDestructionAreas);
  const bool chance = ReadIntParameter(element, "ChanceChopperCrash", mChanceChopperCrash);
  const bool flag = ReadIntParameter(element, "EventFlag", mEventFlag);
  return common && radius && areas && chance && flag;
}

void EFPChopperCrash::Init() {
  EFreeplayEvent::Init();
  // The list is sized by NumDestructionAreas, so the parameters have to be loaded before this
  // runs. Any earlier entries are dropped, and a negative number gives an empty list.
  mCrashAreas.assign(static_cast<size_t>(std::max(mNumDestructionAreas, 0)), CrashArea{});
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr) continue;
    // The narrow name once per object: each reading of it checks it against the wide name.
    const BLString& narrow = object->GetName();
    for (int32_t part = 0; part < kPartCount; ++part) {
      const char* prefix = kPartPrefixes[part];
      if (!StormStartsWithNoCase(narrow, prefix)) continue;
      int32_t number = 0;
      // A name without a number counts as 0, which lies outside the range of 1 to
      // NumDestructionAreas tested below.
      if (!fpevents::ReadNameNumber(object->GetWideName(), static_cast<int32_t>(std::strlen(prefix)), number))
        number = 0;
      // Done before the number is checked, so a part with an unusable number is hidden too but
      // enters no site.
      object->Hide();
      if (fpevents::IsSlotNumber(mTypeName, object->GetWideName(), number, 1, mNumDestructionAreas))
        mCrashAreas[static_cast<size_t>(number - 1)].ids[part] = object->GetId();
      break;
    }
  }
}

int32_t EFPChopperCrash::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)place;
  (void)object;
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  // Refusing while mActive or mHiddenWorth is set keeps a second start from overwriting the part
  // identifiers of the run under way.
  if (overBudget || scene == nullptr || controller == nullptr || mActive || mHiddenWorth) return 0;
  auto* path = dynamic_cast<EPath*>(scene->FindPathByCString(kPathName));
  PrototypeManager* prototypes = PrototypeManager::Get();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLWString(kHelicopterPrototype)) : nullptr;
  if (path == nullptr || prototype == nullptr) return 0;
  // The roll and the site come first: a helicopter is sent only with a complete site or as a
  // flyover whose roll failed.
  const bool crash = BLRand15() % 100 < mChanceChopperCrash;
  EGenericObject* parts[kPartCount] = {};
  // The roll is 0 to 99 and is compared with the chance: 30 means a crash for 0 to 29, 0 never
  // crashes and 100 always does.
  if (crash) {
    if (mCrashAreas.empty()) return 0;
    // One site is drawn and no other is tried: if a part of it is missing, the start is refused
    // before a helicopter exists.
    const CrashArea& area = mCrashAreas[static_cast<size_t>(BLRand15()) % mCrashAreas.size()];
    for (int32_t part = 0; part < kPartCount; ++part) {
      parts[part] = StormFind(area.ids[part]);
      if (parts[part] == nullptr) return 0;
    }
  }
  if (mEventId < 0) mEventId = controller->TakeEventNumber();
  auto* helicopter = new EVehicle(prototype);
  scene->AddActor(helicopter, false);
  helicopter->SetPathSpeed(kPathSpeed, 0.0f);
  const eng::Vec4 start = path->GetStartPoint();
  helicopter->SetPositionVector(eng::Vec3{start.x, start.y, start.z});
  helicopter->SetPath(path, true, kPathSpeed, false);
  helicopter->SetAnimation(BLString("fly"), true, false, false);
  // The number lies on the helicopter during the flight and is taken off at the path's end or at
  // the impact.
  helicopter->mEventType = mEventId;
  helicopter->SetPlacement(0);
  // The flyover: the helicopter is in the air, but no event starts, so the result is 0 and no
  // observer is added. StormPathEnd deals with it when it arrives.
  if (!crash) return 0;
  for (int32_t part = 0; part < kPartCount; ++part) {
    EGenericObject* copy = fpevents::DuplicatePlacedObject(parts[part]);
    if (copy == nullptr) continue;
    // The copies stay out of sight during the flight; the observer shows them at the impact.
    copy->Hide();
    copy->SetFlag(OF_TRANSPORTABLE);
    mPartIds[part] = copy->GetId();
  }
  controller->AddObserver(
      new EFPObserverChopperCrash(mPartIds, helicopter->GetId(), mDestructionRadius, mEventId));
  // The event flag picks the texts for the announcement: 2, for example, takes the snow text. Any
  // other value than 1 to 4 leaves the texts as they are.
  switch (mEventFlag) {
    case 1:
      mTextId = BLWString(u"ID_FREEPLAY_EVENT_CHOPPERCRASH");
      mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_56");
      break;
    case 2:
      mTextId = BLWString(u"ID_MP_EVENT_CHOPPERCRASH_SNOW");
      mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_86");
      break;
    case 3:
      mTextId = BLWString(u"ID_MP_EVENT_CHOPPERCRASH_STORM");
      mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_90");
      break;
    case 4:
      mTextId = BLWString(u"ID_FREEPLAY_EVENT_CHOPPERCRASH");
      mSupervisorStart = BLWString(u"ID_SUPERV_EVENT_110");
      break;
    default:
      break;
  }
  // 1, not 2: the run exists but is not active yet. The observer either activates it at the impact
  // or calls it off when the helicopter reaches the end of its path.
  return 1;
}

// Removes the copies that were never shown. A visible part belongs to a crash that has happened
// and is left in the scene, but its identifier is forgotten like the others.
void EFPChopperCrash::ReleaseHiddenStart() {
  EScene* scene = EScene::Get();
  for (int32_t& id : mPartIds) {
    EGenericObject* copy = StormFind(id);
    // Removal waits until the tick is over, so code still working with the object in this tick
    // does not lose it.
    if (copy != nullptr && copy->IsHidden() && scene != nullptr) scene->RemoveActorAfterTick(id);
    id = -1;
  }
}

void EFPChopperCrash::Update() {
  if (!mActive) return;
  EFreeplay* controller = EFreeplay::Running();
  if (controller == nullptr) return;
  if (controller->CountDeadPersons(mEventId) == 0) {
    if (controller->CountInjuredPersons(mEventId) > 0 || controller->CountBurningObjects(mEventId) > 0 ||
        controller->CountDestroyedVehicles(mEventId) > 0 || controller->CountWrecks(mEventId) > 0)
      return;
    // Besides the usual counts, the run stays open until each wreck part has left the scene. They
    // were made transportable for this in Trigger.
    for (int32_t id : mPartIds) {
      if (StormFind(id) != nullptr) return;
    }
    Finish(true, true);
  } else {
    Finish(false, true);
  }
  std::vector<int32_t> left(std::begin(mPartIds), std::end(mPartIds));
  StormMarkLeftovers(left, false);
}

// Chopper-crash observer

EFPObserverChopperCrash::EFPObserverChopperCrash(const int32_t (&partIds)[EFPChopperCrash::kPartCount],
                                                 int32_t helicopterId, float radiusMetres, int32_t eventId)
    : EFreeplayObserver(kType, 0), mRadiusMetres(radiusMetres), mHelicopterId(helicopterId), mEventId(eventId) {
  std::copy(std::begin(partIds), std::end(partIds), std::begin(mPartIds));
}

bool EFPObserverChopperCrash::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteInt32(mPhase);
  archive.WriteFloat(mRadiusMetres);
  archive.WriteInt32(mHelicopterId);
  for (int32_t id : mPartIds) archive.WriteInt32(id);
  archive.WriteInt32(mEventId);
  // The helicopter's identifier is in the record twice. The reader takes this second one unless it
  // is negative, and then falls back on the first.
  archive.WriteInt32(mHelicopterId);
  archive.WriteBool(mFallStarted);
  // The orientation field of the record: always the identity.
  for (int32_t row = 0; row < 3; ++row) {
    for (int32_t column = 0; column < 3; ++column) archive.WriteFloat(row == column ? 1.0f : 0.0f);
  }
  return !archive.HasFailed();
}

bool EFPObserverChopperCrash::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  int32_t phase = 0, helicopter = -1, again = -1, eventId = -1;
  float radius = 0.0f;
  int32_t parts[EFPChopperCrash::kPartCount] = {-1, -1, -1, -1};
  bool fall = false;
  archive.ReadInt32(phase);
  if (archive.HasFailed() || !fpevents::ReadFiniteFloats(archive, {&radius})) return false;
  archive.ReadInt32(helicopter);
  for (int32_t& id : parts) archive.ReadInt32(id);
  archive.ReadInt32(eventId);
  archive.ReadInt32(again);
  archive.ReadBool(fall);
  float orientation = 0.0f;
  // The nine orientation values are read and dropped, just to move past them in the record.
  for (int32_t i = 0; i < 9; ++i) archive.ReadFloat(orientation);
  // Update switches on the phase, so a value outside the known steps fails the whole record
  // instead of being carried into play.
  if (archive.HasFailed() || phase < kFlying || phase > kImpact) {
    archive.SetFailed();
    return false;
  }
  mPhase = phase;
  mRadiusMetres = radius;
  mHelicopterId = again >= 0 ? again : helicopter;
  std::copy(std::begin(parts), std::end(parts), std::begin(mPartIds));
  mEventId = eventId;
  mFallStarted = fall;
  return true;
}

// The helicopter got to the end of its path without coming near the site: the start is called off.
// Once it is falling this is ignored, as the crash then runs to its end.
int32_t EFPObserverChopperCrash::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object == nullptr || object->GetId() != mHelicopterId || mPhase != kFlying) return 0;
  mCalledOff = true;
  EFreeplay* controller = EFreeplay::Running();
  if (EFreeplayEvent* event = controller != nullptr ? controller->FindEventByNumber(mEventId) : nullptr)
    event->EndHiddenStart();
  // Without the number the helicopter no longer counts for the event.
  object->mEventType = -1;
  return 1;
}

// Turns the fall into the event: shows the wreck parts, hurts, wrecks or ignites what lies within
// the radius, then activates the event and removes the helicopter.
void EFPObserverChopperCrash::Impact(EGenericObject& helicopter) {
  EScene* scene = EScene::Get();
  EFreeplay* controller = EFreeplay::Running();
  if (scene == nullptr) return;
  for (int32_t id : mPartIds) {
    if (EGenericObject* part = StormFind(id)) part->Show();
  }
  std::vector<Actor*> near;
  const float radius = fpevents::MetersToUnits(mRadiusMetres);
  if (scene->mGrid.FindObjectsNearObject(&helicopter, radius,
                                         AK_OBJECT | AK_HOUSE | AK_OPEN_HOUSE | AK_VEHICLE | AK_PERSON))
    near = scene->mGrid.GetResults();
  // The hits are noted as identifiers first and looked up again one by one, because hurting and
  // destroying objects may change the scene while the list is being worked through.
  std::vector<int32_t> ids;
  for (Actor* actor : near) {
    if (actor != nullptr && actor != &helicopter) ids.push_back(actor->GetId());
  }
  for (int32_t id : ids) {
    EGenericObject* object = StormFind(id);
    if (object == nullptr || object->IsHidden()) continue;
    if (auto* person = dynamic_cast<EPerson*>(object)) {
      // Somebody already hurt is not hurt again but still gets the number, and so becomes part of
      // this run.
      if (person->GetInjuryState() == 0) person->Injure(0, true, -1);
      person->mEventType = mEventId;
    } else if (auto* vehicle = dynamic_cast<EVehicle*>(object)) {
      vehicle->mEventType = mEventId;
      vehicle->SetDestroyed(true);
      if (controller != nullptr) controller->AddDestructionMarker(new EDestructionMarkerDeleteWreck(*vehicle, false));
    } else {
      // One fire per object is enough: of the fire objects with energy left that do not burn yet,
      // the last one found is lit. An object with none is left alone.
      EFireObject* last = nullptr;
      for (Actor* child : object->mFireObjects) {
        auto* fire = dynamic_cast<EFireObject*>(child);
        if (fire != nullptr && fire->mEnergy > 0.0f && !fire->IsBurning()) last = fire;
      }
      if (last == nullptr) continue;
      last->Ignite();
      last->mEventId = mEventId;
      if (controller != nullptr) controller->AddDestructionMarker(new EDestructionMarkerUnburnObject(*object));
    }
  }
  // The event is looked up by its number first; the fixed reference is the fallback when no event
  // has that number.
  EFreeplayEvent* event = controller != nullptr ? controller->FindEventByNumber(mEventId) : nullptr;
  if (event == nullptr && controller != nullptr) event = controller->GetEventRef(fpevents::kRefChopperCrash);
  // Comes after the victims have been numbered, so that the event's first Update already finds
  // them in its counts.
  if (controller != nullptr && event != nullptr) controller->ActivateEvent(event, StormPlace(helicopter), nullptr);
  helicopter.mEventType = -1;
  scene->RemoveActorAfterTick(helicopter.GetId());
}

// Moves the crash along from flight to fall to impact; 1 ends the observer, 0 keeps it. If the
// helicopter is gone at any step, it ends without an impact.
int32_t EFPObserverChopperCrash::Update() {
  if (mCalledOff) return 1;
  EGenericObject* helicopter = StormFind(mHelicopterId);
  if (helicopter == nullptr) return 1;
  const EGenericObject* cockpit = StormFind(mPartIds[EFPChopperCrash::kCockpit]);
  switch (mPhase) {
    case kFlying: {
      if (cockpit == nullptr) return 0;
      const eng::Vec3 at = StormSpot(*cockpit);
      const eng::Vec3 d{helicopter->mPosition.x - at.x, helicopter->mPosition.y - at.y, helicopter->mPosition.z - at.z};
      const float reach = fpevents::MetersToUnits(kApproachMetres);
      // Compares squares, which spares the root: a reach of 50 units is met when the squared
      // distance drops below 2500. Height counts as well as ground distance.
      if (d.x * d.x + d.y * d.y + d.z * d.z < reach * reach) {
        mPhase = kFalling;
        mFallStarted = true;
      }
      return 0;
    }
    case kFalling:
      // The fall is set off once, on the update after the approach. The flag is saved with the
      // phase, so loading in between neither skips this step nor repeats it.
      if (mFallStarted) {
        mFallStarted = false;
        helicopter->SetPathByName("", true, 0.0f);
        helicopter->SetAnimation(BLString("stop"), true, false, false);
        // Without a cockpit copy the helicopter comes down where it is.
        const eng::Vec3 at = cockpit != nullptr ? StormSpot(*cockpit) : helicopter->mPosition;
        if (helicopter->IsInterruptible())
          helicopter->PushAction<EActionChopperCrash>(APM_REPLACE, at, EFPChopperCrash::kPathSpeed);
        Game::PlaySample2D(kCrashSound);
      }
      // The impact waits until the helicopter has run out of actions, which includes the crash
      // action pushed above.
      if (helicopter->HasActions()) return 0;
      mPhase = kImpact;
      [[fallthrough]];
    // Reached by falling through from above, or directly when a saved record already had this
    // phase.
    case kImpact:
    default:
      Impact(*helicopter);
      return 1;
  }
}

// The group's maker

namespace fpevents {

// Ties each observer type number to its maker. A saved observer of these types can be rebuilt only
// after this has run.
void RegisterStormObservers() {
  RegisterFreeplayObserverCreator(EFPObserverTumbledTree::kType, &StormMakeTreeObserver);
  RegisterFreeplayObserverCreator(EFPObserverChopperCrash::kType, &StormMakeChopperObserver);
}

// Answers the end of the crash path for vehicles: 0 means that the path or object is none of this
// group's, otherwise the helicopter's observer or the flyover rule decides.
int32_t StormPathEnd(Actor* path, EGenericObject* object) {
  EFreeplay* controller = EFreeplay::Running();
  if (path == nullptr || object == nullptr || controller == nullptr || dynamic_cast<EVehicle*>(object) == nullptr)
    return 0;
  if (BLAnsiCompareNoCase(path->GetName().GetText(), EFPChopperCrash::kPathName) != 0) return 0;
  // The path is the crash helicopters' own: one held by a crash observer asks it, any other is a
  // flyover and leaves.
  EFreeplayObservers& observers = controller->GetObservers();
  // Several crash observers may exist, so they are asked in turn until one holds this helicopter
  // or the list ends with null.
  for (int32_t n = 0;; ++n) {
    EFreeplayObserver* observer = observers.FindWatchingByType(EFPObserverChopperCrash::kType, n);
    if (observer == nullptr) break;
    // The cast relies on the type number: the lookup returns observers of kType only, so no other
    // class may use that number.
    auto* chopper = static_cast<EFPObserverChopperCrash*>(observer);
    if (chopper->GetHelicopterId() == object->GetId()) return chopper->OnPathEnd(path, object);
  }
  object->mEventType = -1;
  return 1;
}

// Names are compared exactly, including case. Null and unknown names give null, so a caller can go
// on to ask another group.
std::unique_ptr<EFreeplayEvent> MakeStormKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  if (std::strcmp(typeName, "EFPInjuredPersonAfterStorm") == 0) return std::make_unique<EFPInjuredPersonAfterStorm>();
  if (std::strcmp(typeName, "EFPStormDisaster") == 0) return std::make_unique<EFPStormDisaster>();
  if (std::strcmp(typeName, "EFPTumbledTree") == 0) return std::make_unique<EFPTumbledTree>();
  if (std::strcmp(typeName, "EFPChopperCrash") == 0) return std::make_unique<EFPChopperCrash>();
  return nullptr;
}

}  // namespace fpevents
