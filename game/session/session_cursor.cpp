// The mouse cursor and the highlight icons: the edge arrows while the mouse scrolls the camera,
// the tick's choice of cursor from what lies under the mouse, and the command icons over the
// objects near the camera on which the selected units can use one of their commands.
#include "game/session/session_cursor.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/profiling.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/player_camera.h"
#include "game/session/session_cvars.h"

namespace {

// Answers for the HUD while none is installed, so callers can use the reference without a null
// test.
SessionCursorHud gDefaultSessionCursorHud;
SessionCursorHud* gSessionCursorHud = nullptr;

// The icons of commands that a vehicle of this module type never shows.
constexpr int32_t kNoIconModuleType = 7;

// Returns a copy, because the narrow string the text belongs to is a temporary that ends with this
// statement.
std::string CursorFileOf(const ECommand& command) { return command.mCursorFile.ToNarrow().GetText(); }

}  // namespace

// The pointer is kept but not owned: a HUD has to be uninstalled with null before it is destroyed.
void SetSessionCursorHud(SessionCursorHud* hud) { gSessionCursorHud = hud; }
SessionCursorHud& GetSessionCursorHud() {
  return gSessionCursorHud != nullptr ? *gSessionCursorHud : gDefaultSessionCursorHud;
}

// Bit 1 is right, 2 left, 4 forward and 8 back. Left wins over right and forward over back: 0x6
// (left and forward) gives northwest with the hot spot 1, 2, and 0x3 gives west.
session_cursor::DirectionArrow session_cursor::GetDirectionArrow(uint8_t flags) {
  const bool right = (flags & 0x1) != 0;
  const bool left = (flags & 0x2) != 0;
  const bool forward = (flags & 0x4) != 0;
  const bool back = (flags & 0x8) != 0;
  if (left && forward) return {"base:gui/Icons/cursor/cursor_direction_northwest01.dds", 1, 2};
  if (left && back) return {"base:gui/Icons/cursor/cursor_direction_southwest01.dds", 3, 24};
  if (left) return {"base:gui/Icons/cursor/cursor_direction_west01.dds", 2, 12};
  if (forward && !right) return {"base:gui/Icons/cursor/cursor_direction_north01.dds", 13, 2};
  // Without any flag the choice also ends here, with the south arrow, so the caller asks only when
  // a direction is set.
  if (!right) return {"base:gui/Icons/cursor/cursor_direction_south01.dds", 13, 29};
  if (forward) return {"base:gui/Icons/cursor/cursor_direction_northeast01.dds", 22, 2};
  if (back) return {"base:gui/Icons/cursor/cursor_direction_southeast01.dds", 20, 22};
  return {"base:gui/Icons/cursor/cursor_direction_east01.dds", 25, 13};
}

// ---------------------------------------------------------------------------------------------
// The direction cursor (every frame)

void Game::UpdateDirectionCursor(float dt) {
  SessionCursorHud& hud = GetSessionCursorHud();
  if (!hud.HasCursor() || hud.IsMainMenuShown()) return;
  // Only these four bits choose an arrow; GetDirectionArrow must not be reached with all of them
  // clear.
  const uint8_t directions = mEdgeScrollFlags & 0x0F;
  if (directions != 0) {
    hud.SetNotAllowedMark(false);
    // The delay is loaded once per stretch of scrolling. Later frames count it down, and the pulse
    // is switched on a single time when it runs out; changing direction on the way does not
    // restart it.
    if (!mDirectionCursorStarted) {
      mDirectionCursorTime = session_cursor::kDirectionPulseDelay;
      mDirectionCursorStarted = true;
    }
    if (!mDirectionCursorPulsing) {
      mDirectionCursorTime -= dt;
      if (mDirectionCursorTime <= 0.0f) {
        mDirectionCursorTime = 0.0f;
        mDirectionCursorPulsing = true;
        hud.SetPulse(true);
      }
    }
    const session_cursor::DirectionArrow arrow = session_cursor::GetDirectionArrow(directions);
    hud.SetImage(arrow.image, arrow.hotX, arrow.hotY, -1, -1);
    return;
  }
  if (mPaused && zq_difficulty.GetInt() == 0) hud.SetImage(session_cursor::kPausedCursor, 0, 0, 0, -1);
  // Guarded so that the pulse is switched off once after scrolling, not on every idle frame.
  if (mDirectionCursorStarted || mDirectionCursorPulsing) hud.SetPulse(false);
  mDirectionCursorTime = 0.0f;
  mDirectionCursorStarted = false;
  mDirectionCursorPulsing = false;
}

// ---------------------------------------------------------------------------------------------
// Highlight icons

void Game::ResetHighlightIcons() {
  // Asks for a rebuild at the next chance. With the alpha at 0 that rebuild only removes the icons
  // still on the objects.
  mCommandIssued = true;
  mHighlightIconsShown = false;
  mHighlightAlpha = 0.0f;
}

void Game::ClearHighlightIcons() {
  EScene* scene = EScene::Get();
  // Works from stored identifiers, so objects that have left the scene are skipped and the list
  // can be emptied even without a scene.
  for (int32_t id : mHighlightedObjects)
    if (EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr) object->RemoveHighlight();
  mHighlightedObjects.clear();
}

void Game::RebuildHighlightIcons() {
  // Clearing comes before the tests below, so an early return leaves no icon behind; this is how
  // faded-out or disabled icons disappear.
  ClearHighlightIcons();
  // The request is answered here; left set, it would force a rebuild on every tick.
  mCommandIssued = false;
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr || !zq_highlightingicons.GetBool() || !(mHighlightAlpha > 0.0f))
    return;
  // The commands of the selection's sources, each once: no equipment or hidden groups, no plain
  // moves, none without an icon.
  const ECommand* moveTo = ECommandRegistry::Find("MoveTo");
  const ECommand* flyTo = ECommandRegistry::Find("FlyTo");
  std::vector<ECommand*> commands;
  for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext()) {
    EGenericObject* unit = node->mValue;
    if (unit == nullptr || !unit->IsInterruptible() || !unit->IsLocalPlayerUnit()) continue;
    EGenericObject* source = unit;
    // The unit's commands may come from another object, so the entries are read from the resolved
    // source, not from the unit itself.
    CommandPanel::ResolveCommandSource(unit, source, nullptr);
    if (source == nullptr) continue;
    for (const CommandEntry& entry : source->GetCommandEntries()) {
      ECommand* command = entry.mCommand;
      if (command == nullptr || command->GetGroup() == 17 || command->GetGroup() == 100) continue;
      if (command == moveTo || command == flyTo || command->mHighlightIcon == -1 || !command->mShowHighlight) continue;
      // Units of a selection often share commands; each is kept once, in the order first met, so
      // the scene is searched once per command.
      if (std::find(commands.begin(), commands.end(), command) == commands.end()) commands.push_back(command);
    }
  }
  const eng::Vec4 look = scene->mCamera->GetLookAtPoint();
  // The search takes half the side, so the square reaches this far from the look-at point each
  // way.
  const float half = 0.5f * session_cursor::kHighlightSquare;
  constexpr uint32_t kIconKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;
  std::vector<Actor*> found;
  for (ECommand* command : commands) {
    // The grid's cells overlapped by the square around the look-at point.
    found.clear();
    // The command's target kinds are narrowed to the five kinds that can carry an icon.
    if (scene->mGrid.FindObjects(look.x, look.y, look.z, half, static_cast<uint32_t>(command->mTargetKinds) & kIconKinds))
      found = scene->mGrid.GetResults();
    for (Actor* actor : found) {
      auto* object = dynamic_cast<EGenericObject*>(actor);
      if (object == nullptr || EGenericObject::IsObjectHidden(*object)) continue;
      const bool isVehicle = object->GetKind() == AK_VEHICLE;
      int32_t icon = command->mHighlightIcon;
      // Icons 10 and 11 are held back from vehicles with this module number; other icons and other
      // objects are not affected.
      if ((icon == 10 || icon == 11) && isVehicle && object->GetVehicleModuleNumber() == kNoIconModuleType) continue;
      if (object->mHighlightState == icon) continue;
      if (!CommandPanel::CanSelectionExecute(command, object, 0, true)) continue;
      // Several commands may mark the same object, the later icon being set over the earlier one,
      // but its identifier is listed only once.
      const bool known = std::find(mHighlightedObjects.begin(), mHighlightedObjects.end(), object->GetId()) !=
                         mHighlightedObjects.end();
      object->SetHighlight(icon);
      if (!known) mHighlightedObjects.push_back(object->GetId());
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The tick's cursor

void Game::UpdateMouseCursor(float h) {
  // The cases are tried in order and the first that applies ends the tick. Edge scrolling and
  // order placement return before step 6, so the highlight timers stand still while they last.
  SessionCursorHud& hud = GetSessionCursorHud();
  if (!hud.HasCursor()) return;
  eng::ProfileScope profile("UpdateMouseCursor");
  const bool modes = IsMatchSession() || (mMission != nullptr && mMission->UsesCursorModes());
  // 1.
  hud.SetUsesModes(modes);
  // Cleared on every tick and set again in step 4 if needed, so the mark goes as soon as the
  // position is allowed.
  hud.SetNotAllowedMark(false);
  PlayerCameraInput& input = GetPlayerCameraInput();
  float x = 0.0f;
  float y = 0.0f;
  input.GetMousePosition(x, y);
  // 2.
  if (mInputBlocked) {
    ClearHighlightIcons();
    // While the mouse rotates the camera the image is left alone, here and in the cases below.
    if (!mMouseRotating) hud.SetImage(session_cursor::kDefaultCursor, 0, 0, session_cursor::kModePlain, -1);
    return;
  }
  // 3. The direction cursor is in charge.
  if (mEdgeScrollFlags != 0) return;
  // 4. A vehicle order waits for its position.
  if (mOrderPlacement) {
    if (!mMouseRotating) hud.SetImage(session_cursor::kSendToCursor, 0, 0, modes ? session_cursor::kModeCommand : 0, -1);
    hud.ShowHintText(session_cursor::kSendTargetHint);
    hud.ClearInfoObject();
    eng::Vec3 ground;
    // The mark needs both a terrain point under the mouse and a mission that refuses it; without
    // either it stays off.
    if (GetCommandPanelWorld().TerrainUnderScreenPoint(x, y, ground) && mMission != nullptr &&
        !mMission->IsOrderPositionAllowed(eng::Vec4{ground.x, ground.y, ground.z, 1.0f}))
      hud.SetNotAllowedMark(true);
    return;
  }
  // 5.
  EScene* scene = EScene::Get();
  if (mHoveredObject >= 0 && scene != nullptr)
    if (EGenericObject* hovered = scene->FindGenericObject(mHoveredObject)) hovered->SetMouseOver(false);
  // UpdateCommandCursor accepts a new hovered object only while this is negative, so last tick's
  // must be released first.
  mHoveredObject = -1;
  // 6. The highlight icons.
  const bool hasSelection = scene != nullptr && scene->GetSelection().GetHead() != nullptr;
  if (!mHighlightIconsShown && hasSelection) {
    mHighlightDelay += h;
    if (mHighlightDelay > session_cursor::kHighlightDelay) {
      mHighlightIconsShown = true;
      // Makes the rebuild happen in this same tick; the alpha is raised above 0 before it, which
      // the rebuild requires.
      mCommandIssued = true;
    }
  }
  if (mHighlightIconsShown) {
    mHighlightAlpha = std::min(1.0f, mHighlightAlpha + session_cursor::kHighlightFadeRate * h);
    mHighlightDelay = 0.0f;
  } else {
    // Once the value falls below 0 it is held at 0 and a rebuild is requested, which then only
    // clears. Until that point the icons stay while they fade.
    mHighlightAlpha -= session_cursor::kHighlightFadeRate * h;
    if (mHighlightAlpha < 0.0f) {
      mHighlightAlpha = 0.0f;
      mCommandIssued = true;
    }
  }
  if (mCommandIssued)
    mHighlightCountdown = 0;
  else
    --mHighlightCountdown;
  // A countdown of 1 drops to 0, is reloaded and triggers a rebuild, so without requests one comes
  // every kHighlightRebuildTicks ticks. The upper test catches a value outside the range.
  if (mHighlightCountdown < 1 || mHighlightCountdown > session_cursor::kHighlightRebuildTicks) {
    mHighlightCountdown = session_cursor::kHighlightRebuildTicks;
    RebuildHighlightIcons();
  }
  // 7 to 11.
  UpdateCommandCursor(x, y, modes);
}

// Steps 7 to 11 of the tick, called last by UpdateMouseCursor, which has already released the
// hovered object. The first step that settles the cursor returns; the others fall through to the
// hit test.
void Game::UpdateCommandCursor(float x, float y, bool modes) {
  SessionCursorHud& hud = GetSessionCursorHud();
  PlayerCameraInput& input = GetPlayerCameraInput();
  CommandPanel& panel = *mCommandPanel;
  const ECommand* moveTo = ECommandRegistry::Find("MoveTo");
  const ECommand* flyTo = ECommandRegistry::Find("FlyTo");
  // The null test keeps "nothing armed" from matching when one of the two move commands is not
  // registered.
  const auto isMove = [&](const ECommand* command) { return command != nullptr && (command == moveTo || command == flyTo); };
  // Where cursor modes are not in use, the given mode is replaced by the plain one.
  const auto setImage = [&](const char* image, int mode, int32_t unitId) {
    if (!mMouseRotating) hud.SetImage(image, 0, 0, modes ? mode : session_cursor::kModePlain, unitId);
  };
  // 7. Over a GUI element the GUI's cursor, which also stands in for every command cursor below.
  const bool overGui = input.IsMouseOverGui();
  const bool clickable = overGui && hud.IsElementUnderMouseClickable();
  const auto guiCursor = [&]() {
    if (!mMouseRotating)
      hud.SetImage(hud.GetPopupDefaultImage(), 0, 0, clickable ? session_cursor::kModeUnit : session_cursor::kModePlain, -1);
  };
  // Over the GUI both the command's image and its mode are ignored, so callers need not test for
  // that themselves.
  const auto commandCursor = [&](const ECommand& command, int mode) {
    if (overGui)
      guiCursor();
    else
      setImage(CursorFileOf(command).c_str(), mode, -1);
  };
  if (overGui) {
    guiCursor();
    ECommand* armed = panel.GetBlinkCommand();
    if (hud.IsMouseOverMinimap()) {
      if (armed == nullptr) {
        panel.CollectCommands(-1.0f, -1.0f, 0.0f, false);
      } else if (isMove(armed)) {
        // An armed move command shows its own cursor on the minimap, replacing the GUI cursor set
        // above. The return comes before the hint is cleared, so the hint text stays.
        if (!armed->mCursorFile.IsEmpty()) setImage(CursorFileOf(*armed).c_str(), session_cursor::kModeCommand, -1);
        return;
      }
    } else if (hud.IsNavigatorShown() && (armed == nullptr || isMove(armed)) && panel.IsOverCommandBox(x, y)) {
      panel.CollectCommands(x, y, 0.0f, false);
    }
  }
  hud.ClearHintText();
  // The first selectable object offered in a tick wins: one hovered in step 9 is not replaced by
  // the target of step 10 or by the hit test.
  const auto hover = [&](EGenericObject* object) {
    if (object == nullptr || !object->mSelectable || mHoveredObject >= 0) return;
    object->SetMouseOver(true);
    mHoveredObject = object->GetId();
  };
  // 8. A rectangle drag goes straight to the hit test.
  const bool dragging = mRectSelecting && input.IsLeftButtonHeld() && IsRectangleDragged();
  if (!dragging) {
    // 9. An armed command that can act here.
    ECommand* armed = panel.GetBlinkCommand();
    if (armed != nullptr && !isMove(armed) && panel.CheckBlinkCommandAt(x, y)) {
      // The target is read after the check above, which looks at the point under the mouse.
      // Without a cursor file the command still gets its hint, and the search goes on with step
      // 10.
      hover(panel.GetTargetObject());
      hud.ShowCommandHint(*armed);
      if (!armed->mCursorFile.IsEmpty()) {
        commandCursor(*armed, session_cursor::kModeCommand);
        return;
      }
    }
    // 10. The offered commands usable on the object under the mouse.
    const std::vector<ECommand*> usable = panel.CollectCommands(x, y, 1.0f, false);
    // Target and child are read right after collecting, so that they belong to the same mouse
    // position as the usable commands.
    EGenericObject* target = panel.GetTargetObject();
    const int32_t child = panel.GetTargetChildId();
    hover(target);
    armed = panel.GetBlinkCommand();
    // No usable command leads straight to the hit test, one is shown if the selection can execute
    // it, and of several the click priority decides.
    const size_t n = usable.size();
    if (n == 1) {
      ECommand& only = *usable.front();
      hud.ShowCommandHint(only);
      // If this fails, the hint stays but the cursor is left to the hit test.
      if (CommandPanel::CanSelectionExecute(&only, target, child, false) && !only.mCursorFile.IsEmpty()) {
        commandCursor(only, isMove(&only) ? session_cursor::kModePlain : session_cursor::kModeCommand);
        return;
      }
    } else if (n >= 2) {
      // Picks the highest click priority, and the first of equals: priorities 5, 9, 9 give the
      // second command. Without mustExecute it cannot return null here, since the list has at
      // least two entries.
      const auto best = [&](bool mustExecute) {
        ECommand* chosen = nullptr;
        int32_t priority = -100000;
        for (ECommand* command : usable) {
          if (mustExecute && !CommandPanel::CanSelectionExecute(command, target, child, false)) continue;
          if (chosen == nullptr || command->mClickPriority > priority) {
            chosen = command;
            priority = command->mClickPriority;
          }
        }
        return chosen;
      };
      // An armed command that step 9 did not settle gives way to the best one the selection can
      // execute. If that has no cursor file the image stays as it is, and the tick ends in each
      // case.
      if (armed != nullptr && !isMove(armed)) {
        if (ECommand* chosen = best(true)) {
          if (!chosen->mCursorFile.IsEmpty()) commandCursor(*chosen, session_cursor::kModeCommand);
        } else if (overGui) {
          guiCursor();
        } else {
          setImage(hud.GetPopupNoCommandImage(), session_cursor::kModePlain, -1);
        }
        return;
      }
      // An armed move that can act here keeps its own cursor, whatever the priorities say; without
      // a cursor file it falls through to the hit test.
      if (isMove(armed) && panel.CheckBlinkCommandAt(x, y)) {
        hud.ShowCommandHint(*armed);
        if (!armed->mCursorFile.IsEmpty()) {
          commandCursor(*armed, session_cursor::kModeCommand);
          return;
        }
      } else {
        ECommand* chosen = best(false);
        hud.ShowCommandHint(*chosen);
        if (overGui) {
          guiCursor();
        } else if (!chosen->mCursorFile.IsEmpty()) {
          // The command cursor's mode shows even where modes are not used.
          if (!mMouseRotating) hud.SetImage(CursorFileOf(*chosen).c_str(), 0, 0, session_cursor::kModeCommand, -1);
        } else {
          setImage(hud.GetPopupNoCommandImage(), session_cursor::kModePlain, -1);
        }
        return;
      }
    }
  }
  // 11. The hit test: a selectable unit under the mouse.
  EGenericObject* hit = nullptr;
  {
    eng::ProfileScope profile("mouse hit test");
    hit = PickEntityAt(x, y);
  }
  // Persons count as units in any state, vehicles only until they are wrecked.
  const bool unit = hit != nullptr && (hit->GetKind() == AK_PERSON || (hit->GetKind() == AK_VEHICLE && !hit->IsWrecked()));
  if (unit && hit->mSelectable) hover(hit);
  // Over a GUI element the GUI's cursor stays, as it does for the command cursors.
  if (overGui) {
    guiCursor();
    return;
  }
  if (unit && hit->mSelectable) {
    // A unit already selected by the player passes on to the group or default cursor below.
    if (!hit->IsSelectedByPlayer(GetActivePlayer())) {
      setImage(session_cursor::kSelectSingleCursor, session_cursor::kModeUnit, hit->GetId());
      return;
    }
  }
  // Comes after the unit test, so during a drag a selectable unit that is not yet selected still
  // shows the single-selection cursor.
  if (dragging) {
    if (!mMouseRotating) hud.SetImage(session_cursor::kSelectGroupCursor, 0, 0, -1, -1);
  } else if (!mMouseRotating) {
    hud.SetImage(hud.GetPopupDefaultImage(), 0, 0, session_cursor::kModePlain, -1);
  }
}
