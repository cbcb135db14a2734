/*
 * Runs the full-screen menu in which a mission's budget is spent on vehicles and personnel. Waking
 * it empties the selection, SetupForMission then loads the budget, places the preset units and
 * picks a department, so it has to run after the waking. A press on a squad list row adds that
 * unit, a click on an occupied slot takes it out again, and both adjust the remaining budget and
 * refill the list. The chosen variants stand in two vectors whose index is also the slot number.
 * Send delivers them through a transport on the map or sets the mission pending, and the
 * TRVInterface functions read the vectors as orders.
 */
#include "gui/hud/transevac_menu.h"

#include <algorithm>
#include <cstring>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/utility.h"
#include "baselib/xml.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "gui/blink_text.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/squad_list.h"
#include "gui/hud/unit_info_bar.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

// The departments in the order SetupForMission looks at their lists, and the order in which it
// picks the one shown first.
constexpr const char16_t* kTransevacListOrder[CTrvTransevacMenu::kDepartments] = {u"Fire Dept", u"THW", u"Police",
                                                                                  u"Ambulance"};
constexpr const char16_t* kTransevacShowOrder[CTrvTransevacMenu::kDepartments] = {u"Fire Dept", u"Police",
                                                                                  u"Ambulance", u"THW"};
// The transport whose module delivers a squad at once.
constexpr int32_t kTransevacTransportType = 400;

// Unit identifiers and department keys are compared through this without regard to case, so "thw"
// matches "THW".
bool TransevacSameText(const BLWString& a, const BLWString& b) {
  return BLWideCompareNoCase(a.GetText(), b.GetText()) == 0;
}

// Guarantees a separator so that a file name can be appended directly: "units/car" becomes
// "units/car/", while a folder ending in either kind of slash is kept. An empty folder stays
// empty, because a lone slash would turn the file name into a path from the root.
BLWString TransevacFolder(const BLWString& folder) {
  BLWString result = folder;
  const int length = result.GetLength();
  if (length > 0 && result[length - 1] != u'/' && result[length - 1] != u'\\') result += u"/";
  return result;
}

// Only A to Z are changed; umlauts and other letters outside that range keep their case. The
// result goes into picture file names.
BLWString TransevacLower(const BLWString& text) {
  BLWString lower = text;
  for (int i = 0; i < lower.GetLength(); ++i)
    if (lower[i] >= u'A' && lower[i] <= u'Z') lower[i] = static_cast<char16_t>(lower[i] - u'A' + u'a');
  return lower;
}

// A missing attribute reads as 0, so a mission without "id" is filed under key 0 and a unit
// without "count" adds nothing.
int32_t TransevacIntAttribute(const BLXmlElement& element, const char* name) {
  const char16_t* text = element.Attribute(name);
  return text != nullptr ? BLXmlTextToInt(text) : 0;
}

// A mission's variant of a unit: the campaign table's, falling back to key 0.
const EVehicleVariant* TransevacVariant(const EVehicleUnit& unit, int32_t mission) {
  return EUnitCatalogue::GetVariantForKey(unit, mission, false);
}
const EPersonnelVariant* TransevacVariant(const EPersonnelUnit& unit, int32_t mission) {
  return EUnitCatalogue::GetVariantForKey(unit, mission, false);
}

// The prototype pair of a personnel variant at the unit's upgrade level (level 0 when that level
// has none); null when neither exists.
const EUnitLevelPrototype* TransevacLevelPrototype(const EPersonnelVariant& variant) {
  // Without campaign progress the level counts as 0, so both lookups ask for the same level and
  // callers must still expect null.
  const ECampaignProgress* progress = ECampaignProgress::Get();
  const int32_t level = progress != nullptr ? progress->GetUnitUpgradeLevel(variant.mUnitId) : 0;
  const EUnitLevelPrototype* pair = variant.FindLevel(level);
  return pair != nullptr ? pair : variant.FindLevel(0);
}

// The first type-400 transport on the map, by identifier.
EVehicleFunctionTransEvac* TransevacFindTransport() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EVehicleFunctionTransEvac* found = nullptr;
  int32_t foundId = 0;
  const ActorList& objects = scene->GetUpdateObjects();
  for (int i = 0; i < objects.GetCount(); ++i) {
    auto* vehicle = dynamic_cast<EVehicle*>(objects.Get(i));
    if (vehicle == nullptr || vehicle->GetFunctionType() != kTransevacTransportType) continue;
    auto* module = dynamic_cast<EVehicleFunctionTransEvac*>(vehicle->GetFunction());
    // Keeps the lowest identifier whatever the order of the objects: with 12, 7 and 9 the module
    // of 12 is taken, replaced by that of 7, and 9 is passed over. The identifier is compared only
    // once something has been found, so the initial 0 never takes part.
    if (module == nullptr || (found != nullptr && vehicle->GetId() >= foundId)) continue;
    found = module;
    foundId = vehicle->GetId();
  }
  return found;
}

}  // namespace

CTrvTransevacMenu::CTrvTransevacMenu() = default;
CTrvTransevacMenu::~CTrvTransevacMenu() = default;

// The count is also the index of the next free slot, since chosen units fill the slots from 0
// without gaps.
int CTrvTransevacMenu::GetVehicleCount() const { return static_cast<int>(mChosenVehicles.size()); }
int CTrvTransevacMenu::GetPersonCount() const { return static_cast<int>(mChosenPersons.size()); }

UIToggleButton* CTrvTransevacMenu::GetGroupButton(int index) const {
  return index >= 0 && index < kDepartments ? mGroups[index] : nullptr;
}
UIGeneralButton* CTrvTransevacMenu::GetVehicleSlot(int index) const {
  return index >= 0 && index < kVehicleSlots ? mVehicleSlots[index] : nullptr;
}
UIGeneralButton* CTrvTransevacMenu::GetPersonSlot(int index) const {
  return index >= 0 && index < kPersonSlots ? mPersonSlots[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Presets

bool CTrvTransevacMenu::ReadPresets(const char16_t* url, Presets& presets) {
  // Emptied before the file is opened, so a failed read leaves no presets rather than those of an
  // earlier read.
  presets.clear();
  BLXmlDocument document;
  if (!document.LoadFile(url)) {
    BLConsolePrintf("!CTrvTransevacMenu: no presets (\"%s\" cannot be read)", BLWString(url).ToNarrow().GetText());
    return false;
  }
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) {
    BLConsolePrintf("!CTrvTransevacMenu: no presets (\"%s\" has no root element)", BLWString(url).ToNarrow().GetText());
    return false;
  }
  for (const BLXmlElement* mission = root->FirstChildElement("mission"); mission != nullptr;
       mission = mission->NextSiblingElement("mission")) {
    const int32_t id = TransevacIntAttribute(*mission, "id");
    // The first occurrence of a mission wins.
    if (presets.count(id) != 0) continue;
    std::vector<TransaidEntry>& entries = presets[id];
    // Vehicles are stored ahead of persons whatever their order in the file. SetupForMission walks
    // the entries in this order, so vehicles draw on the budget first.
    for (const bool vehicles : {true, false}) {
      const char* tag = vehicles ? "vehicle" : "person";
      const int32_t limit = vehicles ? kVehicleSlots : kPersonSlots;
      for (const BLXmlElement* unit = mission->FirstChildElement(tag); unit != nullptr;
           unit = unit->NextSiblingElement(tag)) {
        TransaidEntry entry;
        entry.isVehicle = vehicles;
        if (const char16_t* unitId = unit->Attribute("id")) entry.unitId = BLWString(unitId);
        // A count from the file never drives more additions than there are slots.
        entry.count = TransevacIntAttribute(*unit, "count");
        // The value -1 is kept because ApplyPresetLocks reads it as a lock on the unit. Other
        // values are forced into 0 to the slot count, so -5 becomes 0 and a huge number becomes
        // the limit.
        if (entry.count != -1) entry.count = std::clamp(entry.count, 0, limit);
        entries.push_back(entry);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Layout and states

void CTrvTransevacMenu::Clear() {
  // Drops the pointers before the base class clears its contents, so none of them outlives its
  // element. A null mPanel is what the other methods take as "no layout loaded".
  mPanel = mInfo = nullptr;
  mSend = nullptr;
  mCurrentText = nullptr;
  mRemainingText = nullptr;
  mSquadList = nullptr;
  mBackground = nullptr;
  for (UIToggleButton*& group : mGroups) group = nullptr;
  for (UIGeneralButton*& slot : mPersonSlots) slot = nullptr;
  for (UIGeneralButton*& slot : mVehicleSlots) slot = nullptr;
  CTrvBaseWindow::Clear();
}

bool CTrvTransevacMenu::LoadLayout() {
  if (!LoadFromFile(kLayoutFile)) return false;
  PlaceAt(0.0f, 0.0f);
  TrvLayoutBinder bind(*this, "CTrvTransevacMenu");
  bind.Required("transevac_menu", mPanel);
  bind.Required("btnSend", mSend);
  bind.Required("listSquads", mSquadList);
  bind.Required("currentBudget", mCurrentText);
  bind.Required("remainingBudget", mRemainingText);
  bind.Required("info", mInfo);
  bind.Required("background", mBackground);
  if (mPanel != nullptr) {
    TrvLayoutBinder inPanel(*mPanel, "CTrvTransevacMenu");
    for (int i = 0; i < kDepartments; ++i)
      inPanel.Required(BLString::FromFormat("group%d", i).GetText(), mGroups[i]);
    for (int i = 0; i < kPersonSlots; ++i)
      inPanel.Required(BLString::FromFormat("crew%d", i).GetText(), mPersonSlots[i]);
    for (int i = 0; i < kVehicleSlots; ++i)
      inPanel.Required(BLString::FromFormat("vehicle%d", i).GetText(), mVehicleSlots[i]);
    // A missing group or slot is reported through mPanel, so the test below covers both binders.
    // Once loading succeeds, a non-null mPanel vouches for the groups and slots too, which is why
    // later code uses them without tests of their own.
    if (!inPanel.Ok()) mPanel = nullptr;
  }
  if (!bind.Ok() || mPanel == nullptr) {
    Clear();
    return false;
  }
  mSquadList->SetNotAvailableTooltip(BLWString(u"ID_TOOLTIP_SQUADNOTAVAILABLE"));
  // Gives an empty string when the define or its "image" attribute is absent, so a layout without
  // them still loads.
  auto defineImage = [this](const char* name) {
    const UIDefine* define = mPanel->FindDefine(name, true);
    const BLWString* image = define != nullptr ? define->FindAttribute("image") : nullptr;
    return image != nullptr ? *image : BLWString();
  };
  mDefaultPersonImage = defineImage("defButtonImgSlot");
  mDefaultVehicleImage = defineImage("defButtonImgSlotVehicle");
  // The result is ignored on purpose of the flow here: without a readable preset file the menu
  // still works, with no unit placed or locked in advance.
  ReadPresets(kPresetsFile, mPresets);
  return true;
}

void CTrvTransevacMenu::Update() { UINonModalDialog::Update(); }

void CTrvTransevacMenu::ShowDialog() {
  CTrvBaseWindow::ShowDialog();
  WakeUp();
}

void CTrvTransevacMenu::ResetSlot(UIGeneralButton* slot, const BLWString& image) {
  if (slot == nullptr) return;
  slot->SetTooltip(BLWString());
  // The loop needs the state constants to run without gaps from disabled to pressed. An occupied
  // slot gets its own pictures for normal, highlighted and pressed only, so the disabled state
  // keeps the default image set here.
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state) slot->SetStateImage(image, state);
}

// Besides waking the elements this starts a new selection: slots, chosen units, budgets and
// mission are all reset. Calling it on an open menu therefore throws away what was chosen.
void CTrvTransevacMenu::WakeUp() {
  CTrvBaseWindow::WakeUp();
  if (mPanel == nullptr) return;
  for (UIElement* element : {static_cast<UIElement*>(mSend), static_cast<UIElement*>(mCurrentText),
                             static_cast<UIElement*>(mRemainingText), mInfo})
    element->WakeUp();
  for (UIToggleButton* group : mGroups) group->WakeUp();
  for (UIGeneralButton* slot : mPersonSlots) {
    slot->WakeUp();
    ResetSlot(slot, mDefaultPersonImage);
  }
  for (UIGeneralButton* slot : mVehicleSlots) {
    slot->WakeUp();
    ResetSlot(slot, mDefaultVehicleImage);
  }
  mChosenPersons.clear();
  mChosenVehicles.clear();
  mCurrentBudget = mRemainingBudget = 0;
  RefreshBudgetTexts();
  // No mission is set until SetupForMission finds one in the campaign progress. Lists filled
  // before that are filled for mission -1.
  mMission = -1;
  if (UIManager* manager = UIManager::Get()) manager->DisableButtonFilter();
  mBackground->SetBitmap(BLWString(u"base:gui/black4x4.dds"), false);
}

// The chosen units, the budget and the mission are left alone, so the orders can still be read
// after the menu has gone to sleep. They last until the next WakeUp, or for the two vectors until
// ClearChosen.
void CTrvTransevacMenu::Sleep() {
  CTrvBaseWindow::Sleep();
  if (mPanel == nullptr) return;
  for (UIElement* element : {static_cast<UIElement*>(mSend), static_cast<UIElement*>(mCurrentText),
                             static_cast<UIElement*>(mRemainingText), mInfo})
    element->Sleep();
  for (UIToggleButton* group : mGroups) group->Sleep();
  for (UIGeneralButton* slot : mPersonSlots) slot->Sleep();
  for (UIGeneralButton* slot : mVehicleSlots) slot->Sleep();
}

// Has to follow every change of the budget. It also passes the remaining sum to the squad list,
// which would otherwise keep working with the old one.
void CTrvTransevacMenu::RefreshBudgetTexts() {
  if (mCurrentText != nullptr) mCurrentText->SetText(FormatGroupedNumber(mCurrentBudget, true));
  if (mRemainingText != nullptr) mRemainingText->SetText(FormatGroupedNumber(mRemainingBudget, true));
  if (mSquadList != nullptr) mSquadList->SetRemainingBudget(mRemainingBudget);
}

void CTrvTransevacMenu::ShowForMission(int32_t mission) {
  // Comes before the picture is set, because WakeUp puts the plain black bitmap into the
  // background. Mission 3 then shows "bg_m03.dds".
  WakeUp();
  // The menu covers the screen: it stands in front of the HUD's windows.
  BringToFront();
  if (mBackground != nullptr)
    mBackground->SetBitmap(UIFormatText(u"base:gui/loading/bg_m%02d.dds", {mission}), false);
}

// ---------------------------------------------------------------------------------------------
// Set-up and departments

void CTrvTransevacMenu::SetupForMission(int32_t mission) {
  // The chosen vectors are not emptied here, so presets are added behind whatever they hold;
  // WakeUp must have cleared them first.
  if (mPanel == nullptr) return;
  const ECampaignProgress* progress = ECampaignProgress::Get();
  const ECampaignMissionEntry* entry = progress != nullptr ? progress->FindMission(mission) : nullptr;
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  // For a mission the campaign does not know, the budget, the presets and mMission are left as
  // they are, but the departments below are still filled.
  if (entry != nullptr) {
    mMission = mission;
    // mCurrentBudget keeps the mission's full sum from here on; placing and removing units changes
    // only mRemainingBudget.
    mCurrentBudget = mRemainingBudget = entry->mBudget;
    RefreshBudgetTexts();
    const auto presets = mPresets.find(mission);
    if (presets != mPresets.end() && catalogue != nullptr) {
      // Entries are served in order while money and slots last. With a budget of 1000, a vehicle
      // for 800 leaves 200, so a person for 300 is skipped, yet a later one for 150 is still
      // placed.
      for (const TransaidEntry& preset : presets->second) {
        if (preset.isVehicle) {
          const EVehicleUnit* unit = catalogue->FindVehicle(preset.unitId);
          const EVehicleVariant* variant = unit != nullptr ? TransevacVariant(*unit, mission) : nullptr;
          if (variant == nullptr) continue;
          // A lock entry with count -1 never enters this loop. PlaceVehicle is used instead of
          // AddVehicle, so a preset that is too dear does not start the blinking and the list is
          // not refilled for each unit.
          for (int32_t n = 0; n < preset.count; ++n)
            if (GetVehicleCount() < kVehicleSlots && mRemainingBudget >= variant->mPrice) PlaceVehicle(*unit, *variant);
        } else {
          const EPersonnelUnit* unit = catalogue->FindPersonnel(preset.unitId);
          const EPersonnelVariant* variant = unit != nullptr ? TransevacVariant(*unit, mission) : nullptr;
          if (variant == nullptr) continue;
          for (int32_t n = 0; n < preset.count; ++n)
            if (GetPersonCount() < kPersonSlots && mRemainingBudget >= variant->mPrice) PlacePerson(*unit, *variant);
        }
      }
    }
  }
  // Every department's list is filled anew for this mission, the one shown before included.
  mDepartment = BLWString();
  // Indexed by the position in kTransevacListOrder, not by the group button. Each department has
  // to be selected once, because its item count is known only after the list has been filled for
  // it.
  bool hasItems[kDepartments] = {};
  for (int i = 0; i < kDepartments; ++i) {
    SelectDepartment(BLWString(kTransevacListOrder[i]));
    hasItems[i] = mSquadList->GetItemCount() > 0;
  }
  // The buttons follow kGroupKeys, whose order need not be that of kTransevacListOrder, so each
  // button finds its result by comparing names.
  for (int k = 0; k < kDepartments; ++k) {
    bool any = false;
    for (int i = 0; i < kDepartments; ++i)
      if (TransevacSameText(BLWString(kGroupKeys[k]), BLWString(kTransevacListOrder[i]))) any = hasItems[i];
    if (any)
      mGroups[k]->Enable();
    else
      mGroups[k]->Disable();
  }
  // Picks the first non-empty department in show order: if only THW and Ambulance have units,
  // Ambulance is shown. As Ambulance was also filled last above, SelectDepartment then returns
  // early and that list simply stays.
  for (const char16_t* key : kTransevacShowOrder) {
    for (int i = 0; i < kDepartments; ++i) {
      if (!hasItems[i] || !TransevacSameText(BLWString(key), BLWString(kTransevacListOrder[i]))) continue;
      SelectDepartment(BLWString(key));
      return;
    }
  }
  // Reached when all four lists are empty. The key is none of the four department names, so the
  // list is filled for a department outside them.
  SelectDepartment(BLWString(u"Dummy"));
}

void CTrvTransevacMenu::SelectDepartment(const BLWString& key) {
  if (mPanel == nullptr) return;
  // Done before the early return, so selecting the department already shown still puts its button
  // back to toggled and the others to untoggled.
  for (int k = 0; k < kDepartments; ++k) mGroups[k]->SetToggled(TransevacSameText(key, BLWString(kGroupKeys[k])));
  if (key == mDepartment) return;
  mDepartment = key;
  FillSquadList();
}

void CTrvTransevacMenu::FillSquadList() {
  if (mSquadList == nullptr) return;
  // The locks are set on the list itself, so they are applied again after each fill, including
  // those after a unit was added or removed.
  mSquadList->Fill(mDepartment, false, mMission);
  ApplyPresetLocks();
}

void CTrvTransevacMenu::ApplyPresetLocks() {
  const auto presets = mPresets.find(mMission);
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (presets == mPresets.end() || catalogue == nullptr || mSquadList == nullptr) return;
  for (const TransaidEntry& preset : presets->second) {
    // Only entries with count -1 lock a unit; those with a count were used up by SetupForMission.
    // The identifier passed on is that of the mission's variant, and a unit without a variant is
    // left out.
    if (preset.count != -1) continue;
    const BLWString* unitId = nullptr;
    if (preset.isVehicle) {
      const EVehicleUnit* unit = catalogue->FindVehicle(preset.unitId);
      if (const EVehicleVariant* variant = unit != nullptr ? TransevacVariant(*unit, mMission) : nullptr)
        unitId = &variant->mUnitId;
    } else {
      const EPersonnelUnit* unit = catalogue->FindPersonnel(preset.unitId);
      if (const EPersonnelVariant* variant = unit != nullptr ? TransevacVariant(*unit, mMission) : nullptr)
        unitId = &variant->mUnitId;
    }
    if (unitId != nullptr) mSquadList->SetUnitEnabled(*unitId, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Choosing units

void CTrvTransevacMenu::SetVehicleSlotImages(int slot, const EVehicleUnit* unit) {
  // A null unit brings back the default pictures and also clears the tooltip, so callers set the
  // tooltip after this call.
  UIGeneralButton* button = mVehicleSlots[slot];
  if (unit == nullptr) {
    ResetSlot(button, mDefaultVehicleImage);
    return;
  }
  const BLWString folder = TransevacFolder(unit->mFolder);
  button->SetStateImage(UIFormatText(u"%sicon_on.dds", {folder}), kUIStateNormal);
  button->SetStateImage(UIFormatText(u"%sicon_ov.dds", {folder}), kUIStateHighlighted);
  button->SetStateImage(UIFormatText(u"%sicon_cl.dds", {folder}), kUIStatePressed);
}

void CTrvTransevacMenu::SetPersonSlotImages(int slot, const EPersonnelUnit* unit) {
  // Needs mMission to be set, since the variant decides which upgrade level and thus which
  // portrait is looked up. Without a unit or variant the slot falls back to its empty look.
  UIGeneralButton* button = mPersonSlots[slot];
  const EPersonnelVariant* variant = unit != nullptr ? TransevacVariant(*unit, mMission) : nullptr;
  if (unit == nullptr || variant == nullptr) {
    ResetSlot(button, mDefaultPersonImage);
    return;
  }
  // The portrait of the prototype at the unit's upgrade level names the pictures' folder.
  const EUnitLevelPrototype* pair = TransevacLevelPrototype(*variant);
  // Stays null when there is no prototype, no info table or no portrait; the unit's own folder
  // then serves instead, as it does for a portrait with an empty folder. A unit "Medic" gives
  // "icon_medic_on.dds" in the folder found.
  const InfoPortrait* portrait = nullptr;
  if (pair != nullptr && TRVInterface::gInfos != nullptr) portrait = TRVInterface::gInfos->FindPortrait(pair->mPrototype);
  const BLWString folder =
      TransevacFolder(portrait != nullptr && !portrait->unitFolder.IsEmpty() ? portrait->unitFolder : unit->mFolder);
  const BLWString name = TransevacLower(unit->mId);
  button->SetStateImage(UIFormatText(u"%sicon_%s_on.dds", {folder, name}), kUIStateNormal);
  button->SetStateImage(UIFormatText(u"%sicon_%s_ov.dds", {folder, name}), kUIStateHighlighted);
  button->SetStateImage(UIFormatText(u"%sicon_%s_cl.dds", {folder, name}), kUIStatePressed);
}

// Checks for a free slot but not the price, so callers compare it with the remaining budget first.
// The slot number is taken before push_back, which keeps slot and vector index equal.
bool CTrvTransevacMenu::PlaceVehicle(const EVehicleUnit& unit, const EVehicleVariant& variant) {
  const int slot = GetVehicleCount();
  if (slot >= kVehicleSlots) return false;
  SetVehicleSlotImages(slot, &unit);
  mVehicleSlots[slot]->SetTooltip(variant.mTexts.mTooltipTextId);
  // The variant is stored as a copy, and its price is what RemoveVehicle later pays back.
  mChosenVehicles.push_back(variant);
  mRemainingBudget -= variant.mPrice;
  RefreshBudgetTexts();
  return true;
}

// Works like PlaceVehicle, with slots and a vector of its own; the two kinds share only the
// budget.
bool CTrvTransevacMenu::PlacePerson(const EPersonnelUnit& unit, const EPersonnelVariant& variant) {
  const int slot = GetPersonCount();
  if (slot >= kPersonSlots) return false;
  SetPersonSlotImages(slot, &unit);
  mPersonSlots[slot]->SetTooltip(variant.mTexts.mTooltipTextId);
  mChosenPersons.push_back(variant);
  mRemainingBudget -= variant.mPrice;
  RefreshBudgetTexts();
  return true;
}

bool CTrvTransevacMenu::AddVehicle(const EVehicleUnit& unit) {
  if (mPanel == nullptr) return false;
  const EVehicleVariant* variant = TransevacVariant(unit, mMission);
  if (variant == nullptr || GetVehicleCount() >= kVehicleSlots) return false;
  // A price equal to the remaining budget is accepted. When the money is short, the remaining sum
  // blinks and nothing else changes; blinking already under way is not started again.
  if (mRemainingBudget < variant->mPrice) {
    if (!mRemainingText->IsBlinking()) mRemainingText->SetBlinking(true, kBlinkSeconds);
    return false;
  }
  PlaceVehicle(unit, *variant);
  // A successful purchase ends the blinking left by an earlier refusal, then the list is refilled
  // against the smaller budget.
  mRemainingText->SetBlinking(false, 0.0f);
  FillSquadList();
  return true;
}

bool CTrvTransevacMenu::AddPerson(const EPersonnelUnit& unit) {
  if (mPanel == nullptr) return false;
  const EPersonnelVariant* variant = TransevacVariant(unit, mMission);
  if (variant == nullptr || GetPersonCount() >= kPersonSlots) return false;
  if (mRemainingBudget < variant->mPrice) {
    if (!mRemainingText->IsBlinking()) mRemainingText->SetBlinking(true, kBlinkSeconds);
    return false;
  }
  // From here the steps match AddVehicle: place, stop the blinking, refill the list.
  PlacePerson(unit, *variant);
  mRemainingText->SetBlinking(false, 0.0f);
  FillSquadList();
  return true;
}

void CTrvTransevacMenu::RemoveVehicle(int slot) {
  if (mPanel == nullptr || slot < 0 || slot >= GetVehicleCount()) return;
  mRemainingBudget += mChosenVehicles[static_cast<size_t>(slot)].mPrice;
  mChosenVehicles.erase(mChosenVehicles.begin() + slot);
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  // Later units move down one slot to close the gap, so the pictures and tooltips from the removed
  // position onward are set again. Without a catalogue they show the default picture but keep
  // their tooltip.
  for (int i = slot; i < GetVehicleCount(); ++i) {
    const EVehicleVariant& variant = mChosenVehicles[static_cast<size_t>(i)];
    SetVehicleSlotImages(i, catalogue != nullptr ? catalogue->FindVehicle(variant.mUnitId) : nullptr);
    mVehicleSlots[i]->SetTooltip(variant.mTexts.mTooltipTextId);
  }
  // The count is already one lower, so it names the slot that has just become free: after removing
  // slot 0 of three units, slots 0 and 1 are redrawn and slot 2 is reset. It stays in range
  // because at most kVehicleSlots units were chosen.
  ResetSlot(mVehicleSlots[GetVehicleCount()], mDefaultVehicleImage);
  RefreshBudgetTexts();
  FillSquadList();
}

void CTrvTransevacMenu::RemovePerson(int slot) {
  if (mPanel == nullptr || slot < 0 || slot >= GetPersonCount()) return;
  // The price must be read before the erase, which moves the next person into this index.
  mRemainingBudget += mChosenPersons[static_cast<size_t>(slot)].mPrice;
  mChosenPersons.erase(mChosenPersons.begin() + slot);
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  for (int i = slot; i < GetPersonCount(); ++i) {
    const EPersonnelVariant& variant = mChosenPersons[static_cast<size_t>(i)];
    SetPersonSlotImages(i, catalogue != nullptr ? catalogue->FindPersonnel(variant.mUnitId) : nullptr);
    mPersonSlots[i]->SetTooltip(variant.mTexts.mTooltipTextId);
  }
  ResetSlot(mPersonSlots[GetPersonCount()], mDefaultPersonImage);
  RefreshBudgetTexts();
  FillSquadList();
}

bool CTrvTransevacMenu::AddVehicleByName(const BLWString& unitId) {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  // The unit must be in the squad list as it stands, which is filled for one department at a time,
  // and the menu must be shown. True means the unit was really added, so a full row or too little
  // money gives false.
  if (!IsShown() || mSquadList == nullptr || catalogue == nullptr || !mSquadList->ContainsUnit(unitId)) return false;
  const EVehicleUnit* unit = catalogue->FindVehicle(unitId);
  return unit != nullptr && AddVehicle(*unit);
}

bool CTrvTransevacMenu::AddPersonByName(const BLWString& unitId) {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (!IsShown() || mSquadList == nullptr || catalogue == nullptr || !mSquadList->ContainsUnit(unitId)) return false;
  const EPersonnelUnit* unit = catalogue->FindPersonnel(unitId);
  return unit != nullptr && AddPerson(*unit);
}

bool CTrvTransevacMenu::RemoveVehicleByName(const BLWString& unitId) {
  if (!IsShown()) return false;
  for (int i = 0; i < GetVehicleCount(); ++i) {
    // Only the first match is taken out; further units of the same kind stay and need another
    // call.
    if (!TransevacSameText(mChosenVehicles[static_cast<size_t>(i)].mUnitId, unitId)) continue;
    RemoveVehicle(i);
    return true;
  }
  return false;
}

bool CTrvTransevacMenu::RemovePersonByName(const BLWString& unitId) {
  if (!IsShown()) return false;
  for (int i = 0; i < GetPersonCount(); ++i) {
    if (!TransevacSameText(mChosenPersons[static_cast<size_t>(i)].mUnitId, unitId)) continue;
    RemovePerson(i);
    return true;
  }
  return false;
}

// The pointer leads into the vector, so it holds only until a person is added or removed or the
// selection is cleared.
const EPersonnelVariant* CTrvTransevacMenu::GetChosenPerson(int index) const {
  return index >= 0 && index < GetPersonCount() ? &mChosenPersons[static_cast<size_t>(index)] : nullptr;
}

const EVehicleVariant* CTrvTransevacMenu::GetChosenVehicle(int index) const {
  return index >= 0 && index < GetVehicleCount() ? &mChosenVehicles[static_cast<size_t>(index)] : nullptr;
}

void CTrvTransevacMenu::ClearChosen() {
  // Empties the vectors alone. Slot pictures and budget keep their values until WakeUp resets
  // them, so this suits a menu that is about to close.
  mChosenPersons.clear();
  mChosenVehicles.clear();
}

bool CTrvTransevacMenu::IsUnitInList(const BLWString& unitId) const {
  // A unit counts as present when it is offered in the current list or already chosen, in either
  // vector. A sleeping menu answers false even though its chosen units may still be held.
  if (!IsShown()) return false;
  if (mSquadList != nullptr && mSquadList->ContainsUnit(unitId)) return true;
  for (const EVehicleVariant& variant : mChosenVehicles)
    if (TransevacSameText(variant.mUnitId, unitId)) return true;
  for (const EPersonnelVariant& variant : mChosenPersons)
    if (TransevacSameText(variant.mUnitId, unitId)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Events and sending

bool CTrvTransevacMenu::HandleEvent(const UIEvent& event) {
  if (mPanel == nullptr || event.sender == nullptr) return UIContainer::HandleEvent(event);
  // Department buttons react to the press, slots and the send button to the click.
  if (event.code == kUIEventPressed) {
    for (int k = 0; k < kDepartments; ++k) {
      if (event.sender != mGroups[k]) continue;
      SelectDepartment(BLWString(kGroupKeys[k]));
      return true;
    }
  }
  if (event.code == kUIEventClick) {
    // Only occupied slots are searched, so a click on an empty one goes on to the container. The
    // loop is left right after the removal, which changes the count and shifts the units behind
    // it.
    for (int i = 0; i < GetVehicleCount(); ++i) {
      if (event.sender != mVehicleSlots[i]) continue;
      RemoveVehicle(i);
      return true;
    }
    for (int i = 0; i < GetPersonCount(); ++i) {
      if (event.sender != mPersonSlots[i]) continue;
      RemovePerson(i);
      return true;
    }
    if (event.sender == mSend) {
      Send();
      return true;
    }
  }
  // The container gets the event before the list's selection is read below; an event it does not
  // take adds no unit.
  if (!UIContainer::HandleEvent(event)) return false;
  const UIElement* row = event.sender->GetParent();
  if (event.code == kUIEventPressed && row != nullptr && std::strcmp(row->GetTypeName(), "UITrvSquadListElement") == 0) {
    const SquadListItem* item = mSquadList->GetItem(mSquadList->GetSelected());
    const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
    if (item != nullptr && catalogue != nullptr) {
      if (item->isVehicle) {
        // The unit comes from the catalogue, not from the list item, because AddVehicle refills
        // the list and the item must not be used after that.
        if (const EVehicleUnit* unit = catalogue->FindVehicle(item->unitId)) AddVehicle(*unit);
      } else if (const EPersonnelUnit* unit = catalogue->FindPersonnel(item->unitId)) {
        AddPerson(*unit);
      }
    }
  }
  return true;
}

void CTrvTransevacMenu::Send() {
  const ECampaignProgress* progress = ECampaignProgress::Get();
  const ECampaignMissionEntry* entry = progress != nullptr ? progress->FindMission(mMission) : nullptr;
  Game* game = Game::Get();
  if (entry != nullptr && entry->mTransport) {
    // The units are loaded before ClearChosen, since the order functions below read the vectors it
    // empties.
    if (EVehicleFunctionTransEvac* transport = TransevacFindTransport()) transport->LoadOrderedUnits();
    ClearChosen();
    if (game != nullptr) game->Resume();
  } else if (game != nullptr) {
    // Here the chosen units are kept, so they can still be fetched as orders after the menu
    // sleeps. This path is also taken when the mission has no campaign entry.
    game->SetPendingMission(mMission, 1);
  }
  Sleep();
}

// ---------------------------------------------------------------------------------------------
// The transport's orders

namespace TRVInterface {

bool HasTransportOrderMenu() { return gTransEvacMenu != nullptr; }

bool GetTransportVehicleOrderFromMenu(int slot, BLWString& prototype, BLWString& alternative, int32_t& passengers,
                                      int32_t& transports, float& speed) {
  // An index past the last chosen vehicle gives false and leaves the outputs untouched, so a
  // caller can count up from 0 until it fails.
  const EVehicleVariant* variant = gTransEvacMenu != nullptr ? gTransEvacMenu->GetChosenVehicle(slot) : nullptr;
  if (variant == nullptr) return false;
  prototype = variant->mPrototype;
  alternative = variant->mAlternativePrototype;
  passengers = variant->mSpace;
  transports = variant->mLoadSpace;
  speed = static_cast<float>(variant->mSpeed);
  return true;
}

bool GetTransportPersonOrderFromMenu(int slot, BLWString& prototype, BLWString& alternative, bool& known) {
  const EPersonnelVariant* variant = gTransEvacMenu != nullptr ? gTransEvacMenu->GetChosenPerson(slot) : nullptr;
  if (variant == nullptr) return false;
  // The upgrade level is looked up when the order is read, not when the person was chosen. A
  // missing prototype gives empty names but still returns true, so success alone does not mean
  // there is a prototype.
  const EUnitLevelPrototype* pair = TransevacLevelPrototype(*variant);
  prototype = pair != nullptr ? pair->mPrototype : BLWString();
  alternative = pair != nullptr ? pair->mAlternative : BLWString();
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  known = catalogue != nullptr && catalogue->FindPersonnel(variant->mUnitId) != nullptr;
  return true;
}

void ClearTransportOrderMenu() {
  // Does nothing when no menu exists, so callers need not ask HasTransportOrderMenu first.
  if (gTransEvacMenu != nullptr) gTransEvacMenu->ClearChosen();
}

}  // namespace TRVInterface
