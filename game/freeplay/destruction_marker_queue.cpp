/*
 * Owns the waiting markers and runs them oldest first. New and restarted markers go to the back,
 * which keeps creation times in ascending order and lets Update stop at the first one not yet due.
 * A marker leaves the list before it acts or is deleted, so code called from it meets a consistent
 * queue. Saving and loading keep the same order.
 */
#include "game/freeplay/destruction_marker_queue.h"

#include <cstdint>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_types.h"

EDestructionMarkerQueue::~EDestructionMarkerQueue() { Clear(); }

// Takes ownership in every case: while the queue is not accepting, the marker is deleted here, so
// callers must not use the pointer afterwards.
void EDestructionMarkerQueue::Add(EDestructionMarker* marker) {
  if (marker == nullptr) return;
  if (!mAccepting) {
    delete marker;
    return;
  }
  mMarkers.Push(marker);
}

void EDestructionMarkerQueue::Update() {
  int i = 0;
  while (i < mMarkers.GetCount()) {
    EDestructionMarker* marker = mMarkers[i];
    // Those behind are no older. With a wait of 300 and markers created at 1000 and 1100, a pass
    // at 1350 checks the first and stops at the second.
    if (!marker->IsDue()) return;
    const int32_t answer = marker->Check();
    // A check that changed the queue (a load, a clear) leaves the rest for the next tick.
    if (i >= mMarkers.GetCount() || mMarkers[i] != marker) return;
    if (answer == EDestructionMarker::kGoOn) {
      // Out of the queue before it acts: what Apply adds goes behind, and nothing can reach the
      // marker once it is deleted.
      mMarkers.RemoveAt(i);
      marker->Apply();
      delete marker;
    } else if (answer == EDestructionMarker::kRestart) {
      marker->Restart();
      // Its creation time is now the newest, so leaving it in place would stop Update ahead of
      // older markers that are due.
      mMarkers.RemoveAt(i);
      mMarkers.Push(marker);
    } else {
      ++i;
    }
  }
}

bool EDestructionMarkerQueue::HasRemovingMarker(int32_t objectId) const {
  for (int i = 0; i < mMarkers.GetCount(); ++i) {
    const EDestructionMarker* marker = mMarkers[i];
    if (marker->GetObjectId() == objectId && marker->RemovesObject()) return true;
  }
  return false;
}

bool EDestructionMarkerQueue::HasRestoringOrRemovingMarker(int32_t objectId) const {
  for (int i = 0; i < mMarkers.GetCount(); ++i) {
    const EDestructionMarker* marker = mMarkers[i];
    if (marker->GetObjectId() != objectId) continue;
    if (marker->RemovesObject() || marker->GetType() == EDestructionMarkerRestorePosition::kType) return true;
  }
  return false;
}

void EDestructionMarkerQueue::Clear() {
  while (mMarkers.GetCount() > 0) {
    EDestructionMarker* marker = mMarkers[0];
    mMarkers.RemoveAt(0);
    delete marker;
  }
}

bool EDestructionMarkerQueue::SerializeTo(BLArchive& archive) {
  archive.WriteInt32(static_cast<int32_t>(mMarkers.GetCount()));
  for (int i = 0; i < mMarkers.GetCount(); ++i) {
    EDestructionMarker* marker = mMarkers[i];
    // The type goes in front so that loading can pick the creator before reading the record, which
    // holds the type again as a cross-check.
    archive.WriteInt32(marker->GetType());
    if (!marker->SerializeTo(archive)) return false;
  }
  return !archive.HasFailed();
}

bool EDestructionMarkerQueue::SerializeFrom(BLArchive& archive) {
  Clear();
  int32_t count = 0;
  archive.ReadInt32(count);
  // Bounds the count by the data: with 400 bytes left, 10 markers are possible and 11 are refused.
  if (archive.HasFailed() || count < 0 || count > archive.GetBytesLeft() / EDestructionMarker::kMinStoredBytes) {
    BLConsolePrintf("?EFreeplay::SerializeFrom: destruction marker count %d refused", static_cast<int>(count));
    archive.SetFailed();
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t type = -1;
    archive.ReadInt32(type);
    EDestructionMarker* marker = archive.HasFailed() ? nullptr : CreateDestructionMarkerForLoad(type);
    if (marker == nullptr) {
      BLConsolePrintf("?%s: unknown destruction marker type found", "EFreeplay::SerializeFrom");
      archive.SetFailed();
      return false;
    }
    if (!marker->SerializeFrom(archive) || archive.HasFailed()) {
      // Not in the queue yet, so Clear would never reach it.
      delete marker;
      BLConsolePrintf("?EFreeplay::SerializeFrom: the record of destruction marker %d (type %d) is refused",
                      static_cast<int>(i), static_cast<int>(type));
      archive.SetFailed();
      return false;
    }
    mMarkers.Push(marker);
  }
  return true;
}

void EDestructionMarkerQueue::TakeFrom(EDestructionMarkerQueue& other) {
  // Taking from itself would clear the very markers to be moved.
  if (&other == this) return;
  Clear();
  while (other.mMarkers.GetCount() > 0) {
    mMarkers.Push(other.mMarkers[0]);
    other.mMarkers.RemoveAt(0);
  }
}
