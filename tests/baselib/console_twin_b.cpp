// Registers variables and a command from static initialisation; see console_twin.h.
#include <cstring>
#include <string>

#include "baselib/command.h"
#include "baselib/cvar.h"
#include "console_twin.h"

namespace {

// Constructed before this file's variables and so destroyed after them: at program exit it walks
// every registered variable and reads its text, which must not touch a destroyed variable.
struct LateReaderB {
  LateReaderB() = default;
  LateReaderB(const LateReaderB&) = delete;
  LateReaderB& operator=(const LateReaderB&) = delete;
  ~LateReaderB() {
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
LateReaderB gLateReaderB;

bool CommandB(const BLString& args) { return twin_shared_b.SetString(args); }

}  // namespace

BLCVar twin_shared_b("twin_shared", "b", BLCVF_SAVE);
BLCVar twin_only_b("twin_only_b", 1);
BLConsoleCommand twin_cmd_b("twin_cmd_b", CommandB);

namespace {

struct RecorderB {
  RecorderB() {
    TwinOrder().push_back(TwinRecord{"b", s_debuglevel.GetInt(),
                                     BLCVarManager::GetInstance()->Find("twin_shared") == &twin_shared_b});
  }
};
RecorderB gRecorderB;

}  // namespace
