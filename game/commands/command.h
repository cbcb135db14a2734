// ECommand and ECommandRegistry: a named order that a selected unit offers the player, one
// shared object per command name, and the program-wide registry that finds a command by name
// (ignoring case).
//
// For now this holds what game objects need of a command: its name, its button group and the
// placement preview that the positioning commands cancel. The command layer completes it with
// the target tests, the pushes of actions and the built-in commands.
#pragma once

#include <cstdint>
#include <map>

#include "baselib/blstring.h"
#include "baselib/stringless.h"
#include "engine/math.h"

class EGenericObject;

class ECommand {
 public:
  explicit ECommand(const char* name) : mName(name) {}
  ECommand(const ECommand&) = delete;
  ECommand& operator=(const ECommand&) = delete;
  // Leaves the registry when still registered there.
  virtual ~ECommand();

  // Gives the command its id (a running counter from 1) and enters it in the registry.
  virtual void Init();

  // A positioning command removes the preview object it placed in the scene; the others have
  // nothing to cancel.
  virtual void CancelPlacement() {}

  // --- Issuing from an action queue ---
  // Whether the caller may use the command on the target with the parameter; the base has no
  // target rules and accepts.
  virtual bool CheckTargetFiltered(EGenericObject* caller, EGenericObject* target, int32_t parameter) {
    (void)caller;
    (void)target;
    (void)parameter;
    return true;
  }
  // Issues the command for the caller on the target (object form) or at the position; the
  // commands push the caller's actions. The base pushes nothing.
  virtual void PushActionsDispatch(EGenericObject* caller, EGenericObject* target, int32_t parameter) {
    (void)caller;
    (void)target;
    (void)parameter;
  }
  virtual void PushActionsAtDispatch(EGenericObject* caller, EGenericObject* target, const eng::Vec4& position) {
    (void)caller;
    (void)target;
    (void)position;
  }
  // --- end of issuing from an action queue ---

  const BLString& GetName() const { return mName; }
  int32_t GetGroup() const { return mGroup; }

  int32_t mId = 0;
  bool mRegistered = false;
  int32_t mGroup = 0;  // button group: the commands of one group share a slot of the panel
  BLString mName;
};

class ECommandRegistry {
 public:
  // Null when no command has that name.
  static ECommand* Find(const char* name);
  static ECommand* Find(const BLString& name) { return Find(name.GetText()); }
  // Enters the command under its name; a command of the same name already entered stays.
  static bool Register(ECommand* command);
  // Forgets the command when it is the one entered under its name.
  static void Unregister(ECommand* command);
  static int GetCount();
  // The id the next registered command gets.
  static int32_t NextId();

 private:
  static std::map<BLString, ECommand*, BLStringLess>& Table();
};
