// Terrain classes: named sets of nineteen per-mover values read from "mod:Specs/terrain.xml".
// For each kind of mover a value of 0 or less closes an area to it and a positive value is its
// speed factor; a few columns are area properties (helicopter landing, virtual floor, shootable,
// see-through, forced street). Areas (virtual objects, streets, object footprints) carry a class;
// the route finder reads them.
//
// One registry exists from start-up to shut-down; it is filled at start-up right after the scene
// and emptied and filled again after every switch of modification. Holders that keep a class
// across such a reload (streets, prototypes) hold a TerrainClassRef, which remembers the name and
// finds the class again after a reload (null when the new file lacks it).
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "baselib/singleton.h"

class BLXmlElement;
class SceneGameSession;

// Mover columns, the indexes into a class's values.
enum TerrainColumn : int {
  TC_ANYTHING = 0,  // movers without a column of their own
  TC_CAR = 1,
  TC_TRUCK = 2,
  TC_OFFROAD = 3,
  TC_TRACK = 4,
  TC_BOAT = 5,
  TC_SHIP = 6,
  TC_DIVER = 7,
  TC_AIRPLANE = 8,
  TC_CIVILIAN = 9,
  TC_SQUAD = 10,
  TC_UNUSED = 11,  // has no element in the file and stays 0
  TC_HELILANDING = 12,
  TC_ANIMAL = 13,
  TC_VIRTUALFLOOR = 14,
  TC_TRAFFIC = 15,  // vehicles that follow a path
  TC_SHOOTABLE = 16,
  TC_SEETHROUGH = 17,
  TC_FORCESTREET = 18,
};

// What the terrain classes need of a game object, implemented by the game object (mover column)
// and the vehicle (its path): the mover column the object moves in, its own stored column, and
// the path it keeps by name.
class TerrainMover {
 public:
  virtual ~TerrainMover() = default;
  // The mover column (0 to 18): the object's own value when it is not 0, else its prototype's.
  virtual int GetTerrainClass() const = 0;
  // The object's own stored column, without the prototype's fallback.
  virtual int GetOwnTerrainClass() const = 0;
  virtual void SetOwnTerrainClass(int column) = 0;
  // The name of the path the object follows (stored with it); empty when none.
  virtual BLWString GetPathNameW() const = 0;
  // Gives the object the path of that name (null: none) with the mode and speed.
  virtual void SetPathByNameW(const char16_t* name, int mode, float speed) = 0;
};

// After a map load, a vehicle with a stored path name gets that path (mode 1, speed 0) and,
// unless its own column is "boat" or "ship", the own column "traffic". Nothing happens on the
// client side of a multiplayer game, which takes its vehicles' state from the host.
void ApplyStoredPath(TerrainMover& vehicle, const SceneGameSession& session);

class TerrainClass {
 public:
  static constexpr int kColumnCount = 19;

  TerrainClass() = default;
  virtual ~TerrainClass() = default;

  // The element name of a column ("anything", "car", ...); null for the column without one
  // (11) and for indexes outside the table.
  static const char* GetColumnName(int column);

  // Fills the class from one "terrain" element: the name from "name" (empty when missing), and
  // each column from the "value" of the first child element of the column's name (0 when the
  // element or its value is missing, or the value is no number). Prints "Terrain loaded: %s"
  // when s_debug is on.
  void ReadXml(const BLXmlElement& element);

  // The value in the object's mover column; 0 for null.
  float GetValue(const TerrainMover* object) const;
  // The value of a column; 0 outside the table.
  float GetColumn(int column) const;
  void SetColumn(int column, float value);

  // Every column other than "virtualfloor" at least 1 and "virtualfloor" above 0: the area
  // hinders nobody (the route finder leaves such virtual objects out of its environment).
  bool IsUnrestricted() const;

  const BLString& GetName() const { return mName; }
  void SetName(const BLString& name) { mName = name; }

 private:
  BLString mName{"Unnamed"};
  float mValues[kColumnCount] = {};
};

class TerrainClassRegistry : public BLSingleton<TerrainClassRegistry> {
 public:
  static constexpr const char16_t* kDefaultUrl = u"mod:Specs/terrain.xml";

  TerrainClassRegistry() = default;
  TerrainClassRegistry(const TerrainClassRegistry&) = delete;
  TerrainClassRegistry& operator=(const TerrainClassRegistry&) = delete;
  ~TerrainClassRegistry();

  // Empties the registry and reads the file: each "terrain" child of the root in order, the
  // first class of a name (case ignored) kept and later ones discarded. A file that cannot be
  // loaded leaves the registry empty (the document loader reports it). Answers whether it read.
  bool Load(const char16_t* url = kDefaultUrl);
  // Destroys every class.
  void Clear();
  // The one registry's Clear and Load of the url, when it exists (the mod manager's reload).
  static void ReloadInstance(const char16_t* url);
  // The class of that name (case ignored), or null.
  TerrainClass* Find(const char* name) const;
  TerrainClass* Find(const BLString& name) const { return Find(name.GetText()); }
  int GetCount() const { return mClasses.GetCount(); }
  // A program-wide count that moves on whenever classes are destroyed (a clear, a reload, the
  // registry's end); holders compare it to find theirs again.
  static uint32_t GetGeneration() { return sGeneration; }

  // Visits every class in name order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (auto* node = mClasses.First(); node != nullptr; node = mClasses.Next(node)) visit(*node->mValue);
  }

 private:
  BLMapTree<BLString, TerrainClass*> mClasses;  // owned
  static inline uint32_t sGeneration = 0;
};

// A holder's reference to a registered class by name: it answers the registry's class of that
// name, looked up again after the registry was cleared or reloaded (null when there is none, or
// no registry).
class TerrainClassRef {
 public:
  TerrainClassRef() = default;
  explicit TerrainClassRef(const BLString& name) { SetName(name); }
  explicit TerrainClassRef(const TerrainClass* terrainClass) { Set(terrainClass); }

  // Refers to the class (null: none) by its name.
  void Set(const TerrainClass* terrainClass);
  void SetName(const BLString& name);
  const BLString& GetName() const { return mName; }
  // The class, or null.
  TerrainClass* Get() const;

 private:
  BLString mName;
  mutable TerrainClass* mClass = nullptr;
  mutable uint32_t mGeneration = 0;
  mutable bool mResolved = false;
};
