// The prototype of persons and animals: voice, gender, role, squad type, eight resistances, the
// fire material and the animal kind, which the person classes read when they make a person
// from it. Every person prototype stands on the terrain class "Barricade No Shootblocker" in all
// three damage states, whatever its file names.
//
// Main thread only.
#pragma once

#include "game/objects/prototype.h"

class PersonPrototype : public Prototype {
 public:
  static constexpr int kResistanceCount = 8;
  static constexpr const char* kTerrainClassName = "Barricade No Shootblocker";
  static constexpr const char* kDefaultMaterial = "Person";

  // Reads the file (the manager's record).
  PersonPrototype(const BLWString& folder, const BLWString& fileName);
  // A new named prototype of the editor; reads nothing.
  PersonPrototype(const BLWString& folder, const BLWString& name, const BLWString& fileName);
  PersonPrototype(const PersonPrototype& other);
  ~PersonPrototype() override = default;

  // The whole person prototype (the editors' copy); nothing when other is this record.
  void AssignFrom(const PersonPrototype& other);

  void WriteXML(BLXmlElement& root) const override;
  void ReadXML(const BLXmlElement& root) override;
  void WriteBinaryXML(BLBinaryXmlElement& root) const override;
  void PrototypeFromBinaryXML(const BLBinaryXmlElement& root) override;

  int32_t mVoice = -1;
  int32_t mGender = 0;  // 0 man, 1 woman, 2 kid, 3 animal
  int32_t mRole = 0;    // 1 civilian, 2 squad, 3 gangster, 4 drowning, 5 animal
  int32_t mSquadType = 0;
  float mResistances[kResistanceCount] = {};
  BLString mMaterial;
  int32_t mAnimalRole = 0;

 private:
  void SetPersonTerrainClasses();
};
