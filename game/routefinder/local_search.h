// ERouterLocalSearch: the free-terrain route search (search kind 1) that persons, vehicles and
// boats use for almost every order. It grows a graph of nodes (the start, the target's goal
// points, points beside obstacle corners and passage ends) while it searches, keeps candidate
// moves between two nodes in an open list ordered by priority, checks a move only when its item
// is taken (lazy collision checks) and reads the finished route back from the chain of checked
// moves into a curve path (type 4).
//
// The search runs in time slices measured on a monotonic clock (replaceable by tests); all that
// it has built lives in the object. Candidate moves and move checks come from the installed
// `LocalSearchMoves` (see below), so the loop here only orders, limits and assembles.
//
// Shapes and objects are held by serial and identifier, never by address: the graph survives
// shapes that leave the environment while it searches, and keys order the same in every run.
//
// Main thread only; the node pool and the node counter are shared by all searches.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "game/actors/curve.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_search.h"

namespace eng {
class Clock;
}

class ERouterLocalSearch;

// A pose along a route: position (w 1), heading in [0, 2 pi) from the x axis, direction 0 for the
// start pose, 1 forwards, 2 backwards (5 and 6, with bit 4, mark a strict straight move while an
// item is built; the bit never stays in a stored pose).
struct RoutePose {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float heading = 0.0f;
  uint8_t direction = 0;
};

// A point of the search graph. Nodes come from a shared pool of blocks of their size.
class SearchNode {
 public:
  // A new node: the index is the next value of the program-wide node counter.
  SearchNode();
  // A loaded node keeps its saved index; the counter is raised to it, so later nodes never
  // reuse it.
  explicit SearchNode(int32_t savedIndex);
  virtual ~SearchNode() = default;
  SearchNode(const SearchNode&) = delete;
  SearchNode& operator=(const SearchNode&) = delete;

  // The pool: a free list of node-sized blocks, refilled ten blocks at a time.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);
  // Blocks cut so far and blocks on the free list (tests watch the pool's reuse).
  static std::size_t GetPoolBlockCount();
  static std::size_t GetPoolFreeCount();

  // The last index the node counter gave (or that a loaded node raised it to).
  static int32_t GetCounter();
  static void RaiseCounter(int32_t index);

  // The key of the corner-node list and of the reached set.
  CornerKey GetKey() const { return CornerKey{obstacle, corner, walkReverse, passageObject}; }

  int32_t index;
  std::set<int32_t> neighbours;  // nodes to which candidates are made once this one is reached
  int32_t obstacle = 0;          // serial of the shape beside whose corner the node lies; 0 none
  bool walkReverse = false;      // detours walk round `obstacle` towards decreasing corners
  int32_t corner = -1;           // corner of `obstacle`, or the passage-end code; -1 none
  int32_t cornersWalked = 0;     // corners the detour chain that made the node has walked
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float heading = 0.0f;
  bool hasHeading = false;       // the node must be reached with `heading`
  int32_t passageObject = -1;    // identifier of the object whose box area holds the node; -1 none
};

// A candidate move from node `mStart` to node `mTarget`: the open list's element.
struct SearchItem {
  enum Type : uint32_t {
    kStraight = 0,
    kOneCurve = 1,
    kTwoCurves = 2,  // the second curve is driven the other way
    kStrict = 3,     // a straight move checked by the strict rule and heavily penalised
  };
  uint32_t type = kStraight;
  RoutePose start;
  int32_t parentMove = 0;  // the stored move that ends at mStart; 0 from the start
  int32_t mStart = 0;      // node indices (the node map resolves them while the search runs)
  int32_t mTarget = 0;
  int32_t depth = 0;
  float baseCost = 0.0f;
  float cost = 0.0f;
  float priority = 0.0f;
  uint8_t direction = 1;   // 1 forwards, 2 backwards
  ECurve curve1;
  ECurve curve2;
};

// A checked, free move; kept by its ID (1, 2, 3, ...).
struct SearchMove {
  uint8_t direction = 1;
  ECurve curve;  // a straight move's curve is the degree-2 curve through start, midpoint and end
  RoutePose start;
  RoutePose end;
};

// The key of one detour attempt: a vehicle tries a corner once per 80-unit cell and 0.2-radian
// heading band, any other object once per 4-unit cell.
struct DetourKey {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float heading = 0.0f;
  int32_t obstacle = 0;  // shape serial
  int32_t corner = -1;
  bool vehicle = false;

  bool operator<(const DetourKey& other) const;
  bool operator==(const DetourKey& other) const;

 private:
  struct Cell {
    int32_t obstacle, corner;
    bool vehicle;
    int64_t a, b, c;
    auto operator<=>(const Cell&) const = default;
  };
  Cell Quantised() const;
};

// The open list: a binary min-heap on priority over an arena of items. A new item rises while
// its parent's priority is strictly greater, so an item equal to its parent stays below it; a
// taken root is replaced by the last item, which sinks below any strictly smaller child (the
// left one when both are equal).
//
// Its arrays are kept for later lists when it goes (a few sets, program-wide, main thread only):
// a search's open list grows to hundreds of items, and growing fresh arrays for every search cost
// more than the search itself (large arrays come from and go back to the kernel).
class LocalSearchOpenList {
 public:
  LocalSearchOpenList() = default;
  ~LocalSearchOpenList();
  LocalSearchOpenList(const LocalSearchOpenList&) = delete;
  LocalSearchOpenList& operator=(const LocalSearchOpenList&) = delete;

  void Push(const SearchItem& item);
  // The item of smallest priority, taken off the list. The list must not be empty.
  SearchItem Pop();
  const SearchItem& Top() const { return mArena[mHeap.front().slot]; }
  // The item at a place of the heap array (the saved form writes them in that order).
  const SearchItem& At(std::size_t place) const { return mArena[mHeap[place].slot]; }
  std::size_t Size() const { return mHeap.size(); }
  bool Empty() const { return mHeap.empty(); }
  void Clear();

 private:
  struct Entry {
    float priority;
    uint32_t slot;
  };
  struct Kept;
  void Rise(std::size_t place);
  void Sink(std::size_t place);
  // Takes a kept set of arrays in place of the empty ones (first push).
  void TakeKeptArrays();

  std::vector<Entry> mHeap;
  std::vector<SearchItem> mArena;
  std::vector<uint32_t> mFreeSlots;
};

// Where the search's candidate moves and move checks come from: the search's own rules
// (`LocalSearchRules`, local_search_rules.h) unless a test installs others.
class LocalSearchMoves {
 public:
  virtual ~LocalSearchMoves() = default;
  // Makes the target's goal nodes and lists them as neighbours of `node`; with `expand`, the
  // candidates from the search's start pose to each follow at once.
  virtual void AddGoalNodes(ERouterLocalSearch& search, SearchNode& node, bool expand) = 0;
  // Pushes the candidate moves from `from` to `to` for an object standing at `pose`.
  virtual void Expand(ERouterLocalSearch& search, SearchNode& from, SearchNode& to, const RoutePose& pose,
                      int32_t parentMove, int32_t depth, float cost, bool strict) = 0;
  // Checks the item's move; a free move is stored (`ERouterLocalSearch::StoreMove`), its end pose
  // written to `end` and its ID answered. 0 when the move is blocked.
  virtual int32_t CheckMove(ERouterLocalSearch& search, const SearchItem& item, RoutePose& end) = 0;
  // Called once when the search ran out of candidates without a best move (it would end failed):
  // may push candidates from the start turned on the spot. True when it pushed any.
  virtual bool TurnOutOfBoxedInStart(ERouterLocalSearch& search) {
    (void)search;
    return false;
  }
};

// Installs the moves every local search uses (not owned); null brings the search's own rules back.
void SetLocalSearchMoves(LocalSearchMoves* moves);
LocalSearchMoves& GetLocalSearchMoves();

// The record of a computing search after the common part, as it is stored: read whole and
// checked before anything of it is used.
struct LocalSearchRecord {
  struct Node {
    int32_t index = 0;
    std::vector<int32_t> neighbours;
    int32_t obstacle = 0;
    bool walkReverse = false;
    int32_t corner = -1;
    int32_t cornersWalked = 0;
    eng::Vec3 position;
    float heading = 0.0f;
    bool hasHeading = false;
    int32_t passageObject = -1;
  };
  struct CornerNode {
    CornerKey key;
    int32_t node = 0;
  };

  int32_t cycles = 0, largestQueue = 0, largestNodeCount = 0;
  std::vector<Node> nodes;                 // in index order
  int32_t startNode = 0;
  std::vector<SearchItem> items;           // in heap order
  std::vector<CornerNode> cornerNodes;
  RoutePose start;
  // Moves and links by ID in saved order; the reader keeps the first of a repeated ID.
  std::vector<std::pair<int32_t, SearchMove>> moves;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<CornerKey> reached;
  float cornerOffset = 0.0f, lineClearance = 0.0f;
  int32_t bestMove = 0;
  float bestDistance = 0.0f;
  int32_t bestDepth = 0;
  bool mayReverse = false, mayTurnOnSpot = false, usesCurves = false, twoSegmentManoeuvres = false;
  float armLength = 0.0f, radius2D = 0.0f, radius3D = 0.0f;
  ECollisionBox box;
  int32_t startArea = -1;
  float stepLength = 0.0f;

  bool SerializeTo(BLArchive& archive) const;
  // Prints the failing part's line ("ERouterLocalSearch::SerializeFrom failed at node %d" and the
  // rest) and fails the archive. Counts are refused when negative and the lists grow as values
  // arrive, so a count beyond the bytes left ends in a short read; every float must be finite;
  // an item's node must be among the record's nodes, and so must a corner node's.
  bool SerializeFrom(BLArchive& archive);
};

class ERouterLocalSearch : public ERouterSearch {
 public:
  // Route flags that change the search (all bits also filter the obstacle queries).
  enum Flag : int32_t {
    kNoDetours = 0x200,    // no detours, no two-segment manoeuvres, no passages
    kNoReversing = 0x1000,
    kNoCurves = 0x8000,
  };
  // A best end point must come this much nearer to the target than the last one.
  static constexpr float kBestMargin = 5.0f;
  // A vehicle's search ends as at a limit once this many cycles pass without a new best distance
  // to the target, plus kStallCyclesPerCell for each 80-unit cell of the straight distance from
  // the start: searches that succeed find a better point within about 190 cycles at any distance,
  // while one that circles a goal it cannot reach would otherwise expand thousands.
  static constexpr int32_t kStallCycles = 200;
  static constexpr int32_t kStallCyclesPerCell = 4;
  static constexpr float kStallCell = 80.0f;
  // Once the best point lies within the search box's 2D radius of the target, a land vehicle's
  // search (not a boat's or ship's) ends after this many cycles without a new best distance:
  // searches that succeed never went more than 72 cycles without progress from there, while one
  // whose target the box cannot reach (a gap narrower than the vehicle) would circle it for the
  // whole budget above.
  static constexpr int32_t kNearStallCycles = 80;

  // Builds the start state: state 5, or 3 when the target is reached at the start pose, 1
  // without a collision box, 0 for a boat or ship outside water (or without a target).
  ERouterLocalSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags);
  // An empty search, to be filled by SerializeFrom.
  ERouterLocalSearch();
  ~ERouterLocalSearch() override;

  // The common part; for a computing search the graph, open list, moves and settings follow.
  bool SerializeTo(BLArchive& archive) const override;
  // Reads and checks the whole record. A computing search cannot take its graph over (the
  // environment is rebuilt with new shape serials on loading): it starts again from its common
  // part at its next Compute; the saved node indices still raise the node counter.
  bool SerializeFrom(BLArchive& archive) override;
  void Compute(double seconds) override;
  // Copies the path in states 3 and 4; answers the state.
  int32_t GetResult(ERouterPath& out) override;
  // The node graph, the open items and the state's text at the start position.
  void DebugDraw() override;

  // The clock of the slices; null restores the system's steady clock.
  static void SetClock(const eng::Clock* clock);

  // --- The graph, for the candidate moves and move checks ---
  SearchNode* FindNode(int32_t index) const;
  // A new node at the position (w 1), entered in the node map.
  SearchNode& MakeNode(const eng::Vec4& position);
  SearchNode& MakeNode(const eng::Vec4& position, float heading);
  // Every node destroyed (back to the pool); the node map empty, no start node.
  void ReleaseNodes();

  // The three item forms with their costs, pushed onto the open list. `direction` is 1 or 2, or
  // 5 or 6 for a strict straight item (type 3).
  void PushStraightItem(const SearchNode& from, const SearchNode& to, const RoutePose& pose, uint8_t direction,
                        int32_t parentMove, int32_t depth, float baseCost);
  void PushCurveItem(const SearchNode& from, const SearchNode& to, const RoutePose& pose, uint8_t direction,
                     const ECurve& curve, int32_t parentMove, int32_t depth, float baseCost);
  void PushTwoCurveItem(const SearchNode& from, const SearchNode& to, const RoutePose& pose, uint8_t direction,
                        const ECurve& curve1, const ECurve& curve2, int32_t parentMove, int32_t depth, float baseCost);
  // Stores a free move after the move `previous` (0 from the start); answers its ID.
  int32_t StoreMove(const SearchMove& move, int32_t previous);
  const SearchMove* FindMove(int32_t id) const;

  // --- State ---
  const std::map<int32_t, std::unique_ptr<SearchNode>>& GetNodes() const { return mNodes; }
  SearchNode* GetStartNode() const { return FindNode(mStartNode); }
  const LocalSearchOpenList& GetOpenList() const { return mOpen; }
  std::map<CornerKey, int32_t>& GetCornerNodes() { return mCornerNodes; }
  const std::set<CornerKey>& GetReached() const { return mReached; }
  std::set<DetourKey>& GetDetours() { return mDetours; }
  const std::map<int32_t, SearchMove>& GetMoves() const { return mMoves; }
  const RoutePose& GetStartPose() const { return mStartPose; }
  int32_t GetCycles() const { return mCycles; }
  // The longest run of cycles so far without a new best distance to the target.
  int32_t GetLongestStall() const { return mLongestStall; }
  int32_t GetLargestQueue() const { return mLargestQueue; }
  int32_t GetLargestNodeCount() const { return mLargestNodeCount; }
  int32_t GetBestMove() const { return mBestMove; }
  float GetBestDistance() const { return mBestDistance; }
  int32_t GetBestDepth() const { return mBestDepth; }
  // The first shape the start's box overlaps even without its margin (-1 for none).
  int32_t GetStuckObstacle() const { return mStuckObstacle; }
  // For a vehicle, every shape the start's box overlaps without its margin, by serial, with how
  // far the box reaches into it there in the plane (GroundOverlapDepth; 0 for a shape that is not
  // a box, which the search leaves out). A placement may overlap such a box reaching no deeper
  // into it than the start did, or a little deeper while it still overlaps the start's place (the
  // mover turns out of where it was put): it leaves, and no route leads further into the shape.
  // Empty for other movers, whose search leaves out the stuck obstacle alone.
  struct StuckShape {
    int32_t serial = 0;
    float depth = 0.0f;
  };
  const std::vector<StuckShape>& GetStuckShapes() const { return mStuckShapes; }
  // The depth the box may reach into the shape; below 0 for a shape the start does not overlap.
  float GetStuckDepth(int32_t serial) const;
  // The search's box at the start pose, and how much deeper than the start a placement that
  // still overlaps it may reach into a shape the start stands in (the clearance margin tried
  // first: 8 for land vehicles, 25 for helicopters).
  const OrientedBox& GetStartPlace() const { return mStartPlace; }
  float GetStuckTurnSlack() const { return mStuckTurnSlack; }
  float GetCornerOffset() const { return mCornerOffset; }
  float GetLineClearance() const { return mLineClearance; }
  bool MayReverse() const { return mMayReverse; }
  bool MayTurnOnSpot() const { return mMayTurnOnSpot; }
  bool UsesCurves() const { return mUsesCurves; }
  bool HasTwoSegmentManoeuvres() const { return mTwoSegmentManoeuvres; }
  float GetArmLength() const { return mArmLength; }
  float GetRadius2D() const { return mRadius2D; }
  float GetRadius3D() const { return mRadius3D; }
  ECollisionBox& GetCollisionBox() { return mCollisionBox; }
  int32_t GetStartArea() const { return mStartArea; }
  float GetStepLength() const { return mStepLength; }
  float GetSegmentLength() const { return mSegmentLength; }
  bool IsVehicle() const { return mVehicle; }
  // A loaded computing search waits to start again from its common part.
  bool IsRestartPending() const { return mRestartPending; }

  // The record of the computing part as it stands (the saved form writes it).
  LocalSearchRecord MakeRecord() const;

  // The console variables the search loop and the expansion read: looked up by name once per
  // Compute slice and held through it instead of for every cycle and item; outside a slice they
  // are read when used.
  struct Tuning {
    int32_t maxCycles = 3500;           // zq_rf_mscl
    int32_t maxQueue = 5000;            // zq_rf_mqsl
    int32_t maxNodes = 5000;            // zq_rf_mtsl
    float changePenalty = 1000.0f;      // zq_rf_changepenalty
    float backFactor = 2.0f;            // zq_rf_backfactor
    float estimateFactor = 1.5f;        // zq_rf_tef
    float maxAngleDifference = 0.05235988f;  // zq_rf_mad
    float turnDetourFactor = 0.6f;      // zq_rf_tdtf
    float headingTurnPenalty = 200.0f;  // zq_rf_htp
  };
  const Tuning& GetTuning() {
    if (!mTuningHeld) ReadTuning();
    return mTuning;
  }

 private:
  // Construction steps 1 to 11 after the common part (also the restart of a loaded search).
  void Start();
  // The box with its clearance margin, the stuck obstacle, radii and detour distances.
  void FitCollisionBox(EGenericObject& object, const ETransform& start);
  // A boat's or ship's water area at the start; false when there is none.
  bool FindStartArea();
  // Fills the item's cost and priority (the straight rule), then pushes it.
  void PushItem(SearchItem& item, const SearchNode& to, float moveCost, bool twoCurves);
  // The route from the best move back to the start as a type-4 path; false for a route of no
  // length.
  bool AssemblePath();
  // Ends the search in the state; the graph is released.
  void Finish(int32_t state);
  // The moves' turns out of a start nothing left (once per search); true when they pushed any.
  bool TurnOutOfBoxedInStart(LocalSearchMoves& moves);
  void ReadTuning();

  int32_t mCycles = 0;
  int32_t mProgressCycle = 0;  // the cycle of the last new best distance
  int32_t mLongestStall = 0;
  float mStartDistance = 0.0f;  // the straight estimate from the start to the target
  int32_t mStallBudget = 0;     // cycles without progress a vehicle may spend; 0 for no bound
  int32_t mLargestQueue = 0;
  int32_t mLargestNodeCount = 0;
  std::map<int32_t, std::unique_ptr<SearchNode>> mNodes;
  int32_t mStartNode = 0;
  LocalSearchOpenList mOpen;
  std::map<CornerKey, int32_t> mCornerNodes;
  RoutePose mStartPose;
  std::map<int32_t, SearchMove> mMoves;
  std::map<int32_t, int32_t> mMoveLinks;
  std::set<CornerKey> mReached;
  std::set<DetourKey> mDetours;
  int32_t mStuckObstacle = -1;
  std::vector<StuckShape> mStuckShapes;
  OrientedBox mStartPlace;
  float mStuckTurnSlack = 0.0f;
  float mCornerOffset = 0.0f;
  float mLineClearance = 0.0f;
  int32_t mBestMove = 0;
  float mBestDistance = 1.0e30f;
  int32_t mBestDepth = 0;
  bool mMayReverse = false;
  bool mMayTurnOnSpot = false;
  bool mUsesCurves = false;
  bool mTwoSegmentManoeuvres = false;
  float mArmLength = 0.0f;
  float mRadius2D = 0.0f;
  float mRadius3D = 0.0f;
  ECollisionBox mCollisionBox;
  int32_t mStartArea = -1;  // serial of the water area; -1 none
  float mStepLength = 5.0f;
  float mSegmentLength = 100.0f;
  bool mVehicle = false;
  bool mRestartPending = false;
  bool mStartTurnsTried = false;  // the turns out of a start nothing left were asked for
  // The record a computing search was read from, written back as it was while the search has
  // not started again (a savegame saved right after a load holds the same search).
  std::unique_ptr<LocalSearchRecord> mStoredRecord;
  Tuning mTuning;
  bool mTuningHeld = false;  // within a Compute slice
  std::vector<int32_t> mNeighbourScratch;  // the expanded node's neighbours, reused per item
};
