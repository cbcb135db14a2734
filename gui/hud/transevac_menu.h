// CTrvTransevacMenu: the transport and evacuation menu. Before a campaign mission whose units
// come in by transport, or while further units are flown in, the player puts together a squad of
// up to 8 vehicles and 12 persons from the mission's budget, department by department, from a
// squad list. "mod:Specs/transaid.xml" gives per mission a preset squad and the units the list
// shows as unavailable. "btnSend" starts the mission, or has the transport on the map deliver the
// squad at once; the transport's module reads the chosen units through the scene's HUD seam.
//
// The chosen units are copies of the catalogue's variants, so a later change of the catalogue
// leaves the squad as it was chosen. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class EPersonnelUnit;
class EPersonnelVariant;
class EVehicleUnit;
class EVehicleVariant;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;
class UIToggleButton;
class UITrvBlinkText;
class UITrvSquadList;

// One line of a mission's presets: a unit and how many of it are chosen at the start (-1: the
// squad list shows the unit disabled in that mission).
struct TransaidEntry {
  bool isVehicle = false;
  BLWString unitId;
  int32_t count = 0;
};

class CTrvTransevacMenu : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/TransEvacMenu/TransEvacMenu.xml";
  static constexpr const char16_t* kPresetsFile = u"mod:Specs/transaid.xml";
  static constexpr int kVehicleSlots = 8;
  static constexpr int kPersonSlots = 12;
  static constexpr int kDepartments = 4;
  // How long the remaining budget blinks when a chosen unit does not fit it.
  static constexpr float kBlinkSeconds = 5.0f;
  // The department keys of the buttons "group0" to "group3".
  static constexpr const char16_t* kGroupKeys[kDepartments] = {u"Fire Dept", u"THW", u"Police", u"Ambulance"};
  using Presets = std::map<int32_t, std::vector<TransaidEntry>>;

  CTrvTransevacMenu();
  ~CTrvTransevacMenu() override;

  const char* GetTypeName() const override { return "CTrvTransevacMenu"; }
  // Loads the layout, binds its elements and reads the presets; false (the menu stays empty and
  // closed) when the file fails or a name is missing.
  bool LoadLayout() override;
  void Clear() override;
  // The tree's update only: the menu neither slides nor fades.
  void Update() override;
  // The base window's opening, then WakeUp.
  void ShowDialog() override;
  // Wakes the menu with empty slots, both budgets 0, no mission, the button filter off and a
  // black background.
  void WakeUp() override;
  // The menu and every button and text it wakes sleep.
  void Sleep() override;
  bool HandleEvent(const UIEvent& event) override;

  // WakeUp, then the background of the mission ("base:gui/loading/bg_m%02d.dds").
  void ShowForMission(int32_t mission);
  // The budget of the mission's campaign entry, its presets within slots and budget, the
  // department buttons enabled by whether their lists hold units, and the first department shown.
  void SetupForMission(int32_t mission);
  // The department's button is toggled; a new department fills the squad list.
  void SelectDepartment(const BLWString& key);
  // Adds the unit's variant for the mission to the next free slot; false without a variant, with
  // every slot taken or when the remaining budget does not cover it (which then blinks).
  bool AddVehicle(const EVehicleUnit& unit);
  bool AddPerson(const EPersonnelUnit& unit);
  // The voice control's operations; they act only while the menu is shown.
  bool AddVehicleByName(const BLWString& unitId);
  bool AddPersonByName(const BLWString& unitId);
  bool RemoveVehicleByName(const BLWString& unitId);
  bool RemovePersonByName(const BLWString& unitId);
  // Takes the unit of the slot out: its price goes back, later units move one slot forward.
  void RemoveVehicle(int slot);
  void RemovePerson(int slot);
  // Delivers the squad by the transport on the map (a mission with the transport flag) or asks
  // the session to start the mission; the menu sleeps.
  void Send();

  // The chosen units (null past the count), for the transport's module.
  const EPersonnelVariant* GetChosenPerson(int index) const;
  const EVehicleVariant* GetChosenVehicle(int index) const;
  void ClearChosen();
  // While shown: the squad list or the chosen units hold the unit.
  bool IsUnitInList(const BLWString& unitId) const;

  // Reads a presets file into `presets` (cleared first); false when it cannot be read or has no
  // root element. Counts are clamped to the slot limits, -1 kept as the lock.
  static bool ReadPresets(const char16_t* url, Presets& presets);
  // Reads the menu's presets again from a file (the layout's loading reads kPresetsFile).
  bool ReloadPresets(const char16_t* url) { return ReadPresets(url, mPresets); }

  int GetVehicleCount() const;
  int GetPersonCount() const;
  int32_t GetCurrentBudget() const { return mCurrentBudget; }
  int32_t GetRemainingBudget() const { return mRemainingBudget; }
  int32_t GetMission() const { return mMission; }
  const BLWString& GetDepartment() const { return mDepartment; }
  const Presets& GetPresets() const { return mPresets; }
  UITrvSquadList* GetSquadList() const { return mSquadList; }
  UITrvBlinkText* GetRemainingBudgetText() const { return mRemainingText; }
  UIStaticText* GetCurrentBudgetText() const { return mCurrentText; }
  UIGeneralButton* GetSendButton() const { return mSend; }
  UIToggleButton* GetGroupButton(int index) const;
  UIGeneralButton* GetVehicleSlot(int index) const;
  UIGeneralButton* GetPersonSlot(int index) const;
  UIStaticBitmap* GetBackground() const { return mBackground; }
  const BLWString& GetDefaultPersonImage() const { return mDefaultPersonImage; }
  const BLWString& GetDefaultVehicleImage() const { return mDefaultVehicleImage; }

 private:
  void ApplyPresetLocks();
  void RefreshBudgetTexts();
  void FillSquadList();
  bool PlaceVehicle(const EVehicleUnit& unit, const EVehicleVariant& variant);
  bool PlacePerson(const EPersonnelUnit& unit, const EPersonnelVariant& variant);
  void SetVehicleSlotImages(int slot, const EVehicleUnit* unit);
  void SetPersonSlotImages(int slot, const EPersonnelUnit* unit);
  void ResetSlot(UIGeneralButton* slot, const BLWString& image);

  UIElement* mPanel = nullptr;
  UIGeneralButton* mSend = nullptr;
  UIStaticText* mCurrentText = nullptr;
  UITrvBlinkText* mRemainingText = nullptr;
  UIElement* mInfo = nullptr;
  UITrvSquadList* mSquadList = nullptr;
  UIToggleButton* mGroups[kDepartments] = {};
  UIGeneralButton* mPersonSlots[kPersonSlots] = {};
  UIGeneralButton* mVehicleSlots[kVehicleSlots] = {};
  BLWString mDepartment;
  UIStaticBitmap* mBackground = nullptr;
  std::vector<EPersonnelVariant> mChosenPersons;
  std::vector<EVehicleVariant> mChosenVehicles;
  int32_t mCurrentBudget = 0;
  int32_t mRemainingBudget = 0;
  BLWString mDefaultPersonImage;
  BLWString mDefaultVehicleImage;
  int32_t mMission = -1;
  Presets mPresets;
};

namespace TRVInterface {
// The transport's orders from the menu's chosen units (the scene's HUD seam answers with these).
bool HasTransportOrderMenu();
bool GetTransportVehicleOrderFromMenu(int slot, BLWString& prototype, BLWString& alternative, int32_t& passengers,
                                      int32_t& transports, float& speed);
bool GetTransportPersonOrderFromMenu(int slot, BLWString& prototype, BLWString& alternative, bool& known);
void ClearTransportOrderMenu();
}  // namespace TRVInterface
