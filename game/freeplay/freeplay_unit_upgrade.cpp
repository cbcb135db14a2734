// A unit upgrade reaches the persons already on the map: those whose prototype is the unit's
// default or alternative one take the level, and the level's prototype when it differs from theirs.
// The quest box's purchase and a loaded game's bought upgrades both go through here.
#include <vector>

#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/actor.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/unit_catalogue.h"

namespace {

bool UnitUpgradeSameText(const BLWString& a, const BLWString& b) {
  return BLWideCompareNoCase(a.GetText(), b.GetText()) == 0;
}

void UnitUpgradePersons(const EPersonnelUnit& unit, int32_t level) {
  EScene* scene = EScene::Get();
  const EPersonnelVariant* variant = EUnitCatalogue::GetCurrentVariant(unit);
  if (scene == nullptr || variant == nullptr) return;
  const EUnitLevelPrototype& base = EUnitCatalogue::GetDefaultPrototype(unit);
  const EUnitLevelPrototype* target = variant->FindLevel(level);
  std::vector<EPerson*> persons;
  const ActorList& objects = scene->GetUpdateObjects();
  for (int i = 0; i < objects.GetCount(); ++i) {
    auto* person = dynamic_cast<EPerson*>(objects.Get(i));
    const Prototype* prototype = person != nullptr ? person->GetPrototype() : nullptr;
    if (prototype == nullptr) continue;
    const BLWString name(prototype->GetFileName().GetText());
    const bool matches = (!base.mPrototype.IsEmpty() && UnitUpgradeSameText(name, base.mPrototype)) ||
                         (!base.mAlternative.IsEmpty() && UnitUpgradeSameText(name, base.mAlternative));
    if (matches) persons.push_back(person);
  }
  // Changing a prototype may reorder the scene's lists: the persons are collected first.
  for (EPerson* person : persons) {
    person->SetUpgradeLevel(level);
    if (target == nullptr || target->mPrototype.IsEmpty()) continue;
    const BLWString current(person->GetPrototype() != nullptr ? person->GetPrototype()->GetFileName().GetText() : "");
    if (!UnitUpgradeSameText(current, target->mPrototype)) person->ChangePrototype(target->mPrototype.GetText());
  }
}

}  // namespace

void EFreeplay::ApplyUnitUpgrade(const BLWString& unitId, int32_t level) {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (catalogue == nullptr) return;
  for (const auto& unit : catalogue->GetPersonnel())
    if (UnitUpgradeSameText(unit->mId, unitId)) UnitUpgradePersons(*unit, level);
}
