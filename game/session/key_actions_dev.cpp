// The session's developer keys (debugging aids behind the switches cheat_mastermode and
// cheat_developerkeys): instant win and loss, kill, burn, money, the campaign unlock, the robot
// sequence and the hidden sequence that switches the master switch on.
#include <cstdlib>

#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/commands/generic_object_handle.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"

namespace {

// Released, the switch on, input not blocked; with `shiftCtrl` a Shift and a Ctrl key held.
Game* KeyDevOpen(float value, const BLCVar& cheatSwitch, bool shiftCtrl) {
  // The returned pointer doubles as the permission: null means the key does nothing. Kill and Burn
  // use it only as that gate, while InstantWin and InstantLose go on to read the mission from it.
  Game* game = Game::Get();
  // Only a release passes: a press (1.0) and a key repeat (0.5) both stop here, so holding a key
  // down acts once, when it is let go (-1.0).
  if (value >= 0.0f || !cheatSwitch.GetBool() || game == nullptr || game->IsInputBlocked()) return nullptr;
  if (shiftCtrl && !(KeyActionShiftHeld() && KeyActionCtrlHeld())) return nullptr;
  return game;
}

// Shift outranks both Ctrl keys, and right Ctrl outranks left. The two Ctrl keys stay separate
// parameters because a person reacts differently to each.
void KeyDevKillObject(EGenericObject& object, bool shift, bool leftCtrl, bool rightCtrl) {
  GenericObject handle(&object);
  if (shift) {
    // With Shift held, an object that cannot be interrupted is left alone. The return below stands
    // outside the test, so such an object does not fall through to being killed or blown up.
    if (object.IsInterruptible()) handle.PushActionDeleteOwner(APM_REPLACE);
    return;
  }
  if (object.GetKind() == AK_PERSON) {
    auto& person = static_cast<EPerson&>(object);
    if (rightCtrl)
      person.Injure(IR_UNKNOWN, true, -1);
    else if (leftCtrl)
      handle.PushActionDisappear(APM_REPLACE, 5.0f, 0.0f, 1);
    else
      person.Kill(IR_UNKNOWN, -1);
    return;
  }
  // Only right Ctrl is special for a vehicle. With left Ctrl or no Ctrl it reaches Explode below,
  // like every other kind that is not a person.
  if (object.GetKind() == AK_VEHICLE && rightCtrl) {
    static_cast<EVehicle&>(object).SetDestroyed(false);
    return;
  }
  object.Explode();
}

// One step of the hidden sequence; the last one switches the master switch on.
void KeyDevCheatStep(float value, int32_t index) {
  if (value >= 0.0f) return;
  Game* game = Game::Get();
  TimedKeySequence& sequence = GetKeyActionState().cheatSequence;
  // Refusing the first step is enough to bar the whole sequence, since a later step counts only
  // when the ones before it did.
  if (index == 0 && (cheat_mastermode.GetBool() || (game != nullptr && game->IsNetworkClient()))) {
    sequence.Reset();
    return;
  }
  // The window runs from the previous step, not from the first: releases at 0, 900, 1800, 2700 and
  // 3600 ms all count, although the whole takes longer than one second.
  if (!sequence.Advance(index, GetKeyActionHost().GetMilliseconds())) return;
  if (index < 4) return;
  sequence.Reset();
  // The switch is set even without a game; only the confirmation text needs one.
  cheat_mastermode.SetBool(true);
  if (game != nullptr) game->ShowTimedText(kCheatConfirmationText, 2.0f);
}

void KeyDevRobotStep(float value, int32_t index) {
  if (value >= 0.0f || !cheat_mastermode.GetBool()) return;
  TimedKeySequence& sequence = GetKeyActionState().robotSequence;
  // A later step that does not follow in time leaves the sequence as it was.
  if (index > 0 && (sequence.step != index || GetKeyActionHost().GetMilliseconds() - sequence.lastStepMs >=
                                                  TimedKeySequence::kStepWindowMs))
    return;
  if (index == 0 && sequence.step != 0) return;
  sequence.Advance(index, GetKeyActionHost().GetMilliseconds());
}

}  // namespace

namespace keyaction {

void InstantWin(float value) {
  Game* game = KeyDevOpen(value, cheat_mastermode, true);
  if (game == nullptr || game->GetMission() == nullptr) return;
  game->GetMission()->SetSucceeded();
  // Reached only after the mission was marked as won, so a freeplay game gets its tasks completed
  // in addition.
  if (Game::IsCampaignMapFreeplay()) GetKeyActionHost().CompleteFreeplayTasks();
}

void InstantLose(float value) {
  Game* game = KeyDevOpen(value, cheat_mastermode, true);
  if (game != nullptr && game->GetMission() != nullptr) game->GetMission()->SetFailed();
}

void CheatCAM(float value) {
  // The conditions are tested here rather than through KeyDevOpen, so this key needs no running
  // game.
  if (value >= 0.0f || !cheat_mastermode.GetBool() || !(KeyActionShiftHeld() && KeyActionCtrlHeld())) return;
  if (Game::IsCampaignMapFreeplay()) return;
  GetKeyActionHost().UnlockCampaignProgress();
}

void CheatMoney(float value) {
  if (value >= 0.0f || !cheat_mastermode.GetBool() || !(KeyActionShiftHeld() && KeyActionCtrlHeld())) return;
  const Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  // Each release adds to the current amount, so two releases starting from 50000 give 250000.
  if (mission != nullptr) mission->SetMoney(mission->GetMoney() + 100000);
}

void Kill(float value) {
  if (KeyDevOpen(value, cheat_developerkeys, false) == nullptr) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The modifiers are read once before the loop, so the whole selection gets the same treatment.
  const bool shift = KeyActionShiftHeld();
  const bool leftCtrl = KeyActionLeftCtrlHeld();
  const bool rightCtrl = KeyActionRightCtrlHeld();
  // The selection is taken by identifier first: killing may change it.
  std::vector<int32_t> ids;
  for (auto* node = scene->GetSelection().GetHead(); node != nullptr; node = node->GetNext())
    ids.push_back(node->mValue->GetId());
  for (int32_t id : ids) {
    // An identifier that no longer resolves is skipped.
    if (EGenericObject* object = scene->FindGenericObject(id)) KeyDevKillObject(*object, shift, leftCtrl, rightCtrl);
  }
}

void Burn(float value) {
  if (KeyDevOpen(value, cheat_developerkeys, false) == nullptr) return;
  EScene* scene = EScene::Get();
  const int32_t id = GetKeyActionHost().PickObjectUnderMouse();
  // Identifier 0 is valid; only negative values mean that nothing was hit.
  EGenericObject* object = scene != nullptr && id >= 0 ? scene->FindGenericObject(id) : nullptr;
  if (object == nullptr) return;
  const bool shift = KeyActionShiftHeld();
  // An object without fire objects is unaffected, with or without Shift.
  for (Actor* actor : object->mFireObjects) {
    auto* fire = static_cast<EFireObject*>(actor);
    if (shift)
      fire->mEnergy = 0.00001f;
    else
      fire->Ignite();
  }
}

// These three only advance the sequence. Once all have counted, step is 3, the value RobotKey3
// requires.
void RobotKey0(float value) { KeyDevRobotStep(value, 0); }
void RobotKey1(float value) { KeyDevRobotStep(value, 1); }
void RobotKey2(float value) { KeyDevRobotStep(value, 2); }

void RobotKey3(float value) {
  if (value >= 0.0f || !cheat_mastermode.GetBool()) return;
  TimedKeySequence& sequence = GetKeyActionState().robotSequence;
  const uint32_t now = GetKeyActionHost().GetMilliseconds();
  // The unsigned difference survives a wrap of the millisecond counter: a last step at 0xFFFFFF00
  // and a release at 0x100 are 512 ms apart. Exactly 1000 ms is already too late.
  if (sequence.step != 3 || now - sequence.lastStepMs >= TimedKeySequence::kStepWindowMs) return;
  // The remainder is 0, 1 or 2, matching the three branches of RunRobotTest.
  RunRobotTest(std::rand() % 3);
  sequence.Reset();
}

void RunRobotTest(int32_t test) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // The list is completed before any test acts, so the registry is not being walked while objects
  // change.
  std::vector<EGenericObject*> objects;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node))
    if (EGenericObject* object = AsGameObject(node->mValue)) objects.push_back(object);
  for (EGenericObject* object : objects) {
    const uint32_t kind = object->GetKind();
    // Wrecked vehicles, and in test 2 persons with a nonzero injury state, are passed over. A test
    // number outside 0 to 2 matches no branch and changes nothing.
    if (test == 0 && kind == AK_VEHICLE && !object->IsWrecked()) {
      static_cast<EVehicle*>(object)->SetDestroyed(false);
    } else if (test == 1 && (kind == AK_HOUSE || kind == AK_OPEN_HOUSE)) {
      for (Actor* fire : object->mFireObjects) static_cast<EFireObject*>(fire)->Ignite();
    } else if (test == 2 && kind == AK_PERSON && object->GetInjuryState() == 0) {
      static_cast<EPerson*>(object)->Injure(IR_UNKNOWN, true, -1);
    }
  }
}

void Cheat0(float value) { KeyDevCheatStep(value, 0); }
void Cheat1(float value) { KeyDevCheatStep(value, 1); }
void Cheat2(float value) { KeyDevCheatStep(value, 2); }
void Cheat3(float value) { KeyDevCheatStep(value, 3); }
// Index 4 is the one KeyDevCheatStep treats as final, so adding a step means changing its
// comparison too.
void Cheat4(float value) { KeyDevCheatStep(value, 4); }

}  // namespace keyaction
