// The route finder's searches: starting, polling and cancelling them, the per-frame scheduler,
// and their part of the savegame.
#include <utility>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/profiling.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"

namespace {

// A saved search entry is at least its object identifier and its kind.
constexpr int kSmallestSavedSearch = 8;

bool Refuse(BLArchive& archive, const char* what, int32_t value) {
  BLConsolePrintf("?ERouteFinder::SerializeFrom: %s %d", what, value);
  archive.SetFailed();
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Starting, polling and cancelling

void ERouteFinder::StartLocalSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                    int32_t flags) {
  Start(ERouterSearch::kLocal, object, start, target, flags, 0, 0);
}

void ERouteFinder::StartStreetSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                     int32_t flags, int32_t value1, int32_t value2) {
  Start(ERouterSearch::kStreet, object, start, target, flags, value1, value2);
}

void ERouteFinder::StartHeliSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                   int32_t flags, int32_t value) {
  Start(ERouterSearch::kHeli, object, start, target, flags, value, 0);
}

void ERouteFinder::Start(int32_t kind, EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                         int32_t flags, int32_t value1, int32_t value2) {
  if (object == nullptr) return;
  CancelSearch(object);
  const SearchKind* makers = FindSearchKind(kind);
  if (makers == nullptr || makers->start == nullptr) {
    BLConsolePrintf("?ERouteFinder: no route search of kind %d", kind);
    return;
  }
  std::unique_ptr<ERouterSearch> search = makers->start(object, start, target, flags, value1, value2);
  if (search != nullptr) Enter(object->mID, std::move(search));
}

void ERouteFinder::Enter(int32_t objectId, std::unique_ptr<ERouterSearch> search) {
  Remove(objectId);
  Entry& entry = mSearches[objectId];
  entry.search = std::move(search);
  if (entry.search->GetState() == ERouterSearch::kComputing) Activate(entry);
}

void ERouteFinder::Activate(Entry& entry) {
  const int32_t weight = entry.search->GetWeight();
  ActiveList::Node* after = mActive.GetTail();
  while (after != nullptr && after->mValue->GetWeight() < weight) after = after->GetPrev();
  // A null anchor puts the entry at the head.
  entry.active = mActive.InsertAfter(after, entry.search.get());
}

void ERouteFinder::Deactivate(Entry& entry) {
  if (entry.active == nullptr) return;
  mActive.Remove(entry.active);
  entry.active = nullptr;
}

void ERouteFinder::Remove(int32_t objectId) {
  const auto at = mSearches.find(objectId);
  if (at == mSearches.end()) return;
  Deactivate(at->second);
  mSearches.erase(at);
}

int32_t ERouteFinder::GetSearchResult(EGenericObject* object, ERouterPath& path) {
  if (object == nullptr) return ERouterSearch::kFailed;
  const auto at = mSearches.find(object->mID);
  if (at == mSearches.end()) return ERouterSearch::kFailed;
  ERouterSearch& search = *at->second.search;
  if (search.GetState() == ERouterSearch::kComputing) return ERouterSearch::kComputing;
  const int32_t state = search.GetResult(path);
  Remove(object->mID);
  return state;
}

void ERouteFinder::CancelSearch(EGenericObject* object) {
  if (object != nullptr) Remove(object->mID);
}

ERouterSearch* ERouteFinder::FindSearch(const EGenericObject* object) const {
  if (object == nullptr) return nullptr;
  const auto at = mSearches.find(object->mID);
  return at != mSearches.end() ? at->second.search.get() : nullptr;
}

std::vector<const ERouterSearch*> ERouteFinder::GetActiveSearches() const {
  std::vector<const ERouterSearch*> out;
  for (ActiveList::Node* node = mActive.GetHead(); node != nullptr; node = node->GetNext()) out.push_back(node->mValue);
  return out;
}

double ERouteFinder::Now() {
  const ERouteFinder* finder = Get();
  return finder != nullptr ? finder->GetClockTime() : eng::SystemClock().Now();
}

// ---------------------------------------------------------------------------------------------
// The scheduler

void ERouteFinder::Update() {
  static const int element = eng::GetProfiler().AddElement("ERouteFinder::Update");
  (void)element;
  eng::ProfileScope scope("ERouteFinder::Update");
  // A savegame's stored shapes have been in use since the load.
  mShapesRead = false;
  if (mActive.IsEmpty()) return;
  // The budget is measured on the monotonic clock: the game clock stands still within a frame
  // under fixed stepping, which would give every search a full Compute each frame.
  double remaining = static_cast<double>(kFrameBudget);
  int64_t sum = 0;
  for (ActiveList::Node* node = mActive.GetHead(); node != nullptr; node = node->GetNext())
    sum += node->mValue->GetWeight();
  for (ActiveList::Node* node = mActive.GetHead(); node != nullptr && remaining > 0.0;) {
    ActiveList::Node* next = node->GetNext();
    const double t0 = mClock->Now();
    ERouterSearch* search = node->mValue;
    const int32_t weight = search->GetWeight();
    // The search's share among those not yet served this frame; earlier ones' leftovers included.
    const double slice = remaining / static_cast<double>(sum) * weight;
    sum -= weight;
    if (slice >= 0.0) {
      search->Compute(slice);
      if (search->GetState() != ERouterSearch::kComputing) {
        // Off the active list at once; the search stays until its object fetches the result.
        const auto at = mSearches.find(search->GetObjectId());
        if (at != mSearches.end() && at->second.search.get() == search) Deactivate(at->second);
      }
    }
    remaining -= mClock->Now() - t0;
    node = next;
  }
}

// ---------------------------------------------------------------------------------------------
// The savegame part

bool ERouteFinder::SerializeTo(BLArchive& archive) {
  if (!mEnvironment.SerializeTo(archive)) return false;
  archive.WriteInt32(kRecordWithShapes);
  archive.WriteInt32(static_cast<int32_t>(mSearches.size()));
  // In identifier order: the same scene gives the same bytes.
  for (const auto& [id, entry] : mSearches) {
    archive.WriteInt32(id);
    archive.WriteInt32(entry.search->GetKind());
    if (!entry.search->SerializeTo(archive)) return false;
  }
  // The shapes as they are: a loaded game rebuilt them with new serials, stamps and cell order,
  // and searches and path followers would answer otherwise than in the saved game.
  return mEnvironment.WriteShapes(archive) && !archive.HasFailed();
}

bool ERouteFinder::SerializeFrom(BLArchive& archive) {
  if (!mEnvironment.SerializeFrom(archive)) {
    BLConsolePrintf("ERouteFinder::SerializeFrom failed 1");
    return false;
  }
  int32_t reserved = 0, count = 0;
  if (archive.ReadInt32(reserved) == 0 || archive.ReadInt32(count) == 0) return false;
  if (count < 0 || count > kMaxSavedSearches || count > archive.GetFileSize() / kSmallestSavedSearch)
    return Refuse(archive, "search count out of range:", count);
  mReserved = reserved;
  const EScene* scene = EScene::Get();
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = -1, kind = 0;
    if (archive.ReadInt32(id) == 0 || archive.ReadInt32(kind) == 0) return false;
    const SearchKind* makers = FindSearchKind(kind);
    if (makers == nullptr || makers->makeEmpty == nullptr) return Refuse(archive, "unknown search kind", kind);
    // The record is read whether or not its object still exists: nothing else tells where the
    // next entry starts.
    std::unique_ptr<ERouterSearch> search = makers->makeEmpty();
    if (search == nullptr || !search->SerializeFrom(archive)) return false;
    if (search->GetObjectId() != id) return Refuse(archive, "search record of another object, entry", id);
    EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    // The object is gone: its search is dropped and loading goes on.
    if (object == nullptr || search->GetObject() == nullptr) continue;
    if (mSearches.count(id) != 0) continue;
    Enter(id, std::move(search));
  }
  if (reserved >= kRecordWithShapes) {
    if (!mEnvironment.ReadShapes(archive)) return false;
    mShapesRead = true;
  }
  return true;
}

bool ERouteFinder::WriteRouteTests(BLFile* file) const { return WriteRouteTestPoints(file, mRouteTests); }

bool ERouteFinder::ReadRouteTests(BLFile* file) { return ReadRouteTestPoints(file, mRouteTests); }
