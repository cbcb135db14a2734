// The scene's console commands: "sceneinfo", "idinfo", "liquidfactor", "transto", "serto",
// "serfrom", "settime" and "wipescene". They exist while the one scene does; each prints through
// the console and answers false when it could not do its work, which the console reports.
//
// Numbers are read from the leading part of the first argument that forms a decimal number; an
// argument that does not begin with one reads as 0. Savegame names from the console pass the
// device check and always name a file in the save folder ("save:%s.ksv").
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "baselib/blstring.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/actors/liquid.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr float kTransitionSeconds = 3.0f;
constexpr const char* kDefaultSaveName = "test";

// The leading decimal integer of the first argument (0 when it has none), held to int32.
int32_t IntArgument(const BLString& args) {
  const BLCmdArgs parsed(args);
  if (parsed.GetCount() == 0) return 0;
  errno = 0;
  const long long value = std::strtoll(parsed.GetArg(0).GetText(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(value);
}

// The leading decimal number of the first argument (0 when it has none, or for one that is not
// finite).
float FloatArgument(const BLString& args) {
  const BLCmdArgs parsed(args);
  if (parsed.GetCount() == 0) return 0.0f;
  const char* text = parsed.GetArg(0).GetText();
  const char* end = text + parsed.GetArg(0).GetLength();
  const char* digits = text;
  if (digits < end && (*digits == '+' || *digits == '-')) ++digits;
  if (digits == end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return 0.0f;
  float value = 0.0f;
  const auto result = std::from_chars(text + (*text == '+' ? 1 : 0), end, value, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(value)) return 0.0f;
  return value;
}

// "save:NAME.ksv" from the first argument ("save:test.ksv" without one); false for a name that
// would leave the save folder.
bool SaveFileName(const BLString& args, BLString& fileName) {
  const BLCmdArgs parsed(args);
  const BLString name = parsed.GetCount() > 0 ? parsed.GetArg(0) : BLString(kDefaultSaveName);
  if (name.IsEmpty() || !BLPathStaysInDevice(name.GetText())) {
    BLConsolePrintf("?Invalid savegame name '%s'", name.GetText());
    return false;
  }
  fileName.Format("save:%s.ksv", name.GetText());
  return BLUrlStaysInDevice(fileName.GetText());
}

bool SceneInfo(const BLString& /*args*/) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  BLConsolePrintf("GeneriObjects:%d persons:%d vehicles:%d houses:%d openhouses:%d",
                  scene->mGenericObjects.GetCount(), scene->mPersons.GetCount(), scene->mVehicles.GetCount(),
                  scene->mHouses.GetCount(), scene->mOpenHouses.GetCount());
  return true;
}

bool IdInfo(const BLString& args) {
  EScene* scene = EScene::Get();
  Actor* actor = scene != nullptr ? scene->FindActor(IntArgument(args)) : nullptr;
  if (actor == nullptr) {
    BLConsolePrintf("?no such actor");
    return false;
  }
  const uint32_t kind = actor->GetKind();
  // One kind bit from the unknown actor to the start entry point; anything else prints nothing.
  if (kind >= AK_UNKNOWN && kind <= AK_START_ENTRY_POINT && (kind & (kind - 1)) == 0)
    BLConsolePrintf("%s", GetActorKindName(kind));
  if (IsGameObjectKind(kind)) {
    const auto* object = dynamic_cast<const EGenericObject*>(actor);
    const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
    BLConsolePrintf("%i: %s (%s)", actor->GetId(), actor->GetName().GetText(),
                    prototype != nullptr ? prototype->GetFileName().GetText() : "");
  }
  return true;
}

bool LiquidFactor(const BLString& args) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const float factor = FloatArgument(args);
  for (auto* node = scene->mLiquids.First(); node != nullptr; node = scene->mLiquids.Next(node))
    if (auto* liquid = dynamic_cast<Liquid*>(node->mValue)) liquid->SetLiquidFactor(factor);
  return true;
}

bool TransTo(const BLString& args) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const BLCmdArgs parsed(args);
  scene->PlayCameraPoint(parsed.GetCount() > 0 ? parsed.GetArg(0) : BLString(), kTransitionSeconds, true, false);
  return true;
}

bool SerTo(const BLString& args) {
  BLString fileName;
  if (!SaveFileName(args, fileName)) return false;
  return GetSceneApplication().SaveGameToFile(fileName.GetText());
}

bool SerFrom(const BLString& args) {
  BLString fileName;
  if (!SaveFileName(args, fileName)) return false;
  return GetSceneApplication().LoadGameFromFile(fileName.GetText());
}

bool SetTime(const BLString& args) {
  EScene* scene = EScene::Get();
  const int32_t hour = IntArgument(args);
  if (scene == nullptr || hour < 0 || hour > 23) return false;
  const SceneTime& now = scene->GetTimeOfDay();
  // SetTimeOfDay drops the pending catch-up and the fraction, then re-lights the scene.
  scene->SetTimeOfDay(hour, now.minute, now.second);
  return true;
}

bool WipeScene(const BLString& /*args*/) {
  EScene* scene = EScene::Get();
  return scene != nullptr && scene->Clear();
}

struct SceneCommands {
  // In the order of the scene's table of commands.
  BLConsoleCommand sceneInfo{"sceneinfo", &SceneInfo};
  BLConsoleCommand wipeScene{"wipescene", &WipeScene};
  BLConsoleCommand setTime{"settime", &SetTime};
  BLConsoleCommand idInfo{"idinfo", &IdInfo};
  BLConsoleCommand liquidFactor{"liquidfactor", &LiquidFactor};
  BLConsoleCommand transTo{"transto", &TransTo};
  BLConsoleCommand serTo{"serto", &SerTo};
  BLConsoleCommand serFrom{"serfrom", &SerFrom};
};

std::unique_ptr<SceneCommands> gCommands;

}  // namespace

void EScene::InstallConsoleCommands(bool install) {
  if (install) {
    if (gCommands == nullptr) gCommands = std::make_unique<SceneCommands>();
  } else {
    gCommands.reset();
  }
}
