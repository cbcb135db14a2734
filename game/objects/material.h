// Fire materials: the constants by which a fire object heats up, ignites, burns, spends its fuel,
// cools down and, for explosive materials, how hard its owner explodes. They are data, read from
// "mod:/Specs/materials.xml" into the registry the scene owns; fire objects point at one of them
// and fall back to "Standard" for a name the registry lacks. This is the one implementation of
// the materials file: the editor's operations on it are added here.
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/maptree.h"

class BLXmlElement;
class BLXmlNode;

class Material {
 public:
  static constexpr float kDefaultCombustion = 1000.0f;
  static constexpr float kDefaultMaxTemp = 400.0f;
  static constexpr float kDefaultBurnTime = 120.0f;
  static constexpr float kDefaultChargeTime = 60.0f;
  static constexpr float kDefaultCooling = 2.0f;
  static constexpr float kDefaultHeatRes = 0.0f;
  static constexpr float kDefaultForce = 20.0f;
  static constexpr float kDefaultForceRadius = 4.0f;

  Material() = default;

  // Fills the material from one "material" element. Numbers that are missing keep their value;
  // "force" and "forceradius" default to 0.05 and 0.01 of maxtemp; "explode" is true for a
  // number other than 0. The fire model divides by maxtemp, burntime and chargetime, so a value
  // of 0 or less there, or any value that is not finite, takes the constructor's value with a
  // "!" warning naming the material. Always answers true.
  bool ReadXML(const BLXmlElement& element);
  // Appends a "material" element to the parent: "name", the eight numbers with two decimals
  // (written alike under every locale) and "explode" 0 or 1. False only when no element can be
  // allocated.
  bool WriteXML(BLXmlNode& parent) const;

  BLString mName{"Unnamed"};
  float mCombustion = kDefaultCombustion;    // heat above 0 to accumulate before igniting
  float mMaxTemp = kDefaultMaxTemp;          // temperature of the fully developed fire
  float mBurnTime = kDefaultBurnTime;        // seconds at full temperature to use up the energy
  float mChargeTime = kDefaultChargeTime;    // seconds to climb from 0 to maxtemp
  float mCooling = kDefaultCooling;          // temperature units per second lost when not burning
  float mHeatRes = kDefaultHeatRes;          // heat units per second taken off the heat received
  float mForce = kDefaultForce;              // strength of the owner's explosion
  float mForceRadius = kDefaultForceRadius;  // its radius
  bool mExplode = false;                     // the owner explodes when the fire ignites
};

// The scene's materials by name (case ignored); it owns them.
class MaterialRegistry {
 public:
  static constexpr const char16_t* kDefaultUrl = u"mod:/Specs/materials.xml";

  MaterialRegistry() = default;
  MaterialRegistry(const MaterialRegistry&) = delete;
  MaterialRegistry& operator=(const MaterialRegistry&) = delete;
  ~MaterialRegistry();

  // Empties the registry and reads the file: each "material" child of the root in order, the
  // first material of a name kept. A file that cannot be read prints "!Failed to open material
  // definitions.". Either way "Standard" is registered afterwards (with its built-in values
  // when the file has none), so no fire object is left without a material. Answers whether the
  // file was read.
  bool LoadMaterials(const char16_t* url = kDefaultUrl);
  // Writes every material in name order under the root "Materials" through a temporary file
  // that replaces the old one; false (old file kept) when the write fails.
  bool SaveMaterials(const char16_t* url = kDefaultUrl) const;
  // A new material of that name with the constructor's values, registered and the file saved;
  // null for a name that is taken (nothing changes, the file is not written).
  Material* AddMaterial(const char* name, const char16_t* url = kDefaultUrl);
  // The material of that name, or null.
  Material* FindMaterial(const char* name) const;
  // Takes the material of that name out of the registry and saves the file. The material stays
  // alive, owned here until the registry is destroyed, since fire objects may still point at it.
  // False when there is none of that name or the file could not be written.
  bool RemoveMaterial(const char* name, const char16_t* url = kDefaultUrl);
  // After a rename: files the material again under its current name. A name that another
  // material holds keeps the material under its old name, gives it that name back and answers
  // false; so does a material the registry does not hold.
  bool RefileMaterial(Material* material);
  // Destroys every material.
  void Clear();
  int GetCount() const { return mMaterials.GetCount(); }

  // Visits every material in name order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (auto* node = mMaterials.First(); node != nullptr; node = mMaterials.Next(node)) visit(*node->mValue);
  }

  // The fallback material's built-in values, used when the file defines none.
  static void MakeStandard(Material& material);

 private:
  BLMapTree<BLString, Material*> mMaterials;  // owned
  BLList<Material*> mRemoved;                 // owned: taken out, still pointed at
};
