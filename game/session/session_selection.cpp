/*
 * Turns left and right mouse actions into unit selection, order placement and popup handling for
 * the running Game. A press may start a rectangle drag, and the release ends as a rectangle or as
 * a click that picks one unit. The two rectangle corners are kept as ground points and projected
 * to the screen whenever they are measured or drawn. Cursor, keys, sounds and popup come through
 * the installed SelectionHud, and the selected set itself lives in EScene. Behaviour splits on
 * zq_leftclicksystem, which decides whether a left click may also issue commands. The last methods
 * cancel placements and pass selection changes from a host to its peers.
 */
#include "game/session/session_selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/render/mesh_objects.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/command_issue.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/picking.h"
#include "game/session/session_cvars.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

SelectionHud gSelectionDefaultHud;
// Null means the default HUD above is used. The pointer is not owned, so an installed HUD must
// stay alive until it is replaced or reset to null.
SelectionHud* gSelectionHud = nullptr;

// The pick ray's length and the hits looked at.
constexpr float kSelectionPickLength = 100000.0f;
constexpr size_t kSelectionPickMaxHits = 16;
// A drag of this many pixels or less in both directions is a click.
constexpr float kSelectionDragPixels = 2.0f;
// The frame's width in pixels, its depth in clip space and its colour (bytes r, g, b, a).
constexpr float kSelectionFramePixels = 2.0f;
constexpr float kSelectionFrameDepth = -0.95f;
constexpr uint8_t kSelectionFrameColor[4] = {239, 234, 144, 255};
// Persons' prototype names also match without their last five characters.
constexpr size_t kSelectionNameTail = 5;

// Only persons and vehicles count as pickable. PickEntityAt and OnLeftClick share this test, so
// changing it alters both which hit is preferred and what a click may select.
bool SelectionUnitPickable(const EGenericObject& object) {
  if (!object.mSelectable || object.IsHidden() || object.HasFlag(OF_HIDDEN)) return false;
  return object.GetKind() == AK_PERSON || object.GetKind() == AK_VEHICLE;
}

bool SelectionProject(const eng::Vec4& point, float& x, float& y) {
  return GetSceneApplication().ProjectToScreen(eng::Vec3{point.x, point.y, point.z}, x, y);
}

// The ground point under the screen point (w 1); zero when nothing is hit.
eng::Vec4 SelectionGroundPoint(float x, float y) {
  // A miss resets the point to the origin, so callers cannot tell a miss from a real hit there.
  eng::Vec3 ground{0.0f, 0.0f, 0.0f};
  if (!GetCommandPanelWorld().TerrainUnderScreenPoint(x, y, ground)) ground = eng::Vec3{0.0f, 0.0f, 0.0f};
  return eng::Vec4{ground.x, ground.y, ground.z, 1.0f};
}

bool SelectionCursor(float& x, float& y) { return GetSelectionHud().GetCursorPosition(x, y); }

// The view does not own its characters and is valid only while the prototype's name stays
// unchanged. An object without a prototype gives an empty name.
std::u16string_view SelectionPrototypeName(const EGenericObject& object) {
  const Prototype* prototype = object.GetPrototype();
  if (prototype == nullptr) return {};
  return std::u16string_view(prototype->mName.GetText());
}

// Two prototype names match when equal, or equal once both lose their last five characters.
bool SelectionSameKindName(std::u16string_view a, std::u16string_view b) {
  if (a == b) return true;
  // Names shorter than the tail match only when equal, which also keeps the subtraction below from
  // wrapping around. For example, "scout_0001" and "scout_0002" both shorten to "scout" and match.
  if (a.size() < kSelectionNameTail || b.size() < kSelectionNameTail) return false;
  return a.substr(0, a.size() - kSelectionNameTail) == b.substr(0, b.size() - kSelectionNameTail);
}

// Requires the player's own, unhidden unit in view with flag bits 30 and 31 both clear.
bool SelectionOwnVisible(const EGenericObject& object, int player) {
  constexpr uint32_t kTopTwoFlags = 0xC0000000u;
  return object.GetPlayer() == player && object.mPlayerUnit && !object.IsHidden() && !object.HasFlag(OF_HIDDEN) &&
         (object.GetFlags() & kTopTwoFlags) == 0 && object.IsInView(false);
}

// Shift-click: every visible own unit of the picked unit's kind joins it.
void SelectionAddSameKind(EScene& scene, EGenericObject& picked, int player) {
  // A picked vehicle may belong to anyone, a picked person only to the player. The units that join
  // are the player's own either way, so shift-clicking a foreign vehicle adds own vehicles of its
  // type.
  if (picked.GetKind() != AK_VEHICLE && !(picked.GetKind() == AK_PERSON && picked.GetPlayer() == player)) return;
  for (EGenericObject* other : GetPickingWorld().CollectVisibleObjects(scene, picked.GetKind())) {
    if (other == &picked || !SelectionOwnVisible(*other, player)) continue;
    // Vehicles compare by type identifier alone. Persons need a matching name and the same
    // equipment, so two persons with one name but different equipment are not grouped.
    const bool sameKind =
        picked.GetKind() == AK_VEHICLE
            ? other->GetVehicleTypeId() == picked.GetVehicleTypeId()
            : SelectionSameKindName(SelectionPrototypeName(*other), SelectionPrototypeName(picked)) &&
                  other->GetEquipment() == picked.GetEquipment();
    if (sameKind) scene.Select(other, false);
  }
}

void SelectionClearInfoBar() { GetCommandIssueHost().ClearUnitInfoBar(); }

}  // namespace

bool SelectionHud::GetCursorPosition(float& x, float& y) const {
  const InputManager* input = InputManager::Get();
  const MouseDevice* mouse = input != nullptr ? input->GetMouse() : nullptr;
  // Without an input manager or a mouse the scene HUD supplies the position, and its result tells
  // whether there is one.
  if (mouse == nullptr) return GetSceneHud().GetCursorPosition(x, y);
  x = static_cast<float>(mouse->GetCursorX());
  y = static_cast<float>(mouse->GetCursorY());
  return true;
}

bool SelectionHud::IsLeftButtonHeld() const {
  const InputManager* input = InputManager::Get();
  const MouseDevice* mouse = input != nullptr ? input->GetMouse() : nullptr;
  return mouse != nullptr && mouse->IsButtonDown(0);
}

bool SelectionHud::IsCtrlHeld() const {
  const SceneApplication& application = GetSceneApplication();
  return application.IsKeyDown(kKeyLCtrl) || application.IsKeyDown(kKeyRCtrl);
}

bool SelectionHud::IsShiftHeld() const {
  const SceneApplication& application = GetSceneApplication();
  return application.IsKeyDown(kKeyLShift) || application.IsKeyDown(kKeyRShift);
}

void SelectionHud::GetScreenSize(float& width, float& height) const {
  width = static_cast<float>(SessionCVarInt("r_xres", 1024));
  height = static_cast<float>(SessionCVarInt("r_yres", 768));
}

void SetSelectionHud(SelectionHud* hud) { gSelectionHud = hud; }

SelectionHud& GetSelectionHud() { return gSelectionHud != nullptr ? *gSelectionHud : gSelectionDefaultHud; }

// ---------------------------------------------------------------------------------------------
// The mouse buttons

void Game::OnLeftClickAction(float value) {
  // The checks run in order of precedence: video, missing mission or blocked input, GUI, a waiting
  // order placement, then selection. Each one that applies consumes the action, so moving one
  // changes who gets the click.
  SelectionHud& hud = GetSelectionHud();
  if (value > 0.0f) hud.PlaySound(kSelectionClickSound, false);
  if (hud.IsVideoPlaying()) {
    // The video swallows press and release alike but stops only on the release, so that release
    // does not go on to select anything.
    if (value < 0.0f) hud.StopVideo();
    return;
  }
  if (mMission == nullptr || mInputBlocked) return;
  float x = 0.0f;
  float y = 0.0f;
  SelectionCursor(x, y);
  if (hud.IsMouseOverGui()) {
    OfferClickToGui(x, y);
    return;
  }
  // In this scheme a left click does not place waiting orders but drops them. The press is
  // swallowed and the release does the work, except in tutorials and guided freeplay events, where
  // the placement stays.
  if (!zq_leftclicksystem.GetBool() && mOrderPlacement) {
    if (value >= 0.0f) return;
    if (hud.IsTutorialMission()) return;
    if (mIsFreeplay && hud.IsGuidedEventRunning()) return;
    // This decides only whether the error sound plays; the placement is cancelled in both cases.
    const bool browserAvailable =
        zq_difficulty.GetInt() < 2 && !mIsFreeplay && !IsMultiplayerSession() && !mMission->IsInputLocked();
    if (!browserAvailable) hud.PlaySound(kSelectionErrorSound, true);
    CancelOrderPlacement();
    return;
  }
  if (value < 0.0f) {
    OnLeftClick(x, y);
    return;
  }
  if (value > 0.0f && mSelectionEnabled) {
    // A rectangle starts only when no command is armed or the armed one is default move or fly.
    // Any other armed command keeps the press from starting a drag.
    const ECommand* armed = mCommandPanel->GetBlinkCommand();
    const ECommandRegistry& registry = ECommandRegistry::Get();
    if (armed == nullptr || armed == registry.GetDefaultMoveTo() || armed == registry.GetDefaultFlyTo())
      BeginRectangleSelection();
  }
}

void Game::OfferClickToGui(float x, float y) {
  SelectionHud& hud = GetSelectionHud();
  // The popup gets the click only while it is shown, and closes when it refuses the click and is
  // not pinned. The drag is then dropped, so a release over the GUI does not select units.
  if (hud.IsPopupShown() && !hud.OfferClickToPopup(x, y) && !mPopupMenuPinned) hud.ClosePopup();
  HideSelectionRectangle();
  mRectSelecting = false;
}

void Game::OnRightClickAction(float value) {
  SelectionHud& hud = GetSelectionHud();
  if (value > 0.0f) hud.PlaySound(kSelectionClickSound, false);
  if (mMission == nullptr) return;
  // Press and release both leave the HUD mode, but only the release clears the flag and the
  // pending orders. Keeping the flag through the press makes the release land in this branch too.
  if (zq_leftclicksystem.GetBool() && mOrderPlacement) {
    hud.LeaveOrderPlacementMode();
    if (value < 0.0f) {
      mOrderPlacement = false;
      mOrderStack->ClearPending();
    }
    return;
  }
  if (hud.IsMouseOverGui() || value <= 0.0f) return;
  if (!mPopupMenuPinned) hud.ClosePopup();
  float x = 0.0f;
  float y = 0.0f;
  if (!SelectionCursor(x, y)) return;
  OnRightClick(x, y);
}

void SessionLeftClickAction(float value) {
  Game* game = Game::Get();
  // Without a running game a press still gives the click sound. With one, the Game method plays
  // it, so the sound is not doubled.
  if (game == nullptr || !game->Exists()) {
    if (value > 0.0f) GetSelectionHud().PlaySound(kSelectionClickSound, false);
    return;
  }
  game->OnLeftClickAction(value);
}

void SessionRightClickAction(float value) {
  Game* game = Game::Get();
  if (game == nullptr || !game->Exists()) {
    if (value > 0.0f) GetSelectionHud().PlaySound(kSelectionClickSound, false);
    return;
  }
  game->OnRightClickAction(value);
}

// ---------------------------------------------------------------------------------------------
// The click

void Game::OnLeftClick(float x, float y) {
  EScene* scene = EScene::Get();
  SelectionHud& hud = GetSelectionHud();
  const bool leftScheme = zq_leftclicksystem.GetBool();
  // 1. The left-click scheme places waiting orders at the ground under the cursor.
  if (leftScheme && mOrderPlacement) {
    // The target is set on the pending orders before they are flushed. The placement flag is
    // cleared first, so the placement is already over when the flush runs.
    mOrderStack->SetTargetForPending(SelectionGroundPoint(x, y));
    mOrderPlacement = false;
    mOrderStack->FlushPending();
    mRectSelecting = false;
    GetOrderStackHud().ResetOrderPlacementButton();
    return;
  }
  // With selection disabled, waiting orders can still be placed above, but nothing below runs.
  if (!mSelectionEnabled) return;
  // 3. A real drag ends as a rectangle.
  if (mRectSelecting && IsRectangleDragged()) {
    EndRectangleSelection();
    return;
  }
  // 4.
  mRectSelecting = false;
  HideSelectionRectangle();
  // 5.
  if (leftScheme) {
    // The click is tried as a command first, and only if none was issued does it go on to pick a
    // unit. A successful command also disarms the blinking one.
    if (IssueCommandAtScreenPoint(x, y, true)) {
      mCommandPanel->SetBlinkCommand(nullptr);
      return;
    }
  } else {
    SelectionClearInfoBar();
  }
  if (scene == nullptr) return;
  // 6. The picked unit; a person inside a vehicle or house stands for it.
  EGenericObject* picked = PickObjectAt(x, y);
  // A container of -1 means the object is not inside anything. If the container cannot be found,
  // the picked object itself is kept.
  if (picked != nullptr && picked->mContainerID != -1) {
    if (EGenericObject* container = scene->FindGenericObject(picked->mContainerID)) picked = container;
  }
  if (picked != nullptr && SelectionUnitPickable(*picked)) {
    if (hud.IsCtrlHeld()) {
      // Ctrl toggles one unit and leaves the rest. The old count tells whether the selection has
      // just become a single unit: with two selected, Ctrl-clicking one goes from 2 to 1 and shows
      // the info of the one that remains.
      const int before = scene->GetSelection().GetCount();
      if (picked->IsSelected()) {
        scene->Deselect(picked);
      } else {
        scene->Select(picked, true);
      }
      if (scene->GetSelection().GetCount() == 1) {
        if (before != 1) hud.ShowUnitInfo(scene->GetSelection().GetHead()->mValue);
      } else {
        SelectionClearInfoBar();
      }
      return;
    }
    // Without Ctrl the pick replaces the old selection. Shift then adds the visible units of the
    // same kind, unless a UI element is capturing the keyboard.
    scene->DeselectAll(false);
    if (hud.IsShiftHeld() && !hud.IsInputCaptured()) {
      scene->Select(picked, true);
      SelectionAddSameKind(*scene, *picked, GetActivePlayer());
      return;
    }
    scene->Select(picked, true);
    if (scene->GetSelection().GetCount() == 1) hud.ShowUnitInfo(scene->GetSelection().GetHead()->mValue);
    return;
  }
  // 7.
  if (!leftScheme) {
    // A click that finds no pickable unit clears the selection in this scheme only; the left-click
    // scheme keeps it.
    scene->DeselectAll(true);
    SelectionClearInfoBar();
  }
}

// ---------------------------------------------------------------------------------------------
// The rectangle

void Game::BeginRectangleSelection() {
  if (!mSelectionEnabled) return;
  float x = 0.0f;
  float y = 0.0f;
  SelectionCursor(x, y);
  // The corner is stored on the ground rather than in pixels, so it stays at its place in the
  // world if the view moves during the drag. Both corners start equal, so a press without movement
  // measures as no drag.
  mSelectRectStart = SelectionGroundPoint(x, y);
  mSelectRectEnd = mSelectRectStart;
  if (mRectSelectionAllowed) mRectSelecting = true;
}

void Game::UpdateRectangleDrag() {
  SelectionHud& hud = GetSelectionHud();
  // The end corner moves only while the button is held, a rectangle is in progress, selection is
  // enabled and the tutorial overlay is closed.
  if (!hud.IsLeftButtonHeld() || !mRectSelecting || !mSelectionEnabled || hud.IsTutorialOverlayOpen()) return;
  float x = 0.0f;
  float y = 0.0f;
  if (!SelectionCursor(x, y)) return;
  mSelectRectEnd = SelectionGroundPoint(x, y);
  UpdateSelectionRectangle();
}

bool Game::IsRectangleDragged() const {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  // A corner that cannot be projected counts as no drag, so the release is handled as a click. A
  // move of 2 pixels is still a click, while 3 pixels in one direction is a rectangle.
  if (!SelectionProject(mSelectRectStart, x1, y1) || !SelectionProject(mSelectRectEnd, x2, y2)) return false;
  return std::fabs(x1 - x2) > kSelectionDragPixels || std::fabs(y1 - y2) > kSelectionDragPixels;
}

void Game::HideSelectionRectangle() {
  // Either pointer may be null. UpdateSelectionRectangle undoes both settings when it next draws
  // the frame.
  if (mSelectRectMesh != nullptr) mSelectRectMesh->SetPrimitiveCount(0);
  if (mSelectRectObject != nullptr) mSelectRectObject->SetVisibleBitmask(0);
}

void Game::EndRectangleSelection() {
  EScene* scene = EScene::Get();
  if (!mRectSelecting || !mSelectionEnabled) return;
  HideSelectionRectangle();
  mRectSelecting = false;
  if (scene == nullptr) return;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  SelectionProject(mSelectRectStart, x1, y1);
  SelectionProject(mSelectRectEnd, x2, y2);
  SelectionHud& hud = GetSelectionHud();
  const int before = scene->GetSelection().GetCount();
  // The first pass runs on top of the current selection to learn whether the rectangle changes
  // anything. If it does and Ctrl is not held, the selection is emptied and the rectangle applied
  // again, so just its units remain. If nothing changes, the old selection stays.
  const bool reported = scene->SelectInRectangle(x1, y1, x2, y2);
  if ((scene->GetSelection().GetCount() != before || reported) && !hud.IsCtrlHeld()) {
    scene->DeselectAll(false);
    scene->SelectInRectangle(x1, y1, x2, y2);
  }
  // Foreign units are dropped only from a group, so a single foreign unit can stay selected and
  // show its info.
  if (scene->GetSelection().GetCount() > 1 && GetSceneGameSession().Exists()) scene->DeselectForeignUnits();
  if (scene->GetSelection().GetCount() == 1) {
    hud.ShowUnitInfo(scene->GetSelection().GetHead()->mValue);
  } else if (!zq_leftclicksystem.GetBool()) {
    SelectionClearInfoBar();
  }
}

void Game::UpdateSelectionRectangle() {
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  if (!SelectionProject(mSelectRectStart, x1, y1) || !SelectionProject(mSelectRectEnd, x2, y2)) return;
  if (std::fabs(x1 - x2) < kSelectionDragPixels && std::fabs(y1 - y2) < kSelectionDragPixels) return;
  if (mSelectRectMesh == nullptr || mSelectRectObject == nullptr) return;
  float width = 0.0f;
  float height = 0.0f;
  GetSelectionHud().GetScreenSize(width, height);
  if (width <= 0.0f || height <= 0.0f) return;
  // Pixels to normalised screen coordinates, y up.
  const float nx1 = x1 / width * 2.0f - 1.0f;
  // On a 1024 by 768 screen, pixel x 256 becomes 256 / 1024 * 2 - 1 = -0.5 and pixel y 192 becomes
  // 1 - 192 / 768 * 2 = 0.5.
  const float nx2 = x2 / width * 2.0f - 1.0f;
  const float ny1 = 1.0f - y1 / height * 2.0f;
  const float ny2 = 1.0f - y2 / height * 2.0f;
  // The frame's width in normalised coordinates, which span 2 across the screen: two pixels
  // are 4 / width (2 / width would draw a frame one pixel wide).
  const float tx = 2.0f * kSelectionFramePixels / width;
  const float ty = 2.0f * kSelectionFramePixels / height;
  // The points come in pairs, a corner and its partner offset by the frame width. The first pair
  // is repeated at the end to close the band around the rectangle.
  const float corners[kSelectRectVertices][2] = {
      {nx1, ny1},           {nx1 + tx, ny1 + ty}, {nx2, ny1},           {nx2 - tx, ny1 + ty}, {nx2, ny2},
      {nx2 - tx, ny2 - ty}, {nx1, ny2},           {nx1 + tx, ny2 - ty}, {nx1, ny1},           {nx1 + tx, ny1 + ty}};
  uint8_t* bytes = mSelectRectMesh->LockVertices();
  if (bytes == nullptr) return;
  const eng::VertexDescriptor& layout = mSelectRectMesh->GetDescriptor();
  // Stride and offsets come from the mesh's own layout, so only position and colour are written
  // and other vertex data is left alone.
  for (int i = 0; i < kSelectRectVertices; ++i) {
    uint8_t* vertex = bytes + static_cast<size_t>(i) * static_cast<size_t>(layout.stride);
    const float position[3] = {corners[i][0], corners[i][1], kSelectionFrameDepth};
    std::memcpy(vertex + layout.positionOffset, position, sizeof(position));
    std::memcpy(vertex + layout.colorOffset, kSelectionFrameColor, sizeof(kSelectionFrameColor));
  }
  mSelectRectMesh->UnlockVertices();
  mSelectRectMesh->SetPrimitiveCount(-1);
  mSelectRectObject->SetVisibleBitmask(0xFFFFFFFFu);
}

// ---------------------------------------------------------------------------------------------
// Picking

EGenericObject* Game::PickEntityAt(float x, float y) {
  EScene* scene = EScene::Get();
  eng::Vec3 origin;
  eng::Vec3 direction;
  if (scene == nullptr || !GetSceneApplication().GetPickRay(x, y, origin, direction)) return nullptr;
  const std::vector<EGenericObject*> hits =
      GetPickingWorld().TraceObjects(*scene, origin, origin + direction * kSelectionPickLength, kSelectionPickMaxHits);
  EGenericObject* result = nullptr;
  // The first non-null hit is the fallback, so an object that is not a selectable unit can still
  // be returned when no better hit exists.
  for (EGenericObject* object : hits) {
    if ((result = object) != nullptr) break;
  }
  // Among several hits the nearest selectable unit in view wins, as with the cursor's hover
  // highlight, so that a click selects the unit the cursor shows.
  if (hits.size() > 1) {
    for (EGenericObject* object : hits) {
      if (object != nullptr && SelectionUnitPickable(*object) && object->IsInView(false)) {
        result = object;
        break;
      }
    }
  }
  return result;
}

EGenericObject* Game::PickObjectAt(float x, float y) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  PickingWorld& world = GetPickingWorld();
  EGenericObject* inside = nullptr;
  int insideCount = 0;
  // Persons are tested by their screen boxes first, edges included, so a click near a small figure
  // can still find it. Only a single match is taken; with none, or with two overlapping boxes, the
  // ray in PickEntityAt decides.
  for (EGenericObject* person : world.CollectVisibleObjects(*scene, AK_PERSON)) {
    if (person->IsHidden() || person->HasFlag(OF_HIDDEN)) continue;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    if (!world.GetScreenBox(*person, left, top, right, bottom)) continue;
    if (x < left || x > right || y < top || y > bottom) continue;
    inside = person;
    ++insideCount;
  }
  if (insideCount == 1) return inside;
  return PickEntityAt(x, y);
}

// ---------------------------------------------------------------------------------------------
// Orders and the selection's hand-over

void Game::CancelOrderPlacement() {
  // Does nothing unless a placement is waiting, so it can be called repeatedly. Pending orders,
  // HUD mode, button and flag are reset together to keep them in step.
  if (!mOrderPlacement) return;
  mOrderStack->ClearPending();
  GetSelectionHud().LeaveOrderPlacementMode();
  GetOrderStackHud().ResetOrderPlacementButton();
  mOrderPlacement = false;
}

void Game::RemoveFromSelection(EGenericObject* object) {
  if (object == nullptr) return;
  // A host queues the event for its peers even if the object is not selected here, because their
  // selections may differ from its own.
  if (IsHostingPeers()) {
    MPEventValues values;
    values.type = MPE_REMOVE_FROM_SELECTION;
    values.integer = object->GetId();
    QueueNetEvent(std::make_unique<MPEvent>(values));
  }
  if (EScene* scene = EScene::Get()) scene->Deselect(object);
}

void Game::AddToSelectionHint(EGenericObject* newObject, EGenericObject* oldObject) {
  if (newObject == nullptr) return;
  // The event is queued before the local checks, so peers hear of the hand-over even when this
  // machine's selection does not qualify.
  if (IsHostingPeers()) {
    MPEventValues values;
    values.type = MPE_ADD_TO_SELECTION_HINT;
    values.integer = newObject->GetId();
    values.second = oldObject != nullptr ? oldObject->GetId() : 0;
    QueueNetEvent(std::make_unique<MPEvent>(values));
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const EScene::Selection& selection = scene->GetSelection();
  if (oldObject != nullptr) {
    // The new object takes over only if the old one was the sole selected unit or, without an old
    // one, if nothing was selected. A selection the player has since changed is left alone.
    if (selection.GetCount() != 1 || selection.GetHead()->mValue != oldObject) return;
  } else if (selection.GetCount() != 0) {
    return;
  }
  scene->Select(newObject, false);
  mCommandPanel->SetBlinkCommand(nullptr);
}

void Game::SetPopupMenuPinned(bool pinned) {
  // While pinned, the popup is not closed by GUI clicks or right clicks; unpinning closes it at
  // once.
  mPopupMenuPinned = pinned;
  if (!pinned) GetSelectionHud().ClosePopup();
}
