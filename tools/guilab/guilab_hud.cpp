#include "tools/guilab/guilab_hud.h"

#include "baselib/utility.h"
#include "game/missions/mission.h"
#include "game/missions/objective_list.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "gui/blink_text.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_windows.h"
#include "gui/hud/unit_info_bar.h"
#include "gui/hud/interface.h"
#include "gui/hud/objectives.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/vehicle_info.h"
#include "ui/manager.h"
#include "ui/static_elements.h"

namespace {

// The freeplay controller's start kind, as the unit catalogue asks it.
class GuilabHudFreeplay final : public UnitCatalogueFreeplay {
 public:
  explicit GuilabHudFreeplay(int32_t kind) : mKind(kind) {}
  int32_t GetStartKind() const override { return mKind; }
  int32_t GetBaseVehicleCount(const BLWString& /*prototype*/) const override { return -1; }

 private:
  int32_t mKind;
};

// The HUD's windows by name, in creation order (the stand-ins name themselves).
struct GuilabHudWindow {
  const char* name;
  CTrvBaseWindow* window;
};

std::vector<GuilabHudWindow> GuilabHudWindows() {
  namespace ti = TRVInterface;
  std::vector<GuilabHudWindow> windows;
  for (CTrvHudWindow* w : {ti::gChatWindow, ti::gNavigator, ti::gAchievementWindow, ti::gOrderMenu,
                           ti::gSupervisor, ti::gMPAlarm, ti::gHelpText, ti::gRadar, ti::gDerrick,
                           ti::gGameFiles, ti::gThermalView, ti::gMPFreeplayScore, ti::gMedalReward,
                           ti::gTutorialNotice, ti::gGameSpeed, ti::gTransEvacMenu, ti::gPausePage})
    if (w != nullptr) windows.push_back({w->GetWindowName(), w});
  windows.push_back({"CTrvInfos", ti::gInfos});
  windows.push_back({"CTrvActions", ti::gActions});
  windows.push_back({"CTrvObjectives", ti::gObjectives});
  windows.push_back({"CTrvVehicleInfo", ti::gVehicleInfo});
  for (CTrvVehicleBrowser* browser : ti::gVehicleBrowsers) windows.push_back({"CTrvVehicleBrowser", browser});
  return windows;
}

// What the navigator will show once its window is built: the mission's budget.
void GuilabHudFillNavigator(const EMission& mission) {
  if (TRVInterface::gNavigator == nullptr) return;
  if (auto* budget = dynamic_cast<UIStaticText*>(TRVInterface::gNavigator->FindElement("Budget")))
    budget->SetText(FormatGroupedNumber(mission.GetMoney(), true));
  if (auto* clock = dynamic_cast<UIStaticText*>(TRVInterface::gNavigator->FindElement("timeofday")))
    clock->SetText(BLWString(u"08:30"));
}

}  // namespace

GuilabHudDemo::GuilabHudDemo() = default;
GuilabHudDemo::~GuilabHudDemo() { Destroy(); }

bool GuilabHudDemo::Build(std::FILE* log, const std::string& kind) {
  const bool mission = kind == "mission";
  const bool campaign = kind == "campaign";
  if (!mission && !campaign && kind != "freeplay") return false;
  mLog = log;
  mHost = std::make_unique<SessionHost>();
  SetSessionHost(mHost.get());
  mGame = std::make_unique<Game>();
  mGame->SetSessionKind(session_kind::kSinglePlayer);
  mGame->SetFreeplay(!mission);
  if (!mission) {
    mFreeplay = std::make_unique<GuilabHudFreeplay>(campaign ? 2 : 0);
    SetUnitCatalogueFreeplay(mFreeplay.get());
  }
  auto* running = new EMission();
  running->SetMoney(12345);
  running->GetObjectives().AddWithCounts("ID_OBJ_FIRES", 1, 3);
  running->GetObjectives().Add("ID_OBJ_INJURED");
  mGame->SetMission(running);
  if (!TRVInterface::CreateIngameGui()) return false;
  mBuilt = true;
  if (mission)
    TRVInterface::StartMissionHud();
  else if (campaign)
    TRVInterface::StartFreeplayCampaignHud();
  else
    TRVInterface::StartFreeplayHud();
  GuilabHudFillNavigator(*running);
  mShown.assign(GuilabHudWindows().size(), -1);
  return true;
}

void GuilabHudDemo::Update() {
  if (!mBuilt || mLog == nullptr) return;
  const std::vector<GuilabHudWindow> windows = GuilabHudWindows();
  if (windows.size() != mShown.size()) mShown.assign(windows.size(), -1);
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const CTrvBaseWindow* w = windows[i].window;
    if (w == nullptr) continue;
    const int shown = w->IsShown() ? 1 : 0;
    const int sliding = w->IsSliding() ? 1 : 0;
    if (shown * 2 + sliding == mShown[i]) continue;
    mShown[i] = shown * 2 + sliding;
    std::fprintf(mLog, "window %s open %d asleep %d shown %d sliding %d x %d\n", windows[i].name, w->IsOpen() ? 1 : 0,
                 w->IsSleeping() ? 1 : 0, shown, sliding, static_cast<int>(w->GetPositionX()));
  }
  std::fflush(mLog);
}

void GuilabHudDemo::Destroy() {
  if (mBuilt) TRVInterface::DestroyIngameGui();
  mBuilt = false;
  mGame.reset();
  if (mFreeplay != nullptr) SetUnitCatalogueFreeplay(nullptr);
  mFreeplay.reset();
  if (mHost != nullptr) SetSessionHost(nullptr);
  mHost.reset();
}
