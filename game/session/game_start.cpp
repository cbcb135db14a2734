// Starting, loading and ending a game: StartGame on the freeplay controller, the campaign
// missions' LoadMission through the mission factory, the map's outer layer (LoadMap), ending a
// mission and leaving the game, the start timers and fade, the reload after a mod switch, and
// the console commands "mission" and "campaign".
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/log.h"
#include "baselib/pathcheck.h"
#include "game/actors/screen_mask.h"
#include "game/actors/waiting_point.h"
#include "game/session/campaign_progress.h"
#include "game/session/command_panel.h"
#include "game/session/order_stack.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/missions/mission_factory.h"
#include "game/objects/fire_object.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/session_mission_services.h"
#include "game/session/session_network.h"
#include "game/session/unit_catalogue.h"

namespace {

struct StartKindRow {
  const char* loadingText;
  const char* defaultMap;
};

// Start kinds 0 to 4: freeplay, challenge, campaign map, multiplayer, multiplayer challenge.
constexpr StartKindRow kStartKinds[] = {
    {"ID_LOADING_FREEPLAY_NEVERENDING", "freeplay.zqm"},
    {"ID_LOADING_FREEPLAY_CHALLENGE", "freeplay.zqm"},
    {"ID_LOADING_CAMPAIGN", "campaign.zqm"},
    {"ID_LOADING_FREEPLAY_NEVERENDING_MP", "multiplayer.zqm"},
    {"ID_LOADING_FREEPLAY_CHALLENGE_MP", "multiplayer.zqm"},
};

// The freeplay maps' variants, by whole name ignoring case.
constexpr struct {
  const char16_t* name;
  int32_t variant;
} kMapVariants[] = {
    {u"Pelan_fp1.zqm", 1}, {u"Pelan_fp2.zqm", 2}, {u"Pelan_fp3.zqm", 3}, {u"Pelan_fpx.zqm", 4}, {u"Kalen_fp.zqm", 5},
};

constexpr const char* kMapMissingLog = "Map not found or is corrupted";
constexpr const char* kDefaultCursor = "base:gui/icons/cursor/default.dds";
// The radar's picture for a map without a minimap picture of its own: plain black.
constexpr const char16_t* kNeutralMinimap = u"base:gui/black4x4.dds";
constexpr double kIdleSessionStart = 999999995904.0;

void LogMapMissing() {
  if (BLLog* log = BLLog::Instance()) log->Write("%s", kMapMissingLog);
}

bool MapNameStays(const BLWString& name) {
  if (name.IsEmpty() || BLPathStaysInDevice(name.GetText())) return true;
  BLConsolePrintf("?Refusing map name '%s': it leaves the map folder", name.ToNarrow().GetText());
  return false;
}

}  // namespace

int32_t Game::GetStartKindMapVariant(const BLWString& mapName, int32_t previous) {
  for (const auto& row : kMapVariants)
    if (BLWideCompareNoCase(mapName.GetText(), row.name) == 0) return row.variant;
  return previous;
}

BLWString Game::GetStartMapUrl(int32_t startKind, const BLWString& mapName) {
  if (mapName.IsEmpty()) {
    const bool listed = startKind >= 0 && startKind < static_cast<int32_t>(std::size(kStartKinds));
    const char* file = listed ? kStartKinds[startKind].defaultMap : "freeplay.zqm";
    return BLWString(u"mod:Maps/") + BLWString(file);
  }
  BLWString url = BLWString(u"mod:Maps/") + mapName;
  if (mapName.Find(u'.') < 0) url += u".zqm";
  return url;
}

// ---------------------------------------------------------------------------------------------
// Starting a game

void Game::StartGame(int32_t startKind, const BLWString& mapName) {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  // A name from the lobby or a peer is checked before anything changes.
  if (!MapNameStays(mapName)) return;
  // 1. The old game ends.
  frontEnd.ClearInputDevices();
  mMapName = mapName;
  mNetworkPaused = false;
  EndMission();
  mIsFreeplay = true;
  if (frontEnd.IsMainMenuShown()) frontEnd.HideMainMenu();
  // 2. The freeplay controller of the start kind becomes the running mission.
  SetMission(CreateFreeplayController(startKind));
  // 3-4. HUD, sounds and the loading screen.
  frontEnd.RestoreAndHideHud();
  frontEnd.StopSceneSounds();
  mMapVariant = GetStartKindMapVariant(mapName, mMapVariant);
  const bool listed = startKind >= 0 && startKind < static_cast<int32_t>(std::size(kStartKinds));
  frontEnd.SetupLoadingScreen(mMapVariant, startKind, listed ? kStartKinds[startKind].loadingText : nullptr);
  // 5-6. The map's file.
  frontEnd.ShowMouseCursor(false);
  const BLWString url = GetStartMapUrl(startKind, mapName);
  const bool found = BLFileSystem::Exists(url.GetText());
  // 7. A map that is missing or cannot be read starts nothing: back to the main menu.
  if (!found || !LoadMap(url)) {
    EndMission();
    frontEnd.HideLoadingScreen();
    frontEnd.ShowMainMenu();
    LogMapMissing();
    return;
  }
  ResetCountersAndStartMission();
  if (session_kind::IsMultiplayer(mSessionKind)) GetSessionHost().ResetSceneForRestart();
  // 8. The freeplay controller's set-up; the vehicle lists are off.
  frontEnd.SetupFreeplay(mMission, startKind, mapName, mMapVariant);
  frontEnd.SetVehicleListsShown(false);
  // 9. The players' loading marks.
  if (mSessionKind == 6 || mSessionKind == 11) {
    MPEventValues values;
    values.type = MPE_MAP_LOADED;
    values.slot = mLocalPlayer;
    QueueEvent(mHostEventQueue, values);
  }
  if (session_kind::IsHost(mSessionKind)) SetPlayerMapLoaded(0);
  if (session_kind::IsClient(mSessionKind)) SetPlayerMapLoaded(mLocalPlayer);
  // 10. The HUD.
  frontEnd.SetupHud(startKind == 2, "FREEPLAY_TIPS");
  // 11. A multiplayer game waits for its players; a single player's starts.
  if (session_kind::IsMultiplayer(mSessionKind)) {
    frontEnd.SetLoadingText("ID_MULTIPLAYER_WAITINGFORPLAYERS");
  } else {
    StartGameTimers();
    frontEnd.FinishLoadingScreen();
  }
  // 12. The map window's points, input, cursor, the first object pass, the mission's start.
  frontEnd.SetMapIconPoints();
  frontEnd.ResetInputDevices();
  frontEnd.ShowMouseCursor(true);
  UpdateObjects();
  if (mMission != nullptr) mMission->OnGameStarted();
}

void Game::LoadMission(int32_t number) {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  // 2. The old mission ends; speed, timed text, HUD and sync are reset.
  EndMission();
  Resume();
  mTimedText = BLWString();
  mTimedTextTime = 0.0f;
  zq_gamespeed.SetFloat(1.0f);
  frontEnd.ClearUnitInfo();
  GetSessionHost().RefreshGameSpeedWindow();
  frontEnd.SetTransEvacMode(false);
  mSyncTick = -1;
  mMissionScript = BLString();
  // 3. The mission of the number; the freeplay controller for a freeplay-style game.
  if (mIsFreeplay) {
    if (mMission == nullptr) SetMission(CreateFreeplayController(0));
  } else {
    SetMission(CreateMission(number));
  }
  // 4. Countdown, input and cursor.
  mAutosaveCountdown = zq_autosave_time.GetFloat();
  mInputBlocked = false;
  frontEnd.CenterMouseCursor();
  RegisterKeyActions();
}

// ---------------------------------------------------------------------------------------------
// The map

void Game::SetLoadingProgress(float progress) { GetSessionFrontEnd().SetLoadingProgress(progress); }

bool Game::LoadMap(const BLWString& url) {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  frontEnd.ClearUnitInfo();
  BLConsolePrintf("Loading Map '%s'", url.ToNarrow().GetText());
  EScene* scene = EScene::Get();
  BLFile* file = scene != nullptr ? BLFileSystem::Open(url.GetText(), BLFM_READ) : nullptr;
  if (file == nullptr) {
    frontEnd.ResetInputDevices();
    return false;
  }
  file->LoadIntoMemory();
  scene->Clear();
  ClearFireCursor();
  frontEnd.ClearUnitInfo();
  frontEnd.ResetLoadingProgress();
  // The frame's magic must be the map's; a refused or failed read leaves an empty scene.
  char magic[4] = {};
  const bool isMap = file->Read(magic, 4) == 4 && std::memcmp(magic, kMapFileMagic, 4) == 0;
  if (!isMap) BLConsolePrintf("?Not a map file");
  file->SetPosition(0);
  const bool read = isMap && ReadMapFrame(*scene, file);
  BLFileSystem::Close(file);
  if (!read) {
    scene->Clear();
    frontEnd.ResetInputDevices();
    return false;
  }
  // 8. The units' start-up and the vehicles' places, on the host or a single player's machine.
  if (!session_kind::IsClient(mSessionKind)) {
    scene->StartUnits();
    scene->PlaceVehicles();
  }
  // 9. The minimap image beside the map.
  const BLWPath path(url);
  mMinimapImage = path.GetDevice() + path.GetDirectory() + path.GetName() + BLWString(u".dds");
  ShowMinimapImage();
  // 10. Radar markers on the enabled boat-transporter landing stages (type 6), every fire-boat
  // landing stage (type 7) and the bridge install points.
  PlaceRadarMarkers();
  frontEnd.ResetInputDevices();
  return true;
}

void Game::ShowMinimapImage() {
  if (!mMinimapImage.IsEmpty() && BLFileSystem::Exists(mMinimapImage.GetText())) {
    GetSessionFrontEnd().SetRadarMapImage(mMinimapImage);
    return;
  }
  BLConsolePrintf("?The map has no minimap picture '%s': the radar shows an empty map",
                  mMinimapImage.ToNarrow().GetText());
  GetSessionFrontEnd().SetRadarMapImage(BLWString(kNeutralMinimap));
}

void Game::PlaceRadarMarkers() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  for (auto* node = scene->mWaitingPoints.First(); node != nullptr; node = scene->mWaitingPoints.Next(node)) {
    const auto* point = dynamic_cast<const WaitingPoint*>(node->mValue);
    if (point == nullptr) continue;
    const bool tfmbStage = point->mType == WaitingPoint::WT_TFMB_LANDING && point->mActive;
    if (tfmbStage || point->mType == WaitingPoint::WT_FMB_LANDING) frontEnd.AddRadarMarker(node->mValue);
  }
  for (auto* node = scene->mBridgeInstallPoints.First(); node != nullptr;
       node = scene->mBridgeInstallPoints.Next(node))
    frontEnd.AddRadarMarker(node->mValue);
}

// ---------------------------------------------------------------------------------------------
// Ending

void Game::StopNetwork() {
  if (!session_kind::IsMultiplayer(mSessionKind)) return;
  // Both close operations: a host tells its clients the server closed before it goes.
  StopServer();
  StopClient();
  GetSessionNetwork().CloseTransports();
  mSessionKind = session_kind::kSinglePlayer;
}

void Game::EndMission() {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  // 1. The network of a running game closes.
  if (mMission != nullptr) StopNetwork();
  // 2. Orders.
  mTickMissionWhilePaused = false;
  if (mOrderPlacement) {
    mOrderStack->ClearPending();
    GetOrderStackHud().ResetOrderPlacementButton();
    mOrderPlacement = false;
  }
  mOrderStack->Clear();
  mCommandPanel->Reset();
  // 3. The camera's limits, unless a savegame is being read.
  EScene* scene = EScene::Get();
  if (scene != nullptr && !scene->mLoadingArchive && scene->mCamera != nullptr) {
    scene->mCamera->SetMinHeight(static_cast<float>(zq_mincamz.GetInt()));
    scene->mCamera->SetMaxHeight(static_cast<float>(zq_maxcamz.GetInt()));
    scene->mCamera->SetMinPitch(zq_mincampitch.GetFloat());
    scene->mCamera->SetMaxPitch(zq_maxcampitch.GetFloat());
  }
  // 4. Speed, HUD, permissions, map boundary, selection.
  zq_gamespeed.SetFloat(1.0f);
  GetSessionHost().RefreshGameSpeedWindow();
  frontEnd.ClearHudForNextGame();
  mCameraPermissions = {true, true, true, true};
  if (scene != nullptr) scene->mBoundaryEnabled = true;
  mSelectionEnabled = true;
  mRectSelectionAllowed = true;
  // The supervisor forgets the mission's hints and messages and closes its window.
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->Clear();
  mRectSelecting = false;
  SetPopupMenuPinned(false);
  // 5. The mission goes, its camera controller first.
  if (mMission != nullptr) {
    mMission->DeleteCameraController();
    EMission* mission = mMission;
    mMission = nullptr;
    delete mission;
  }
  // 7-8. Pause, cursor, idle time-outs, the watched list.
  mPaused = false;
  mIsFreeplay = false;
  frontEnd.SetMouseCursor(kDefaultCursor);
  mSessionStartTime = kIdleSessionStart;
  mActivePlayer = -1;
  mWatchedList = "Injured Persons";
  frontEnd.ClearCurrentCampaignMission();
  if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->SetCurrentMissionIndex(-1);
}

void Game::LeaveGame(bool quitting) {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  mLeaving = 1;
  mNetworkPaused = false;
  frontEnd.StopSceneSounds();
  frontEnd.HideHud();
  EndMission();
  StopNetwork();
  if (EScene* scene = EScene::Get()) scene->Clear();
  frontEnd.ReleaseParticleEffects();
  if (quitting) return;
  frontEnd.CloseLobby();
  if (!frontEnd.IsMainMenuShown()) frontEnd.ShowMainMenu();
  if (frontEnd.IsLoadingScreenShown()) frontEnd.HideLoadingScreen();
}

void Game::StartGameTimers() {
  mSessionStartTime = Now();
  StartFadeIn();
  mTickCount = 0;
  // The turn's clock starts with the match (the time before it is nobody's turn).
  mLastTurnTimerUpdate = -1.0;
  GetSessionFrontEnd().ShowHud();
  GetSessionHost().RefreshGameSpeedWindow();
}

void Game::StartFadeIn() {
  mFadeStartTick = GetSessionHost().GetTickCount();
  mFadeState = FADE_START_OUT;
  if (mFadeMask != nullptr) mFadeMask->Show();
}

void Game::ReloadAfterModChange() {
  LeaveGame(true);
  LoadMap(BLWString(kDefaultMapUrl));
  if (EUnitCatalogue* units = EUnitCatalogue::Get()) units->Reload();
  if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->LoadCampaign();
  GetSessionFrontEnd().ReloadAfterModChange();
  BindDefaultKeys();
}

// ---------------------------------------------------------------------------------------------
// Console commands

bool Game::RunMissionCommand(const BLString& argument) {
  SessionFrontEnd& frontEnd = GetSessionFrontEnd();
  if (argument.IsEmpty()) {
    BLConsolePrintf("?Usage: mission <scriptname | mission index>");
    return false;
  }
  if (!BLPathStaysInDevice(argument.GetText())) {
    BLConsolePrintf("?Refusing mission name '%s': it leaves the map folder", argument.GetText());
    return false;
  }
  if (frontEnd.IsMainMenuShown()) frontEnd.HideMainMenu();
  const int32_t number = static_cast<int32_t>(std::strtol(argument.GetText(), nullptr, 10));
  ECampaignProgress* campaign = ECampaignProgress::Get();
  const ECampaignMissionEntry* entry = campaign != nullptr ? campaign->FindMission(number) : nullptr;
  if (entry != nullptr) {
    // A campaign mission starts through the campaign; a transport-and-evacuation one opens its menu.
    if (entry->mTransEvac) {
      frontEnd.StartCampaignEntry(number, true);
    } else {
      BLConsolePrintf("Starting campaign mission %i (%s)", number, entry->mName.ToNarrow().GetText());
      campaign->LoadMission(number, true);
    }
  } else {
    mIsFreeplay = false;
    LoadMission(number);
    const BLWString url = BLWString(u"mod:/Maps/") + BLWString(argument.GetText()) + BLWString(u".zqm");
    if (!BLFileSystem::Exists(url.GetText())) {
      frontEnd.HideLoadingScreen();
      frontEnd.ShowMainMenu();
      LogMapMissing();
      return false;
    }
    LoadMap(url);
    frontEnd.HideHud();
    frontEnd.StopSceneSounds();
    frontEnd.ShowLoadingScreen("");
    frontEnd.ShowMouseCursor(false);
    frontEnd.SetVehicleListsShown(true);
    RestartMissionState();
    StartFadeIn();
    mTickCount = 0;
    frontEnd.SetMissionTitle(BLWString(), BLWString(u" "));
    frontEnd.ShowHud();
    frontEnd.HideLoadingScreen();
    frontEnd.ResetInputDevices();
    frontEnd.CenterMouseCursor();
  }
  frontEnd.DeactivateEditorDesktop();
  return true;
}

namespace {

bool SessionCmdMission(const BLString& args) {
  const BLCmdArgs parsed(args);
  const BLString argument = parsed.GetCount() > 0 ? parsed.GetArg(0) : BLString();
  if (argument.IsEmpty()) {
    BLConsolePrintf("?Usage: mission <scriptname | mission index>");
    return false;
  }
  Game* game = Game::Get();
  if (game == nullptr) {
    BLConsolePrintf("?Game is not running, use startgame");
    return false;
  }
  return game->RunMissionCommand(argument);
}

bool SessionCmdCampaign(const BLString& /*args*/) {
  Game* game = Game::Get();
  if (game == nullptr) {
    BLConsolePrintf("?Game is not running, use startgame");
    return false;
  }
  game->StartGame(2, BLWString());
  return true;
}

BLConsoleCommand gSessionCmdMission("mission", SessionCmdMission);
BLConsoleCommand gSessionCmdCampaign("campaign", SessionCmdCampaign);

}  // namespace
