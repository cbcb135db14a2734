// The two registries through which action classes are found: the action factory (class name to
// creator, used when savegames and recordings are read) and EActionTypeRegistry (class to its
// one-byte type id, which object deltas carry to peers).
//
// Type ids come from one fixed table of the game's 144 action class names (id = row + 1), never
// from the order in which static initialisers happen to run, which differs between builds and
// would make peers disagree. A class's registrar attaches its creator to its row, so FindByName
// answers for every table name before its class exists. A name outside the table (a test class)
// gets the next free id after the table's, up to 255; 0 means no action.
//
// Main thread only (registrars run during static initialisation).
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/factory.h"
#include "game/actions/action.h"

// The creator of one action class, registered under its class name.
class EActionCreator : public BLFactory {
 public:
  explicit EActionCreator(const char* className) : BLFactory(className) {}
  // A new action of the class with its name set to the class name.
  BLNamedObject* Create() override { return CreateAction(); }
  virtual EAction* CreateAction() = 0;
};

template <class Action>
class EActionCreatorOf final : public EActionCreator {
 public:
  explicit EActionCreatorOf(const char* className) : EActionCreator(className) {}
  EAction* CreateAction() override {
    Action* action = new Action();
    action->SetName(GetName());
    return action;
  }
};

// The action factory: a registry of its own, made on first use. The first creator of a name
// wins.
BLFactoryRegistry& GetActionFactory();
// A new action of that class (name ignoring case); null when no class has the name.
EAction* CreateActionByName(const char* className);

class EActionTypeRegistry {
 public:
  static constexpr int kTableSize = 144;
  static constexpr int kMaxIds = 255;
  // The game's action classes in the order that fixes their ids.
  static const char* const kClassNames[kTableSize];

  // The one registry, made on first use.
  static EActionTypeRegistry& Get();

  // Attaches the creator to the row of its class name and answers the row's id; a row keeps
  // its first creator. A name outside the table takes a new row after the last; 0 when all 255
  // ids are taken.
  uint8_t Add(EActionCreator* creator);
  // The id of the name, ignoring case; 0 when no row has it.
  uint8_t FindByName(const char* className) const;
  // The creator attached to the id's row, or null (no class yet, or no such id).
  EActionCreator* GetCreator(uint8_t id) const;
  // The class name of the id's row, or null.
  const char* GetName(uint8_t id) const;
  // Rows in use: the table's and those added after it.
  int GetCount() const { return kTableSize + static_cast<int>(mExtraNames.size()); }

 private:
  EActionTypeRegistry();
  EActionCreator* mCreators[kMaxIds] = {};
  std::vector<BLString> mExtraNames;
};

// The static registrar of one action class, made by the program's static initialisation: it
// makes the class's creator the first time, registers it with the action factory and attaches
// it to its row of the type registry, and keeps the id.
template <class Action>
class EActionRegistrar {
 public:
  EActionRegistrar() {
    static EActionCreatorOf<Action> creator(Action::kClassName);
    GetActionFactory().Register(&creator);
    mId = EActionTypeRegistry::Get().Add(&creator);
  }
  uint8_t GetId() const { return mId; }

 private:
  uint8_t mId = 0;
};

// Every action class of the program registered (game/actions/action_registrations.cpp); a
// program that creates actions by name calls this once so that the registrations are linked.
int EnsureActionClassesRegistered();
