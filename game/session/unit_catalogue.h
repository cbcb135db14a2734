// The unit catalogue: everything the player can order or field, read from one "unit.xml" per
// unit folder under "mod:Units/Equipment/", "mod:Units/Personnel/<department>/" and
// "mod:Units/Vehicles/<department>/". A vehicle or personnel unit is a set of variants; each
// variant applies to a set of campaign mission indices or freeplay keys and carries the
// prototypes, prices, capacities, texts and default crew valid there. Every query about the
// current game picks the unit's current variant anew (nothing is cached).
//
// One instance for the program (the `unitCatalogue` service), scanned at start-up and rebuilt
// after a switch of modification (Reload). Nothing changes it while a game runs, so the crew and
// equipment entries of a variant point at units of the same catalogue: all of them are destroyed
// together. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

class BLXmlDocument;
class BLXmlElement;
class EUnitCatalogue;
class EPersonnelUnit;

// Department indices, stored with every vehicle and personnel unit.
enum EUnitDepartment : int32_t {
  UNIT_DEPARTMENT_FIRE = 0,
  UNIT_DEPARTMENT_POLICE = 1,
  UNIT_DEPARTMENT_AMBULANCE = 2,
  UNIT_DEPARTMENT_TEC = 3,
};

// The text ids and picture paths of a unit or variant.
struct EUnitTexts {
  BLWString mDefaultTextId{u"ID_DEFAULT"};
  BLWString mIconPath;
  BLWString mUnitPicturePath;
  BLWString mPurposeTextId;
  BLWString mTooltipTextId;
  BLWString mDatabaseTextId;

  // Fills the paths and ids from the unit's folder ("mod:/Units/.../NAME/"), its id and the
  // suffix ("" or "_" + tag name).
  void Set(const BLWString& unitFolder, const BLWString& id, const BLWString& suffix);
};

class EEquipmentUnit {
 public:
  // Reads the root "unit" ("id", "prototype"); false without a root. A unit without "id" stays
  // empty and still reads.
  bool Read(BLXmlDocument& document, const BLWString& path);

  BLWString mId;
  EUnitTexts mTexts;
  BLWString mPrototype;
  BLWString mFolder;
};

// One default crew member of a vehicle variant.
struct EUnitCrewEntry {
  EPersonnelUnit* mUnit = nullptr;
  int32_t mDefaultCount = 0;
};

// The prototypes of one upgrade level of a personnel variant.
struct EUnitLevelPrototype {
  BLWString mPrototype;
  BLWString mAlternative;
};

class EVehicleVariant {
 public:
  static constexpr int32_t kDefaultSendMode = 3;
  explicit EVehicleVariant(const BLWString& unitId) : mUnitId(unitId) {}
  // Reads one "missions" element; a missing "value" leaves the variant without keys and with
  // its defaults. Crew and equipment resolve against the units already in the catalogue.
  bool Read(const BLXmlElement& missions, const BLWString& unitFolder, EUnitCatalogue& catalogue);
  bool HasKey(int32_t key) const;

  BLWString mUnitId;
  BLWString mPrototype;
  BLWString mAlternativePrototype;
  int32_t mPrice = 0;
  int32_t mSpace = 0;
  int32_t mLoadSpace = 0;
  int32_t mSpeed = 0;
  BLWString mTag;
  std::vector<int32_t> mKeys;
  int32_t mSendMode = kDefaultSendMode;
  bool mHidden = false;
  EUnitTexts mTexts;
  std::vector<EUnitCrewEntry> mCrew;
  std::vector<EEquipmentUnit*> mEquipment;
};

class EPersonnelVariant {
 public:
  explicit EPersonnelVariant(const BLWString& unitId) : mUnitId(unitId) {}
  bool Read(const BLXmlElement& missions, const BLWString& unitFolder, EUnitCatalogue& catalogue);
  bool HasKey(int32_t key) const;
  // The prototypes of the level, or null.
  const EUnitLevelPrototype* FindLevel(int32_t level) const;

  BLWString mUnitId;
  int32_t mPrice = 0;
  int32_t mSpace = 0;
  BLWString mTag;
  std::vector<int32_t> mKeys;
  // Personnel files have no "hidden" element.
  bool mHidden = false;
  EUnitTexts mTexts;
  BLMapTree<int32_t, EUnitLevelPrototype> mLevels;
};

// A vehicle or personnel unit: its variants (owned, file order: campaign first, then freeplay)
// and the two key maps onto them (a key maps to the first variant listing it).
template <class Variant>
class EVariantUnit {
 public:
  using VariantType = Variant;
  using KeyMap = BLMapTree<int32_t, Variant*>;

  BLWString mId;
  std::vector<std::unique_ptr<Variant>> mVariants;
  KeyMap mCampaign;
  KeyMap mFreeplay;
  int32_t mDepartment = 0;
  BLWString mFolder;
};

class EPersonnelUnit : public EVariantUnit<EPersonnelVariant> {
 public:
  bool Read(BLXmlDocument& document, const BLWString& path, EUnitCatalogue& catalogue);
};

class EVehicleUnit : public EVariantUnit<EVehicleVariant> {
 public:
  bool Read(BLXmlDocument& document, const BLWString& path, EUnitCatalogue& catalogue);
};

// What the catalogue asks of the freeplay controller while one exists. The controller installs
// its view (SetUnitCatalogueFreeplay); without one no freeplay controller exists.
class UnitCatalogueFreeplay {
 public:
  virtual ~UnitCatalogueFreeplay() = default;
  // The start kind: 0 endless, 1 challenge, 2 campaign of quests, 3 and 4 multiplayer.
  virtual int32_t GetStartKind() const = 0;
  // How many vehicles of the prototype the map's freeplay base holds; -1 when it has none.
  virtual int32_t GetBaseVehicleCount(const BLWString& prototype) const = 0;
  // The freeplay score the navigator shows.
  virtual int32_t GetScore() const { return 0; }
  // The length of a player's turn in a multiplayer match, in seconds ("TimeActivePlayerSwitchMP").
  virtual float GetDutyTime() const { return 60.0f; }
  // The session pauses (true) or resumes the game: the controller's own sounds follow.
  virtual void PauseAmbientSounds(bool pause) { (void)pause; }
  // A savegame's controller record comes next: the controller's start-up for the stored start
  // kind and the game's map (the settings are not stored, they are read again).
  virtual void PrepareLoad(int32_t startKind, const BLWString& mapName) {
    (void)startKind;
    (void)mapName;
  }
  // The factors on a unit's price when the player buys a vehicle and on that buying price when
  // it is sold again.
  virtual float GetBuyFactor() const { return 1.0f; }
  virtual float GetSellFactor() const { return 0.5f; }
  // The money credited each game day and the money it may not raise the budget above.
  virtual int32_t GetEarnings() const { return 10000; }
  virtual int32_t GetMoneyLimit() const { return 200000; }
  // The growth of a crew type's price, in percent, for every person of its kind already fielded.
  virtual float GetPriceIncrease() const { return 5.0f; }
  // How many vehicles the player may own.
  virtual int32_t GetParkingSpace() const { return 30; }
  // The player records' scoring: the points of one deed of the score kind, and the score a
  // record with `stars` stars must pass for its next star.
  virtual double GetDeedPoints(int32_t kind) const {
    (void)kind;
    return 0.0;
  }
  virtual double GetStarThreshold(int32_t stars) const {
    (void)stars;
    return 0.0;
  }
};
void SetUnitCatalogueFreeplay(UnitCatalogueFreeplay* freeplay);
UnitCatalogueFreeplay* GetUnitCatalogueFreeplay();

class EUnitCatalogue {
 public:
  // The folders the scan reads.
  static constexpr const char16_t* kEquipmentFolder = u"mod:Units/Equipment/";
  static constexpr const char16_t* kPersonnelFolder = u"mod:Units/Personnel/";
  static constexpr const char16_t* kVehicleFolder = u"mod:Units/Vehicles/";
  // Without a unit, and for a unit whose speed is 0 or less, a vehicle goes at this speed.
  static constexpr float kDefaultVehicleSpeed = 15.0f;

  // Empty; becomes the global instance while it lives.
  EUnitCatalogue();
  ~EUnitCatalogue();
  EUnitCatalogue(const EUnitCatalogue&) = delete;
  EUnitCatalogue& operator=(const EUnitCatalogue&) = delete;
  static EUnitCatalogue* Get();

  // --- Loading ---
  // "Scanning units...", then all equipment, all personnel, all vehicles (department folders in
  // the order fire department, ambulance, police, TEC).
  void ScanUnits();
  void ScanEquipment();
  void ScanPersonnel(int32_t department);
  void ScanVehicles(int32_t department);
  bool LoadEquipment(BLXmlDocument& document, const BLWString& path);
  bool LoadPersonnel(BLXmlDocument& document, const BLWString& path, int32_t department);
  bool LoadVehicle(BLXmlDocument& document, const BLWString& path, int32_t department);
  // "Deleting units...", then every unit goes.
  void DeleteUnits();
  void Reload();
  // The "unit.xml" paths below a folder ("mod:Units/Vehicles/Police/"): one per sub-folder other
  // than ".", ".." and ".svn", in the folder listing of every source mounted under the device,
  // each path once, ordered without regard to case.
  static std::vector<BLWString> ListUnitFiles(const BLWString& folder);
  // The department's folder name below the personnel and vehicle folders ("Police/"); null
  // outside 0 to 3.
  static const char16_t* GetDepartmentFolder(int32_t department);

  // --- Lookups (ids and prototype names ignore case; null or false when nothing matches) ---
  EEquipmentUnit* FindEquipment(const BLWString& id) const;
  EPersonnelUnit* FindPersonnel(const BLWString& id) const;
  EVehicleUnit* FindVehicle(const BLWString& id) const;
  // "Fire Dept" 0, "Police" 1, "Ambulance" 2, "THW" 3; -1 for any other name.
  static int32_t GetDepartmentIndex(const BLWString& name);
  std::vector<EPersonnelUnit*> GetPersonnelOfDepartment(const BLWString& name) const;
  // The variant of the key in the freeplay or campaign map, else that of key 0, else null.
  static const EVehicleVariant* GetVariantForKey(const EVehicleUnit& unit, int32_t key, bool freeplay);
  static const EPersonnelVariant* GetVariantForKey(const EPersonnelUnit& unit, int32_t key, bool freeplay);
  static const EVehicleVariant* GetCurrentVariant(const EVehicleUnit& unit);
  static const EPersonnelVariant* GetCurrentVariant(const EPersonnelUnit& unit);
  // The level-0 prototypes of the current variant; an empty pair without them.
  static const EUnitLevelPrototype& GetDefaultPrototype(const EPersonnelUnit& unit);
  static bool IsUnitAvailable(const EVehicleUnit& unit);
  static bool IsUnitAvailable(const EPersonnelUnit& unit);
  static bool HasVisibleVariant(const EVehicleUnit& unit);
  static bool HasVisibleVariant(const EPersonnelUnit& unit);
  static bool IsVisibleForKey(const EVehicleUnit& unit, int32_t key);
  static bool IsVisibleForKey(const EPersonnelUnit& unit, int32_t key);
  static bool IsListedForKey(const EVehicleUnit& unit, int32_t key);
  static bool IsListedForKey(const EPersonnelUnit& unit, int32_t key);
  static bool IsNewForMission(const EVehicleUnit& unit);
  static bool IsNewForMission(const EPersonnelUnit& unit);
  static bool IsNewForKey(const EVehicleUnit& unit, int32_t key);
  static bool IsNewForKey(const EPersonnelUnit& unit, int32_t key);
  // The first personnel unit whose current variant names the prototype at the unit's upgrade
  // level (level 0 when that level has none).
  EPersonnelUnit* FindPersonnelByPrototype(const BLWString& prototype) const;
  EVehicleUnit* FindVehicleByPrototype(const BLWString& prototype) const;
  EVehicleUnit* FindVehicleByVariantId(const BLWString& id) const;
  // The speed of the unit using the prototype divided by 0.9; kDefaultVehicleSpeed when no unit
  // uses it or its speed is 0 or less (a missing "speed" would stop the vehicle).
  float GetVehicleSpeed(const BLWString& prototype) const;
  static std::vector<BLWString> GetCrewIds(const EVehicleUnit& unit);

  const std::vector<std::unique_ptr<EEquipmentUnit>>& GetEquipment() const { return mEquipment; }
  const std::vector<std::unique_ptr<EPersonnelUnit>>& GetPersonnel() const { return mPersonnel; }
  const std::vector<std::unique_ptr<EVehicleUnit>>& GetVehicles() const { return mVehicles; }

 private:
  std::vector<std::unique_ptr<EEquipmentUnit>> mEquipment;
  std::vector<std::unique_ptr<EPersonnelUnit>> mPersonnel;
  std::vector<std::unique_ptr<EVehicleUnit>> mVehicles;
};
