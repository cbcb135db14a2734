#include "game/routefinder/local_search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "baselib/cvar.h"
#include "engine/profiling.h"
#include "engine/timer.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"

namespace {

// Vehicle types that manoeuvre like persons: no reversing, turning on the spot.
constexpr int kTurnOnSpotVehicleTypes[] = {303, 411};
// The vehicle type whose curves take the ship arm length.
constexpr int kShipArmVehicleType = 10;
constexpr int kBoatClass = 5;
constexpr int kShipClass = 6;

// The console variables of the search, read when used. They are registered with the route
// finder's other variables; until they are, their defaults apply.
BLCVar* FindVariable(const char* name) {
  BLCVarManager* manager = BLCVarManager::Peek();
  return manager != nullptr ? manager->Find(name) : nullptr;
}
float FloatVar(const char* name, float fallback) {
  const BLCVar* v = FindVariable(name);
  return v != nullptr ? v->GetFloat() : fallback;
}
int IntVar(const char* name, int fallback) {
  const BLCVar* v = FindVariable(name);
  return v != nullptr ? v->GetInt() : fallback;
}
bool BoolVar(const char* name, bool fallback) {
  const BLCVar* v = FindVariable(name);
  return v != nullptr ? v->GetBool() : fallback;
}

float Distance2D(const eng::Vec4& a, const eng::Vec4& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The slice clock.
const eng::Clock* gSliceClock = nullptr;
const eng::Clock& SliceClock() { return gSliceClock != nullptr ? *gSliceClock : eng::SystemClock(); }

// ---------------------------------------------------------------------------------------------
// The node pool: a free list of node-sized blocks, cut ten at a time from chunks kept for the
// program's life.

struct NodePool {
  static constexpr std::size_t kBlocksPerRefill = 10;
  struct FreeBlock {
    FreeBlock* next;
  };
  FreeBlock* free = nullptr;
  std::size_t blocks = 0;
  std::size_t freeCount = 0;
  std::vector<std::unique_ptr<unsigned char[]>> chunks;

  static constexpr std::size_t BlockSize() {
    constexpr std::size_t align = alignof(std::max_align_t);
    return (std::max(sizeof(SearchNode), sizeof(FreeBlock)) + align - 1) / align * align;
  }
  void* Take() {
    if (free == nullptr) {
      // new[] of unsigned char is aligned for any object of the chunk's size.
      chunks.push_back(std::make_unique<unsigned char[]>(BlockSize() * kBlocksPerRefill));
      unsigned char* chunk = chunks.back().get();
      for (std::size_t i = kBlocksPerRefill; i-- > 0;) Give(chunk + i * BlockSize());
      blocks += kBlocksPerRefill;
    }
    FreeBlock* block = free;
    free = block->next;
    --freeCount;
    return block;
  }
  void Give(void* p) {
    auto* block = static_cast<FreeBlock*>(p);
    block->next = free;
    free = block;
    ++freeCount;
  }
};

NodePool& Pool() {
  static NodePool pool;
  return pool;
}

int32_t gNodeCounter = 0;

LocalSearchMoves* gMoves = nullptr;

}  // namespace

void SetLocalSearchMoves(LocalSearchMoves* moves) { gMoves = moves; }
LocalSearchMoves& GetLocalSearchMoves() { return gMoves != nullptr ? *gMoves : GetLocalSearchRules(); }

// ---------------------------------------------------------------------------------------------
// SearchNode

SearchNode::SearchNode() : index(++gNodeCounter) {}

SearchNode::SearchNode(int32_t savedIndex) : index(savedIndex) { RaiseCounter(savedIndex); }

void* SearchNode::operator new(std::size_t size) {
  if (size > NodePool::BlockSize()) return ::operator new(size);
  return Pool().Take();
}

void SearchNode::operator delete(void* block, std::size_t size) {
  if (block == nullptr) return;
  if (size > NodePool::BlockSize()) {
    ::operator delete(block);
    return;
  }
  Pool().Give(block);
}

std::size_t SearchNode::GetPoolBlockCount() { return Pool().blocks; }
std::size_t SearchNode::GetPoolFreeCount() { return Pool().freeCount; }
int32_t SearchNode::GetCounter() { return gNodeCounter; }
void SearchNode::RaiseCounter(int32_t index) { gNodeCounter = std::max(gNodeCounter, index); }

// ---------------------------------------------------------------------------------------------
// DetourKey

DetourKey::Cell DetourKey::Quantised() const {
  // The floor by truncation and a step down below zero: the same whole number as std::floor for
  // every value the conversion can hold, without the library call (keys are compared often).
  auto q = [](float v) {
    const double d = static_cast<double>(v);
    if (!(std::fabs(d) < 4.0e18)) return static_cast<int64_t>(std::floor(d));
    const int64_t whole = static_cast<int64_t>(d);
    return static_cast<double>(whole) > d ? whole - 1 : whole;
  };
  if (vehicle) return {obstacle, corner, true, q(heading * 5.0f), q(position.x / 80.0f), q(position.y / 80.0f)};
  return {obstacle, corner, false, q(position.x / 4.0f), q(position.y / 4.0f), 0};
}

bool DetourKey::operator<(const DetourKey& other) const { return Quantised() < other.Quantised(); }
bool DetourKey::operator==(const DetourKey& other) const { return Quantised() == other.Quantised(); }

// ---------------------------------------------------------------------------------------------
// The open list

// Arrays of finished open lists, emptied but with their storage, for the next lists.
struct LocalSearchOpenList::Kept {
  static constexpr std::size_t kMaxSets = 4;
  std::vector<Entry> heap;
  std::vector<SearchItem> arena;
  std::vector<uint32_t> freeSlots;

  // Never destroyed: a list may go after the program's statics.
  static std::vector<Kept>& Sets() {
    static auto* sets = new std::vector<Kept>();
    return *sets;
  }
};

LocalSearchOpenList::~LocalSearchOpenList() {
  if (mArena.capacity() == 0) return;
  std::vector<Kept>& sets = Kept::Sets();
  if (sets.size() >= Kept::kMaxSets) return;
  Clear();
  sets.push_back(Kept{std::move(mHeap), std::move(mArena), std::move(mFreeSlots)});
}

void LocalSearchOpenList::TakeKeptArrays() {
  std::vector<Kept>& sets = Kept::Sets();
  if (sets.empty()) return;
  Kept& kept = sets.back();
  mHeap.swap(kept.heap);
  mArena.swap(kept.arena);
  mFreeSlots.swap(kept.freeSlots);
  sets.pop_back();
}

void LocalSearchOpenList::Push(const SearchItem& item) {
  if (mArena.capacity() == 0) TakeKeptArrays();
  uint32_t slot = 0;
  if (!mFreeSlots.empty()) {
    slot = mFreeSlots.back();
    mFreeSlots.pop_back();
    mArena[slot] = item;
  } else {
    slot = static_cast<uint32_t>(mArena.size());
    mArena.push_back(item);
  }
  mHeap.push_back({item.priority, slot});
  Rise(mHeap.size() - 1);
}

SearchItem LocalSearchOpenList::Pop() {
  const uint32_t slot = mHeap.front().slot;
  SearchItem top = mArena[slot];
  mFreeSlots.push_back(slot);
  mHeap.front() = mHeap.back();
  mHeap.pop_back();
  if (!mHeap.empty()) Sink(0);
  return top;
}

void LocalSearchOpenList::Clear() {
  mHeap.clear();
  mArena.clear();
  mFreeSlots.clear();
}

void LocalSearchOpenList::Rise(std::size_t place) {
  const Entry entry = mHeap[place];
  while (place > 0) {
    const std::size_t parent = (place - 1) / 2;
    if (!(mHeap[parent].priority > entry.priority)) break;
    mHeap[place] = mHeap[parent];
    place = parent;
  }
  mHeap[place] = entry;
}

void LocalSearchOpenList::Sink(std::size_t place) {
  const Entry entry = mHeap[place];
  const std::size_t n = mHeap.size();
  for (;;) {
    std::size_t child = 2 * place + 1;
    if (child >= n) break;
    if (child + 1 < n && mHeap[child + 1].priority < mHeap[child].priority) ++child;
    if (!(mHeap[child].priority < entry.priority)) break;
    mHeap[place] = mHeap[child];
    place = child;
  }
  mHeap[place] = entry;
}

// ---------------------------------------------------------------------------------------------
// Construction

ERouterLocalSearch::ERouterLocalSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                       int32_t flags)
    : ERouterSearch(kLocal, object, start, target, flags) {
  Start();
}

ERouterLocalSearch::ERouterLocalSearch() : ERouterSearch(kLocal) {}

ERouterLocalSearch::~ERouterLocalSearch() { ReleaseNodes(); }

void ERouterLocalSearch::SetClock(const eng::Clock* clock) { gSliceClock = clock; }

void ERouterLocalSearch::ReadTuning() {
  mTuning.maxCycles = IntVar("zq_rf_mscl", 3500);
  mTuning.maxQueue = IntVar("zq_rf_mqsl", 5000);
  mTuning.maxNodes = IntVar("zq_rf_mtsl", 5000);
  mTuning.changePenalty = FloatVar("zq_rf_changepenalty", 1000.0f);
  mTuning.backFactor = FloatVar("zq_rf_backfactor", 2.0f);
  mTuning.estimateFactor = FloatVar("zq_rf_tef", 1.5f);
  mTuning.maxAngleDifference = FloatVar("zq_rf_mad", 0.05235988f);
  mTuning.turnDetourFactor = FloatVar("zq_rf_tdtf", 0.6f);
  mTuning.headingTurnPenalty = FloatVar("zq_rf_htp", 200.0f);
}

void ERouterLocalSearch::Start() {
  mRestartPending = false;
  mStartTurnsTried = false;
  mStoredRecord.reset();
  // Nothing to search for (no target, or the object is gone): failed before it began.
  if (mState != kComputing) return;
  if (mObject == nullptr || mTarget == nullptr) {
    mState = mTarget == nullptr ? kFailed : kFailedCanceled;
    return;
  }
  EGenericObject& object = *mObject;
  mVehicle = (object.GetKind() & AK_VEHICLE) != 0;
  const bool person = (object.GetKind() & AK_PERSON) != 0;
  mStepLength = mVehicle ? 20.0f : 5.0f;

  const ETransform start{{mStartPosition.x, mStartPosition.y, mStartPosition.z}, mStartRotation};
  mBestDistance = 1.0e30f;
  if (mTarget->GetKind() != ERouterTarget::kObjectSight) mBestDistance = mTarget->EstimateDistance(mStartPosition);
  mStartDistance = mBestDistance < 1.0e29f ? mBestDistance : 0.0f;
  mProgressCycle = 0;
  mLongestStall = 0;
  mStallBudget = mVehicle ? kStallCycles + kStallCyclesPerCell * static_cast<int32_t>(mStartDistance / kStallCell) : 0;
  if (mTarget->IsReached(mObject, start)) {
    mState = kSuccess;
    return;
  }
  // The start pose faces along the rotation's first column.
  mStartPose.position = mStartPosition;
  mStartPose.heading = localsearch::Yaw({mStartRotation.m[0], mStartRotation.m[3], 0.0f});
  mStartPose.direction = 0;

  // The object's own first box, else one built for it: its first shape, or a person's box or its
  // entity's bounds when it has none (a drone in the air has its collision off and still searches).
  ERouteFinder* finder = ERouteFinder::Get();
  const ECollisionObject* own = finder != nullptr ? finder->GetEnvironment().GetCollisionObject(mObjectId) : nullptr;
  if (own != nullptr && own->AsBox() != nullptr) {
    mCollisionBox = *own->AsBox();
  } else {
    ShapeList built;
    ERouterEnvironment::BuildSearchBox(mObjectId, built);
    const ECollisionBox* box = built.empty() ? nullptr : built.front()->AsBox();
    if (box == nullptr) {
      mState = kFailedCanceled;
      return;
    }
    mCollisionBox = *box;
  }

  const RouterWorld& world = GetRouterWorld();
  const RouterVehicleFacts vehicle = mVehicle ? world.GetVehicleFacts(mObjectId) : RouterVehicleFacts{};
  const bool turnsOnSpot =
      person || (mVehicle && std::find(std::begin(kTurnOnSpotVehicleTypes), std::end(kTurnOnSpotVehicleTypes),
                                       vehicle.vehicleType) != std::end(kTurnOnSpotVehicleTypes));
  mMayReverse = !turnsOnSpot;
  mMayTurnOnSpot = turnsOnSpot;
  mTwoSegmentManoeuvres = !turnsOnSpot && (mFlags & kNoDetours) == 0;
  if ((mFlags & kNoReversing) != 0) mMayReverse = false;
  mUsesCurves = !person || BoolVar("zq_rf_personusecurve", true);
  if ((mFlags & kNoCurves) != 0) mUsesCurves = false;

  if (!mVehicle)
    mArmLength = FloatVar("zq_rf_bop", 80.0f);
  else if (vehicle.vehicleType == kShipArmVehicleType)
    mArmLength = FloatVar("zq_rf_bos", 1000.0f);
  else
    mArmLength = FloatVar("zq_rf_bov", 250.0f);
  mStuckObstacle = -1;
  mStuckShapes.clear();
  mBestMove = 0;

  FitCollisionBox(object, start);

  if (mVehicle && (mTerrainClass == kBoatClass || mTerrainClass == kShipClass) && !FindStartArea()) {
    mState = kFailed;
    return;
  }

  SearchNode& startNode = MakeNode(mStartPosition);
  mStartNode = startNode.index;
  GetLocalSearchMoves().AddGoalNodes(*this, startNode, true);
}

void ERouterLocalSearch::FitCollisionBox(EGenericObject& object, const ETransform& start) {
  const RouterWorld& world = GetRouterWorld();
  const bool person = (object.GetKind() & AK_PERSON) != 0;
  const bool helicopter = mVehicle && world.GetVehicleFacts(mObjectId).helicopter;
  const float m0 = person ? 3.0f : (helicopter ? 25.0f : 8.0f);

  CollisionShapeSet shapes;
  if (ERouteFinder* finder = ERouteFinder::Get(); finder != nullptr) {
    const float reach = object.GetRadius2D() + m0;
    const eng::Vec3 p = start.position;
    finder->GetEnvironment().CollectCollisionObjects({p.x - reach, p.y - reach, p.z - reach},
                                                     {p.x + reach, p.y + reach, p.z + reach}, shapes, mFlags);
  }
  const eng::Vec3 own = mCollisionBox.GetBox().GetExtents();
  mCollisionBox.SetPose(start, true);
  // Shapes the box may overlap: its own, a led person's, and those open to its column.
  auto blocks = [&](const ECollisionObject& shape) {
    const int32_t owner = shape.GetOwner();
    if (owner == mObjectId) return false;
    if (owner != -1 && (world.GetActorKind(owner) & AK_PERSON) != 0 && world.GetPersonFacts(owner).linked) return false;
    const float value =
        mTerrainClass >= 0 && mTerrainClass < ECollisionObject::kColumnCount ? shape.GetColumn(mTerrainClass) : 0.0f;
    return !(value > 0.0f);
  };
  eng::Vec3 kept;
  bool fits = false;
  int32_t overlapped = -1;
  for (const float m : {m0, m0 / 2.0f, 0.0f}) {
    const eng::Vec3 grow{m, m, std::min(m, 3.0f)};
    ECollisionBox trial = mCollisionBox;
    trial.SetExtents(own + grow, true);
    overlapped = -1;
    for (ECollisionObject* shape : shapes) {
      if (blocks(*shape) && Overlaps(trial, *shape)) {
        overlapped = shape->GetSerial();
        break;
      }
    }
    if (overlapped == -1) {
      kept = grow;
      fits = true;
      break;
    }
  }
  if (!fits) mStuckObstacle = overlapped;
  const eng::Vec3 half = own + kept * 0.95f;
  mCollisionBox.SetExtents(half, true);
  mStartPlace = mCollisionBox.GetBox();
  mStuckTurnSlack = m0;
  if (!fits && mVehicle) {
    // Every shape a vehicle's start already overlaps: a box put there by something else than a
    // search (a drive's end, physics, a script) must be able to leave it, and not drive through
    // it. A person's start keeps leaving out the one shape it stands in: persons step out of
    // vehicles and up to what they work on, whose shapes they stand in.
    for (ECollisionObject* shape : shapes) {
      if (!blocks(*shape) || !Overlaps(mCollisionBox, *shape)) continue;
      const ECollisionBox* box = shape->GetKind() != ECollisionObject::kArea ? shape->AsBox() : nullptr;
      const float depth = box != nullptr ? GroundOverlapDepth(mStartPlace, box->GetBox()) : 0.0f;
      mStuckShapes.push_back({shape->GetSerial(), std::max(depth, 0.0f)});
    }
  }
  mRadius3D = std::sqrt(half.x * half.x + half.y * half.y + 4.0f * half.z * half.z);
  mRadius2D = std::sqrt(half.x * half.x + half.y * half.y);
  const float adf = FloatVar("zq_rf_adf", 1.01f);
  mCornerOffset = mRadius2D * adf + 5.0f;
  mLineClearance = mRadius2D * adf + 1.0f;
}

float ERouterLocalSearch::GetStuckDepth(int32_t serial) const {
  for (const StuckShape& stuck : mStuckShapes)
    if (stuck.serial == serial) return stuck.depth;
  return -1.0f;
}

bool ERouterLocalSearch::FindStartArea() {
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr) return false;
  CollisionShapeSet shapes;
  const eng::Vec3 p = Xyz(mStartPosition);
  finder->GetEnvironment().CollectCollisionObjects(p, p, shapes, 0);
  const ECollisionObject* taken = nullptr;
  for (const ECollisionObject* shape : shapes) {
    if (shape->GetKind() != ECollisionObject::kArea) continue;
    if (mTerrainClass == kBoatClass) {
      // The last open area examined wins.
      if (shape->GetColumn(kBoatClass) > 0.0f) taken = shape;
    } else if (taken == nullptr && shape->GetColumn(kShipClass) > 0.0f) {
      taken = shape;
    }
  }
  mStartArea = taken != nullptr ? taken->GetSerial() : -1;
  return taken != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Nodes, items and moves

SearchNode* ERouterLocalSearch::FindNode(int32_t index) const {
  const auto it = mNodes.find(index);
  return it != mNodes.end() ? it->second.get() : nullptr;
}

SearchNode& ERouterLocalSearch::MakeNode(const eng::Vec4& position) {
  auto node = std::make_unique<SearchNode>();
  node->position = {position.x, position.y, position.z, 1.0f};
  SearchNode& made = *node;
  mNodes[made.index] = std::move(node);
  return made;
}

SearchNode& ERouterLocalSearch::MakeNode(const eng::Vec4& position, float heading) {
  SearchNode& node = MakeNode(position);
  node.heading = heading;
  node.hasHeading = true;
  return node;
}

void ERouterLocalSearch::ReleaseNodes() {
  mNodes.clear();
  mStartNode = 0;
}

void ERouterLocalSearch::PushItem(SearchItem& item, const SearchNode& to, float moveCost, bool twoCurves) {
  const Tuning& tuning = GetTuning();
  const float changePenalty = tuning.changePenalty;
  const float backFactor = tuning.backFactor;
  // The comparisons use the direction as given, so a strict item always pays the change penalty
  // and the backward factor.
  const uint8_t given = item.direction;
  item.cost = item.baseCost + (given != item.start.direction ? changePenalty : 0.0f) +
              moveCost * (given == 1 ? 1.0f : backFactor);
  if (twoCurves) item.cost += changePenalty + item.curve2.GetCurveLength() * (given == 1 ? backFactor : 1.0f);
  const float estimate = mTarget != nullptr ? mTarget->EstimateDistance(to.position) : 0.0f;
  item.priority = item.cost + tuning.estimateFactor * estimate;
  if (twoCurves) item.priority *= 4.0f;
  if ((given & 4) != 0) {
    item.type = SearchItem::kStrict;
    item.direction = static_cast<uint8_t>(given & ~4);
    item.priority = (item.priority + 10000.0f) * 4.0f;
  }
  mOpen.Push(item);
}

namespace {

// The fields every item form shares.
SearchItem MakeItem(uint32_t type, const SearchNode& from, const SearchNode& to, const RoutePose& pose,
                    uint8_t direction, int32_t parentMove, int32_t depth, float baseCost) {
  SearchItem item;
  item.type = type;
  item.start = pose;
  item.parentMove = parentMove;
  item.mStart = from.index;
  item.mTarget = to.index;
  item.depth = depth;
  item.baseCost = baseCost;
  item.direction = direction;
  return item;
}

}  // namespace

void ERouterLocalSearch::PushStraightItem(const SearchNode& from, const SearchNode& to, const RoutePose& pose,
                                          uint8_t direction, int32_t parentMove, int32_t depth, float baseCost) {
  SearchItem item = MakeItem(SearchItem::kStraight, from, to, pose, direction, parentMove, depth, baseCost);
  PushItem(item, to, Distance2D(from.position, to.position), false);
}

void ERouterLocalSearch::PushCurveItem(const SearchNode& from, const SearchNode& to, const RoutePose& pose,
                                       uint8_t direction, const ECurve& curve, int32_t parentMove, int32_t depth,
                                       float baseCost) {
  SearchItem item = MakeItem(SearchItem::kOneCurve, from, to, pose, direction, parentMove, depth, baseCost);
  item.curve1 = curve;
  PushItem(item, to, curve.GetCurveLength(), false);
}

void ERouterLocalSearch::PushTwoCurveItem(const SearchNode& from, const SearchNode& to, const RoutePose& pose,
                                          uint8_t direction, const ECurve& curve1, const ECurve& curve2,
                                          int32_t parentMove, int32_t depth, float baseCost) {
  SearchItem item = MakeItem(SearchItem::kTwoCurves, from, to, pose, direction, parentMove, depth, baseCost);
  item.curve1 = curve1;
  item.curve2 = curve2;
  PushItem(item, to, curve1.GetCurveLength(), true);
}

int32_t ERouterLocalSearch::StoreMove(const SearchMove& move, int32_t previous) {
  const int32_t id = static_cast<int32_t>(mMoves.size()) + 1;
  mMoves[id] = move;
  mMoveLinks[id] = previous;
  return id;
}

const SearchMove* ERouterLocalSearch::FindMove(int32_t id) const {
  const auto it = mMoves.find(id);
  return it != mMoves.end() ? &it->second : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The search loop

void ERouterLocalSearch::Compute(double seconds) {
  if (mState != kComputing) return;
  eng::ProfileScope scope("ERouterLocalSearch::Compute");
  const eng::Clock& clock = SliceClock();
  const double began = clock.Now();

  const EScene* scene = EScene::Get();
  if (mObject == nullptr || scene == nullptr || scene->FindGenericObject(mObjectId) != mObject) {
    mState = kFailedCanceled;
    return;
  }
  if (mRestartPending) {
    Start();
    if (mState != kComputing) {
      if (mState == kSuccess) mPath.Clear();
      return;
    }
  }

  mSegmentLength = mVehicle ? 400.0f : 100.0f;
  ReadTuning();
  mTuningHeld = true;
  LocalSearchMoves& moves = GetLocalSearchMoves();
  while (!mOpen.Empty() || TurnOutOfBoxedInStart(moves)) {
    ++mCycles;
    mLargestQueue = std::max(mLargestQueue, static_cast<int32_t>(mOpen.Size()));
    mLargestNodeCount = std::max(mLargestNodeCount, static_cast<int32_t>(mNodes.size()));
    if (mCycles > mTuning.maxCycles || mLargestQueue > mTuning.maxQueue || mLargestNodeCount > mTuning.maxNodes) {
      // A limit ends the search with the best route found so far.
      mOpen.Clear();
      break;
    }
    mLongestStall = std::max(mLongestStall, mCycles - mProgressCycle);
    if (mStallBudget > 0 &&
        (mCycles - mProgressCycle > mStallBudget ||
         (mStartArea == -1 && mBestDistance < mRadius2D && mCycles - mProgressCycle > kNearStallCycles))) {
      // No better point for too long (sooner once a land vehicle's best point lies within its own
      // reach of the target): it ends like the limits above, at the best point found.
      mOpen.Clear();
      break;
    }
    const SearchItem item = mOpen.Pop();
    SearchNode* target = FindNode(item.mTarget);
    if (target != nullptr && mReached.count(target->GetKey()) == 0) {
      RoutePose end;
      const int32_t id = moves.CheckMove(*this, item, end);
      if (id != 0) {
        if (item.type != SearchItem::kStrict) mReached.insert(target->GetKey());
        const float estimate = mTarget->EstimateDistance(end.position);
        if (mBestDistance > estimate + kBestMargin) {
          mBestDistance = estimate;
          mProgressCycle = mCycles;
          mBestMove = id;
          mBestDepth = item.depth;
        }
        const ETransform pose{Xyz(end.position), eng::RotationZ(end.heading)};
        if (mTarget->IsReached(mObject, pose)) {
          mState = kSuccess;
          mBestMove = id;
          mBestDepth = item.depth;
          break;
        }
        // The checker may have added nodes and the expansion rewires them: the neighbour set
        // is copied (into storage kept between items) before expanding.
        mNeighbourScratch.assign(target->neighbours.begin(), target->neighbours.end());
        for (const int32_t n : mNeighbourScratch) {
          SearchNode* next = FindNode(n);
          SearchNode* from = FindNode(item.mTarget);
          if (next == nullptr || from == nullptr) continue;
          moves.Expand(*this, *from, *next, end, id, item.depth, item.cost, item.type == SearchItem::kStrict);
        }
      }
    }
    if (clock.Now() - began >= seconds) break;
  }
  mTuningHeld = false;

  if (mState == kComputing && mOpen.Empty()) {
    // Without reaching the target the route leads to the best point found: its callers drive
    // there and plan again, so it is a success with a limit.
    if (mBestMove == 0) {
      Finish(kFailed);
      return;
    }
    mState = kSuccessWithLimit;
  }
  if (mState == kSuccess || mState == kSuccessWithLimit) {
    if (!AssemblePath()) mState = kFailed;
    ReleaseNodes();
  }
}

bool ERouterLocalSearch::TurnOutOfBoxedInStart(LocalSearchMoves& moves) {
  // Asked once, when the candidates ran out (not at a limit) without a best move, which would end
  // the search failed: whatever the slice's time, so every run takes the same cycles. The cycles
  // without progress count from here.
  if (mState != kComputing || mBestMove != 0 || mStartTurnsTried) return false;
  mStartTurnsTried = true;
  if (!moves.TurnOutOfBoxedInStart(*this)) return false;
  mProgressCycle = mCycles;
  return !mOpen.Empty();
}

void ERouterLocalSearch::Finish(int32_t state) {
  mState = state;
  ReleaseNodes();
}

bool ERouterLocalSearch::AssemblePath() {
  // The chain from the best move back to the start; a damaged chain (a loop) ends after as many
  // links as there are moves.
  std::vector<int32_t> ids;
  ids.reserve(static_cast<std::size_t>(std::max(mBestDepth, 1)));
  int32_t id = mBestMove;
  while (id != 0 && ids.size() <= mMoves.size()) {
    ids.push_back(id);
    const auto link = mMoveLinks.find(id);
    if (link == mMoveLinks.end()) break;
    id = link->second;
  }
  mPath.Clear();
  mPath.SetType(ERouterPath::kCurve);
  if (!ids.empty()) {
    if (const SearchMove* first = FindMove(ids.back()); first != nullptr)
      mPath.AddNode(first->start.position, first->start.heading, 0);
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      const SearchMove* move = FindMove(*it);
      if (move == nullptr) break;
      mPath.AddCurveNode(move->end.position, move->curve, move->direction);
    }
  }
  return mPath.GetLength() != 0.0f;
}

int32_t ERouterLocalSearch::GetResult(ERouterPath& out) {
  if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
  return mState;
}
