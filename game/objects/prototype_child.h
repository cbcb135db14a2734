// Prototype children: records inside a prototype that place another prototype relative to it
// (a plain child object, a vehicle's wheel or superstructure, a door). A child names the other
// prototype by its file name and finds it through the prototype lookup when its owner is
// resolved. Each record is stored as a "Child" element in the prototype file.
//
// Child IDs come from one program-wide counter that starts at 1: a new child takes its value,
// and every child read from a file raises it past the child's ID.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "engine/math.h"

class BLBinaryXmlElement;
class BLXmlElement;
class Prototype;

enum PrototypeChildType : int32_t {
  PCT_CHILD = 0,
  PCT_OBSOLETE = 1,  // read as a door
  PCT_WHEEL = 2,
  PCT_DOOR = 3,
  PCT_SUPERSTRUCT = 4,
};

// Finds prototypes by file name for the children (the prototype manager implements it).
class PrototypeLookup {
 public:
  virtual ~PrototypeLookup() = default;
  // The prototype of that file, read on first use; null when there is none.
  virtual Prototype* GetPrototype(const BLWString& fileName) = 0;
  // The same for a prototype that objects of some kind always make a part from (a helicopter's
  // strap): kept loaded from then on, as the pre-cached prototypes are, so that a map's or a
  // savegame's load, which lets go of the prototypes its list does not name, does not read it
  // again for the objects it makes.
  virtual Prototype* GetKeptPrototype(const BLWString& fileName) { return GetPrototype(fileName); }
};
// The lookup children resolve through (null: none, every child stays unresolved).
void SetPrototypeLookup(PrototypeLookup* lookup);
PrototypeLookup* GetPrototypeLookup();

class PrototypeChild {
 public:
  PrototypeChild() = default;
  // A new child of the prototype: the next ID of the counter, the prototype's file name.
  explicit PrototypeChild(Prototype* prototype);
  PrototypeChild(const PrototypeChild& other) = default;
  PrototypeChild& operator=(const PrototypeChild&) = delete;
  virtual ~PrototypeChild() = default;

  // A copy of the same class.
  virtual PrototypeChild* Clone() const;
  // Appends a "Child" element to the parent and answers it.
  virtual BLXmlElement* WriteXML(BLXmlElement& parent) const;
  virtual void ReadXML(const BLXmlElement& element);
  // The typed form: the same names, numbers at full precision.
  virtual BLBinaryXmlElement* WriteBinaryXML(BLBinaryXmlElement& parent) const;
  virtual void FromBinaryXML(const BLBinaryXmlElement& element);

  void SetPrototype(Prototype* prototype);
  void SetPosition(const eng::Vec4& position) { mPosition = position; }
  void SetRotation(const eng::Mat3& rotation) { mRotation = rotation; }
  // Looks the prototype up by file name when it is not known yet. A file name that leaves its
  // device is never looked up. True when the prototype is known afterwards.
  bool ResolvePrototype();

  // --- The ID counter ---
  static int32_t PeekNextId();
  static void RaiseNextIdPast(int32_t id);
  static void ResetNextId(int32_t next = 1);  // tests

  int32_t mType = PCT_CHILD;
  int32_t mId = -1;
  BLWString mFileName;
  BLWString mName;
  Prototype* mPrototype = nullptr;  // not owned
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mRotation;
  bool mInstantiate = false;  // objects made from the prototype create this child as an object
  bool mWithCollisionBox = false;
  int32_t mBurnStatus = 7;  // damage states in which the child shows
  bool mNoAnimation = false;  // optional "NoAnimation", written only when set

 protected:
  static int32_t TakeNextId();
};

// Whether a name, as narrow text, is `name` without regard to case: how the vehicle functions
// find their children by name.
inline bool NameIs(const BLWString& wide, const char* name) {
  const BLString narrow = wide.ToNarrow();
  return BLAnsiCompareNoCase(narrow.GetText() != nullptr ? narrow.GetText() : "", name) == 0;
}
inline bool NameIs(const PrototypeChild& child, const char* name) { return NameIs(child.mName, name); }

class EPrototypeDoor : public PrototypeChild {
 public:
  EPrototypeDoor() = default;
  explicit EPrototypeDoor(Prototype* prototype);
  EPrototypeDoor(const EPrototypeDoor& other) = default;

  PrototypeChild* Clone() const override;
  BLXmlElement* WriteXML(BLXmlElement& parent) const override;
  void ReadXML(const BLXmlElement& element) override;
  BLBinaryXmlElement* WriteBinaryXML(BLBinaryXmlElement& parent) const override;
  void FromBinaryXML(const BLBinaryXmlElement& element) override;

  eng::Vec4 mAxis{0.0f, 0.0f, 1.0f, 1.0f};
  float mOpenAngle = 90.0f;
  int32_t mDoorType = 0;    // 0 revolving, 1 sliding
  int32_t mActionType = 0;  // 0 closed, 16 open, 17 locked, 18 always open
  BLString mOpenSound;
  BLString mCloseSound;
  int32_t mGroupId = 0;
  bool mEntrance = false;
};

class PrototypeVehicleWheel : public PrototypeChild {
 public:
  PrototypeVehicleWheel() = default;
  explicit PrototypeVehicleWheel(Prototype* prototype);
  PrototypeVehicleWheel(const PrototypeVehicleWheel& other) = default;

  PrototypeChild* Clone() const override;
  BLXmlElement* WriteXML(BLXmlElement& parent) const override;
  void ReadXML(const BLXmlElement& element) override;
  BLBinaryXmlElement* WriteBinaryXML(BLBinaryXmlElement& parent) const override;
  void FromBinaryXML(const BLBinaryXmlElement& element) override;

  bool mSteering = false;
};

class PrototypeVehicleSuperstruct : public PrototypeChild {
 public:
  PrototypeVehicleSuperstruct() = default;
  explicit PrototypeVehicleSuperstruct(Prototype* prototype);
  PrototypeVehicleSuperstruct(const PrototypeVehicleSuperstruct& other) = default;

  PrototypeChild* Clone() const override;
  BLXmlElement* WriteXML(BLXmlElement& parent) const override;
  BLBinaryXmlElement* WriteBinaryXML(BLBinaryXmlElement& parent) const override;
};

// A default child of the type: null above 4; type 1 logs and gives a door.
PrototypeChild* CreateChild(int32_t type);
// The record of a "Child" element, read; null for a type without record.
PrototypeChild* CreateChildFromXML(const BLXmlElement& element);
PrototypeChild* CreateChildFromBinaryXML(const BLBinaryXmlElement& element);

// Lists of owned children (a prototype's children, a vehicle's wheels, a house's walls).
using PrototypeChildList = std::vector<PrototypeChild*>;
// Resolves every child; children whose prototype is not found are destroyed and dropped, the
// order of the others is kept.
void ResolveChildList(PrototypeChildList& list);
// Destroys the children and empties the list.
void DestroyChildList(PrototypeChildList& list);
// Replaces the list by copies (each of its own class) of the other's children.
void CopyChildList(PrototypeChildList& list, const PrototypeChildList& other);
// Destroys the child and closes the gap when it is in the list; otherwise nothing.
void RemoveFromChildList(PrototypeChildList& list, PrototypeChild* child);
// The first child with the ID, or null.
PrototypeChild* FindInChildList(const PrototypeChildList& list, int32_t id);
// Appends the file names of the resolved children's prototypes.
void CollectChildListPrototypes(const PrototypeChildList& list, std::vector<BLWString>& out);
// A group element ("Wheels", "Walls", ...) of "Child" elements: written only when the list is
// not empty; read by the child factory of the child's "Type" (unknown types skipped), appended.
void WriteChildListXML(BLXmlElement& root, const char* group, const PrototypeChildList& list);
void ReadChildListXML(const BLXmlElement& root, const char* group, PrototypeChildList& list);
void WriteChildListBinaryXML(BLBinaryXmlElement& root, const char* group, const PrototypeChildList& list);
void ReadChildListBinaryXML(const BLBinaryXmlElement& root, const char* group, PrototypeChildList& list);
