/*
 * Keeps the commands by name and lets a newer command of the same name stand in for an older one
 * until it is unregistered. The static functions work on the current registry, which is the one
 * constructed last, or on a fallback when there is none. The registry deletes the commands it
 * holds, both the active and the displaced ones. Registries nest, so they should be destroyed in
 * the reverse order of their creation.
 */
#include <algorithm>

#include "baselib/codepage.h"
#include "game/commands/command.h"

namespace {

ECommandRegistry* gCurrent = nullptr;

bool SameName(const BLString& a, const char* b) { return BLAnsiCompareNoCase(a.GetText(), b) == 0; }

}  // namespace

ECommandRegistry::ECommandRegistry() : mPrevious(gCurrent) { gCurrent = this; }

// Leaves gCurrent alone, so a registry constructed later still becomes the current one and the
// fallback serves only while gCurrent is null.
ECommandRegistry::ECommandRegistry(bool fallback) { (void)fallback; }

ECommandRegistry::~ECommandRegistry() {
  mDestroying = true;
  // A command's destructor calls Unregister, which leaves the lists alone while destroying.
  for (auto& [name, command] : mCommands) delete command;
  for (ECommand* command : mDisplaced) delete command;
  mDefaultMoveTo = mDefaultFlyTo = mDefaultFlyToLanding = mDefaultDroneFlyTo = nullptr;
  mDestroying = false;
  mCommands.clear();
  mDisplaced.clear();
  if (gCurrent == this) gCurrent = mPrevious;
}

ECommandRegistry& ECommandRegistry::Get() {
  if (gCurrent != nullptr) return *gCurrent;
  // Never destroyed: commands that outlive main (tests' statics) still find it.
  static auto* fallback = new ECommandRegistry(true);
  return *fallback;
}

ECommand* ECommandRegistry::Find(const char* name) {
  if (name == nullptr) return nullptr;
  const auto& commands = Get().mCommands;
  const auto found = commands.find(BLString(name));
  return found == commands.end() ? nullptr : found->second;
}

// Registering the same object twice changes nothing. Another object of the same name pushes the
// old one onto mDisplaced: after A and then B, the map holds B and the list holds A.
bool ECommandRegistry::Register(ECommand* command) {
  if (command == nullptr) return false;
  ECommandRegistry& registry = Get();
  auto found = registry.mCommands.find(command->GetName());
  if (found != registry.mCommands.end()) {
    if (found->second == command) return true;
    registry.mDisplaced.push_back(found->second);
    registry.mCommands.erase(found);
  }
  // A displaced command registered again is held once, in the map.
  registry.mDisplaced.remove(command);
  // A command fills at most one of the defaults, and only an empty one.
  const BLString& name = command->GetName();
  if (registry.mDefaultMoveTo == nullptr && SameName(name, "MoveTo")) {
    registry.mDefaultMoveTo = command;
  } else if (registry.mDefaultFlyTo == nullptr && SameName(name, "FlyTo")) {
    registry.mDefaultFlyTo = command;
  } else if (registry.mDefaultFlyToLanding == nullptr && SameName(name, "FlyToLanding")) {
    registry.mDefaultFlyToLanding = command;
  } else if (registry.mDefaultDroneFlyTo == nullptr && SameName(name, "DroneFlyTo")) {
    registry.mDefaultDroneFlyTo = command;
  }
  registry.mCommands.emplace(name, command);
  return true;
}

void ECommandRegistry::Unregister(ECommand* command) {
  if (command == nullptr) return;
  ECommandRegistry& registry = Get();
  // The defaults are cleared even during destruction, so none of them is left pointing at a
  // deleted command.
  for (ECommand** slot : {&registry.mDefaultMoveTo, &registry.mDefaultFlyTo, &registry.mDefaultFlyToLanding,
                          &registry.mDefaultDroneFlyTo})
    if (*slot == command) *slot = nullptr;
  if (registry.mDestroying) return;
  auto found = registry.mCommands.find(command->GetName());
  if (found != registry.mCommands.end() && found->second == command) {
    registry.mCommands.erase(found);
    // The last displaced command of the name comes back.
    auto& displaced = registry.mDisplaced;
    // Searches from the back, so the command displaced last returns first: with A and B displaced
    // by C, removing C brings back B.
    for (auto it = displaced.rbegin(); it != displaced.rend(); ++it) {
      if (SameName((*it)->GetName(), command->GetName().GetText())) {
        ECommand* back = *it;
        // A reverse iterator's base() points one element further on, so std::next(it).base() is
        // the forward iterator to the element of `it` itself.
        displaced.erase(std::next(it).base());
        registry.mCommands.emplace(back->GetName(), back);
        break;
      }
    }
    return;
  }
  registry.mDisplaced.remove(command);
}

int ECommandRegistry::GetCount() { return static_cast<int>(Get().mCommands.size()); }

std::vector<ECommand*> ECommandRegistry::GetAll() {
  std::vector<ECommand*> commands;
  commands.reserve(Get().mCommands.size());
  for (const auto& entry : Get().mCommands) commands.push_back(entry.second);
  return commands;
}

int32_t ECommandRegistry::NextId() { return ++Get().mLastId; }
