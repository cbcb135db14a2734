// The program's table of route search kinds: for each kind how an empty search is made (a
// savegame's record is read into it) and how a search is started. A new kind is entered here,
// one line in `kProgramKinds`, and nowhere else; the route finder's Start*Search functions and
// its savegame reader find the kinds through this table.
#include <array>
#include <memory>
#include <vector>

#include "game/routefinder/heli_search.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/street_search.h"

namespace {

// Free terrain: persons, vehicles and boats.
std::unique_ptr<ERouterSearch> MakeEmptyLocalSearch() { return std::make_unique<ERouterLocalSearch>(); }
std::unique_ptr<ERouterSearch> StartLocalSearch(EGenericObject* object, const ETransform& start,
                                                const ERouterTarget* target, int32_t flags, int32_t, int32_t) {
  return std::make_unique<ERouterLocalSearch>(object, start, target, flags);
}

// Street graphs: vehicles and boats; the two values are the street type and the cost mode.
std::unique_ptr<ERouterSearch> MakeEmptyStreetSearch() { return std::make_unique<ERouterStreetSearch>(); }
std::unique_ptr<ERouterSearch> StartStreetSearch(EGenericObject* object, const ETransform& start,
                                                 const ERouterTarget* target, int32_t flags, int32_t streetType,
                                                 int32_t costMode) {
  return std::make_unique<ERouterStreetSearch>(object, start, target, flags, streetType, costMode);
}
// Helicopters: the further value is the landing heading in whole radians (-1 for none; callers
// that need an exact heading make the search themselves).
std::unique_ptr<ERouterSearch> MakeEmptyHeliSearch() { return std::make_unique<ERouterHeliSearch>(); }
std::unique_ptr<ERouterSearch> StartHeliSearch(EGenericObject* object, const ETransform& start,
                                               const ERouterTarget* target, int32_t flags, int32_t value1, int32_t) {
  return std::make_unique<ERouterHeliSearch>(object, start, target, flags, static_cast<float>(value1));
}

// Kinds 1 (free terrain), 2 (street graph) and 3 (helicopter).
constexpr int32_t kSearchKindCount = 4;

struct KindEntry {
  int32_t kind;
  ERouteFinder::SearchKind makers;
};

// The kinds the program has, each with its two makers.
const std::vector<KindEntry> kProgramKinds = {
    {ERouterSearch::kLocal, {&MakeEmptyLocalSearch, &StartLocalSearch}},
    {ERouterSearch::kStreet, {&MakeEmptyStreetSearch, &StartStreetSearch}},
    {ERouterSearch::kHeli, {&MakeEmptyHeliSearch, &StartHeliSearch}},
};

std::array<ERouteFinder::SearchKind, kSearchKindCount>& Table() {
  static std::array<ERouteFinder::SearchKind, kSearchKindCount> table = [] {
    std::array<ERouteFinder::SearchKind, kSearchKindCount> t{};
    for (const KindEntry& entry : kProgramKinds)
      if (entry.kind > 0 && entry.kind < kSearchKindCount) t[static_cast<size_t>(entry.kind)] = entry.makers;
    return t;
  }();
  return table;
}

}  // namespace

void ERouteFinder::SetSearchKind(int32_t kind, const SearchKind& makers) {
  if (kind > 0 && kind < kSearchKindCount) Table()[static_cast<size_t>(kind)] = makers;
}

const ERouteFinder::SearchKind* ERouteFinder::FindSearchKind(int32_t kind) {
  if (kind <= 0 || kind >= kSearchKindCount) return nullptr;
  const SearchKind& makers = Table()[static_cast<size_t>(kind)];
  return makers.makeEmpty != nullptr || makers.start != nullptr ? &makers : nullptr;
}
