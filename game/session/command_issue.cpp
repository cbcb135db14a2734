/*
 * Turns clicks and map positions into commands for the selected units and runs a client's command
 * on the host. IssueCommandAtScreenPoint chooses the command for a click, IssueCommandAtPosition
 * reuses the armed move, and both end in Game::IssueCommand, which tests each selected unit and
 * then sends the command, runs it or does both, depending on the session kind.
 * MPCommandEvent::Execute feeds a received command into the same method. The target point is not
 * an argument of IssueCommand: it must already stand in the panel or the cursor position. Sounds,
 * markers and window changes go through the replaceable CommandIssueHost.
 */
#include "game/session/command_issue.h"

#include <cmath>

#include "audio/voice_responses.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_keys.h"
#include "game/missions/mission.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype_child.h"
#include "game/objects/unit_voice.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/session/session_selection.h"
#include "input/inputmgr.h"

namespace {

CommandIssueHost gCommandIssueDefaultHost;
// Not owned: whoever installs a host keeps it alive until it is replaced. Null selects the default
// host above.
CommandIssueHost* gCommandIssueHost = nullptr;

// Group 100 holds the equipment commands; group 17 "Redirect".
constexpr int32_t kIssueEquipmentGroup = 100;
constexpr int32_t kIssueRedirectGroup = 17;
// A vehicle's acknowledgement of a move while voice control is on.
constexpr int kVoiceControlMoveEntry = 16;
// Session kinds 11 (a client that sends its commands and also runs them) and 12 (a host).
constexpr int kSendingAndRunningClient = 11;
constexpr int kLastHostKind = 12;
// The click priority every usable command beats.
constexpr int32_t kLowestClickPriority = -100001;

// Null matches nothing. Without the first test, "no armed command" would equal a default move the
// registry does not have, and callers would treat it as a move.
bool IssueSameCommand(const ECommand* command, const ECommand* other) { return command != nullptr && command == other; }

// The first registered "MoveTo" or "FlyTo".
bool IsDefaultMoveCommand(const ECommand* command) {
  const ECommandRegistry& registry = ECommandRegistry::Get();
  return IssueSameCommand(command, registry.GetDefaultMoveTo()) || IssueSameCommand(command, registry.GetDefaultFlyTo());
}

// The four remembered movement commands.
bool IsMovementCommand(const ECommand* command) {
  // Wider than IsDefaultMoveCommand: this set decides who gets a move marker, the narrower one
  // which armed command survives a click on something else.
  const ECommandRegistry& registry = ECommandRegistry::Get();
  return IsDefaultMoveCommand(command) || IssueSameCommand(command, registry.GetDefaultFlyToLanding()) ||
         IssueSameCommand(command, registry.GetDefaultDroneFlyTo());
}

// A person held by someone: carried, or inside a vehicle or house.
bool IsHeldPerson(EGenericObject* object) {
  return object != nullptr && object->GetKind() == AK_PERSON && CommandPanel::FindCommandHolder(*object) != nullptr;
}

// Refuses NaN and infinity in each component, w included, before a peer's numbers reach the cursor
// position.
bool IssueFinite(const eng::Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

}  // namespace

void CommandIssueHost::PlayCommandVoice(const char* command, const char* voiceSet, int entry,
                                        const eng::Vec3& position) {
  EVoiceResponses* voices = EVoiceResponses::GetCommandVoices();
  if (voices == nullptr || command == nullptr || voiceSet == nullptr) return;
  const BLWString name(command);
  voices->PlayCommandResponse(name.GetText(), voiceSet, entry, position);
}

void CommandIssueHost::StartMarker(const char* effect, const eng::Vec4& position) {
  Game::StartParticleEffect(effect, position);
}

// Without a route finder no position counts as free, so IssueCommandAtPosition then issues no
// move.
bool CommandIssueHost::FindFreePosition(const EGenericObject& unit, eng::Vec3& point, float radius) {
  ERouteFinder* finder = ERouteFinder::Get();
  return finder != nullptr && finder->FindFreePositionNear(&unit, point, radius, 0);
}

void SetCommandIssueHost(CommandIssueHost* host) { gCommandIssueHost = host; }

CommandIssueHost& GetCommandIssueHost() {
  return gCommandIssueHost != nullptr ? *gCommandIssueHost : gCommandIssueDefaultHost;
}

// ---------------------------------------------------------------------------------------------
// Game::IssueCommand
// ---------------------------------------------------------------------------------------------

bool Game::IssueCommand(ECommand* command, EGenericObject* target, int32_t childId, bool playVoice,
                        bool skipGroupCheck) {
  // 1.
  if (command == nullptr) return false;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  CommandPanel& panel = *mCommandPanel;
  const EScene::Selection& selection = scene->GetSelection();

  // 2. A target that is one of the player's units, or a person someone holds, counts as own.
  bool ownTarget = false;
  // One local unit in the selection is enough for a held person to count as own, whoever holds
  // that person. Units of other players are passed over and never make the target own.
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) {
    EGenericObject* unit = node->mValue;
    if (!unit->IsLocalPlayerUnit()) continue;
    if (target != nullptr && (target == unit || IsHeldPerson(target))) {
      ownTarget = true;
      // The command still lacks a real target, so it is armed for a later click. True here means
      // "armed": no unit has received anything yet.
      if (command->mNeedsPickedTarget) {
        panel.SetBlinkCommand(command);
        return true;
      }
      break;
    }
  }

  // 3. Equipment comes from the nearest vehicle that hands it out.
  bool redirected = false;
  // Only a click on an own target is redirected; equipment clicked directly on a vehicle keeps
  // that vehicle. Distances are measured from the first selected unit, not from the one that was
  // clicked.
  if (zq_autogetequipment.GetBool() && command->mGroup == kIssueEquipmentGroup && ownTarget) {
    EGenericObject* first = selection.GetHead() != nullptr ? selection.GetHead()->mValue : nullptr;
    EGenericObject* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (auto* node = scene->mVehicles.First(); node != nullptr && first != nullptr; node = scene->mVehicles.Next(node)) {
      auto* vehicle = dynamic_cast<EGenericObject*>(node->mValue);
      if (vehicle == nullptr || !vehicle->HasFlag(command->mEquipmentSource)) continue;
      const float distance = vehicle->GetEdgeDistance2D(*first);
      // Strictly nearer wins, so a tie keeps the earlier vehicle: with distances 12, 7 and 7 the
      // second one is taken.
      if (nearest == nullptr || distance < nearestDistance) {
        nearest = vehicle;
        nearestDistance = distance;
      }
    }
    // ownTarget must fall together with the change of target, or step 5 could hand each unit
    // itself instead of the vehicle. If no vehicle qualifies, both stay as they were and the
    // checks below decide.
    if (nearest != nullptr) {
      target = nearest;
      ownTarget = false;
      redirected = true;
    }
  } else if (command->mGroup == kIssueRedirectGroup) {
    // Keeps the clicked object as the target for each unit; a unit is never put in its place in
    // step 5.
    ownTarget = false;
  }

  // 4.
  if (!skipGroupCheck && !CommandPanel::CanSelectionExecute(command, target, childId, false)) return false;

  // 5. Per unit.
  const char* name = command->GetName().GetText();
  EMission* mission = mMission;
  // A client match only sends, the sending and running client does both, and single player and the
  // hosts only run.
  const bool sends = mSessionKind == session_kind::kClientMatch || mSessionKind == kSendingAndRunningClient;
  const bool runs = mSessionKind == session_kind::kSinglePlayer || mSessionKind == session_kind::kHostLoading ||
                    mSessionKind == session_kind::kHostMatch || mSessionKind == session_kind::kHostRestart ||
                    mSessionKind == kSendingAndRunningClient || mSessionKind == kLastHostKind;
  bool result = false;
  // The pushes may change the selection (a unit boarding a vehicle): the units are taken first.
  std::vector<int32_t> unitIds;
  for (auto* node = selection.GetHead(); node != nullptr; node = node->GetNext()) unitIds.push_back(node->mValue->GetId());
  // -1 stands for "no target"; ids from 0 up are looked up again for each unit.
  const int32_t targetId = target != nullptr ? target->GetId() : -1;
  // Each id is resolved anew because the pushes of an earlier unit may have removed a later one. A
  // unit that fails a check is skipped without stopping the others; one accepted unit makes the
  // whole call succeed.
  for (int32_t unitId : unitIds) {
    EGenericObject* unit = scene->FindGenericObject(unitId);
    if (unit == nullptr || !unit->IsLocalPlayerUnit() || !unit->IsInterruptible() ||
        !unit->IsCommandObjectEnabled(command))
      continue;
    // A target removed by an earlier unit's pushes is none.
    EGenericObject* current = targetId >= 0 ? scene->FindGenericObject(targetId) : nullptr;
    // With an own target that is a selected unit, each unit acts on itself: three selected units
    // and a click on one of them give three commands, each with its own unit as target. Otherwise
    // all share the one target.
    EGenericObject* unitTarget = ownTarget && panel.IsTargetSelectedUnit() ? unit : current;
    if (!command->CheckTargetFiltered(unit, unitTarget, childId)) continue;
    if (mission != nullptr && !mission->IsCommandAllowed(name, unit, unitTarget)) continue;
    if (sends) {
      // The command event names no units, so the selection has to go out before it; in the other
      // order the host would apply the command to the previous selection.
      scene->SendSelectionIfChanged();
      eng::Vec4 point;
      GetCommandTargetPosition(point);
      eng::Vec4 offset = point;
      if (unitTarget != nullptr) {
        // With a target the point travels relative to it, so it stays on the object even if the
        // host has it elsewhere. Without one, the absolute point is sent.
        offset = eng::Vec4{point.x - unitTarget->mPosition.x, point.y - unitTarget->mPosition.y,
                           point.z - unitTarget->mPosition.z, 1.0f};
      }
      QueueNetEventSecondary(std::make_unique<MPCommandEvent>(
          command->GetName(), unitTarget != nullptr ? unitTarget->GetId() : -1, offset, childId));
    }
    // The mission's two calls enclose the push and happen only where the command runs; OnIssued
    // below is also reached on a client that merely sends.
    if (runs) {
      if (mission != nullptr) mission->OnBeforeCommand(name, unit, unitTarget);
      command->PushActionsDispatch(unit, unitTarget, childId);
      if (mission != nullptr) mission->OnAfterCommand(name, unit, unitTarget);
    }
    command->OnIssued(unit, unitTarget, childId);
    mCommandIssued = true;
    mHighlightIconsShown = false;
    mHighlightAlpha = 0.0f;
    result = true;
  }
  // 6.
  if (!result) return false;

  // 7. One acknowledgement.
  const EScene::Selection& after = scene->GetSelection();
  // The first unit still selected speaks for all, even if another one took the command. If the
  // pushes emptied the selection, nobody speaks. Remote commands stay silent.
  if (playVoice && !mRemoteCommand && after.GetHead() != nullptr) {
    const EGenericObject& speaker = *after.GetHead()->mValue;
    UnitVoice voice;
    const uint32_t kind = speaker.GetKind();
    if ((kind == AK_PERSON || kind == AK_VEHICLE) && GetUnitVoice(speaker, voice)) {
      int entry = voice.variant;
      if (kind == AK_VEHICLE && SessionCVarInt("zq_voiceenabled", 0) != 0 &&
          (BLAnsiCompareNoCase(name, "MoveTo") == 0 || BLAnsiCompareNoCase(name, "FlyTo") == 0))
        entry = kVoiceControlMoveEntry;
      // -1 means no voice. The voice control entry is set before this test, so a vehicle whose
      // variant is -1 still answers a move while voice control is on.
      if (entry != -1)
        GetCommandIssueHost().PlayCommandVoice(name, voice.set.GetText(), entry,
                                               eng::Vec3{speaker.mPosition.x, speaker.mPosition.y, speaker.mPosition.z});
    }
  }

  // 8. Marker and radar.
  if (!mRemoteCommand) {
    if (IsMovementCommand(command)) PlaceMoveMarker();
    if (redirected) {
      // Looked up again by id, since the pushes above may have removed the vehicle.
      if (EGenericObject* vehicle = scene->FindGenericObject(targetId))
        GetCommandIssueHost().PingRadar(eng::Vec4{vehicle->mPosition.x, vehicle->mPosition.y, vehicle->mPosition.z, 1.0f});
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Clicks, orders and the minimap
// ---------------------------------------------------------------------------------------------

bool Game::IssueCommandAtScreenPoint(float x, float y, bool primary) {
  CommandPanel& panel = *mCommandPanel;
  // 1. The armed command, where it applies.
  ECommand* armed = panel.GetBlinkCommand();
  if (panel.CheckBlinkCommandAt(x, y)) {
    if (!IssueCommand(armed, panel.GetTargetObject(), panel.GetTargetChildId(), true, false)) {
      // A refused command does not stay armed. In the left-click scheme a non-primary click then
      // also clears the selection and counts as handled, so the caller does not try anything else.
      panel.SetBlinkCommand(nullptr);
      if (zq_leftclicksystem.GetBool() && !primary) {
        if (EScene* scene = EScene::Get()) scene->DeselectAll(false);
        GetCommandIssueHost().ClearUnitInfoBar();
        return true;
      }
      return false;
    }
    // A command with mStaysArmed remains for the next click; others are used up by one success.
    if (armed == nullptr || !armed->mStaysArmed) panel.SetBlinkCommand(nullptr);
    return true;
  }
  // 2. Another armed command that does not apply here is dropped.
  if (panel.GetBlinkCommand() != nullptr && !IsDefaultMoveCommand(panel.GetBlinkCommand())) {
    // A default move is spared and falls through to step 3, so a click on an object can still find
    // a more fitting command while the move stays armed.
    panel.SetBlinkCommand(nullptr);
    return false;
  }
  // 3. The commands usable on the object under the point.
  const std::vector<ECommand*>& usable = panel.CollectCommands(x, y, 1.0f, false);
  ECommand* chosen = nullptr;
  // A single usable command is taken without looking at its priority, its preference or the kind
  // of click.
  if (usable.size() == 1) {
    chosen = usable.front();
  } else if (zq_leftclicksystem.GetBool()) {
    // A non-primary click takes the first usable command, a primary click the first preferred one.
    // If none is preferred, nothing is chosen and the method returns false.
    for (ECommand* command : usable) {
      if (!primary || command->mPreferredByClickScheme) {
        chosen = command;
        break;
      }
    }
  } else {
    // The highest priority wins and a tie goes to the earlier command: 5, 20, 20 picks the second.
    int32_t best = kLowestClickPriority;
    for (ECommand* command : usable) {
      if (command->mClickPriority > best) {
        chosen = command;
        best = command->mClickPriority;
      }
    }
  }
  if (chosen == nullptr) return false;
  // 4.
  return IssueCommand(chosen, panel.GetTargetObject(), panel.GetTargetChildId(), true, false);
}

namespace {

// The pending orders go to the ground under the screen point.
void ConfirmOrderAtScreenPoint(Game& game, float x, float y) {
  // A point that hits no terrain leaves the order placement active, so the player can click again.
  eng::Vec3 ground;
  if (GetCommandPanelWorld().TerrainUnderScreenPoint(x, y, ground))
    game.ConfirmOrderPosition(eng::Vec4{ground.x, ground.y, ground.z, 1.0f});
}

}  // namespace

void Game::OnRightClick(float x, float y) {
  CommandPanel& panel = *mCommandPanel;
  EScene* scene = EScene::Get();
  if (!zq_leftclicksystem.GetBool()) {
    if (IssueCommandAtScreenPoint(x, y, true)) {
      // Also drops a command that mStaysArmed had kept through the successful click.
      panel.SetBlinkCommand(nullptr);
      return;
    }
    if (mOrderPlacement) {
      ConfirmOrderAtScreenPoint(*this, x, y);
      return;
    }
    // The second try is not a plain repeat: the first may have dropped an armed command and
    // returned false, and now the commands usable on the object get their turn. The last argument
    // has no effect in this scheme.
    IssueCommandAtScreenPoint(x, y, false);
    return;
  }
  // The left-click scheme: a right click deselects, gives an armed special command, or places
  // the pending orders.
  if (scene != nullptr) scene->DeselectAll(false);
  GetCommandIssueHost().ClearUnitInfoBar();
  ECommand* armed = panel.GetBlinkCommand();
  if (armed != nullptr && !IsDefaultMoveCommand(armed)) {
    IssueCommandAtScreenPoint(x, y, false);
    return;
  }
  if (mOrderPlacement) ConfirmOrderAtScreenPoint(*this, x, y);
}

namespace {

// The ordered unit's spawn acknowledgement ("spawnBase" in a freeplay game, else "spawn").
void PlayOrderAcknowledgement(const EOrderStack& orders, bool freeplay) {
  // Reads only the last active order, so several orders placed together give one acknowledgement.
  if (orders.GetActiveOrders().empty()) return;
  const BLWString& file = orders.GetActiveOrders().back().prototype;
  PrototypeLookup* lookup = GetPrototypeLookup();
  // A prototype path that leaves its device is never looked up; the order simply stays silent.
  if (file.IsEmpty() || !BLUrlStaysInDevice(file.GetText()) || lookup == nullptr) return;
  UnitVoice voice;
  if (!GetPrototypeVoice(lookup->GetPrototype(file), voice)) return;
  GetCommandIssueHost().PlayCommandVoice(freeplay ? "spawnBase" : "spawn", voice.set.GetText(), voice.variant,
                                         eng::Vec3{0.0f, 0.0f, 0.0f});
}

}  // namespace

// When the mission refuses the position, nothing has changed yet: the orders stay pending and
// placement stays active.
bool Game::ConfirmOrderPosition(const eng::Vec4& position) {
  if (mMission != nullptr && !mMission->IsOrderPositionAllowed(position)) return false;
  mOrderStack->SetTargetForPending(position);
  mOrderPlacement = false;
  GetCommandIssueHost().StartMarker("unitmove_b", eng::Vec4{position.x, position.y, position.z + kMarkerLift, 1.0f});
  // A client plays nothing here; hosts and single player do.
  if (!session_kind::IsClient(mSessionKind)) PlayOrderAcknowledgement(*mOrderStack, mIsFreeplay);
  mRectSelecting = false;
  GetCommandIssueHost().CloseOrderWindows();
  GetOrderStackHud().ResetOrderPlacementButton();
  return true;
}

// Pending orders come first and take the position without asking the selection. Otherwise only an
// armed default move is issued; any other armed command returns false and stays armed.
bool Game::IssueCommandAtPosition(const eng::Vec4& position) {
  CommandIssueHost& host = GetCommandIssueHost();
  if (mOrderPlacement) {
    GetOrderStackHud().ResetOrderPlacementButton();
    host.CloseOrderWindows();
    mOrderStack->SetTargetForPending(position);
    mOrderPlacement = false;
    if (!session_kind::IsClient(mSessionKind)) PlayOrderAcknowledgement(*mOrderStack, mIsFreeplay);
    mRectSelecting = false;
    host.CloseOrderWindows();
    GetOrderStackHud().ResetOrderPlacementButton();
    return true;
  }
  CommandPanel& panel = *mCommandPanel;
  ECommand* armed = panel.GetBlinkCommand();
  EScene* scene = EScene::Get();
  if (!IsDefaultMoveCommand(armed) || scene == nullptr || scene->GetSelection().GetHead() == nullptr) return false;
  const EGenericObject& first = *scene->GetSelection().GetHead()->mValue;
  // The radii are tried in the array's order and the first hit ends the search. The spot is sought
  // for the first selected unit only, and the whole selection is sent there.
  for (float radius : kMinimapSearchRadii) {
    // A fresh copy for each radius: the search takes the point by reference, so a failed try must
    // not shift the start of the next one.
    eng::Vec3 point{position.x, position.y, position.z};
    if (!host.FindFreePosition(first, point, radius)) continue;
    // Must precede IssueCommand, which takes no point. The move is not disarmed afterwards, so
    // further positions can follow.
    panel.SetTargetPosition(eng::Vec4{point.x, point.y, point.z, 1.0f});
    return IssueCommand(armed, nullptr, 0, true, false);
  }
  return false;
}

void Game::PlaceMoveMarker() {
  // One vehicle anywhere in the selection is enough for the "unitmove_b" effect.
  bool vehicle = false;
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
      if (node->mValue->GetKind() == AK_VEHICLE) vehicle = true;
  }
  const eng::Vec4 point = mCommandPanel->GetTargetPosition();
  GetCommandIssueHost().StartMarker(vehicle ? "unitmove_b" : "unitmove",
                                    eng::Vec4{point.x, point.y, point.z + kMarkerLift, 1.0f});
}

void Game::RegisterCommandActions() {
  // --- Selection and picking ---
  if (InputManager* input = InputManager::Get()) {
    input->RegisterAction("LeftClick", &SessionLeftClickAction);
    input->RegisterAction("RightClick", &SessionRightClickAction);
  }
}

// ---------------------------------------------------------------------------------------------
// The client's command on the host
// ---------------------------------------------------------------------------------------------

MPCommandEvent::MPCommandEvent(const BLString& command, int32_t targetId, const eng::Vec4& offset, int32_t childId)
    : MPEvent(MPEventValues{MPE_COMMAND}), mCommand(command), mTargetId(targetId), mOffset(offset), mChildId(childId) {}

// The order of these fields is the wire format, so the reading side has to match it. The w of the
// offset is not sent.
void MPCommandEvent::Write(BLArchive& archive) const {
  archive.WriteString(mCommand);
  archive.WriteInt32(mTargetId);
  archive.WriteVec3(eng::Vec3{mOffset.x, mOffset.y, mOffset.z});
  archive.WriteInt32(mChildId);
}

bool MPCommandEvent::Execute(int32_t senderSlot) const {
  Game* game = Game::Get();
  ECommand* command = ECommandRegistry::Find(mCommand);
  EScene* scene = EScene::Get();
  if (game == nullptr || command == nullptr || scene == nullptr || !IssueFinite(mOffset)) return false;
  EGenericObject* target = nullptr;
  eng::Vec4 position = mOffset;
  if (mTargetId >= 0) {
    target = scene->FindGenericObject(mTargetId);
    // A target unknown here cancels the command; going on would turn an order on an object into
    // one on the ground, with the offset mistaken for a position.
    if (target == nullptr) return false;
    // Undoes the subtraction made by the sender: a click at x 105 on a target at x 100 sends 5,
    // and if the target stands at x 103 here, the point becomes 108.
    position = eng::Vec4{target->mPosition.x + mOffset.x, target->mPosition.y + mOffset.y,
                         target->mPosition.z + mOffset.z, 1.0f};
    // Two finite coordinates can still overflow to infinity when added, so the sum is tested as
    // well.
    if (!IssueFinite(position)) return false;
  }
  // A part the target does not have (or a part without a target) is a peer's error.
  if (mChildId != 0 && (target == nullptr || target->mChildren.FindValue(mChildId) == nullptr)) return false;
  // The commands read the sender's point; the host's own pick comes back afterwards.
  const eng::Vec4 ownPoint = GetCursorPosition();
  // From here to the last restoring call there must be no early return, or the host would keep the
  // peer's point and remote state for its own next command.
  SetCursorPosition(position);
  game->OnRemoteCommand(position, senderSlot);
  // The event carries no keys: the host's own keys must not change the peer's order.
  SetIssuingPeerCommand(true);
  // The group check is not skipped: a peer's command passes the same selection, unit and mission
  // checks as a local one.
  const bool issued = game->IssueCommand(command, target, mChildId, true, false);
  SetIssuingPeerCommand(false);
  game->ClearRemoteCommand();
  SetCursorPosition(ownPoint);
  return issued;
}
