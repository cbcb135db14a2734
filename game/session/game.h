// Game: the running game session. One instance lives for the whole life of the program in game
// mode, reached through Game::Get by every subsystem that needs the session: its kind, the
// running mission, the players, the outgoing multiplayer event queues, pause and input block.
//
// It is the scene's session (SceneGameSession, installed while it exists) and the particle
// manager's removal listener. This file holds the object itself with its construction and
// destruction, the session kinds, the four player records with the local, acting and turn
// player, the two outgoing event queues and the reports queued on them, the client's clock
// catch-up, the master-server services, the timed text and the start fade. The frame update and
// tick, starting and ending games, the savegame record, command issue, recordings and the
// multiplayer control join it in further files.
//
// The session counts as a running game for the scene (Exists) only while a mission or the
// freeplay controller runs in it (SetMission); until then the program shows a map without a
// session. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/commands/game_script.h"
#include "game/scene/scene_seams.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_clock.h"
#include "game/session/session_network.h"

class ActorList;
class BLArchive;
class BLCVar;
class BLNetArchive;
class CommandPanel;
class ECommand;
class EGenericObject;
class EMission;
class EOrderStack;
class EScene;
class EScreenMask;
class EVoiceResponses;
class GameObject;
class GenericObject;
class ParticleEffect;
class Person;
class Vehicle;
namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
class ShaderLibrary;
}

class Game final : public SceneGameSession, public GameScript {
 public:
  static constexpr int kPlayerSlots = 4;
  // Profiling element names, registered with the engine's profiler at construction.
  static constexpr const char* kProfilingNames[7] = {"Routefinder update", "Fire update",  "Objects update",
                                                     "Lights update",      "Forces update", "Mission update",
                                                     "UpdateMouseCursor"};
  // The selection rectangle: ten vertices of 16 bytes, drawn as a strip with "selectrect".
  static constexpr int kSelectRectVertices = 10;
  static constexpr int kSelectRectOrder = 8388608;
  // Archives above this version carry the clock apart from the session record.
  static constexpr int32_t kClockRecordVersion = 271;
  // Start fade states.
  enum FadeState : int32_t { FADE_OUT = -1, FADE_START_OUT = -2, FADE_IDLE = 0, FADE_IN = 1, FADE_START_HOLD = 2 };
  static constexpr uint32_t kFadePhaseMs = 2000;
  // The frame update: the longest frame time its steps take, the shortest real time between two
  // ticks, the game speed while paused, and the autosave's file.
  static constexpr float kMaxFrameTime = 0.0333333351f;
  static constexpr float kMinTickInterval = 0.005f;
  static constexpr float kPausedSpeed = 0.001f;
  static constexpr const char* kAutosaveUrl = "save:autosave.ksv";

  Game();
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // The one session, or null.
  static Game* Get();

  // --- The savegame interface the scene calls ---
  // An operation with one integer that answers false.
  bool OnSaveNotify(int32_t value) const {
    (void)value;
    return false;
  }
  bool WriteClock(BLArchive& archive) const;
  // Above version 271 the clock's record is read (its result answered); older archives carry it
  // in the session record: true, nothing read.
  bool ReadClock(BLArchive& archive);
  // The particle manager removed an effect: a host with peers queues its removal when the
  // effect is mirrored.
  void OnParticleEffectRemoved(ParticleEffect* effect);
  BLWString GetMapName() const { return mMapName; }
  // An effect the session started and owns: released with the session, forgotten when the
  // particle manager removes it first.
  void AdoptEffect(ParticleEffect* effect);
  int GetEffectCount() const { return static_cast<int>(mEffects.size()); }

  // --- The scene's session ---
  bool Exists() const override { return mMission != nullptr; }
  int GetSessionKind() const override { return mSessionKind; }
  bool IsMultiplayerSession() const override;
  bool IsHostSession() const override;
  bool IsHostingPeers() const override;
  bool IsNetworkClient() const override;
  // One tick of game time, 1 / zq_tickspersecond: a faster game runs its ticks more often, each
  // simulating the same time.
  float GetTickLength() const override;
  bool IsPaused() const override { return mPaused; }
  // The readers' progress goes to the front end's loading page, with or without a mission (a
  // map named on the command line shows the page too).
  void SetLoadingProgress(float progress) override;
  bool ReportsLoadingProgress() const override { return true; }
  float GetGameTime() const override { return mClock.gameTime; }
  int64_t GetTicksSinceStart() const override { return mTickCount; }
  int GetTickNumber() const override { return static_cast<int>(mClock.tickCount & 0x7FFFFFFFu); }
  int GetActivePlayer() const override;
  int GetLocalPlayer() const override { return mLocalPlayer; }
  bool IsFreeplayStyle() const override { return mIsFreeplay; }
  EMission* GetMission() const override { return mMission; }
  float GetGameSpeedFactor() const override;
  bool IsPlayerPresent(int player) const override;
  bool SerializeStartTo(BLArchive& archive) override { return WriteClock(archive); }
  bool SerializeStartFrom(BLArchive& archive) override { return ReadClock(archive); }
  // The session's tick loop runs the objects' ticks, not the scene's frame.
  bool TicksObjects() const override { return true; }

  // --- Frame update and tick loop ---
  // Once per frame while the game is shown: the pending mission, the start fade, the timed text,
  // the tick accumulator, the ticks (when `runTicks`), autosave and autoplay, finished effects.
  void Update(bool runTicks);
  // Runs as many ticks as the accumulated real time allows; answers how many ran.
  int RunTicks();
  // Real time between two ticks: one tick of game time at the game speed and the client's
  // catch-up factor, at least kMinTickInterval.
  float GetTickInterval() const override;
  // Once per tick: the mission's tick and its result; a win or loss shows its screen and pauses.
  // A mission that asked to end (EMission::RequestEnd) is ended after the step, and the default
  // map loads when it asked for it.
  void CheckMissionResult();
  // The map the mod manager's reload and a mission's requested end load.
  static constexpr const char16_t* kDefaultMapUrl = u"mod:Maps/default/default.zqm";
  // The multiplayer message pump (nothing outside a multiplayer session).
  void ReceiveNetwork();
  void SendNetwork();
  // Releases the session's effects that have ended.
  void PurgeFinishedEffects();
  // The per-tick object pass: every game object's tick (idle plain objects and houses skip
  // theirs), the removals it asks for (the object that moves into a removed one's slot is still
  // visited), the traffic lights and spawn points, and the hundred category counters, which go
  // to the running mission in their fixed order. Allocates nothing.
  void UpdateObjects();
  // The category counters of the objects as they stand, without their ticks, given to the
  // running mission as the per-tick pass gives them (a scenario runner that ticks the objects
  // itself counts them so before a command's checks read them).
  void CountObjects();
  // A category counter of the last pass by its index (session_counters::Counter); 0 outside.
  int32_t GetCategoryCount(int counter) const;
  // The fire objects' turn: one group in zq_firesteps per tick. The start index moves on by
  // one (wrapping after zq_firesteps - 1), or to the fire cursor's place when the cursor names a
  // fire object among the first zq_firesteps of the list; the walk then visits every
  // zq_firesteps-th fire object from there, and the cursor names the next turn's first one.
  void UpdateFireObjects();
  // An actor leaves the scene (called before its fire objects go): a cursor on a fire object of
  // the actor moves to the next fire object of the list that is not the actor's, or to the
  // first; a cursor that names no fire object any more starts over at the first.
  void AdvanceFireCursor(Actor* removed) override;
  // The scene is emptied: the cursor names nothing, the turn starts over.
  void ClearFireCursor() override;
  // Once per tick: the particle effects that follow liquids.
  void UpdateLiquidEffects();
  // A campaign mission (re)starts: interface and session counters, clock and fire turn reset,
  // the mission's start hook, one object pass, then its after-start hook.
  void RestartMissionState();
  // The session runs the fire turn while a mission runs; the scene's frame does otherwise.
  bool RunsFireTurn() const override { return mMission != nullptr; }
  int GetFireTurnCounter() const override;
  // Pausing keeps the speed of the first pause; resuming restores it, at least 1.
  void Pause(bool showPauseWindow, bool pauseAllSounds);
  void Resume();
  void SetTickMissionWhilePaused(bool on) { mTickMissionWhilePaused = on; }
  bool IsTickMissionWhilePaused() const { return mTickMissionWhilePaused; }
  void SetPendingMission(int32_t mission, uint8_t hudFlag) {
    mPendingMission = mission;
    mPendingMissionArg = hudFlag;
  }
  int32_t GetPendingMission() const { return mPendingMission; }
  uint8_t GetPendingMissionArg() const { return mPendingMissionArg; }
  int32_t GetFrameCount() const { return mFrameCount; }
  float GetFrameTime() const { return mFrameTime; }
  bool IsPauseCameraFree() const { return mPauseCameraFree; }
  void SetTickTime(float seconds) { mTickTime = seconds; }
  void SetAutosaveCountdown(float seconds) { mAutosaveCountdown = seconds; }
  void SetAutoplayCountdown(float seconds) { mAutoplayCountdown = seconds; }

  // --- Starting, loading and ending a game ---
  // Starts a game of the start kind (0 freeplay, 1 challenge, 2 campaign map, 3 and 4
  // multiplayer) on the freeplay controller with the map of "mod:Maps/" (".zqm" appended to a
  // name without "."; the kind's default map for an empty name). A name that leaves its folder is
  // refused and changes nothing; a missing or unreadable map ends at the main menu, no mission.
  void StartGame(int32_t startKind, const BLWString& mapName);
  // Ends the running mission and makes the mission of the campaign number (none when the number
  // has no creator); a freeplay-style game keeps or makes the freeplay controller.
  void LoadMission(int32_t number);
  // Reads the map: the scene is emptied first, and stays empty when the read fails (the frame's
  // magic is checked). The units start, the minimap image and the radar markers are set.
  bool LoadMap(const BLWString& url);
  // The mission ends: network closed, orders dropped, camera limits, speed 1, HUD cleared,
  // permissions and selection restored, mission deleted, default cursor, idle time-outs.
  void EndMission();
  // Leaves the game for the menus; with `quitting` (shut-down) no menu is touched.
  void LeaveGame(bool quitting);
  void StartGameTimers();
  void StartFadeIn();
  // The mod manager's reload: leave, the default map, then the front end's catalogues.
  void ReloadAfterModChange();
  // The console command "mission" with its (non-empty) argument.
  bool RunMissionCommand(const BLString& argument);
  // The map variant the name selects (whole name, ignoring case), else `previous`.
  static int32_t GetStartKindMapVariant(const BLWString& mapName, int32_t previous);
  // The map file StartGame loads for the kind and name.
  static BLWString GetStartMapUrl(int32_t startKind, const BLWString& mapName);
  int32_t GetMapVariant() const { return mMapVariant; }
  void SetMapVariant(int32_t variant) { mMapVariant = variant; }
  const BLWString& GetMinimapImage() const { return mMinimapImage; }
  bool IsRectSelectionAllowed() const { return mRectSelectionAllowed; }
  void SetCameraPermission(int which, bool on) { mCameraPermissions[static_cast<size_t>(which & 3)] = on; }
  // Disabling also switches the selection rectangle off.
  void SetSelectionEnabled(bool on);
  void SetWatchedList(const BLString& name) { mWatchedList = name; }
  void SetActivePlayerSlot(int32_t slot) { mActivePlayer = slot; }
  void SetSessionStartTime(double seconds) { mSessionStartTime = seconds; }

  // --- Session kind ---
  // 9 passes through 1 and 10 through 4, each with the scene's restart reset; then the kind.
  void SetSessionKind(int kind);
  bool IsMatchSession() const;
  bool IsLobbySession() const;
  bool IsGameRunning() const;
  bool IsReplicaSession() const;

  // --- Players ---
  // A slot's record; null outside 0 to 3.
  MPPlayerInfo* GetPlayer(int slot);
  const MPPlayerInfo* GetPlayer(int slot) const;
  // One deed of the score kind for the slot's record, by the freeplay controller's points and
  // star thresholds; a star gained is told (NotifyStarGained). Without a controller, or for a
  // slot outside 0 to 3, nothing happens.
  void AddPlayerScore(int player, int scoreKind) override;
  int CountPlayers() const override;
  void ResetPlayers();
  // Slots outside 0 to 3 are refused (false, nothing changes).
  bool SetLocalPlayer(int slot);
  // The acting player: the remote command's player while one is issued, else the local one.
  void OnRemoteCommand(const eng::Vec4& position, int slot);
  void ClearRemoteCommand() { mRemoteCommand = false; }
  bool IsRemoteCommand() const { return mRemoteCommand; }
  // The remote command's target while one is executed (the command panel's target joins here).
  bool GetCommandTargetPosition(eng::Vec4& position) const override;
  // The unit catalogue's vehicle unit of that name, for the running game's variant (the boat
  // transporter and low loader ask it); false without a catalogue, unit or variant.
  bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const override;
  // The catalogue's answers for the running game's variant: a vehicle unit by its default
  // prototype (its file name, or the name that prototype carries), with its speed over 0.9 (none
  // for a speed of 0 or less) and its seats; the crew of a vehicle unit, one name per person; a
  // personnel unit's level-0 prototype; the upgrade level of the personnel unit of a prototype.
  bool FindUnitSpeed(const BLString& prototypeName, float& speed) const override;
  bool FindUnitSeats(const BLString& prototypeName, int32_t& passengers, int32_t& transports) const override;
  bool FindVehicleUnitOfPrototype(const BLWString& prototypeFile, BLString& unitName) const override;
  bool GetVehicleUnitCrew(const BLString& unitName, std::vector<BLString>& crew) const override;
  bool GetPersonnelPrototype(const BLString& unitName, BLWString& fileName) const override;
  int32_t GetUnitUpgradeLevel(const BLString& prototypeName) const override;
  bool SetPlayerPing(float value, int slot);
  float GetPlayerPing(int slot) const;
  bool SetPlayerCommandPosition(int slot, const eng::Vec4& position);
  bool IsPlayerCommandPositionFresh(int slot) const;
  eng::Vec4 GetPlayerCommandPosition(int slot) const;
  // The name a peer gave, cleaned and cut (CleanPlayerName).
  bool SetPlayerName(int slot, const BLWString& name);
  bool IsPlayerNameTaken(const BLWString& name) const;
  bool SetPlayerMapLoaded(int slot);
  // Every occupied slot is named and has loaded the map (true with no slot occupied).
  bool AllPlayersMapLoaded() const;
  // The next occupied slot after `slot` in the order 0, 1, 2, 3, 0, ...; `slot` itself when none.
  int NextPlayerSlot(int slot) const;
  // Some occupied slot's view lies within 4000 along both x and y (a square).
  bool IsNearPlayerView(const eng::Vec4& point) const;
  bool SetPlayerViewPosition(int slot, const eng::Vec4& position);
  // Slot 0's name, then ", " and each named, occupied slot of 1 to 3; "§(10)" first when coloured.
  BLWString GetPlayerNames(bool colored) const;
  // Sends the reason to the client of the slot (1 to 3) and drops it; other slots are refused.
  bool KickPlayer(int slot, const char* textId);
  void SetMaxPlayers(int count) { mMaxPlayers = count; }
  int GetMaxPlayers() const { return mMaxPlayers; }
  void SetServerName(const BLString& name) { mServerName = name; }
  const BLString& GetServerName() const { return mServerName; }
  void SetPassword(const BLString& password) { mPassword = password; }
  const BLString& GetPassword() const { return mPassword; }
  // Cut to 32 characters.
  void SetLocalPlayerName(const BLString& name);
  const BLString& GetLocalPlayerName() const { return mLocalPlayerName; }
  void SetModeContent(int32_t mode0, int32_t mode1, int32_t mode2);
  // The three content values of this installation's data (the data digest's; its scan completes
  // here when it has not yet): hosting and joining from the console, without the lobby.
  void TakeDataContentValues();
  // 0 for a mode outside 0 to 2.
  int32_t GetModeContent(int mode) const;
  // The two game-mode flags the lobby sets; the game mode index is 2 with the second set, else 1
  // with the first, else 0 (the content value a joining client must match is that mode's).
  void SetGameModeFlags(bool first, bool second) { mGameModeFlags = {first, second}; }
  int GetGameModeIndex() const { return mGameModeFlags[1] ? 2 : (mGameModeFlags[0] ? 1 : 0); }
  // The number of players of the match (the host included), stored when it starts loading.
  void SetMatchPlayerCount(int count) { mMatchPlayerCount = count; }
  int GetMatchPlayerCount() const { return mMatchPlayerCount; }
  void SetLeaving() { mLeaving = 1; }
  bool IsLeaving() const { return mLeaving != 0; }
  void ClearFreeplay() { mIsFreeplay = false; }
  void SetFreeplay(bool on) { mIsFreeplay = on; }
  // The running mission (or freeplay controller), which the session deletes; the last result
  // is running again.
  void SetMission(EMission* mission);
  int32_t GetLastMissionResult() const { return mLastMissionResult; }
  static bool HasVisibleText(const BLWString& text);
  static const char* GetVoiceSetName(int gender);

  // --- Turn ---
  int GetTurnPlayer() const { return mActivePlayer; }
  int GetTurnSeconds() const;
  // Slots outside -1 to 3 are refused.
  bool SetTurnPlayer(int slot);
  bool IsLocalPlayersTurn() const;
  // False only in a multiplayer game whose turn rotation is on (a player has the turn) while
  // another player has it.
  bool MayLocalPlayerAct() const;
  bool MayPlaceOrders() const;
  // The vehicle orders of the running game (counted down by the tick's order step).
  EOrderStack& GetOrderStack() { return *mOrderStack; }
  const EOrderStack& GetOrderStack() const { return *mOrderStack; }
  // A vehicle order waits for the player to pick its target position.
  void SetOrderPlacement(bool on) { mOrderPlacement = on; }
  bool IsOrderPlacement() const { return mOrderPlacement; }
  void CountOrderPush() { ++mOrderPushCount; }
  void ResetOrderPushCount() { mOrderPushCount = 0; }

  // --- Command panel ---
  // The command panel's model: always there; the HUD attaches its buttons.
  CommandPanel& GetCommandPanel() { return *mCommandPanel; }
  // The one way a command reaches units: the checks per selected unit of the acting player,
  // then the pushes (single player and host) or the message to the host (client), one spoken
  // acknowledgement, the move marker and the radar ping of a redirected target. A command aimed
  // at a selected unit that wants a picked target is armed on the panel instead (true).
  bool IssueCommand(ECommand* command, EGenericObject* target, int32_t childId, bool playVoice,
                    bool skipGroupCheck);
  // The default command at a screen point: the armed one when it applies there, else the best
  // of the commands usable on the object under the point.
  bool IssueCommandAtScreenPoint(float x, float y, bool primary);
  // The named action "RightClick" at the cursor's screen point.
  void OnRightClick(float x, float y);
  // The pending vehicle orders go to the ground position (the mission may refuse it).
  bool ConfirmOrderPosition(const eng::Vec4& position);
  // The minimap's order: pending vehicle orders, or the armed "MoveTo" or "FlyTo" to a free
  // place near the position (searched within kMinimapSearchRadii in turn).
  bool IssueCommandAtPosition(const eng::Vec4& position);
  static constexpr float kMinimapSearchRadii[3] = {200.0f, 1000.0f, 5000.0f};
  // "unitmove_b" when a vehicle is selected, else "unitmove", 5 above the panel's target point.
  void PlaceMoveMarker();
  static constexpr float kMarkerLift = 5.0f;
  // The named actions "LeftClick" and "RightClick", registered with the session's actions.
  void RegisterCommandActions();
  bool WasCommandIssued() const { return mCommandIssued; }
  bool AreHighlightIconsShown() const { return mHighlightIconsShown; }
  // A change of the wish rebuilds the icons at the next cursor tick.
  void SetHighlightIconsShown(bool shown) {
    mHighlightIconsShown = shown;
    mCommandIssued = true;
  }
  float GetHighlightAlpha() const { return mHighlightAlpha; }

  // --- Selection and picking ---
  // The named actions "LeftClick" and "RightClick" (above 0 pressed, below 0 released).
  void OnLeftClickAction(float value);
  void OnRightClickAction(float value);
  // A completed left click at a screen point: order placement (left-click scheme), the end of a
  // rectangle drag, a command (left-click scheme) or the selection of the unit under the point.
  void OnLeftClick(float x, float y);
  // A drag starts at the ground under the cursor (it follows the mouse only while rectangle
  // selection is allowed); every frame the moving corner follows the held left button.
  void BeginRectangleSelection();
  void UpdateRectangleDrag();
  // The units inside the dragged rectangle replace the selection (Ctrl: join it).
  void EndRectangleSelection();
  // The frame of the dragged rectangle on the screen, two pixels wide.
  void UpdateSelectionRectangle();
  bool IsRectSelecting() const { return mRectSelecting; }
  // A cut-scene begins: a running rectangle drag ends and its frame goes.
  void EndRectangleDragForCutscene() {
    mRectSelecting = false;
    HideSelectionRectangle();
  }
  const eng::Vec4& GetSelectRectStart() const { return mSelectRectStart; }
  const eng::Vec4& GetSelectRectEnd() const { return mSelectRectEnd; }
  // The object under a screen point: the nearest hit, the nearest selectable unit in view
  // among several; PickObjectAt prefers the one person whose screen box holds the point.
  EGenericObject* PickEntityAt(float x, float y);
  EGenericObject* PickObjectAt(float x, float y);
  // A vehicle order waiting for its position is dropped.
  void CancelOrderPlacement();
  // The acting player's selection loses the object (hosts tell their peers first).
  void RemoveFromSelection(EGenericObject* object);
  // The selection passes from oldObject (the only selected object) or from an empty selection
  // (null) to newObject (hosts tell their peers first).
  void AddToSelectionHint(EGenericObject* newObject, EGenericObject* oldObject);
  // While pinned, clicks do not close the command popup menu; unpinning closes it.
  void SetPopupMenuPinned(bool pinned);
  bool IsPopupMenuPinned() const { return mPopupMenuPinned; }

  // --- Outgoing event queues ---
  using EventQueue = std::list<std::unique_ptr<MPEvent>>;
  void QueueNetEvent(std::unique_ptr<MPEvent> event);
  void QueueNetEventSecondary(std::unique_ptr<MPEvent> event);
  EventQueue& GetEventQueue() { return mEventQueue; }
  EventQueue& GetHostEventQueue() { return mHostEventQueue; }

  // --- Reports ---
  // The change handler of zq_gamespeed runs this with the accepted speed.
  void OnGameSpeedChanged(float speed);
  void QueueSyncEvent();
  // The host's ping: at most once a second, stamped with the session clock's time, which it
  // remembers (only an acknowledgement with that stamp measures a ping).
  void QueuePingEvent();
  double GetLastPingTime() const { return mLastPing; }
  void QueueCameraReport();
  void QueueCommandPosition();
  void ResumeNetwork();
  bool ReportAwardState(int slot);
  bool ReportAward(int slot);

  // --- Client clock catch-up ---
  void SetSyncTick(int32_t tick);
  int32_t GetSyncTick() const { return mSyncTick; }
  bool IsTooFarAhead() const;
  float GetClientSpeedFactor() const;
  void ResyncClock();
  void AdvanceInterpolation();
  float GetInterpolationStep() const { return mInterpolationStep; }
  // The blend factor of client objects between their previous and received state.
  float GetInterpolationFactor() const;
  float GetNetTimeout() const;
  void SetTickCount(int32_t ticks) { mTickCount = ticks; }
  int32_t GetTickCount() const { return mTickCount; }

  // --- Master server ---
  void EnsureQueryChannel();
  void ResetMasterServerClient();
  void PollMasterServer();
  // A master-server address in the version service's answer replaces master_server_addr.
  void OnVersionReply(const BLString& text);

  // --- Multiplayer session control ---
  // Hosting: the query channel, the master-server announcement, slot 0 named and active, a
  // server on game_server_port, kind 7. False (kind unchanged) when the server cannot listen.
  bool StartServer(const BLString& playerName);
  // Joining: a connection to the address on game_server_port, kind 8. False (kind unchanged)
  // when the connection cannot be made.
  bool StartClient(const BLString& address);
  // The clients are told the server closed, the server goes, kind 0, the players reset; a game
  // registered with the master server is unregistered.
  void StopServer();
  void StopClient();
  // Host: the match starts for everyone (kind 3, the turn to slot 0). Client: the host's start
  // reached it (kind 6).
  void StartMatch();
  void OnMatchStarted();
  // Receive then send, for the screens that run while no game frame does.
  void PumpNetwork();
  // One host send: sync and ping, the queued events, the object data within the send budget,
  // to every named client. One client send: the reports due and the queued events.
  void HostSend();
  void ClientSend();
  // Writes into the message the deltas of the objects of the list (ending at the first null
  // entry, at most 16384): every urgent one, then the others by priority while the budget lasts;
  // those left wait one send longer. The budget counts the bits of the deltas (the identifiers
  // not included). Answers the bytes of delta written.
  static int CollectObjectData(const ActorList& objects, BLNetArchive& message, int budget);
  // The transports' reports.
  void OnClientConnected(int clientIndex);
  void OnConnectedToServer(bool ok);
  void OnClientLeft(int clientIndex);
  void OnConnectionTerminated();
  // A received message is executed at once (the transports hand it over from inside the
  // receive step). A host takes messages only from its active client slots (a client index
  // outside 0 to 2, or one whose player slot is not active, is ignored), a client only from its
  // host. False when the message was refused (an event its sender may not send, an unknown type,
  // a field that fails its read): the caller drops that peer.
  bool OnPacketFromClient(int clientIndex, std::unique_ptr<BLNetArchive> message);
  bool OnPacketFromHost(std::unique_ptr<BLNetArchive> message);
  void CheckHostTimeout();
  void CheckClientTimeouts();
  // A silent peer: the host drops the slot, a client (slot -1) leaves the game with a notice.
  void ReportConnectionBroken(int slot);
  // The leaving slot's vehicles go round the other players in turn; a person seated in a vehicle
  // follows its vehicle, any other person goes round too.
  void ReassignUnits(int slot);
  // The ordering turn (after every network send step): in a running match that is not paused,
  // while the alarm window shows whose turn it is, the turn's time runs down by the session
  // clock's time since the last call; it stands still while a vehicle order waits for its target
  // position. A turn that ran out is passed on (NextActivePlayer).
  void UpdateActivePlayerTimer();
  // Passes the turn of the local player on (nothing when the turn is another player's): a host
  // with its server makes the next player active, a playing client has nobody active until its
  // host answers its MPNextActivePlayerEvent.
  void NextActivePlayer();
  // A client passed its turn (the host's side of MPNextActivePlayerEvent): refused unless the
  // sender's slot has the turn.
  void OnNextActivePlayerRequest(int senderSlot);
  // A client tells the host it stops exchanging, then stops.
  void PauseNetwork();
  bool IsNetworkPaused() const { return mNetworkPaused; }
  // A player record gained a star: every player's stars go to the peers and the ticker.
  void NotifyStarGained(const MPPlayerInfo& record);
  // The rotation of a client's object between the previous and the received state.
  eng::Mat3 InterpolateRotation(const eng::Mat3& from, const eng::Mat3& to) const;
  void PrintNetStatus() const;
  int32_t GetLastHostSendTick() const { return mLastHostSendTick; }
  int32_t GetLastClientSendTick() const { return mLastClientSendTick; }
  // --- Master server ---
  // Only while hosting, and only with master_server_addr set: a new connection to the master
  // server; the game counts as registered.
  void JoinMasterServer();
  // The connection goes; the game stays registered and goes on announcing itself.
  void LeaveMasterServer();
  // Polls the query channel; a registered game without a connection announces itself every
  // 120 s of timer time.
  void AnnounceToMasterServer();
  // The text, parsed into a server description, to the master server / the local network; a
  // text that does not parse, or no master_server_addr, sends nothing (false).
  bool QueryMasterServer(const BLString& text);
  bool QueryGameServer(const BLString& text);
  // The answer to another game's query, sent to each address at most once a second.
  bool SendMasterServerMessage(const BLString& text, const BLString& address);
  // The menus' patch offer: the download screen shows the offered version and the address;
  // nothing is downloaded or run.
  void DownloadPatch(const BLString& url);
  bool IsRegisteredWithMaster() const { return mRegisteredWithMaster; }
  // "key=value" pairs separated by ";" (an empty piece is skipped); false for a piece without
  // "=" or with an empty key, and for a text without any pair.
  static bool ParseServerDescription(const BLString& text, std::vector<std::pair<BLString, BLString>>& pairs);
  static constexpr const char* kMasterGameId = "TVPELAN";
  static constexpr double kAnnounceInterval = 120.0;
  static constexpr double kTimeoutGrace = 60.0;
  static constexpr float kPlayerViewHalfSize = 4000.0f;

  // --- Timed text and start fade ---
  void ShowTimedText(const char* textId, float seconds);
  void DrawTimedText(float dt);
  const BLWString& GetTimedText() const { return mTimedText; }
  float GetTimedTextTime() const { return mTimedTextTime; }
  void SetFadeState(int32_t state) { mFadeState = state; }
  int32_t GetFadeState() const { return mFadeState; }
  void StartFade();
  const EScreenMask* GetFadeMask() const { return mFadeMask.get(); }

  // --- Key actions ---
  // Registers every named key action of the session in its fixed order (a known name's handler
  // is replaced, never doubled), then installs the default bindings. Runs at construction, when a
  // savegame is loaded into the session and when a campaign mission is loaded.
  void RegisterKeyActions();
  // Every binding goes; the shell's free-camera actions and the start-up's direct handlers of
  // Home, End, 1, 2 and 3 give way; then the default bindings and the direct developer keys.
  // Also runs after a mod change.
  void BindDefaultKeys();
  // The camera to the next own unit after the last one jumped to (vehicles, then persons; shown
  // and inside the map boundary), or to the unit of the identifier (>= 0). No unit: the last jump
  // unit becomes -1, false.
  bool JumpToNextUnit(int32_t unitId);
  // The same among units with an empty action list.
  bool JumpToNextIdleUnit(int32_t unitId);
  // The camera to the best entry point of the units: where parked vehicles or pending orders
  // fit, the nearest within kEntryJumpNearby of the camera's look point, else the first.
  void JumpToEntryPoint();
  // The camera control's scroll (x, y, scaled by zq_scrollspeed, x4 with Shift) and height step
  // (within zq_mincamz .. zq_maxcamz unless zq_freecamera, always within 200 .. 30000).
  void ZoomCamera(float xStep, float yStep, float heightStep);
  static constexpr float kEntryJumpNearby = 200.0f;
  static constexpr float kHeliJumpHeight = 2000.0f;
  static constexpr float kHeliJumpOffsetShare = 0.3f;
  static constexpr float kJumpStandardPitch = 50.0f;
  static constexpr float kCameraLowest = 200.0f;
  static constexpr float kCameraHighest = 30000.0f;

  // --- Player camera and cursor ---
  // Once per frame (immediate: the HUD snaps the camera, no smoothing and no input): camera keys,
  // unit jumps, mouse rotation, the rectangle drag, edge scrolling, then the follow-up (wheel,
  // smoothing, ground, zoom limits, map boundary) unless a cut-scene or a flight drives it.
  void UpdateCameraAndMouse(float dt, bool immediate);
  // Orbits the camera about its look-at point by pixels of mouse movement.
  void RotateCamera(float yawPixels, float pitchPixels);
  // The scene's camera moves: where the game camera would stand for the position and angles.
  void ComputeCameraPosition(const eng::Vec4& position, const eng::Vec4& angles, eng::Vec4& outPosition,
                             eng::Vec4& outAngles, float distance, bool clamp) const override;
  // The sound listener in front of the camera, once per frame.
  void UpdateSoundListener();
  // Every frame: the edge arrow while the mouse scrolls, its pulse, the paused cursor.
  void UpdateDirectionCursor(float dt);
  // Every tick (h of game time) while the HUD exists: the cursor's image from what lies under
  // the mouse, the mouse-over highlight and the highlight icons.
  void UpdateMouseCursor(float h);
  // The icons go and come back later (every selection change, every command issue).
  void ResetHighlightIcons();
  void OnSelectionChanged() override { ResetHighlightIcons(); }
  uint8_t GetEdgeScrollFlags() const { return mEdgeScrollFlags; }
  bool IsMouseRotating() const { return mMouseRotating; }
  int32_t GetHoveredObject() const { return mHoveredObject; }
  bool IsDirectionCursorPulsing() const { return mDirectionCursorPulsing; }
  float GetDirectionCursorTime() const { return mDirectionCursorTime; }
  int32_t GetHighlightCountdown() const { return mHighlightCountdown; }

  // --- Pause, input block and camera permissions ---
  void SetPaused(bool paused) { mPaused = paused; }
  bool IsInputBlocked() const { return mInputBlocked; }
  void SetInputBlocked(bool blocked) { mInputBlocked = blocked; }

  // --- Script functions ---
  // Static operations of the script interface (the ones the commands ask are GameScript's). Each
  // reads or changes this session, the scene or a service; without a session, scene or valid
  // handle it does nothing and answers 0, false or an empty handle. The session's own members
  // of the same name (SetTickMissionWhilePaused, SetPendingMission, SetSelectionEnabled,
  // SetWatchedList, GetGameTime, GetSessionKind) serve scripts through Game::Get().
  static constexpr int32_t kFirstQuestId = 1000000;
  static constexpr const char16_t* kQuestPointsSound = u"mod:Audio/FX/misc/points.wav";
  // Prints "Game-Tick: %d" with the tick count and answers it.
  static int32_t GetGameTick();
  static float GetClockTickLength();
  static double GetTimerTime();
  static bool IsMultiplayer();
  // zq_gamespeed (through its change handler) and zq_musiclevel.
  static void SetGameSpeed(float speed);
  static float GetGameSpeed();
  static void SetMusicLevel(float level);
  static float GetMusicLevel();
  // The local player's selection.
  static int32_t GetSelectionCount();
  // The text as the timed text; a negative time becomes 5 + 0.2 s per character.
  static void ShowTimedTextFor(const char* textId, float seconds);
  static void SetWatchedListName(const char* name);
  static const char* GetWatchedListName();
  static void SetPopUpMenuEnabled(bool pinned);
  static void HideHelpWindow();
  // A name that leaves its device is refused (false). With a session Game::LoadMap, else the
  // editor's map loading.
  static bool LoadMapByName(const char* name);
  static void GetTimeOfDay(int32_t& hour, int32_t& minute, int32_t& second);
  static void SetTimeOfDay(int32_t hour, int32_t minute, int32_t second);
  static float ToWorldUnits(float value) { return value * 50.0f; }
  static float FromWorldUnits(float value) { return value * 0.02f; }
  static bool StartsWith(const char* text, const char* prefix);
  // The registered commands' names in the registry's order; answers their number.
  static int32_t GetCommandNames(std::vector<BLString>& names);

  // Sounds and music.
  static int PlaySample2D(const char* url);
  static int PlaySample3D(const char* url, const eng::Vec4& point, bool loop);
  // False without a session or a sound registry; a host with peers sends the replay of a
  // mirrored handle (bit 0 clear).
  static bool ReplaySample3D(int handle, const eng::Vec4& point, bool loop);
  static int PlaySample3DAndReplace(const char* url, const char* followUp, const eng::Vec4& point);
  static void SetSamplePosition(int handle, const eng::Vec4& point, bool immediate);
  static void SetSampleVolume(int handle, float volume);
  static void StopSample(int handle);
  static bool IsSamplePlaying(int handle);
  static void PlaySoundtrack(const char* name, float level);
  static void StopMusic();
  // Every ambient sound of the name (case ignored) takes the value.
  static void SetAmbientSoundVolume(const char* soundName, float value);

  // Objects made from a prototype name, named and added with a new identifier; an empty handle
  // when the prototype does not exist (or is not of the handle's class).
  static GenericObject CreateObject(const char* prototype, const char* name);
  static Person CreatePerson(const char* prototype, const char* name);
  static Vehicle CreateVehicle(const char* prototype, const char* name);
  static void RemoveObject(const GenericObject& object);
  // The text at the centre of the object's box, for this frame.
  static void ShowMessage3D(const GameObject& object, const char* text);
  static void StartParticleEffect(const char* effect, const eng::Vec4& point);
  static void HideObjects(const GenericObjectList& list);
  static void ShowObjects(const GenericObjectList& list);
  // The scene's object groups 0 to 5; other numbers do nothing (false).
  static void AddToObjectGroup(const GenericObject& object, int group);
  static void RemoveFromObjectGroup(const GenericObject& object, int group);
  static bool IsInObjectGroup(const GenericObject& object, int group);

  // Handle lists, emptied and filled in identifier order.
  static void GetAllActors(GameObjectList& list);
  static void GetActorsByName(GameObjectList& list, const char* name);
  static void GetActorsByKind(GameObjectList& list, uint32_t kind);
  static void GetAllGameObjects(GenericObjectList& list);
  static void GetGameObjectsByType(GenericObjectList& list, int typeCode);
  static void GetGameObjectsByName(GenericObjectList& list, const char* name);
  static void GetGameObjectsByNamePrefix(GenericObjectList& list, const char* prefix);
  static void GetSelectedGameObjects(GenericObjectList& list);
  static void GetParamedics(PersonList& list);
  static void GetDoctors(PersonList& list);
  // The grid's objects of the kinds in the cells the object's box grown by the margin touches,
  // in the grid's order; false for an invalid handle.
  static bool GetObjectsNear(const GameObject& object, GameObjectList& list, float margin, uint32_t kinds);

  // Ground and placement.
  static float GetTerrainHeight(float x, float y);
  static float GetGroundHeight(float x, float y);
  static bool IsInVirtualObjectArea(const eng::Vec4& point, bool ignoreHeight);
  static bool FindFreePosition(const GenericObject& object, eng::Vec4& point, float radius);
  static bool FindFreePositionNear(const GenericObject& object, eng::Vec4& point, float radius, bool noFlags);

  // Freeplay games (the freeplay controller's mode: 0 endless, 1 challenge, 2 campaign map, 3
  // and 4 multiplayer). The parameters and the event position test act only in a freeplay game
  // that is not a campaign map (else 0, false, nothing).
  static bool IsSinglePlayerFreeplay();
  static bool IsCampaignMapFreeplay();
  static bool IsScriptedMissionGame();
  static int32_t GetMaxParkingSpace();
  static void SetMaxParkingSpace(int32_t value);
  static float GetGlobalEventFrequencyFactor();
  static void SetGlobalEventFrequencyFactor(float value);
  static float GetTimeActivePlayerSwitchMP();
  static void SetTimeActivePlayerSwitchMP(float value);
  static bool IsValidFreeplayEventPosition(float x, float y, float z);
  // A quest entry of the objectives window: its identifier (1000000 + the quest counter), or -1
  // without a text, outside freeplay, on a campaign map and on a connected client.
  static int32_t AddFreeplayQuest(const char* text, float x, float y, float z, int32_t objectId);
  // Solved: the points (only while a modification is in use), the navigator, the peers and the
  // points sound; then the entry is marked. Always false.
  static bool FinishFreeplayQuest(int32_t questId, bool solved, int32_t points);

  // --- Script functions for input, HUD and tutorial (game_script_hud.cpp) ---
  // Input from the input manager's devices (false and 0 without them); the HUD's windows through
  // the installed ScriptHud (game/session/script_hud.h), so each does nothing while its window
  // does not exist. The session's script flag is the member SetScriptFlag.
  static constexpr float kVirtualWidth = 1024.0f;
  static constexpr float kVirtualHeight = 768.0f;
  static constexpr const char* kHintVoiceFolder = "lang:Audio/FX/voices/hints/";
  static constexpr const char* kTutorialVoiceFolder = "lang:tutorial/";
  static int GetMouseX();
  static int GetMouseY();
  static bool IsMouseButton0Down();
  static bool IsMouseButton1Down();
  static bool IsMouseButton2Down();
  // E or Delete held.
  static bool IsDeleteKeyDown();
  static bool IsLeftShiftDown();
  static bool IsRightShiftDown();
  static bool IsLeftControlDown();
  static bool IsRightControlDown();
  // The ground under the mouse (w 1); (0, 0, 0) when nothing is hit.
  static eng::Vec4 GetMouseWorldPosition();
  static void GetMouseWorldPosition(float& x, float& y, float& z);
  // The cursor in the 1024 x 768 virtual space (unchanged without a GUI).
  static void GetCursorVirtualPosition(float& x, float& y);
  static void SetCursorHidden(bool hidden);
  // HUD visibility.
  static void HideHud();
  static void ShowHud();
  static void SetRadarHidden(bool hidden);
  static void SetNavigatorHidden(bool hidden);
  static void SetInfoBarHidden(bool hidden);
  static void ShowRadar();
  static void HideRadar();
  static void ShowNavigator();
  static void HideNavigator();
  static void ShowInfoBar();
  static void HideInfoBar();
  static void ShowCommandPanel();
  static void HideCommandPanel();
  // When the window is not shown, its fade-in from 0.
  static void FadeInRadar();
  static void FadeInNavigator();
  static void FadeInInfoBar();
  static void FadeInCommandPanel();
  static bool IsNavigatorShown();
  static bool IsAmbulanceBrowserShown();
  static bool IsFireBrowserShown();
  static void OpenMainMenu();
  // Highlighting and the button filter.
  static void BlinkNavigatorButtons(bool blinking);
  static void BlinkBaseWindowButtons(bool blinking);
  static void UnfilterBaseWindowButtons();
  // The base window's open operation with the argument 3.
  static void OpenBaseWindow();
  static bool IsBaseWindowOpen();
  static void SetBaseWindowPeek(bool peek);
  // The base window's own peek flag, or messages queued with the supervisor.
  static bool IsBaseWindowOrSupervisorBusy();
  static bool IsEquipmentOpen();
  static void UnfilterCommandButton(int index);
  static void BlinkCommandButton(int index);
  static void BlinkCommandButtonByName(const char* name);
  static void BlinkEquipmentButton(int index);
  static void BlinkEquipmentButtonByName(const char* name);
  static void ArmCommandByName(const char* name);
  // "?BlinkCommand: Command name not found" when the pop-up menu lists no command of the name.
  static void BlinkPopupCommand(const char* name, bool blinking);
  // The panel's armed command has the name (case ignored).
  static bool IsArmedCommand(const char* name);
  static void HighlightFireBrowserVehicle(const char* name, bool on);
  static void HighlightAmbulanceBrowserVehicle(const char* name, bool on);
  static bool IsFireBrowserSelection(const char* name);
  static bool IsAmbulanceBrowserSelection(const char* name);
  static void BlinkVehicleInfoEntry(const char* name, bool blinking);
  static void BlinkVehicleInfoButton1(bool blinking);
  static void BlinkVehicleInfoButton2(bool blinking);
  static bool IsVehicleInfoButton2Blinking();
  static int GetVehicleInfoEntryCount();
  static void CloseVehicleBrowsers();
  // Lock: the browsers fade out and the department hot keys open none until unlocked.
  static void LockVehicleBrowsers();
  static void UnlockVehicleBrowsers();
  static void SetVehicleBrowsersLocked(bool locked);
  static void SetVehicleBrowsersAutoClose(bool on);
  // Nothing for a null text.
  static void SetObjectivesText(const char* textId);
  static void AllowBaseWindowHotKey();
  static void ForbidBaseWindowHotKey();
  // Messages, the radar's map image and the session.
  // For every player (a host's message reaches its peers through the ticker).
  static void AddTickerMessage(const char* textId, float x, float y, float z);
  // For the player slot that owns the object; nothing for a null or empty handle or text.
  static void AddTickerMessageForOwner(const GenericObject& object, const char* textId, float x, float y, float z);
  static void SetTickerSpeed(float speed);
  // "%s%s%s.dds" beside the map (device, folder, base name) when that file exists; a name that
  // leaves its device is refused.
  static void SetRadarMapImage(const char* mapName);
  static bool IsOrderQueued(const char* name);
  static bool IsOrderQueuedWithTarget(const char* name);
  static bool IsOrderPlacementActive();
  // Tutorial windows and hints.
  static void ShowInstruction(const char* textId, float x, float y);
  // Plays the hint voice (hints folder, else tutorial folder) after stopping the old one, shows
  // the instruction; the new voice's handle, 0 when none started. A name that leaves its folder
  // plays and shows nothing.
  static int PlayHint(const char* name, int voiceHandle, float x, float y);
  static void CloseInstruction(int voiceHandle);
  static void ShowTutorialMessage(const char* textId, const char* soundName, float y);
  static bool IsTutorialMessageOpen();
  static void ShowTutorialOverlay();
  static void HideTutorialOverlay();
  static void CloseTutorialOverlay();
  static void ShowTutorialNotice(const char* textId);
  static void CloseTutorialNotice();
  static bool GetTutorialNoticeResult();
  static bool IsTutorialNoticeClosed();
  // Button filter on, the HUD reset for the tutorial, ui_showvehicleaddinfo stored and cleared;
  // the end undoes them and closes the instruction.
  static void BeginTutorialRestriction();
  static void EndTutorialRestriction();

  // --- Session savegame ---
  // The session's record in the scene's savegame: 45 fields in their fixed order, the nested
  // records (freeplay controller or mission, vehicle orders, map conditions, HUD windows, the
  // session's particle effects) between them. A nested record that fails ends the read with
  // false at once; the fields after it keep their values. The reader restores the HUD as it goes.
  bool SerializeTo(BLArchive& archive);
  bool SerializeFrom(BLArchive& archive);
  // The scene's seam: the record above; a record that cannot be read ends the half-restored
  // mission and shows the main menu.
  bool SerializeRecordTo(BLArchive& archive) override { return SerializeTo(archive); }
  bool SerializeRecordFrom(BLArchive& archive) override;
  // Once the whole savegame is read: the mission sets up what its record measured against the
  // session, and the game-speed window and the navigator's speed buttons show the speed the
  // loaded game runs at.
  void FinishRestore() override;
  // Archives from these versions on carry the paused-mission flag and the further HUD window.
  static constexpr int32_t kTickMissionWhilePausedVersion = 265;
  static constexpr int32_t kFurtherHudWindowVersion = 289;
  // From this version the record ends with the fire turn's phase: the objects tick before the
  // fire turn and ask it whether theirs is a fire turn (a person's heat and flight), so a load
  // that left the phase of the game running before it let them take another tick's turn.
  static constexpr int32_t kFirePhaseVersion = 304;
  // The mission number a record of a session without a running game stores (no mission record
  // follows); -1 is the base mission, which has no number.
  static constexpr int32_t kNoGameMission = -2;
  // The most particle effects and highlighted objects a record may hold.
  static constexpr int32_t kMaxStoredEffects = 4096;
  static constexpr int32_t kMaxStoredHighlights = 65536;
  // The named action "SaveGame" (negative key value: pressed): the quick save "save:quicksave.ksv"
  // with the comment "Quicksave " (or "Szybki zapis: " for the language "pl") and the running
  // game's title, refused in freeplay, with input blocked or the mission's input locked, and
  // while one runs. "Quicksave!" shows when it was written, "?Quick save failed" otherwise.
  static constexpr const char* kQuicksaveUrl = "save:quicksave.ksv";
  void QuickSave(float keyValue);
  // The session's named input actions ("SaveGame"), registered with the input manager.
  void RegisterSessionActions();
  // The objects whose target icon is shown, by identifier.
  const std::vector<int32_t>& GetHighlightedObjects() const { return mHighlightedObjects; }
  void AddHighlightedObject(int32_t id) { mHighlightedObjects.push_back(id); }
  int32_t GetFireCursor() const { return mFireCursor; }
  void SetFireCursor(int32_t fireObjectId) { mFireCursor = fireObjectId; }
  const BLString& GetMissionScript() const { return mMissionScript; }
  void SetMissionScript(const BLString& script) { mMissionScript = script; }
  void SetLastJumpUnit(int32_t id) { mLastJumpUnit = id; }
  void SetCameraVelocity(const eng::Vec4& velocity) { mCameraVelocity = velocity; }
  void SetRectSelectionAllowed(bool on) { mRectSelectionAllowed = on; }
  void SetMinimapImage(const BLWString& url) { mMinimapImage = url; }
  void SetTimedText(const BLWString& text, float seconds) {
    mTimedText = text;
    mTimedTextTime = seconds;
  }
  void SetFrameCount(int32_t frames) { mFrameCount = frames; }
  void SetSessionKindValue(int32_t kind) { mSessionKind = kind; }

  // --- Recordings ---
  // Files "<name>.rec" (objects: their start records, then position and orientation per tick)
  // and "<name>.reca" (the actions pushed onto them per tick), each behind a header block of
  // kRecordingHeaderSize bytes holding 1, the object records at version kRecordingVersion.
  static constexpr int32_t kRecordingHeaderSize = 125040;
  static constexpr int32_t kRecordingVersion = 291;
  // Marks every game object of that name (ignoring case); nothing is de-duplicated.
  void AddRecordObjects(const BLString& name);
  // Starts recording the marked objects; false (a running recording untouched) with none marked,
  // and when a file cannot be opened.
  bool StartRecording(const BLString& name);
  // Once per tick while recording: "endstep" to the actions, the step and each object's place.
  void RecordStep();
  void StopRecording();
  // Rebuilds the recorded objects from "<name>.rec" and replays the actions tick by tick.
  bool PlayRecording(const BLString& name);
  // Once per tick while playing: one step of both streams; the end or a damaged step stops.
  void PlaybackStep();
  // The tick's recording step: RecordStep while recording, else PlaybackStep while playing. The
  // session's tick loop runs it, and so does the shell's tick of a map shown without a game.
  void StepRecording();
  bool IsRecording() const { return mRecording; }
  bool IsPlaying() const { return mPlaying; }
  int32_t GetRecordStep() const { return mRecordStep; }
  const std::vector<int32_t>& GetRecordObjects() const { return mRecordObjects; }

  // --- Read access for the frame update, the HUD and tests ---
  const SessionClock& GetClock() const { return mClock; }
  SessionClock& GetClock() { return mClock; }
  const int32_t* GetProfilingIds() const { return mProfilingIds.data(); }
  const eng::MeshBufferObject* GetSelectRectObject() const { return mSelectRectObject.get(); }
  const std::shared_ptr<eng::VertexMeshBuffer>& GetSelectRectMesh() const { return mSelectRectMesh; }
  bool HasShaderLibrary() const { return mShaderLibrary != nullptr; }
  const BLString& GetWatchedList() const { return mWatchedList; }
  double GetSessionStartTime() const { return mSessionStartTime; }
  double GetLastReceiveTime() const { return mLastReceiveTime; }
  float GetTickTime() const { return mTickTime; }
  float GetAutosaveCountdown() const { return mAutosaveCountdown; }
  float GetAutoplayCountdown() const { return mAutoplayCountdown; }
  bool IsSelectionEnabled() const { return mSelectionEnabled; }
  int32_t GetLastJumpUnit() const { return mLastJumpUnit; }
  bool GetCameraPermission(int which) const { return mCameraPermissions[static_cast<size_t>(which & 3)]; }
  const eng::Vec4& GetCameraVelocity() const { return mCameraVelocity; }
  bool GetScriptFlag() const { return mScriptFlag; }
  void SetScriptFlag(bool on) { mScriptFlag = on; }

 private:
  class EffectListener;

  // The current timer seconds.
  double Now() const;
  // One tick of h seconds of game time.
  void RunOneTick(float h);
  void QueueEvent(EventQueue& queue, const MPEventValues& values);
  // The order count, fire turn, tick count and clock start again; the mission's start hook.
  void ResetCountersAndStartMission();
  // The mission step of CheckMissionResult, and the requested end after it.
  void RunMissionStep();
  void EndRequestedMission();
  // A multiplayer session's transports close: the session is a single player's again.
  void StopNetwork();
  void BuildSelectRect();

  // Start fade.
  std::unique_ptr<EScreenMask> mFadeMask;
  uint32_t mFadeStartTick = 0;
  int32_t mFadeState = FADE_IDLE;
  // Time.
  SessionClock mClock;
  int32_t mFrameCount = 0;
  float mTickTime = 0.0f;
  int32_t mTickCount = 0;
  double mSessionStartTime = 0.0;
  // The timer readings of the previous frame (below 0 before the first) and the frame's time.
  double mPreviousFrameTime = -1.0;
  double mPreviousTimerMs = -1.0;
  float mFrameTime = 0.0f;
  float mSpeedBeforePause = 1.0f;
  // The start index of the fire objects' turn (0 to zq_firesteps - 1).
  int32_t mFirePhase = 0;
  // The category counters of the last object pass (session_counters::kNames order).
  std::array<int32_t, 100> mCounters{};
  // The fixed counters set, then all of them to the running mission.
  void PublishCounters();
  // Running game.
  EMission* mMission = nullptr;
  bool mIsFreeplay = false;
  BLString mMissionScript;
  BLWString mMapName;
  int32_t mMapVariant = 0;
  int32_t mPendingMission = 0;
  uint8_t mPendingMissionArg = 0;
  int32_t mLastMissionResult = 0;
  bool mTickMissionWhilePaused = false;
  bool mScriptFlag = true;
  // Orders and commands.
  std::unique_ptr<EOrderStack> mOrderStack;
  std::unique_ptr<CommandPanel> mCommandPanel;
  bool mHighlightIconsShown = false;
  float mHighlightAlpha = 0.0f;
  bool mOrderPlacement = false;
  bool mCommandIssued = false;
  bool mRemoteCommand = false;
  eng::Vec4 mRemoteCommandPosition{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mRemoteCommandPlayer = 0;
  // Voices (made here when the program's sound service has not made them).
  std::unique_ptr<EVoiceResponses> mCommandVoices;
  std::unique_ptr<EVoiceResponses> mScreamVoices;
  bool mMadeSoundSystem = false;
  // Selection.
  std::shared_ptr<eng::VertexMeshBuffer> mSelectRectMesh;
  std::unique_ptr<eng::MeshBufferObject> mSelectRectObject;
  eng::Vec4 mSelectRectStart{0.0f, 0.0f, 0.0f, 0.0f};
  eng::Vec4 mSelectRectEnd{0.0f, 0.0f, 0.0f, 0.0f};
  bool mRectSelecting = false;
  bool mSelectionEnabled = true;
  bool mRectSelectionAllowed = true;
  bool mPopupMenuPinned = false;
  bool IsRectangleDragged() const;
  void HideSelectionRectangle();
  void OfferClickToGui(float x, float y);
  // Camera and input.
  eng::Vec4 mCameraVelocity{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mLastJumpUnit = -1;
  bool mInputBlocked = false;
  bool mPaused = false;
  bool mPauseCameraFree = false;
  uint8_t mEdgeScrollFlags = 0;
  bool mMouseRotating = false;
  float mDirectionCursorTime = 0.0f;
  bool mDirectionCursorStarted = false;
  bool mDirectionCursorPulsing = false;
  float mHighlightDelay = 0.0f;
  int32_t mHighlightCountdown = 1;
  int32_t mHoveredObject = -1;
  float mCameraControlTime = 0.0f;
  void ClearHighlightIcons();
  void RebuildHighlightIcons();
  // Steps 7 to 11 of the tick's cursor: the GUI, the drag, the armed and offered commands and
  // the hit test, with the mouse at (x, y) and cursor modes in use when `modes`.
  void UpdateCommandCursor(float x, float y, bool modes);
  // Scrolling (and the unit-jump keys), zooming, rotating, the "Entry" key while input is blocked.
  std::array<bool, 4> mCameraPermissions{true, true, true, true};
  // Timed text.
  BLWString mTimedText;
  float mTimedTextTime = 0.0f;
  // Autosave and autoplay.
  float mAutosaveCountdown = 0.0f;
  float mAutoplayCountdown = 0.0f;
  // Map.
  BLWString mMinimapImage;
  // The identifier of the fire object the next fire turn starts at; -1 none.
  int32_t mFireCursor = -1;
  BLString mWatchedList;
  // The restoring steps of SerializeFrom.
  void RestoreHudAfterCamera();
  void RestoreMapAfterObjectives();
  void RestoreInfoBarAndFade();
  void RestoreInputAfterPlayers();
  bool ReadStoredEffects(BLArchive& archive);
  bool ReadHighlightedObjects(BLArchive& archive);
  bool ReadMissionPart(BLArchive& archive);
  bool WriteMissionPart(BLArchive& archive);
  // The radar markers of the waiting points of type 7 and the bridge install points.
  void PlaceRadarMarkers();
  // Gives the radar the minimap picture of the loaded map (mMinimapImage); without that file a
  // log line and the neutral picture, never the picture an earlier map left there.
  void ShowMinimapImage();
  // Recordings: the start section's objects, and one playback step's records.
  bool WriteRecordedObject(int32_t id);
  bool ReadRecordedObject();
  bool ReadRecordedFire(EScene& scene);
  bool ReadPlaybackStep();
  std::vector<int32_t> mHighlightedObjects;
  bool mQuickSaving = false;
  std::vector<int32_t> mRecordObjects;
  std::unique_ptr<BLArchive> mRecordObjectStream;
  std::unique_ptr<BLArchive> mRecordActionStream;
  // Recording.
  bool mRecording = false;
  bool mPlaying = false;
  int32_t mRecordStep = 0;
  // Multiplayer.
  int32_t mSessionKind = 0;
  int32_t mLocalPlayer = 0;
  int32_t mMaxPlayers = kPlayerSlots;
  EventQueue mEventQueue;
  EventQueue mHostEventQueue;
  std::array<MPPlayerInfo, kPlayerSlots> mPlayers;
  int32_t mActivePlayer = -1;
  float mActivePlayerTime = 0.0f;
  // The session clock at the last UpdateActivePlayerTimer (-1: none yet).
  double mLastTurnTimerUpdate = -1.0;
  int32_t mSyncTick = -1;
  double mLastReceiveTime = 0.0;
  std::array<eng::Vec4, kPlayerSlots> mPlayerViews{};
  float mInterpolationStep = 1.0f;
  BLString mPassword;
  BLString mLocalPlayerName;
  std::array<int32_t, 3> mModeContent{};
  std::array<bool, 2> mGameModeFlags{};
  int mMatchPlayerCount = 0;
  int32_t mOrderPushCount = 0;
  eng::Vec4 mLastCameraReport{0.0f, 0.0f, 0.0f, 1.0f};
  double mLastCameraReportTime = 0.0;
  double mLastCommandPosReport = 0.0;
  double mLastPing = 0.0;
  int32_t mLastHostSendTick = 0;
  int32_t mLastClientSendTick = 0;
  BLString mServerName;
  // The addresses answered through the query channel and when (timer seconds).
  std::vector<std::pair<BLString, double>> mQueryAnswers;
  // Executes a received message of the sender (-1 the host); false, with a line on the console,
  // when it was refused.
  bool ExecuteMessageFrom(int sender, BLNetArchive& message);
  bool SendQueryText(const BLString& text, const BLString& address, int port, bool reply);
  bool mRegisteredWithMaster = false;
  double mLastAnnouncement = 0.0;
  uint8_t mLeaving = 0;
  bool mNetworkPaused = false;
  // The effects the session owns; each leaves the list when the particle manager removes it.
  std::vector<ParticleEffect*> mEffects;
  // Profiling.
  std::array<int32_t, 6> mProfilingIds{};
  // The shader library of the session's own techniques, held while the session lives.
  eng::ShaderLibrary* mShaderLibrary = nullptr;
  // Registered with the particle manager; deleted last.
  std::unique_ptr<EffectListener> mEffectListener;
};

// The profiling element number of "UpdateMouseCursor" (-1 before a session registered it).
extern int32_t gUpdateMouseCursorProfilingId;
