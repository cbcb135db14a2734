#include "game/persons/person_damage.h"

#include <array>
#include <unordered_map>

namespace {

struct DamageList {
  int32_t count = 0;
  std::array<int32_t, persondamage::kDamageListSize> sources{};
};

std::unordered_map<int32_t, DamageList>& Lists() {
  static std::unordered_map<int32_t, DamageList> lists;
  return lists;
}

}  // namespace

namespace persondamage {

void Record(int32_t personId, int32_t sourceId) {
  if (personId < 0) return;
  DamageList& list = Lists()[personId];
  list.sources[static_cast<size_t>(list.count % kDamageListSize)] = sourceId;
  // Counted on without end would overflow after two thousand million blows: the list then holds
  // its newest entries from the start of the window again.
  list.count = list.count < INT32_MAX - kDamageListSize ? list.count + 1 : kDamageListSize;
}

int32_t Count(int32_t personId) {
  const auto found = Lists().find(personId);
  return found != Lists().end() ? found->second.count : 0;
}

int32_t SourceAt(int32_t personId, int32_t index) {
  const auto found = Lists().find(personId);
  if (found == Lists().end() || index < 0) return -1;
  const DamageList& list = found->second;
  if (index >= list.count || index < list.count - kDamageListSize) return -1;
  return list.sources[static_cast<size_t>(index % kDamageListSize)];
}

void Forget(int32_t personId) { Lists().erase(personId); }

void Reset() { Lists().clear(); }

}  // namespace persondamage
