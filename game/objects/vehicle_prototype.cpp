/*
 * Builds, copies, stores and reads the record from which vehicles are made. Each operation that
 * the base class also has calls the base version and adds the vehicle's three child lists and
 * plain values. The text and the binary form carry the same names, so a new value needs a line in
 * both writers, both readers and AssignFrom. Reading either form also hands the explosion effect
 * to the effect cache. The child lists are owned here: they are copied child by child and
 * destroyed with the record.
 */
#include "game/objects/vehicle_prototype.h"

#include "baselib/binaryxml.h"
#include "baselib/xml.h"
#include "game/objects/prototype_models.h"
#include "game/objects/prototype_xml.h"

using namespace proto_xml;

VehiclePrototype::VehiclePrototype(const BLWString& folder, const BLWString& fileName)
    : Prototype(PT_VEHICLE, folder, fileName, false) {
  mReflection = true;
  // Loading has to wait for this body: only now do virtual calls reach this class's overrides and
  // are the lists and values above the base constructed. Called from the base constructor, it
  // would miss the vehicle's part.
  Load(fileName);
  mRuntimeValue = 0;
}

VehiclePrototype::VehiclePrototype(const BLWString& folder, const BLWString& name, const BLWString& fileName)
    : Prototype(PT_VEHICLE, folder, name, fileName), mSmokeLevelDuration(1.5f) {
  mReflection = true;
}

VehiclePrototype::VehiclePrototype(const VehiclePrototype& other) : Prototype(other) { AssignFrom(other); }

VehiclePrototype::~VehiclePrototype() {
  DestroyChildList(mWheels);
  DestroyChildList(mDoors);
  DestroyChildList(mSuperstructures);
}

void VehiclePrototype::AssignFrom(const VehiclePrototype& other) {
  // Without this test a self-assignment would have the child lists copied onto themselves.
  if (&other == this) return;
  CopyFrom(other);
  CopyChildList(mWheels, other.mWheels);
  CopyChildList(mDoors, other.mDoors);
  CopyChildList(mSuperstructures, other.mSuperstructures);
  // The runtime value is copied along although neither stored form carries it; both readers set it
  // to 0.
  mRuntimeValue = other.mRuntimeValue;
  mTaskType = other.mTaskType;
  mSound = other.mSound;
  mGender = other.mGender;
  mWreck = other.mWreck;
  mResistanceShot = other.mResistanceShot;
  mMaterial = other.mMaterial;
  mDriver = other.mDriver;
  mUnit = other.mUnit;
  mNumPassengers = other.mNumPassengers;
  mNumTransports = other.mNumTransports;
  mSmokeLevelDuration = other.mSmokeLevelDuration;
}

PrototypeChild* VehiclePrototype::AddWheel(Prototype* part) {
  // The list owns the new child. The returned pointer is for filling it in and stays good until
  // RemoveWheel or the record's end; a caller must not delete it. Doors and superstructures work
  // the same way.
  mWheels.push_back(new PrototypeVehicleWheel(part));
  return mWheels.back();
}

PrototypeChild* VehiclePrototype::AddDoor(Prototype* part) {
  mDoors.push_back(new EPrototypeDoor(part));
  return mDoors.back();
}

PrototypeChild* VehiclePrototype::AddSuperstructure(Prototype* part) {
  mSuperstructures.push_back(new PrototypeVehicleSuperstruct(part));
  return mSuperstructures.back();
}

void VehiclePrototype::SetDriver(const Prototype* driver) {
  // Only the file name is kept, not the pointer, so the driver's prototype may go away without
  // leaving anything dangling here.
  mDriver = driver != nullptr ? driver->mFileName : BLWString();
}

BLWString VehiclePrototype::GetWreckName() const {
  return BareFileName(mWreck);
}

PrototypeChild* VehiclePrototype::FindChild(int32_t id) const {
  if (PrototypeChild* child = Prototype::FindChild(id)) return child;
  if (PrototypeChild* child = FindInChildList(mDoors, id)) return child;
  if (PrototypeChild* child = FindInChildList(mWheels, id)) return child;
  return FindInChildList(mSuperstructures, id);
}

void VehiclePrototype::ResolveChildren() {
  ResolveChildList(mWheels);
  ResolveChildList(mDoors);
  ResolveChildList(mSuperstructures);
  Prototype::ResolveChildren();
}

bool VehiclePrototype::CollectChildPrototypes(std::vector<BLWString>& list) const {
  CollectChildListPrototypes(mWheels, list);
  CollectChildListPrototypes(mDoors, list);
  // A superstructure adds its own prototype's file name and then whatever that prototype collects
  // in turn, so the list can go several levels deep. Children without a resolved prototype are
  // passed over. This loop does not filter duplicates: two children of one prototype add its name
  // twice.
  for (const PrototypeChild* child : mSuperstructures)
    if (child != nullptr && child->mPrototype != nullptr) {
      list.push_back(child->mPrototype->mFileName);
      child->mPrototype->CollectChildPrototypes(list);
    }
  Prototype::CollectChildPrototypes(list);
  return true;
}

void VehiclePrototype::PreloadExplosion() const {
  BLWString effect = GetExplosionEffectName();
  // An empty effect name stands for the default effect, so the cache is asked for "explosioncar01"
  // then. With no model host installed nothing is cached.
  if (effect.IsEmpty()) effect = BLWString(kDefaultExplosion);
  if (PrototypeModelHost* host = GetPrototypeModelHost()) host->CacheParticleEffect(effect.ToNarrow().GetText());
}

void VehiclePrototype::WriteXML(BLXmlElement& root) const {
  Prototype::WriteXML(root);
  root.SetAttribute("Sound", mSound);
  root.SetAttribute("Gender", mGender);
  root.SetAttribute("TaskType", mTaskType);
  WriteChildListXML(root, "Wheels", mWheels);
  WriteChildListXML(root, "Doors", mDoors);
  WriteChildListXML(root, "Superstructures", mSuperstructures);
  if (!mWreck.IsEmpty()) {
    // The base writer may already have made an "Explosion" element. It is reused where present, so
    // that the wreck joins it instead of starting a second element, which a reader asking for the
    // first child would not see.
    BLXmlElement* explosion = root.FirstChildElement("Explosion");
    if (explosion == nullptr) {
      explosion = new BLXmlElement("Explosion");
      root.LinkEndChild(explosion);
    }
    SetText(*explosion, "Wreck", mWreck);
  }
  root.SetAttribute("Material", mMaterial.GetText());
  SetText(root, "Driver", mDriver);
  if (!mUnit.IsEmpty()) SetText(root, "Unit", mUnit);
  SetFloat(root, "ResistanceShot", 2, mResistanceShot);
  root.SetAttribute("NumPassengers", mNumPassengers);
  root.SetAttribute("NumTransports", mNumTransports);
  SetFloat(root, "SmokeLevelDuration", 2, mSmokeLevelDuration);
}

void VehiclePrototype::ReadXML(const BLXmlElement& root) {
  Prototype::ReadXML(root);
  mSound = Int(root, "Sound", -1);
  mGender = Int(root, "Gender", 0);
  mTaskType = Int(root, "TaskType", 0);
  ReadChildListXML(root, "Wheels", mWheels);
  ReadChildListXML(root, "Doors", mDoors);
  ReadChildListXML(root, "Superstructures", mSuperstructures);
  if (const BLXmlElement* explosion = root.FirstChildElement("Explosion")) mWreck = WideText(*explosion, "Wreck");
  // This runs after the base class and the explosion element have been read, so the effect name
  // asked for is the one of this file.
  PreloadExplosion();
  mMaterial = KnownMaterialOr(Text(root, "Material"), kDefaultMaterial);
  mDriver = WideText(root, "Driver");
  mUnit = WideText(root, "Unit");
  mResistanceShot = Float(root, "ResistanceShot", 0.0f);
  mNumPassengers = Int(root, "NumPassengers", 0);
  mNumTransports = Int(root, "NumTransports", 0);
  // The text form falls back to 1.0 and keeps a stored 1.0, unlike the binary form below, so a
  // file without the attribute gives 1.0 here and 1.5 there.
  mSmokeLevelDuration = Float(root, "SmokeLevelDuration", 1.0f);
  mRuntimeValue = 0;
}

void VehiclePrototype::WriteBinaryXML(BLBinaryXmlElement& root) const {
  Prototype::WriteBinaryXML(root);
  root.SetIntAttribute("Sound", mSound);
  root.SetIntAttribute("Gender", mGender);
  root.SetIntAttribute("TaskType", mTaskType);
  WriteChildListBinaryXML(root, "Wheels", mWheels);
  WriteChildListBinaryXML(root, "Doors", mDoors);
  WriteChildListBinaryXML(root, "Superstructures", mSuperstructures);
  if (!mWreck.IsEmpty()) {
    BLBinaryXmlElement* explosion = root.FirstChildElement("Explosion");
    if (explosion == nullptr) {
      explosion = new BLBinaryXmlElement("Explosion");
      root.LinkEndChild(explosion);
    }
    explosion->SetAttribute("Wreck", mWreck);
  }
  root.SetAttribute("Material", mMaterial);
  root.SetAttribute("Driver", mDriver);
  if (!mUnit.IsEmpty()) root.SetAttribute("Unit", mUnit);
  root.SetFloatAttribute("ResistanceShot", mResistanceShot);
  root.SetIntAttribute("NumPassengers", mNumPassengers);
  root.SetIntAttribute("NumTransports", mNumTransports);
  root.SetFloatAttribute("SmokeLevelDuration", mSmokeLevelDuration);
}

void VehiclePrototype::PrototypeFromBinaryXML(const BLBinaryXmlElement& root) {
  Prototype::PrototypeFromBinaryXML(root);
  // Each number gets its default just before its query, so a record read a second time does not
  // keep the value of the earlier read where the attribute is absent.
  mSound = -1;
  root.QueryIntAttribute("Sound", &mSound);
  mGender = 0;
  root.QueryIntAttribute("Gender", &mGender);
  mTaskType = 0;
  root.QueryIntAttribute("TaskType", &mTaskType);
  ReadChildListBinaryXML(root, "Wheels", mWheels);
  ReadChildListBinaryXML(root, "Doors", mDoors);
  ReadChildListBinaryXML(root, "Superstructures", mSuperstructures);
  if (const BLBinaryXmlElement* explosion = root.FirstChildElement("Explosion"))
    explosion->QueryWStringAttribute("Wreck", mWreck);
  PreloadExplosion();
  root.QueryStringAttribute("Material", mMaterial);
  // The name is checked after the query, with "Car" as the fallback, just as in the text form.
  mMaterial = KnownMaterialOr(mMaterial, kDefaultMaterial);
  root.QueryWStringAttribute("Driver", mDriver);
  mUnit = BLWString();
  root.QueryWStringAttribute("Unit", mUnit);
  mResistanceShot = 0.0f;
  root.QueryFloatAttribute("ResistanceShot", &mResistanceShot);
  mNumPassengers = 0;
  root.QueryIntAttribute("NumPassengers", &mNumPassengers);
  mNumTransports = 0;
  root.QueryIntAttribute("NumTransports", &mNumTransports);
  // The typed form's smoke duration is 1.5 where the file has none or the old default 1.0.
  mSmokeLevelDuration = 1.5f;
  root.QueryFloatAttribute("SmokeLevelDuration", &mSmokeLevelDuration);
  // The exact comparison is sound because 1.0 has an exact float form: a stored 1.0 becomes 1.5,
  // while 0.9 or 2.0 stays as it is.
  if (mSmokeLevelDuration == 1.0f) mSmokeLevelDuration = 1.5f;
  mRuntimeValue = 0;
}
