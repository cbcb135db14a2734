/*
 * Starts and watches the fire events: random fires, dropped cigarettes, lightning, Christmas
 * trees, explosions and forest fires. Trigger picks a target, ignites its fire objects tagged with
 * the event's number, marks the event active and returns 2; a dropped attempt returns 0. Update
 * then follows those fires, or the injured person after a lightning strike. The trees, the
 * explosion and the forest draw from identifiers that Init collects, so Init or a loaded record
 * must come before Trigger. Identifiers are resolved again on use, since an object may have gone
 * or burnt down since.
 */
#include "game/freeplay/events/fire_events.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "baselib/xml.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/freeplay/events/event_kinds.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_setup.h"
#include "game/missions/mission_achievements.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/achievements.h"
#include "game/session/game.h"

namespace {

// The controller's recent-event key of a kind that adds its text id.
BLWString FireRecentKey(const EFreeplayEvent& event) {
  BLWString key = event.GetTypeName();
  key.Append(event.GetTextId());
  return key;
}

// Whether the archive carries a kind's own fields behind the base record: an archive of an older
// version (whose kinds were stand-ins) holds the base record only, and one written under such a
// version is written alike, so that reading and writing always agree.
bool FireOwnRecord(const BLArchive& archive) { return archive.GetVersion() >= fpevents::kKindRecordsVersion; }

// The most identifiers a kind's record may hold; a longer count fails the archive.
constexpr uint32_t kFireRecordMaxIds = 65536;
// The materials of the trees a forest fire spreads to, in the order they are looked up.
constexpr const char* kFireTreeMaterials[] = {"treeLarge", "treeSmall", "forest", "forest2"};
// A mask of kind bits, used for grid queries and tested with a bitwise and against a single
// actor's kind.
constexpr uint32_t kFireTargetKinds = AK_OBJECT | AK_HOUSE | AK_OPEN_HOUSE;
// A burn state of 4: the object burnt down.
constexpr int32_t kFireBurntDown = 4;

// May be null when no freeplay runs; the callers here test it and carry on without the controller.
EFreeplay* FireController() { return EFreeplay::Running(); }


eng::Vec4 FirePlace(const EGenericObject& object) {
  return eng::Vec4{object.mPosition.x, object.mPosition.y, object.mPosition.z, 1.0f};
}

// Takes a number once: an event that already has one (0 or above) keeps it, so several fires lit
// by one event share the same number. Without a controller the number stays negative.
void FireTakeNumber(EFreeplayEvent& event) {
  if (event.GetEventId() >= 0) return;
  if (EFreeplay* controller = FireController()) event.SetEventId(controller->TakeEventNumber());
}

// The tag is written after Ignite, so the event's number is what remains on the fire whatever
// Ignite itself does.
void FireIgniteTagged(EFireObject& fire, int32_t eventId) {
  fire.Ignite();
  fire.mEventId = eventId;
}

// The grid's answer copied out, since igniting queries the grid again.
std::vector<Actor*> FireGridQuery(float x, float y, float z, float halfSize, uint32_t kinds) {
  std::vector<Actor*> found;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return found;
  // A query that finds nothing returns false, and the list stays empty instead of taking over the
  // grid's results.
  if (scene->mGrid.FindObjects(x, y, z, halfSize, kinds)) found = scene->mGrid.GetResults();
  return found;
}

// Null for an object without fires, which also keeps the modulo from dividing by zero, and null
// when the drawn actor is no EFireObject. Callers pass the result to IsIgnitableFire, which
// accepts null.
EFireObject* FireRandomOf(EGenericObject& object) {
  if (object.mFireObjects.empty()) return nullptr;
  const size_t index = static_cast<size_t>(BLRand15()) % object.mFireObjects.size();
  return dynamic_cast<EFireObject*>(object.mFireObjects[index]);
}

// The records' id lists: a count, then the identifiers.
void FireWriteIds(BLArchive& archive, const std::vector<int32_t>& ids) {
  archive.WriteInt32(static_cast<int32_t>(ids.size()));
  for (int32_t id : ids) archive.WriteInt32(id);
}
// The caller reads the count, because the records store it signed or unsigned. The limit is tested
// before the vector is allocated, so a damaged count cannot request a huge block: 65536 is
// accepted, 65537 fails the archive. The identifiers go to a local list first, and `ids` changes
// only when all were read.
bool FireReadIds(BLArchive& archive, uint32_t count, std::vector<int32_t>& ids) {
  if (archive.HasFailed() || count > kFireRecordMaxIds) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> read(count, -1);
  for (int32_t& id : read) archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  ids = std::move(read);
  return true;
}
// Counterpart of the count that FireWriteIds stores as a signed number. A negative one fails the
// archive, since the cast would turn -1 into 4294967295.
bool FireReadSignedCount(BLArchive& archive, uint32_t& count) {
  int32_t signedCount = 0;
  archive.ReadInt32(signedCount);
  if (archive.HasFailed()) return false;
  if (signedCount < 0) {
    archive.SetFailed();
    return false;
  }
  count = static_cast<uint32_t>(signedCount);
  return true;
}

// Upper and lower case count as equal.
bool FireNameIs(const Actor& actor, const char* name) {
  return BLAnsiCompareNoCase(actor.GetName().GetText(), name) == 0;
}

// Candidates of the prepared kinds: resolved, not burnt down, inside the placement area.
EGenericObject* FirePreparedObject(const EFreeplayEvent& event, int32_t id, bool checkPosition) {
  EScene* scene = EScene::Get();
  EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
  if (object == nullptr || object->mObjectState == kFireBurntDown) return nullptr;
  // The explosion and the forest fire ask for the area test; the Christmas trees are taken
  // wherever they stand.
  if (checkPosition && !event.IsValidPosition(FirePlace(*object), false)) return nullptr;
  return object;
}

// Draws one usable object in a single pass without building a list. The n-th accepted object
// replaces the choice with a chance of 1 in n, which makes all equally likely: of three, the first
// survives with 1/2 times 2/3, which is 1/3. Null when none is usable.
EGenericObject* FireChoosePrepared(const EFreeplayEvent& event, const std::vector<int32_t>& ids) {
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  for (int32_t id : ids) {
    EGenericObject* object = FirePreparedObject(event, id, true);
    if (object == nullptr) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = object;
  }
  return chosen;
}

// Lights all fire objects of the object. The first one takes the event's number if it has none
// yet, and the others reuse it.
void FireIgniteAllAfresh(EGenericObject& object, EFreeplayEvent& event) {
  // A copy: igniting may change the owner's list.
  const std::vector<Actor*> fires = object.mFireObjects;
  for (Actor* actor : fires) {
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) fpevents::IgniteFireObjectAfresh(*fire, event);
  }
}

}  // namespace

namespace fpevents {

// Lights a fire object whatever its state was: burnt out, exploded or inactive. It is therefore
// used for the prepared objects without asking IsIgnitableFire first. The reset has to come before
// the ignition, or the old energy and flags would still be in place when the fire starts.
void IgniteFireObjectAfresh(EFireObject& fire, EFreeplayEvent& event) {
  if (EScene* scene = EScene::Get()) {
    std::vector<Actor*> near;
    if (scene->mGrid.FindObjectsNearObject(&fire, fire.mOuterRadius, AK_FIRE_OBJECT)) near = scene->mGrid.GetResults();
    for (Actor* actor : near) {
      auto* other = dynamic_cast<EFireObject*>(actor);
      // Neighbouring fire objects within the outer radius lose a temperature below zero, while
      // warmer ones keep theirs: -20 becomes 0, 15 stays 15.
      if (other != nullptr && other->mTemperature < 0.0f) other->mTemperature = 0.0f;
    }
  }
  fire.RemoveSmallFireEffects();
  // Back to the unburnt state.
  fire.mTemperature = 0.0f;
  fire.mHeat = 0.0f;
  fire.mEnergy = 1.0f;
  fire.mBurning = false;
  fire.mExploded = false;
  fire.mFinished = false;
  fire.Activate();
  // The number must be there before the tag below is written with it.
  FireTakeNumber(event);
  FireIgniteTagged(fire, event.GetEventId());
}

// Null and actors of another class give false through the cast. A true result therefore also
// proves the class, and Strike relies on that for its static cast.
bool IsIgnitableFire(const Actor* actor) {
  const auto* fire = dynamic_cast<const EFireObject*>(actor);
  return fire != nullptr && fire->mActive && !fire->IsBurning();
}

// Judges the object as a whole. It does not look at whether a single fire object is active, so the
// triggers still test the drawn one with IsIgnitableFire.
bool IsBurnableForEvent(const EFreeplayEvent& event, const EGenericObject& object) {
  return !object.mFireObjects.empty() && !object.IsBurning() && object.mObjectState != kFireBurntDown &&
         event.IsValidPosition(FirePlace(object), true);
}

// Names are compared exactly, with upper and lower case distinct. Null means that the name belongs
// to another group. The null test must precede the string, which cannot be built from a null
// pointer.
std::unique_ptr<EFreeplayEvent> MakeFireKind(const char* typeName) {
  if (typeName == nullptr) return nullptr;
  const std::string name(typeName);
  if (name == "EFPRandomFire") return std::make_unique<EFPRandomFire>();
  if (name == "EFPRandomFireNoHouses") return std::make_unique<EFPRandomFireNoHouses>();
  if (name == "EFPEventCigarette") return std::make_unique<EFPEventCigarette>();
  if (name == "EFPEventCigaretteNoHouses") return std::make_unique<EFPEventCigaretteNoHouses>();
  if (name == "EFPEventFlashStrike") return std::make_unique<EFPEventFlashStrike>();
  if (name == "EFPChristmastreeBurn") return std::make_unique<EFPChristmastreeBurn>();
  if (name == "EFPBombExplosion") return std::make_unique<EFPBombExplosion>();
  if (name == "EFPForestFire") return std::make_unique<EFPForestFire>();
  return nullptr;
}

}  // namespace fpevents

// ---------------------------------------------------------------------------------------------
// Random fire

EFPRandomFire::EFPRandomFire() : EFPRandomFire("EFPRandomFire", true) {
  // The shared constructor has run by now and left this slot open; the kind without houses fills
  // it with a text of its own.
  mVariantTextIds[1] = u"ID_FREEPLAY_EVENT_HEAT_DRY";
}

// Common part of both random fire kinds. The text and supervisor arrays run in parallel, so one
// index picks a matching pair.
EFPRandomFire::EFPRandomFire(const char* typeName, bool houses) : EFreeplayEvent(typeName), mHouses(houses) {
  mTextId = u"ID_FREEPLAY_EVENT_RANDOMFIRE";
  mTextIdInRecentKey = true;
  mVariantTextIds[0] = u"ID_FREEPLAY_EVENT_RANDOMFIRE_UNKNOWN";
  mVariantTextIds[2] = u"ID_FREEPLAY_EVENT_OPEN_FIRE";
  mVariantSupervisors[0] = u"ID_SUPERV_EVENT33";
  mVariantSupervisors[1] = u"ID_SUPERV_EVENT34";
  mVariantSupervisors[2] = u"ID_SUPERV_EVENT35";
}

// Variants count from 1, the arrays from 0: variant 2 takes the second text and ID_SUPERV_EVENT34.
// Any other number, such as the 0 from DrawVariant, leaves the current text and supervisor line as
// they are.
void EFPRandomFire::AssignVariant(int32_t variant) {
  if (variant < 1 || variant > 3) return;
  mTextId = mVariantTextIds[variant - 1];
  mSupervisorStart = mVariantSupervisors[variant - 1];
}

// Half of the draws give the unknown cause. The other half depends on the map: type 1 gives
// variant 2, type 2 gives variant 3, and any other type gives 0, which AssignVariant ignores.
int32_t EFPRandomFire::DrawVariant() const {
  if (BLRand15() % 2 == 0) return 1;
  if (mMapType == 1) return 2;
  if (mMapType == 2) return 3;
  return 0;
}

// Draws a burnable object, then one of its fire objects, then the wording. The tests that can drop
// the attempt come before the number is taken and the fire is lit, so a dropped attempt leaves
// nothing burning.
int32_t EFPRandomFire::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  const bool houses = mHouses;
  // With houses, the search covers the generic objects and admits the three target kinds; without
  // them it covers the plain objects and requires exactly AK_OBJECT.
  Actor* chosen = fpevents::ChooseInRegistry(houses ? scene->mGenericObjects : scene->mObjects, [&](Actor& actor) {
    const uint32_t kind = actor.GetKind();
    if (houses ? (kind & kFireTargetKinds) == 0 : kind != AK_OBJECT) return false;
    const auto* candidate = dynamic_cast<const EGenericObject*>(&actor);
    return candidate != nullptr && fpevents::IsBurnableForEvent(*this, *candidate);
  });
  // The static cast holds because the filter accepted only actors that passed the dynamic cast;
  // null stays null.
  auto* target = static_cast<EGenericObject*>(chosen);
  if (target == nullptr) return 0;
  EFireObject* fire = FireRandomOf(*target);
  // Only the one drawn fire object is tried. If it is inactive or burning already, the attempt
  // ends without trying its siblings.
  if (!fpevents::IsIgnitableFire(fire)) return 0;
  // The variant must be set before the recent test, because the key contains the text id: the same
  // kind with another cause counts as a different event.
  AssignVariant(DrawVariant());
  const EFreeplay* controller = FireController();
  if (controller != nullptr && controller->WasRecentlyTriggered(FireRecentKey(*this))) return 0;
  place = FirePlace(*target);
  FireTakeNumber(*this);
  FireIgniteTagged(*fire, mEventId);
  MarkActive();
  return 2;
}

bool EFPRandomFire::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  // Each parameter is read into its own variable before the results are joined, so a failure in
  // the base does not skip the ones after it.
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  return base && mapType;
}

int32_t EFPRandomFire::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRandomFire, 1); }

void EFPRandomFire::Update() { fpevents::CheckEventFires(*this); }

EFPRandomFireNoHouses::EFPRandomFireNoHouses() : EFPRandomFire("EFPRandomFireNoHouses", false) {
  mVariantTextIds[1] = u"ID_FREEPLAY_EVENT_AUTO_IGNITION";
}

// Goes straight to the base class and leaves out MapType, which this kind's DrawVariant does not
// use.
bool EFPRandomFireNoHouses::LoadParameters(const BLXmlElement& element, bool reset) {
  return EFreeplayEvent::LoadParameters(element, reset);
}

int32_t EFPRandomFireNoHouses::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreRandomFireNoHouses, 1); }

// All three variants are possible on any map: a draw of 7 gives 7 % 3 + 1 = 2.
int32_t EFPRandomFireNoHouses::DrawVariant() const { return BLRand15() % 3 + 1; }

// ---------------------------------------------------------------------------------------------
// Cigarette

EFPEventCigarette::EFPEventCigarette() : EFPEventCigarette("EFPEventCigarette", true) {
  // The shared constructor fills the first two texts and all four supervisor lines; each kind adds
  // its own last two texts.
  mVariantTextIds[2] = u"ID_FREEPLAY_EVENT_OPENFIRE";
  mVariantTextIds[3] = u"ID_FREEPLAY_EVENT_MOBILEPHONE";
}

EFPEventCigarette::EFPEventCigarette(const char* typeName, bool houses) : EFreeplayEvent(typeName), mHouses(houses) {
  mTextId = u"ID_FREEPLAY_EVENT_CIGARETTE";
  mTextIdInRecentKey = true;
  mVariantTextIds[0] = u"ID_FREEPLAY_EVENT_CIGARETTE";
  mVariantTextIds[1] = u"ID_FREEPLAY_EVENT_FLAMMABLE_LIQUID";
  mVariantSupervisors[0] = u"ID_SUPERV_EVENT28";
  mVariantSupervisors[1] = u"ID_SUPERV_EVENT29";
  mVariantSupervisors[2] = u"ID_SUPERV_EVENT30";
  mVariantSupervisors[3] = u"ID_SUPERV_EVENT31";
}

// Looks for something burnable around one person and draws evenly among the finds, as
// FireChoosePrepared does. The drop distance serves as the half size of the grid query; no exact
// distance is measured afterwards. Null when nothing near the person can burn.
EGenericObject* EFPEventCigarette::FindTarget(const EGenericObject& person) const {
  const std::vector<Actor*> found = FireGridQuery(person.mPosition.x, person.mPosition.y, person.mPosition.z,
                                                  mMaxDropDistance, mHouses ? kFireTargetKinds : AK_OBJECT);
  EGenericObject* chosen = nullptr;
  int32_t accepted = 0;
  for (Actor* actor : found) {
    // Without houses the kind must be exactly AK_OBJECT, whatever else the query returned.
    if (!mHouses && actor->GetKind() != AK_OBJECT) continue;
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr || !fpevents::IsBurnableForEvent(*this, *object)) continue;
    ++accepted;
    if (BLRand15() % accepted == 0) chosen = object;
  }
  return chosen;
}

// Goes through the persons first and the objects second: a person counts only when something
// burnable is near. The draw is even among such persons, not among objects, so an object close to
// several persons is chosen more often.
int32_t EFPEventCigarette::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return 0;
  EGenericObject* target = nullptr;
  int32_t persons = 0;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    auto* person = dynamic_cast<EGenericObject*>(node->mValue);
    if (person == nullptr) continue;
    const auto* prototype = dynamic_cast<const PersonPrototype*>(person->GetPrototype());
    // Only prototypes with gender 0 or 1 qualify; an actor without a person prototype is passed
    // over.
    if (prototype == nullptr || (prototype->mGender != 0 && prototype->mGender != 1)) continue;
    if (!IsValidPosition(FirePlace(*person), true)) continue;
    EGenericObject* near = FindTarget(*person);
    if (near == nullptr) continue;
    ++persons;
    // The n-th person with a target replaces the earlier choice with a chance of 1 in n.
    if (BLRand15() % persons == 0) target = near;
  }
  if (target == nullptr) return 0;
  EFireObject* fire = FireRandomOf(*target);
  if (!fpevents::IsIgnitableFire(fire)) return 0;
  // Counts from 0 here, unlike the random fire's variants, and indexes both arrays directly. It is
  // set before the recent test, whose key contains the text id.
  const int32_t variant = BLRand15() % 4;
  mTextId = mVariantTextIds[variant];
  mSupervisorStart = mVariantSupervisors[variant];
  const EFreeplay* controller = FireController();
  if (controller != nullptr && controller->WasRecentlyTriggered(FireRecentKey(*this))) return 0;
  place = FirePlace(*target);
  MarkActive();
  FireIgniteTagged(*fire, mEventId);
  return 2;
}

bool EFPEventCigarette::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  // The key is in world units as written; its reset default is the constructor's 50 metres.
  if (reset) mMaxDropDistance = kDefaultDropDistance;
  const bool distance = ReadFloatParameter(element, "MaxDropDistance", mMaxDropDistance);
  return base && distance;
}

int32_t EFPEventCigarette::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCigarette, 1); }

void EFPEventCigarette::Update() { fpevents::CheckEventFires(*this); }

EFPEventCigaretteNoHouses::EFPEventCigaretteNoHouses() : EFPEventCigarette("EFPEventCigaretteNoHouses", false) {
  mVariantTextIds[2] = u"ID_FREEPLAY_EVENT_FIREWORKS";
  mVariantTextIds[3] = u"ID_FREEPLAY_EVENT_ELECTRIC_DEFECT";
}

int32_t EFPEventCigaretteNoHouses::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreCigaretteNoHouses, 1); }

// ---------------------------------------------------------------------------------------------
// Lightning

EFPEventFlashStrike::EFPEventFlashStrike() : EFreeplayEvent("EFPEventFlashStrike") {
  mTextId = u"ID_FREEPLAY_EVENT_FLASHSTRIKE";
}

bool EFPEventFlashStrike::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  archive.WriteInt32(mStruckPersonId);
  return !archive.HasFailed();
}

// The value is read into a local first, so a failed archive leaves the struck person unchanged. An
// older record ends after the base part and leaves the field alone.
bool EFPEventFlashStrike::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  int32_t struck = -1;
  archive.ReadInt32(struck);
  if (archive.HasFailed()) return false;
  mStruckPersonId = struck;
  return true;
}

// -1 stands for no struck person; Update then watches the fires.
void EFPEventFlashStrike::Init() {
  EFreeplayEvent::Init();
  mStruckPersonId = -1;
}

// The configured frequency is scaled by the controller's factor, or used as it is when no freeplay
// runs.
float EFPEventFlashStrike::GetAverageFrequency() const {
  const EFreeplay* controller = FireController();
  return mAverageFrequency * (controller != nullptr ? controller->GetEventFrequencyFactor() : 1.0f);
}

// Strikes one point: injures persons and lights ignitable fires within the damage radius, and
// returns whether anything was hit. The number is taken at the first hit, so a miss uses none up.
bool EFPEventFlashStrike::Strike(float x, float y) {
  bool struck = false;
  const std::vector<Actor*> found = FireGridQuery(x, y, 0.0f, mDamageRadius, kFireTargetKinds | AK_PERSON);
  for (Actor* actor : found) {
    auto* object = dynamic_cast<EGenericObject*>(actor);
    if (object == nullptr) continue;
    if (actor->GetKind() == AK_PERSON) {
      const float dx = object->mPosition.x - x;
      const float dy = object->mPosition.y - y;
      // The query works with a half size, so the true distance is measured here. With a radius of
      // 250, a person 200 away on both axes is about 283 away and is spared.
      if (std::sqrt(dx * dx + dy * dy) > mDamageRadius || !IsValidPosition(FirePlace(*object), true)) continue;
      auto* person = dynamic_cast<EPerson*>(object);
      if (person == nullptr) continue;
      FireTakeNumber(*this);
      person->Injure(3, true, mEventId);
      mStruckPersonId = person->mID;
      struck = true;
      continue;
    }
    bool hit = false;
    // Walks a copy, because igniting may change the object's list. Distance is measured to each
    // fire object itself, so a large building may catch fire on one side only.
    const std::vector<Actor*> fires = object->mFireObjects;
    for (Actor* fireActor : fires) {
      if (!fpevents::IsIgnitableFire(fireActor)) continue;
      auto* fire = static_cast<EFireObject*>(fireActor);
      const float dx = fire->mPosition.x - x;
      const float dy = fire->mPosition.y - y;
      if (std::sqrt(dx * dx + dy * dy) > mDamageRadius) continue;
      FireTakeNumber(*this);
      FireIgniteTagged(*fire, mEventId);
      hit = true;
    }
    if (hit) {
      // With a fire lit, the event is followed through its fires, unless a person found later in
      // this loop is struck.
      mStruckPersonId = -1;
      struck = true;
    }
  }
  return struck;
}

// Places a short-lived bolt on the terrain at the point, with a prototype that depends on whether
// something was hit. Without a scene or prototype it returns null; the bolt is only for show and
// Trigger ignores the result.
EGenericObject* EFPEventFlashStrike::DrawBolt(float x, float y, bool struck) {
  EScene* scene = EScene::Get();
  PrototypeLookup* prototypes = GetPrototypeLookup();
  if (scene == nullptr || prototypes == nullptr) return nullptr;
  Prototype* prototype = prototypes->GetPrototype(BLString(struck ? kStrikeBoltPrototype : kBoltPrototype).ToWide());
  if (prototype == nullptr) return nullptr;
  const float z = scene->mGrid.GetTerrainHeight(x, y);
  auto* bolt = static_cast<EGenericObject*>(scene->AddActor(new EObject(prototype), false));
  if (bolt == nullptr) return nullptr;
  bolt->SetPlacement(0);
  bolt->SetPositionVector(eng::Vec3{x, y, z});
  bolt->SetHeightOffset(z);
  // The wait replaces any other action and the deletion queues behind it, so the bolt removes
  // itself after kBoltSeconds.
  bolt->PushAction<EActionWait>(APM_REPLACE, kBoltSeconds);
  bolt->PushAction<EActionDeleteOwner>(APM_APPEND);
  return bolt;
}

int32_t EFPEventFlashStrike::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  const float spanX = mAreaMax.x - mAreaMin.x;
  const float spanY = mAreaMax.y - mAreaMin.y;
  auto drawPoint = [&](float& x, float& y) {
    // Maps a draw from 0 to 32767 onto the area: with a minimum of 200 and a span of 1000, a draw
    // of 16384 gives about 700.
    x = mAreaMin.x + spanX * static_cast<float>(BLRand15()) / 32767.0f;
    y = mAreaMin.y + spanY * static_cast<float>(BLRand15()) / 32767.0f;
  };
  float x = 0.0f;
  float y = 0.0f;
  // This first point serves the flash when no search round runs, either over budget or with a
  // round count of 0.
  drawPoint(x, y);
  bool struck = false;
  if (!overBudget) {
    // Stops at the first hit, so x and y still hold the struck point for the bolt and for the
    // event's place.
    for (int32_t round = 0; round < mSearchDamageRounds && !struck; ++round) {
      drawPoint(x, y);
      struck = Strike(x, y);
    }
  }
  EScene* scene = EScene::Get();
  // The flash may appear without a hit too, as mere weather. It is left out while another flash is
  // active, and otherwise shown in kBoltPercent of 100 cases.
  if (scene != nullptr && scene->mFlash != nullptr && !scene->mFlash->IsFlashActive() &&
      BLRand15() % 100 < kBoltPercent) {
    scene->mFlash->Flash(kFlashMilliseconds);
    DrawBolt(x, y, struck);
  }
  // A miss does not start the event, even when a flash was shown.
  if (!struck) return 0;
  place.x = x;
  place.y = y;
  place.z = 0.0f;
  MarkActive();
  return 2;
}

bool EFPEventFlashStrike::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  if (reset) mDamageRadius = 250.0f;
  float metres = 0.0f;
  const bool radius = ReadFloatParameter(element, "DamageRadius", metres);
  // The file gives metres while the field holds world units. The conversion happens only after a
  // successful read, so a missing key keeps the radius already set.
  if (radius) mDamageRadius = fpevents::MetersToUnits(metres);
  const bool rounds = ReadIntParameter(element, "SearchDamageRounds", mSearchDamageRounds);
  return base && radius && rounds;
}

int32_t EFPEventFlashStrike::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreFlashStrike, 1); }

void EFPEventFlashStrike::Update() {
  // A struck person's identifier is 1 or more; with -1 the event follows its fires.
  if (mStruckPersonId >= 1) {
    fpevents::CheckTrackedPerson(*this, mStruckPersonId);
  } else {
    fpevents::CheckEventFires(*this);
  }
}

// ---------------------------------------------------------------------------------------------
// Christmas trees

EFPChristmastreeBurn::EFPChristmastreeBurn() : EFreeplayEvent("EFPChristmastreeBurn") {
  mTextId = u"ID_FREEPLAY_EVENT_CHRISTMASTREEBURN";
  mSupervisorStart = u"ID_SUPERV_EVENT_112";
}

bool EFPChristmastreeBurn::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  FireWriteIds(archive, mTreeIds);
  archive.WriteBool(mIgnoreDate);
  archive.WriteInt32(mMinBurnTrees);
  archive.WriteInt32(mMaxBurnTrees);
  return !archive.HasFailed();
}

// Reads in the order SerializeTo writes: tree list, date switch, minimum, maximum. The fields are
// set together at the end, so a failure midway leaves the trees and limits as they were.
bool EFPChristmastreeBurn::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  uint32_t count = 0;
  std::vector<int32_t> ids;
  if (!FireReadSignedCount(archive, count) || !FireReadIds(archive, count, ids)) return false;
  bool ignoreDate = false;
  int32_t minTrees = 1;
  int32_t maxTrees = 1;
  archive.ReadBool(ignoreDate);
  archive.ReadInt32(minTrees);
  archive.ReadInt32(maxTrees);
  if (archive.HasFailed()) return false;
  mTreeIds = std::move(ids);
  mIgnoreDate = ignoreDate;
  mMinBurnTrees = minTrees;
  mMaxBurnTrees = maxTrees;
  return true;
}

// Collects the trees by name and hides them until Trigger shows the drawn ones. The list is
// cleared first, so a second call does not add a tree twice.
void EFPChristmastreeBurn::Init() {
  EFreeplayEvent::Init();
  mTreeIds.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* tree = dynamic_cast<EGenericObject*>(node->mValue);
    if (tree == nullptr || tree->GetKind() != AK_OBJECT || !FireNameIs(*tree, "Christmastree")) continue;
    tree->SetFlag(OF_HIDDEN);
    tree->Hide();
    mTreeIds.push_back(tree->mID);
  }
}

// True in December except from the 24th to the 26th: 23 December passes, 25 December does not, and
// other months fail in any case.
bool EFPChristmastreeBurn::IsTreeDate(int32_t day, int32_t month) {
  if (day >= 24 && day <= 26) return false;
  return month == 12;
}

int32_t EFPChristmastreeBurn::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)overBudget;
  const std::tm date = FreeplayLocalDate();
  // tm_mon counts from 0, so December arrives as 11 and needs the added 1.
  if (!mIgnoreDate && !IsTreeDate(date.tm_mday, date.tm_mon + 1)) return 0;
  std::vector<EGenericObject*> candidates;
  for (int32_t id : mTreeIds) {
    if (EGenericObject* tree = FirePreparedObject(*this, id, false)) candidates.push_back(tree);
  }
  // A maximum below the minimum draws the minimum (no division by zero).
  const int32_t count = fpevents::DrawInRange(mMinBurnTrees, mMaxBurnTrees, true);
  // All or nothing: if 5 are drawn and only 3 trees are usable, no tree burns.
  if (count <= 0 || static_cast<size_t>(count) > candidates.size()) return 0;
  std::vector<EGenericObject*> drawn;
  for (int32_t i = 0; i < count; ++i) {
    const size_t index = static_cast<size_t>(BLRand15()) % candidates.size();
    drawn.push_back(candidates[index]);
    // A drawn tree leaves the candidates, so none is picked twice and the list cannot run empty
    // before `count` trees are drawn.
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
  }
  FireTakeNumber(*this);
  for (EGenericObject* tree : drawn) {
    // Undoes both steps of Init, the flag and the hiding, before the tree is lit.
    tree->ClearFlag(OF_HIDDEN);
    tree->Show();
    FireIgniteAllAfresh(*tree, *this);
  }
  place = FirePlace(*drawn.front());
  // The first tree drawn stands for the whole group; this is the one Trigger here that also hands
  // back an object.
  object = drawn.front();
  MarkActive();
  return 2;
}

bool EFPChristmastreeBurn::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  const bool minTrees = ReadIntParameter(element, "MinBurnTrees", mMinBurnTrees);
  const bool maxTrees = ReadIntParameter(element, "MaxBurnTrees", mMaxBurnTrees);
  const bool ignoreDate = ReadBoolParameter(element, "IgnoreDate", mIgnoreDate);
  // The limits are compared only when both were read.
  if (minTrees && maxTrees) fpevents::CheckRange(mTypeName, "MinBurnTrees", "MaxBurnTrees", mMinBurnTrees, mMaxBurnTrees);
  return base && minTrees && maxTrees && ignoreDate;
}

int32_t EFPChristmastreeBurn::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreChristmasTreeBurn, 1); }

void EFPChristmastreeBurn::Update() {
  // The achievement is considered only when CheckEventFires returns true, and not again once it
  // has been achieved.
  if (!fpevents::CheckEventFires(*this)) return;
  EAchievements* achievements = EAchievements::Get();
  if (achievements == nullptr || achievements->IsAchieved(kAchievement)) return;
  // Unlocked and shown through the missions' seam, so that a watcher of the game (the scripted
  // player) hears the popup too.
  UnlockMissionAchievement(kAchievement);
}

// ---------------------------------------------------------------------------------------------
// Explosion

EFPBombExplosion::EFPBombExplosion() : EFreeplayEvent("EFPBombExplosion") {
  mTextId = u"ID_FREEPLAY_EVENT_BOMB_EXPLOSION";
}

bool EFPBombExplosion::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  FireWriteIds(archive, mCandidateIds);
  archive.WriteInt32(mMapType);
  return !archive.HasFailed();
}

// The record holds the candidate list and then the map type, as written by SerializeTo; both are
// set only after everything was read.
bool EFPBombExplosion::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  uint32_t count = 0;
  std::vector<int32_t> ids;
  if (!FireReadSignedCount(archive, count) || !FireReadIds(archive, count, ids)) return false;
  int32_t mapType = -1;
  archive.ReadInt32(mapType);
  if (archive.HasFailed()) return false;
  mCandidateIds = std::move(ids);
  mMapType = mapType;
  return true;
}

// Collects the plain objects that have exactly one fire object, and that of the explosion's
// material. Without this material in the scene the list stays empty and Trigger returns 0.
void EFPBombExplosion::Init() {
  EFreeplayEvent::Init();
  mCandidateIds.clear();
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const Material* material = scene->FindMaterial(kMaterial);
  if (material == nullptr) return;
  for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
    auto* object = dynamic_cast<EGenericObject*>(node->mValue);
    if (object == nullptr || object->GetKind() != AK_OBJECT || object->mFireObjects.size() != 1) continue;
    const auto* fire = dynamic_cast<const EFireObject*>(object->mFireObjects.front());
    // Materials are compared by pointer, against the one the scene returned for the name.
    if (fire == nullptr || fire->mMaterial != material) continue;
    mCandidateIds.push_back(object->mID);
    const Prototype* prototype = object->GetPrototype();
    if (prototype != nullptr && BLAnsiCompareNoCase(prototype->mName.ToNarrow().GetText(), kHiddenPrototype) == 0) {
      // Objects of this one prototype lose their visible model but remain candidates like the
      // others.
      object->HideModel();
    }
  }
}

// Draws a prepared object, sets the wording, lights all its fires afresh and plays the sound at
// its place. The checks come first, so nothing is changed when no candidate is left.
int32_t EFPBombExplosion::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  EGenericObject* chosen = FireChoosePrepared(*this, mCandidateIds);
  if (chosen == nullptr) return 0;
  // Map type 2 has a fixed text; on other maps an even or odd draw decides between sewerage and
  // bomb.
  if (mMapType == 2) {
    mTextId = u"ID_FREEPLAY_EVENT_BOMB_EXPLOSION_MAP_DRILL";
    mSupervisorStart = u"ID_SUPERV_EVENT_106";
  } else if (BLRand15() % 2 == 0) {
    mTextId = u"ID_FREEPLAY_EVENT_SEWERAGE_EXPLOSION";
    mSupervisorStart = u"ID_SUPERV_EVENT42";
  } else {
    mTextId = u"ID_FREEPLAY_EVENT_BOMB_EXPLOSION";
    mSupervisorStart = u"ID_SUPERV_EVENT41";
  }
  FireIgniteAllAfresh(*chosen, *this);
  place = FirePlace(*chosen);
  // About half of the draws choose each sound: 16383 / 32767 lies just below 0.5 and plays
  // explosion03, 16384 just above and plays explosion04.
  const bool third = static_cast<float>(BLRand15()) / 32767.0f < 0.5f;
  Game::PlaySample3D(third ? "mod:Audio/FX/destruction/explosion03.wav" : "mod:Audio/FX/destruction/explosion04.wav",
                     place, false);
  MarkActive();
  if (EFreeplay* controller = FireController()) controller->SetLoseDelay(kLoseDelaySeconds);
  return 2;
}

bool EFPBombExplosion::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  const bool mapType = ReadIntParameter(element, "MapType", mMapType);
  return base && mapType;
}

int32_t EFPBombExplosion::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreBombExplosion, 1); }

void EFPBombExplosion::Update() { fpevents::CheckEventFires(*this); }

// ---------------------------------------------------------------------------------------------
// Forest fire

EFPForestFire::EFPForestFire() : EFreeplayEvent("EFPForestFire") { mTextId = u"ID_FREEPLAY_EVENT_FORESTFIRE"; }

// The range comes first and the count is unsigned here, so this record does not use FireWriteIds;
// the reader must keep the same order and type.
bool EFPForestFire::SerializeTo(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeTo(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  archive.WriteFloat(mBurnRange);
  archive.WriteUInt32(static_cast<uint32_t>(mForestIds.size()));
  for (int32_t id : mForestIds) archive.WriteInt32(id);
  return !archive.HasFailed();
}

bool EFPForestFire::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayEvent::SerializeFrom(archive)) return false;
  if (!FireOwnRecord(archive)) return true;
  float range = kDefaultBurnRange;
  uint32_t count = 0;
  archive.ReadFloat(range);
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  // A range that is infinite or not a number fails the archive, since it would later be the size
  // of the grid query.
  if (!std::isfinite(range)) {
    archive.SetFailed();
    return false;
  }
  std::vector<int32_t> ids;
  if (!FireReadIds(archive, count, ids)) return false;
  mBurnRange = range;
  mForestIds = std::move(ids);
  // The material names are not in the record, so they are looked up again in the current scene.
  FindTreeMaterials();
  return true;
}

// Keeps the names the scene knows, not pointers, because the scene owns the materials; Trigger
// resolves them again.
void EFPForestFire::FindTreeMaterials() {
  mTreeMaterials.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (const char* name : kFireTreeMaterials) {
    if (scene->FindMaterial(name) != nullptr) mTreeMaterials.emplace_back(name);
  }
}

void EFPForestFire::Init() {
  EFreeplayEvent::Init();
  mForestIds.clear();
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      const Actor* forest = node->mValue;
      // The starting points are plain objects recognised by name, in any case of letters.
      if (forest != nullptr && forest->GetKind() == AK_OBJECT && FireNameIs(*forest, "FORESTFIRE")) {
        mForestIds.push_back(forest->mID);
      }
    }
  }
  FindTreeMaterials();
}

// Lights one prepared object, then every fire object of a tree material within the burn range
// around it. The spread happens at once, here, and all these fires carry the same number.
int32_t EFPForestFire::Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) {
  (void)object;
  (void)overBudget;
  if (mForestIds.empty()) return 0;
  EGenericObject* chosen = FireChoosePrepared(*this, mForestIds);
  if (chosen == nullptr) return 0;
  FireTakeNumber(*this);
  FireIgniteAllAfresh(*chosen, *this);
  place = FirePlace(*chosen);
  // The materials are looked up by name now: the scene owns them.
  std::vector<const Material*> materials;
  if (const EScene* scene = EScene::Get()) {
    for (const BLString& name : mTreeMaterials) materials.push_back(scene->FindMaterial(name.GetText()));
  }
  // The range is the half size of the query, and no exact distance is measured afterwards.
  const std::vector<Actor*> found = FireGridQuery(place.x, place.y, place.z, mBurnRange, AK_OBJECT);
  for (Actor* actor : found) {
    auto* tree = dynamic_cast<EGenericObject*>(actor);
    if (tree == nullptr) continue;
    // A copy again, since igniting may change the tree's list.
    const std::vector<Actor*> fires = tree->mFireObjects;
    for (Actor* fireActor : fires) {
      auto* fire = dynamic_cast<EFireObject*>(fireActor);
      if (fire == nullptr) continue;
      bool treeMaterial = false;
      for (const Material* material : materials) treeMaterial = treeMaterial || fire->mMaterial == material;
      if (!treeMaterial) continue;
      // The trees are only activated and lit; they do not get the full reset that the chosen
      // object's fires get.
      fire->Activate();
      FireIgniteTagged(*fire, mEventId);
    }
  }
  MarkActive();
  return 2;
}

bool EFPForestFire::LoadParameters(const BLXmlElement& element, bool reset) {
  const bool base = EFreeplayEvent::LoadParameters(element, reset);
  // A reset restores the default before the key is read, so a value from an earlier load does not
  // linger.
  if (reset) mBurnRange = kDefaultBurnRange;
  const bool range = ReadFloatParameter(element, "BurnRange", mBurnRange);
  return base && range;
}

int32_t EFPForestFire::GetPoints() const { return fpevents::ScoreSetting(fpparams::kScoreForestFire, 1); }

void EFPForestFire::Update() { fpevents::CheckEventFires(*this); }
