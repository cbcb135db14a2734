// Registers variables and a command from static initialisation; see console_twin.h.
#include <cstring>
#include <string>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "console_twin.h"

namespace {

// Constructed before this file's variables and so destroyed after them: at program exit it walks
// every registered variable and reads its text, which must not touch a destroyed variable.
struct LateReaderA {
  LateReaderA() = default;
  LateReaderA(const LateReaderA&) = delete;
  LateReaderA& operator=(const LateReaderA&) = delete;
  ~LateReaderA() {
    BLCVarManager* manager = BLCVarManager::Peek();
    if (manager == nullptr) return;
    BLList<BLCVar*> vars;
    manager->GetVariables(vars, 0, 0);
    size_t total = 0;
    for (auto* node = vars.GetHead(); node != nullptr; node = node->GetNext())
      total += std::strlen(node->mValue->GetString().GetText()) + std::strlen(node->mValue->GetName());
    if (const BLCVar* shared = manager->Find("twin_shared")) total += shared->GetString().GetLength();
    sink = total;
  }
  size_t sink = 0;
};
LateReaderA gLateReaderA;

bool CommandA(const BLString& args) { return twin_shared_a.SetString(args); }

}  // namespace

BLCVar twin_shared_a("twin_shared", "a", BLCVF_SAVE);
BLCVar twin_only_a("twin_only_a", 1);
BLConsoleCommand twin_cmd_a("twin_cmd_a", CommandA);

namespace {

struct RecorderA {
  RecorderA() {
    TwinOrder().push_back(TwinRecord{"a", s_debuglevel.GetInt(),
                                     BLCVarManager::GetInstance()->Find("twin_shared") == &twin_shared_a});
  }
};
RecorderA gRecorderA;

}  // namespace
