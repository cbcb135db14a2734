// What the game session asks of the application and its in-game interface: the clocks, the
// screen, the engine's time scale, the camera, the text drawing and the HUD. A do-nothing default
// is installed from the start; the application installs its own, and tests install fakes that
// step the clocks. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class SessionHost {
 public:
  virtual ~SessionHost() = default;
  // The session timer's seconds (1000 units a second; it runs while the game is paused).
  virtual double GetTimerSeconds() const { return 0.0; }
  // The system's millisecond tick count (the start fade).
  virtual uint32_t GetTickCount() const { return 0; }
  // The screen's size in pixels.
  virtual void GetScreenSize(float& width, float& height) const {
    width = 1024.0f;
    height = 768.0f;
  }
  // Text in the font (a data name) at its size offset, wrapped in the box from (x1, y1) to the
  // right edge x2, at the depth, in the colour 0xAARRGGBB.
  virtual void DrawText(const char* font, int sizeOffset, const BLWString& text, float x1, float y1, float x2,
                        float depth, uint32_t argb) {
    (void)font;
    (void)sizeOffset;
    (void)text;
    (void)x1;
    (void)y1;
    (void)x2;
    (void)depth;
    (void)argb;
  }
  // The engine's time scale (the game speed).
  virtual void SetTimeScale(float scale) { (void)scale; }
  // The main view's near and far clip distances (the cut-scene camera sets its own).
  virtual void GetClipDistances(float& nearClip, float& farClip) const {
    nearClip = mClipNear;
    farClip = mClipFar;
  }
  virtual void SetClipDistances(float nearClip, float farClip) {
    mClipNear = nearClip;
    mClipFar = farClip;
  }
  // The camera's position; false without a camera.
  virtual bool GetCameraPosition(eng::Vec4& position) const {
    (void)position;
    return false;
  }
  // The scene's per-session network state of every object, reset before a multiplayer restart.
  virtual void ResetSceneForRestart() {}
  // The length of a player's turn in a multiplayer match in seconds: the running freeplay
  // controller's "TimeActivePlayerSwitchMP" (UnitCatalogueFreeplay::GetDutyTime), 30 without one.
  static constexpr float kDefaultTurnSeconds = 30.0f;
  virtual float GetTurnDuration() const;
  // Whether the acting player's first selected unit aims (its current action is the aim).
  virtual bool IsSelectionAiming() const { return false; }

  // --- The in-game HUD ---
  // The unit information bar's command cursor position; false without one.
  virtual bool GetCommandCursorPosition(eng::Vec4& position) const {
    (void)position;
    return false;
  }
  // The player display shows the turn again.
  virtual void RefreshPlayerDisplay() {}
  // The message ticker shows the text (its three display options on).
  virtual void ShowTickerMessage(const BLWString& text) { (void)text; }
  // The chat window adds the text as a system line.
  virtual void AddChatSystemLine(const BLWString& text) { (void)text; }
  // The chat window shows the line from the sender (the HUD's chat line; an empty sender for the
  // game's own notes).
  virtual void ShowChatLine(const BLWString& sender, const BLWString& text) {
    (void)sender;
    (void)text;
  }
  // The award window opens.
  virtual void OpenAwardWindow() {}
  // The result screen of a mission that ended (1 won, 2 lost).
  virtual void ShowMissionResult(int result) { (void)result; }
  // --- The frame update ---
  // Starts a campaign mission by its index (the HUD flag as the campaign menus give it).
  virtual void LoadCampaignMission(int mission, bool hudFlag) {
    (void)mission;
    (void)hudFlag;
  }
  // Starts the campaign mission after the running one, when there is one (autoplay).
  virtual void LoadFollowingCampaignMission() {}
  // Writes the autosave to the file, its comment "Autosave " and the running game's title.
  virtual void WriteAutosave(const char* url) { (void)url; }
  // The physics step of the frame simulates this much more game time.
  virtual void AddPhysicsTime(float seconds) { (void)seconds; }
  // The frame's camera work: mouse and camera control by the frame time, the mission's
  // cut-scene camera, the scene camera and its queued moves, the view the frame records, the
  // terrain streamer and the sound listener in front of the camera.
  virtual void UpdateCameraAndListener(float frameTime) { (void)frameTime; }
  // The music player, the supervisor and the direction cursor, once per frame.
  virtual void UpdateFrameServices() {}
  // Per tick: the HUD map window's clock and the vehicle order stack advance by h of game time,
  // then the mouse cursor's image and hit test.
  virtual void TickInterface(float h) { (void)h; }
  // The in-game interface forgets the per-mission state of the mission that ended.
  virtual void ResetMissionInterface() {}
  // The game-speed window shows the current speed.
  virtual void RefreshGameSpeedWindow() {}
  // --- Mission services ---
  // The supervisor's hint queue (text id, voice file) and whether a hint is current; its
  // message queue and cut-scene form. Nothing until the HUD's supervisor installs them.
  virtual void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) {
    (void)textId;
    (void)voiceFile;
  }
  virtual bool IsSupervisorHintPlaying() const { return false; }
  virtual void QueueSupervisorMessage(const BLWString& name) { (void)name; }
  virtual void SetSupervisorCutsceneMode() {}
  // --- Supervisor ---
  // The HUD's supervisor window (none by default): playing a video with the handle of a separate
  // sound that belongs to it (0: none), whether it shows a video, whether it is busy (opening,
  // closing or playing), pausing its video, stopping it and closing.
  virtual bool HasSupervisorWindow() const { return false; }
  virtual void PlaySupervisorWindowVideo(const BLWString& videoFile, int32_t soundHandle) {
    (void)videoFile;
    (void)soundHandle;
  }
  virtual bool SupervisorWindowHasVideo() const { return false; }
  virtual bool IsSupervisorWindowBusy() const { return false; }
  virtual void PauseSupervisorWindowVideo(bool pause) { (void)pause; }
  virtual void CloseSupervisorWindow() {}
  // The message ticker shows the text of the supervisor's text id with its three display values.
  virtual void AddSupervisorTickerText(const BLWString& textId, float first, float second, float third) {
    (void)textId;
    (void)first;
    (void)second;
    (void)third;
  }
  // The objectives window's replay button remembers the last presentation.
  virtual void SetLastSupervisorPresentation(const BLWString& textId, bool supervisorMessage) {
    (void)textId;
    (void)supervisorMessage;
  }
  // --- The in-game HUD, continued ---
  // Builds the in-game HUD (the console command "StartInterface").
  virtual void BuildInGameHud() {}
  // The HUD's map window shows the scene from (x1, y1) to (x2, y2).
  virtual void SetHudMapExtent(float x1, float y1, float x2, float y2) {
    (void)x1;
    (void)y1;
    (void)x2;
    (void)y2;
  }

 private:
  float mClipNear = 5.0f;
  float mClipFar = 32000.0f;
};

void SetSessionHost(SessionHost* host);
SessionHost& GetSessionHost();
