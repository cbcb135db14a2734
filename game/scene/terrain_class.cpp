/*
 * Fills a name-keyed registry of terrain classes from XML and lets holders keep their reference
 * across a reload. Load clears the map, then has each new class fill itself through ReadXml before
 * it goes in under its name. Clear raises a static generation count, and a TerrainClassRef
 * compares that count with its cached one to tell whether its pointer still holds or the name must
 * be looked up again. A bare pointer from Find is therefore good only until the next Clear.
 * ApplyStoredPath stands apart: it works on a mover and needs no registry.
 */
#include "game/scene/terrain_class.h"

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/xml.h"
#include "game/scene/scene_seams.h"

namespace {

// Element names of the columns; the column 11 has none.
constexpr const char* kColumnNames[TerrainClass::kColumnCount] = {
    "anything", "car",         "truck",   "offroad",   "track",      "boat",        "ship",
    "diver",    "airplane",    "civilian", "squad",    nullptr,      "helilanding", "animal",
    "virtualfloor", "traffic", "shootable", "seethrough", "forcestreet",
};

bool InTable(int column) { return column >= 0 && column < TerrainClass::kColumnCount; }

}  // namespace

// --- Vehicles on their stored paths ---------------------------------------------------------

void ApplyStoredPath(TerrainMover& vehicle, const SceneGameSession& session) {
  // A client's vehicles follow the host's state.
  if (session.IsMultiplayerSession() && !session.IsHostSession()) return;
  const BLWString path = vehicle.GetPathNameW();
  if (path.IsEmpty()) return;
  vehicle.SetPathByNameW(path.GetText(), 1, 0.0f);
  // The own column decides, not the prototype's: a mover whose own column is 0 gets 15 whatever
  // its prototype holds, while 5 and 6 stay.
  const int own = vehicle.GetOwnTerrainClass();
  if (own != TC_BOAT && own != TC_SHIP) vehicle.SetOwnTerrainClass(TC_TRAFFIC);
}

// --- TerrainClass ---------------------------------------------------------------------------

const char* TerrainClass::GetColumnName(int column) { return InTable(column) ? kColumnNames[column] : nullptr; }

void TerrainClass::ReadXml(const BLXmlElement& element) {
  const char16_t* name = element.Attribute("name");
  mName = name != nullptr ? BLWString(name).ToNarrow() : BLString();
  for (int column = 0; column < kColumnCount; ++column) {
    // Zeroed before the lookup, so a second read into the same object keeps no value from the
    // first.
    mValues[column] = 0.0f;
    if (kColumnNames[column] == nullptr) continue;
    // Only the first element of a column's name counts.
    const BLXmlElement* child = element.FirstChildElement(kColumnNames[column]);
    if (child == nullptr) continue;
    mValues[column] = static_cast<float>(BLXmlTextToDouble(child->Attribute("value")));
  }
  if (s_debug.GetBool()) BLConsolePrintf("Terrain loaded: %s", mName.GetText());
}

float TerrainClass::GetValue(const TerrainMover* object) const {
  if (object == nullptr) return 0.0f;
  return GetColumn(object->GetTerrainClass());
}

float TerrainClass::GetColumn(int column) const { return InTable(column) ? mValues[column] : 0.0f; }

void TerrainClass::SetColumn(int column, float value) {
  if (InTable(column)) mValues[column] = value;
}

bool TerrainClass::IsUnrestricted() const {
  for (int column = 0; column < kColumnCount; ++column) {
    if (column == TC_VIRTUALFLOOR) {
      if (!(mValues[column] > 0.0f)) return false;
    } else if (!(mValues[column] >= 1.0f)) {
      return false;
    }
  }
  return true;
}

// --- TerrainClassRegistry -------------------------------------------------------------------

TerrainClassRegistry::~TerrainClassRegistry() { Clear(); }

void TerrainClassRegistry::Clear() {
  // The map holds plain pointers, so the classes are deleted while the nodes still lead to them.
  for (auto* node = mClasses.First(); node != nullptr; node = mClasses.Next(node)) delete node->mValue;
  mClasses.Clear();
  // Raised even when the map was empty: a reference that cached null before the first Load then
  // looks its name up again, since Load calls Clear.
  ++sGeneration;
}

void TerrainClassRegistry::ReloadInstance(const char16_t* url) {
  TerrainClassRegistry* registry = Get();
  if (registry == nullptr) return;
  registry->Clear();
  registry->Load(url);
}

bool TerrainClassRegistry::Load(const char16_t* url) {
  Clear();
  BLXmlDocument document;
  if (!document.LoadFile(url)) return false;
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  for (const BLXmlElement* element = root->FirstChildElement("terrain"); element != nullptr;
       element = element->NextSiblingElement("terrain")) {
    auto* terrainClass = new TerrainClass();
    terrainClass->ReadXml(*element);
    // The first definition of a name wins.
    if (mClasses.Find(terrainClass->GetName()) != nullptr) {
      delete terrainClass;
      continue;
    }
    mClasses.Insert(terrainClass->GetName(), terrainClass);
  }
  return true;
}

TerrainClass* TerrainClassRegistry::Find(const char* name) const {
  if (name == nullptr || *name == '\0') return nullptr;
  TerrainClass* const* found = mClasses.FindValue(BLString(name));
  return found != nullptr ? *found : nullptr;
}

// --- TerrainClassRef ------------------------------------------------------------------------

void TerrainClassRef::Set(const TerrainClass* terrainClass) {
  // Keeps the name and not the pointer, so Get answers with the registered class of that name,
  // which may be another object than the one passed.
  mName = terrainClass != nullptr ? terrainClass->GetName() : BLString();
  mResolved = false;
}

void TerrainClassRef::SetName(const BLString& name) {
  mName = name;
  mResolved = false;
}

TerrainClass* TerrainClassRef::Get() const {
  const uint32_t generation = TerrainClassRegistry::GetGeneration();
  // Null is cached too, so a name the file lacks costs one lookup per generation. ReloadInstance
  // raises the count twice, say from 4 to 6; the mismatch sends the next call to the registry
  // without touching the old pointer.
  if (!mResolved || mGeneration != generation) {
    const TerrainClassRegistry* registry = TerrainClassRegistry::Get();
    mClass = registry != nullptr ? registry->Find(mName) : nullptr;
    mGeneration = generation;
    mResolved = true;
  }
  return mClass;
}
