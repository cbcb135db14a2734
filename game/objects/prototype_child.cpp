#include "game/objects/prototype_child.h"

#include <cstdio>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_xml.h"

using namespace proto_xml;

namespace {

int32_t sNextChildId = 1;
PrototypeLookup* sLookup = nullptr;

BLWString FileNameOf(const Prototype* prototype) {
  return prototype != nullptr ? prototype->mFileName : BLWString();
}

// Nine matrix values in storage order, separated by blanks; identity when fewer can be read.
eng::Mat3 ParseRotation(const BLString& text) {
  eng::Mat3 m;
  float v[9];
  if (std::sscanf(text.GetText(), "%f %f %f %f %f %f %f %f %f", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                  &v[7], &v[8]) == 9) {
    for (int i = 0; i < 9; ++i) m.m[i] = v[i];
  }
  return m;
}

}  // namespace

void SetPrototypeLookup(PrototypeLookup* lookup) { sLookup = lookup; }
PrototypeLookup* GetPrototypeLookup() { return sLookup; }

int32_t PrototypeChild::PeekNextId() { return sNextChildId; }
void PrototypeChild::RaiseNextIdPast(int32_t id) {
  if (id >= sNextChildId) sNextChildId = id + 1;
}
void PrototypeChild::ResetNextId(int32_t next) { sNextChildId = next; }
int32_t PrototypeChild::TakeNextId() { return sNextChildId++; }

PrototypeChild::PrototypeChild(Prototype* prototype)
    : mId(TakeNextId()), mFileName(FileNameOf(prototype)), mPrototype(prototype) {}

PrototypeChild* PrototypeChild::Clone() const { return new PrototypeChild(*this); }

void PrototypeChild::SetPrototype(Prototype* prototype) {
  mFileName = FileNameOf(prototype);
  mPrototype = prototype;
}

bool PrototypeChild::ResolvePrototype() {
  if (mPrototype == nullptr && sLookup != nullptr && BLUrlStaysInDevice(mFileName.GetText()))
    mPrototype = sLookup->GetPrototype(mFileName);
  return mPrototype != nullptr;
}

BLXmlElement* PrototypeChild::WriteXML(BLXmlElement& parent) const {
  auto* element = new BLXmlElement("Child");
  element->SetAttribute("Type", mType);
  element->SetAttribute("ID", mId);
  SetText(*element, "Name", mName);
  SetText(*element, "Filename", mFileName);
  SetFloat(*element, "PosX", 1, mPosition.x);
  SetFloat(*element, "PosY", 1, mPosition.y);
  SetFloat(*element, "PosZ", 1, mPosition.z);
  const float* r = mRotation.m;
  element->SetAttribute("Rotation", BLString::FromFormat("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f",
                                                         static_cast<double>(r[0]), static_cast<double>(r[1]),
                                                         static_cast<double>(r[2]), static_cast<double>(r[3]),
                                                         static_cast<double>(r[4]), static_cast<double>(r[5]),
                                                         static_cast<double>(r[6]), static_cast<double>(r[7]),
                                                         static_cast<double>(r[8]))
                                        .GetText());
  SetFlag(*element, "Instantiate", mInstantiate);
  SetFlag(*element, "WithCollisionBox", mWithCollisionBox);
  element->SetAttribute("BurnStatus", BLString::FromFormat("%i", mBurnStatus).GetText());
  if (mNoAnimation) element->SetAttribute("NoAnimation", 1);
  parent.LinkEndChild(element);
  return element;
}

void PrototypeChild::ReadXML(const BLXmlElement& element) {
  mType = Int(element, "Type", 0);
  mId = Int(element, "ID", 0);
  mName = WideText(element, "Name");
  mFileName = WideText(element, "Filename");
  mPosition.x = Float(element, "PosX", mPosition.x);
  mPosition.y = Float(element, "PosY", mPosition.y);
  mPosition.z = Float(element, "PosZ", mPosition.z);
  if (Has(element, "RotX")) {
    mRotation = eng::EulerToMatrix(
        eng::Vec3{Float(element, "RotX", 0.0f), Float(element, "RotY", 0.0f), Float(element, "RotZ", 0.0f)});
  } else if (Has(element, "Rotation")) {
    mRotation = ParseRotation(Text(element, "Rotation"));
  }
  mInstantiate = Flag(element, "Instantiate", false);
  mWithCollisionBox = Flag(element, "WithCollisionBox", false);
  mBurnStatus = Int(element, "BurnStatus", 0);
  if (mBurnStatus == 0) mBurnStatus = 7;
  mNoAnimation = Flag(element, "NoAnimation", false);
  RaiseNextIdPast(mId);
}

// --- Door ---

EPrototypeDoor::EPrototypeDoor(Prototype* prototype) : PrototypeChild(prototype) { mType = PCT_DOOR; }

PrototypeChild* EPrototypeDoor::Clone() const { return new EPrototypeDoor(*this); }

BLXmlElement* EPrototypeDoor::WriteXML(BLXmlElement& parent) const {
  BLXmlElement* element = PrototypeChild::WriteXML(parent);
  auto* door = new BLXmlElement("Door");
  // Decimals, so that an axis such as (0, 0.5, 0.5) survives a save (the reader reads decimals).
  SetFloat(*door, "AxisX", 4, mAxis.x);
  SetFloat(*door, "AxisY", 4, mAxis.y);
  SetFloat(*door, "AxisZ", 4, mAxis.z);
  SetFloat(*door, "OpenAngle", 3, mOpenAngle);
  door->SetAttribute("Type", mDoorType);
  door->SetAttribute("ActionType", mActionType);
  door->SetAttribute("OpenSound", mOpenSound.GetText());
  door->SetAttribute("CloseSound", mCloseSound.GetText());
  door->SetAttribute("GroupId", mGroupId);
  SetFlag(*door, "Entrance", mEntrance);
  element->LinkEndChild(door);
  return element;
}

void EPrototypeDoor::ReadXML(const BLXmlElement& element) {
  PrototypeChild::ReadXML(element);
  const BLXmlElement* door = element.FirstChildElement("Door");
  if (door == nullptr) return;
  mAxis.x = Float(*door, "AxisX", mAxis.x);
  mAxis.y = Float(*door, "AxisY", mAxis.y);
  mAxis.z = Float(*door, "AxisZ", mAxis.z);
  mOpenAngle = Float(*door, "OpenAngle", mOpenAngle);
  mDoorType = Int(*door, "Type", 0);
  mActionType = Int(*door, "ActionType", 0);
  mGroupId = Int(*door, "GroupId", 0);
  mOpenSound = Text(*door, "OpenSound");
  mCloseSound = Text(*door, "CloseSound");
  mEntrance = Flag(*door, "Entrance", false);
}

// --- Wheel ---

PrototypeVehicleWheel::PrototypeVehicleWheel(Prototype* prototype) : PrototypeChild(prototype) { mType = PCT_WHEEL; }

PrototypeChild* PrototypeVehicleWheel::Clone() const { return new PrototypeVehicleWheel(*this); }

BLXmlElement* PrototypeVehicleWheel::WriteXML(BLXmlElement& parent) const {
  BLXmlElement* element = PrototypeChild::WriteXML(parent);
  auto* wheel = new BLXmlElement("VehicleWheel");
  wheel->SetAttribute("Steering", mSteering ? "1" : "0");
  element->LinkEndChild(wheel);
  return element;
}

void PrototypeVehicleWheel::ReadXML(const BLXmlElement& element) {
  PrototypeChild::ReadXML(element);
  const BLXmlElement* wheel = element.FirstChildElement("VehicleWheel");
  mSteering = wheel != nullptr && Flag(*wheel, "Steering", false);
}

// --- Superstructure ---

PrototypeVehicleSuperstruct::PrototypeVehicleSuperstruct(Prototype* prototype) : PrototypeChild(prototype) {
  mType = PCT_SUPERSTRUCT;
}

PrototypeChild* PrototypeVehicleSuperstruct::Clone() const { return new PrototypeVehicleSuperstruct(*this); }

BLXmlElement* PrototypeVehicleSuperstruct::WriteXML(BLXmlElement& parent) const {
  BLXmlElement* element = PrototypeChild::WriteXML(parent);
  element->LinkEndChild(new BLXmlElement("VehicleSuperstructure"));
  return element;
}

// --- Factories ---

PrototypeChild* CreateChild(int32_t type) {
  switch (type) {
    case PCT_CHILD:
      return new PrototypeChild();
    case PCT_OBSOLETE:
      BLConsolePrintf("?prototype with obsolete type %d", type);
      return new EPrototypeDoor();
    case PCT_WHEEL:
      return new PrototypeVehicleWheel();
    case PCT_DOOR:
      return new EPrototypeDoor();
    case PCT_SUPERSTRUCT:
      return new PrototypeVehicleSuperstruct();
    default:
      return nullptr;
  }
}

PrototypeChild* CreateChildFromXML(const BLXmlElement& element) {
  const int32_t type = Int(element, "Type", 0);
  PrototypeChild* child = nullptr;
  if (type == PCT_OBSOLETE) {
    BLConsolePrintf("?prototype %s with obsolete type %d", Text(element, "Filename").GetText(), type);
    child = new EPrototypeDoor();
  } else if (type != PCT_OBSOLETE) {
    child = CreateChild(type);
  }
  if (child != nullptr) child->ReadXML(element);
  return child;
}
