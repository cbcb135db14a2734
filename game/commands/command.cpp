#include "game/commands/command.h"

namespace {
int32_t sLastCommandId = 0;
}

ECommand::~ECommand() {
  if (mRegistered) {
    mRegistered = false;
    ECommandRegistry::Unregister(this);
  }
}

void ECommand::Init() {
  mId = ECommandRegistry::NextId();
  mRegistered = ECommandRegistry::Register(this);
}

std::map<BLString, ECommand*, BLStringLess>& ECommandRegistry::Table() {
  static auto* table = new std::map<BLString, ECommand*, BLStringLess>();  // outlives static commands
  return *table;
}

ECommand* ECommandRegistry::Find(const char* name) {
  if (name == nullptr) return nullptr;
  auto& table = Table();
  const auto found = table.find(BLString(name));
  return found == table.end() ? nullptr : found->second;
}

bool ECommandRegistry::Register(ECommand* command) {
  if (command == nullptr) return false;
  return Table().emplace(command->GetName(), command).second;
}

void ECommandRegistry::Unregister(ECommand* command) {
  if (command == nullptr) return;
  auto& table = Table();
  const auto found = table.find(command->GetName());
  if (found != table.end() && found->second == command) table.erase(found);
}

int ECommandRegistry::GetCount() { return static_cast<int>(Table().size()); }

int32_t ECommandRegistry::NextId() { return ++sLastCommandId; }
