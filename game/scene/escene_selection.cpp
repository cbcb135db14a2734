// The scene's selections: the four player slots' lists of selected game objects, selecting and
// deselecting one by one, all at once and inside a screen rectangle, the unit's spoken answer to
// being selected, the mission's veto, the editor's undo step for deselecting everything, the
// message that tells the host about the local selection, and the local player's six selection
// groups.
//
// The lists do not own the objects; an object's selection mask mirrors the lists it is in (its
// selection callbacks, EGenericObject::SelectForPlayer and DeselectForPlayer, keep the mask).
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/cvar.h"
#include "baselib/geometry.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/unit_voice.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/scene/undo_step.h"
#include "input/devices.h"

namespace {

constexpr const char* kRadioCallFormat = "mod:Audio/FX/voices/speech/%s/call%02d.wav";
constexpr const char16_t* kSatelliteSound = u"mod:Audio/FX/Vehicles/lfk_sat_moving.wav";
// A radio call's number is the vehicle's number plus this (number 1 calls call05).
constexpr int kRadioCallOffset = 4;
// The vehicle type whose radio call is followed by the satellite dish's sound.
constexpr int kSatelliteVehicleType = 201;
constexpr int kSquadRoleType = 2;

bool IsPlayerSlot(int player) { return player >= 0 && player < EScene::kPlayerSlots; }
bool IsGroupNumber(int group) { return group >= 0 && group < EScene::kSelectionGroups; }

bool VoiceControlEnabled() {
  const BLCVarManager* cvars = BLCVarManager::Peek();
  const BLCVar* var = cvars != nullptr ? cvars->Find("zq_voiceenabled") : nullptr;
  return var != nullptr && var->GetBool();
}

// During a game only units may be selected: shown, not blocked, with the unit flag, and a person
// or a vehicle that is not a wreck.
bool IsSelectableUnit(const EGenericObject& object) {
  if (object.HasFlag(OF_HIDDEN) || object.HasFlag(OF_BLOCKED) || object.HasFlag(OF_FLAG_30)) return false;
  if (!object.mPlayerUnit) return false;
  if (object.mKind == AK_PERSON) return true;
  return object.mKind == AK_VEHICLE && !object.IsWrecked();
}

// The units the running mission's selection hook is asked about: squad persons and squad
// vehicles.
bool IsOfferedToMission(const EGenericObject& object) {
  if (object.mKind == AK_PERSON) return object.GetRoleType() == kSquadRoleType;
  return object.mKind == AK_VEHICLE && !object.IsCivil();
}

// The spoken answer of a unit the local player selected.
void AcknowledgeSelection(const EGenericObject& object) {
  if (!object.IsLocalPlayerUnit()) return;
  if (object.mKind == AK_PERSON) {
    PlayUnitCommandResponse(object, u"select");
    return;
  }
  if (object.mKind != AK_VEHICLE || object.IsCivil()) return;
  if (!VoiceControlEnabled()) {
    PlayUnitCommandResponse(object, u"select");
    return;
  }
  // With voice control the vehicle answers on the radio with its number.
  ESoundSystem* sound = ESoundSystem::Get();
  UnitVoice voice;
  if (sound == nullptr || !GetUnitVoice(object, voice)) return;
  const BLString call =
      BLString::FromFormat(kRadioCallFormat, voice.set.GetText(), object.GetVehicleNumber() + kRadioCallOffset);
  sound->PlayLocalSample2D(call.ToWide().GetText(), false);
  if (object.GetVehicleTypeCode() == kSatelliteVehicleType) sound->PlayLocalSample2D(kSatelliteSound, false);
}

void NotifySelectionChanged() {
  SceneGameSession& session = GetSceneGameSession();
  if (session.Exists()) session.OnSelectionChanged();
}

std::vector<int32_t> SelectionIds(const EScene::Selection& selection) {
  std::vector<int32_t> ids;
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) ids.push_back(node->mValue->GetId());
  return ids;
}

// The editor's step for deselecting everything of a player: it holds the selection that was
// taken away, by identifier, since the history outlives objects. Undoing puts it back (objects
// that left the scene meanwhile are skipped) and keeps the selection it replaced, so undo and
// redo swap the two.
class DeselectUndoStep final : public UndoStep {
 public:
  DeselectUndoStep(int player, const EScene::Selection& selection)
      : UndoStep(BLString("Deselect:")), mPlayer(player), mIds(SelectionIds(selection)) {}

  bool Undo() override {
    EScene* scene = EScene::Get();
    if (scene == nullptr || !IsPlayerSlot(mPlayer)) return false;
    EScene::Selection& selection = scene->mSelections[mPlayer];
    std::vector<int32_t> current = SelectionIds(selection);
    std::vector<EGenericObject*> leaving;
    for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) leaving.push_back(node->mValue);
    for (EGenericObject* object : leaving) object->DeselectForPlayer(mPlayer);
    selection.RemoveAll();
    scene->mSelectionChanged = true;
    NotifySelectionChanged();
    for (int32_t id : mIds)
      if (EGenericObject* object = scene->FindGenericObject(id)) scene->SelectForPlayer(mPlayer, object, true);
    mIds = std::move(current);
    return true;
  }
  bool Redo() override { return Undo(); }
  int GetSize() const override { return 0; }

 private:
  int mPlayer;
  std::vector<int32_t> mIds;
};

// The corners of a box, corner i taking the maximum on x for bit 0, y for bit 1 and z for bit 2;
// the twelve edges join corners that differ in one bit.
constexpr std::array<std::pair<int, int>, 12> kBoxEdges = {{{0, 1},
                                                            {2, 3},
                                                            {4, 5},
                                                            {6, 7},
                                                            {0, 2},
                                                            {1, 3},
                                                            {4, 6},
                                                            {5, 7},
                                                            {0, 4},
                                                            {1, 5},
                                                            {2, 6},
                                                            {3, 7}}};

struct ScreenRect {
  float minX, maxX, minY, maxY;
  bool Contains(float x, float y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// Whether the screen segment crosses one of the rectangle's four sides: a left or right side
// counts with its crossing's y within the rectangle, a top or bottom side with its x.
bool CrossesRectangle(float ax, float ay, float bx, float by, const ScreenRect& r) {
  double t = 0.0, x = 0.0, y = 0.0;
  for (const float sideX : {r.minX, r.maxX}) {
    if (SegmentsIntersect2D(ax, ay, bx, by, sideX, r.minY, sideX, r.maxY, t, x, y) && y >= r.minY && y <= r.maxY)
      return true;
  }
  for (const float sideY : {r.minY, r.maxY}) {
    if (SegmentsIntersect2D(ax, ay, bx, by, r.minX, sideY, r.maxX, sideY, t, x, y) && x >= r.minX && x <= r.maxX)
      return true;
  }
  return false;
}

// Whether the object's box, projected and shrunk half-way towards the mean of its projected
// corners, has an edge crossing the rectangle. False when the model has no box or a corner does
// not project.
bool BoxCrossesRectangle(const EGenericObject& object, const ScreenRect& rect, const SceneApplication& application) {
  const auto* entity = dynamic_cast<const eng::ModelEntity*>(object.mEntity);
  const eng::Model* model = entity != nullptr ? entity->GetModel() : nullptr;
  if (model == nullptr) return false;
  const eng::BoundingBox& box = model->GetBounds();
  if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)) return false;
  std::array<float, 8> xs{};
  std::array<float, 8> ys{};
  float meanX = 0.0f, meanY = 0.0f;
  for (int i = 0; i < 8; ++i) {
    const eng::Vec3 local{(i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
                          (i & 4) != 0 ? box.max.z : box.min.z};
    const eng::Vec3 world = object.mRotation * local + object.mPosition;
    if (!application.ProjectToScreen(world, xs[i], ys[i])) return false;
    meanX += xs[i];
    meanY += ys[i];
  }
  meanX /= 8.0f;
  meanY /= 8.0f;
  for (int i = 0; i < 8; ++i) {
    xs[i] = (xs[i] + meanX) * 0.5f;
    ys[i] = (ys[i] + meanY) * 0.5f;
  }
  for (const auto& [a, b] : kBoxEdges) {
    if (CrossesRectangle(xs[a], ys[a], xs[b], ys[b], rect)) return true;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The player slots' lists

const EScene::Selection& EScene::GetPlayerSelection(int player) const {
  static const Selection kNone;
  return IsPlayerSlot(player) ? mSelections[player] : kNone;
}

int EScene::GetActivePlayer() {
  const SceneGameSession& session = GetSceneGameSession();
  return session.Exists() ? session.GetActivePlayer() : 0;
}

bool EScene::SelectForPlayer(int player, EGenericObject* object, bool acknowledge) {
  if (!IsPlayerSlot(player) || object == nullptr || object->IsSelectedByPlayer(player)) return false;
  SceneGameSession& session = GetSceneGameSession();
  const bool game = session.Exists();
  if (game && !IsSelectableUnit(*object)) return false;
  object->SelectForPlayer(player);
  Selection& selection = mSelections[player];
  if (acknowledge) {
    if (!game) {
      selection.AddTail(object);
      mSelectionChanged = true;
      return true;
    }
    if (player == GetActivePlayer()) AcknowledgeSelection(*object);
  }
  EMission* mission = RunningMission();
  if (game && mission != nullptr && IsOfferedToMission(*object) && !mission->IsSelectionAllowed(object)) {
    object->DeselectForPlayer(player);
  } else {
    selection.AddTail(object);
    mSelectionChanged = true;
  }
  if (game) session.OnSelectionChanged();
  return true;
}

bool EScene::DeselectForPlayer(int player, EGenericObject* object) {
  if (!IsPlayerSlot(player) || object == nullptr) return false;
  object->DeselectForPlayer(player);
  Selection& selection = mSelections[player];
  bool found = false;
  for (auto* node = selection.GetHead(); node != nullptr;) {
    auto* next = node->GetNext();
    if (node->mValue == object) {
      selection.Remove(node);
      found = true;
    }
    node = next;
  }
  if (!found) return false;
  mSelectionChanged = true;
  NotifySelectionChanged();
  return true;
}

bool EScene::DeselectForAllPlayers(EGenericObject* object) {
  bool result = false;
  for (int player = 0; player < kPlayerSlots; ++player)
    if (DeselectForPlayer(player, object)) result = true;
  return result;
}

void EScene::DeselectAllForPlayer(int player, bool undo) {
  if (!IsPlayerSlot(player)) return;
  SceneEditor& editor = GetSceneEditor();
  if (undo && editor.Exists()) editor.AddUndoStep(std::make_unique<DeselectUndoStep>(player, mSelections[player]), true);
  Selection& selection = mSelections[player];
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->DeselectForPlayer(player);
  selection.RemoveAll();
  mSelectionChanged = true;
  NotifySelectionChanged();
}

// ---------------------------------------------------------------------------------------------
// Selecting by rectangle

bool EScene::SelectInRectangle(float x1, float y1, float x2, float y2) {
  const ScreenRect rect{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
  const SceneApplication& application = GetSceneApplication();
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  eng::Vec3 camera;
  eng::Vec3 view;
  if (!application.GetPickRay(width * 0.5f, height * 0.5f, camera, view)) return false;
  view = view.Normalized();

  bool result = false;
  bool spoken = false;  // a unit of this rectangle has been newly selected (and answered)
  mGenericObjects.SetIterating(true);
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    auto* object = static_cast<EGenericObject*>(node->mValue);
    if (object->mHidden || object->HasFlag(OF_HIDDEN) || object->mEntity == nullptr) continue;
    if ((object->mPosition - camera).Dot(view) <= 0.0f) continue;  // behind the camera
    float x = 0.0f, y = 0.0f;
    bool hit = application.ProjectToScreen(object->mPosition, x, y) && rect.Contains(x, y);
    if (!hit && !object->IsParticlePrototype()) hit = BoxCrossesRectangle(*object, rect, application);
    if (!hit) continue;
    if (object->IsSelected()) result = true;
    if (Select(object, !spoken)) spoken = true;
  }
  mGenericObjects.SetIterating(false);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Own units and the message to the host

bool EScene::IsOwnSquadUnit(const EGenericObject* object) const {
  return object != nullptr && object->IsSquadUnit() && object->GetPlayer() == GetActivePlayer();
}

void EScene::DeselectForeignUnits() {
  const Selection& selection = GetSelection();
  std::vector<EGenericObject*> foreign;
  bool own = false;
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) {
    if (IsOwnSquadUnit(node->mValue)) {
      own = true;
    } else {
      foreign.push_back(node->mValue);
    }
  }
  if (!own) return;
  for (EGenericObject* object : foreign) Deselect(object);
}

void EScene::SendSelectionIfChanged() {
  if (!mSelectionChanged) return;
  std::vector<int32_t> ids;
  const Selection& selection = GetSelection();
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) ids.push_back(node->mValue->mID);
  GetSceneNetEvents().QueueSelection(ids);
  mSelectionChanged = false;
}

// ---------------------------------------------------------------------------------------------
// Selection groups

void EScene::StoreSelectionGroup(int group) {
  if (!IsGroupNumber(group)) return;
  mLastRecalledGroup = -1;
  BLList<int32_t>& ids = mSelectionGroups[group];
  ids.RemoveAll();
  const Selection& selection = GetSelection();
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) ids.AddTail(node->mValue->mID);
}

void EScene::RecallSelectionGroup(int group) {
  if (!IsGroupNumber(group)) return;
  const bool alt = GetSceneApplication().IsKeyDown(kKeyLAlt);
  const int player = GetActivePlayer();
  DeselectAllForPlayer(player, true);
  bool first = true;
  bool moved = false;
  for (auto* node = mSelectionGroups[group].GetHead(); node != nullptr; node = node->GetNext()) {
    EGenericObject* object = FindGenericObject(node->mValue);
    if (object == nullptr) continue;
    SelectForPlayer(player, object, first);
    first = false;
    // The second recall in a row looks at the group's first object inside the map.
    if (!moved && group == mLastRecalledGroup && !alt && IsActorInsideMapBoundary(object)) {
      if (mCamera != nullptr) mCamera->SetLookAtPoint(object->mPosition);
      moved = true;
    }
  }
  mLastRecalledGroup = alt || moved ? -1 : group;
}

void EScene::ClearSelectionGroup(int group) {
  if (IsGroupNumber(group)) mSelectionGroups[group].RemoveAll();
}

void EScene::AddToSelectionGroup(const EGenericObject* object, int group) {
  if (object != nullptr && IsGroupNumber(group)) mSelectionGroups[group].AddTail(object->mID);
}

bool EScene::RemoveFromSelectionGroup(const EGenericObject* object, int group) {
  if (object == nullptr || !IsGroupNumber(group)) return false;
  auto* node = mSelectionGroups[group].Find(object->mID);
  return node != nullptr && mSelectionGroups[group].RemoveNode(node);
}

bool EScene::IsInSelectionGroup(const EGenericObject* object, int group) const {
  return object != nullptr && IsGroupNumber(group) && mSelectionGroups[group].Find(object->mID) != nullptr;
}

bool EScene::IsSelectionGroupEmpty(int group) const {
  return !IsGroupNumber(group) || mSelectionGroups[group].IsEmpty();
}

bool EScene::HasSelectionGroup(int group) const { return IsGroupNumber(group) && !mSelectionGroups[group].IsEmpty(); }

void EScene::RemoveFromAllSelectionGroups(int32_t id) {
  for (BLList<int32_t>& ids : mSelectionGroups) {
    if (auto* node = ids.Find(id)) ids.RemoveNode(node);
  }
}
