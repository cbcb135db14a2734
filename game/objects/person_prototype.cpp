/*
 * Loads, copies and saves what a person record adds to the base prototype, as text XML and as
 * binary XML. Both forms use the same attribute names and the same Resistance element with indexed
 * Type children, so a new field needs a line in both writers, both readers and AssignFrom. Each of
 * these methods lets the base class handle its part first. The fixed terrain class is applied
 * after loading, so it wins over what a file says.
 */
#include "game/objects/person_prototype.h"

#include "baselib/binaryxml.h"
#include "baselib/xml.h"
#include "game/objects/prototype_xml.h"

using namespace proto_xml;

PersonPrototype::PersonPrototype(const BLWString& folder, const BLWString& fileName)
    : Prototype(PT_PERSON, folder, fileName, false) {
  // Load runs in this body and not in the base constructor, where a virtual call would not yet
  // reach this class's overrides. The terrain classes must follow it, or values from the file
  // could replace them.
  Load(fileName);
  SetPersonTerrainClasses();
}

PersonPrototype::PersonPrototype(const BLWString& folder, const BLWString& name, const BLWString& fileName)
    : Prototype(PT_PERSON, folder, name, fileName) {
  SetPersonTerrainClasses();
}

PersonPrototype::PersonPrototype(const PersonPrototype& other) : Prototype(other) { AssignFrom(other); }

void PersonPrototype::SetPersonTerrainClasses() {
  for (int i = 0; i < 3; ++i) SetStateTerrainClass(i, kTerrainClassName);
}

void PersonPrototype::AssignFrom(const PersonPrototype& other) {
  if (&other == this) return;
  CopyFrom(other);
  mVoice = other.mVoice;
  mGender = other.mGender;
  mRole = other.mRole;
  mSquadType = other.mSquadType;
  for (int i = 0; i < kResistanceCount; ++i) mResistances[i] = other.mResistances[i];
  mMaterial = other.mMaterial;
  mAnimalRole = other.mAnimalRole;
}

void PersonPrototype::WriteXML(BLXmlElement& root) const {
  Prototype::WriteXML(root);
  root.SetAttribute("Voice", mVoice);
  root.SetAttribute("Gender", mGender);
  root.SetAttribute("Role", mRole);
  root.SetAttribute("SquadType", mSquadType);
  auto* resistance = new BLXmlElement("Resistance");
  for (int i = 0; i < kResistanceCount; ++i) {
    auto* type = new BLXmlElement("Type");
    type->SetAttribute("index", i);
    // Decimals, not the truncated whole number: the reader reads decimals, so 0.75 survives.
    SetFloat(*type, "value", 4, mResistances[i]);
    resistance->LinkEndChild(type);
  }
  root.LinkEndChild(resistance);
  root.SetAttribute("Material", mMaterial.GetText());
  root.SetAttribute("AnimalRole", mAnimalRole);
}

void PersonPrototype::ReadXML(const BLXmlElement& root) {
  Prototype::ReadXML(root);
  mVoice = Int(root, "Voice", -1);
  mGender = Int(root, "Gender", 0);
  mRole = Int(root, "Role", 0);
  mSquadType = Int(root, "SquadType", 0);
  if (const BLXmlElement* resistance = root.FirstChildElement("Resistance")) {
    for (const BLXmlElement* type = resistance->FirstChildElement("Type"); type != nullptr;
         type = type->NextSiblingElement("Type")) {
      // Entries are placed by their index, not by their position, so they may come in any order.
      // Index 7 is the last one taken and 8 is skipped; an entry without an index counts as 0, and
      // one without a value leaves its resistance as it is.
      const int32_t index = Int(*type, "index", 0);
      if (index >= 0 && index < kResistanceCount && Has(*type, "value"))
        mResistances[index] = Float(*type, "value", 0.0f);
    }
  }
  mMaterial = KnownMaterialOr(Text(root, "Material"), kDefaultMaterial);
  mAnimalRole = Int(root, "AnimalRole", 0);
}

void PersonPrototype::WriteBinaryXML(BLBinaryXmlElement& root) const {
  Prototype::WriteBinaryXML(root);
  root.SetIntAttribute("Voice", mVoice);
  root.SetIntAttribute("Gender", mGender);
  root.SetIntAttribute("Role", mRole);
  root.SetIntAttribute("SquadType", mSquadType);
  auto* resistance = new BLBinaryXmlElement("Resistance");
  root.LinkEndChild(resistance);
  for (int i = 0; i < kResistanceCount; ++i) {
    auto* type = new BLBinaryXmlElement("Type");
    type->SetIntAttribute("index", i);
    type->SetFloatAttribute("value", mResistances[i]);
    resistance->LinkEndChild(type);
  }
  root.SetAttribute("Material", mMaterial);
  root.SetIntAttribute("AnimalRole", mAnimalRole);
}

void PersonPrototype::PrototypeFromBinaryXML(const BLBinaryXmlElement& root) {
  Prototype::PrototypeFromBinaryXML(root);
  // The default is set before the query, so that an absent attribute, which leaves the variable
  // alone, ends as -1 and not as a value from an earlier read.
  mVoice = -1;
  root.QueryIntAttribute("Voice", &mVoice);
  mGender = 0;
  root.QueryIntAttribute("Gender", &mGender);
  mRole = 0;
  root.QueryIntAttribute("Role", &mRole);
  root.QueryIntAttribute("SquadType", &mSquadType);
  if (const BLBinaryXmlElement* resistance = root.FirstChildElement("Resistance")) {
    for (const BLBinaryXmlElement* type = resistance->FirstChildElement("Type"); type != nullptr;
         type = type->NextSiblingElement("Type")) {
      int index = 0;
      type->QueryIntAttribute("index", &index);
      if (index >= 0 && index < kResistanceCount) type->QueryFloatAttribute("value", &mResistances[index]);
    }
  }
  root.QueryStringAttribute("Material", mMaterial);
  mMaterial = KnownMaterialOr(mMaterial, kDefaultMaterial);
  mAnimalRole = 0;
  root.QueryIntAttribute("AnimalRole", &mAnimalRole);
  SetPersonTerrainClasses();
}
