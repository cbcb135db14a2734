// The cut-away view of an enterable house (ceiling, upper floors and upper lights hidden while
// the player's units are inside), its visibility overrides, the night light at the entrance, the
// jump-pad target, and the "oh" and "ch" console commands.
#include <algorithm>
#include <memory>

#include "baselib/command.h"
#include "engine/render/model_entity.h"
#include "particles/particle_effect.h"
#include "game/objects/child_part.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// A part shown or hidden with its entity, and an emitter part's effect lights with it.
void ShowPart(EChildPart& part, bool visible) {
  // The flag is stored even when the part has no model entity; the two steps below then skip
  // whatever the part lacks.
  part.visible = visible;
  if (auto* entity = dynamic_cast<eng::ModelEntity*>(part.entity)) entity->SetVisibleBitmask(visible ? 1u : 0u);
  if (ParticleEffect* effect = GetChildPartEffect(part)) effect->SetLightsVisible(visible);
}

// Whether a light reaches above the line: its position, or any point of its lit polygons.
bool LightAbove(const PrototypeLight& light, float line) {
  // The comparison is strict, and a light placed below the line still counts when one lit polygon
  // reaches over it: with a line of 425, a lamp at 400 with a polygon point at 430 is above.
  if (light.offset.z > line) return true;
  for (const LitPolygon& polygon : light.litPolygons)
    for (const eng::Vec4& point : polygon.points)
      if (point.z > line) return true;
  return false;
}

// Gathers the houses first and calls `fn` after the walk has ended, so `fn` may change the scene's
// map. It must not delete a house still waiting in the list, as these are raw pointers.
template <class Fn>
void ForEachOpenHouse(Fn fn) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  std::vector<EOpenHouse*> houses;
  for (auto* node = scene->mOpenHouses.First(); node != nullptr; node = scene->mOpenHouses.Next(node))
    if (node->mValue != nullptr && node->mValue->GetKind() == AK_OPEN_HOUSE)
      houses.push_back(static_cast<EOpenHouse*>(node->mValue));
  for (EOpenHouse* house : houses) fn(*house);
}

bool OpenCutawaysCommand(const BLString& /*args*/) {
  ForEachOpenHouse([](EOpenHouse& house) { house.OpenCutaway(true); });
  return true;
}

bool CloseCutawaysCommand(const BLString& /*args*/) {
  ForEachOpenHouse([](EOpenHouse& house) { house.CloseCutaway(true); });
  return true;
}

}  // namespace

void EOpenHouse::RegisterCommands() {
  // Function-local statics, so the commands are built on the first call and a repeated call adds
  // nothing.
  static BLConsoleCommand openHouses("oh", &OpenCutawaysCommand);
  static BLConsoleCommand closeHouses("ch", &CloseCutawaysCommand);
}

// ------------------------------------------------------------------------------------------
// Visibility
// ------------------------------------------------------------------------------------------

void EOpenHouse::ShowWallAndDoorParts(bool visible) {
  for (auto* parts : {&mWallParts, &mDoorParts})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node)) ShowPart(*node->mValue, visible);
}

void EOpenHouse::Hide() {
  // A repeated call ends here, whereas HideAll has no such test and does its work on each call.
  if (mHidden) return;
  EGenericObject::Hide();
  ShowWallAndDoorParts(false);
  SetUpperFloorsVisible(false);
  if (HasFlag(OF_HIDDEN)) HideModel();
}

void EOpenHouse::Show() {
  if (!mHidden) return;
  EGenericObject::Show();
  ShowWallAndDoorParts(true);
  SetUpperFloorsVisible(true);
  // Must come last: the calls above have just turned parts visible, which a house flagged
  // OF_HIDDEN may not keep.
  if (HasFlag(OF_HIDDEN)) HideModel();
}

void EOpenHouse::HideAll() {
  EGenericObject::HideAll();
  ShowWallAndDoorParts(false);
  SetUpperFloorsVisible(false);
  if (HasFlag(OF_HIDDEN)) HideModel();
}

void EOpenHouse::SetBurning(bool on) {
  EGenericObject::SetBurning(on);
  // Runs after the base has taken the new state, because ShouldOpen asks IsBurning().
  UpdateCutaway();
}

bool EOpenHouse::CollectTechniques(std::vector<std::shared_ptr<eng::Technique>>& out, const char* name) {
  if (!EGenericObject::CollectTechniques(out, name)) return false;
  // The parts are drawn with the house's techniques.
  const size_t own = out.size();
  // Appends the first `own` entries once more for a part with an entity. As `own` was read before
  // any append, the additions don't multiply: 2 techniques and 3 such parts give 2 + 3 * 2 = 8
  // entries.
  const auto addFor = [&](const EChildPart& part) {
    if (part.entity == nullptr) return;
    for (size_t i = 0; i < own; ++i) out.push_back(out[i]);
  };
  for (auto* parts : {&mWallParts, &mDoorParts})
    for (auto* node = parts->First(); node != nullptr; node = parts->Next(node)) addFor(*node->mValue);
  addFor(mCeilingPart);
  return true;
}

// ------------------------------------------------------------------------------------------
// Cut-away
// ------------------------------------------------------------------------------------------

bool EOpenHouse::ShouldOpen(int player) const {
  // These two overrides come before every other test, so they open even a house without
  // OF_ACCESSIBLE.
  if (mForcedOpen || mBasketAtWindow) return true;
  const SceneGameSession& session = GetSceneGameSession();
  const bool multiplayer = session.Exists() && session.IsMultiplayerSession();
  // In multiplayer and freeplay-style sessions the accessible flag is required, and injured others
  // or a fire can open the house too. A squad member counts here whatever the injury state.
  if (session.Exists() && (multiplayer || session.IsFreeplayStyle())) {
    if (!HasFlag(OF_ACCESSIBLE)) return false;
    // Units inside open the house; in multiplayer only the player's own, so that another
    // player's unit walking in does not lift this player's roof.
    for (const HouseOccupant* person : mSquadInside)
      if (!multiplayer || person->GetOccupantObject().GetPlayer() == player) return true;
    // No player is compared here, so an injured person from this list opens the house for every
    // player.
    for (const HouseOccupant* person : mOthersInside)
      if (person->GetOccupantObject().GetInjuryState() >= 1) return true;
    if (IsBurning() && mBurningOpenTicks > 0) return true;
  }
  // Decides for the remaining sessions, or when there is none: a squad member with injury state 0
  // opens the house, one with state 1 or more does not. In the sessions handled above, a person
  // who could pass this loop has already returned true.
  for (const HouseOccupant* person : mSquadInside) {
    if (multiplayer && person->GetOccupantObject().GetPlayer() != player) continue;
    if (person->GetOccupantObject().GetInjuryState() < 1) return true;
  }
  return false;
}

bool EOpenHouse::IsCutawayOpen() const {
  const SceneGameSession& session = GetSceneGameSession();
  // With player rotation on, the stored flag can't serve every player, so the answer is worked out
  // afresh for the active one.
  if (session.Exists() && session.IsPlayerRotationOn()) return ShouldOpen(session.GetActivePlayer());
  return mCutawayOpen;
}

void EOpenHouse::UpdateCutaway() {
  const SceneGameSession& session = GetSceneGameSession();
  // The 0 is a mere filler: ShouldOpen compares players in multiplayer sessions and ignores the
  // argument otherwise.
  const int player = session.Exists() && session.IsMultiplayerSession() ? session.GetLocalPlayer() : 0;
  if (!ShouldOpen(player)) {
    // Costs nothing when the view is already shut, as CloseCutaway returns at once.
    CloseCutaway(true);
    return;
  }
  if (mCutawayOpen) return;
  mCutawayOpen = true;
  SetUpperFloorsVisible(false);
  OpenDoor(GetEntranceDoorId());
}

void EOpenHouse::OpenCutaway(bool withDoor) {
  if (mCutawayOpen) return;
  mCutawayOpen = true;
  SetUpperFloorsVisible(false);
  if (withDoor) OpenDoor(GetEntranceDoorId());
}

void EOpenHouse::CloseCutaway(bool withDoor) {
  // A forced view refuses to close, so SetForcedOpen has to clear mForcedOpen before it calls
  // this.
  if (!mCutawayOpen || mForcedOpen) return;
  mCutawayOpen = false;
  SetUpperFloorsVisible(true);
  // Walls the view took away stand again, seen by traces, with their effects' lights.
  for (auto* node = mWallParts.First(); node != nullptr; node = mWallParts.Next(node)) {
    EChildPart& part = *node->mValue;
    if (part.entity == nullptr) continue;
    ShowPart(part, true);
    part.traceAccuracy = kWallTraceAccuracy;
  }
  if (withDoor) CloseDoor(GetEntranceDoorId());
  if (HasFlag(OF_HIDDEN)) HideModel();
}

void EOpenHouse::SetForcedOpen(bool forced, bool withDoor, bool closeWhenReleased) {
  // Stored before either call, since CloseCutaway tests it. A release without `closeWhenReleased`
  // leaves the view open until a later UpdateCutaway or CloseCutaway shuts it.
  mForcedOpen = forced;
  if (forced) {
    OpenCutaway(withDoor);
  } else if (closeWhenReleased) {
    CloseCutaway(withDoor);
  }
}

void EOpenHouse::SetUpperFloorsVisible(bool visible) {
  // UpdateHouseFrame calls this every frame in the editor, so a repeat of the last value is
  // dropped there. Outside the editor the cache is neither read nor written, and each call does
  // the full work.
  if (GetSceneEditor().Exists()) {
    if (visible == mFloorsShownCache) return;
    mFloorsShownCache = visible;
  }
  ShowPart(mCeilingPart, visible);

  const HousePrototype* house = GetHousePrototype();
  const int32_t entrance = GetEntranceDoorId();
  const EPrototypeDoor* door = entrance != 0 ? FindDoorElement(entrance) : nullptr;
  if (house == nullptr || door == nullptr) {
    // Without an entrance there is no height to part the floors by: only the ceiling goes.
    if (HasFlag(OF_HIDDEN)) HideModel();
    return;
  }
  const float height = door->mPosition.z;
  for (const PrototypeChild* child : house->mChildren) {
    // Strictly above the line: with the entrance at 50 the line is 175, so a child at 175 stays
    // and one at 176 is switched.
    if (child == nullptr || !(child->mPosition.z > height + kUpperFloorHeight)) continue;
    if (auto* node = mChildren.Find(child->mId)) ShowPart(*node->mValue, visible);
  }

  SwitchUpperLights(visible);
  if (HasFlag(OF_HIDDEN)) HideModel();
}

void EOpenHouse::SwitchUpperLights(bool visible) {
  // Emptied before anything else, even when the function returns early, so IsLightSwitchedOn goes
  // back to the remembered states as soon as the floors are shown.
  mLightsOffByCutaway.clear();
  const HousePrototype* house = GetHousePrototype();
  const int32_t entrance = GetEntranceDoorId();
  const EPrototypeDoor* door = entrance != 0 ? FindDoorElement(entrance) : nullptr;
  if (house == nullptr || door == nullptr) return;
  const float line = door->mPosition.z + kUpperLightHeight;
  if (!visible) {
    // Taken from the prototype's lights and not from the instances, so IsLightSwitchedOn answers
    // correctly for a light that has no instance at the moment.
    for (const PrototypeLight* light : house->mLights)
      if (light != nullptr && LightAbove(*light, line)) mLightsOffByCutaway.push_back(light->id);
  }
  // The instances: off while hidden, without touching the remembered choice; when shown, back to
  // the remembered choice (on when none is remembered).
  std::vector<int32_t> restore;
  for (ELight* light : mLights) {
    const PrototypeLight* description = light->GetDescription();
    if (description == nullptr || !LightAbove(*description, line)) continue;
    if (!visible) {
      // Set on the instance directly, leaving mLightStates as it is; the showing pass reads the
      // choice back from there.
      light->SetOn(false);
    } else if (std::find(restore.begin(), restore.end(), description->id) == restore.end()) {
      // Instances can share an identifier, and each is restored once: instances 4, 4 and 7 lead to
      // two SetLightStatus calls. Those wait until the walk over mLights is done.
      restore.push_back(description->id);
    }
  }
  for (int32_t id : restore) {
    const auto* remembered = mLightStates.Find(id);
    SetLightStatus(id, remembered == nullptr || remembered->mValue != 0);
  }
}

bool EOpenHouse::IsLightSwitchedOn(int32_t lightId) const {
  // The cut-away's list outranks the remembered state, so a light remembered as on still reports
  // off while it is listed.
  if (std::find(mLightsOffByCutaway.begin(), mLightsOffByCutaway.end(), lightId) != mLightsOffByCutaway.end())
    return false;
  const auto* remembered = mLightStates.Find(lightId);
  return remembered == nullptr || remembered->mValue != 0;
}

// ------------------------------------------------------------------------------------------
// Night light
// ------------------------------------------------------------------------------------------

EGenericObject* EOpenHouse::HouseLightObject(int32_t mode) {
  // A reference to the member, so the assignment at the end fills mHouseLight2 or mHouseLight
  // itself. Any mode other than 1 picks the large light; SetHouseLight passes just 1 or 2.
  EGenericObject*& slot = mode == 1 ? mHouseLight2 : mHouseLight;
  if (slot != nullptr) return slot;
  PrototypeManager* manager = PrototypeManager::Get();
  Prototype* prototype =
      manager != nullptr ? manager->GetPrototype(BLString(mode == 1 ? kHouseLightSmall : kHouseLightLarge).ToWide())
                         : nullptr;
  // Without its prototype the light stays off, silently.
  if (prototype == nullptr) return nullptr;
  auto light = std::make_unique<EObject>(prototype);
  light->Initialize();
  // Its lights are marked as a house's night light (the mark travels with their stored form).
  light->SetLightsFlag(true);
  // The member takes ownership here, after the object is set up; until then the unique_ptr would
  // delete it.
  slot = light.release();
  return slot;
}

void EOpenHouse::SetHouseLight(int32_t mode) {
  // Stands before the test for an unchanged mode because the frame update passes the current mode
  // and relies on this refresh alone.
  if (mode == 1 && mHouseLight2 != nullptr) mHouseLight2->RefreshLights(false);
  if (mode == 2 && mHouseLight != nullptr) mHouseLight->RefreshLights(false);
  if (mode == mHouseLightMode) return;
  // Stored even if the light object can't be made, so calls with the same mode don't try again; a
  // change of mode does.
  mHouseLightMode = mode;
  if (mode != 1 && mode != 2) {
    if (mHouseLight2 != nullptr) mHouseLight2->Hide();
    if (mHouseLight != nullptr) mHouseLight->Hide();
    return;
  }
  EGenericObject* light = HouseLightObject(mode);
  if (light == nullptr) return;
  if (EGenericObject* other = mode == 1 ? mHouseLight : mHouseLight2) other->Hide();
  light->Show();
  eng::Vec4 entrance;
  GetApproachPoint(entrance, nullptr, kApproachEntranceOutside, nullptr);
  // The position is set when the mode changes, not on each frame: an outside entrance point at z
  // 20 puts the light at 120.
  light->SetTransformAndPlace({entrance.x, entrance.y, entrance.z + kHouseLightRaise}, light->mRotation);
  light->RefreshLights(true);
}

void EOpenHouse::UpdateHouseFrame() {
  SetHouseLight(mHouseLightMode);
  const SceneEditor& editor = GetSceneEditor();
  // A hidden house is left out, otherwise this call would bring its upper floors back into view.
  if (editor.Exists() && !mHidden) SetUpperFloorsVisible((editor.GetOptionBits() & kEditorHideUpperFloors) == 0);
}

// ------------------------------------------------------------------------------------------
// Jump-pad target
// ------------------------------------------------------------------------------------------

bool EOpenHouse::HasJumppadTarget() const {
  const HousePrototype* house = GetHousePrototype();
  return house != nullptr && house->mJumppadUsed;
}

eng::Vec4 EOpenHouse::GetJumppadTargetPosition() const {
  const HousePrototype* house = GetHousePrototype();
  // The origin is also a possible position, so ask HasJumppadTarget first; this function does not
  // test mJumppadUsed.
  if (house == nullptr) return {0.0f, 0.0f, 0.0f, 1.0f};
  const eng::Vec4& local = house->mJumppadPosition;
  // The point is raised by 100 before the ground is looked up, and the ground height then replaces
  // z. Without a grid the raise remains: a target at z 30 is returned at 130.
  eng::Vec3 point = ToWorld({local.x, local.y, local.z}) + eng::Vec3{0.0f, 0.0f, 100.0f};
  if (SceneGrid* grid = GetSceneGrid()) point.z = grid->GetGroundHeight(point);
  return {point.x, point.y, point.z, 1.0f};
}

eng::Mat3 EOpenHouse::GetJumppadTargetRotation() const {
  const HousePrototype* house = GetHousePrototype();
  if (house == nullptr) return eng::Mat3();
  // The local rotation stands on the left and the house's on the right; matrix products don't
  // commute, so the order has to stay.
  return house->mJumppadRotation * mRotation;
}
