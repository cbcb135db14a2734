// The visitor lists of waiting points, kept by point identifier.
#include "game/persons/waiting_point_visitors.h"

#include <algorithm>
#include <map>
#include <vector>

#include "game/actors/waiting_point.h"

namespace {

// Keeps one process-wide map from point identifier to person identifiers, created on first use,
// which the calls below share; adding creates a point's list, and removing its last visitor drops
// it.
std::map<int32_t, std::vector<int32_t>>& Lists() {
  static std::map<int32_t, std::vector<int32_t>> lists;
  return lists;
}

}  // namespace

void AddWaitingPointVisitor(const WaitingPoint& point, int32_t personId) {
  std::vector<int32_t>& list = Lists()[point.GetId()];
  if (std::find(list.begin(), list.end(), personId) == list.end()) list.push_back(personId);
}

bool RemoveWaitingPointVisitor(const WaitingPoint& point, int32_t personId) {
  auto found = Lists().find(point.GetId());
  if (found == Lists().end()) return false;
  std::vector<int32_t>& list = found->second;
  auto at = std::find(list.begin(), list.end(), personId);
  if (at == list.end()) return false;
  list.erase(at);
  // Comes last because list refers into this map entry and dangles once it is erased.
  if (list.empty()) Lists().erase(found);
  return true;
}

int CountWaitingPointVisitors(const WaitingPoint& point) {
  // Looks up with find because operator[] would add an empty list for each point merely counted.
  auto found = Lists().find(point.GetId());
  return found == Lists().end() ? 0 : static_cast<int>(found->second.size());
}

void ClearWaitingPointVisitors() { Lists().clear(); }

EGenericObject* GetWaitingPointSeat(const WaitingPoint& point) { return point.mAssociatedObject; }
