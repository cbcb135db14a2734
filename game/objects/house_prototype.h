// The prototype of enterable houses. Its own file is the floor of the house; the rest of the
// building is made of part children that name enterable-house part prototypes: one ceiling, the
// walls and the doors. The jump-pad target is a position and orientation in the house's frame.
// Saving a house also saves the ceiling and wall part prototypes to their own files (not the
// doors').
//
// Main thread only.
#pragma once

#include "game/objects/prototype.h"

class HousePrototype : public Prototype {
 public:
  // Reads the file (the manager's record).
  HousePrototype(const BLWString& folder, const BLWString& fileName);
  // A new named prototype of the editor; reads nothing.
  HousePrototype(const BLWString& folder, const BLWString& name, const BLWString& fileName);
  HousePrototype(const HousePrototype& other);
  ~HousePrototype() override;

  // The whole house prototype with copies of its parts; nothing when other is this record.
  void AssignFrom(const HousePrototype& other);

  // Points the ceiling at the part (its ID, position and rotation stay), or makes a new plain
  // child of the part the ceiling when there is none.
  void SetCeiling(Prototype* part);
  PrototypeChild* AddWall(Prototype* part);
  EPrototypeDoor* AddDoor(Prototype* part);
  // Destroy the child when it is in the list; otherwise nothing.
  void RemoveWall(PrototypeChild* child) { RemoveFromChildList(mWalls, child); }
  void RemoveDoor(PrototypeChild* child) { RemoveFromChildList(mDoors, child); }
  void SetJumppadTarget(const eng::Vec4& position, const float rotation[9]);
  // The first door with the ID (null when none, or when that child is no door).
  EPrototypeDoor* FindDoor(int32_t id) const;
  // The first door whose entrance flag is set, else null.
  EPrototypeDoor* GetEntranceDoor() const;

  // Base children first, then the ceiling, the doors, the walls.
  PrototypeChild* FindChild(int32_t id) const override;
  void ResolveChildren() override;
  bool CollectChildPrototypes(std::vector<BLWString>& list) const override;
  void WriteXML(BLXmlElement& root) const override;
  void ReadXML(const BLXmlElement& root) override;
  void WriteBinaryXML(BLBinaryXmlElement& root) const override;
  void PrototypeFromBinaryXML(const BLBinaryXmlElement& root) override;

  PrototypeChild* mCeiling = nullptr;  // owned
  PrototypeChildList mWalls;           // owned
  PrototypeChildList mDoors;           // owned
  bool mJumppadUsed = false;
  eng::Vec4 mJumppadPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mJumppadRotation;  // row by row

 private:
  // Resolves the ceiling's and the walls' part prototypes and saves each that resolves, in
  // the typed form or as XML.
  void SaveParts(bool binary) const;
};
