/*
 * Builds, copies, searches and stores the prototype of an enterable house: the base prototype plus
 * a ceiling, walls, doors and a jump-pad target. The house owns its part children, while each
 * child refers to a part prototype that has to be resolved before it can be used. The text and
 * binary forms use the same element names and each has a writer and a reader, so a new field
 * belongs in all four methods and in AssignFrom. Writing a house also writes part prototypes to
 * files of their own.
 */
#include "game/objects/house_prototype.h"

#include "baselib/binaryxml.h"
#include "baselib/xml.h"
#include "game/objects/prototype_xml.h"

using namespace proto_xml;

namespace {

// Numbered straight through the row-by-row matrix, not by row and column: "m05" is row 1, column
// 2, as 5 = 1 * 3 + 2. Both file forms use these names, so changing one would cut off the stored
// values.
const char* const kMatrixKeys[9] = {"m00", "m01", "m02", "m03", "m04", "m05", "m06", "m07", "m08"};

}  // namespace

HousePrototype::HousePrototype(const BLWString& folder, const BLWString& fileName)
    : Prototype(PT_OPEN_HOUSE, folder, fileName, false) {
  // Called from this body and not from the base constructor: by now the member initialisers have
  // run and cannot overwrite what is read, and virtual calls reach this class's overrides.
  Load(fileName);
}

HousePrototype::HousePrototype(const BLWString& folder, const BLWString& name, const BLWString& fileName)
    : Prototype(PT_OPEN_HOUSE, folder, name, fileName) {}

// The members start at their initial values, so AssignFrom finds a null ceiling and empty lists to
// replace.
HousePrototype::HousePrototype(const HousePrototype& other) : Prototype(other) { AssignFrom(other); }

HousePrototype::~HousePrototype() {
  DestroyChildList(mDoors);
  DestroyChildList(mWalls);
  delete mCeiling;
}

void HousePrototype::AssignFrom(const HousePrototype& other) {
  // Without this test a self-assignment would delete the ceiling and then clone the freed object.
  if (&other == this) return;
  CopyFrom(other);
  delete mCeiling;
  mCeiling = other.mCeiling != nullptr ? other.mCeiling->Clone() : nullptr;
  CopyChildList(mWalls, other.mWalls);
  CopyChildList(mDoors, other.mDoors);
  mJumppadUsed = other.mJumppadUsed;
  mJumppadPosition = other.mJumppadPosition;
  mJumppadRotation = other.mJumppadRotation;
}

void HousePrototype::SetCeiling(Prototype* part) {
  // An existing child is pointed at the new part instead of being replaced, so pointers to the
  // ceiling stay valid.
  if (mCeiling != nullptr)
    mCeiling->SetPrototype(part);
  else
    mCeiling = new PrototypeChild(part);
}

PrototypeChild* HousePrototype::AddWall(Prototype* part) {
  mWalls.push_back(new PrototypeChild(part));
  return mWalls.back();
}

EPrototypeDoor* HousePrototype::AddDoor(Prototype* part) {
  auto* door = new EPrototypeDoor(part);
  mDoors.push_back(door);
  return door;
}

void HousePrototype::SetJumppadTarget(const eng::Vec4& position, const float rotation[9]) {
  mJumppadPosition = position;
  for (int i = 0; i < 9; ++i) mJumppadRotation.m[i] = rotation[i];
  // Setting a target also switches it on; the flag is stored beside the position, so an unused
  // target keeps its numbers.
  mJumppadUsed = true;
}

EPrototypeDoor* HousePrototype::FindDoor(int32_t id) const {
  return dynamic_cast<EPrototypeDoor*>(FindInChildList(mDoors, id));
}

EPrototypeDoor* HousePrototype::GetEntranceDoor() const {
  // The list holds plain child pointers, so each is cast; an entry that is no door is skipped.
  for (PrototypeChild* child : mDoors)
    if (auto* door = dynamic_cast<EPrototypeDoor*>(child); door != nullptr && door->mEntrance) return door;
  return nullptr;
}

PrototypeChild* HousePrototype::FindChild(int32_t id) const {
  // When an ID occurs in more than one group the earlier group hides the later: a wall is found
  // only if no base child, ceiling or door has its ID.
  if (PrototypeChild* child = Prototype::FindChild(id)) return child;
  if (mCeiling != nullptr && mCeiling->mId == id) return mCeiling;
  if (PrototypeChild* child = FindInChildList(mDoors, id)) return child;
  return FindInChildList(mWalls, id);
}

void HousePrototype::ResolveChildren() {
  // A ceiling whose part cannot be resolved is dropped, and the house goes on without one.
  // Pointers to the ceiling must not be held across this call.
  if (mCeiling != nullptr && !mCeiling->ResolvePrototype()) {
    delete mCeiling;
    mCeiling = nullptr;
  }
  ResolveChildList(mWalls);
  ResolveChildList(mDoors);
  Prototype::ResolveChildren();
}

bool HousePrototype::CollectChildPrototypes(std::vector<BLWString>& list) const {
  // A ceiling that is not resolved adds no name, so ResolveChildren should have run before. Names
  // are appended without a check for duplicates.
  if (mCeiling != nullptr && mCeiling->mPrototype != nullptr) list.push_back(mCeiling->mPrototype->mFileName);
  CollectChildListPrototypes(mWalls, list);
  CollectChildListPrototypes(mDoors, list);
  return Prototype::CollectChildPrototypes(list);
}

void HousePrototype::SaveParts(bool binary) const {
  auto save = [binary](PrototypeChild* child) {
    // Resolving comes first because the save below goes through the child's mPrototype. It can
    // alter the child even though this method is const, as the house holds its children by
    // pointer.
    if (child == nullptr || !child->ResolvePrototype()) return;
    if (binary)
      child->mPrototype->SaveBinary();
    else
      child->mPrototype->SaveXML();
  };
  save(mCeiling);
  for (PrototypeChild* wall : mWalls) save(wall);
}

void HousePrototype::WriteXML(BLXmlElement& root) const {
  Prototype::WriteXML(root);
  // Has an effect beyond `root`: the part files are written while the house's own element is still
  // being built.
  SaveParts(false);
  if (mCeiling != nullptr) {
    auto* ceiling = new BLXmlElement("Ceiling");
    mCeiling->WriteXML(*ceiling);
    root.LinkEndChild(ceiling);
  }
  WriteChildListXML(root, "Walls", mWalls);
  WriteChildListXML(root, "Doors", mDoors);
  auto* jumppad = new BLXmlElement("JumppadTarget");
  SetFlag(*jumppad, "IsUsed", mJumppadUsed);
  // The position's w is not stored; after reading it is whatever the member held, 1 for a new
  // prototype.
  SetFloat(*jumppad, "PosX", 4, mJumppadPosition.x);
  SetFloat(*jumppad, "PosY", 4, mJumppadPosition.y);
  SetFloat(*jumppad, "PosZ", 4, mJumppadPosition.z);
  for (int i = 0; i < 9; ++i) SetFloat(*jumppad, kMatrixKeys[i], 4, mJumppadRotation.m[i]);
  root.LinkEndChild(jumppad);
}

void HousePrototype::ReadXML(const BLXmlElement& root) {
  Prototype::ReadXML(root);
  if (const BLXmlElement* ceiling = root.FirstChildElement("Ceiling"))
    if (const BLXmlElement* child = ceiling->FirstChildElement("Child"))
      if (PrototypeChild* made = CreateChildFromXML(*child)) {
        // The old ceiling is deleted only once a new child exists, so a missing or unusable
        // element leaves the current one in place.
        delete mCeiling;
        mCeiling = made;
      }
  ReadChildListXML(root, "Walls", mWalls);
  ReadChildListXML(root, "Doors", mDoors);
  if (const BLXmlElement* jumppad = root.FirstChildElement("JumppadTarget")) {
    // An absent flag reads as false, while an absent number keeps the member's present value, so a
    // partial element changes just the numbers it names.
    mJumppadUsed = Flag(*jumppad, "IsUsed", false);
    mJumppadPosition.x = Float(*jumppad, "PosX", mJumppadPosition.x);
    mJumppadPosition.y = Float(*jumppad, "PosY", mJumppadPosition.y);
    mJumppadPosition.z = Float(*jumppad, "PosZ", mJumppadPosition.z);
    for (int i = 0; i < 9; ++i) mJumppadRotation.m[i] = Float(*jumppad, kMatrixKeys[i], mJumppadRotation.m[i]);
  }
}

void HousePrototype::WriteBinaryXML(BLBinaryXmlElement& root) const {
  Prototype::WriteBinaryXML(root);
  // Passing true saves the parts in the same form as the house itself.
  SaveParts(true);
  if (mCeiling != nullptr) {
    auto* ceiling = new BLBinaryXmlElement("Ceiling");
    root.LinkEndChild(ceiling);
    mCeiling->WriteBinaryXML(*ceiling);
  }
  WriteChildListBinaryXML(root, "Walls", mWalls);
  WriteChildListBinaryXML(root, "Doors", mDoors);
  auto* jumppad = new BLBinaryXmlElement("JumppadTarget");
  root.LinkEndChild(jumppad);
  jumppad->SetBoolAttribute("IsUsed", mJumppadUsed);
  jumppad->SetFloatAttribute("PosX", mJumppadPosition.x);
  jumppad->SetFloatAttribute("PosY", mJumppadPosition.y);
  jumppad->SetFloatAttribute("PosZ", mJumppadPosition.z);
  for (int i = 0; i < 9; ++i) jumppad->SetFloatAttribute(kMatrixKeys[i], mJumppadRotation.m[i]);
}

void HousePrototype::PrototypeFromBinaryXML(const BLBinaryXmlElement& root) {
  Prototype::PrototypeFromBinaryXML(root);
  if (const BLBinaryXmlElement* ceiling = root.FirstChildElement("Ceiling"))
    if (const BLBinaryXmlElement* child = ceiling->FirstChildElement("Child"))
      if (PrototypeChild* made = CreateChildFromBinaryXML(*child)) {
        delete mCeiling;
        mCeiling = made;
      }
  ReadChildListBinaryXML(root, "Walls", mWalls);
  ReadChildListBinaryXML(root, "Doors", mDoors);
  if (const BLBinaryXmlElement* jumppad = root.FirstChildElement("JumppadTarget")) {
    // Cleared before the query, so that an element without the attribute does not keep the flag of
    // an earlier read.
    mJumppadUsed = false;
    jumppad->QueryBoolAttribute("IsUsed", &mJumppadUsed);
    jumppad->QueryFloatAttribute("PosX", &mJumppadPosition.x);
    jumppad->QueryFloatAttribute("PosY", &mJumppadPosition.y);
    jumppad->QueryFloatAttribute("PosZ", &mJumppadPosition.z);
    for (int i = 0; i < 9; ++i) jumppad->QueryFloatAttribute(kMatrixKeys[i], &mJumppadRotation.m[i]);
  }
}
