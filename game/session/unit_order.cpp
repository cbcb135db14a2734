/*
 * Turns a catalogue vehicle unit into an order in separate steps that share one flat description.
 * FromUnit copies the current variant and its crew into that description, and the other functions
 * read nothing else about the unit. A chosen crew is a list of crew slot numbers, one per person,
 * which DefaultUnitCrew builds by asking CanAddUnitCrew before each addition. UnitOrderPrice sums
 * the prices from that list, and MakeUnitOrder takes the finished price as an argument, so the
 * caller must compute it first.
 */
#include "game/session/unit_order.h"

#include <cmath>

#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/scene/escene.h"
#include "game/session/order_stack.h"
#include "game/session/unit_catalogue.h"

namespace {

// Game objects of the prototype in the scene; 0 for an empty name or without a scene.
int UnitOrderCountInScene(const BLWString& prototype) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || prototype.IsEmpty()) return 0;
  return scene->CountObjectsOfPrototype(prototype.ToNarrow().GetText());
}

// The most a price may reach: a runaway factor stays a price the budget can compare.
constexpr double kUnitOrderPriceCap = 2.0e9;

}  // namespace

bool VehicleOrderInfo::FromUnit(const EVehicleUnit& unit, VehicleOrderInfo& out) {
  // Reset first, so a unit without a variant leaves an empty description and not that of an
  // earlier unit.
  out = VehicleOrderInfo{};
  const EVehicleVariant* variant = EUnitCatalogue::GetCurrentVariant(unit);
  if (variant == nullptr) return false;
  out.seats = variant->mSpace;
  out.loadSpace = variant->mLoadSpace;
  out.price = variant->mPrice;
  out.speed = variant->mSpeed;
  // The two lowest bits are independent: a send mode of 2 gives an orderable unit without flag0,
  // and 3 sets both.
  out.flag0 = (variant->mSendMode & 1) != 0;
  out.orderable = (variant->mSendMode & 2) != 0;
  out.unitId = variant->mUnitId;
  out.purposeId = variant->mTexts.mPurposeTextId;
  out.icon = variant->mTexts.mIconPath;
  out.picture = variant->mTexts.mUnitPicturePath;
  out.prototype = variant->mPrototype;
  // Counts accepted persons, not entries read, so skipped entries leave no gap: of three entries
  // with the second unavailable, the first and third fill slots 0 and 1.
  int slot = 0;
  for (const EUnitCrewEntry& entry : variant->mCrew) {
    if (slot >= kCrewSlots) break;
    const EPersonnelUnit* person = entry.mUnit;
    const EPersonnelVariant* personVariant = person != nullptr ? EUnitCatalogue::GetCurrentVariant(*person) : nullptr;
    if (personVariant == nullptr || !EUnitCatalogue::IsUnitAvailable(*person)) continue;
    CrewSlotInfo& crew = out.crew[slot];
    crew.unitId = personVariant->mUnitId;
    crew.purposeId = personVariant->mTexts.mPurposeTextId;
    crew.icon = personVariant->mTexts.mIconPath;
    crew.picture = personVariant->mTexts.mUnitPicturePath;
    crew.tooltipId = personVariant->mTexts.mTooltipTextId;
    const EUnitLevelPrototype& level = EUnitCatalogue::GetDefaultPrototype(*person);
    crew.prototype = level.mPrototype;
    crew.alternativePrototype = level.mAlternative;
    crew.seats = personVariant->mSpace;
    crew.index = slot;
    crew.price = personVariant->mPrice;
    crew.freeplayPrice = personVariant->mPrice;
    crew.defaultCount = entry.mDefaultCount;
    ++slot;
  }
  // Holds the full number of items and can exceed the slots filled below. Unlike the crew, a null
  // item leaves its slot empty with index -1.
  out.equipmentCount = static_cast<int32_t>(variant->mEquipment.size());
  for (int i = 0; i < kEquipmentSlots && i < out.equipmentCount; ++i) {
    const EEquipmentUnit* item = variant->mEquipment[static_cast<std::size_t>(i)];
    if (item == nullptr) continue;
    EquipmentSlotInfo& equipment = out.equipment[i];
    equipment.unitId = item->mId;
    equipment.imageBase = item->mTexts.mIconPath;
    equipment.tooltipId = item->mTexts.mTooltipTextId;
    equipment.purposeId = item->mTexts.mPurposeTextId;
    equipment.picture = item->mTexts.mUnitPicturePath;
    equipment.prototype = item->mPrototype;
    equipment.index = i;
  }
  return true;
}

// Persons and seats are limited separately because one person may need several seats: with 4
// seats, 3 of them used, a person needing 2 is refused since 3 + 2 exceeds 4.
bool CanAddUnitCrew(const VehicleOrderInfo& info, int chosen, int32_t seatsUsed, int type) {
  if (type < 0 || type >= VehicleOrderInfo::kCrewSlots) return false;
  const CrewSlotInfo& crew = info.crew[type];
  return crew.index >= 0 && chosen < info.seats && chosen < VehicleOrderInfo::kCrewPlaces &&
         seatsUsed + crew.seats <= info.seats;
}

std::vector<int> DefaultUnitCrew(const VehicleOrderInfo& info) {
  std::vector<int> chosen;
  int32_t seatsUsed = 0;
  for (int type = 0; type < VehicleOrderInfo::kCrewSlots; ++type) {
    const CrewSlotInfo& crew = info.crew[type];
    if (crew.index < 0) continue;
    for (int n = 0; n < crew.defaultCount; ++n) {
      // Ends this slot alone; a later slot whose persons need fewer seats may still fill what is
      // left.
      if (!CanAddUnitCrew(info, static_cast<int>(chosen.size()), seatsUsed, type)) break;
      chosen.push_back(type);
      seatsUsed += crew.seats;
    }
  }
  return chosen;
}

int32_t UnitCrewPrice(const VehicleOrderInfo& info, const CrewSlotInfo& crew, const std::vector<int>& chosen,
                      bool freeplay) {
  if (!freeplay) return crew.price;
  const double base = crew.freeplayPrice != 0 ? crew.freeplayPrice : crew.price;
  int fielded = UnitOrderCountInScene(crew.prototype);
  if (!crew.alternativePrototype.IsEmpty()) fielded += UnitOrderCountInScene(crew.alternativePrototype);
  // The person being priced counts too if already in the list. With a base of 100, an increase of
  // 10 percent, two alike chosen and none on the map, each costs 100 * 1.1 * 1.1 = 121.
  for (const int type : chosen) {
    if (type >= 0 && type < VehicleOrderInfo::kCrewSlots && info.crew[type].index >= 0 &&
        BLWideCompareNoCase(info.crew[type].prototype.GetText(), crew.prototype.GetText()) == 0)
      ++fielded;
  }
  const UnitCatalogueFreeplay* controller = GetUnitCatalogueFreeplay();
  const double increase = controller != nullptr ? controller->GetPriceIncrease() : 0.0;
  const double price = std::floor(base * std::pow(1.0 + increase / 100.0, fielded) + 0.5);
  // Tested before the conversion, because turning a double outside the int32 range into an integer
  // is undefined. The cap itself fits an int32.
  if (!std::isfinite(price) || price > kUnitOrderPriceCap) return static_cast<int32_t>(kUnitOrderPriceCap);
  return static_cast<int32_t>(price);
}

int32_t UnitOrderPrice(const VehicleOrderInfo& info, const std::vector<int>& chosen, bool freeplay) {
  int32_t cost = info.price;
  for (const int type : chosen)
    if (type >= 0 && type < VehicleOrderInfo::kCrewSlots) cost += UnitCrewPrice(info, info.crew[type], chosen, freeplay);
  return cost;
}

EVehicleOrder MakeUnitOrder(const VehicleOrderInfo& info, const std::vector<int>& chosen, int32_t price, bool freeplay) {
  EVehicleOrder order;
  order.passengers = info.seats;
  order.transports = info.loadSpace;
  order.speed = static_cast<float>(info.speed);
  order.prototype = info.prototype;
  order.orderName = info.unitId;
  for (const int type : chosen) {
    if (type < 0 || type >= VehicleOrderInfo::kCrewSlots) continue;
    const CrewSlotInfo& crew = info.crew[type];
    // The random draw happens only for a slot with an alternative, so other crews do not advance
    // the shared sequence.
    const bool alternative = !crew.alternativePrototype.IsEmpty() && BLRand15() % 2 == 1;
    order.crew.push_back(alternative ? crew.alternativePrototype : crew.prototype);
  }
  order.price = price;
  // The speed test also prevents a division by zero. At speed 60 the order takes 1200 / 60 = 20
  // seconds.
  order.countdown = freeplay || info.speed <= 0 ? 0.0f : kUnitOrderDelayDistance / static_cast<float>(info.speed);
  return order;
}
