#include "gui/hud/interface.h"

#include "app/text_manager.h"
#include "baselib/color.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/factory.h"
#include "gui/hud/ingame_elements.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/tutorial_pages.h"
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
// The main menu asked its voice question in this home (it asks it once).
BLCVar ui_voicequestionasked("ui_voicequestionasked", false, BLCVF_SAVE);

namespace TRVInterface {

CTrvTutorialInstruction& GetTutorialInstruction() {
  static CTrvTutorialInstruction instruction;
  return instruction;
}

bool InitElementTypes() {
  // The game's 23 element types in their order (gui/hud/ingame_elements.h), each once.
  for (BLFactory* factory : GetElementTypeFactories())
    if (BLFactoryRegistry::GetInstance()->Find(factory->GetName().GetText()) == nullptr)
      UIRegisterElementFactory(factory);
  SetupTextPalette();
  if (!UIManager::Initialize()) {
    BLConsolePrintf("User Interface unable to initialize");
    return false;
  }
  // The cursor is made when the manager activates; the tooltips' look is the game's.
  if (UIManager* manager = UIManager::Get()) {
    BLColor background(0, 0, 0, 191);
    manager->SetTooltipStyle(BLWString(u"base:/Fonts/arial_10"), BLColor(255, 255, 255, 255), 10.0f, -60.0f, 24.0f,
                             24.0f, BLWString(u"base:gui/white4x4.dds"), background, 3.0f, 0.0f);
  }
  return true;
}

void SetupTextPalette() {
  TextManager* text = TextManager::Get();
  if (text == nullptr) return;
  text->ResetPalette();
  auto set = [text](int index, const char16_t* hex) {
    BLColor color;
    color.FromHexString(hex);
    text->SetPaletteColor(index, color);
  };
  set(0, u"ffffff");
  set(1, u"00a0ff");
  set(2, u"7BF731");
  set(3, u"ff8000");
  set(4, u"ffc080");
  set(5, u"ffc000");
  // The players' chat colours are read once, here.
  const BLCVar* chat[4] = {&zq_chatcolor0, &zq_chatcolor1, &zq_chatcolor2, &zq_chatcolor3};
  for (int i = 0; i < 4; ++i) set(kFirstPlayerChatPalette + i, chat[i]->GetWString().GetText());
  set(10, u"ffc000");
  set(11, u"ff0000");
}

}  // namespace TRVInterface

namespace {

bool TrvInterfaceDestroyCommand(const BLString& /*args*/) {
  TRVInterface::Shutdown();
  return true;
}

BLConsoleCommand gTrvInterfaceDestroyCommand("DestroyInterface", TrvInterfaceDestroyCommand);

}  // namespace
