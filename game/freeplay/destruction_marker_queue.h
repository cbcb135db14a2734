// EDestructionMarkerQueue: the freeplay controller's destruction markers, oldest first. It owns
// them, checks the due ones once per tick (Update), and writes and reads the marker block of the
// controller's record.
//
// A new queue does not accept markers: what is handed to it while a map is being set up is
// deleted at once. The controller makes it accept markers when play begins and at the end of a
// load. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/ringbuffer.h"

class BLArchive;
class EDestructionMarker;

class EDestructionMarkerQueue {
 public:
  EDestructionMarkerQueue() = default;
  ~EDestructionMarkerQueue();
  EDestructionMarkerQueue(const EDestructionMarkerQueue&) = delete;
  EDestructionMarkerQueue& operator=(const EDestructionMarkerQueue&) = delete;

  // Appends the marker when markers are accepted (the queue owns it then); deletes it otherwise.
  // Null is ignored.
  void Add(EDestructionMarker* marker);
  bool IsAccepting() const { return mAccepting; }
  void SetAccepting(bool accepting) { mAccepting = accepting; }

  // One tick: from the oldest marker while markers are due, each is checked: 0 applies and
  // deletes it, 2 restarts it at the tail, anything else leaves it. The first marker that is not
  // due ends the walk (every later one is younger).
  void Update();
  // Deletes every marker without letting it act.
  void Clear();

  int GetCount() const { return mMarkers.GetCount(); }
  // The i-th marker, oldest first.
  EDestructionMarker* Get(int i) const { return mMarkers[i]; }
  // Whether a queued marker of the object's identifier deletes the object when it acts.
  bool HasRemovingMarker(int32_t objectId) const;
  // The same, or a queued restore-position marker of the identifier puts it back.
  bool HasRestoringOrRemovingMarker(int32_t objectId) const;

  // The marker block: count, then per marker (oldest first) its type and its own record.
  bool SerializeTo(BLArchive& archive);
  // Deletes the markers, then reads the block and queues every marker read (whether or not
  // markers are accepted at that moment). A refused count, an unknown type or a refused record
  // fails the load with a "?EFreeplay::SerializeFrom: ..." line; the markers read before stay.
  bool SerializeFrom(BLArchive& archive);
  // Deletes this queue's markers and takes over the other's, oldest first (the other is left
  // empty; whether markers are accepted stays as it was here).
  void TakeFrom(EDestructionMarkerQueue& other);

 private:
  BLRingBuffer<EDestructionMarker*> mMarkers;
  bool mAccepting = false;
};
