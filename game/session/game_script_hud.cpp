// The script functions for input, HUD and tutorial: keys and mouse from the input manager's
// devices, the HUD's windows through the installed ScriptHud, the command panel and the order
// stack of the session, and the hint voices and tutorial pages.
#include <cmath>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"
#include "game/commands/command.h"
#include "game/commands/generic_object_handle.h"
#include "game/missions/supervisor.h"
#include "game/session/command_panel.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "game/session/script_hud.h"
#include "input/devices.h"
#include "input/inputmgr.h"

namespace {

constexpr int kScriptKeyE = 131;
constexpr int kScriptKeyDelete = 84;
// The base window opens with this argument for the scripts.
constexpr int kScriptBaseWindowOpenMode = 3;
// The instruction window is this much taller than its text.
constexpr float kScriptInstructionMargin = 20.0f;
constexpr const char* kScriptShowVehicleAddInfo = "ui_showvehicleaddinfo";

// ui_showvehicleaddinfo as BeginTutorialRestriction found it.
uint8_t gScriptSavedVehicleAddInfo = 1;

// Null while there is no input manager or it has no keyboard. ScriptKeyDown turns that into "not
// pressed", so scripts can ask at any time.
const KeyboardDevice* ScriptKeyboard() {
  const InputManager* input = InputManager::Get();
  return input != nullptr ? input->GetKeyboard() : nullptr;
}

const MouseDevice* ScriptMouse() {
  const InputManager* input = InputManager::Get();
  return input != nullptr ? input->GetMouse() : nullptr;
}

bool ScriptKeyDown(int code) {
  const KeyboardDevice* keyboard = ScriptKeyboard();
  return keyboard != nullptr && keyboard->IsKeyDown(code) != 0;
}

bool ScriptButtonDown(int button) {
  const MouseDevice* mouse = ScriptMouse();
  return mouse != nullptr && mouse->IsButtonDown(button);
}

CommandPanel* ScriptCommandPanel() {
  Game* game = Game::Get();
  return game != nullptr ? &game->GetCommandPanel() : nullptr;
}

// A null name matches nothing, not even another null. Upper and lower case are treated as equal.
bool ScriptSameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

bool ScriptBrowserSelection(ScriptHud::Browser browser, const char* name) {
  if (name == nullptr) return false;
  // The selection is kept as a std::string so that its characters stay valid for the comparison
  // below. An empty one means no vehicle is selected and matches no name, including an empty one.
  const std::string selected = GetScriptHud().GetBrowserSelection(browser);
  return !selected.empty() && ScriptSameName(selected.c_str(), name);
}

void ScriptShowWindow(ScriptHud::Window window, bool shown) { GetScriptHud().SetWindowShown(window, shown); }

void ScriptFadeIn(ScriptHud::Window window) {
  ScriptHud& hud = GetScriptHud();
  // A window that is already shown is left alone, so a script that repeats the call does not start
  // its fade again.
  if (!hud.IsWindowShown(window)) hud.FadeInWindow(window, 0.0f);
}

// An order of the stack's active orders with the order-screen name (and a target position).
bool ScriptOrderQueued(const char* name, bool withTarget) {
  const Game* game = Game::Get();
  if (game == nullptr || name == nullptr) return false;
  const BLWString wanted(name);
  for (const EVehicleOrder& order : game->GetOrderStack().GetActiveOrders()) {
    // An order with the right name but no target does not end the search when a target is wanted,
    // since a later order of the same name may have one.
    if (order.orderName == wanted && (!withTarget || order.hasTarget)) return true;
  }
  return false;
}

void ScriptCancelOrderPlacement() {
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
}

// The result may be null, either because no manager exists yet or because the variable is not
// registered. Both tutorial restriction functions then leave the setting out and do the rest of
// their work.
BLCVar* ScriptVehicleAddInfo() {
  BLCVarManager* manager = BLCVarManager::Peek();
  return manager != nullptr ? manager->Find(kScriptShowVehicleAddInfo) : nullptr;
}

// A name from a script that becomes part of a path: a null or empty name, or one that leaves its
// folder, is refused with a line on the console.
bool ScriptNameStaysInFolder(const char* function, const char* name) {
  if (name != nullptr && name[0] != '\0' && BLPathStaysInDevice(name)) return true;
  BLConsolePrintf("?Game::%s: refused name '%s'", function, name != nullptr ? name : "");
  return false;
}

ScriptHud gScriptHudDefault;
// This pointer is never null: it starts at the default object and SetScriptHud replaces a null
// with it. That is why the functions below use GetScriptHud without a check.
ScriptHud* gScriptHud = &gScriptHudDefault;

}  // namespace

// The pointer is stored without taking ownership, so the installed HUD must outlive its use here.
// Pass null before destroying it to go back to the default object.
void SetScriptHud(ScriptHud* hud) { gScriptHud = hud != nullptr ? hud : &gScriptHudDefault; }
ScriptHud& GetScriptHud() { return *gScriptHud; }

// --- input and pointer ---

int Game::GetMouseX() {
  // Without a mouse the coordinate is 0, which a caller can't tell from a cursor at the screen's
  // edge.
  const MouseDevice* mouse = ScriptMouse();
  return mouse != nullptr ? mouse->GetCursorX() : 0;
}

int Game::GetMouseY() {
  const MouseDevice* mouse = ScriptMouse();
  return mouse != nullptr ? mouse->GetCursorY() : 0;
}

bool Game::IsMouseButton0Down() { return ScriptButtonDown(0); }
bool Game::IsMouseButton1Down() { return ScriptButtonDown(1); }
bool Game::IsMouseButton2Down() { return ScriptButtonDown(2); }
bool Game::IsDeleteKeyDown() { return ScriptKeyDown(kScriptKeyE) || ScriptKeyDown(kScriptKeyDelete); }
bool Game::IsLeftShiftDown() { return ScriptKeyDown(kKeyLShift); }
bool Game::IsRightShiftDown() { return ScriptKeyDown(kKeyRShift); }
bool Game::IsLeftControlDown() { return ScriptKeyDown(kKeyLCtrl); }
bool Game::IsRightControlDown() { return ScriptKeyDown(kKeyRCtrl); }

eng::Vec4 Game::GetMouseWorldPosition() {
  // The origin is the answer when there is no mouse or no terrain under the cursor. It is set
  // again after a failed query, so a partly written result can't get out.
  eng::Vec3 ground{0.0f, 0.0f, 0.0f};
  if (ScriptMouse() == nullptr ||
      !GetCommandPanelWorld().TerrainUnderScreenPoint(static_cast<float>(GetMouseX()),
                                                      static_cast<float>(GetMouseY()), ground))
    ground = eng::Vec3{0.0f, 0.0f, 0.0f};
  return eng::Vec4{ground.x, ground.y, ground.z, 1.0f};
}

void Game::GetMouseWorldPosition(float& x, float& y, float& z) {
  const eng::Vec4 point = GetMouseWorldPosition();
  x = point.x;
  y = point.y;
  z = point.z;
}

void Game::GetCursorVirtualPosition(float& x, float& y) {
  const float screenX = static_cast<float>(GetMouseX());
  const float screenY = static_cast<float>(GetMouseY());
  // When the HUD can't convert the point, the raw screen coordinates are returned instead. Both
  // outputs are therefore set on either path.
  if (!GetScriptHud().ScreenToVirtual(screenX, screenY, x, y)) {
    x = screenX;
    y = screenY;
  }
}

void Game::SetCursorHidden(bool hidden) { GetScriptHud().SetCursorHidden(hidden); }

// --- HUD visibility ---

void Game::HideHud() { GetScriptHud().HideHud(); }
void Game::ShowHud() { GetScriptHud().ShowHud(); }
// The flag says hidden while the window call wants shown, hence the negation. The same goes for
// the navigator and the info bar below.
void Game::SetRadarHidden(bool hidden) { ScriptShowWindow(ScriptHud::kRadar, !hidden); }
void Game::SetNavigatorHidden(bool hidden) { ScriptShowWindow(ScriptHud::kNavigator, !hidden); }
void Game::SetInfoBarHidden(bool hidden) { ScriptShowWindow(ScriptHud::kInfoBar, !hidden); }
void Game::ShowRadar() { ScriptShowWindow(ScriptHud::kRadar, true); }
void Game::HideRadar() { ScriptShowWindow(ScriptHud::kRadar, false); }
void Game::ShowNavigator() { ScriptShowWindow(ScriptHud::kNavigator, true); }
void Game::HideNavigator() { ScriptShowWindow(ScriptHud::kNavigator, false); }
void Game::ShowInfoBar() { ScriptShowWindow(ScriptHud::kInfoBar, true); }
void Game::HideInfoBar() { ScriptShowWindow(ScriptHud::kInfoBar, false); }
void Game::ShowCommandPanel() { ScriptShowWindow(ScriptHud::kCommandPanel, true); }
void Game::HideCommandPanel() { ScriptShowWindow(ScriptHud::kCommandPanel, false); }
void Game::FadeInRadar() { ScriptFadeIn(ScriptHud::kRadar); }
void Game::FadeInNavigator() { ScriptFadeIn(ScriptHud::kNavigator); }
void Game::FadeInInfoBar() { ScriptFadeIn(ScriptHud::kInfoBar); }
void Game::FadeInCommandPanel() { ScriptFadeIn(ScriptHud::kCommandPanel); }
bool Game::IsNavigatorShown() { return GetScriptHud().IsWindowShown(ScriptHud::kNavigator); }
bool Game::IsAmbulanceBrowserShown() { return GetScriptHud().IsWindowShown(ScriptHud::kAmbulanceBrowser); }
bool Game::IsFireBrowserShown() { return GetScriptHud().IsWindowShown(ScriptHud::kFireBrowser); }
void Game::OpenMainMenu() { GetScriptHud().OpenMainMenu(); }

// --- highlighting and the button filter ---

void Game::BlinkNavigatorButtons(bool blinking) { GetScriptHud().BlinkNavigatorButtons(blinking); }
void Game::BlinkBaseWindowButtons(bool blinking) { GetScriptHud().BlinkBaseWindowButtons(blinking); }
void Game::UnfilterBaseWindowButtons() { GetScriptHud().UnfilterBaseWindowButtons(); }
void Game::OpenBaseWindow() { GetScriptHud().OpenBaseWindow(kScriptBaseWindowOpenMode); }
bool Game::IsBaseWindowOpen() { return GetScriptHud().IsBaseWindowOpen(); }
void Game::SetBaseWindowPeek(bool peek) { GetScriptHud().SetBaseWindowPeek(peek); }

// Scripts use one answer for two reasons to wait: the base window is peeking, or the supervisor
// still has something queued. Without a supervisor the window alone decides.
bool Game::IsBaseWindowOrSupervisorBusy() {
  if (GetScriptHud().IsBaseWindowPeeking()) return true;
  const ESupervisor* supervisor = ESupervisor::Get();
  return supervisor != nullptr && supervisor->GetQueuedCount() > 0;
}

bool Game::IsEquipmentOpen() {
  const CommandPanel* panel = ScriptCommandPanel();
  return panel != nullptr && panel->IsEquipmentOpen();
}

void Game::UnfilterCommandButton(int index) {
  // Without a running game there is no command panel and the call does nothing. The other command
  // and equipment button functions below behave the same way.
  if (CommandPanel* panel = ScriptCommandPanel()) panel->SetButtonUnfiltered(index);
}

void Game::BlinkCommandButton(int index) {
  if (CommandPanel* panel = ScriptCommandPanel()) panel->SetBlinkingButton(index);
}

void Game::BlinkCommandButtonByName(const char* name) {
  if (CommandPanel* panel = ScriptCommandPanel(); panel != nullptr && name != nullptr)
    panel->SetBlinkingButtonByName(name);
}

void Game::BlinkEquipmentButton(int index) {
  if (CommandPanel* panel = ScriptCommandPanel()) panel->SetBlinkingEquipmentButton(index);
}

void Game::BlinkEquipmentButtonByName(const char* name) {
  if (CommandPanel* panel = ScriptCommandPanel(); panel != nullptr && name != nullptr)
    panel->SetBlinkingEquipmentButtonByName(name);
}

void Game::ArmCommandByName(const char* name) {
  if (CommandPanel* panel = ScriptCommandPanel(); panel != nullptr && name != nullptr)
    panel->SetBlinkCommandByName(name);
}

void Game::BlinkPopupCommand(const char* name, bool blinking) {
  if (name == nullptr) return;
  // The HUD returns how many entries it matched, and 0 is reported on the console so that a
  // misspelt name in a script is noticed. The report also comes when blinking is being switched
  // off.
  if (GetScriptHud().BlinkPopupCommand(name, blinking) == 0)
    BLConsolePrintf("?BlinkCommand: Command name not found");
}

// This reads back the command that ArmCommandByName sets on the panel, ignoring case. With no
// panel, no armed command or a null name the answer is false.
bool Game::IsArmedCommand(const char* name) {
  const CommandPanel* panel = ScriptCommandPanel();
  const ECommand* armed = panel != nullptr ? panel->GetBlinkCommand() : nullptr;
  return armed != nullptr && ScriptSameName(armed->GetName().GetText(), name);
}

void Game::HighlightFireBrowserVehicle(const char* name, bool on) {
  if (name != nullptr) GetScriptHud().HighlightBrowserVehicle(ScriptHud::kBrowserFire, name, on);
}

void Game::HighlightAmbulanceBrowserVehicle(const char* name, bool on) {
  if (name != nullptr) GetScriptHud().HighlightBrowserVehicle(ScriptHud::kBrowserAmbulance, name, on);
}

bool Game::IsFireBrowserSelection(const char* name) { return ScriptBrowserSelection(ScriptHud::kBrowserFire, name); }

bool Game::IsAmbulanceBrowserSelection(const char* name) {
  return ScriptBrowserSelection(ScriptHud::kBrowserAmbulance, name);
}

void Game::BlinkVehicleInfoEntry(const char* name, bool blinking) {
  if (name != nullptr) GetScriptHud().BlinkVehicleInfoEntry(name, blinking);
}

void Game::BlinkVehicleInfoButton1(bool blinking) { GetScriptHud().BlinkVehicleInfoButton(1, blinking); }
void Game::BlinkVehicleInfoButton2(bool blinking) { GetScriptHud().BlinkVehicleInfoButton(2, blinking); }
bool Game::IsVehicleInfoButton2Blinking() { return GetScriptHud().IsVehicleInfoButton2Blinking(); }
int Game::GetVehicleInfoEntryCount() { return GetScriptHud().GetVehicleInfoEntryCount(); }
void Game::CloseVehicleBrowsers() { GetScriptHud().CloseVehicleBrowsers(); }

// Closing comes with locking, so no browser is left standing open behind the lock.
// UnlockVehicleBrowsers just lifts the lock and does not reopen what was closed here.
void Game::LockVehicleBrowsers() {
  ScriptHud& hud = GetScriptHud();
  hud.CloseVehicleBrowsers();
  hud.SetVehicleBrowsersLocked(true);
}

void Game::UnlockVehicleBrowsers() { GetScriptHud().SetVehicleBrowsersLocked(false); }

// With true this does the same as LockVehicleBrowsers, with false the same as
// UnlockVehicleBrowsers. The close belongs to the locking case alone.
void Game::SetVehicleBrowsersLocked(bool locked) {
  ScriptHud& hud = GetScriptHud();
  if (locked) hud.CloseVehicleBrowsers();
  hud.SetVehicleBrowsersLocked(locked);
}

void Game::SetVehicleBrowsersAutoClose(bool on) { GetScriptHud().SetVehicleBrowsersAutoClose(on); }

void Game::SetObjectivesText(const char* textId) {
  // A null id leaves the present objectives text in place instead of clearing it.
  if (textId != nullptr) GetScriptHud().SetObjectivesText(textId);
}

void Game::AllowBaseWindowHotKey() { GetScriptHud().SetBaseWindowHotKeyAllowed(true); }
void Game::ForbidBaseWindowHotKey() { GetScriptHud().SetBaseWindowHotKeyAllowed(false); }

// --- messages, the radar's map image and the session ---

void Game::AddTickerMessage(const char* textId, float x, float y, float z) {
  // The -1 stands where AddTickerMessageForOwner passes the player of its object, so this message
  // is tied to no particular player.
  if (textId != nullptr) GetScriptHud().AddTickerMessage(textId, -1, x, y, z);
}

void Game::AddTickerMessageForOwner(const GenericObject& object, const char* textId, float x, float y, float z) {
  // The handle is checked before GetPlayer is asked of it; a handle that is no longer valid drops
  // the message altogether.
  if (textId == nullptr || !object.IsValid()) return;
  GetScriptHud().AddTickerMessage(textId, object.GetPlayer(), x, y, z);
}

void Game::SetTickerSpeed(float speed) {
  // NaN and infinite speeds are dropped and the old speed stays. Finite values, including zero and
  // negative ones, are passed on unchanged.
  if (std::isfinite(speed)) GetScriptHud().SetTickerSpeed(speed);
}

void Game::SetRadarMapImage(const char* mapName) {
  // The map name comes from a script: it must name a file inside its device before the image's
  // path is built from it.
  if (mapName == nullptr || mapName[0] == '\0' || !BLUrlStaysInDevice(mapName)) {
    BLConsolePrintf("?Game::SetRadarMapImage: refused map name '%s'", mapName != nullptr ? mapName : "");
    return;
  }
  const BLWPath path{BLWString(mapName)};
  // The image is looked for beside the map, in the same device and directory, under the map's name
  // with .dds at the end.
  const BLWString image = path.GetDevice() + path.GetDirectory() + path.GetName() + BLWString(u".dds");
  // If there is no such image, the radar keeps the one it has.
  if (BLFileSystem::Exists(image.GetText())) GetScriptHud().SetRadarMapImage(image.ToNarrow().GetText());
}

bool Game::IsOrderQueued(const char* name) { return ScriptOrderQueued(name, false); }
bool Game::IsOrderQueuedWithTarget(const char* name) { return ScriptOrderQueued(name, true); }

bool Game::IsOrderPlacementActive() {
  const Game* game = Get();
  return game != nullptr && game->IsOrderPlacement();
}

// --- tutorial windows and hints ---

void Game::ShowInstruction(const char* textId, float x, float y) {
  ScriptHud& hud = GetScriptHud();
  // An open instruction is closed first, so the new text gets a freshly opened window whose text
  // height is measured for it.
  if (hud.IsInstructionOpen()) hud.CloseInstruction();
  const float textHeight = hud.OpenInstruction(textId != nullptr ? textId : "");
  // The window has to be opened before this, because its text height is known only then. A text
  // 100 units high gives a window of 120.
  hud.SetInstructionHeight(textHeight + kScriptInstructionMargin);
  // A negative coordinate keeps the window's own position on that axis. The two are independent: x
  // = -1 with y = 50 moves the window down or up but not sideways. Zero is a real position.
  if (x >= 0.0f) hud.SetInstructionLeft(x);
  if (y >= 0.0f) hud.SetInstructionTop(y);
  // Showing comes last, after the size and position are settled, so the window does not appear in
  // one place and then jump.
  hud.SetInstructionShown();
}

// The old instruction and voice go first, then the hint folder is tried for a voice and after it
// the tutorial folder. The result is the new sound's handle for the next PlayHint or
// CloseInstruction, or 0 if the name was refused or no voice started.
int Game::PlayHint(const char* name, int voiceHandle, float x, float y) {
  // The name becomes part of two voice paths and is the instruction's text id.
  if (!ScriptNameStaysInFolder("PlayHint", name)) return 0;
  ScriptHud& hud = GetScriptHud();
  if (hud.IsInstructionOpen()) hud.CloseInstruction();
  // A handle of -1 means the script has no earlier voice to stop. Stopping it before the new one
  // starts keeps two hints from talking over each other.
  if (voiceHandle != -1 && IsSamplePlaying(voiceHandle)) StopSample(voiceHandle);
  const BLString hintVoice = BLString(kHintVoiceFolder) + BLString(name) + BLString(".wav");
  int handle = PlaySample2D(hintVoice.GetText());
  const char* played = hintVoice.GetText();
  // This string is declared outside the block because played may point into it, and the console
  // line after the block still reads that pointer.
  BLString tutorialVoice;
  if (handle == 0) {
    tutorialVoice = BLString(kTutorialVoiceFolder) + BLString(name) + BLString(".wav");
    handle = PlaySample2D(tutorialVoice.GetText());
    played = tutorialVoice.GetText();
  }
  if (handle != 0)
    BLConsolePrintf("Hint voice %s plays (sound %d)", played, handle);
  else
    BLConsolePrintf("!Hint %s has no voice", name);
  // The instruction is shown even when neither folder had a voice, so a hint without sound can
  // still be read.
  ShowInstruction(name, x, y);
  return handle;
}

void Game::CloseInstruction(int voiceHandle) {
  GetScriptHud().CloseInstruction();
  if (voiceHandle != -1 && IsSamplePlaying(voiceHandle)) StopSample(voiceHandle);
}

void Game::ShowTutorialMessage(const char* textId, const char* soundName, float y) {
  ScriptHud& hud = GetScriptHud();
  // 1. The instruction goes, the overlay comes and the base window's hot key is forbidden.
  if (hud.IsInstructionOpen()) hud.CloseInstruction();
  ShowTutorialOverlay();
  // A HUD that shows the whole message (its box, voice and fade) takes over from here.
  const char* voice = soundName != nullptr ? soundName : "";
  // A refused sound name does not stop the message: the name is emptied, and the window appears
  // without a voice.
  if (voice[0] != '\0' && !BLUrlStaysInDevice(voice)) {
    BLConsolePrintf("?Game::ShowTutorialMessage: refused sound '%s'", voice);
    voice = "";
  }
  // If the HUD handles the whole message, opening, placing and sound below are all skipped, since
  // it would otherwise get a second window and voice. The order placement is cancelled on both
  // paths.
  if (hud.ShowWholeTutorialMessage(textId != nullptr ? textId : "", voice, y)) {
    ScriptCancelOrderPlacement();
    return;
  }
  // 2. and 3. The window around its text, centred in the virtual screen unless y is given.
  float textHeight = 0.0f;
  float frame = 0.0f;
  float width = 0.0f;
  if (hud.OpenTutorialMessage(textId != nullptr ? textId : "", textHeight, frame, width)) {
    // The frame is counted at the top and at the bottom, so a text of 200 with a frame of 10 gives
    // a height of 220. A y of 0 puts the window at the top edge; only a negative y centres it.
    const float height = textHeight + 2.0f * frame;
    const float left = (kVirtualWidth - width) * 0.5f;
    const float top = y >= 0.0f ? y : (kVirtualHeight - height) * 0.5f;
    hud.PlaceTutorialMessage(left, top, height);
    // 4. Its abort button reacts under the button filter.
    hud.UnfilterTutorialMessageAbort();
  }
  // 5. The sound at the volume the audio settings give a 2D sound; a name from the script must
  // stay inside its device.
  if (voice[0] != '\0') {
    if (ESoundSystem* sound = ESoundSystem::Get()) {
      const int handle = sound->PlayLocalSample2D(BLWString(voice).GetText(), false);
      if (handle != 0) BLConsolePrintf("Tutorial message sound %s plays (sound %d)", voice, handle);
    }
  }
  // 6.
  hud.ShowTutorialMessage();
  ScriptCancelOrderPlacement();
}

bool Game::IsTutorialMessageOpen() { return GetScriptHud().IsTutorialMessageOpen(); }

// The overlay takes the pointer and keys away from the game: a running selection rectangle and
// order placement end, and the base window's hot key is forbidden. Calling it again reuses the
// open overlay but repeats the other steps.
void Game::ShowTutorialOverlay() {
  ScriptHud& hud = GetScriptHud();
  if (!hud.IsTutorialOverlayOpen()) hud.OpenTutorialOverlay();
  hud.SetTutorialOverlayBitmapShown(true);
  if (Game* game = Get()) {
    game->EndRectangleDragForCutscene();
    game->CancelOrderPlacement();
  }
  hud.SetBaseWindowHotKeyAllowed(false);
}

// This hides the overlay's bitmap and gives the hot key back, but leaves the overlay itself open.
// CloseTutorialOverlay removes it and does not touch the hot key, so a script that forbade the key
// through ShowTutorialOverlay needs this call as well.
void Game::HideTutorialOverlay() {
  ScriptHud& hud = GetScriptHud();
  hud.SetTutorialOverlayBitmapShown(false);
  ScriptCancelOrderPlacement();
  hud.SetBaseWindowHotKeyAllowed(true);
}

void Game::CloseTutorialOverlay() {
  ScriptHud& hud = GetScriptHud();
  if (hud.IsTutorialOverlayOpen()) hud.CloseTutorialOverlay();
}

void Game::ShowTutorialNotice(const char* textId) {
  GetScriptHud().ShowTutorialNotice(textId != nullptr ? textId : "");
  ScriptCancelOrderPlacement();
}

void Game::CloseTutorialNotice() { GetScriptHud().CloseTutorialNotice(); }
bool Game::GetTutorialNoticeResult() { return GetScriptHud().GetTutorialNoticeResult(); }
// This is simply the opposite of open, so it does not tell whether a notice was shown before.
// Scripts should ask it after ShowTutorialNotice and then read the result.
bool Game::IsTutorialNoticeClosed() { return !GetScriptHud().IsTutorialNoticeOpen(); }

// Each call is to be paired with one EndTutorialRestriction. A second call in between would save
// the already switched-off setting, and the player's own value would be lost.
void Game::BeginTutorialRestriction() {
  ScriptHud& hud = GetScriptHud();
  hud.SetButtonFilter(true);
  hud.ResetHudForTutorial();
  if (BLCVar* addInfo = ScriptVehicleAddInfo()) {
    // The value must be saved before the next line switches it off, as EndTutorialRestriction
    // restores from this copy.
    gScriptSavedVehicleAddInfo = addInfo->GetBool() ? 1 : 0;
    addInfo->SetBool(false);
  }
}

void Game::EndTutorialRestriction() {
  ScriptHud& hud = GetScriptHud();
  hud.SetButtonFilter(false);
  // The radar is shown whatever its state was before the restriction; the other HUD windows are
  // not touched here.
  ScriptShowWindow(ScriptHud::kRadar, true);
  // If no value was saved before, the copy still holds its starting value of 1 and the setting is
  // switched on.
  if (BLCVar* addInfo = ScriptVehicleAddInfo()) addInfo->SetBool(gScriptSavedVehicleAddInfo != 0);
  hud.CloseInstruction();
}
