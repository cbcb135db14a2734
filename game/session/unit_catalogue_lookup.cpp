// The unit catalogue's lookups: units by id and prototype, the current variant of the running
// game, availability and visibility, and the vehicles' speeds and crews.
#include <algorithm>

#include "game/missions/mission.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/unit_catalogue.h"

namespace {

// The running game as the catalogue sees it.
struct UnitCatalogueGameView {
  const Game* session = nullptr;
  const EMission* mission = nullptr;

  // The mission initialiser reads session, so session must stay declared above mission: members
  // are built in declaration order, whatever the order of this list. Built without a game, both
  // stay null.
  UnitCatalogueGameView() : session(Game::Get()), mission(session != nullptr ? session->GetMission() : nullptr) {}
  // A -1 can mean that there is no mission or that the mission itself reports -1, so callers that
  // must tell the two apart test mission first.
  int32_t MissionIndex() const { return mission != nullptr ? mission->GetMissionIndex() : -1; }
};

// Scans in list order, so with a duplicated id the first unit wins. The result is a plain pointer
// into the catalogue's own list; the caller must not delete it.
template <class Unit>
Unit* FindUnitById(const std::vector<std::unique_ptr<Unit>>& list, const BLWString& id) {
  for (const auto& unit : list)
    if (unit->mId == id) return unit.get();
  return nullptr;
}

// An exact key comes before the general entry under key 0: in a map with keys 0 and 3, key 3 gets
// its own variant and key 7 gets the one under 0. A key stored with a null variant returns null at
// once, without trying key 0; CurrentVariant does try it in that case.
template <class Unit>
const typename Unit::VariantType* VariantForKey(const Unit& unit, int32_t key, bool freeplay) {
  const typename Unit::KeyMap& map = freeplay ? unit.mFreeplay : unit.mCampaign;
  if (auto* const* found = map.FindValue(key)) return *found;
  if (auto* const* fallback = map.FindValue(0)) return *fallback;
  return nullptr;
}

// Chooses the map first (freeplay when a freeplay controller exists, else campaign), then the key
// from the running game. Availability, visibility and the prototype searches below all build on
// this choice, so the same unit can answer differently from one mission to the next.
template <class Unit>
const typename Unit::VariantType* CurrentVariant(const Unit& unit) {
  const typename Unit::KeyMap* map = &unit.mCampaign;
  const typename Unit::VariantType* variant = nullptr;
  if (const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay()) {
    // The campaign of quests looks the current quest up; every other freeplay key 0.
    int32_t key = 0;
    // Without campaign progress the key becomes -1. A map that holds no such key then ends at the
    // key 0 fallback at the bottom.
    if (freeplay->GetStartKind() == 2) {
      const ECampaignProgress* progress = ECampaignProgress::Get();
      key = progress != nullptr ? progress->GetNextMission() : -1;
    }
    map = &unit.mFreeplay;
    if (auto* const* found = map->FindValue(key)) variant = *found;
  } else {
    const UnitCatalogueGameView game;
    if (game.mission != nullptr) {
      const int32_t index = game.MissionIndex();
      // An index of -1 names no entry, so the map's first variant is taken whatever its key is.
      if (index == -1) {
        if (const auto* first = map->First()) variant = first->mValue;
      } else if (auto* const* found = map->FindValue(index)) {
        variant = *found;
      }
    } else if (auto* const* found = map->FindValue(0)) {
      variant = *found;
    }
  }
  // The fallback searches the map chosen above, so in freeplay a unit is not given a variant of
  // its campaign map. It also covers a key that was found with a null variant.
  if (variant == nullptr)
    if (auto* const* fallback = map->FindValue(0)) variant = *fallback;
  return variant;
}

// Whether the freeplay base holds the vehicle's prototype (a personnel unit always counts).
bool UnitInFreeplayBase(const EVehicleVariant& variant) {
  // A count of 0 still passes; a negative count, or no freeplay controller at all, means the
  // vehicle is not in the base.
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  return freeplay != nullptr && freeplay->GetBaseVehicleCount(variant.mPrototype) >= 0;
}

// This overload lets the UnitAvailable template make the same call for personnel as for vehicles.
bool UnitInFreeplayBase(const EPersonnelVariant& variant) {
  (void)variant;
  return true;
}

// Whether the player can use the unit now. The checks run from general to specific: a visible
// variant, a running game, then the freeplay base or the mission's keys.
template <class Unit>
bool UnitAvailable(const Unit& unit) {
  const auto* variant = CurrentVariant(unit);
  if (variant == nullptr || variant->mHidden) return false;
  const UnitCatalogueGameView game;
  if (game.session == nullptr) return false;
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  // Without a controller the kind reads 0, so a freeplay style game goes to the base test, which
  // then refuses vehicles and accepts personnel.
  const int32_t startKind = freeplay != nullptr ? freeplay->GetStartKind() : 0;
  // Start kind 2 skips the base and is judged by mission keys, just like the campaign.
  if (game.session->IsFreeplayStyle() && startKind != 2) return UnitInFreeplayBase(*variant);
  if (game.mission == nullptr) return false;
  const int32_t index = game.MissionIndex();
  // The variant's own keys decide: in mission 5 a variant keyed 5 or 0 passes and one keyed 3
  // alone does not. With index -1 every visible variant passes.
  return index == -1 || variant->HasKey(index) || variant->HasKey(0);
}

// Weaker than UnitAvailable: neither the freeplay base nor the variant's keys are asked.
template <class Unit>
bool VisibleVariant(const Unit& unit) {
  const auto* variant = CurrentVariant(unit);
  return variant != nullptr && !variant->mHidden;
}

// Looks at the campaign map even while freeplay runs, and accepts a variant reached through key 0.
template <class Unit>
bool VisibleForKey(const Unit& unit, int32_t key) {
  const auto* variant = VariantForKey(unit, key, false);
  return variant != nullptr && !variant->mHidden;
}

// Stricter than VisibleForKey: a game must be running and the variant must carry the key itself. A
// variant keyed 0 alone is visible for key 4 but not listed for it.
template <class Unit>
bool ListedForKey(const Unit& unit, int32_t key) {
  if (Game::Get() == nullptr) return false;
  const auto* variant = VariantForKey(unit, key, false);
  return variant != nullptr && !variant->mHidden && variant->HasKey(key);
}

// Without any progress record every mission counts as unplayed.
bool MissionUnplayed(int32_t index) {
  const ECampaignProgress* progress = ECampaignProgress::Get();
  return progress == nullptr || progress->IsUnplayed(index);
}

// A unit is new when its variant names this very mission and the mission has not been played. A
// variant that serves the mission through key 0 alone is not new there, except in mission 0
// itself.
template <class Unit>
bool NewForMission(const Unit& unit) {
  const UnitCatalogueGameView game;
  // A mission exists only together with a session in this view, so the session needs no null test
  // of its own.
  if (game.mission == nullptr || game.session->IsFreeplayStyle()) return false;
  const auto* variant = CurrentVariant(unit);
  if (variant == nullptr || variant->mHidden || variant->mKeys.empty()) return false;
  const int32_t index = game.MissionIndex();
  return index >= 0 && MissionUnplayed(index) && variant->HasKey(index);
}

// The sign test comes first, so a negative key reaches neither the maps nor the campaign progress.
template <class Unit>
bool NewForKey(const Unit& unit, int32_t key) {
  return key >= 0 && ListedForKey(unit, key) && MissionUnplayed(key);
}

// Level 0 is the basic level, and also the answer while there is no campaign progress.
int32_t UnitUpgradeLevel(const BLWString& unitId) {
  const ECampaignProgress* progress = ECampaignProgress::Get();
  return progress != nullptr ? progress->GetUnitUpgradeLevel(unitId) : 0;
}

}  // namespace

EEquipmentUnit* EUnitCatalogue::FindEquipment(const BLWString& id) const { return FindUnitById(mEquipment, id); }

EPersonnelUnit* EUnitCatalogue::FindPersonnel(const BLWString& id) const { return FindUnitById(mPersonnel, id); }

EVehicleUnit* EUnitCatalogue::FindVehicle(const BLWString& id) const { return FindUnitById(mVehicles, id); }

// The position in the array is the department number that units store in mDepartment, so
// reordering the names would move units to other departments. The loop's bound of 4 must follow
// the array's length.
int32_t EUnitCatalogue::GetDepartmentIndex(const BLWString& name) {
  constexpr const char16_t* kDepartmentNames[] = {u"Fire Dept", u"Police", u"Ambulance", u"THW"};
  for (int32_t i = 0; i < 4; ++i)
    if (name == kDepartmentNames[i]) return i;
  return -1;
}

// An unknown name turns into -1, which then matches just those units whose mDepartment is -1.
std::vector<EPersonnelUnit*> EUnitCatalogue::GetPersonnelOfDepartment(const BLWString& name) const {
  std::vector<EPersonnelUnit*> out;
  const int32_t department = GetDepartmentIndex(name);
  for (const auto& unit : mPersonnel)
    if (unit->mDepartment == department) out.push_back(unit.get());
  return out;
}

// The templates are private to this file, so the class offers one plain overload for each unit
// type and passes it on.
const EVehicleVariant* EUnitCatalogue::GetVariantForKey(const EVehicleUnit& unit, int32_t key, bool freeplay) {
  return VariantForKey(unit, key, freeplay);
}

const EPersonnelVariant* EUnitCatalogue::GetVariantForKey(const EPersonnelUnit& unit, int32_t key, bool freeplay) {
  return VariantForKey(unit, key, freeplay);
}

const EVehicleVariant* EUnitCatalogue::GetCurrentVariant(const EVehicleUnit& unit) { return CurrentVariant(unit); }

const EPersonnelVariant* EUnitCatalogue::GetCurrentVariant(const EPersonnelUnit& unit) {
  return CurrentVariant(unit);
}

// Returns a reference either into the unit's current variant or to a static empty record, so it
// does not dangle after the call. Callers recognise the empty record by its empty mPrototype.
const EUnitLevelPrototype& EUnitCatalogue::GetDefaultPrototype(const EPersonnelUnit& unit) {
  static const EUnitLevelPrototype kNone;
  const EPersonnelVariant* variant = CurrentVariant(unit);
  const EUnitLevelPrototype* pair = variant != nullptr ? variant->FindLevel(0) : nullptr;
  return pair != nullptr ? *pair : kNone;
}

bool EUnitCatalogue::IsUnitAvailable(const EVehicleUnit& unit) { return UnitAvailable(unit); }
bool EUnitCatalogue::IsUnitAvailable(const EPersonnelUnit& unit) { return UnitAvailable(unit); }
bool EUnitCatalogue::HasVisibleVariant(const EVehicleUnit& unit) { return VisibleVariant(unit); }
bool EUnitCatalogue::HasVisibleVariant(const EPersonnelUnit& unit) { return VisibleVariant(unit); }
bool EUnitCatalogue::IsVisibleForKey(const EVehicleUnit& unit, int32_t key) { return VisibleForKey(unit, key); }
bool EUnitCatalogue::IsVisibleForKey(const EPersonnelUnit& unit, int32_t key) { return VisibleForKey(unit, key); }
bool EUnitCatalogue::IsListedForKey(const EVehicleUnit& unit, int32_t key) { return ListedForKey(unit, key); }
bool EUnitCatalogue::IsListedForKey(const EPersonnelUnit& unit, int32_t key) { return ListedForKey(unit, key); }
bool EUnitCatalogue::IsNewForMission(const EVehicleUnit& unit) { return NewForMission(unit); }
bool EUnitCatalogue::IsNewForMission(const EPersonnelUnit& unit) { return NewForMission(unit); }
bool EUnitCatalogue::IsNewForKey(const EVehicleUnit& unit, int32_t key) { return NewForKey(unit, key); }
bool EUnitCatalogue::IsNewForKey(const EPersonnelUnit& unit, int32_t key) { return NewForKey(unit, key); }

// Compares with the prototypes of the unit's present upgrade level, not with level 0 as
// GetDefaultPrototype does, so an upgraded person is found by the prototype now in use.
EPersonnelUnit* EUnitCatalogue::FindPersonnelByPrototype(const BLWString& prototype) const {
  for (const auto& unit : mPersonnel) {
    const EPersonnelVariant* variant = CurrentVariant(*unit);
    if (variant == nullptr) continue;
    const int32_t level = UnitUpgradeLevel(unit->mId);
    const EUnitLevelPrototype* pair = variant->FindLevel(level);
    // A level without an entry drops straight to level 0: at level 2 with entries for 0 and 1, the
    // entry for 0 is used.
    if (pair == nullptr && level > 0) pair = variant->FindLevel(0);
    if (pair == nullptr) continue;
    // The alternative is optional. Without the emptiness test an empty search name would match the
    // units that have none.
    if (pair->mPrototype == prototype || (!pair->mAlternative.IsEmpty() && pair->mAlternative == prototype))
      return unit.get();
  }
  return nullptr;
}

// Compares the file name exactly with each current variant, so the first unit in catalogue order
// wins when several share a prototype.
EVehicleUnit* EUnitCatalogue::FindVehicleByPrototype(const BLWString& prototype) const {
  for (const auto& unit : mVehicles) {
    const EVehicleVariant* variant = CurrentVariant(*unit);
    if (variant != nullptr && variant->mPrototype == prototype) return unit.get();
  }
  return nullptr;
}

// Matches the id of the current variant, whereas FindVehicle matches the id of the unit that holds
// the variants.
EVehicleUnit* EUnitCatalogue::FindVehicleByVariantId(const BLWString& id) const {
  for (const auto& unit : mVehicles) {
    const EVehicleVariant* variant = CurrentVariant(*unit);
    if (variant != nullptr && variant->mUnitId == id) return unit.get();
  }
  return nullptr;
}

float EUnitCatalogue::GetVehicleSpeed(const BLWString& prototype) const {
  const EVehicleUnit* unit = FindVehicleByPrototype(prototype);
  const EVehicleVariant* variant = unit != nullptr ? CurrentVariant(*unit) : nullptr;
  // A variant without "speed" reads 0: such a vehicle would never arrive.
  if (variant == nullptr || variant->mSpeed <= 0) return kDefaultVehicleSpeed;
  // The stored speed is raised by the factor 1 / 0.9: a stored 90 becomes 100, and 45 becomes 50.
  return static_cast<float>(variant->mSpeed) / 0.9f;
}

// Gives one id for each crew entry, whatever its default count; Game::GetVehicleUnitCrew repeats
// an id for each person.
std::vector<BLWString> EUnitCatalogue::GetCrewIds(const EVehicleUnit& unit) {
  std::vector<BLWString> ids;
  if (const EVehicleVariant* variant = CurrentVariant(unit))
    for (const EUnitCrewEntry& crew : variant->mCrew) ids.push_back(crew.mUnit->mId);
  return ids;
}

// ---------------------------------------------------------------------------------------------
// What the running game asks of the catalogue

bool Game::FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EVehicleUnit* unit = catalogue != nullptr ? catalogue->FindVehicle(unitName.ToWide()) : nullptr;
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  // The entry is filled after this test, so a failed call leaves the caller's values as they were.
  if (variant == nullptr) return false;
  entry.prototypeFile = variant->mPrototype;
  entry.passengers = variant->mSpace;
  entry.transports = variant->mLoadSpace;
  // This is the stored speed without the division by 0.9 that FindUnitSpeed applies: a stored 90
  // stays 90 here and becomes 100 there.
  entry.speed = static_cast<float>(variant->mSpeed);
  return true;
}

namespace {

// Whether the prototype file names the prototype: its file name, or the name the prototype of
// that file carries.
bool CatalogueFileNamesPrototype(const BLWString& file, const BLWString& name) {
  // An empty file names nothing. GetUnitUpgradeLevel relies on this when a level has no
  // alternative prototype.
  if (file.IsEmpty()) return false;
  // The direct comparison spares the prototype lookup whenever the caller already passed the file
  // name.
  if (file == name) return true;
  PrototypeLookup* lookup = GetPrototypeLookup();
  const Prototype* prototype = lookup != nullptr ? lookup->GetPrototype(file) : nullptr;
  return prototype != nullptr && prototype->mName == name;
}

// The current variant of the first vehicle unit whose default prototype is the named one.
const EVehicleVariant* CatalogueVariantOfPrototype(const BLString& prototypeName) {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (catalogue == nullptr || prototypeName.IsEmpty()) return nullptr;
  const BLWString name = prototypeName.ToWide();
  for (const auto& unit : catalogue->GetVehicles()) {
    const EVehicleVariant* variant = EUnitCatalogue::GetCurrentVariant(*unit);
    if (variant != nullptr && CatalogueFileNamesPrototype(variant->mPrototype, name)) return variant;
  }
  return nullptr;
}

}  // namespace

bool Game::FindUnitSpeed(const BLString& prototypeName, float& speed) const {
  const EVehicleVariant* variant = CatalogueVariantOfPrototype(prototypeName);
  // A unit without a speed leaves the vehicle at its own: it would not move at all.
  if (variant == nullptr || variant->mSpeed <= 0) return false;
  // Uses the same conversion as GetVehicleSpeed. That method answers an unusable speed with a
  // default, while this one returns false and leaves the argument untouched.
  speed = static_cast<float>(variant->mSpeed) / 0.9f;
  return true;
}

bool Game::FindUnitSeats(const BLString& prototypeName, int32_t& passengers, int32_t& transports) const {
  const EVehicleVariant* variant = CatalogueVariantOfPrototype(prototypeName);
  if (variant == nullptr) return false;
  passengers = variant->mSpace;
  transports = variant->mLoadSpace;
  return true;
}

// Matches the file name alone; a name that the prototype carries inside is not tried here, unlike
// in FindUnitSpeed and FindUnitSeats.
bool Game::FindVehicleUnitOfPrototype(const BLWString& prototypeFile, BLString& unitName) const {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EVehicleUnit* unit =
      catalogue != nullptr && !prototypeFile.IsEmpty() ? catalogue->FindVehicleByPrototype(prototypeFile) : nullptr;
  if (unit == nullptr) return false;
  unitName = unit->mId.ToNarrow();
  return true;
}

bool Game::GetVehicleUnitCrew(const BLString& unitName, std::vector<BLString>& crew) const {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EVehicleUnit* unit = catalogue != nullptr ? catalogue->FindVehicle(unitName.ToWide()) : nullptr;
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  if (variant == nullptr) return false;
  // Cleared only once the variant is known, so a failed call keeps the caller's list.
  crew.clear();
  for (const EUnitCrewEntry& entry : variant->mCrew) {
    if (entry.mUnit == nullptr) continue;
    // No vehicle seats more than this; a larger count in a unit file is cut.
    const int32_t count = std::min(entry.mDefaultCount, static_cast<int32_t>(EVehicleOrder::kMaxStoredCrew));
    for (int32_t i = 0; i < count; ++i) crew.push_back(entry.mUnit->mId.ToNarrow());
  }
  return true;
}

bool Game::GetPersonnelPrototype(const BLString& unitName, BLWString& fileName) const {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EPersonnelUnit* unit = catalogue != nullptr ? catalogue->FindPersonnel(unitName.ToWide()) : nullptr;
  if (unit == nullptr) return false;
  // Takes the level 0 prototype whatever the person's upgrade level is.
  const EUnitLevelPrototype& level = EUnitCatalogue::GetDefaultPrototype(*unit);
  if (level.mPrototype.IsEmpty()) return false;
  fileName = level.mPrototype;
  return true;
}

// The name is matched against the level 0 prototypes, then the level is read from the progress by
// the unit's id. A result of 0 can therefore mean a basic unit or a name that matched none.
int32_t Game::GetUnitUpgradeLevel(const BLString& prototypeName) const {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (catalogue == nullptr || prototypeName.IsEmpty()) return 0;
  const BLWString name = prototypeName.ToWide();
  for (const auto& unit : catalogue->GetPersonnel()) {
    const EUnitLevelPrototype& level = EUnitCatalogue::GetDefaultPrototype(*unit);
    if (CatalogueFileNamesPrototype(level.mPrototype, name) || CatalogueFileNamesPrototype(level.mAlternative, name))
      return UnitUpgradeLevel(unit->mId);
  }
  return 0;
}
