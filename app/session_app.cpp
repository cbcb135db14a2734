#include "app/session_app.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/app_hooks.h"
#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "app/savegame.h"
#include "app/shell_services.h"
#include "app/scene_application.h"
#include "app/text_manager.h"
#include "baselib/color.h"
#include "baselib/log.h"
#include "baselib/console.h"
#include "baselib/modmanager.h"
#include "baselib/stringtable.h"
#include "game/missions/supervisor.h"
#include "game/actions/action_registry.h"
#include "game/play/mission_player.h"
#include "game/mission_scripts/mission_scripts.h"
#include "game/multiplayer/multiplayer_network.h"
#include "engine/events.h"
#include "input/engine_backend.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "baselib/filesystem.h"
#include "baselib/cvar.h"
#include "baselib/fsnative.h"
#include "engine/window.h"
#include "game/session/achievements.h"
#include "game/session/campaign_host.h"
#include "game/session/campaign_progress.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/mp_performance_monitor.h"
#include "game/session/session_cursor.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/session_save.h"
#include "game/session/unit_catalogue.h"

namespace {

AppSessionHud gAppSessionHud;
AppEscapeHandler gAppEscapeHandler = nullptr;
AppMissionResultHandler gAppMissionResultHandler = nullptr;
AppIngameMenuToggle gAppIngameMenuToggle = nullptr;
AppFreeplayQuitToggle gAppFreeplayQuitToggle = nullptr;
AppBriefingStart gAppBriefingStart = nullptr;

class AppSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return gApp != nullptr ? gApp->GetTimer().GetTime() : 0.0; }
  uint32_t GetTickCount() const override { return AppTickCount(); }
  void GetScreenSize(float& width, float& height) const override {
    width = static_cast<float>(r_xres.GetInt());
    height = static_cast<float>(r_yres.GetInt());
  }
  void GetClipDistances(float& nearClip, float& farClip) const override {
    if (gApp == nullptr) return SessionHost::GetClipDistances(nearClip, farClip);
    nearClip = gApp->GetMainContext().GetNearClip();
    farClip = gApp->GetMainContext().GetFarClip();
  }
  void SetClipDistances(float nearClip, float farClip) override {
    SessionHost::SetClipDistances(nearClip, farClip);
    if (gApp != nullptr) gApp->GetMainContext().SetClipPlanes(nearClip, farClip);
  }
  // The font's size offset in percent of its own height; the text wraps at the box's right edge.
  void DrawText(const char* font, int sizeOffset, const BLWString& text, float x1, float y1, float x2, float depth,
                uint32_t argb) override {
    TextManager* manager = TextManager::Get();
    if (manager == nullptr || font == nullptr) return;
    Font* previous = manager->GetCurrentFont();
    const float previousPixels = manager->GetPixelHeight();
    const float previousRelative = manager->GetRelativeHeight();
    const BLColor previousColor = manager->GetColor();
    manager->SetFont(BLWString(font));
    manager->SetTextHeight(1.0f + static_cast<float>(sizeOffset) / 100.0f);
    manager->SetColor(BLColor(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                              static_cast<int>(argb & 0xFF), static_cast<int>(argb >> 24)));
    manager->DrawWrappedText(text.GetText(), static_cast<int>(depth), x1, y1, x2 - x1, 0.0f, 0.0f, -1e12f, -1e12f);
    if (previous != nullptr) manager->SetFont(previous->GetName());
    if (previousPixels > 0.0f) manager->SetTextPixelHeight(previousPixels);
    else manager->SetTextHeight(previousRelative);
    manager->SetColor(previousColor);
  }
  void SetTimeScale(float scale) override {
    if (gApp != nullptr) gApp->GetTimer().SetSlowMotionTimeScale(scale);
  }
  bool GetCameraPosition(eng::Vec4& position) const override {
    if (gApp == nullptr) return false;
    const eng::Vec3& at = gApp->GetMainCamera().GetPosition();
    position = eng::Vec4{at.x, at.y, at.z, 1.0f};
    return true;
  }
  // The savegame's title is the default comment's text. A failed autosave is said in the log and
  // on the HUD's message ticker, both naming the file.
  void WriteAutosave(const char* url) override {
    BLWString title;
    GetDefaultSaveGameComment(title);
    const BLWString comment = BLWString(u"Autosave ") + title;
    if (SaveGameNarrow(url, comment.GetText())) return;
    BLConsolePrintf("?Autosave to %s failed", url);
    ShowTickerMessage(BLWString(u"Autosave to ") + BLString(url).ToWide() + BLWString(u" failed"));
  }
  void AddPhysicsTime(float seconds) override {
    if (gApp != nullptr) gApp->AddPhysicsTime(seconds);
  }
  // --- Player camera and cursor ---
  // The frame's camera work: the player's camera control from the keys, the mouse edges, the
  // wheel and the middle button, the sound listener in front of the camera, and the edge arrows.
  void RefreshGameSpeedWindow() override {
    if (gAppSessionHud.refreshGameSpeed != nullptr) gAppSessionHud.refreshGameSpeed();
  }
  void UpdateCameraAndListener(float frameTime) override {
    Game* game = Game::Get();
    if (game == nullptr) return;
    game->UpdateCameraAndMouse(frameTime, false);
    game->UpdateSoundListener();
    game->UpdateDirectionCursor(frameTime);
  }
  // The tick's mouse cursor (nothing until the HUD has installed its cursor).
  void TickInterface(float h) override {
    if (Game* game = Game::Get()) game->UpdateMouseCursor(h);
  }
  // Until the in-game HUD has its message ticker, the supervisor's texts go to the console and
  // the log.
  void AddSupervisorTickerText(const BLWString& textId, float first, float second, float third) override {
    (void)first;
    (void)second;
    (void)third;
    if (textId.IsEmpty()) return;
    const BLStringTable* table = BLStringTable::GetInstance();
    const BLWString text = table != nullptr ? BLWString(table->Lookup(textId.GetText())) : textId;
    BLConsolePrintf("Supervisor ticker: %s", text.ToNarrow().GetText());
  }
  void ShowMissionResult(int result) override {
    BLConsolePrintf("Mission %s", result == 1 ? "won" : "lost");
    if (gAppMissionResultHandler != nullptr) gAppMissionResultHandler(result);
  }
  // Campaign missions start through the campaign progress (pending mission and autoplay).
  void LoadCampaignMission(int mission, bool hudFlag) override {
    if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->LoadMission(mission, hudFlag);
  }
  void LoadFollowingCampaignMission() override {
    ECampaignProgress* campaign = ECampaignProgress::Get();
    const int32_t next = campaign != nullptr ? campaign->GetFollowingMission() : -1;
    if (next >= 0) campaign->LoadMission(next, true);
  }
  void ShowTickerMessage(const BLWString& text) override {
    if (gAppSessionHud.showTickerText != nullptr) gAppSessionHud.showTickerText(text);
  }
  void ShowChatLine(const BLWString& sender, const BLWString& text) override {
    if (gAppSessionHud.showChatLine != nullptr) gAppSessionHud.showChatLine(sender, text);
  }
  void OpenAwardWindow() override {
    if (gAppSessionHud.openAwardWindow != nullptr) gAppSessionHud.openAwardWindow();
  }
  bool IsSelectionAiming() const override {
    const EScene* scene = EScene::Get();
    if (scene == nullptr) return false;
    const auto* first = scene->GetSelection().GetHead();
    static const uint8_t aim = EActionTypeRegistry::Get().FindByName("EActionAim");
    return first != nullptr && first->mValue != nullptr && first->mValue->IsCurrentActionId(aim);
  }
};

AppSessionHost gSessionHost;

// The savegame files of the quick save: the default comment is the running game's title.
class AppSessionSaveHost final : public SessionSaveHost {
 public:
  BLWString GetSavegameTitle() const override {
    BLWString title;
    GetDefaultSaveGameComment(title);
    return title;
  }
  bool WriteSavegame(const char* url, const BLWString& comment) override {
    return SaveGameNarrow(url, comment.GetText());
  }
  // The HUD's windows write and read their own records while the HUD exists.
  bool WriteHudWindow(int window, BLArchive& archive) override {
    if (gAppSessionHud.writeHudWindow != nullptr) return gAppSessionHud.writeHudWindow(window, archive);
    return SessionSaveHost::WriteHudWindow(window, archive);
  }
  bool ReadHudWindow(int window, BLArchive& archive) override {
    if (gAppSessionHud.readHudWindow != nullptr) return gAppSessionHud.readHudWindow(window, archive);
    return SessionSaveHost::ReadHudWindow(window, archive);
  }
  // A loaded savegame's campaign mission becomes the current one.
  void SetCurrentCampaignMission(int32_t mission) override {
    if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->SetCurrentMissionIndex(mission);
  }
};

AppSessionSaveHost gSessionSaveHost;
// The key actions' services the application has: the quick load.
class AppKeyActionHost final : public KeyActionHost {
 public:
  void LoadSavegame(const char* url) override { (void)LoadGameNarrow(url); }
  bool OfferEscapeToWindows() override { return gAppEscapeHandler != nullptr && gAppEscapeHandler(); }
  void ToggleMainIngameMenu() override {
    if (gAppIngameMenuToggle != nullptr) gAppIngameMenuToggle();
  }
  // A freeplay game's Escape: its quit dialog, whatever the session kind.
  void OpenIngameMenu(IngameMenuKind kind) override {
    (void)kind;
    if (gAppFreeplayQuitToggle != nullptr) gAppFreeplayQuitToggle();
  }
  // The start keys begin the game from the loading page once its start buttons are on.
  bool IsBriefingShown() const override { return GetSessionFrontEnd().IsLoadingScreenShown(); }
  void ContinueBriefing() override {
    if (gAppBriefingStart != nullptr) (void)gAppBriefingStart();
  }
  void PauseWithPausePage() override {
    if (gAppSessionHud.pauseWithPausePage != nullptr)
      gAppSessionHud.pauseWithPausePage();
    else
      KeyActionHost::PauseWithPausePage();
  }
  bool HasObjectivesWindow() const override {
    return gAppSessionHud.hasObjectivesWindow != nullptr && gAppSessionHud.hasObjectivesWindow();
  }
  void ToggleObjectivesWindow() override {
    if (gAppSessionHud.toggleObjectivesWindow != nullptr) gAppSessionHud.toggleObjectivesWindow();
  }
  void OpenChat() override {
    if (gAppSessionHud.openChat != nullptr) gAppSessionHud.openChat();
  }
  void OpenOrderMenu(int32_t page) override {
    if (gAppSessionHud.openOrderMenu != nullptr) gAppSessionHud.openOrderMenu(page);
  }
  bool IsVehicleBrowserOpen() const override {
    return gAppSessionHud.isVehicleBrowserOpen != nullptr && gAppSessionHud.isVehicleBrowserOpen();
  }
  bool IsTransEvacMode() const override {
    return gAppSessionHud.isTransEvacMode != nullptr && gAppSessionHud.isTransEvacMode();
  }
  void UnlockCampaignProgress() override {
    if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->UnlockAll();
  }
};
AppKeyActionHost gKeyActionHost;
std::unique_ptr<Game> gGame;
// The session's network link to its peers, installed before the session and removed after it.
std::unique_ptr<MultiplayerNetwork> gNetwork;

// The mod manager's reload of the game: the session leaves its game and loads the default map.
void GameSessionReloadAfterModChange() {
  if (Game* game = Game::Get()) game->ReloadAfterModChange();
}

void GameSessionCreate() {
  if (gGame) return;
  SetSessionHost(&gSessionHost);
  SetSessionSaveHost(&gSessionSaveHost);
  SetKeyActionHost(&gKeyActionHost);
  gNetwork = std::make_unique<MultiplayerNetwork>();
  MultiplayerNetwork::Install(gNetwork.get());
  gGame = std::make_unique<Game>();
  RegisterMissionScripts();
  ESupervisor::Create();
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadGameSession = &GameSessionReloadAfterModChange;
  BLModManager::SetReloadHooks(reload);
}

void GameSessionDestroy() {
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  if (reload.reloadGameSession == &GameSessionReloadAfterModChange) {
    reload.reloadGameSession = nullptr;
    BLModManager::SetReloadHooks(reload);
  }
  gGame.reset();
  MultiplayerNetwork::Install(nullptr);
  gNetwork.reset();
  ESupervisor::Destroy();
  SetSessionSaveHost(nullptr);
  SetKeyActionHost(nullptr);
  SetSessionHost(nullptr);
}

// The unit catalogue: made and scanned with the game layer's services (after the prototypes it
// pre-caches), scanned again by a switch of modification.
std::unique_ptr<EUnitCatalogue> gUnitCatalogue;

void UnitCatalogueReload() {
  if (EUnitCatalogue* units = EUnitCatalogue::Get()) units->Reload();
}

void UnitCatalogueCreate() {
  if (gUnitCatalogue) return;
  gUnitCatalogue = std::make_unique<EUnitCatalogue>();
  gUnitCatalogue->ScanUnits();
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  reload.reloadUnitCatalogue = &UnitCatalogueReload;
  BLModManager::SetReloadHooks(reload);
}

void UnitCatalogueDestroy() {
  BLModReloadHooks reload = BLModManager::GetReloadHooks();
  if (reload.reloadUnitCatalogue == &UnitCatalogueReload) {
    reload.reloadUnitCatalogue = nullptr;
    BLModManager::SetReloadHooks(reload);
  }
  gUnitCatalogue.reset();
}

// The campaign progress: made with the game layer's services, it reads the campaign data, the
// progress and the career score; a switch of modification reads them again (Game's reload).
// Its videos play full-screen through the shell, by the names the campaign gives: the player
// maps the data's old video folders to their device, refuses what leaves it, starts the late
// video past its first frames and reports a file it cannot read.
class AppCampaignHost final : public CampaignHost {
 public:
  void PlayVideo(const BLWString& url) override {
    const auto play = GetAppHooks().frontEnd.playVideo;
    if (url.IsEmpty() || play == nullptr) return;
    play(url.GetText());
  }
  // The mission's ground, as a freeplay start loads it: without it the map's objects stood over
  // the bare sky.
  void LoadGround(const BLWString& mapUrl) override {
    CallHook(GetAppHooks().ground.loadForSession, mapUrl.GetText());
  }
  // The mission's page through the session's front end: its briefing is the page's own.
  void PrepareLoadingScreen(int32_t missionIndex, const BLWString& title) override {
    (void)title;
    GetSessionFrontEnd().SetupLoadingScreen(missionIndex, -1, nullptr);
  }
};
AppCampaignHost gCampaignHost;
std::unique_ptr<ECampaignProgress> gCampaignProgress;

void CampaignProgressCreate() {
  if (gCampaignProgress) return;
  gCampaignProgress = std::make_unique<ECampaignProgress>();
  SetCampaignHost(&gCampaignHost);
  gCampaignProgress->LoadCampaign();
}

void CampaignProgressDestroy() {
  SetCampaignHost(nullptr);
  gCampaignProgress.reset();
}

// The achievements: made and read right after the campaign progress; from then on the missions
// unlock through them.
std::unique_ptr<EAchievements> gAchievements;

void AchievementsCreate() {
  if (gAchievements) return;
  gAchievements = std::make_unique<EAchievements>();
  gAchievements->Load();
}

void AchievementsDestroy() { gAchievements.reset(); }

// --- Sandbox mission ---
// The scripted mission player of ZUN_PLAY_SCRIPT: made at its first frame, holds keys by posting
// the engine's key events of their positions.
std::unique_ptr<MissionPlayer> gAppMissionPlayer;
bool gAppMissionPlayerChecked = false;
AppPlayerClick gAppPlayerClick = nullptr;
AppPlayerValue gAppPlayerValue = nullptr;
AppPlayerLocate gAppPlayerLocate = nullptr;

// The player's "shot NAME": NAME.png in the folder of ZUN_PLAY_SHOTS (the test's output folder),
// else in the pictures folder, taken from the next drawn frame. Empty without a window (headless).
std::string AppPlayerShot(const std::string& name) {
  eng::Window* window = gApp != nullptr ? gApp->GetWindow() : nullptr;
  if (window == nullptr || window->IsHeadless()) return std::string();
  const char* shots = std::getenv("ZUN_PLAY_SHOTS");
  std::filesystem::path folder;
  if (shots != nullptr && *shots != '\0')
    folder = shots;
  else
    folder = FSNativeFromWide(fs_screenshotpath.GetWString().GetText());
  if (folder.empty()) return std::string();
  const std::filesystem::path file = folder / (name + ".png");
  // A picture of an earlier run must not pass for this one.
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  const std::u16string wide = FSWideFromNative(file.string().c_str());
  if (!RequestScreenshot(BLWString(wide.c_str()))) return std::string();
  return file.string();
}

// The player's mouse steps: the engine's mouse events at a point of the window, as the window's
// back end posts a player's mouse, so they take the input manager's path to the GUI and the game.
bool PostAppPlayerMouse(MissionPlayer::MouseAct act, bool right, float x, float y, std::string& why) {
  eng::Window* window = gApp != nullptr ? gApp->GetWindow() : nullptr;
  if (window == nullptr || window->IsHeadless()) {
    why = "no window";
    return false;
  }
  const int px = static_cast<int>(std::lround(x));
  const int py = static_cast<int>(std::lround(y));
  if (px < 0 || py < 0 || px >= window->GetWidth() || py >= window->GetHeight()) {
    char text[96];
    std::snprintf(text, sizeof(text), "the point %d %d is off the %d x %d window", px, py, window->GetWidth(),
                  window->GetHeight());
    why = text;
    return false;
  }
  int oldX = 0, oldY = 0;
  eng::GetMousePosition(oldX, oldY);
  if (act == MissionPlayer::MouseAct::Move)
    eng::PostEvent(eng::Event::Motion(px, py, px - oldX, py - oldY));
  else
    eng::PostEvent(eng::Event::Button(right ? eng::MouseButton::Right : eng::MouseButton::Left,
                                      act == MissionPlayer::MouseAct::Press, px, py));
  return true;
}

void PostAppPlayerKey(int keyCode, bool down) {
  for (int scancode = 0; scancode < eng::kScancodeCount; ++scancode) {
    const auto code = static_cast<eng::Scancode>(scancode);
    if (EngineInputBackend::KeyCodeOf(code) != keyCode) continue;
    eng::PostEvent(eng::Event::Key(code, down));
    return;
  }
}

// Prints the lines and ends the program at once with the code (the play is over; nothing of the
// game is kept).
[[noreturn]] void EndAppMissionPlay(const std::vector<std::string>& lines, int code) {
  for (const std::string& line : lines) {
    std::printf("%s\n", line.c_str());
    BLLogWriteText(line.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(code);
}

bool MakeAppMissionPlayer() {
  if (gAppMissionPlayerChecked) return gAppMissionPlayer != nullptr;
  gAppMissionPlayerChecked = true;
  const char* file = std::getenv("ZUN_PLAY_SCRIPT");
  if (file == nullptr || *file == '\0') return false;
  std::ifstream stream(file);
  std::stringstream script;
  script << stream.rdbuf();
  if (!stream) EndAppMissionPlay({std::string("?Play script not readable: ") + file}, 1);
  gAppMissionPlayer = std::make_unique<MissionPlayer>(&PostAppPlayerKey);
  gAppMissionPlayer->SetSlotServices(
      [](const std::string& slot) { return SaveGameNarrow(("save:" + slot + ".ksv").c_str()); },
      [](const std::string& slot) { return LoadGameNarrow(("save:" + slot + ".ksv").c_str()); });
  gAppMissionPlayer->SetGuiServices(
      [](const std::string& window, const std::string& button, std::string& why) {
        if (gAppPlayerClick == nullptr) {
          why = "no GUI";
          return false;
        }
        return gAppPlayerClick(window.c_str(), button.c_str(), why);
      },
      &AppPlayerShot);
  gAppMissionPlayer->SetGuiValues([](const std::string& name, double& value, std::string& why) {
    if (gAppPlayerValue == nullptr) {
      why = "no GUI";
      return false;
    }
    return gAppPlayerValue(name.c_str(), value, why);
  });
  gAppMissionPlayer->SetMouseServices(
      &PostAppPlayerMouse, [](const std::vector<std::string>& name, float& x, float& y, std::string& why) {
        if (gAppPlayerLocate == nullptr) {
          why = "no GUI";
          return false;
        }
        return gAppPlayerLocate(name, x, y, why);
      });
  std::string error;
  if (!gAppMissionPlayer->Load(script.str(), error)) EndAppMissionPlay({"?Play script refused: " + error}, 1);
  return true;
}

// A play in a window draws one frame in ZUN_PLAY_DRAW_EVERY (every frame without it), and every
// frame a shot needs (MissionPlayer::WantsFrameDrawn): the software GL of a test machine spends
// nearly all of a windowed play's time drawing frames no picture is taken of. The undrawn frames
// play exactly as drawn ones (EngineApp::Run), so a play's transcript does not depend on it.
// While the play waits for a GUI value (MissionPlayer::WantsViewsDrawn), an undrawn frame still
// renders the GUI's 3D views, which the value is read from, as a drawn frame would: the wait
// ends on the same frame as when every frame is drawn.
int AppPlayDrawInterval() {
  const char* text = std::getenv("ZUN_PLAY_DRAW_EVERY");
  if (text == nullptr || *text == '\0') return 1;
  char* end = nullptr;
  const long every = std::strtol(text, &end, 10);
  if (*end != '\0' || every < 1 || every > 1000) {
    BLConsolePrintf("?ZUN_PLAY_DRAW_EVERY '%s' is not a whole number from 1 to 1000; every frame is drawn", text);
    return 1;
  }
  return static_cast<int>(every);
}

bool AppPlayDrawsFrame() {
  static const int every = AppPlayDrawInterval();
  static int64_t frame = 0;
  if (every <= 1 || gAppMissionPlayer == nullptr) return true;
  ++frame;
  return IsScreenshotPending() || gAppMissionPlayer->WantsFrameDrawn() || frame % every == 0;
}

bool AppPlayDrawsViews() { return gAppMissionPlayer != nullptr && gAppMissionPlayer->WantsViewsDrawn(); }

}  // namespace

void SetAppPlayerClick(AppPlayerClick click) { gAppPlayerClick = click; }
void SetAppPlayerValue(AppPlayerValue value) { gAppPlayerValue = value; }
void SetAppPlayerLocate(AppPlayerLocate locate) { gAppPlayerLocate = locate; }

void StepAppMissionPlayer() {
  // A step may load a map, whose end calls here again: that call waits for the next frame.
  static bool stepping = false;
  if (stepping || !MakeAppMissionPlayer()) return;
  stepping = true;
  const bool playing = gAppMissionPlayer->Frame();
  stepping = false;
  if (playing) return;
  std::vector<std::string> lines = gAppMissionPlayer->GetTranscript();
  const bool passed = gAppMissionPlayer->HasPassed();
  lines.push_back(passed ? "PLAY PASSED" : "PLAY FAILED " + gAppMissionPlayer->GetFailure());
  EndAppMissionPlay(lines, passed ? 0 : 1);
}

void EndUnfinishedAppMissionPlay() {
  const char* file = std::getenv("ZUN_PLAY_SCRIPT");
  if (file == nullptr || *file == '\0') return;
  if (gAppMissionPlayer == nullptr) {
    EndAppMissionPlay({"PLAY FAILED the play never began: no map was loaded before the program stopped"}, 1);
  }
  std::vector<std::string> lines = gAppMissionPlayer->GetTranscript();
  const std::string step = gAppMissionPlayer->GetPendingStep();
  lines.push_back("PLAY FAILED the program stopped (its frame limit or a quit) before the play ended" +
                  (step.empty() ? std::string() : ", at " + step));
  EndAppMissionPlay(lines, 1);
}

SessionHost& GetAppSessionHost() { return gSessionHost; }

void SetAppSessionHud(const AppSessionHud& hud) { gAppSessionHud = hud; }
void SetAppEscapeHandler(AppEscapeHandler handler) { gAppEscapeHandler = handler; }
void SetAppMissionResultHandler(AppMissionResultHandler handler) { gAppMissionResultHandler = handler; }
void SetAppIngameMenuToggle(AppIngameMenuToggle toggle) { gAppIngameMenuToggle = toggle; }
void SetAppFreeplayQuitToggle(AppFreeplayQuitToggle toggle) { gAppFreeplayQuitToggle = toggle; }
void SetAppBriefingStart(AppBriefingStart start) { gAppBriefingStart = start; }

void WireGameSession(AppHooks& hooks) {
  hooks.services.gameSession.create = &GameSessionCreate;
  hooks.services.gameSession.destroy = &GameSessionDestroy;
  hooks.services.unitCatalogue.create = &UnitCatalogueCreate;
  hooks.services.unitCatalogue.destroy = &UnitCatalogueDestroy;
  hooks.services.campaignProgress.create = &CampaignProgressCreate;
  hooks.services.campaignProgress.destroy = &CampaignProgressDestroy;
  hooks.services.achievements.create = &AchievementsCreate;
  hooks.services.achievements.destroy = &AchievementsDestroy;
  // The shell runs the session's frame while a game is played in it; a map shown without one
  // keeps the shell's own frame step.
  // The session's frame: its update runs the simulation ticks.
  // The match's performance monitor watches every frame of the session.
  hooks.services.performanceMonitor.create = [] { MPPerformanceMonitor::Create(); };
  hooks.services.performanceMonitor.destroy = &MPPerformanceMonitor::Destroy;
  hooks.game.update = [] {
    if (MPPerformanceMonitor* monitor = MPPerformanceMonitor::Get()) monitor->Update();
    if (Game* game = Game::Get()) game->Update(true);
    StepAppMissionPlayer();
  };
  // Shut-down leaves the running game without touching a menu.
  hooks.game.drawsFrame = &AppPlayDrawsFrame;
  hooks.game.drawsViews = &AppPlayDrawsViews;
  hooks.game.leaveGame = [] {
    if (Game* game = Game::Get()) game->LeaveGame(true);
  };
  // A map shown without a running game: the listener and the cursor by the frame's time (no tick
  // loop runs, so the cursor's tick step goes with the frame).
  hooks.game.updateShownMap = [] {
    Game* game = Game::Get();
    if (game == nullptr) return;
    // The shell's frame time, at most the session's longest frame.
    const float elapsed = gApp != nullptr ? gApp->GetTiming().GetFrameTime() : 0.0f;
    const float frameTime = std::clamp(elapsed, 0.0f, Game::kMaxFrameTime);
    game->UpdateSoundListener();
    game->UpdateMouseCursor(frameTime);
    // A server or client started at the console on the shown map waits in its lobby without a
    // lobby screen (a program without a window): its messages go in and out with the frames, as
    // the lobby screen's step sends them.
    if (game->IsMultiplayerSession()) game->PumpNetwork();
  };
  // A campaign mission handed over by the menus counts too: the session's next update, which
  // runs only while a game exists, starts it (from the main menu no game runs yet).
  hooks.game.exists = [] {
    const Game* game = Game::Get();
    return game != nullptr && (game->Exists() || game->GetPendingMission() != 0);
  };
}
