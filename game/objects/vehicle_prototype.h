// The prototype of vehicles (boats and helicopters too): three lists of part children (wheels,
// doors, superstructures, each naming a vehicle-part prototype) and the values the vehicle
// classes read when they make a vehicle: type, sound, driver, wreck, fire material, resistance to
// shots, passenger and transport counts and smoke duration.
//
// The list a child belongs to is the group it was read from, not its type: a door read from
// "Wheels" stays in the wheel list.
//
// Main thread only.
#pragma once

#include "game/objects/prototype.h"

class VehiclePrototype : public Prototype {
 public:
  static constexpr const char* kDefaultMaterial = "Car";
  static constexpr const char* kDefaultExplosion = "explosioncar01";

  // Reads the file (the manager's record).
  VehiclePrototype(const BLWString& folder, const BLWString& fileName);
  // A new named prototype of the editor; reads nothing.
  VehiclePrototype(const BLWString& folder, const BLWString& name, const BLWString& fileName);
  VehiclePrototype(const VehiclePrototype& other);
  ~VehiclePrototype() override;

  // The whole vehicle prototype with copies of its children; nothing when other is this record.
  void AssignFrom(const VehiclePrototype& other);

  // New children of the part prototype (next free ID), appended to their list.
  PrototypeChild* AddWheel(Prototype* part);
  PrototypeChild* AddDoor(Prototype* part);
  PrototypeChild* AddSuperstructure(Prototype* part);
  // Destroy the child when it is in the list; otherwise nothing.
  void RemoveWheel(PrototypeChild* child) { RemoveFromChildList(mWheels, child); }
  void RemoveDoor(PrototypeChild* child) { RemoveFromChildList(mDoors, child); }
  void RemoveSuperstructure(PrototypeChild* child) { RemoveFromChildList(mSuperstructures, child); }
  // The driver's person prototype by its file name (empty for null).
  void SetDriver(const Prototype* driver);
  // The wreck's name without device, folders and extension.
  BLWString GetWreckName() const;

  // Base children first, then doors, wheels, superstructures.
  PrototypeChild* FindChild(int32_t id) const override;
  void ResolveChildren() override;
  bool CollectChildPrototypes(std::vector<BLWString>& list) const override;
  void WriteXML(BLXmlElement& root) const override;
  void ReadXML(const BLXmlElement& root) override;
  void WriteBinaryXML(BLBinaryXmlElement& root) const override;
  void PrototypeFromBinaryXML(const BLBinaryXmlElement& root) override;

  PrototypeChildList mWheels;           // owned
  PrototypeChildList mDoors;            // owned
  PrototypeChildList mSuperstructures;  // owned
  int32_t mRuntimeValue = 0;            // the vehicle classes' own value, not stored
  int32_t mTaskType = 0;                // vehicle type, 0 no squad vehicle
  int32_t mSound = -1;
  int32_t mGender = 0;
  BLWString mWreck;
  BLString mMaterial;
  BLWString mDriver;
  // The unit catalogue's vehicle unit ("RW") whose crew a vehicle of this prototype placed on a
  // map brings, for a prototype that no unit orders itself (attribute "Unit"); empty for none.
  BLWString mUnit;
  float mResistanceShot = 0.0f;
  int32_t mNumPassengers = 0;
  int32_t mNumTransports = 0;
  // 12 while the record is read (left only when the file cannot be read), 1.5 for a new one.
  float mSmokeLevelDuration = 12.0f;

 private:
  // Hands the explosion effect (the emitter's, or the default) to the effect cache.
  void PreloadExplosion() const;
};
