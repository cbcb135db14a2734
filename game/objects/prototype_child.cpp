/*
 * Keeps the child records of a prototype (plain children, doors, wheels and superstructures) and
 * moves them between memory, text XML and binary XML. The factories read the type number of a
 * "Child" element, build the matching class and let its reader fill the fields; the subclass
 * writers and readers run the base version first and then handle one nested element of their own.
 * Loading stores only a file name, so ResolveChildList has to run afterwards to turn names into
 * prototype pointers, and the lookup must be set before that. The id counter and the lookup are
 * shared by all children. The list functions treat a list as the owner of its children.
 */
#include "game/objects/prototype_child.h"

#include <algorithm>

#include "baselib/binaryxml.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"
#include "game/objects/child_id_counter.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_xml.h"

using namespace proto_xml;

namespace {

// One counter serves every child, whichever prototype it belongs to. The constructor draws from it
// and both readers push it past the ids they load.
ChildIdCounter sChildIds;
// Borrowed pointer: nothing here deletes it, so the object must outlive its use or be replaced
// through SetPrototypeLookup.
PrototypeLookup* sLookup = nullptr;

BLWString FileNameOf(const Prototype* prototype) {
  return prototype != nullptr ? prototype->mFileName : BLWString();
}

// Nine matrix values in storage order, separated by blanks; identity when fewer can be read.
eng::Mat3 ParseRotation(const BLString& text) {
  eng::Mat3 m;
  float v[9];
  // The values go through a temporary array so that a partial parse never mixes into the matrix.
  // Text with eight numbers leaves m exactly as constructed.
  if (ParseFloats(text, v, 9) == 9)
    for (int i = 0; i < 9; ++i) m.m[i] = v[i];
  return m;
}

}  // namespace

void SetPrototypeLookup(PrototypeLookup* lookup) { sLookup = lookup; }
PrototypeLookup* GetPrototypeLookup() { return sLookup; }

int32_t PrototypeChild::PeekNextId() { return sChildIds.Peek(); }
void PrototypeChild::RaiseNextIdPast(int32_t id) { sChildIds.RaisePast(id); }
void PrototypeChild::ResetNextId(int32_t next) { sChildIds.Reset(next); }
int32_t PrototypeChild::TakeNextId() { return sChildIds.Take(); }

// Construction uses up an id even when a reader replaces it straight away, so ids can have gaps
// after loading.
PrototypeChild::PrototypeChild(Prototype* prototype)
    : mId(TakeNextId()), mFileName(FileNameOf(prototype)), mPrototype(prototype) {}

PrototypeChild* PrototypeChild::Clone() const { return new PrototypeChild(*this); }

// Name and pointer change together, because the writers save only the name. Passing null empties
// the name as well as the pointer.
void PrototypeChild::SetPrototype(Prototype* prototype) {
  mFileName = FileNameOf(prototype);
  mPrototype = prototype;
}

// Turns the stored file name into a pointer, and does nothing more if the pointer is already set.
// Returns false when there is no lookup, when the name fails the device check or when the lookup
// yields null.
bool PrototypeChild::ResolvePrototype() {
  // The order matters: the short circuit keeps a null lookup from being called and keeps a name
  // that fails the path check from reaching the lookup.
  if (mPrototype == nullptr && sLookup != nullptr && BLUrlStaysInDevice(mFileName.GetText()))
    mPrototype = sLookup->GetPrototype(mFileName);
  return mPrototype != nullptr;
}

// The new element is already linked into the parent when it is returned. Subclasses use the
// returned pointer to append their nested element, so they must not link it a second time.
BLXmlElement* PrototypeChild::WriteXML(BLXmlElement& parent) const {
  auto* element = new BLXmlElement("Child");
  element->SetAttribute("Type", mType);
  element->SetAttribute("ID", mId);
  SetText(*element, "Name", mName);
  SetText(*element, "Filename", mFileName);
  SetFloat(*element, "PosX", 1, mPosition.x);
  SetFloat(*element, "PosY", 1, mPosition.y);
  SetFloat(*element, "PosZ", 1, mPosition.z);
  element->SetAttribute("Rotation", FormatMatrix(mRotation.m).GetText());
  SetFlag(*element, "Instantiate", mInstantiate);
  SetFlag(*element, "WithCollisionBox", mWithCollisionBox);
  element->SetAttribute("BurnStatus", BLString::FromFormat("%i", mBurnStatus).GetText());
  // Written only when set; both readers take a missing attribute as false, so leaving it out loses
  // nothing.
  if (mNoAnimation) element->SetAttribute("NoAnimation", 1);
  parent.LinkEndChild(element);
  return element;
}

// Fills the record from text XML. Attributes that are absent fall back in two ways: position and
// rotation keep their current values, while type, id, flags and burn status are reset to fixed
// defaults. The prototype pointer is not touched here.
void PrototypeChild::ReadXML(const BLXmlElement& element) {
  mType = Int(element, "Type", 0);
  mId = Int(element, "ID", 0);
  mName = WideText(element, "Name");
  mFileName = WideText(element, "Filename");
  mPosition.x = Float(element, "PosX", mPosition.x);
  mPosition.y = Float(element, "PosY", mPosition.y);
  mPosition.z = Float(element, "PosZ", mPosition.z);
  // Elements may carry Euler angles or a matrix. RotX alone decides: if it is present the angles
  // win and a missing RotY or RotZ counts as 0; if it is absent, RotY and RotZ are ignored and
  // Rotation is tried. The writers only produce Rotation.
  if (Has(element, "RotX")) {
    mRotation = eng::EulerToMatrix(
        eng::Vec3{Float(element, "RotX", 0.0f), Float(element, "RotY", 0.0f), Float(element, "RotZ", 0.0f)});
  } else if (Has(element, "Rotation")) {
    mRotation = ParseRotation(Text(element, "Rotation"));
  }
  mInstantiate = Flag(element, "Instantiate", false);
  mWithCollisionBox = Flag(element, "WithCollisionBox", false);
  mBurnStatus = Int(element, "BurnStatus", 0);
  // Zero and a missing attribute are treated alike and become 7, so a loaded record never holds 0.
  // A stored 3 stays 3.
  if (mBurnStatus == 0) mBurnStatus = 7;
  mNoAnimation = Flag(element, "NoAnimation", false);
  // Must come after mId is read. It moves the shared counter beyond the loaded id, so children
  // created later do not collide with this one.
  RaiseNextIdPast(mId);
}

BLBinaryXmlElement* PrototypeChild::WriteBinaryXML(BLBinaryXmlElement& parent) const {
  auto* element = new BLBinaryXmlElement("Child");
  element->SetIntAttribute("Type", mType);
  element->SetIntAttribute("ID", mId);
  element->SetAttribute("Name", mName);
  element->SetAttribute("Filename", mFileName);
  element->SetFloatAttribute("PosX", mPosition.x);
  element->SetFloatAttribute("PosY", mPosition.y);
  element->SetFloatAttribute("PosZ", mPosition.z);
  element->SetAttribute("Rotation", FormatMatrix(mRotation.m));
  element->SetBoolAttribute("Instantiate", mInstantiate);
  element->SetBoolAttribute("WithCollisionBox", mWithCollisionBox);
  element->SetIntAttribute("BurnStatus", mBurnStatus);
  if (mNoAnimation) element->SetBoolAttribute("NoAnimation", true);
  parent.LinkEndChild(element);
  return element;
}

// Binary counterpart of ReadXML, with the same burn status and rotation rules. It differs in what
// a missing attribute does: here the id drawn by the constructor survives a missing ID, where the
// text reader sets 0.
void PrototypeChild::FromBinaryXML(const BLBinaryXmlElement& element) {
  int type = 0;
  element.QueryIntAttribute("Type", &type);
  mType = type;
  int id = mId;
  if (element.QueryIntAttribute("ID", &id)) mId = id;
  element.QueryWStringAttribute("Filename", mFileName);
  // Cleared first so that an element without a Name does not leave the previous name in place.
  mName.Clear();
  element.QueryWStringAttribute("Name", mName);
  element.QueryFloatAttribute("PosX", &mPosition.x);
  element.QueryFloatAttribute("PosY", &mPosition.y);
  element.QueryFloatAttribute("PosZ", &mPosition.z);
  float rx = 0.0f;
  if (element.QueryFloatAttribute("RotX", &rx)) {
    float ry = 0.0f, rz = 0.0f;
    element.QueryFloatAttribute("RotY", &ry);
    element.QueryFloatAttribute("RotZ", &rz);
    mRotation = eng::EulerToMatrix(eng::Vec3{rx, ry, rz});
  } else {
    BLString rotation;
    if (element.QueryStringAttribute("Rotation", rotation)) mRotation = ParseRotation(rotation);
  }
  bool flag = false;
  // Both the query and the value must be true, so a missing attribute gives false whatever the
  // record held before.
  mInstantiate = element.QueryBoolAttribute("Instantiate", &flag) && flag;
  flag = false;
  mWithCollisionBox = element.QueryBoolAttribute("WithCollisionBox", &flag) && flag;
  int burnStatus = 0;
  element.QueryIntAttribute("BurnStatus", &burnStatus);
  mBurnStatus = burnStatus != 0 ? burnStatus : 7;
  flag = false;
  mNoAnimation = element.QueryBoolAttribute("NoAnimation", &flag) && flag;
  RaiseNextIdPast(mId);
}

// --- Door ---

EPrototypeDoor::EPrototypeDoor(Prototype* prototype) : PrototypeChild(prototype) { mType = PCT_DOOR; }

PrototypeChild* EPrototypeDoor::Clone() const { return new EPrototypeDoor(*this); }

// Door data sits in a nested "Door" element, which keeps its Type attribute (the door type) apart
// from the Type of the enclosing child, which selects the class.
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
  // Without a "Door" element the door fields keep the values they had, while the base fields have
  // already been read.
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

BLBinaryXmlElement* EPrototypeDoor::WriteBinaryXML(BLBinaryXmlElement& parent) const {
  BLBinaryXmlElement* element = PrototypeChild::WriteBinaryXML(parent);
  auto* door = new BLBinaryXmlElement("Door");
  door->SetFloatAttribute("AxisX", mAxis.x);
  door->SetFloatAttribute("AxisY", mAxis.y);
  door->SetFloatAttribute("AxisZ", mAxis.z);
  door->SetFloatAttribute("OpenAngle", mOpenAngle);
  door->SetIntAttribute("Type", mDoorType);
  door->SetIntAttribute("ActionType", mActionType);
  door->SetAttribute("OpenSound", mOpenSound);
  door->SetAttribute("CloseSound", mCloseSound);
  door->SetIntAttribute("GroupId", mGroupId);
  door->SetBoolAttribute("Entrance", mEntrance);
  element->LinkEndChild(door);
  return element;
}

// Axis, angle, sounds and group id keep their current values when the attribute is missing. Door
// type, action type and entrance go through locals instead, so for them a missing attribute means
// 0 or false.
void EPrototypeDoor::FromBinaryXML(const BLBinaryXmlElement& element) {
  PrototypeChild::FromBinaryXML(element);
  const BLBinaryXmlElement* door = element.FirstChildElement("Door");
  if (door == nullptr) return;
  door->QueryFloatAttribute("AxisX", &mAxis.x);
  door->QueryFloatAttribute("AxisY", &mAxis.y);
  door->QueryFloatAttribute("AxisZ", &mAxis.z);
  door->QueryFloatAttribute("OpenAngle", &mOpenAngle);
  door->QueryStringAttribute("OpenSound", mOpenSound);
  door->QueryStringAttribute("CloseSound", mCloseSound);
  door->QueryIntAttribute("GroupId", &mGroupId);
  int value = 0;
  door->QueryIntAttribute("Type", &value);
  mDoorType = value;
  value = 0;
  door->QueryIntAttribute("ActionType", &value);
  mActionType = value;
  bool entrance = false;
  mEntrance = door->QueryBoolAttribute("Entrance", &entrance) && entrance;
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
  // Unlike the door reader, a missing nested element is not skipped over: it sets steering to
  // false. The null test has to come first because Flag dereferences the pointer.
  mSteering = wheel != nullptr && Flag(*wheel, "Steering", false);
}

BLBinaryXmlElement* PrototypeVehicleWheel::WriteBinaryXML(BLBinaryXmlElement& parent) const {
  BLBinaryXmlElement* element = PrototypeChild::WriteBinaryXML(parent);
  auto* wheel = new BLBinaryXmlElement("VehicleWheel");
  wheel->SetBoolAttribute("Steering", mSteering);
  element->LinkEndChild(wheel);
  return element;
}

void PrototypeVehicleWheel::FromBinaryXML(const BLBinaryXmlElement& element) {
  PrototypeChild::FromBinaryXML(element);
  const BLBinaryXmlElement* wheel = element.FirstChildElement("VehicleWheel");
  bool steering = false;
  mSteering = wheel != nullptr && wheel->QueryBoolAttribute("Steering", &steering) && steering;
}

// --- Superstructure ---

PrototypeVehicleSuperstruct::PrototypeVehicleSuperstruct(Prototype* prototype) : PrototypeChild(prototype) {
  mType = PCT_SUPERSTRUCT;
}

PrototypeChild* PrototypeVehicleSuperstruct::Clone() const { return new PrototypeVehicleSuperstruct(*this); }

BLXmlElement* PrototypeVehicleSuperstruct::WriteXML(BLXmlElement& parent) const {
  BLXmlElement* element = PrototypeChild::WriteXML(parent);
  // The nested element carries no attributes, since this class writes no data beyond the base
  // fields.
  element->LinkEndChild(new BLXmlElement("VehicleSuperstructure"));
  return element;
}

BLBinaryXmlElement* PrototypeVehicleSuperstruct::WriteBinaryXML(BLBinaryXmlElement& parent) const {
  BLBinaryXmlElement* element = PrototypeChild::WriteBinaryXML(parent);
  element->LinkEndChild(new BLBinaryXmlElement("VehicleSuperstructure"));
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

namespace {

// The record of a type read from an element; type 1 logs with the element's file name.
PrototypeChild* MakeChildOfType(int32_t type, const BLString& fileName) {
  // The obsolete type is caught here, before CreateChild, so that the log line can name the file
  // and is not printed twice.
  if (type != PCT_OBSOLETE) return CreateChild(type);
  BLConsolePrintf("?prototype %s with obsolete type %d", fileName.GetText(), type);
  return new EPrototypeDoor();
}

}  // namespace

// Returns a filled record owned by the caller, or null for an unknown type. The reader stores the
// element's own type number again, so a child read with the obsolete type is a door object whose
// mType is still the obsolete number.
PrototypeChild* CreateChildFromXML(const BLXmlElement& element) {
  const int32_t type = Int(element, "Type", 0);
  PrototypeChild* child = MakeChildOfType(type, type == PCT_OBSOLETE ? Text(element, "Filename") : BLString());
  if (child != nullptr) child->ReadXML(element);
  return child;
}

PrototypeChild* CreateChildFromBinaryXML(const BLBinaryXmlElement& element) {
  int type = 0;
  element.QueryIntAttribute("Type", &type);
  BLString fileName;
  // The file name is needed only for the log message, so other types skip the query.
  if (type == PCT_OBSOLETE) element.QueryStringAttribute("Filename", fileName);
  PrototypeChild* child = MakeChildOfType(type, fileName);
  if (child != nullptr) child->FromBinaryXML(element);
  return child;
}

// --- Lists of children ---

void ResolveChildList(PrototypeChildList& list) {
  PrototypeChildList kept;
  for (PrototypeChild* child : list) {
    if (child != nullptr && child->ResolvePrototype())
      kept.push_back(child);
    else
      delete child;
  }
  list = std::move(kept);
}

void DestroyChildList(PrototypeChildList& list) {
  for (PrototypeChild* child : list) delete child;
  list.clear();
}

// Replaces the list with deep copies made through Clone, so each copy keeps its subclass. Null
// entries are copied as null, which keeps positions equal. The two lists must be different
// objects, because the target is emptied before the source is read.
void CopyChildList(PrototypeChildList& list, const PrototypeChildList& other) {
  DestroyChildList(list);
  for (const PrototypeChild* child : other) list.push_back(child != nullptr ? child->Clone() : nullptr);
}

void RemoveFromChildList(PrototypeChildList& list, PrototypeChild* child) {
  auto it = std::find(list.begin(), list.end(), child);
  // A child that is not in the list is left alone and not deleted, since this list does not own
  // it.
  if (it == list.end() || child == nullptr) return;
  list.erase(it);
  delete child;
}

// Returns the first child with the id, or null. The list keeps ownership, so the caller must not
// delete the result.
PrototypeChild* FindInChildList(const PrototypeChildList& list, int32_t id) {
  for (PrototypeChild* child : list)
    if (child != nullptr && child->mId == id) return child;
  return nullptr;
}

// Appends to out without clearing it or removing duplicates: two children sharing a prototype add
// its name twice. Unresolved children add nothing.
void CollectChildListPrototypes(const PrototypeChildList& list, std::vector<BLWString>& out) {
  for (const PrototypeChild* child : list)
    if (child != nullptr && child->mPrototype != nullptr) out.push_back(child->mPrototype->mFileName);
}

void WriteChildListXML(BLXmlElement& root, const char* group, const PrototypeChildList& list) {
  // An empty list writes no group element, and the reader accepts a missing group as no children.
  if (list.empty()) return;
  auto* element = new BLXmlElement(group);
  for (const PrototypeChild* child : list)
    if (child != nullptr) child->WriteXML(*element);
  root.LinkEndChild(element);
}

// Adds to the list and does not clear it, so reading into a filled list keeps the old children in
// front. Elements with an unknown type are skipped, and the new children still need
// ResolveChildList.
void ReadChildListXML(const BLXmlElement& root, const char* group, PrototypeChildList& list) {
  const BLXmlElement* element = root.FirstChildElement(group);
  if (element == nullptr) return;
  ForEachElement(*element, "Child", [&list](const BLXmlElement& child) {
    if (PrototypeChild* made = CreateChildFromXML(child)) list.push_back(made);
  });
}

void WriteChildListBinaryXML(BLBinaryXmlElement& root, const char* group, const PrototypeChildList& list) {
  if (list.empty()) return;
  auto* element = new BLBinaryXmlElement(group);
  root.LinkEndChild(element);
  for (const PrototypeChild* child : list)
    if (child != nullptr) child->WriteBinaryXML(*element);
}

// Same rules as the text version: children are appended, a missing group changes nothing and
// unknown types are left out.
void ReadChildListBinaryXML(const BLBinaryXmlElement& root, const char* group, PrototypeChildList& list) {
  const BLBinaryXmlElement* element = root.FirstChildElement(group);
  if (element == nullptr) return;
  ForEachElement(*element, "Child", [&list](const BLBinaryXmlElement& child) {
    if (PrototypeChild* made = CreateChildFromBinaryXML(child)) list.push_back(made);
  });
}
