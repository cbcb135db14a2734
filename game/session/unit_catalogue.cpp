// The unit catalogue's loading: the folder scan, the unit files' readers and deleting.
#include "game/session/unit_catalogue.h"

#include <algorithm>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/filesystem.h"
#include "baselib/xml.h"
#include "game/objects/prototype_manager.h"

namespace {

// The constructor points this at the newest catalogue; the destructor clears it only if it still
// names the one being destroyed.
EUnitCatalogue* gUnitCatalogue = nullptr;
// Borrowed from whoever installs it and null without a freeplay controller. Nothing here deletes
// it, so the installer has to reset it before its object goes.
UnitCatalogueFreeplay* gUnitCatalogueFreeplay = nullptr;

// The scan's department order: fire department, ambulance, police, TEC.
constexpr int32_t kUnitScanDepartments[] = {UNIT_DEPARTMENT_FIRE, UNIT_DEPARTMENT_AMBULANCE, UNIT_DEPARTMENT_POLICE,
                                            UNIT_DEPARTMENT_TEC};

// Prints one line made from a wide format with one or two texts ("%s" each).
void PrintUnitLine(const char16_t* format, const BLWString& first, const BLWString& second = BLWString()) {
  // A format with one "%s" simply leaves the second, empty text unused.
  const BLString line = BLWString::FromFormat(format, first.GetText(), second.GetText()).ToNarrow();
  // The finished line is printed through "%s" so that a percent sign in a path or id is not taken
  // for a format.
  BLConsolePrintf("%s", line.GetText());
}

// The unit's folder: the file's device, "/" and its directory ("mod:/Units/Vehicles/Police/STW/").
BLWString UnitFolderOf(const BLWString& path) {
  const BLWPath split(path);
  // The result ends in a slash because EUnitTexts::Set appends the picture names directly to it.
  return split.GetDevice() + u"/" + split.GetDirectory();
}

// Pre-caches the prototypes an element names in "name" and "alternative" (the answers do not
// matter).
void PrecacheUnitPrototypes(const BLXmlElement& element) {
  PrototypeManager* manager = PrototypeManager::Get();
  // Pre-caching is optional: without a manager the unit is still read in full.
  if (manager == nullptr) return;
  for (const char* attribute : {"name", "alternative"}) {
    const char16_t* name = element.Attribute(attribute);
    if (name != nullptr && *name != 0) manager->PrecacheSinglePrototype(BLWString(name));
  }
}

// The integer of an element's "value" when the element exists (0 when it has no "value").
void ReadUnitValue(const BLXmlElement& parent, const char* name, int32_t& out) {
  // A missing element leaves the caller's default alone, while an element without "value"
  // overwrites it with 0. For "sendmode" that means 3 (kDefaultSendMode) in the first case and 0
  // in the second.
  if (const BLXmlElement* element = parent.FirstChildElement(name)) {
    int value = 0;
    element->Attribute("value", &value);
    out = value;
  }
}

BLWString UnitAttribute(const BLXmlElement& element, const char* name) {
  const char16_t* text = element.Attribute(name);
  // An absent attribute and an empty one both become an empty string, so callers that must tell
  // them apart read the attribute themselves.
  return text != nullptr ? BLWString(text) : BLWString();
}

// The keys of "value", split as command-line arguments; false without "value".
bool ReadUnitKeys(const BLXmlElement& missions, std::vector<int32_t>& keys) {
  const char16_t* value = missions.Attribute("value");
  if (value == nullptr) return false;
  const BLWCmdArgs args(value);
  // A value of "1 2 5" appends the keys 1, 2 and 5. The result is true even if no argument comes
  // out of it; such a variant is read in full but enters neither key map.
  for (int i = 0; i < args.GetCount(); ++i) keys.push_back(BLXmlTextToInt(args.GetArg(i).GetText()));
  return true;
}

// The tag and the texts: "_" + the tag name when the variant has a "tag" element.
void ReadUnitTagAndTexts(const BLXmlElement& missions, const BLWString& unitFolder, const BLWString& unitId,
                         BLWString& tag, EUnitTexts& texts) {
  BLWString suffix;
  if (const BLXmlElement* element = missions.FirstChildElement("tag")) {
    tag = UnitAttribute(*element, "name");
    // The tag "X" gives the suffix "_X", and a "tag" element without a name gives "_" alone.
    // Without the element the suffix stays empty and the texts are built from the plain unit id.
    suffix = BLWString(u"_") + tag;
  }
  texts.Set(unitFolder, unitId, suffix);
}

// Every "unit" child of the list element ("personnel", "equipment") with its "id".
template <class Visit>
void ForEachUnitReference(const BLXmlElement& missions, const char* list, Visit visit) {
  // A missing list is the same as an empty one. An entry without an "id" is still visited, with an
  // empty id, and the visitor's lookup decides what becomes of it.
  const BLXmlElement* parent = missions.FirstChildElement(list);
  if (parent == nullptr) return;
  for (const BLXmlElement* entry = parent->FirstChildElement("unit"); entry != nullptr;
       entry = entry->NextSiblingElement("unit"))
    visit(*entry, UnitAttribute(*entry, "id"));
}

// Reads a personnel or vehicle file; the unit class supplies the variant and map types. Root and
// "id" are required, and false makes LoadUnitInto drop the unit. Each "missions" element becomes
// one variant owned by mVariants, while the two key maps only point at those variants.
template <class Unit>
bool ReadVariantUnit(Unit& unit, BLXmlDocument& document, const BLWString& path, const char16_t* loading,
                     EUnitCatalogue& catalogue) {
  const BLXmlElement* root = document.FirstChildElement("unit");
  if (root == nullptr) {
    PrintUnitLine(u"%s: errorneous unit definition", path);
    return false;
  }
  const BLWString folder = UnitFolderOf(path);
  // Printed before the id is checked, so the log shows the folder ahead of a complaint about its
  // id.
  PrintUnitLine(loading, folder);
  const char16_t* id = root->Attribute("id");
  if (id == nullptr) {
    PrintUnitLine(u"%s: missing unit id", path);
    return false;
  }
  // Has to be set before the groups are read, since each variant copies the id for its text ids
  // and log lines.
  unit.mId = id;
  unit.mFolder = folder;
  const auto readGroup = [&](const char* group, typename Unit::KeyMap& map) {
    const BLXmlElement* parent = root->FirstChildElement(group);
    if (parent == nullptr) return;
    for (const BLXmlElement* missions = parent->FirstChildElement("missions"); missions != nullptr;
         missions = missions->NextSiblingElement("missions")) {
      auto variant = std::make_unique<typename Unit::VariantType>(unit.mId);
      // The answer is not needed: Read returns true even for an element without keys, and that
      // variant is stored too, reachable through mVariants but not through a map.
      variant->Read(*missions, folder, catalogue);
      // The first variant listing a key keeps it. If the first lists 1 and 2 and the second 2 and
      // 3, then 1 and 2 lead to the first and only 3 to the second.
      for (const int32_t key : variant->mKeys)
        if (map.Find(key) == nullptr) map.Insert(key, variant.get());
      // Moved last, because the maps above take the raw pointer from this unique_ptr. The variant
      // itself stays at the same heap address, so those pointers survive the move and later growth
      // of the vector.
      unit.mVariants.push_back(std::move(variant));
    }
  };
  // Separate maps let the same number select one variant in the campaign and another in freeplay.
  readGroup("campaign", unit.mCampaign);
  readGroup("freeplay", unit.mFreeplay);
  return true;
}

// Builds the record outside the list and appends it only when the reader succeeds, so a rejected
// file leaves no half-read unit behind. The list holds unique_ptrs, so units keep their addresses
// as it grows; the crew and equipment pointers of vehicles depend on that.
template <class Record, class Reader>
bool LoadUnitInto(std::vector<std::unique_ptr<Record>>& list, const BLWString& path, const char16_t* failure,
                  Reader read) {
  auto unit = std::make_unique<Record>();
  if (!read(*unit)) {
    PrintUnitLine(failure, path);
    return false;
  }
  list.push_back(std::move(unit));
  return true;
}

// Loads every unit file below the folder; a file that cannot be read prints the scan's line.
template <class Load>
void ScanUnitFolder(const BLWString& folder, const char16_t* failure, Load load) {
  for (const BLWString& path : EUnitCatalogue::ListUnitFiles(folder)) {
    BLXmlDocument document;
    // ListUnitFiles does not check that a folder contains a "unit.xml", so a folder without one is
    // reported here. The scan then goes on with the next path.
    if (!document.LoadFile(path.GetText())) {
      PrintUnitLine(failure, path);
      continue;
    }
    load(document, path);
  }
}

// Searches a lower-cased copy for the needle at each position. The inner loop cannot run past the
// text, because the closing zero never equals a needle character. Both slashes must be there:
// "a/.svn/unit.xml" matches, "a.svn/unit.xml" does not.
bool UnitPathIsSvn(const BLWString& path) {
  BLWString lower = path;
  lower.MakeLower();
  const char16_t* text = lower.GetText();
  const char16_t* needle = u"/.svn/";
  for (int i = 0; text[i] != 0; ++i) {
    int j = 0;
    while (needle[j] != 0 && text[i + j] == needle[j]) ++j;
    if (needle[j] == 0) return true;
  }
  return false;
}

}  // namespace

void SetUnitCatalogueFreeplay(UnitCatalogueFreeplay* freeplay) { gUnitCatalogueFreeplay = freeplay; }

UnitCatalogueFreeplay* GetUnitCatalogueFreeplay() { return gUnitCatalogueFreeplay; }

// ---------------------------------------------------------------------------------------------
// Records

void EUnitTexts::Set(const BLWString& unitFolder, const BLWString& id, const BLWString& suffix) {
  mDefaultTextId = u"ID_DEFAULT";
  // Folder, name and suffix are joined without a file extension: "mod:/Units/Vehicles/Police/STW/"
  // with "_X" gives "mod:/Units/Vehicles/Police/STW/icon_X".
  mIconPath = BLWString::FromFormat(u"%sicon%s", unitFolder.GetText(), suffix.GetText());
  mUnitPicturePath = BLWString::FromFormat(u"%sunit%s", unitFolder.GetText(), suffix.GetText());
  // The text ids use the unit id in place of the folder: id "STW" with suffix "_X" gives
  // "ID_DATABASE_STW_X". The two below differ only in their prefix.
  mDatabaseTextId = BLWString::FromFormat(u"ID_DATABASE_%s%s", id.GetText(), suffix.GetText());
  mTooltipTextId = BLWString::FromFormat(u"ID_TOOLTIP_%s%s", id.GetText(), suffix.GetText());
  mPurposeTextId = BLWString::FromFormat(u"ID_PURPOSE_%s%s", id.GetText(), suffix.GetText());
}

bool EEquipmentUnit::Read(BLXmlDocument& document, const BLWString& path) {
  const BLXmlElement* root = document.FirstChildElement("unit");
  if (root == nullptr) {
    PrintUnitLine(u"%s: errorneous unit definition", path);
    return false;
  }
  mFolder = UnitFolderOf(path);
  PrintUnitLine(u"Loading equipment %s...", mFolder);
  const char16_t* id = root->Attribute("id");
  // Only the folder is set at this point. Returning true makes LoadUnitInto store the record
  // anyway, whereas a vehicle or personnel file without an id is rejected.
  if (id == nullptr) return true;
  mId = id;
  // Equipment has no variants and therefore no tag, so the suffix is empty.
  mTexts.Set(mFolder, mId, BLWString());
  mPrototype = UnitAttribute(*root, "prototype");
  return true;
}

// Looks at the variant's own list, so it is also true for a key that the unit's map gives to an
// earlier variant.
bool EVehicleVariant::HasKey(int32_t key) const { return std::find(mKeys.begin(), mKeys.end(), key) != mKeys.end(); }

bool EPersonnelVariant::HasKey(int32_t key) const {
  return std::find(mKeys.begin(), mKeys.end(), key) != mKeys.end();
}

const EUnitLevelPrototype* EPersonnelVariant::FindLevel(int32_t level) const { return mLevels.FindValue(level); }

bool EVehicleVariant::Read(const BLXmlElement& missions, const BLWString& unitFolder, EUnitCatalogue& catalogue) {
  // Without "value" the variant applies to no mission, so reading stops before any prototype is
  // pre-cached or any text is built.
  if (!ReadUnitKeys(missions, mKeys)) return true;
  if (const BLXmlElement* prototype = missions.FirstChildElement("prototype")) {
    mPrototype = UnitAttribute(*prototype, "name");
    mAlternativePrototype = UnitAttribute(*prototype, "alternative");
    PrecacheUnitPrototypes(*prototype);
  }
  ReadUnitValue(missions, "price", mPrice);
  ReadUnitValue(missions, "space", mSpace);
  ReadUnitValue(missions, "loadspace", mLoadSpace);
  int32_t hidden = 0;
  ReadUnitValue(missions, "hidden", hidden);
  // Read through an integer because the flag is a bool: 1 or more hides the variant, while 0, a
  // negative number or a missing element leaves it visible.
  mHidden = hidden > 0;
  ReadUnitValue(missions, "sendmode", mSendMode);
  ReadUnitValue(missions, "speed", mSpeed);
  ReadUnitTagAndTexts(missions, unitFolder, mUnitId, mTag, mTexts);
  ForEachUnitReference(missions, "personnel", [&](const BLXmlElement& entry, const BLWString& id) {
    EPersonnelUnit* unit = catalogue.FindPersonnel(id);
    // An unknown id costs only this crew entry; the variant and the rest of its crew are kept.
    if (unit == nullptr) {
      PrintUnitLine(u"%s refers to unknown personnel unit %s", mUnitId, id);
      return;
    }
    EUnitCrewEntry crew;
    crew.mUnit = unit;
    // Without the element the count stays 0, so the entry names a crew type without asking for
    // anyone by default.
    ReadUnitValue(entry, "defaultcount", crew.mDefaultCount);
    mCrew.push_back(crew);
  });
  // Equipment entries carry no count; an item listed twice is simply stored twice.
  ForEachUnitReference(missions, "equipment", [&](const BLXmlElement&, const BLWString& id) {
    if (EEquipmentUnit* unit = catalogue.FindEquipment(id))
      mEquipment.push_back(unit);
    else
      PrintUnitLine(u"%s refers to unknown equipment item %s", mUnitId, id);
  });
  return true;
}

// Personnel refer to no other units, so the catalogue goes unused. The parameter is there because
// ReadVariantUnit calls both variant types with the same arguments.
bool EPersonnelVariant::Read(const BLXmlElement& missions, const BLWString& unitFolder,
                             EUnitCatalogue& catalogue) {
  (void)catalogue;
  if (!ReadUnitKeys(missions, mKeys)) return true;
  if (const BLXmlElement* prototype = missions.FirstChildElement("prototype")) {
    PrecacheUnitPrototypes(*prototype);
    // The single "prototype" element supplies level 0. An entry for level 0 in the "prototypes"
    // list is read afterwards and replaces it.
    if (mLevels.Find(0) == nullptr)
      mLevels.Insert(0, EUnitLevelPrototype{UnitAttribute(*prototype, "name"), UnitAttribute(*prototype, "alternative")});
  }
  if (const BLXmlElement* prototypes = missions.FirstChildElement("prototypes")) {
    for (const BLXmlElement* entry = prototypes->FirstChildElement("prototype"); entry != nullptr;
         entry = entry->NextSiblingElement()) {
      // An entry without a "level" counts as level 0.
      int level = 0;
      entry->Attribute("level", &level);
      PrecacheUnitPrototypes(*entry);
      EUnitLevelPrototype pair{UnitAttribute(*entry, "name"), UnitAttribute(*entry, "alternative")};
      // The last entry for a level wins, the opposite of the key maps, where the first variant is
      // kept.
      if (EUnitLevelPrototype* stored = mLevels.FindValue(level))
        *stored = pair;
      else
        mLevels.Insert(level, pair);
    }
  }
  ReadUnitValue(missions, "price", mPrice);
  ReadUnitValue(missions, "space", mSpace);
  ReadUnitTagAndTexts(missions, unitFolder, mUnitId, mTag, mTexts);
  return true;
}

// Shares its whole logic with the vehicle reader; only the log text and the variant type from the
// base class differ.
bool EPersonnelUnit::Read(BLXmlDocument& document, const BLWString& path, EUnitCatalogue& catalogue) {
  return ReadVariantUnit(*this, document, path, u"Loading personnel %s...", catalogue);
}

bool EVehicleUnit::Read(BLXmlDocument& document, const BLWString& path, EUnitCatalogue& catalogue) {
  return ReadVariantUnit(*this, document, path, u"Loading vehicle %s...", catalogue);
}

// ---------------------------------------------------------------------------------------------
// The catalogue

EUnitCatalogue::EUnitCatalogue() { gUnitCatalogue = this; }

EUnitCatalogue::~EUnitCatalogue() {
  // Vehicles point at personnel and equipment: they go first.
  mVehicles.clear();
  mPersonnel.clear();
  mEquipment.clear();
  // If a second catalogue was created while this one lived, the global already points at the newer
  // one and must not be cleared.
  if (gUnitCatalogue == this) gUnitCatalogue = nullptr;
}

EUnitCatalogue* EUnitCatalogue::Get() { return gUnitCatalogue; }

// The names end in a slash so that the scans can append them to a base folder and use the result
// as a folder path. Null tells the scans that there is nothing to read.
const char16_t* EUnitCatalogue::GetDepartmentFolder(int32_t department) {
  switch (department) {
    case UNIT_DEPARTMENT_FIRE:
      return u"Fire Department/";
    case UNIT_DEPARTMENT_POLICE:
      return u"Police/";
    case UNIT_DEPARTMENT_AMBULANCE:
      return u"Ambulance/";
    case UNIT_DEPARTMENT_TEC:
      return u"TEC/";
    default:
      return nullptr;
  }
}

std::vector<BLWString> EUnitCatalogue::ListUnitFiles(const BLWString& folder) {
  // Ordered without regard to case; a path found in several sources is kept once.
  BLMapTree<BLWString, uint8_t> paths;
  const BLWString pattern = folder + u"*.*";
  // When nothing is found the pointer is null, the loop body never runs and the list comes out
  // empty.
  FSFind* find = BLFileSystem::FindFirst(pattern.GetText(), true);
  for (bool more = find != nullptr; more; more = BLFileSystem::FindNext(find)) {
    const BLWString& name = find->GetName();
    if (!find->IsDirectory() || name == u"." || name == u".." || name == u".svn") continue;
    const BLWString path = folder + name + u"/unit.xml";
    // The map serves as a set: the stored 1 has no meaning, only the keys count.
    if (paths.Find(path) == nullptr) paths.Insert(path, 1);
  }
  BLFileSystem::FindClose(find);
  std::vector<BLWString> out;
  // Walking the tree yields the paths in key order, so the order in which units load does not
  // depend on the order of the folder listing.
  for (auto* node = paths.First(); node != nullptr; node = paths.Next(node))
    if (!UnitPathIsSvn(node->mKey)) out.push_back(node->mKey);
  return out;
}

// The order matters: a vehicle turns its personnel and equipment ids into pointers while it is
// read, and an id not yet loaded is dropped, not tried again. Personnel of all departments come
// before the first vehicle, so a crew may come from another department. The scan only appends; a
// repeated scan needs DeleteUnits first, as in Reload.
void EUnitCatalogue::ScanUnits() {
  BLConsolePrintf("Scanning units...");
  ScanEquipment();
  for (const int32_t department : kUnitScanDepartments) ScanPersonnel(department);
  for (const int32_t department : kUnitScanDepartments) ScanVehicles(department);
}

void EUnitCatalogue::ScanEquipment() {
  BLConsolePrintf("Scanning equipment...");
  ScanUnitFolder(kEquipmentFolder, u"?ScanEquipment: %s not found or error in file",
                 [&](BLXmlDocument& document, const BLWString& path) { LoadEquipment(document, path); });
}

void EUnitCatalogue::ScanPersonnel(int32_t department) {
  BLConsolePrintf("Scanning personnel...");
  const char16_t* sub = GetDepartmentFolder(department);
  if (sub == nullptr) return;
  // Department 1 gives "mod:Units/Personnel/Police/".
  ScanUnitFolder(BLWString(kPersonnelFolder) + sub, u"?ScanPersonnel: %s not found or error in file",
                 [&](BLXmlDocument& document, const BLWString& path) { LoadPersonnel(document, path, department); });
}

void EUnitCatalogue::ScanVehicles(int32_t department) {
  BLConsolePrintf("Scanning vehicles...");
  const char16_t* sub = GetDepartmentFolder(department);
  if (sub == nullptr) return;
  ScanUnitFolder(BLWString(kVehicleFolder) + sub, u"?ScanVehicles: %s not found or error in file",
                 [&](BLXmlDocument& document, const BLWString& path) { LoadVehicle(document, path, department); });
}

bool EUnitCatalogue::LoadEquipment(BLXmlDocument& document, const BLWString& path) {
  return LoadUnitInto(mEquipment, path, u"?LoadEquipment: error loading %s",
                      [&](EEquipmentUnit& unit) { return unit.Read(document, path); });
}

bool EUnitCatalogue::LoadPersonnel(BLXmlDocument& document, const BLWString& path, int32_t department) {
  return LoadUnitInto(mPersonnel, path, u"?LoadPersonnel: error loading %s", [&](EPersonnelUnit& unit) {
    // The department comes from the folder being scanned; the unit file is not asked for it.
    unit.mDepartment = department;
    return unit.Read(document, path, *this);
  });
}

// The vehicle joins mVehicles only after Read has returned, while the units its variants point at
// are already in the other two lists.
bool EUnitCatalogue::LoadVehicle(BLXmlDocument& document, const BLWString& path, int32_t department) {
  return LoadUnitInto(mVehicles, path, u"?LoadVehicle: error loading %s", [&](EVehicleUnit& unit) {
    unit.mDepartment = department;
    return unit.Read(document, path, *this);
  });
}

// Clears in the same order as the destructor, vehicles before the units they point at. Every unit
// or variant pointer obtained earlier is dangling afterwards, so holders have to look their units
// up again.
void EUnitCatalogue::DeleteUnits() {
  BLConsolePrintf("Deleting units...");
  mVehicles.clear();
  mPersonnel.clear();
  mEquipment.clear();
}

// Emptying first keeps the scan from adding each unit a second time. The catalogue object stays
// the same, so the pointer from Get remains valid across a reload.
void EUnitCatalogue::Reload() {
  DeleteUnits();
  ScanUnits();
}
