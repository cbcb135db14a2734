/*
 * Reads, checks and writes the burning and explosion values of materials and keeps the materials
 * in a registry filed by name. Loading replaces the registry's contents and makes sure a
 * "Standard" material exists; adding or removing one writes the whole file again at once. The
 * registry owns its materials and files each under a copy of its name, so a material renamed in
 * place has to be filed again. Removed materials are set aside and live as long as the registry.
 */
#include "game/objects/material.h"

#include <cfloat>
#include <cmath>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/xml.h"
#include "game/scene/scene_data_files.h"

namespace {

// Kept for the consoles of older scripts; it reports nothing.
bool CmdMeshBufferInfo(const BLString& /*args*/) { return true; }
BLConsoleCommand gCmdMeshBufferInfo("meshbufferinfo", CmdMeshBufferInfo);

// A number of the file as a float; values beyond the float range become infinite (and are
// then refused as not finite).
float ToFloat(double value) {
  if (std::isnan(value)) return NAN;
  // Converting a double outside the float range is undefined in C++, so the range is tested before
  // the cast. 1e39 becomes infinity here and ReadNumber then refuses it.
  if (value > static_cast<double>(FLT_MAX)) return INFINITY;
  if (value < -static_cast<double>(FLT_MAX)) return -INFINITY;
  return static_cast<float>(value);
}

// "%.2f", the same under every locale.
BLString FormatNumber(float value) { return BLXmlFixedText(value, 2); }

// Reads the attribute into the field when present; a value that is not finite, or (for
// `positive`) not above 0, takes `fallback` with a warning naming the material.
void ReadNumber(const BLXmlElement& element, const char* attribute, const BLString& material, bool positive,
                float fallback, float& field) {
  const char16_t* text = element.Attribute(attribute);
  // An absent attribute leaves the field alone, which lets ReadXML put a derived value there
  // beforehand.
  if (text == nullptr) return;
  const float value = ToFloat(BLXmlTextToDouble(text));
  // Zero passes for "cooling", which need only be finite, but is refused for "burntime", which
  // must be above 0.
  if (std::isfinite(value) && (!positive || value > 0.0f)) {
    field = value;
    return;
  }
  BLConsolePrintf("!Material \"%s\": %s \"%s\" is not %s; using %s", material.GetText(), attribute,
                  BLWString(text).ToNarrow().GetText(), positive ? "a number above 0" : "a finite number",
                  FormatNumber(fallback).GetText());
  field = fallback;
}

}  // namespace

// --- Material -------------------------------------------------------------------------------

bool Material::ReadXML(const BLXmlElement& element) {
  const char16_t* name = element.Attribute("name");
  // Read before the numbers, because their warnings name the material.
  mName = name != nullptr ? BLWString(name).ToNarrow() : BLString();

  ReadNumber(element, "combustion", mName, false, kDefaultCombustion, mCombustion);
  ReadNumber(element, "maxtemp", mName, true, kDefaultMaxTemp, mMaxTemp);
  ReadNumber(element, "burntime", mName, true, kDefaultBurnTime, mBurnTime);
  ReadNumber(element, "chargetime", mName, true, kDefaultChargeTime, mChargeTime);
  ReadNumber(element, "cooling", mName, false, kDefaultCooling, mCooling);
  ReadNumber(element, "heatres", mName, false, kDefaultHeatRes, mHeatRes);

  // Without their own values the explosion's strength and reach follow the fire's temperature.
  mForce = mMaxTemp * 0.05f;
  // Must follow the reading of "maxtemp". A temperature of 200 gives a force of 10 and a radius of
  // 2 when the attributes are absent; one that is present but not finite takes the fixed default,
  // not the derived value.
  ReadNumber(element, "force", mName, false, kDefaultForce, mForce);
  mForceRadius = mMaxTemp * 0.01f;
  ReadNumber(element, "forceradius", mName, false, kDefaultForceRadius, mForceRadius);

  const char16_t* explode = element.Attribute("explode");
  mExplode = explode != nullptr && BLXmlTextToInt(explode) != 0;
  return true;
}

bool Material::WriteXML(BLXmlNode& parent) const {
  auto* element = new BLXmlElement("material");
  if (element == nullptr) return false;  // the XML heap is exhausted
  element->SetAttribute("name", mName.GetText());
  const struct {
    const char* name;
    float value;
  } numbers[] = {
      {"combustion", mCombustion}, {"maxtemp", mMaxTemp}, {"burntime", mBurnTime},
      {"chargetime", mChargeTime}, {"cooling", mCooling}, {"heatres", mHeatRes},
      {"force", mForce},           {"forceradius", mForceRadius},
  };
  // Two decimals are kept, so 12.3456 comes back as 12.35. Force and radius are written out too,
  // so once saved they no longer follow the temperature.
  for (const auto& number : numbers) element->SetAttribute(number.name, FormatNumber(number.value).GetText());
  element->SetAttribute("explode", mExplode ? 1 : 0);
  parent.LinkEndChild(element);
  return true;
}

// --- MaterialRegistry -----------------------------------------------------------------------

MaterialRegistry::~MaterialRegistry() {
  Clear();
  // These are freed here and not in Clear, so a pointer to a removed material outlasts a reload.
  for (auto* node = mRemoved.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mRemoved.RemoveAll();
}

void MaterialRegistry::Clear() {
  // Pointers got from FindMaterial are dead after this, and so after LoadMaterials, which begins
  // with it.
  for (auto* node = mMaterials.First(); node != nullptr; node = mMaterials.Next(node)) delete node->mValue;
  mMaterials.Clear();
}

void MaterialRegistry::MakeStandard(Material& material) {
  // Resets every field first; force and radius, not set below, take the values of a new Material
  // and are not derived from the temperature.
  material = Material();
  material.mName = "Standard";
  material.mCombustion = 10000.0f;
  material.mMaxTemp = 200.0f;
  material.mBurnTime = 120.0f;
  material.mChargeTime = 50.0f;
  material.mCooling = 10.0f;
  material.mHeatRes = 0.0f;
  material.mExplode = false;
}

bool MaterialRegistry::LoadMaterials(const char16_t* url) {
  // Runs before the file is opened, so a failed load leaves just the "Standard" material and
  // returns false.
  Clear();
  BLXmlDocument document;
  const bool read = document.LoadFile(url);
  if (!read) {
    BLConsolePrintf("!Failed to open material definitions.");
  } else if (const BLXmlElement* root = document.FirstChildElement()) {
    for (const BLXmlElement* element = root->FirstChildElement("material"); element != nullptr;
         element = element->NextSiblingElement("material")) {
      auto* material = new Material();
      material->ReadXML(*element);
      // The first material of a name wins.
      if (mMaterials.Find(material->mName) != nullptr) {
        delete material;
        continue;
      }
      mMaterials.Insert(material->mName, material);
    }
  }
  // Every name that is not found falls back to "Standard", so it is always there.
  if (FindMaterial("Standard") == nullptr) {
    auto* standard = new Material();
    MakeStandard(*standard);
    mMaterials.Insert(standard->mName, standard);
  }
  return read;
}

bool MaterialRegistry::SaveMaterials(const char16_t* url) const {
  BLXmlDocument document;
  auto* root = new BLXmlElement("Materials");
  bool built = root != nullptr && document.LinkEndChild(root) != nullptr;
  // WriteXML stands before `&& built`, so the remaining materials are still written after one
  // fails. A single failure is enough to leave the file untouched.
  if (built) ForEach([root, &built](const Material& material) { built = material.WriteXML(*root) && built; });
  if (!built) return false;
  return SaveSceneDataFile(document, url, "material definitions");
}

Material* MaterialRegistry::AddMaterial(const char* name, const char16_t* url) {
  if (name == nullptr || FindMaterial(name) != nullptr) return nullptr;
  auto* material = new Material();
  material->mName = name;
  mMaterials.Insert(material->mName, material);
  // The material is returned whatever the save gives; a failed save shows only in the file.
  SaveMaterials(url);
  return material;
}

Material* MaterialRegistry::FindMaterial(const char* name) const {
  if (name == nullptr) return nullptr;
  Material* const* found = mMaterials.FindValue(BLString(name));
  // The fallback to "Standard" is not made here: an unknown name gives null.
  return found != nullptr ? *found : nullptr;
}

bool MaterialRegistry::RemoveMaterial(const char* name, const char16_t* url) {
  auto* node = name != nullptr ? mMaterials.Find(BLString(name)) : nullptr;
  if (node == nullptr) return false;
  // The pointer is set aside before its node goes, since others may still hold the material. Even
  // "Standard" can be removed, until the next load makes it again.
  mRemoved.AddTail(node->mValue);
  mMaterials.RemoveNode(node);
  // False can thus mean that the name was not found, or that the material was removed but the file
  // could not be saved.
  return SaveMaterials(url);
}

bool MaterialRegistry::RefileMaterial(Material* material) {
  if (material == nullptr) return false;
  decltype(mMaterials.First()) filed = nullptr;
  // Searches by pointer because the name has already changed: a material filed under "Wood" and
  // renamed "Oak" cannot be found by its new name. If "Oak" is taken, the name goes back to
  // "Wood", the key it is filed under.
  for (auto* node = mMaterials.First(); node != nullptr && filed == nullptr; node = mMaterials.Next(node))
    if (node->mValue == material) filed = node;
  if (filed == nullptr) return false;
  auto* holder = mMaterials.Find(material->mName);
  if (holder != nullptr && holder != filed) {
    // The name is taken: the material keeps its place and its old name.
    material->mName = filed->mKey;
    return false;
  }
  // Also reached when the name did not change, in which case the material is filed again under the
  // same key. The file is not saved here.
  mMaterials.RemoveNode(filed);
  mMaterials.Insert(material->mName, material);
  return true;
}
