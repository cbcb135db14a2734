// The local search's saved form and its debug drawing.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "engine/color.h"
#include "engine/render/messages3d.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"

namespace {

// Lists grow as values arrive, so a count beyond the bytes left ends in a short read rather than
// a large allocation.
constexpr int32_t kRecordReserveCap = 256;

using eng::Finite;

// Prints the line (with the place of the failing entry), fails the archive; false.
bool Fail(BLArchive& archive, const char* what) {
  // The text goes through "%s", so a percent sign in it prints as it stands. The constant false
  // lets a reader print, mark the archive and leave in one `return Fail(...)`.
  BLConsolePrintf("%s", what);
  archive.SetFailed();
  return false;
}
// `place` is the loop index, counted from 0: when the third entry of a list is bad, the line ends
// in 2.
bool FailAt(BLArchive& archive, const char* what, int32_t place) {
  BLConsolePrintf("%s %d", what, place);
  archive.SetFailed();
  return false;
}

// A count of 0 is good and means an empty list. A negative one must be refused here, because
// callers cast the count to size_t for reserve, where -1 would turn into an enormous size. The
// line is printed and the archive marked here, so callers just return false.
bool ReadCount(BLArchive& archive, int32_t& count, const char* what) {
  if (archive.ReadInt32(count) == 0 || count < 0) {
    BLConsolePrintf("ERouterLocalSearch::SerializeFrom failed with the %s count %d", what, count);
    archive.SetFailed();
    return false;
  }
  return true;
}

// The position's fourth component is not written; ReadPose puts 1 back in its place. The record's
// writer leaves this result unused and asks the archive once at its end.
bool WritePose(BLArchive& archive, const RoutePose& pose) {
  archive.WriteVec3({pose.position.x, pose.position.y, pose.position.z});
  archive.WriteFloat(pose.heading);
  archive.WriteInt8(static_cast<int8_t>(pose.direction));
  return !archive.HasFailed();
}

// A pose whose position and heading are finite and whose direction is 0, 1 or 2.
bool ReadPose(BLArchive& archive, RoutePose& pose) {
  // Values are read into locals and reach `pose` only after every check, so a failed read leaves
  // the caller's pose as it was. The direction is read signed, so a byte above 127 arrives
  // negative and is refused too. Nothing is printed or marked here: the caller does that, since it
  // knows which entry it was reading.
  eng::Vec3 p;
  float heading = 0.0f;
  int8_t direction = 0;
  if (archive.ReadVec3(p) == 0 || archive.ReadFloat(heading) == 0 || archive.ReadInt8(direction) == 0) return false;
  if (!Finite(p) || !Finite(heading) || direction < 0 || direction > 2) return false;
  pose.position = {p.x, p.y, p.z, 1.0f};
  pose.heading = heading;
  pose.direction = static_cast<uint8_t>(direction);
  return true;
}

// The environment's shapes by serial, for the saved corner keys.
class EnvironmentShapes final : public RouterShapeLookup {
 public:
  // The finder is asked for on each call, so this object holds no pointer that could go stale.
  // Without a finder the answer is null.
  const ECollisionObject* FindShape(int32_t serial) const override {
    const ERouteFinder* finder = ERouteFinder::Get();
    return finder != nullptr ? finder->GetEnvironment().GetShapeBySerial(serial) : nullptr;
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record

bool LocalSearchRecord::SerializeTo(BLArchive& archive) const {
  // The stream carries no tags or field names: the order and width of these writes are the format.
  // SerializeFrom reads the same sequence, so a field added, moved or widened here needs the same
  // change there, or every value after it is misread. Each list is preceded by its count.
  archive.WriteInt32(cycles);
  archive.WriteInt32(largestQueue);
  archive.WriteInt32(largestNodeCount);
  archive.WriteInt32(static_cast<int32_t>(nodes.size()));
  for (const Node& n : nodes) {
    archive.WriteInt32(n.index);
    // The neighbour count sits inside the node's entry, so entries differ in length. Node 7 with
    // neighbours 3 and 9 is written as 7, 2, 3, 9 and then its obstacle.
    archive.WriteInt32(static_cast<int32_t>(n.neighbours.size()));
    for (const int32_t k : n.neighbours) archive.WriteInt32(k);
    archive.WriteInt32(n.obstacle);
    archive.WriteBool(n.walkReverse);
    archive.WriteInt32(n.corner);
    archive.WriteInt32(n.cornersWalked);
    archive.WriteVec3(n.position);
    archive.WriteFloat(n.heading);
    archive.WriteBool(n.hasHeading);
    archive.WriteInt32(n.passageObject);
  }
  archive.WriteInt32(startNode);
  archive.WriteInt32(static_cast<int32_t>(items.size()));
  // Items name their two nodes by index, so they have to follow the node list: the reader checks
  // mStart and mTarget against the indices it has gathered by then. The corner-node list depends
  // on the same order.
  for (const SearchItem& item : items) {
    archive.WriteInt32(static_cast<int32_t>(item.type));
    WritePose(archive, item.start);
    archive.WriteInt32(item.parentMove);
    archive.WriteInt32(item.mStart);
    archive.WriteInt32(item.mTarget);
    archive.WriteInt32(item.depth);
    archive.WriteFloat(item.baseCost);
    archive.WriteFloat(item.cost);
    archive.WriteFloat(item.priority);
    archive.WriteInt8(static_cast<int8_t>(item.direction));
    item.curve1.SerializeTo(archive);
    item.curve2.SerializeTo(archive);
  }
  archive.WriteInt32(static_cast<int32_t>(cornerNodes.size()));
  for (const CornerNode& entry : cornerNodes) {
    WriteCornerKey(archive, entry.key);
    archive.WriteInt32(entry.node);
  }
  WritePose(archive, start);
  archive.WriteInt32(static_cast<int32_t>(moves.size()));
  for (const auto& [id, move] : moves) {
    archive.WriteInt32(id);
    archive.WriteInt8(static_cast<int8_t>(move.direction));
    move.curve.SerializeTo(archive);
    WritePose(archive, move.start);
    WritePose(archive, move.end);
  }
  archive.WriteInt32(static_cast<int32_t>(links.size()));
  for (const auto& [id, previous] : links) {
    archive.WriteInt32(id);
    archive.WriteInt32(previous);
  }
  archive.WriteInt32(static_cast<int32_t>(reached.size()));
  for (const CornerKey& key : reached) WriteCornerKey(archive, key);
  archive.WriteFloat(cornerOffset);
  archive.WriteFloat(lineClearance);
  archive.WriteInt32(bestMove);
  archive.WriteFloat(bestDistance);
  archive.WriteInt32(bestDepth);
  archive.WriteBool(mayReverse);
  archive.WriteBool(mayTurnOnSpot);
  archive.WriteBool(usesCurves);
  archive.WriteBool(twoSegmentManoeuvres);
  archive.WriteFloat(armLength);
  archive.WriteFloat(radius2D);
  archive.WriteFloat(radius3D);
  // The box reports its own failure and ends the writing at once. For the other writes the single
  // HasFailed at the end decides.
  if (!box.SerializeTo(archive)) return false;
  archive.WriteInt32(startArea);
  archive.WriteFloat(stepLength);
  return !archive.HasFailed();
}

bool LocalSearchRecord::SerializeFrom(BLArchive& archive) {
  const EnvironmentShapes shapes;
  // Everything is read into this local record, which is moved into *this after the last check. Any
  // earlier return therefore leaves the record as it was before the call.
  LocalSearchRecord r;
  if (archive.ReadInt32(r.cycles) == 0 || archive.ReadInt32(r.largestQueue) == 0 ||
      archive.ReadInt32(r.largestNodeCount) == 0)
    return Fail(archive, "ERouterLocalSearch::SerializeFrom failed with the counters");

  // 2. Nodes, each index once and above 0 (0 stands for none).
  int32_t count = 0;
  if (!ReadCount(archive, count, "node")) return false;
  r.nodes.reserve(static_cast<size_t>(std::min(count, kRecordReserveCap)));
  std::set<int32_t> indices;
  for (int32_t i = 0; i < count; ++i) {
    Node n;
    int32_t neighbours = 0;
    // `ok` carries the first failure through the rest of the entry: each later step is behind `ok
    // &&`, so nothing more is read once one read or check has failed. The neighbour loop also
    // stops there, which keeps a huge neighbour count from looping on past the end of the data.
    bool ok = archive.ReadInt32(n.index) != 0 && archive.ReadInt32(neighbours) != 0 && neighbours >= 0;
    for (int32_t k = 0; ok && k < neighbours; ++k) {
      int32_t index = 0;
      ok = archive.ReadInt32(index) != 0;
      // A neighbour is taken as read and not looked up, because it may be a node further down the
      // list that `indices` does not hold yet.
      if (ok) n.neighbours.push_back(index);
    }
    ok = ok && archive.ReadInt32(n.obstacle) != 0 && archive.ReadBool(n.walkReverse) != 0 &&
         archive.ReadInt32(n.corner) != 0 && archive.ReadInt32(n.cornersWalked) != 0 &&
         archive.ReadVec3(n.position) != 0 && archive.ReadFloat(n.heading) != 0 &&
         archive.ReadBool(n.hasHeading) != 0 && archive.ReadInt32(n.passageObject) != 0;
    // The insert stands last so that an index is entered only for a node that passed everything
    // else. Its `second` is false for an index already present: with indices 4, 9, 4 the reading
    // fails at node 2.
    ok = ok && Finite(n.position) && Finite(n.heading) && n.index > 0 && indices.insert(n.index).second;
    if (!ok) return FailAt(archive, "ERouterLocalSearch::SerializeFrom failed at node", i);
    r.nodes.push_back(std::move(n));
  }

  // 3. The start node; an index not among the nodes gives none.
  if (archive.ReadInt32(r.startNode) == 0)
    return Fail(archive, "ERouterLocalSearch::SerializeFrom failed with the start node");
  // A saved 0 takes this path as well, since `indices` holds nothing below 1, and stays 0. Unlike
  // a bad node in an item, this does not fail the record.
  if (indices.count(r.startNode) == 0) r.startNode = 0;

  // 4. Items, in heap order.
  if (!ReadCount(archive, count, "item")) return false;
  r.items.reserve(static_cast<size_t>(std::min(count, kRecordReserveCap)));
  for (int32_t i = 0; i < count; ++i) {
    SearchItem item;
    int32_t type = 0;
    int8_t direction = 0;
    bool ok = archive.ReadInt32(type) != 0 && ReadPose(archive, item.start) && archive.ReadInt32(item.parentMove) != 0 &&
              archive.ReadInt32(item.mStart) != 0 && archive.ReadInt32(item.mTarget) != 0;
    // Both ends must be nodes read above. A miss prints its own line naming the end, and the
    // FailAt below adds the item's place, so one bad item gives two lines. The rest of the item is
    // then left unread.
    if (ok && indices.count(item.mStart) == 0) {
      BLConsolePrintf("SearchItem::SerializeFrom failed with !mStart");
      ok = false;
    } else if (ok && indices.count(item.mTarget) == 0) {
      BLConsolePrintf("SearchItem::SerializeFrom failed with !mTarget");
      ok = false;
    }
    ok = ok && archive.ReadInt32(item.depth) != 0 && archive.ReadFloat(item.baseCost) != 0 &&
         archive.ReadFloat(item.cost) != 0 && archive.ReadFloat(item.priority) != 0 &&
         archive.ReadInt8(direction) != 0;
    // The type is compared while still signed, so -1 is refused here and does not become a large
    // unsigned value in the cast below. An item's direction must be 1 or 2, which is narrower than
    // a pose, where 0 passes as well.
    ok = ok && type >= 0 && type <= static_cast<int32_t>(SearchItem::kStrict) && (direction == 1 || direction == 2) &&
         Finite(item.baseCost) && Finite(item.cost) && Finite(item.priority);
    if (ok && !item.curve1.SerializeFrom(archive)) {
      BLConsolePrintf("SearchItem::SerializeFrom failed (3)");
      ok = false;
    }
    if (ok && !item.curve2.SerializeFrom(archive)) {
      BLConsolePrintf("SearchItem::SerializeFrom failed (4)");
      ok = false;
    }
    if (!ok) return FailAt(archive, "ERouterLocalSearch::SerializeFrom failed at item", i);
    item.type = static_cast<uint32_t>(type);
    item.direction = static_cast<uint8_t>(direction);
    r.items.push_back(item);
  }

  // 5. The corner-node list.
  if (!ReadCount(archive, count, "corner node")) return false;
  for (int32_t i = 0; i < count; ++i) {
    CornerNode entry;
    if (!ReadCornerKey(archive, shapes, entry.key) || archive.ReadInt32(entry.node) == 0)
      return FailAt(archive, "ERouterLocalSearch::SerializeFrom failed at ap", i);
    // A corner entry must lead to a node that was read. There is no fallback to 0 as for the start
    // node: one unknown index fails the whole record.
    if (indices.count(entry.node) == 0) return Fail(archive, "ERouterLocalSearch::SerializeFrom failed because of !node");
    r.cornerNodes.push_back(entry);
  }

  // 6. The start pose.
  if (!ReadPose(archive, r.start)) return Fail(archive, "ERouterLocalSearch::SerializeFrom failed with the start pose");

  // 7. Moves; a repeated ID is read and dropped.
  if (!ReadCount(archive, count, "move")) return false;
  std::set<int32_t> moveIds;
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    int8_t direction = 0;
    SearchMove move;
    // The whole entry is read before its ID is looked at, because a dropped repeat must still be
    // passed over in full for the next entry to begin at the right byte.
    const bool ok = archive.ReadInt32(id) != 0 && archive.ReadInt8(direction) != 0 && move.curve.SerializeFrom(archive) &&
                    ReadPose(archive, move.start) && ReadPose(archive, move.end) && (direction == 1 || direction == 2);
    if (!ok) return FailAt(archive, "ERouterLocalSearch::SerializeFrom failed at move", i);
    move.direction = static_cast<uint8_t>(direction);
    // The first entry with an ID wins: of the IDs 5, 8, 5 the first two are kept and the third
    // move is discarded without an error.
    if (moveIds.insert(id).second) r.moves.emplace_back(id, move);
  }

  // 8. Move links; a repeated ID is read and dropped.
  if (!ReadCount(archive, count, "move link")) return false;
  std::set<int32_t> linkIds;
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0, previous = 0;
    if (archive.ReadInt32(id) == 0 || archive.ReadInt32(previous) == 0)
      return FailAt(archive, "ERouterLocalSearch::SerializeFrom failed at move link", i);
    // `previous` is stored as read, without a check that the moves above contain it.
    if (linkIds.insert(id).second) r.links.emplace_back(id, previous);
  }

  // 9. The reached set.
  if (!ReadCount(archive, count, "reached")) return false;
  for (int32_t i = 0; i < count; ++i) {
    CornerKey key;
    if (!ReadCornerKey(archive, shapes, key)) return FailAt(archive, "ERouterLocalSearch::SerializeFrom failed at reached", i);
    r.reached.push_back(key);
  }

  // 10. Settings.
  const bool settings =
      archive.ReadFloat(r.cornerOffset) != 0 && archive.ReadFloat(r.lineClearance) != 0 &&
      archive.ReadInt32(r.bestMove) != 0 && archive.ReadFloat(r.bestDistance) != 0 && archive.ReadInt32(r.bestDepth) != 0 &&
      archive.ReadBool(r.mayReverse) != 0 && archive.ReadBool(r.mayTurnOnSpot) != 0 &&
      archive.ReadBool(r.usesCurves) != 0 && archive.ReadBool(r.twoSegmentManoeuvres) != 0 &&
      archive.ReadFloat(r.armLength) != 0 && archive.ReadFloat(r.radius2D) != 0 && archive.ReadFloat(r.radius3D) != 0;
  // `!settings` comes first, so the finite checks run only on values that were really read. The
  // floats are checked because a NaN or infinity would spread through later arithmetic; bestMove,
  // bestDepth and the flags are taken as they come.
  if (!settings || !Finite(r.cornerOffset) || !Finite(r.lineClearance) || !Finite(r.bestDistance) ||
      !Finite(r.armLength) || !Finite(r.radius2D) || !Finite(r.radius3D))
    return Fail(archive, "ERouterLocalSearch::SerializeFrom failed with the settings");

  // 11. The box.
  if (!r.box.SerializeFrom(archive))
    return Fail(archive, "ERouterLocalSearch::SerializeFrom failed with !mCollisionBox.SerializeFrom");

  // 12. The start area and the step length.
  if (archive.ReadInt32(r.startArea) == 0 || archive.ReadFloat(r.stepLength) == 0 || !Finite(r.stepLength))
    return Fail(archive, "ERouterLocalSearch::SerializeFrom failed with the start area");

  *this = std::move(r);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The search's saved form

LocalSearchRecord ERouterLocalSearch::MakeRecord() const {
  // Copies the live search into plain lists without changing it: nodes held by pointer become
  // entries that name each other by index, and the maps become lists of pairs. Containers and
  // settings not copied here are not part of the saved form.
  LocalSearchRecord r;
  r.cycles = mCycles;
  r.largestQueue = mLargestQueue;
  r.largestNodeCount = mLargestNodeCount;
  for (const auto& [index, node] : mNodes) {
    LocalSearchRecord::Node n;
    n.index = index;
    n.neighbours.assign(node->neighbours.begin(), node->neighbours.end());
    n.obstacle = node->obstacle;
    n.walkReverse = node->walkReverse;
    n.corner = node->corner;
    n.cornersWalked = node->cornersWalked;
    n.position = {node->position.x, node->position.y, node->position.z};
    n.heading = node->heading;
    n.hasHeading = node->hasHeading;
    n.passageObject = node->passageObject;
    r.nodes.push_back(std::move(n));
  }
  // A start index whose node is gone is stored as 0, the same value the reader falls back to.
  r.startNode = FindNode(mStartNode) != nullptr ? mStartNode : 0;
  // The queue is walked by slot and not popped, so it stays usable and the items keep its internal
  // order, the first one at the front.
  for (std::size_t i = 0; i < mOpen.Size(); ++i) r.items.push_back(mOpen.At(i));
  for (const auto& [key, node] : mCornerNodes) r.cornerNodes.push_back({key, node});
  r.start = mStartPose;
  r.moves.assign(mMoves.begin(), mMoves.end());
  r.links.assign(mMoveLinks.begin(), mMoveLinks.end());
  r.reached.assign(mReached.begin(), mReached.end());
  r.cornerOffset = mCornerOffset;
  r.lineClearance = mLineClearance;
  r.bestMove = mBestMove;
  r.bestDistance = mBestDistance;
  r.bestDepth = mBestDepth;
  r.mayReverse = mMayReverse;
  r.mayTurnOnSpot = mMayTurnOnSpot;
  r.usesCurves = mUsesCurves;
  r.twoSegmentManoeuvres = mTwoSegmentManoeuvres;
  r.armLength = mArmLength;
  r.radius2D = mRadius2D;
  r.radius3D = mRadius3D;
  r.box = mCollisionBox;
  // The checks move the box without working out its bounds; the record holds them as worked out.
  r.box.GetBoundsMin();
  r.startArea = mStartArea;
  r.stepLength = mStepLength;
  return r;
}

bool ERouterLocalSearch::SerializeTo(BLArchive& archive) const {
  if (!ERouterSearch::SerializeTo(archive)) return false;
  // A search that is not computing has no record behind its common part. SerializeFrom makes the
  // same test, and the two must stay alike or the reader would look for a record that was not
  // written.
  if (mState != kComputing) return true;
  // Between loading and the restarted step the live containers are empty, so MakeRecord would save
  // an empty graph. The record that was loaded is written again in its place.
  if (mRestartPending && mStoredRecord != nullptr) return mStoredRecord->SerializeTo(archive);
  return MakeRecord().SerializeTo(archive);
}

bool ERouterLocalSearch::SerializeFrom(BLArchive& archive) {
  if (!ERouterSearch::SerializeFrom(archive)) {
    BLConsolePrintf("ERouterLocalSearch::SerializeFrom failed");
    return false;
  }
  // The old graph is dropped before the state is tested, so loading a search that is not computing
  // also leaves nothing behind from what this object held before.
  ReleaseNodes();
  mOpen.Clear();
  mCornerNodes.clear();
  mMoves.clear();
  mMoveLinks.clear();
  mReached.clear();
  mDetours.clear();
  mCycles = mLargestQueue = mLargestNodeCount = 0;
  mBestMove = mBestDepth = 0;
  mStuckObstacle = -1;
  mStuckShapes.clear();
  mRestartPending = false;
  mStoredRecord.reset();
  if (mState != kComputing) return true;
  // The record is read into a separate object and handed to mStoredRecord only once it is
  // complete, so a failed read leaves no half-filled record and no pending restart.
  auto record = std::make_unique<LocalSearchRecord>();
  if (!record->SerializeFrom(archive)) return false;
  // The saved graph names shapes by the serials of the environment it was built in, which is
  // rebuilt with new serials on loading: the search starts again from its common part at its
  // next step. Its node indices stay taken.
  for (const LocalSearchRecord::Node& n : record->nodes) SearchNode::RaiseCounter(n.index);
  // Only the start pose goes back into the live search. The rest of the record is kept whole for
  // SerializeTo, in case the search is saved again before it restarts.
  mStartPose = record->start;
  mRestartPending = true;
  mStoredRecord = std::move(record);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Debug drawing

void ERouterLocalSearch::DebugDraw() {
  const eng::Color magenta{0xC0, 0x00, 0xC0, 0xFF};
  const eng::Color cyan{0x00, 0xFF, 0xFF, 0xFF};
  auto raised = [](const eng::Vec4& p, float dz) { return eng::Vec3{p.x, p.y, p.z + dz}; };

  // The node graph, depth first from the start node, each node once.
  if (const SearchNode* first = GetStartNode(); first != nullptr) {
    // A node enters `seen` when it is pushed, not when it is popped, so it cannot lie on the stack
    // twice even if several neighbours lead to it. This also ends the walk in a graph with loops.
    std::set<int32_t> seen{first->index};
    std::vector<const SearchNode*> stack{first};
    while (!stack.empty()) {
      const SearchNode* node = stack.back();
      stack.pop_back();
      if (node->hasHeading) {
        const eng::Vec3 from = raised(node->position, 2.0f);
        ECollisionObject::DrawLine(
            from, from + eng::Vec3{100.0f * std::cos(node->heading), 100.0f * std::sin(node->heading), 0.0f}, cyan, 1.0f);
      }
      for (const int32_t n : node->neighbours) {
        const SearchNode* next = FindNode(n);
        // An index without a node is passed over. The line is drawn before `seen` is asked, so
        // links to nodes already visited show too, and a pair listing each other is drawn from
        // both ends.
        if (next == nullptr) continue;
        ECollisionObject::DrawLine(raised(node->position, 2.0f), raised(next->position, 2.0f), magenta, 1.0f);
        if (seen.insert(n).second) stack.push_back(next);
      }
    }
  }

  // The open items, one unit higher each, the first one wide.
  const float base = mObject != nullptr ? mObject->mPosition.z + 2.0f : mStartPosition.z + 2.0f;
  for (std::size_t i = 0; i < mOpen.Size(); ++i) {
    const SearchItem& item = mOpen.At(i);
    // The height comes from the queue slot, not from the item: with a base of 12, the item in slot
    // 2 is drawn flat at 14, and `at` discards the height of the curve itself.
    const float z = base + static_cast<float>(i);
    const float width = i == 0 ? 4.0f : 1.0f;
    auto at = [z](const eng::Vec4& p) { return eng::Vec3{p.x, p.y, z}; };
    auto drawCurve = [&](const ECurve& curve, const eng::Color& color) {
      eng::Vec4 previous = curve.Evaluate(0.0f);
      // The curve is drawn as 20 chords over its parameter range: s = 1 ends at 0.05 and s = 20 at
      // 1.0, each chord starting where the last one ended.
      for (int s = 1; s <= 20; ++s) {
        const eng::Vec4 next = curve.Evaluate(0.05f * static_cast<float>(s));
        ECollisionObject::DrawLine(at(previous), at(next), color, width);
        previous = next;
      }
    };
    switch (item.type) {
      case SearchItem::kOneCurve:
        drawCurve(item.curve1, {0x80, 0xFF, 0x80, 0xFF});
        break;
      case SearchItem::kTwoCurves:
        drawCurve(item.curve1, {0x80, 0x80, 0xFF, 0xFF});
        drawCurve(item.curve2, {0x80, 0x80, 0xC0, 0xFF});
        break;
      default: {
        // The remaining types are drawn as one straight line from the item's start to its target
        // node, and skipped when that node is no longer in the map. Strict items are yellow, the
        // others red.
        const SearchNode* to = FindNode(item.mTarget);
        if (to == nullptr) break;
        const eng::Color color = item.type == SearchItem::kStrict ? eng::Color{0xFF, 0xFF, 0x80, 0xFF}
                                                                  : eng::Color{0xFF, 0x80, 0x80, 0xFF};
        ECollisionObject::DrawLine(at(item.start.position), at(to->position), color, width);
        break;
      }
    }
  }

  // The state text is added whether or not there is a graph or an open item, so a search that has
  // nothing else to draw still shows up at its start position.
  const eng::Vec3 at{mStartPosition.x, mStartPosition.y, mStartPosition.z};
  eng::GetMessageQueue3D().Add(at, GetStateText(mState));
}
