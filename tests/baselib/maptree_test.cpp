/*
 * Checks two red-black trees: BLMapTree, which ends its branches with null, and BLTree, which ends
 * them with a sentinel node. After a series of changes the tests walk the entries in order with
 * First and Next, and CheckTree or CheckTreeNode verify colours, links and black heights from the
 * root. Much of the map's part is about removal during an iteration: between SetIterating(true)
 * and the matching false, removed entries are only marked, and their nodes are freed when the
 * outermost iteration ends. The Tracked values show when that happens.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <strings.h>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/error.h"
#include "baselib/maptree.h"
#include "baselib/tree.h"

namespace {

// A value that counts its live instances, so tests see when nodes are really freed.
struct Tracked {
  // Raised by both constructors and lowered by the destructor. Assignment leaves it alone, since
  // it creates no object.
  static inline int sLive = 0;
  int mValue = 0;
  Tracked(int value = 0) : mValue(value) { ++sLive; }  // NOLINT(implicit)
  Tracked(const Tracked& other) : mValue(other.mValue) { ++sLive; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --sLive; }
};

// A text key ordered without regard to case, standing in for the game's string keys.
struct NoCaseKey {
  std::string mText;
  NoCaseKey(const char* text) : mText(text) {}  // NOLINT(implicit)
  // Two keys are equal when neither is less than the other, so "Alpha" and "ALPHA" are the same
  // key although their texts differ.
  bool operator<(const NoCaseKey& other) const { return strcasecmp(mText.c_str(), other.mText.c_str()) < 0; }
};

using IntMap = BLMapTree<int, Tracked>;

template <class Map>
std::vector<int> Keys(const Map& map) {
  // Goes through the public iteration and therefore leaves out entries that are only marked as
  // removed.
  std::vector<int> keys;
  for (auto* node = map.First(); node != nullptr; node = map.Next(node)) keys.push_back(node->mKey);
  return keys;
}

template <class Map>
std::vector<int> Tags(const Map& map) {
  // The tags tell entries with equal keys apart, which the keys alone cannot.
  std::vector<int> values;
  for (auto* node = map.First(); node != nullptr; node = map.Next(node)) values.push_back(node->mValue.mValue);
  return values;
}

// Checks the red-black rules and the links of a subtree; returns its black height.
template <class Node>
int CheckSubtree(const Node* node, const Node* parent, int& nodes) {
  // A missing child counts as a black leaf of height 1, so a red node without children also has
  // height 1 and a black one has 2.
  if (node == nullptr) return 1;
  ++nodes;
  EXPECT_EQ(node->mParent, parent);
  // Colour 0 is red and 1 is black. A red node must not have a red child, which limits how much
  // longer one path can be than another.
  if (node->mColor == 0) {
    EXPECT_TRUE(node->mLeft == nullptr || node->mLeft->mColor == 1) << "red node with a red child";
    EXPECT_TRUE(node->mRight == nullptr || node->mRight->mColor == 1) << "red node with a red child";
  }
  // The tests ask for "not less" instead of "greater", because equal keys may end up on either
  // side of a node after rotations.
  if (node->mLeft != nullptr) { EXPECT_FALSE(node->mKey < node->mLeft->mKey); }
  if (node->mRight != nullptr) { EXPECT_FALSE(node->mRight->mKey < node->mKey); }
  const int left = CheckSubtree(node->mLeft, node, nodes);
  const int right = CheckSubtree(node->mRight, node, nodes);
  EXPECT_EQ(left, right) << "black heights differ";
  return left + (node->mColor == 1 ? 1 : 0);
}

template <class Map>
int CheckTree(const Map& map) {
  int nodes = 0;
  // The root must be black and, through the null parent passed below, must have no parent.
  if (map.GetRoot() != nullptr) { EXPECT_EQ(map.GetRoot()->mColor, 1); }
  CheckSubtree(map.GetRoot(), static_cast<decltype(map.GetRoot())>(nullptr), nodes);
  // The number of nodes reached through the links, marked ones included. It therefore matches
  // GetCount only while no removal is pending.
  return nodes;
}

class MapTreeTest : public ::testing::Test {
 protected:
  // Tests compare with the count at their start instead of 0, so a leak in one test is not
  // reported again by the next. The maps are local to the test body and already destroyed when
  // TearDown looks.
  void SetUp() override { mLiveBefore = Tracked::sLive; }
  void TearDown() override { EXPECT_EQ(Tracked::sLive, mLiveBefore) << "values leaked or destroyed twice"; }
  int mLiveBefore = 0;
};

TEST_F(MapTreeTest, EqualKeysFollowEachOtherInInsertionOrder) {
  struct Case {
    std::vector<int> keys;
    std::vector<int> ordered;
  };
  const Case cases[] = {{{5, 3, 8, 3}, {3, 3, 5, 8}},
                        {{}, {}},
                        {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
                        {{7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
                        {{9, 1, 9, 1, 5, 9}, {1, 1, 5, 9, 9, 9}}};
  for (const Case& c : cases) {
    IntMap map;
    // The tag is the position in the input. For the keys 5, 3, 8, 3 the ordered map must show the
    // tags 1, 3, 0, 2: the two entries of key 3 keep their order.
    for (size_t i = 0; i < c.keys.size(); ++i) map.Insert(c.keys[i], Tracked(static_cast<int>(i)));
    EXPECT_EQ(Keys(map), c.ordered);
    EXPECT_EQ(map.GetCount(), static_cast<int>(c.keys.size()));
    EXPECT_EQ(CheckTree(map), map.GetCount());
    std::vector<int> tags = Tags(map);
    for (size_t i = 1; i < tags.size(); ++i)
      if (c.ordered[i] == c.ordered[i - 1]) { EXPECT_LT(tags[i - 1], tags[i]); }
  }
}

TEST_F(MapTreeTest, FindAndRemoveOutsideIterations) {
  IntMap map;
  EXPECT_EQ(map.First(), nullptr);
  EXPECT_EQ(map.Find(1), nullptr);
  EXPECT_FALSE(map.Remove(1));
  for (int key : {50, 20, 80, 10, 30}) map.Insert(key, Tracked(key * 2));
  ASSERT_NE(map.Find(30), nullptr);
  EXPECT_EQ(map.Find(30)->mValue.mValue, 60);
  ASSERT_NE(map.FindValue(80), nullptr);
  EXPECT_EQ(map.FindValue(80)->mValue, 160);
  EXPECT_EQ(map.FindValue(81), nullptr);

  const int live = Tracked::sLive;
  EXPECT_TRUE(map.Remove(20));
  // Outside an iteration there is nothing to protect, so the node is released during the call.
  EXPECT_EQ(Tracked::sLive, live - 1);  // freed at once
  EXPECT_FALSE(map.Remove(20));
  // A null node is accepted and reported as not removed, so a failed Find can be passed on
  // directly.
  EXPECT_FALSE(map.RemoveNode(nullptr));
  EXPECT_TRUE(map.RemoveNode(map.Find(50)));
  EXPECT_EQ(Keys(map), (std::vector<int>{10, 30, 80}));
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_EQ(CheckTree(map), 3);
  map.Clear();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetRoot(), nullptr);
}

// Random insertions and removals against a model, checking the tree after every step.
TEST_F(MapTreeTest, StaysBalancedAndOrdered) {
  // The fixed seed repeats the same sequence on every run, so a failing step can be reproduced.
  std::mt19937 random(77u);
  IntMap map;
  std::multimap<int, int> model;
  for (int step = 0; step < 3000; ++step) {
    const int key = static_cast<int>(random() % 200);
    // Insertions are chosen about twice as often as removals, so the tree grows while keys from a
    // range of only 200 produce many duplicates.
    if (random() % 3 != 0) {
      map.Insert(key, Tracked(step));
      model.emplace(key, step);
    } else {
      auto it = model.find(key);
      ASSERT_EQ(map.Remove(key), it != model.end());
      if (it != model.end()) {
        // The map removes whichever entry of the key its search meets first.
        const int removedTag = [&] {
          std::vector<int> before;
          for (auto [k, tag] : model)
            if (k == key) before.push_back(tag);
          std::vector<int> after;
          for (auto* node = map.First(); node != nullptr; node = map.Next(node))
            if (node->mKey == key) after.push_back(node->mValue.mValue);
          for (int tag : before)
            if (std::find(after.begin(), after.end(), tag) == after.end()) return tag;
          return -1;
        }();
        auto range = model.equal_range(key);
        for (auto at = range.first; at != range.second; ++at)
          if (at->second == removedTag) {
            model.erase(at);
            break;
          }
      }
    }
    ASSERT_EQ(map.GetCount(), static_cast<int>(model.size()));
    // The walk over the whole tree is done on every 50th step and on the last 99; the count above
    // is compared on each step.
    if (step % 50 == 0 || step > 2900) {
      ASSERT_EQ(CheckTree(map), map.GetCount()) << "step " << step;
      std::vector<int> keys;
      for (auto& entry : model) keys.push_back(entry.first);
      ASSERT_EQ(Keys(map), keys);
    }
  }
  // Erase everything through the first node, keeping the tree valid all the way down.
  while (map.First() != nullptr) {
    // Taking away the smallest node each time drains the tree from one side, which forces repeated
    // rebalancing down to the empty tree.
    map.EraseNode(map.First());
    ASSERT_EQ(CheckTree(map), map.GetCount());
  }
  EXPECT_EQ(map.GetCount(), 0);
}

TEST_F(MapTreeTest, RemovalDuringIterationOnlyMarks) {
  IntMap map;
  for (int key = 1; key <= 6; ++key) map.Insert(key, Tracked(key));
  const int live = Tracked::sLive;

  // From here on a removed node keeps its links, so Next can still step on from the entry that has
  // just been removed.
  map.SetIterating(true);
  std::vector<int> visited;
  for (auto* node = map.First(); node != nullptr; node = map.Next(node)) {
    visited.push_back(node->mKey);
    if (node->mKey % 2 == 0) {
      EXPECT_TRUE(map.RemoveNode(node));  // the current entry
      // A marked entry counts as removed, so a second attempt reports false and GetCount is not
      // lowered twice.
      EXPECT_FALSE(map.RemoveNode(node)); // already gone
    }
    if (node->mKey == 3) {
      EXPECT_TRUE(map.Remove(5));  // a later entry
    }
  }
  // 5 is missing because it was marked before the loop reached it. 2, 4 and 6 are listed because
  // they were removed while being visited.
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 6}));
  // Four of the six entries are gone for GetCount, Keys and Find, although all six nodes still
  // exist.
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_EQ(Keys(map), (std::vector<int>{1, 3}));
  EXPECT_EQ(map.Find(4), nullptr);
  EXPECT_FALSE(map.Remove(4));
  EXPECT_EQ(Tracked::sLive, live);  // nothing freed yet
  EXPECT_TRUE(map.HasPendingRemovals());

  map.SetIterating(false);
  // Ending the iteration frees exactly the four marked nodes.
  EXPECT_EQ(Tracked::sLive, live - 4);
  EXPECT_FALSE(map.HasPendingRemovals());
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_EQ(CheckTree(map), 2);
  EXPECT_EQ(Keys(map), (std::vector<int>{1, 3}));
}

TEST_F(MapTreeTest, NestedIterationsFreeWhenTheOutermostEnds) {
  IntMap map;
  for (int key = 0; key < 40; ++key) map.Insert(key, Tracked(key));
  const int live = Tracked::sLive;
  map.SetIterating(true);
  for (auto* outer = map.First(); outer != nullptr; outer = map.Next(outer)) {
    // The inner loops start at 0, 10 and 20. The first one marks all multiples of 3 above 0,
    // including 30, so the outer loop no longer meets that entry.
    if (outer->mKey % 10 != 0) continue;
    map.SetIterating(true);
    for (auto* inner = map.Next(outer); inner != nullptr; inner = map.Next(inner))
      if (inner->mKey % 3 == 0) map.RemoveNode(inner);
    // Lowers the depth from 2 to 1. Freeing here could release nodes on which the outer loop still
    // depends.
    map.SetIterating(false);
    EXPECT_EQ(Tracked::sLive, live) << "freed inside the outer iteration";
  }
  EXPECT_EQ(map.GetIterationDepth(), 1);
  map.SetIterating(false);
  EXPECT_EQ(map.GetIterationDepth(), 0);
  // Multiples of 3 above 0 are gone.
  std::vector<int> expected;
  for (int key = 0; key < 40; ++key)
    if (key == 0 || key % 3 != 0) expected.push_back(key);
  EXPECT_EQ(Keys(map), expected);
  EXPECT_EQ(map.GetCount(), static_cast<int>(expected.size()));
  // Of 40 entries 27 remain, so 13 values must have been destroyed.
  EXPECT_EQ(Tracked::sLive, live - (40 - static_cast<int>(expected.size())));
  EXPECT_EQ(CheckTree(map), map.GetCount());
}

TEST_F(MapTreeTest, FindsAKeyInsertedAgainDuringAnIteration) {
  // Whatever the tree's shape around the marked node, the new entry of the key is found.
  for (int size : {1, 2, 3, 8, 31}) {
    // Each position in trees of several sizes is marked once: root, inner node and leaf.
    for (int target = 0; target < size; ++target) {
      IntMap map;
      for (int key = 0; key < size; ++key) map.Insert(key, Tracked(key));
      map.SetIterating(true);
      ASSERT_TRUE(map.Remove(target));
      EXPECT_EQ(map.Find(target), nullptr);
      // The marked node and the new one now share a key in the same tree. A search that gave up at
      // the marked node would miss the new entry.
      map.Insert(target, Tracked(1000 + target));
      auto* found = map.Find(target);
      ASSERT_NE(found, nullptr) << "size " << size << " key " << target;
      EXPECT_EQ(found->mValue.mValue, 1000 + target);
      EXPECT_EQ(map.GetCount(), size);
      map.SetIterating(false);
      found = map.Find(target);
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->mValue.mValue, 1000 + target);
      EXPECT_EQ(map.GetCount(), size);
      // The marked node has been freed and the tree rebalanced, so the number of linked nodes is
      // the number of entries again.
      EXPECT_EQ(CheckTree(map), size);
    }
  }
  // An older live entry of the same key beside the marked one is found as well.
  IntMap map;
  for (int key : {4, 2, 6, 2, 2, 1, 3}) map.Insert(key, Tracked(key));
  map.SetIterating(true);
  // Counts the entries of key 2 in order. The counter moves only when the key matches, so the
  // value 1 picks the second of the three.
  int removed = 0;
  for (auto* node = map.First(); node != nullptr; node = map.Next(node))
    if (node->mKey == 2 && removed++ == 1) map.RemoveNode(node);  // the middle one
  EXPECT_NE(map.Find(2), nullptr);
  // Two live entries of key 2 remain on either side of the marked one. Each call has to find
  // another of them, and the third attempt below must fail.
  EXPECT_TRUE(map.Remove(2));
  EXPECT_TRUE(map.Remove(2));
  EXPECT_EQ(map.Find(2), nullptr);
  EXPECT_FALSE(map.Remove(2));
  map.SetIterating(false);
  EXPECT_EQ(Keys(map), (std::vector<int>{1, 3, 4, 6}));
}

class StopAt : public IntMap::Visitor {
 public:
  explicit StopAt(int stop) : mStop(stop) {}
  bool Visit(const int* key, Tracked* value) override {
    mSeen.push_back(*key);
    // Changes the value in place, so the test can see which entries were visited and that the
    // pointer leads into the map, not to a copy.
    value->mValue += 1;
    // The entry that returns false has already been visited and changed; the walk ends after it,
    // not before it.
    return *key != mStop;
  }
  std::vector<int> mSeen;

 private:
  int mStop;
};

TEST_F(MapTreeTest, ForEachVisitsInOrderUntilTheVisitorStops) {
  IntMap map;
  for (int key : {4, 1, 3, 2, 5}) map.Insert(key, Tracked(0));
  map.SetIterating(true);
  map.Remove(2);
  // No entry has the key -1, so this visitor goes through to the end and shows that the marked
  // entry 2 is skipped.
  StopAt all(-1);
  map.ForEach(all);
  EXPECT_EQ(all.mSeen, (std::vector<int>{1, 3, 4, 5}));
  map.SetIterating(false);
  StopAt some(3);
  map.ForEach(some);
  EXPECT_EQ(some.mSeen, (std::vector<int>{1, 3}));
  // Key 1 was visited by both visitors and key 4 only by the first, since the second stopped at 3.
  EXPECT_EQ(map.Find(1)->mValue.mValue, 2);
  EXPECT_EQ(map.Find(4)->mValue.mValue, 1);
}

TEST_F(MapTreeTest, CopiesAreDeep) {
  IntMap map;
  // 7 and 20 have no common factor, so the products modulo 20 give each key from 0 to 19 once, in
  // mixed order.
  for (int key = 0; key < 20; ++key) map.Insert(key * 7 % 20, Tracked(key));
  IntMap copy(map);
  EXPECT_EQ(Keys(copy), Keys(map));
  EXPECT_EQ(Tags(copy), Tags(map));
  EXPECT_EQ(copy.GetCount(), 20);
  EXPECT_EQ(CheckTree(copy), 20);
  copy.Find(3)->mValue.mValue = -1;
  // The change made through the copy must not reach the source.
  EXPECT_NE(map.Find(3)->mValue.mValue, -1);

  // The clone has the same shape and colours.
  auto* a = map.GetRoot();
  auto* b = copy.GetRoot();
  EXPECT_EQ(a->mKey, b->mKey);
  EXPECT_EQ(a->mLeft->mKey, b->mLeft->mKey);
  EXPECT_EQ(a->mRight->mColor, b->mRight->mColor);

  IntMap assigned;
  assigned.Insert(100, Tracked(1));
  // The target holds an entry and an open iteration before the assignment. The entry is replaced,
  // but the depth belongs to the target, so its matching SetIterating(false) still balances.
  assigned.SetIterating(true);
  assigned = map;
  EXPECT_EQ(assigned.GetIterationDepth(), 1);  // assignment keeps the depth
  EXPECT_EQ(Keys(assigned), Keys(map));
  assigned.SetIterating(false);
  const IntMap& assignedAlias = assigned;
  // The right side is the target itself. Clearing the old entries before copying would lose all
  // 20.
  assigned = assignedAlias;  // self-assignment
  EXPECT_EQ(assigned.GetCount(), 20);

  // A map copied while it holds marked entries copies only the live ones.
  map.SetIterating(true);
  map.Remove(5);
  map.Remove(6);
  IntMap during(map);
  map.SetIterating(false);
  EXPECT_EQ(during.GetCount(), 18);
  EXPECT_EQ(Keys(during), Keys(map));
  // The copy has 18 linked nodes, so the marked ones were not carried over, not even as hidden
  // entries.
  EXPECT_EQ(CheckTree(during), 18);
}

TEST_F(MapTreeTest, KeysThatDifferOnlyInCaseAreTheSameKey) {
  BLMapTree<NoCaseKey, int> map;
  const char* names[] = {"gamma", "Alpha", "BETA", "delta", "alpha2"};
  for (int i = 0; i < 5; ++i) map.Insert(names[i], i);
  std::vector<std::string> order;
  for (auto* node = map.First(); node != nullptr; node = map.Next(node)) order.push_back(node->mKey.mText);
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "alpha2", "BETA", "delta", "gamma"}));
  // The text converts to a NoCaseKey implicitly. The entry stored as "Alpha" is found, and the
  // longer "alpha2" is not mistaken for it.
  ASSERT_NE(map.Find("ALPHA"), nullptr);
  EXPECT_EQ(map.Find("ALPHA")->mValue, 1);
  ASSERT_NE(map.FindValue("Beta"), nullptr);
  EXPECT_EQ(*map.FindValue("Beta"), 2);
  EXPECT_EQ(map.Find("epsilon"), nullptr);
  EXPECT_TRUE(map.Remove("GAMMA"));
  EXPECT_EQ(map.Find("gamma"), nullptr);
}

TEST_F(MapTreeTest, StringKeysIgnoreCase) {
  BLMapTree<BLString, int> map;
  const char* names[] = {"zq_gamespeed", "fs_logfile", "Fs_BasePath", "s_debug", "R_Gamma"};
  for (int i = 0; i < 5; ++i) map.Insert(BLString(names[i]), i);
  std::vector<std::string> order;
  for (auto* node = map.First(); node != nullptr; node = map.Next(node)) order.emplace_back(node->mKey.GetText());
  EXPECT_EQ(order, (std::vector<std::string>{"Fs_BasePath", "fs_logfile", "R_Gamma", "s_debug", "zq_gamespeed"}));
  // A lookup written in another case finds the entry.
  ASSERT_NE(map.Find(BLString("FS_LOGFILE")), nullptr);
  EXPECT_EQ(map.Find(BLString("FS_LOGFILE"))->mValue, 1);
  EXPECT_EQ(*map.FindValue(BLString("r_gamma")), 4);
  // The beginning of a stored key is not a match; the whole text has to agree.
  EXPECT_EQ(map.Find(BLString("fs_log")), nullptr);
  EXPECT_TRUE(map.Remove(BLString("ZQ_GAMESPEED")));
  // The call above removed the entry under its upper-case spelling, so none is left for this one.
  EXPECT_FALSE(map.Remove(BLString("zq_gamespeed")));

  BLMapTree<BLWString, int> wide;
  wide.Insert(BLWString(u"UIButton"), 1);
  wide.Insert(BLWString(u"uiaction"), 2);
  ASSERT_NE(wide.Find(BLWString(u"uibutton")), nullptr);
  // "uiaction" comes before "UIButton" because a precedes b once case is ignored. It was inserted
  // second, so the order does not come from insertion.
  EXPECT_EQ(wide.First()->mValue, 2);
  BLMapTree<BLWString, int> copy(wide);
  EXPECT_EQ(copy.Find(BLWString(u"UIACTION"))->mValue, 2);
}

TEST_F(MapTreeTest, SmallBlockNodes) {
  BLMapTree<int, Tracked, BLMapTreeSmallAlloc> map;
  // 37 and 100 have no common factor, so each key from 0 to 99 occurs once. The map takes its
  // nodes from another allocator here, and marking, freeing and copying must work the same way
  // with it.
  for (int key = 0; key < 100; ++key) map.Insert(key * 37 % 100, Tracked(key));
  map.SetIterating(true);
  for (auto* node = map.First(); node != nullptr; node = map.Next(node))
    if (node->mKey % 2 != 0) map.RemoveNode(node);
  map.SetIterating(false);
  EXPECT_EQ(map.GetCount(), 50);
  EXPECT_EQ(CheckTree(map), 50);
  BLMapTree<int, Tracked, BLMapTreeSmallAlloc> copy = map;
  EXPECT_EQ(Keys(copy), Keys(map));
}

// --- BLTree ---------------------------------------------------------------------------------

int CheckTreeNode(const BLTree& tree, const BLTree::Node* node, const BLTree::Node* parent, int& nodes) {
  // The sentinel takes the place of a missing child and counts as a black leaf. The children can
  // therefore be read below without a null test.
  if (node == tree.GetSentinel()) return 1;
  ++nodes;
  EXPECT_EQ(node->mParent, parent);
  EXPECT_EQ(node->mValue, 0);
  if (node->mColor == BLTree::kRed) {
    EXPECT_EQ(node->mLeft->mColor, BLTree::kBlack);
    EXPECT_EQ(node->mRight->mColor, BLTree::kBlack);
  }
  const int left = CheckTreeNode(tree, node->mLeft, node, nodes);
  const int right = CheckTreeNode(tree, node->mRight, node, nodes);
  EXPECT_EQ(left, right);
  return left + (node->mColor == BLTree::kBlack ? 1 : 0);
}

TEST(Tree, OrderedSetOfIntegers) {
  BLTree tree;
  EXPECT_EQ(tree.GetCount(), 0);
  // In an empty tree the root and the first node are both the sentinel, so a loop that runs until
  // the sentinel does nothing.
  EXPECT_EQ(tree.GetRoot(), tree.GetSentinel());
  EXPECT_EQ(tree.First(), tree.GetSentinel());
  const BLTree::Node* sentinel = tree.GetSentinel();
  EXPECT_EQ(sentinel->mColor, BLTree::kBlack);

  std::mt19937 random(5u);
  std::multiset<int> model;
  for (int i = 0; i < 500; ++i) {
    // Keys range from -150 to 149. With 500 insertions into 300 possible values, duplicates are
    // certain, and the tree must keep each of them.
    const int key = static_cast<int>(random() % 300) - 150;
    BLTree::Node* node = tree.Insert(key);
    EXPECT_EQ(node->mKey, key);
    model.insert(key);
  }
  EXPECT_EQ(tree.GetCount(), 500);
  EXPECT_EQ(tree.GetRoot()->mColor, BLTree::kBlack);
  int nodes = 0;
  // The root's own parent link is passed in, so this check leaves open what the root points to and
  // verifies the links below it.
  CheckTreeNode(tree, tree.GetRoot(), tree.GetRoot()->mParent, nodes);
  EXPECT_EQ(nodes, 500);
  std::vector<int> keys;
  for (auto* node = tree.First(); node != tree.GetSentinel(); node = tree.Next(node)) keys.push_back(node->mKey);
  EXPECT_EQ(keys, std::vector<int>(model.begin(), model.end()));
  // The sentinel still links to itself.
  EXPECT_EQ(sentinel->mLeft, sentinel);
  // All nodes share this one sentinel, so a link changed in it during rebalancing would affect
  // every branch end.
  EXPECT_EQ(sentinel->mRight, sentinel);
  EXPECT_EQ(sentinel->mParent, sentinel);
}

}  // namespace
