// ESerializable: the save-and-load interface that the scene, actors, actions and route searches
// share. An object writes itself into a typed archive and reads itself back in the same order.
#pragma once

class BLArchive;

class ESerializable {
 public:
  virtual ~ESerializable() = default;
  // Write and read the object in the typed archive; true on success.
  virtual bool SerializeTo(BLArchive& archive) = 0;
  virtual bool SerializeFrom(BLArchive& archive) = 0;
  // A hook with one argument that does nothing here; no actor gives it a meaning.
  virtual void Notify(void* argument) { (void)argument; }
};
