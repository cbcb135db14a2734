/*
 * Exercises the array, list, cached list and ring buffer templates through their contents,
 * capacities, node addresses and error reports. The fixture compares the number of live Tracked
 * values before and after each test, so a leak or a double destruction fails even a test that does
 * not look for it. It also gathers error reports and ring buffer warnings in one list of lines,
 * which the tests read and sometimes clear. Many expected capacities pin the exact growth steps,
 * so a change of growth policy shows up here.
 */
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "baselib/array.h"
#include "baselib/blstring.h"
#include "baselib/cachedlist.h"
#include "baselib/error.h"
#include "baselib/list.h"
#include "baselib/ringbuffer.h"
#include "baselib/smallalloc.h"

namespace {

// A value that counts its live instances, so tests see every element constructed and destroyed.
struct Tracked {
  // Raised by every constructor and lowered by the destructor, so it is the number of instances
  // now alive.
  static inline int sLive = 0;
  int mValue = 0;
  int mTag = 0;
  Tracked() { ++sLive; }
  Tracked(int value, int tag = 0) : mValue(value), mTag(tag) { ++sLive; }  // NOLINT(implicit)
  // Declaring the copy constructor suppresses the implicit move constructor, so moves are counted
  // here as well.
  Tracked(const Tracked& other) : mValue(other.mValue), mTag(other.mTag) { ++sLive; }
  // Assignment overwrites an object that already exists, so the count must not change.
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { --sLive; }
  // Ignores mTag, so equal values can still be told apart by their tags in the sorting test.
  bool operator==(const Tracked& other) const { return mValue == other.mValue; }
};

std::vector<std::string>& Reported() {
  static std::vector<std::string> lines;
  return lines;
}
// Copies the text, so the reporter's buffer need not outlive the call.
void Collect(const char* line) { Reported().emplace_back(line); }

// Collects error reports and ring buffer warnings while a test runs.
class ContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reported().clear();
    BLSetErrorReport(&Collect);
    BLSetRingBufferWarning(&Collect);
    // A baseline instead of zero, so that values living outside the test do not upset the check.
    mLiveBefore = Tracked::sLive;
  }
  void TearDown() override {
    BLSetErrorReport(nullptr);
    BLSetRingBufferWarning(nullptr);
    // Runs after the test body has returned, so containers local to the test are already
    // destroyed.
    EXPECT_EQ(Tracked::sLive, mLiveBefore) << "elements leaked or destroyed twice";
  }
  int mLiveBefore = 0;
};

// Reads only the first count elements, which lets a test leave out slots whose contents are not
// defined.
template <class T>
std::vector<int> Values(const BLArray<T>& array, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(static_cast<int>(array[i]));
  return values;
}

// --- BLArray --------------------------------------------------------------------------------

using ArrayTest = ContainerTest;

TEST_F(ArrayTest, ResizeKeepsOrDiscardsContents) {
  BLArray<int> array;
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetData(), nullptr);
  array.SetSize(5);
  for (int i = 0; i < 5; ++i) array[i] = 10 + i;

  int* before = array.GetData();
  EXPECT_TRUE(array.Resize(5));  // same size: nothing happens
  EXPECT_EQ(array.GetData(), before);

  EXPECT_TRUE(array.Resize(3));
  EXPECT_EQ(Values(array, 3), (std::vector<int>{10, 11, 12}));
  EXPECT_TRUE(array.Resize(6));
  EXPECT_EQ(array.GetSize(), 6);
  // Only the three old elements are compared; the values of the added ints are not relied on.
  EXPECT_EQ(Values(array, 3), (std::vector<int>{10, 11, 12}));

  // With true as the second argument the contents need not survive, so just the size is checked.
  EXPECT_TRUE(array.Resize(2, true));
  EXPECT_EQ(array.GetSize(), 2);

  EXPECT_TRUE(array.Resize(0));
  EXPECT_EQ(array.GetData(), nullptr);
  EXPECT_TRUE(array.SetSize(4));
  EXPECT_EQ(array.GetSize(), 4);
  array.RemoveAll();
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(array.GetData(), nullptr);
  EXPECT_TRUE(Reported().empty());
}

TEST_F(ArrayTest, NegativeResizeRaisesInvalidArraySizeAndKeepsTheArray) {
  BLArray<int> array;
  array.SetSize(2);
  array[0] = 7;
  array[1] = 8;
  try {
    array.Resize(-1);
    // Reached only if Resize returns normally; without it a missing exception would pass
    // unnoticed.
    FAIL() << "no exception";
  } catch (const BLError& error) {
    EXPECT_EQ(error.GetCode(), 2);
    EXPECT_STREQ(error.GetMessage(), "Invalid array size");
    EXPECT_STREQ(error.GetFile(), "ge_baselib/array");
    EXPECT_EQ(error.GetLine(), 134);
  }
  // The exception was caught, yet one report exists: raising the error reports it, whether or not
  // anybody handles it.
  ASSERT_EQ(Reported().size(), 1u);
  EXPECT_EQ(Reported()[0], "*** EXCEPTION 2 at ge_baselib/array (134): Invalid array size");
  // The size is rejected before the storage is touched.
  EXPECT_EQ(Values(array, 2), (std::vector<int>{7, 8}));
}

TEST_F(ArrayTest, SizesThatCannotBeAllocatedRaiseOutOfMemory) {
  struct Case {
    bool setSize;
    bool pool;
    int size;
    // Tells which function must raise the error: 103 for SetSize, 145 for Resize. The negative
    // size appears only with SetSize, which reports it as out of memory, whereas Resize calls it
    // an invalid array size.
    int line;
  };
  // Sizes whose byte count does not fit the allocator's size type.
  const Case cases[] = {{true, false, INT_MAX, 103}, {true, true, INT_MAX, 103}, {true, false, -3, 103},
                        {false, false, INT_MAX, 145}, {false, true, INT_MAX / 2, 145}};
  // With doubles of 8 bytes, INT_MAX elements need 17179869176 bytes and INT_MAX / 2 still need
  // 8589934584, both beyond the 4294967295 that 32 bits can hold.
  for (const Case& c : cases) {
    BLArray<double> array;
    array.SetPool(c.pool);
    array.SetSize(3);
    array[2] = 2.5;
    // Each case must add exactly one report, so those of the case before are dropped first.
    Reported().clear();
    try {
      if (c.setSize) array.SetSize(c.size);
      else array.Resize(c.size);
      ADD_FAILURE() << "no exception for " << c.size;
    } catch (const BLError& error) {
      EXPECT_EQ(error.GetCode(), 1);
      EXPECT_STREQ(error.GetMessage(), "Out of memory");
      EXPECT_EQ(error.GetLine(), c.line);
    }
    EXPECT_EQ(Reported().size(), 1u);
    if (c.setSize) {
      // SetSize has freed the old storage before it failed.
      EXPECT_EQ(array.GetSize(), 0);
      EXPECT_EQ(array.GetData(), nullptr);
    } else {
      // Resize allocates first: the array is untouched.
      ASSERT_EQ(array.GetSize(), 3);
      EXPECT_EQ(array[2], 2.5);
    }
  }
}

TEST_F(ArrayTest, EngineHeapModeConstructsAndDestroysElements) {
  {
    BLArray<Tracked> array;
    array.SetSize(4);
    EXPECT_EQ(Tracked::sLive, mLiveBefore + 4);
    // The temporary is destroyed at the end of each assignment, so the live count stays at four
    // elements.
    for (int i = 0; i < 4; ++i) array[i] = Tracked(i);
    array.Resize(6);
    // Six new elements are constructed and the four old ones destroyed, leaving 4 + 6 - 4 = 6.
    EXPECT_EQ(Tracked::sLive, mLiveBefore + 6);
    EXPECT_EQ(array[3].mValue, 3);
    EXPECT_EQ(array[5].mValue, 0);  // new elements are constructed

    BLArray<Tracked> copy(array);
    EXPECT_EQ(copy.GetSize(), 6);
    // The copy has storage of its own; sharing it would destroy the elements twice.
    EXPECT_NE(copy.GetData(), array.GetData());
    EXPECT_EQ(copy[2].mValue, 2);

    BLArray<Tracked> assigned;
    assigned = copy;
    const BLArray<Tracked>& assignedAlias = assigned;
    // Both sides are the same object here, so the assignment must not free the elements it is
    // about to read.
    assigned = assignedAlias;  // self-assignment
    EXPECT_EQ(assigned.GetSize(), 6);
    EXPECT_EQ(assigned[1].mValue, 1);
    array.Resize(2);
    // 2 elements in array, 6 in copy and 6 in assigned make 14.
    EXPECT_EQ(Tracked::sLive, mLiveBefore + 14);
  }
  // TearDown checks that every element was destroyed.
}

TEST_F(ArrayTest, PoolModeUsesSmallBlocks) {
  BLArray<char> array;
  array.SetPool(true);
  EXPECT_TRUE(array.IsPool());
  array.SetSize(24);
  char* block = array.GetData();
  // 19 characters and the terminator, which the string comparisons below depend on.
  std::memcpy(block, "small block storage", 20);
  array.Resize(40);
  EXPECT_STREQ(array.GetData(), "small block storage");
  // The 24-byte block went back to the small-block lists.
  void* again = BLSmallAlloc(24);
  // The allocator hands out the block freed last for this size, so an equal address proves that
  // Resize gave the old one back.
  EXPECT_EQ(again, block);
  // The size goes with the pointer and has to match the one it was allocated with.
  BLSmallFree(again, 24);

  // Copies are engine-heap arrays; swapping exchanges storage and mode.
  BLArray<char> copy(array);
  EXPECT_FALSE(copy.IsPool());
  EXPECT_STREQ(copy.GetData(), "small block storage");
  BLArray<char> other;
  other.Swap(array);
  // The mode must travel with the storage, or the block would later be released to the wrong
  // allocator.
  EXPECT_TRUE(other.IsPool());
  EXPECT_FALSE(array.IsPool());
  EXPECT_EQ(array.GetSize(), 0);
  EXPECT_EQ(other.GetSize(), 40);
}

TEST_F(ArrayTest, GrowArrayGrowsByHalfPlusOne) {
  // Capacity after n additions.
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 2}, {3, 4}, {4, 4},   {5, 7},
                                                     {7, 7}, {8, 11}, {11, 11}, {12, 17}, {18, 26}};
  // A full array of capacity c grows to c + c / 2 + 1 in whole numbers: 0, 1, 2, 4, 7, 11, 17, 26.
  // The table above samples these steps on both sides of a growth.
  BLGrowArray<Tracked> array;
  int added = 0;
  for (const auto& [count, capacity] : expected) {
    while (added < count) {
      // Add returns the index of the new element, which equals the number used before the call.
      EXPECT_EQ(array.Add(Tracked(added * 10)), added);
      ++added;
    }
    EXPECT_EQ(array.GetUsed(), count);
    // GetSize is the capacity and GetUsed the number of elements added, so the two usually differ.
    EXPECT_EQ(array.GetSize(), capacity) << "after " << count << " additions";
  }
  for (int i = 0; i < added; ++i) EXPECT_EQ(array[i].mValue, i * 10);

  // Adding an element of the array itself while it grows copies it before the old storage goes.
  BLGrowArray<Tracked> self;
  self.Add(Tracked(42));
  // The capacity is 1 and full, so the argument refers into storage that this very call replaces.
  // The next line repeats this at capacity 2.
  self.Add(self[0]);
  self.Add(self[1]);
  EXPECT_EQ(self.GetUsed(), 3);
  EXPECT_EQ(self[2].mValue, 42);

  BLGrowArray<Tracked> copy(array);
  EXPECT_EQ(copy.GetUsed(), added);
  EXPECT_EQ(copy[17].mValue, 170);

  // Cutting the storage below the 18 elements in use must lower the used count too, or later
  // additions would write past the end.
  array.Resize(4);
  EXPECT_EQ(array.GetUsed(), 4);
  array.RemoveAll();
  EXPECT_EQ(array.GetUsed(), 0);
  EXPECT_EQ(array.Add(Tracked(5)), 0);
  // RemoveAll also gives up the capacity, so growth starts again from 1.
  EXPECT_EQ(array.GetSize(), 1);
}

// --- BLList ---------------------------------------------------------------------------------

template <class List>
std::vector<int> ListValues(const List& list) {
  std::vector<int> values;
  for (auto* node = list.GetHead(); node != nullptr; node = node->GetNext()) values.push_back(node->mValue.mValue);
  return values;
}

// Follows the previous links from the tail but inserts at the front, so the result reads in list
// order. Comparing it with the same expected values as ListValues checks both link directions.
template <class List>
std::vector<int> ListValuesBackwards(const List& list) {
  std::vector<int> values;
  for (auto* node = list.GetTail(); node != nullptr; node = node->GetPrev()) values.insert(values.begin(), node->mValue.mValue);
  return values;
}

using ListTest = ContainerTest;

TEST_F(ListTest, AddsUnlinksAndRemoves) {
  BLList<Tracked> list;
  auto* two = list.AddTail(Tracked(2));
  list.AddTail(Tracked(3));
  list.AddHead(Tracked(1));
  auto* four = list.InsertAfter(list.GetTail(), Tracked(4));
  EXPECT_EQ(list.GetTail(), four);
  EXPECT_EQ(list.GetCount(), 4);
  EXPECT_EQ(ListValues(list), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(ListValuesBackwards(list), (std::vector<int>{1, 2, 3, 4}));

  // Searches by value and returns the node itself, so a temporary is enough as the key.
  EXPECT_EQ(list.Find(Tracked(3)), two->GetNext());
  EXPECT_EQ(list.Find(Tracked(9)), nullptr);

  // Unlink keeps the node alive; the list closes the gap.
  auto* unlinked = list.Unlink(two);
  EXPECT_EQ(unlinked, two);
  EXPECT_EQ(two->GetNext(), nullptr);
  EXPECT_EQ(two->GetPrev(), nullptr);
  EXPECT_EQ(list.GetCount(), 3);
  EXPECT_EQ(ListValues(list), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(list.RemoveNode(list.AddHead(Tracked(0))));
  // After Unlink the node belongs to the caller, and the list will not free it.
  delete unlinked;

  // Removing the head and the tail moves them.
  auto* head = list.GetHead();
  EXPECT_TRUE(list.Remove(head));
  // Remove takes the pointer by reference and clears it, which makes the second call a harmless
  // false. RemoveNode takes a plain node pointer and accepts null in the same way.
  EXPECT_EQ(head, nullptr);
  EXPECT_FALSE(list.Remove(head));
  EXPECT_FALSE(list.RemoveNode(nullptr));
  EXPECT_TRUE(list.RemoveNode(list.GetTail()));
  EXPECT_EQ(ListValues(list), (std::vector<int>{3}));
  EXPECT_EQ(list.GetHead(), list.GetTail());

  BLList<Tracked> copy;
  copy.AddTail(Tracked(99));
  // Assignment replaces the old contents: the 99 must be gone.
  copy = list;
  BLList<Tracked> constructed(copy);
  EXPECT_EQ(ListValues(constructed), (std::vector<int>{3}));
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHead(), nullptr);
  EXPECT_EQ(list.GetTail(), nullptr);
}

TEST_F(ListTest, AddSortedKeepsEqualValuesInInsertionOrder) {
  struct Case {
    std::vector<int> input;
    std::vector<int> sorted;
  };
  const Case cases[] = {{{2, 1, 2, 3}, {1, 2, 2, 3}}, {{}, {}}, {{5}, {5}}, {{3, 2, 1}, {1, 2, 3}},
                        {{1, 1, 1}, {1, 1, 1}}, {{4, 9, 0, 9, 4, 0}, {0, 0, 4, 4, 9, 9}}};
  // Negative, zero or positive, as the first value sorts before, with or after the second.
  auto compare = [](const Tracked& a, const Tracked& b) { return a.mValue - b.mValue; };
  for (const Case& c : cases) {
    BLList<Tracked> list;
    // The tag records the position in the input. For {2, 1, 2, 3} the sorted tags are 1, 0, 2, 3:
    // the 2 added first stays in front of the other.
    for (size_t i = 0; i < c.input.size(); ++i) list.AddSorted(Tracked(c.input[i], static_cast<int>(i)), compare);
    EXPECT_EQ(ListValues(list), c.sorted);
    EXPECT_EQ(ListValuesBackwards(list), c.sorted);
    // Equal values keep the order they were added in.
    for (auto* node = list.GetHead(); node != nullptr && node->GetNext() != nullptr; node = node->GetNext())
      if (node->mValue.mValue == node->GetNext()->mValue.mValue) { EXPECT_LT(node->mValue.mTag, node->GetNext()->mValue.mTag); }
  }
}

// --- BLCachedList ---------------------------------------------------------------------------

// An element type of its own, so that other tests do not touch this cache.
struct CachedValue {
  int mValue = 0;
  // The 40 characters used below exceed the inline buffer of common std::string implementations,
  // so a value left undestroyed would leak heap memory.
  std::string mText;  // released nodes must destroy their values
};

TEST_F(ListTest, CachedListRecyclesNodesAcrossLists) {
  std::set<void*> nodes;
  {
    BLCachedList<CachedValue> list;
    // Remembers the node addresses, the only way to see later whether a node was reused.
    for (int i = 0; i < 10; ++i) nodes.insert(list.AddTail(CachedValue{i, std::string(40, 'x')}));
    EXPECT_EQ(list.GetCount(), 10);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHead(), nullptr);
  }
  // The next ten nodes, in any lists of the same element type, come from the cache.
  BLCachedList<CachedValue> first;
  BLCachedList<CachedValue> second;
  for (int i = 0; i < 5; ++i) {
    // The loop takes five nodes for each list and so uses up the ten released ones. The extra node
    // after it has to be a new one.
    EXPECT_EQ(nodes.count(first.AddHead(CachedValue{i, "a"})), 1u);
    EXPECT_EQ(nodes.count(second.AddTail(CachedValue{i, "b"})), 1u);
  }
  auto* extra = first.AddTail(CachedValue{5, "c"});
  EXPECT_EQ(nodes.count(extra), 0u);
  EXPECT_EQ(first.GetHead()->mValue.mText, "a");
  // AddHead reverses the order, so the value added last, 4, is at the front.
  EXPECT_EQ(first.GetHead()->mValue.mValue, 4);

  // A removed node is the next one handed out.
  auto* middle = second.GetHead()->GetNext();
  EXPECT_TRUE(second.Remove(middle));
  EXPECT_FALSE(second.Remove(nullptr));
  EXPECT_EQ(second.GetCount(), 4);
  // The node was released by second and is reused by first, so the cache belongs to the element
  // type and not to one list. The old pointer is only compared, never followed.
  EXPECT_EQ(first.AddTail(CachedValue{6, "d"}), middle);
}

TEST_F(ListTest, CachedListInsertsNextToNodes) {
  BLCachedList<Tracked> list;
  auto* two = list.AddTail(Tracked(2));
  auto* one = list.InsertBefore(two, Tracked(1));
  EXPECT_EQ(list.GetHead(), one);
  auto* four = list.InsertAfter(two, Tracked(4));
  EXPECT_EQ(list.GetTail(), four);
  list.InsertAfter(two, Tracked(3));
  list.InsertBefore(one, Tracked(0));
  // A null neighbour stands for the matching end of the list: InsertAfter then adds at the head,
  // InsertBefore at the tail.
  list.InsertAfter(nullptr, Tracked(-1));
  list.InsertBefore(nullptr, Tracked(5));
  EXPECT_EQ(ListValues(list), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(ListValuesBackwards(list), (std::vector<int>{-1, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(list.GetCount(), 7);
  list.Remove(list.GetHead());
  list.Remove(list.GetTail());
  // Two has neighbours on both sides, so this removal must join 1 and 3 in both directions.
  list.Remove(two);
  EXPECT_EQ(ListValues(list), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_EQ(ListValuesBackwards(list), (std::vector<int>{0, 1, 3, 4}));
  BLCachedList<Tracked> copy(list);
  EXPECT_EQ(ListValues(copy), (std::vector<int>{0, 1, 3, 4}));
  // The destructors return every node (and destroy every value): TearDown counts them.
}

// --- BLRingBuffer ---------------------------------------------------------------------------

std::vector<int> RingValues(const BLRingBuffer<int>& ring) {
  std::vector<int> values;
  // Index 0 is the oldest element wherever the head lies in the storage.
  for (int i = 0; i < ring.GetCount(); ++i) values.push_back(ring[i]);
  return values;
}

using RingBufferTest = ContainerTest;

TEST_F(RingBufferTest, MaximumSizeDropsOldestOnPushAndNewestOnPushFront) {
  BLRingBuffer<int> ring;
  ring.SetMaxSize(3);
  EXPECT_TRUE(Reported().empty());  // an empty buffer does not warn
  // 1, 2 and 3 fill the buffer, and pushing 4 drops the 1.
  for (int v : {1, 2, 3, 4}) ring.Push(v);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(ring.GetCapacity(), 3);  // growth is capped by the maximum
  // Adding at the front drops from the other end, here the 4, so the new element is never the one
  // lost.
  ring.PushFront(0);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{0, 2, 3}));
  ring.PushFront(-1);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{-1, 0, 2}));
  ring.Push(9);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{0, 2, 9}));
}

TEST_F(RingBufferTest, GrowingKeepsOrderWhateverTheHead) {
  struct Case {
    int removedFirst;  // elements taken from the front of a full buffer of 4 before refilling it
    int expectedHead;
  };
  // Growing from 4 to 20 slots moves a wrapped head by 16. With one element removed and refilled
  // the head is 1: the elements from there to the old end move to slots 17 to 19, and the wrapped
  // one stays in slot 0. With head 0 nothing wraps, so nothing moves.
  for (const Case c : {Case{0, 0}, Case{1, 17}, Case{2, 18}, Case{3, 19}}) {
    BLRingBuffer<int> ring;
    ring.Grow(4);
    ASSERT_EQ(ring.GetCapacity(), 4);
    int next = 1;
    for (int i = 0; i < 4; ++i) ring.Push(next++);
    for (int i = 0; i < c.removedFirst; ++i) ring.RemoveAt(0);
    for (int i = 0; i < c.removedFirst; ++i) ring.Push(next++);
    ASSERT_EQ(ring.GetCount(), 4);
    // Each removal at the front moves the head on by one slot, and the refill wraps into the slots
    // set free.
    EXPECT_EQ(ring.GetHead(), c.removedFirst);
    std::vector<int> before = RingValues(ring);
    ring.Push(next);
    EXPECT_EQ(ring.GetCapacity(), 20) << c.removedFirst;  // growth step 16
    EXPECT_EQ(ring.GetHead(), c.expectedHead);
    before.push_back(next);
    EXPECT_EQ(RingValues(ring), before);
    // With the head in slot 0 the new element has to wrap round to the last slot.
    ring.PushFront(0);
    before.insert(before.begin(), 0);
    EXPECT_EQ(RingValues(ring), before);
  }
}

TEST_F(RingBufferTest, SetMaxSizeOnAFilledBufferWarnsAndKeepsTheNewest) {
  BLRingBuffer<int> ring;
  for (int v : {1, 2, 3, 4, 5}) ring.Push(v);
  ring.SetMaxSize(2);
  ASSERT_EQ(Reported().size(), 1u);
  EXPECT_EQ(Reported()[0], "!BLRingBuffer::SetMaxSize: Buffer not empty");
  // The warning does not stop the change: the new maximum holds and the oldest elements are
  // dropped at once.
  EXPECT_EQ(RingValues(ring), (std::vector<int>{4, 5}));
  EXPECT_EQ(ring.GetMaxSize(), 2);
  // A maximum below the capacity never shrinks the storage under the elements.
  ring.Grow(100);
  // Sixteen slots came from the first push, and the maximum of 2 keeps Grow from adding more.
  EXPECT_EQ(ring.GetCapacity(), 16);
  ring.Push(6);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{5, 6}));
  // Lifting the maximum keeps the elements.
  ring.SetMaxSize(0);
  // A maximum of 0 means no limit, so both pushes keep what is there.
  for (int v : {7, 8}) ring.Push(v);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{5, 6, 7, 8}));
  ring.Clear();
  EXPECT_EQ(ring.GetCount(), 0);
  ring.Push(1);
  EXPECT_EQ(RingValues(ring), (std::vector<int>{1}));
}

TEST_F(RingBufferTest, FindAndRemove) {
  BLRingBuffer<int> ring;
  ring.Grow(5);
  for (int v : {1, 2, 3, 4, 5}) ring.Push(v);
  ring.RemoveAt(0);
  ring.RemoveAt(0);
  for (int v : {6, 7}) ring.Push(v);  // wrapped: head 2
  int index = 0;
  EXPECT_TRUE(ring.Find(6, index));
  // Find gives the position counted from the oldest element, not the slot: the values are 3, 4, 5,
  // 6, 7, so 6 is at 3 although it lies in slot 0.
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(ring.Find(1, index));
  // A failed search overwrites the index with -1, so an earlier result cannot be mistaken for a
  // new one.
  EXPECT_EQ(index, -1);
  // The removal has to close a gap while the elements wrap round the end of the storage.
  EXPECT_TRUE(ring.Remove(4));
  EXPECT_FALSE(ring.Remove(4));
  EXPECT_EQ(RingValues(ring), (std::vector<int>{3, 5, 6, 7}));
}

// Random operations against a model, with and without a maximum size.
TEST_F(RingBufferTest, MatchesAModelQueue) {
  // 0 is unlimited, and at 1 every push into a filled buffer replaces its only element.
  for (int maxSize : {0, 1, 5, 23}) {
    // A fixed seed for each maximum makes a failing step repeatable.
    std::mt19937 random(1234u + static_cast<unsigned>(maxSize));
    BLRingBuffer<int> ring;
    ring.SetMaxSize(maxSize);
    std::deque<int> model;
    for (int step = 0; step < 4000; ++step) {
      // Six of ten operations add and at most four remove, so the buffer tends to fill up and
      // reach its maximum or grow.
      const int op = static_cast<int>(random() % 10);
      const int value = static_cast<int>(random() % 1000);
      if (op < 4) {
        ring.Push(value);
        // The model makes room before it adds, at the end opposite to the new element, as the
        // buffer must.
        if (maxSize > 0 && static_cast<int>(model.size()) >= maxSize) model.pop_front();
        model.push_back(value);
      } else if (op < 6) {
        ring.PushFront(value);
        if (maxSize > 0 && static_cast<int>(model.size()) >= maxSize) model.pop_back();
        model.push_front(value);
      } else if (!model.empty()) {
        const int i = static_cast<int>(random() % model.size());
        ring.RemoveAt(i);
        model.erase(model.begin() + i);
      }
      ASSERT_EQ(ring.GetCount(), static_cast<int>(model.size()));
      ASSERT_EQ(RingValues(ring), std::vector<int>(model.begin(), model.end())) << "step " << step;
    }
  }
}

TEST_F(RingBufferTest, HoldsValuesWithConstruction) {
  BLRingBuffer<Tracked> ring;
  // Two growth steps of 16 leave the buffer exactly full, so the next push has to move the
  // storage.
  for (int i = 0; i < 32; ++i) ring.Push(Tracked(i));
  ASSERT_EQ(ring.GetCapacity(), 32);
  // Pushing an element of the full buffer itself copies it before the storage moves.
  ring.PushFront(ring[5]);
  EXPECT_EQ(ring.GetCapacity(), 48);
  EXPECT_EQ(ring[0].mValue, 5);
  // 33 elements and 15 more fill the 48 slots, so the push of ring[0] grows the buffer while its
  // argument lies inside it.
  for (int i = 0; i < 15; ++i) ring.Push(Tracked(100 + i));
  ring.Push(ring[0]);
  EXPECT_EQ(ring.GetCapacity(), 64);
  EXPECT_EQ(ring[ring.GetCount() - 1].mValue, 5);
  EXPECT_TRUE(ring.Remove(Tracked(20)));
  EXPECT_EQ(ring.GetCount(), 48);
  EXPECT_EQ(ring[20].mValue, 19);  // 5, 0 ... 19, 21 ...
  EXPECT_EQ(ring[21].mValue, 21);
}

// --- String elements ------------------------------------------------------------------------

TEST_F(ContainerTest, StringElementsCompareWithoutCase) {
  BLList<BLString> list;
  list.AddTail("Ambulance");
  auto* ladder = list.AddTail("TurntableLadder");
  // Find relies on the equality of the strings, which ignores case.
  EXPECT_EQ(list.Find("turntableladder"), ladder);
  EXPECT_EQ(list.Find("Crane"), nullptr);

  BLRingBuffer<BLString> ring;
  for (const char* name : {"fire", "Flood", "riot"}) ring.Push(name);
  int index = -1;
  EXPECT_TRUE(ring.Find("FLOOD", index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(ring.Remove("Fire"));
  // Removing "fire" moves the later elements down, so "Flood" is now at 0.
  EXPECT_STREQ(ring[0].GetText(), "Flood");

  // Engine-heap arrays construct their strings and keep them across a resize.
  BLGrowArray<BLString> names;
  for (int i = 0; i < 10; ++i) names.Add(BLString::FromFormat("unit%02d", i));
  // Ten additions leave a capacity of 11, so this one fits without a resize and fills the array.
  names.Add(names[3]);
  EXPECT_STREQ(names[9].GetText(), "unit09");
  EXPECT_STREQ(names[10].GetText(), "unit03");
  BLArray<BLString> copy(names);
  EXPECT_EQ(copy.GetSize(), names.GetSize());
  EXPECT_TRUE(copy[0] == "UNIT00");
}

}  // namespace
