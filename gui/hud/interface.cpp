#include "gui/hud/interface.h"

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/factory.h"
#include "gui/blink_text.h"
#include "gui/hud/camera_icon.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/objectives.h"
#include "gui/hud/top_panel.h"
#include "gui/hud/trv_actions.h"
#include "gui/hud/tutorial_instruction.h"
#include "gui/hud/vehicle_info.h"
#include "gui/scroll_text.h"
#include "gui/simple_button.h"
#include "gui/trv_button.h"
#include "gui/window_bg.h"
#include "ui/manager.h"

// The game screens' console variables. Flag 0x2 (BLCVF_SAVE): kept in the configuration file.
// The menus and the save-game list both read one `zq_make_screenshot`.
BLCVar zq_createserver_numplayers("zq_createserver_numplayers", 4);
BLCVar zq_createserver_servername("zq_createserver_servername", "");
BLCVar zq_createserver_visibility("zq_createserver_visibility", 1);
BLCVar zq_createserver_gamemode("zq_createserver_gamemode", 3);
BLCVar tpelan_multiplay_map("tpelan_multiplay_map", 0, BLCVF_SAVE);
BLCVar zq_poll_selinfo("zq_poll_selinfo", true);
BLCVar zq_highlightnewvehicles("zq_highlightnewvehicles", true, BLCVF_SAVE);
BLCVar zq_chatcolor0("zq_chatcolor0", "ff8080", BLCVF_SAVE);
BLCVar zq_chatcolor1("zq_chatcolor1", "80ff80", BLCVF_SAVE);
BLCVar zq_chatcolor2("zq_chatcolor2", "8080ff", BLCVF_SAVE);
BLCVar zq_chatcolor3("zq_chatcolor3", "d0d0d0", BLCVF_SAVE);
BLCVar tvkalen_mode_active("tvkalen_mode_active", false, BLCVF_SAVE);
BLCVar zq_make_screenshot("zq_make_screenshot", true, BLCVF_SAVE);
BLCVar zq_matchmakingmode("zq_matchmakingmode", 1);
BLCVar zq_directip("zq_directip", "");
BLCVar zq_vehicletext_fd("zq_vehicletext_fd", u"", BLCVF_SAVE);
BLCVar zq_vehicletext_amb("zq_vehicletext_amb", u"", BLCVF_SAVE);
BLCVar zq_vehicletext_pol("zq_vehicletext_pol", u"", BLCVF_SAVE);
BLCVar zq_vehicletext_tec("zq_vehicletext_tec", u"", BLCVF_SAVE);
BLCVar ui_showvehicleaddinfo("ui_showvehicleaddinfo", true);
BLCVar gcamrot("gcamrot", 1);
BLCVar tkalen_freeplay_training("tkalen_freeplay_training", false, BLCVF_SAVE);
BLCVar tpelan_freeplay_training("tpelan_freeplay_training", false, BLCVF_SAVE);
BLCVar tpelan_freeplay_endless("tpelan_freeplay_endless", true, BLCVF_SAVE);

namespace TRVInterface {

CTrvTopPanel* gTopPanel = nullptr;
CTrvVehicleInfo* gVehicleInfo = nullptr;
CTrvMessageTicker* gMessageTicker = nullptr;
CTrvObjectives* gObjectives = nullptr;
CTrvCameraIcon* gCameraIcon = nullptr;

CTrvTutorialInstruction& GetTutorialInstruction() {
  static CTrvTutorialInstruction instruction;
  return instruction;
}

void InitElementTypes() {
  for (BLFactory* factory :
       {&UITrvBlinkTextFactory(), &UITrvButtonFactory(), &UITrvScrollTextFactory(), &UITrvSimpleButtonFactory(),
        &UITrvWindowBGFactory(), &UITrvWindowBgBitmapFactory(), &UITrvWindowBgCenterBitmapFactory(),
        &UITrvWindowBgContentsFactory()})
    if (BLFactoryRegistry::GetInstance()->Find(factory->GetName().GetText()) == nullptr)
      UIRegisterElementFactory(factory);
}

bool CreateIngameGui() {
  InitElementTypes();
  if (gMessageTicker == nullptr) gMessageTicker = new CTrvMessageTicker();
  if (gObjectives == nullptr) gObjectives = new CTrvObjectives();
  if (gVehicleInfo == nullptr) gVehicleInfo = new CTrvVehicleInfo();
  if (gCameraIcon == nullptr) gCameraIcon = new CTrvCameraIcon();
  if (gTopPanel == nullptr) gTopPanel = new CTrvTopPanel();
  if (gTopPanel->GetParent() == nullptr && !gTopPanel->OpenDialog(nullptr)) {
    BLConsolePrintf("?TRVInterface: the top panel could not be opened");
    return false;
  }
  gTopPanel->Sleep();
  CreateCommandHud();
  return true;
}

void ResetHud() {
  if (gTopPanel != nullptr) gTopPanel->ResetForNewGame();
}

void ShowIngameGui() {
  if (gTopPanel == nullptr) return;
  UIManager* manager = UIManager::Get();
  if (manager != nullptr && !manager->IsActive()) manager->Activate();
  if (gTopPanel->GetParent() == nullptr && !gTopPanel->OpenDialog(nullptr)) return;
  gTopPanel->WakeUp();
  ShowCommandHud(true);
}

void HideIngameGui() {
  if (gTopPanel != nullptr) gTopPanel->Sleep();
  ShowCommandHud(false);
}

bool IsIngameGuiShown() { return gTopPanel != nullptr && gTopPanel->GetParent() != nullptr && !gTopPanel->IsSleeping(); }

namespace {

template <class T>
void TrvInterfaceDeleteWindow(T*& window) {
  if (window == nullptr) return;
  if (window->GetParent() != nullptr) window->Close();
  UIDeleteElement(window);
  window = nullptr;
}

}  // namespace

void Shutdown() {
  if (UIManager* manager = UIManager::Get()) manager->Deactivate();
  DestroyCommandHud();
  TrvInterfaceDeleteWindow(gTopPanel);
  TrvInterfaceDeleteWindow(gCameraIcon);
  TrvInterfaceDeleteWindow(gVehicleInfo);
  delete gObjectives;
  gObjectives = nullptr;
  delete gMessageTicker;
  gMessageTicker = nullptr;
  CTrvTutorialInstruction& tutorial = GetTutorialInstruction();
  tutorial.SetActive(false);
  tutorial.Sleep();
  ShutdownUI();
}

}  // namespace TRVInterface

namespace {

bool TrvInterfaceDestroyCommand(const BLString& /*args*/) {
  TRVInterface::Shutdown();
  return true;
}

BLConsoleCommand gTrvInterfaceDestroyCommand("DestroyInterface", TrvInterfaceDestroyCommand);

}  // namespace
