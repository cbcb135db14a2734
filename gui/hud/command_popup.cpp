/*
 * Builds a menu of the commands the selected units share for a clicked screen point, shows them as
 * a column of buttons and gives the chosen one to the units. OpenAt drives the first half:
 * CollectCommands counts the offers, picks the target and fills mEntries, then ShowMenu assigns
 * the buttons. HandleEvent drives the second half through Issue and Close. Entry k of mEntries, in
 * key order, belongs to button k throughout. The pick made while collecting is used again when the
 * command is issued.
 */
#include "gui/hud/command_popup.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "engine/overlay/overlay.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/objects/unit_voice.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/unit_info_bar.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"

namespace {

EMission* TrvPopupMission() {
  Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// The object that gives commands for a selected object: a person held by a container or linked
// to another object is replaced by it (the container wins).
EGenericObject* TrvPopupHolder(EGenericObject& object) {
  if (EGenericObject* holder = CommandPanel::FindCommandHolder(object)) return holder;
  if (auto* person = dynamic_cast<EPerson*>(&object))
    if (EGenericObject* vehicle = person->GetVehicle()) return vehicle;
  // Null means that the object gives its own commands.
  return nullptr;
}

// The result is a copy, so a caller may select and deselect objects while it walks the list.
std::vector<EGenericObject*> TrvPopupSelection() {
  std::vector<EGenericObject*> list;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return list;
  for (const auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->mNext)
    if (node->mValue != nullptr) list.push_back(node->mValue);
  return list;
}

}  // namespace

CTrvPopUpMenu::CTrvPopUpMenu()
    : mDefaultCursor(u"base:gui/icons/cursor/default.dds"), mReadyCursor(u"base:gui/Icons/cursor/cursor_ready01.dds") {
  LoadLayout();
  ClearCommands();
  if (GetParent() != nullptr) UIDialog::Close();
}

CTrvPopUpMenu::~CTrvPopUpMenu() {
  ClearCommands();
  if (GetParent() != nullptr) UIDialog::Close();
  mDefaultCursor = BLWString();
  mReadyCursor = BLWString();
  UIContainer::Clear();
}

void CTrvPopUpMenu::Update() { UIDialog::Update(); }

// Only the entries and the shown flag are reset; the picked position and target stay until the
// next Pick.
void CTrvPopUpMenu::Close() {
  ClearCommands();
  if (GetParent() != nullptr) UIDialog::Close();
  mIsShown = false;
}

void CTrvPopUpMenu::Sleep() {
  UIDialog::Sleep();
  for (int i = 0; i < kMaxEntries; ++i) {
    if (mButtons[i] != nullptr) mButtons[i]->Sleep();
    if (mButtonBitmaps[i] != nullptr) mButtonBitmaps[i]->Sleep();
  }
}

// Only buttons with an entry wake: with 3 entries, button0 to button2 wake and the rest sleep.
// mEntryCount must therefore be final before this runs. The bitmaps sleep in either case.
void CTrvPopUpMenu::WakeUp() {
  UIDialog::WakeUp();
  for (int i = 0; i < kMaxEntries; ++i) {
    const bool used = i < mEntryCount;
    if (mButtons[i] != nullptr) {
      if (used)
        mButtons[i]->WakeUp();
      else
        mButtons[i]->Sleep();
    }
    if (mButtonBitmaps[i] != nullptr) mButtonBitmaps[i]->Sleep();
  }
}

// The layout is loaded once, and later calls return true at once. A button missing from the file,
// or of another type, leaves a null slot and does not fail the load, so each use of the arrays
// checks for null.
bool CTrvPopUpMenu::LoadLayout() {
  if (mLayoutLoaded) return true;
  if (!LoadFromFile(kLayoutFile)) return false;
  char name[32];
  for (int i = 0; i < kMaxEntries; ++i) {
    std::snprintf(name, sizeof(name), "button%d", i);
    mButtons[i] = dynamic_cast<UIGeneralButton*>(FindElement(name));
    std::snprintf(name, sizeof(name), "bmpButton%d", i);
    mButtonBitmaps[i] = FindElement(name);
  }
  mLayoutLoaded = true;
  return true;
}

void CTrvPopUpMenu::ClearCommands() {
  mEntries.clear();
  mEntryCount = 0;
}

void CTrvPopUpMenu::AddCommand(ECommand* command, int position) {
  if (mEntryCount >= kMaxEntries) {
    BLConsolePrintf("?TrvPopUpMenu: Could not add command %i (of max. %i)", mEntryCount, kMaxEntries - 1);
    return;
  }
  // The position is the map's key and so sets the menu order. When it is already taken, the
  // earlier command stays and the count does not rise, which keeps mEntryCount equal to
  // mEntries.size().
  if (mEntries.emplace(position, command).second) ++mEntryCount;
}

// The pick stores an id, with -1 for no object, and the object is looked up again on each call, so
// no pointer is held while the menu is open.
EGenericObject* CTrvPopUpMenu::GetPickTarget() const {
  const EScene* scene = EScene::Get();
  return scene != nullptr && mPickTarget >= 0 ? scene->FindGenericObject(mPickTarget) : nullptr;
}

const CTrvPopUpMenu::CommandStat* CTrvPopUpMenu::FindStat(const ECommand* command) const {
  const auto found = mCommandStats.find(command);
  return found != mCommandStats.end() ? &found->second : nullptr;
}

void CTrvPopUpMenu::Pick(float x, float y) {
  eng::Vec3 point{0.0f, 0.0f, 0.0f};
  EGenericObject* object = nullptr;
  int32_t child = 0;
  CommandPanelWorld& world = GetCommandPanelWorld();
  if (!world.TraceScreenPoint(x, y, point, object, child)) {
    // The outputs are reset because a failed trace may have left them partly written; the ground
    // test below then compares with height 0.
    point = eng::Vec3{0.0f, 0.0f, 0.0f};
    object = nullptr;
    child = 0;
  }
  eng::Vec3 ground;
  // Terrain more than kGroundMargin above the traced point wins, and the object is dropped with
  // it. A ground height of exactly point.z + kGroundMargin still keeps the object.
  if (world.TerrainUnderScreenPoint(x, y, ground) && ground.z > point.z + kGroundMargin) {
    point = ground;
    object = nullptr;
    child = 0;
  }
  mPickPosition = eng::Vec4{point.x, point.y, point.z, 1.0f};
  mPickTarget = object != nullptr ? object->GetId() : -1;
  mPickChild = object != nullptr ? child : 0;
  const std::vector<EGenericObject*> selection = TrvPopupSelection();
  // Clicking one unit of a group makes each unit its own target (see TargetFor). A single selected
  // unit that is clicked is passed on as an ordinary target, with the picked child.
  mTargetIsSelected = selection.size() > 1 && object != nullptr &&
                      std::find(selection.begin(), selection.end(), object) != selection.end();
}

EGenericObject* CTrvPopUpMenu::TargetFor(EGenericObject* unit, int32_t& child) const {
  if (mTargetIsSelected) {
    child = 0;
    return unit;
  }
  child = mPickChild;
  return GetPickTarget();
}

// Needs a finished Pick, since the target comes from it. A null target (bare ground) is still
// handed to the command's filter and to the mission. Without a mission, the unit and the filter
// decide alone.
bool CTrvPopUpMenu::PassesChecks(ECommand& command, EGenericObject* unit) const {
  const char* name = command.GetName().GetText();
  if (!unit->HasCommandObject(&command) || !unit->IsCommandEnabled(name)) return false;
  int32_t child = 0;
  EGenericObject* target = TargetFor(unit, child);
  if (!command.CheckTargetFiltered(unit, target, child)) return false;
  EMission* mission = TrvPopupMission();
  return mission == nullptr || mission->IsCommandAllowed(name, unit, target);
}

const std::map<int, ECommand*>& CTrvPopUpMenu::CollectCommands(float x, float y) {
  // An open menu keeps its entries, so the buttons still match them; OpenAt closes the menu first
  // to get a new list.
  if (mIsShown) return mEntries;
  // 1-3.
  ClearCommands();
  // The registry is read once. A command that is not in it by then has no stat and is skipped in
  // the count below.
  if (!mStatsBuilt) {
    for (ECommand* command : ECommandRegistry::GetAll()) mCommandStats[command] = CommandStat{};
    mStatsBuilt = true;
  }
  for (auto& [command, stat] : mCommandStats) stat = CommandStat{};
  int max = 0;
  // 4. The units that speak for the selected objects, and the commands they offer.
  EScene* scene = EScene::Get();
  for (EGenericObject* object : TrvPopupSelection()) {
    if (!object->IsInterruptible()) continue;
    EGenericObject* unit = object;
    // A held object is replaced in the selection itself, not just for this count, so the checks
    // below and Issue later work on the holder.
    if (EGenericObject* holder = TrvPopupHolder(*object); holder != nullptr && scene != nullptr) {
      scene->Deselect(object);
      if (!holder->IsSelected()) scene->Select(holder, false);
      unit = holder;
    }
    if (!unit->IsLocalPlayerUnit()) continue;
    int p = 0;
    for (const CommandEntry& entry : unit->GetCommandEntries()) {
      // Disabled and empty entries advance p too, so a position is the slot in the unit's list:
      // with A, a disabled B and C, A gets 1 and C gets 3. Counting from 1 leaves 0 free to mean
      // "not seen yet".
      ++p;
      if (!entry.mEnabled || entry.mCommand == nullptr) continue;
      auto found = mCommandStats.find(entry.mCommand);
      if (found == mCommandStats.end()) continue;
      found->second.level += 1;
      if (found->second.position == 0) found->second.position = p;
      max = std::max(max, found->second.level);
    }
  }
  // 5.
  if (max == 0) return mEntries;
  // 6.
  Pick(x, y);
  // 7-8. Commands that every offering unit may give here, in the first unit's order. The stats
  // are walked by command name so that the order of the log lines does not depend on addresses.
  std::vector<std::pair<ECommand*, CommandStat*>> ordered;
  // If three units offer A and two of them offer B, the levels are 3 and 2, max is 3 and only A
  // goes on. But max is the highest level reached, not the number of units: two units with nothing
  // in common give max 1 and let all their commands through to the checks below.
  for (auto& [command, stat] : mCommandStats)
    if (stat.level == max) ordered.emplace_back(const_cast<ECommand*>(command), &stat);
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
    return strcasecmp(a.first->GetName().GetText(), b.first->GetName().GetText()) < 0;
  });
  // Read again, because step 4 may have put holders in place of selected objects.
  const std::vector<EGenericObject*> selection = TrvPopupSelection();
  for (auto& [command, stat] : ordered) {
    bool passes = true;
    // One failing unit of the local player drops the command for the whole group; other players'
    // units have no say.
    for (EGenericObject* unit : selection) {
      if (!unit->IsLocalPlayerUnit()) continue;
      if (!PassesChecks(*command, unit)) {
        passes = false;
        break;
      }
    }
    if (!passes) continue;
    AddCommand(command, stat->position);
    if (s_debug.GetBool())
      BLConsolePrintf("%s: level %i (pos %i)", command->GetName().GetText(), stat->level, stat->position);
  }
  return mEntries;
}

void CTrvPopUpMenu::ShowMenu() {
  if (!OpenDialog(nullptr)) return;
  mIsShown = true;
  WakeUp();
  int k = 0;
  for (const auto& [position, command] : mEntries) {
    UIGeneralButton* button = k < kMaxEntries ? mButtons[k] : nullptr;
    // k advances before the skip below, so a missing button or command does not shift the later
    // entries. HandleEvent and BlinkCommand count the same way.
    ++k;
    if (button == nullptr || command == nullptr) continue;
    for (int i = 0; i < ECommand::kIconStates; ++i) {
      if (command->mIconFiles[i].IsEmpty()) {
        BLConsolePrintf("Menu grafic for command %s is missing", command->GetName().GetText());
        button->SetStateImage(BLWString(kMissingImage), i);
      } else {
        button->SetStateImage(command->mIconFiles[i], i);
        button->SetTooltip(BLWString(command->GetName().GetText()));
      }
    }
  }
  // Placement on the logical screen: one button width to the left, and up or left by what
  // would stand out of the screen.
  if (mButtons[0] != nullptr) {
    const float w = mButtons[0]->GetWidth();
    const float h = mButtons[0]->GetHeight();
    float x = 0.0f;
    float y = 0.0f;
    GetAbsolutePosition(x, y);
    x -= w;
    // Five entries of height 30 opened 100 above the lower edge end 50 below it, so y moves up by
    // 50. The clamp to 0 comes last, so a menu taller than the screen starts at the top edge.
    const float bottom = y + static_cast<float>(mEntries.size()) * h;
    if (bottom > eng::kGuiScreenHeight) y -= bottom - eng::kGuiScreenHeight;
    if (x + w > eng::kGuiScreenWidth) x -= x + w - eng::kGuiScreenWidth;
    SetPosition(std::max(0.0f, x), std::max(0.0f, y));
  }
  if (CTrvInfos* infos = TRVInterface::gInfos) infos->ClearCommandText();
}

bool CTrvPopUpMenu::OpenAt(float x, float y) {
  if (mIsShown) Close();
  CollectCommands(x, y);
  if (mEntries.empty()) return false;
  float vx = x;
  float vy = y;
  // The pick above takes window coordinates, while the dialog is placed in virtual ones. The
  // position must be set before ShowMenu, which reads it back to fit the menu on the screen.
  if (const UIManager* manager = UIManager::Get()) manager->WindowToVirtual(x, y, vx, vy);
  SetPosition(vx, vy);
  ShowMenu();
  return mIsShown;
}

// The name is compared without regard to case. True means that the command is in the menu, even if
// its button is missing from the layout; a null name ends in the log line and false.
bool CTrvPopUpMenu::BlinkCommand(const char* name, bool blinking) {
  int k = 0;
  for (const auto& [position, command] : mEntries) {
    if (k >= mEntryCount) break;
    if (command != nullptr && name != nullptr && strcasecmp(command->GetName().GetText(), name) == 0) {
      if (mButtons[k] != nullptr) mButtons[k]->SetBlinking(blinking, true);
      return true;
    }
    ++k;
  }
  BLConsolePrintf("?BlinkCommand: Command name not found");
  return false;
}

void CTrvPopUpMenu::Issue(ECommand& command) {
  const std::vector<EGenericObject*> selection = TrvPopupSelection();
  const char* name = command.GetName().GetText();
  // 1. One spoken confirmation: the first unit of the local player answers.
  for (EGenericObject* unit : selection) {
    if (!unit->IsLocalPlayerUnit()) continue;
    UnitVoice voice;
    if (GetUnitVoice(*unit, voice)) {
      ++mConfirmations;
      PlayUnitCommandResponse(*unit, BLWString(name).GetText());
    }
    // The search ends at the first local unit even when it has no voice, so no other unit answers
    // in its place.
    break;
  }
  // 2. Every qualifying unit gets the command.
  EMission* mission = TrvPopupMission();
  // The conditions are tested again for each unit, as the game may have changed since the menu
  // opened. A unit that fails is passed over and the others still get the command.
  for (EGenericObject* unit : selection) {
    if (!unit->IsLocalPlayerUnit() || !unit->IsInterruptible() || !unit->HasCommand(name)) continue;
    int32_t child = 0;
    EGenericObject* target = TargetFor(unit, child);
    if (!command.CheckTargetFiltered(unit, target, child)) continue;
    if (mission != nullptr && !mission->IsCommandAllowed(name, unit, target)) continue;
    // The mission's two hooks enclose the push and run once for each unit that gets the command,
    // not once per click.
    if (mission != nullptr) mission->OnBeforeCommand(name, unit, target);
    command.PushActionsDispatch(unit, target, child);
    if (mission != nullptr) mission->OnAfterCommand(name, unit, target);
  }
}

bool CTrvPopUpMenu::HandleEvent(const UIEvent& event) {
  int k = -1;
  for (int i = 0; i < kMaxEntries; ++i)
    if (mButtons[i] != nullptr && event.sender == mButtons[i]) k = i;
  // Events from other senders, from buttons without an entry or with other codes go to the base
  // dialog.
  if (k < 0 || k >= mEntryCount || (event.code != kUIEventStateChanged && event.code != kUIEventPressed))
    return UIDialog::HandleEvent(event);
  // Stepping k entries through the ordered map finds the command that ShowMenu put on button k.
  auto it = mEntries.begin();
  std::advance(it, k);
  ECommand* command = it->second;
  if (command == nullptr) return UIDialog::HandleEvent(event);
  if (event.code == kUIEventStateChanged) {
    CTrvInfos* infos = TRVInterface::gInfos;
    const int state = mButtons[k]->GetState();
    if (infos != nullptr && state == kUIStateHighlighted) {
      // A command's help text is the string table's entry of its name, as its tooltip.
      infos->ShowCommandText(command->GetName().GetText());
    } else if (infos != nullptr && state == kUIStateNormal) {
      infos->ClearCommandText();
    }
    return true;
  }
  // Close empties mEntries and so invalidates the iterator; the command pointer was copied out
  // before.
  Issue(*command);
  Close();
  return true;
}
