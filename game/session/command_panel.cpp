/*
 * Turns the current selection into an ordered list of offered commands, tests each one against a
 * target, and mirrors the result onto the attached buttons. CollectCommands is the main path: it
 * counts which commands the selected units enable, keeps those they all hold, picks the target,
 * gives each command a button state and arms the best click command. RefreshButtons then reads
 * mOfferedList and mButtonStates, which share one index, so the two must be filled together before
 * it runs. A button press goes the other way: OnButtonPressed maps the button back to the list,
 * tries to issue the command and arms it if that fails. Without a view or a scene most steps do
 * nothing.
 */
#include "game/session/command_panel.h"

#include <algorithm>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/codepage.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"

namespace {

CommandPanelWorld gCommandPanelDefaultWorld;
// Null means the default world, so the getter has an object to return before anything is
// installed.
CommandPanelWorld* gCommandPanelWorld = nullptr;

// Picking rays are traced this far.
constexpr float kCommandPickLength = 100000.0f;
// Group 100 holds the equipment commands, never used on a target.
constexpr int32_t kCommandPanelEquipmentGroup = 100;

EMission* CommandPanelMission() { return GetSceneGameSession().GetMission(); }

bool CommandPanelSameName(const char* a, const char* b) { return BLAnsiCompareNoCase(a, b) == 0; }

// An object without a holder is its own source, so callers get a usable reference in both cases.
EGenericObject& CommandSourceOf(EGenericObject& object) {
  EGenericObject* holder = CommandPanel::FindCommandHolder(object);
  return holder != nullptr ? *holder : object;
}

}  // namespace

// The caller passes object as null: the return value reads it even when no entity was hit. The
// point comes from the world trace alone; the entity trace adds the object and its child.
bool CommandPanelWorld::TraceScreenPoint(float x, float y, eng::Vec3& point, EGenericObject*& object,
                                         int32_t& childId) {
  eng::Vec3 origin;
  eng::Vec3 direction;
  // Without a ray the outputs stay as the caller set them.
  if (!GetSceneApplication().GetPickRay(x, y, origin, direction)) return false;
  const eng::Vec3 end = origin + direction * kCommandPickLength;
  SceneWorld& world = GetSceneWorld();
  const bool hitWorld = world.TraceLine(origin, end, point);
  SceneWorld::EntityHit hit;
  EScene* scene = EScene::Get();
  if (scene != nullptr && world.TraceEntity(origin, end, -1, hit) && hit.entity != nullptr) {
    object = scene->FindObjectByEntity(hit.entity);
    // An entity that belongs to no scene object may ride on one that does, so its carrier is tried
    // next. The child is still asked for the entity that was hit, not for the carrier.
    if (object == nullptr && hit.carrier != nullptr) object = scene->FindObjectByEntity(hit.carrier);
    if (object != nullptr) childId = object->GetChildIdOfEntity(hit.entity);
  }
  return hitWorld || object != nullptr;
}

bool CommandPanelWorld::TerrainUnderScreenPoint(float x, float y, eng::Vec3& point) {
  return GetSceneWorld().TraceScreenToGround(x, y, point);
}

// The pointer is kept but not owned. Whoever installs a world sets null before destroying it.
void SetCommandPanelWorld(CommandPanelWorld* world) { gCommandPanelWorld = world; }

CommandPanelWorld& GetCommandPanelWorld() {
  return gCommandPanelWorld != nullptr ? *gCommandPanelWorld : gCommandPanelDefaultWorld;
}

// ---------------------------------------------------------------------------------------------
// Sources and the selection's check
// ---------------------------------------------------------------------------------------------

EGenericObject* CommandPanel::FindCommandHolder(EGenericObject& object) {
  auto* person = dynamic_cast<EPerson*>(&object);
  EScene* scene = EScene::Get();
  if (person == nullptr || scene == nullptr) return nullptr;
  // The container is tried first. If its identifier finds no object, the code goes on to the
  // linked person instead of giving up.
  if (person->mContainerID != -1) {
    if (EGenericObject* container = scene->FindGenericObject(person->mContainerID)) return container;
  }
  if (person->IsLinked() && person->mLinkedPersonId >= 0) return scene->FindGenericObject(person->mLinkedPersonId);
  return nullptr;
}

// The source is written on every path, also for a null object, where it becomes null and the
// answer is false. The answer is about the source: for a person in a vehicle it tells whether the
// vehicle is the player's unit.
bool CommandPanel::ResolveCommandSource(EGenericObject* object, EGenericObject*& source,
                                        std::vector<std::pair<int32_t, int32_t>>* swaps) {
  source = object;
  if (object == nullptr) return false;
  if (EGenericObject* holder = FindCommandHolder(*object)) {
    source = holder;
    const std::pair<int32_t, int32_t> swap{object->GetId(), holder->GetId()};
    // With a list the swap only gets noted, because selecting and deselecting change the very
    // selection a caller may be walking. Pass null only when no such walk is running.
    if (swaps != nullptr) {
      swaps->push_back(swap);
    } else {
      ApplySourceSwaps({swap});
    }
  }
  return source->IsLocalPlayerUnit();
}

// Both sides are looked up again by identifier, so an object that is gone is skipped. Two persons
// in one vehicle give the pairs (5, 9) and (6, 9): the first deselects 5 and selects 9, the second
// deselects 6 and finds 9 already selected.
void CommandPanel::ApplySourceSwaps(const std::vector<std::pair<int32_t, int32_t>>& swaps) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (const auto& [personId, holderId] : swaps) {
    if (EGenericObject* person = scene->FindGenericObject(personId)) scene->Deselect(person);
    if (EGenericObject* holder = scene->FindGenericObject(holderId); holder != nullptr && !holder->IsSelected())
      scene->Select(holder, false);
  }
}

// One failing unit of the player is enough for false; units of others are skipped. For each unit
// the cheap state checks come first, then the mission's veto, the caller check and last the target
// check. Without a scene there is no unit to object, so the answer is true.
bool CommandPanel::CanSelectionExecute(ECommand* command, EGenericObject* target, int32_t childId, bool useDispatch) {
  if (command == nullptr) return false;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  const EScene::Selection& selection = scene->GetSelection();
  // When the target is one of several selected units, each unit is tested on itself with child 0
  // instead of on that one target.
  bool targetInSelection = false;
  if (target != nullptr && selection.GetCount() > 1) {
    for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext())
      if (node->mValue == target) targetInSelection = true;
  }
  EMission* mission = CommandPanelMission();
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) {
    EGenericObject* unit = node->mValue;
    if (targetInSelection && (target->GetKind() & kGameObjectKinds) != 0 && !target->IsLocalPlayerUnit()) return false;
    if (!unit->IsLocalPlayerUnit()) continue;
    if (!unit->IsInterruptible() || !unit->IsCommandEnabled(command->GetName().GetText())) return false;
    EGenericObject* unitTarget = targetInSelection ? unit : target;
    const int32_t unitChild = targetInSelection ? 0 : childId;
    if (mission != nullptr && !mission->IsCommandAllowed(command->GetName().GetText(), unit, unitTarget)) return false;
    if (!command->CheckCallerDispatch(unit)) return false;
    bool passes = false;
    // The mission may settle the answer for an open house, but only when useDispatch is set. A
    // true return means passes already holds its verdict; otherwise the normal target check
    // decides.
    if (useDispatch && mission != nullptr && unitTarget != nullptr && unitTarget->GetKind() == AK_OPEN_HOUSE &&
        mission->OverrideCommandCheck(passes, unitTarget)) {
      // The mission decided for the house.
    } else {
      passes = command->CheckTargetFiltered(unit, unitTarget, unitChild);
    }
    if (!passes) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Collection
// ---------------------------------------------------------------------------------------------

CommandPanel::Record& CommandPanel::RecordOf(ECommand* command) {
  // A command seen for the first time gets its record here. Map nodes do not move, so the
  // reference stays valid while other records are added.
  Record& record = mCommandTable[command->GetId()];
  record.command = command;
  return record;
}

void CommandPanel::BuildTable() {
  // The registry is read once. A command registered later still gets a record when a unit's table
  // names it.
  if (mTableBuilt) return;
  mTableBuilt = true;
  for (ECommand* command : ECommandRegistry::GetAll()) RecordOf(command);
}

// The lookup runs at each call, so a target that has left the scene reads as null instead of a
// stale pointer.
EGenericObject* CommandPanel::GetTargetObject() const {
  EScene* scene = EScene::Get();
  return scene != nullptr && mTargetObjectId >= 0 ? scene->FindGenericObject(mTargetObjectId) : nullptr;
}

void CommandPanel::Pick(float x, float y) {
  eng::Vec3 point{0.0f, 0.0f, 0.0f};
  EGenericObject* object = nullptr;
  int32_t childId = 0;
  CommandPanelWorld& world = GetCommandPanelWorld();
  // A failed trace may have left partial results, so all three are set back before the ground
  // test.
  if (!world.TraceScreenPoint(x, y, point, object, childId)) {
    point = eng::Vec3{0.0f, 0.0f, 0.0f};
    object = nullptr;
    childId = 0;
  }
  eng::Vec3 terrain;
  // The ground wins only over a hit more than 50 below it. With ground at z 120, a hit at 60 is
  // replaced (70 > 60), while hits at 70 and 80 stay. A replaced hit also loses its object, so the
  // click counts as one on the ground.
  if (world.TerrainUnderScreenPoint(x, y, terrain) && terrain.z - kTerrainMargin > point.z) {
    point = terrain;
    object = nullptr;
    childId = 0;
  }
  mTargetObjectId = object != nullptr ? object->GetId() : -1;
  mTargetChildId = object != nullptr ? childId : 0;
  SetTargetPosition(eng::Vec4{point.x, point.y, point.z, 1.0f});
}

void CommandPanel::SetTargetPosition(const eng::Vec4& position) { SetCursorPosition(position); }

eng::Vec4 CommandPanel::GetTargetPosition() const { return GetCursorPosition(); }

// With equipment commands listed, button 0 is left out: list index 2 is button 3. OnButtonPressed
// and the row layout in RefreshButtons undo the same shift, so all three must change together.
int CommandPanel::ButtonOf(int listIndex) const { return mEquipmentCommands.empty() ? listIndex : listIndex + 1; }

// Rebuilds everything from the selection, so the result does not build on the previous call's
// lists. The returned reference is to a member list, which the next call or Reset empties. Besides
// collecting, it may change the selection, the command cursor and the armed command.
const std::vector<ECommand*>& CommandPanel::CollectCommands(float x, float y, float wantTargetList,
                                                            bool targetIsSelection) {
  // 1. Empty lists.
  mOfferedCommands.clear();
  mOfferedList.clear();
  mTargetCommands.clear();
  mEquipmentCommands.clear();
  mCommandCount = 0;
  mTargetObjectId = -1;
  mTargetChildId = 0;
  // Asleep, the caller gets an empty list whatever it asked for, and the buttons and the armed
  // command stay untouched.
  if (mAsleep) return mOfferedList;

  // 2. The records, built once, reset each time.
  BuildTable();
  for (auto& [id, record] : mCommandTable) {
    record.level = 0;
    record.position = 0;
  }

  // 3. A changed selection rebuilds the buttons.
  EScene* scene = EScene::Get();
  static const EScene::Selection kNoSelection;
  const EScene::Selection* selection = scene != nullptr ? &scene->GetSelection() : &kNoSelection;
  // Size is compared first, which keeps the index into the cache in range in the loop below. The
  // comparison is by order too, so the same units in another order count as a change.
  bool changed = static_cast<size_t>(selection->GetCount()) != mSelectionCache.size();
  size_t at = 0;
  for (auto* node = selection->GetHead(); node != nullptr && !changed; node = node->GetNext(), ++at)
    changed = mSelectionCache[at] != node->mValue->GetId();
  if (changed) {
    mSelectionCache.clear();
    for (auto* node = selection->GetHead(); node != nullptr; node = node->GetNext())
      mSelectionCache.push_back(node->mValue->GetId());
    // The offered list is still empty here, so this hides all states and puts the buttons to
    // sleep; the later refresh wakes those that are needed.
    RefreshButtons(true);
  }

  // 4. Levels: how many units enable each command, and the first place it takes. Persons held
  // by a vehicle, a house or a carrier are swapped for their holders once the walk is done.
  int32_t maxLevel = 0;
  int32_t positionCounter = 0;
  mSwaps.clear();
  for (auto* node = selection->GetHead(); node != nullptr; node = node->GetNext()) {
    EGenericObject* object = node->mValue;
    // A unit that cannot be interrupted adds nothing to the levels, but it still joins mUnits
    // below and so has a say in the group and held-by-all checks.
    if (!object->IsInterruptible()) continue;
    EGenericObject* source = nullptr;
    if (!ResolveCommandSource(object, source, &mSwaps) || !object->IsLocalPlayerUnit()) continue;
    int32_t index = 0;
    for (auto* group = source->mCommands.First(); group != nullptr; group = source->mCommands.Next(group)) {
      for (const CommandEntry& entry : group->mValue) {
        if (entry.mEnabled && entry.mCommand != nullptr) {
          Record& record = RecordOf(entry.mCommand);
          // With three units, a command enabled in all of them reaches level 3 and one enabled in
          // two reaches level 2. Step 10 keeps only the highest level, here 3.
          ++record.level;
          // Zero stands for no place yet, so the first index above zero that is met sticks.
          if (record.position == 0) record.position = index;
          maxLevel = std::max(maxLevel, record.level);
        }
        // Disabled entries count as well, so a command's place does not shift when its neighbours
        // are switched on or off.
        ++index;
      }
    }
    // This leaves the entry count of the last unit walked. With 6 entries (places 0 to 5), the
    // first group representative without a place gets 6.
    positionCounter = index;
  }
  // The swaps must come before mUnits is filled, so that the later steps see the holders and not
  // the persons inside them.
  if (!mSwaps.empty()) ApplySourceSwaps(mSwaps);

  mUnits.clear();
  for (auto* node = selection->GetHead(); node != nullptr; node = node->GetNext())
    if (node->mValue->IsLocalPlayerUnit()) mUnits.push_back(node->mValue);

  // 5. Group representatives of the first unit's source.
  if (!mUnits.empty()) {
    EGenericObject& source = CommandSourceOf(*mUnits.front());
    for (auto* group = source.mCommands.First(); group != nullptr; group = source.mCommands.Next(group)) {
      ECommand* representative = nullptr;
      for (const CommandEntry& entry : group->mValue) {
        if (!entry.mEnabled || entry.mCommand == nullptr) continue;
        // The first enabled command of the group that passes the group check for every unit
        // represents it.
        const bool visible = std::all_of(mUnits.begin(), mUnits.end(), [&entry](EGenericObject* unit) {
          return entry.mCommand->CheckGroupVisibilityDispatch(unit);
        });
        if (visible) {
          representative = entry.mCommand;
          break;
        }
      }
      // If none passes, the group's leader stands in, even when its entry is disabled.
      if (representative == nullptr) {
        for (const CommandEntry& entry : group->mValue) {
          if (entry.mCommand != nullptr && entry.mCommand->mGroupLeader) {
            representative = entry.mCommand;
            break;
          }
        }
      }
      if (representative == nullptr) continue;
      Record& record = RecordOf(representative);
      // Raising the representative to the highest level gets it through the level test of step 10.
      // The held-by-all test there still applies.
      record.level = maxLevel;
      if (record.position == 0) record.position = positionCounter;
      ++positionCounter;
    }
  }

  // With no enabled command at all, best stays null and the armed command is dropped further down.
  ECommand* best = nullptr;
  if (maxLevel > 0) {
    // 7. The target under the screen point.
    if (x != -1.0f || y != -1.0f) {
      Pick(x, y);
    } else {
      // Without a cursor position the clicked point goes back to the origin, so that no older
      // click is read by mistake.
      SetTargetPosition(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    }
    // 8. Or the first selected object.
    if (targetIsSelection) {
      // This replaces only the picked object and child. The point found by the pick stays.
      mTargetObjectId = selection->GetHead() != nullptr ? selection->GetHead()->mValue->GetId() : -1;
      mTargetChildId = 0;
    }
    EGenericObject* target = GetTargetObject();

    // 9. The target among the selected units.
    mTargetIsSelectedUnit = target != nullptr && selection->GetCount() > 1 &&
                            std::find(mUnits.begin(), mUnits.end(), target) != mUnits.end();
    // True when the selection would act on itself: the target is one of several selected units, or
    // it is the only selected object. The last operand keeps a null target from counting.
    const bool selfTarget =
        mTargetIsSelectedUnit || (selection->GetCount() == 1 && selection->GetHead()->mValue == target && target);

    // 10. The offered list: the commands at the highest level that every unit holds.
    for (auto& [id, record] : mCommandTable) {
      if (record.level != maxLevel || record.command == nullptr) continue;
      ECommand* command = record.command;
      const bool heldByAll = std::all_of(mUnits.begin(), mUnits.end(),
                                         [command](EGenericObject* unit) { return unit->HasCommandObject(command); });
      if (!heldByAll) continue;
      // The multimap sorts by place. The table is walked by ascending identifier, so commands with
      // equal places come out in identifier order.
      mOfferedCommands.emplace(record.position, command);
      ++mCommandCount;
    }
    for (const auto& [position, command] : mOfferedCommands) mOfferedList.push_back(command);

    // 11. Evaluation against the target.
    EMission* mission = CommandPanelMission();
    int32_t bestPriority = 0;
    for (size_t i = 0; i < mOfferedList.size(); ++i) {
      ECommand* command = mOfferedList[i];
      const char* name = command->GetName().GetText();
      const int32_t priority = command->GetCursorPriority();
      // someUnit means that at least one unit may give the command at all; onTarget means that one
      // may give it on this target. The first without the second leaves a button usable but not
      // marked for the target.
      bool someUnit = false;
      bool onTarget = false;
      int32_t armPriority = priority;
      // A button command shows only while every selected unit passes its group check: all of
      // them are asked, also those after the first unit found ready for the target.
      const bool groupVisible =
          priority >= 0 || std::all_of(mUnits.begin(), mUnits.end(), [command](EGenericObject* unit) {
            return command->CheckGroupVisibilityDispatch(unit);
          });
      // The first unit that passes all checks ends the loop, so its priority is the one used for
      // arming.
      for (EGenericObject* unit : mUnits) {
        const bool unitIsTarget = mTargetIsSelectedUnit || targetIsSelection;
        EGenericObject* unitTarget = unitIsTarget ? unit : target;
        const int32_t unitChild = unitIsTarget ? 0 : mTargetChildId;
        if (!command->CheckCallerDispatch(unit)) continue;
        if (mission != nullptr && !mission->IsCommandOffered(name, unit)) continue;
        someUnit = true;
        // A command that needs a picked target cannot be judged while the selection itself is the
        // target. Its target checks are skipped and it later gets the normal state, not the target
        // state.
        if (!(selfTarget && command->mNeedsPickedTarget)) {
          if (!command->CheckTargetFiltered(unit, unitTarget, unitChild)) continue;
          if (mission != nullptr && !mission->IsCommandAllowed(name, unit, unitTarget)) continue;
        }
        // Equipment and panel-only commands stop here, so they are neither listed as target
        // commands nor armed by the cursor.
        if (command->mGroup == kCommandPanelEquipmentGroup || command->IsPanelOnly()) continue;
        onTarget = true;
        if (priority >= 0) armPriority = command->GetCursorPriorityOn(unit, unitTarget);
        break;
      }
      CommandButtonState state = CBS_NORMAL;
      if (!someUnit) {
        state = CBS_DISABLED;
      } else if (onTarget) {
        state = selfTarget && command->mNeedsPickedTarget ? CBS_NORMAL : CBS_TARGET;
        mTargetCommands.push_back(command);
      }
      // A priority of 0 or more marks a command given by a click in the world, which has no button
      // of its own. Only commands with a negative priority can show, and only while the group
      // check holds.
      if (priority >= 0 || !groupVisible) state = CBS_HIDDEN;
      // A command past the last button has no state.
      if (i < static_cast<size_t>(kButtons)) mButtonStates[i] = state;
      // The comparison is strict, so on a tie the earlier command stays. With priorities 3, 7 and
      // 7 the second command is armed.
      if (someUnit && onTarget && priority >= 0 && (best == nullptr || armPriority > bestPriority)) {
        best = command;
        bestPriority = armPriority;
      }
      // The evaluation's trace while "s_debug" is on.
      if (s_debug.GetBool()) BLConsolePrintf("%s: level %i (pos %i)", name, maxLevel, static_cast<int>(i) + 1);
    }
  }

  // 12. The best click command is armed.
  SetBlinkCommand(best);
  // SetBlinkCommand returns early when the armed command is unchanged, so this call is what brings
  // the new states to the buttons in that case.
  RefreshButtons(false);

  // 13. Blinking.
  if (mButtons != nullptr) {
    // The setters for blinking only store an index; the view learns of it here. Everything is
    // switched off first, or the button that blinked before would go on.
    for (int i = 0; i < kButtons; ++i) mButtons->SetBlinking(CommandPanelButtons::kCommand, i, false);
    for (int i = 0; i < kEquipmentButtons; ++i) mButtons->SetBlinking(CommandPanelButtons::kEquipment, i, false);
    if (mBlinkingButton >= 0 && mButtons->Exists(CommandPanelButtons::kCommand, mBlinkingButton))
      mButtons->SetBlinking(CommandPanelButtons::kCommand, mBlinkingButton, true);
    if (mBlinkingEquipmentButton >= 0 && mButtons->Exists(CommandPanelButtons::kEquipment, mBlinkingEquipmentButton))
      mButtons->SetBlinking(CommandPanelButtons::kEquipment, mBlinkingEquipmentButton, true);
  }

  // 14.
  return wantTargetList != 0.0f ? mTargetCommands : mOfferedList;
}

// ---------------------------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------------------------

void CommandPanel::AttachButtons(CommandPanelButtons* buttons) {
  mButtons = buttons;
  mEquipmentMode = false;
  if (mButtons == nullptr) return;
  for (int i = 0; i < kEquipmentButtons; ++i) mButtons->SetAwake(CommandPanelButtons::kEquipment, i, false);
}

void CommandPanel::RefreshButtons(bool reset) {
  // The states are reset before the view is checked, so they are also right when no buttons are
  // attached.
  if (reset) mButtonStates.fill(CBS_HIDDEN);
  if (mButtons == nullptr) return;
  using Buttons = CommandPanelButtons;
  if (mOfferedList.empty() || reset) {
    for (int i = 0; i < kButtons; ++i)
      if (mButtons->IsAwake(Buttons::kCommand, i)) mButtons->SetAwake(Buttons::kCommand, i, false);
    for (int i = 0; i < kEquipmentButtons; ++i)
      if (mButtons->IsAwake(Buttons::kEquipment, i)) mButtons->SetAwake(Buttons::kEquipment, i, false);
  }
  if (!mEquipmentMode) {
    // The four looks are disabled, normal, highlighted and pressed. A command usable on the target
    // shows its highlighted image even at rest, which sets it apart from a plain one.
    static constexpr int kTargetLooks[4] = {ECommand::kIconDisabled, ECommand::kIconOver, ECommand::kIconOver,
                                            ECommand::kIconDown};
    static constexpr int kPlainLooks[4] = {ECommand::kIconDisabled, ECommand::kIconNormal, ECommand::kIconOver,
                                           ECommand::kIconDown};
    const size_t shown = std::min(mOfferedList.size(), static_cast<size_t>(kButtons));
    for (size_t i = 0; i < shown; ++i) {
      const int button = ButtonOf(static_cast<int>(i));
      // With the equipment shift, list index 49 would be button 50, one past the end, and is
      // skipped.
      if (button >= kButtons || !mButtons->Exists(Buttons::kCommand, button)) continue;
      const ECommand& command = *mOfferedList[i];
      switch (mButtonStates[i]) {
        case CBS_TARGET:
          mButtons->SetAwake(Buttons::kCommand, button, true);
          mButtons->SetImages(button, command, kTargetLooks);
          mButtons->SetEnabled(button, true);
          break;
        case CBS_NORMAL:
        case CBS_DISABLED:
          mButtons->SetAwake(Buttons::kCommand, button, true);
          mButtons->SetImages(button, command, kPlainLooks);
          mButtons->SetEnabled(button, mButtonStates[i] == CBS_NORMAL);
          break;
        case CBS_HIDDEN:
          mButtons->SetEnabled(button, false);
          mButtons->SetAwake(Buttons::kCommand, button, false);
          break;
      }
      mButtons->SetTooltipAndHeldImage(button, command);
    }
  }
  // One row: the shown command buttons, then the equipment buttons.
  const int offset = mEquipmentCommands.empty() ? 0 : 1;
  // Only visible buttons take up room, so the row has no gaps. With command buttons 0, 1 and 3
  // awake they sit at 10, 62 and 114, and the first equipment button follows at 166.
  float left = kRowStart;
  for (int button = 0; button < kButtons; ++button) {
    if (!mButtons->IsAwake(Buttons::kCommand, button)) continue;
    const int listIndex = button - offset;
    // While equipment commands are listed, button 0 has list index -1 and no state, so the range
    // test has to come before the array is read.
    if (listIndex >= 0 && mButtonStates[static_cast<size_t>(listIndex)] == CBS_HIDDEN) continue;
    mButtons->SetPosition(Buttons::kCommand, button, left, 0.0f);
    left += kButtonStep;
  }
  for (int button = 0; button < kEquipmentButtons; ++button) {
    if (!mButtons->IsAwake(Buttons::kEquipment, button)) continue;
    mButtons->SetPosition(Buttons::kEquipment, button, left, 0.0f);
    left += kEquipmentStep;
  }
}

void CommandPanel::UntoggleAll() {
  if (mButtons == nullptr) return;
  for (int i = 0; i < kButtons; ++i) mButtons->SetToggled(i, false);
}

// The early return lets CollectCommands call this each time without disturbing the buttons.
// Untoggling all before toggling one keeps at most one button held down.
void CommandPanel::SetBlinkCommand(ECommand* command) {
  if (command == mBlinkCommand) return;
  UntoggleAll();
  mBlinkCommand = command;
  if (command != nullptr && mButtons != nullptr) {
    // A command that is not in the offered list is still armed; it just has no button to hold
    // down.
    const auto found = std::find(mOfferedList.begin(), mOfferedList.end(), command);
    if (found != mOfferedList.end()) {
      const int button = ButtonOf(static_cast<int>(found - mOfferedList.begin()));
      if (button < kButtons) {
        mButtons->SetToggled(button, true);
        mButtons->SetBlinking(CommandPanelButtons::kCommand, button, false);
      }
    }
  }
  RefreshButtons(false);
}

void CommandPanel::SetBlinkCommandByName(const char* name) {
  if (name == nullptr) return;
  for (ECommand* command : mOfferedList) {
    if (CommandPanelSameName(command->GetName().GetText(), name)) {
      SetBlinkCommand(command);
      return;
    }
  }
}

bool CommandPanel::CheckBlinkCommandAt(float x, float y) {
  if (mBlinkCommand == nullptr) return false;
  Pick(x, y);
  // The result is worked out before the count, because the count may clear mBlinkCommand.
  const bool result = CanSelectionExecute(mBlinkCommand, GetTargetObject(), mTargetChildId, false);
  int usable = 0;
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext()) {
      EGenericObject* unit = node->mValue;
      if (unit->IsLocalPlayerUnit() && unit->IsInterruptible() &&
          unit->IsCommandEnabled(mBlinkCommand->GetName().GetText()))
        ++usable;
    }
  }
  if (usable == 0) mBlinkCommand = nullptr;
  return result;
}

bool CommandPanel::IsOverCommandBox(float x, float y) const { return mButtons != nullptr && mButtons->IsInsideBox(x, y); }

void CommandPanel::SetButtonUnfiltered(int index) {
  if (mButtons != nullptr && index >= 0 && index < mCommandCount && index < kButtons) mButtons->SetUnfiltered(index);
}

void CommandPanel::SetBlinkingButton(int index) {
  if (index == -1) {
    mBlinkingButton = -1;
    return;
  }
  const int button = ButtonOf(index);
  // The index given is a list index. One without an existing button is ignored and the earlier
  // blinking button stays; only -1 clears it.
  if (mButtons != nullptr && button >= 0 && button < kButtons && mButtons->Exists(CommandPanelButtons::kCommand, button))
    mBlinkingButton = button;
}

void CommandPanel::SetBlinkingButtonByName(const char* name) {
  // The search already answers a button number. Going through SetBlinkingButton would shift it
  // twice: list index 2 is button 3, and a second shift would make it 4.
  if (const int button = FindButtonByName(name, false); button >= 0) mBlinkingButton = button;
}

int CommandPanel::FindButtonByName(const char* name, bool equipment) const {
  if (name == nullptr) return -1;
  const std::vector<ECommand*>& list = equipment ? mEquipmentCommands : mOfferedList;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!CommandPanelSameName(list[i]->GetName().GetText(), name)) continue;
    return equipment ? static_cast<int>(i) : ButtonOf(static_cast<int>(i));
  }
  return -1;
}

void CommandPanel::SetBlinkingEquipmentButton(int index) {
  const bool bound = mButtons != nullptr && index >= 0 && index < kEquipmentButtons &&
                     mButtons->Exists(CommandPanelButtons::kEquipment, index);
  // Unlike the command button setter, a bad index here clears the blinking.
  mBlinkingEquipmentButton = bound ? index : -1;
}

void CommandPanel::SetBlinkingEquipmentButtonByName(const char* name) {
  if (const int button = FindButtonByName(name, true); button >= 0) SetBlinkingEquipmentButton(button);
}

void CommandPanel::Reset() {
  mOfferedCommands.clear();
  mOfferedList.clear();
  mTargetCommands.clear();
  mEquipmentCommands.clear();
  mCommandCount = 0;
  if (mBlinkCommand != nullptr) {
    UntoggleAll();
    mBlinkCommand = nullptr;
    // The lists are empty by now, so this refresh also puts the awake buttons to sleep.
    RefreshButtons(false);
  }
}

void CommandPanel::WakeButtons() {
  if (mButtons == nullptr || mEquipmentMode) return;
  for (int i = 0; i < kButtons; ++i) mButtons->SetAwake(CommandPanelButtons::kCommand, i, i < mCommandCount);
}

void CommandPanel::SleepButtons() {
  if (mButtons == nullptr) return;
  for (int i = 0; i < kButtons; ++i) mButtons->SetAwake(CommandPanelButtons::kCommand, i, false);
  for (int i = 0; i < kEquipmentButtons; ++i) mButtons->SetAwake(CommandPanelButtons::kEquipment, i, false);
}

bool CommandPanel::OnButtonPressed(int index) {
  // The reverse of ButtonOf: with equipment commands listed, button 3 is list index 2, and button
  // 0 gives -1 and is refused below.
  const int listIndex = mEquipmentCommands.empty() ? index : index - 1;
  if (listIndex < 0 || listIndex >= mCommandCount || listIndex >= kButtons ||
      static_cast<size_t>(listIndex) >= mOfferedList.size())
    return false;
  ECommand* command = mOfferedList[static_cast<size_t>(listIndex)];
  // Pressing the armed command's button disarms it.
  if (command == mBlinkCommand) {
    UntoggleAll();
    mBlinkCommand = nullptr;
    RefreshButtons(false);
    return true;
  }
  // The command is first tried with the player's first selected unit as its target, so one that
  // needs no click in the world is carried out at once.
  EGenericObject* first = nullptr;
  EScene* scene = EScene::Get();
  if (scene != nullptr) {
    const EScene::Selection& selection = scene->GetSelection();
    for (auto* node = selection.GetHead(); node != nullptr && first == nullptr; node = node->GetNext())
      if (node->mValue->IsLocalPlayerUnit()) first = node->mValue;
    // The flag holds only for the IssueCommand call and is cleared at the end, so it does not leak
    // into the next pick.
    if (selection.GetCount() > 1) mTargetIsSelectedUnit = true;
  }
  Game* game = Game::Get();
  const bool issued = game != nullptr && game->IssueCommand(command, first, 0, true, true);
  // A command that was not issued and lacks CTF_SELF is armed, to be given on a target later. One
  // with CTF_SELF is not armed, and the press has no further effect on it.
  if (!issued && (command->mTargetFlags & CTF_SELF) == 0) {
    SetBlinkCommand(command);
  } else if (issued && !command->mNeedsPickedTarget && mButtons != nullptr && mButtons->IsToggled(index)) {
    mButtons->SetToggled(index, false);
  }
  mTargetIsSelectedUnit = false;
  if (mButtons != nullptr)
    for (int i = 0; i < mCommandCount && i < kButtons; ++i) mButtons->SetBlinking(CommandPanelButtons::kCommand, i, false);
  return true;
}
