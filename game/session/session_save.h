// What the session's savegame record, pausing and the quick save ask of the in-game HUD and the
// application: the HUD windows' own records (objectives window, base window, message ticker, unit
// info bar, navigator, radar and the further window, in the record's order), the info bar's
// object, the campaign's current mission, the services a pause holds (ticker, tutorial voice,
// supervisor video, the freeplay controller's sounds, the pause-hide windows and the pause
// cursor) and the savegame writer. A do-nothing default is installed from the start: without a
// HUD the windows write and read nothing; without a writer a save fails. The HUD and the
// application install their own; tests install fakes. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class BLArchive;

class SessionSaveHost {
 public:
  // The HUD windows whose records the session record carries, in stream order.
  enum HudWindow : int {
    kObjectivesWindow = 0,
    kBaseWindow = 1,
    kMessageTicker = 2,
    kInfoBar = 3,
    kNavigator = 4,
    kRadar = 5,
    kFurtherWindow = 6,
    kHudWindowCount = 7,
  };

  virtual ~SessionSaveHost() = default;

  // --- Savegame record ---
  // A HUD window's record; false fails the whole save or load. Without the HUD the objectives
  // window's and the message ticker's records are written empty and read past (see
  // WriteEmptyHudWindowRecord), so that a savegame reads alike with and without the HUD.
  virtual bool WriteHudWindow(int window, BLArchive& archive);
  virtual bool ReadHudWindow(int window, BLArchive& archive);
  // The unit info bar shows the object (the one unit selected after a load).
  virtual void SetInfoBarObject(int32_t objectId) { (void)objectId; }
  // The campaign's current mission (-1 none): `fallback` when the host keeps no campaign.
  virtual int32_t GetCurrentCampaignMission(int32_t fallback) const { return fallback; }
  virtual void SetCurrentCampaignMission(int32_t mission) { (void)mission; }

  // --- Pause ---
  // The message ticker, the tutorial message's voice, the supervisor video and the freeplay
  // controller's two sounds pause.
  virtual void PauseServices() {}
  // The ticker, the tutorial voice and the freeplay controller's sounds resume.
  virtual void ResumeServices() {}
  // The windows of the HUD's pause-hide list hide (and the mouse cursor becomes the HUD's pause
  // cursor) or show again.
  virtual void SetPauseHidden(bool hidden) { (void)hidden; }
  virtual void ResumeSupervisorVideo() {}

  // --- Savegame files ---
  // The running game's savegame title (the default comment).
  virtual BLWString GetSavegameTitle() const { return BLWString(); }
  // Writes the savegame with the comment; false when it could not be written (an earlier file of
  // the name stays as it was).
  virtual bool WriteSavegame(const char* url, const BLWString& comment) {
    (void)url;
    (void)comment;
    return false;
  }
};

// The archive version from which the objectives window's incident list and the message ticker
// are stored in their slots; older savegames hold nothing there.
inline constexpr int32_t kHudWindowRecordsVersion = 296;
// Whether the window's slot holds a record in an archive of the version (only the objectives
// window and the message ticker have one, from kHudWindowRecordsVersion).
bool IsHudWindowRecordStored(int window, int32_t version);
// The record of the window as a fresh one writes it (no incidents; an idle, empty ticker without
// a bound text); nothing for a slot without a record.
bool WriteEmptyHudWindowRecord(int window, BLArchive& archive);
// Reads the window's record and drops it (no window to take it). Counts and lengths are bounded
// by the bytes left; false, with the archive failed and a "?" line, when it is cut short or
// damaged.
bool SkipHudWindowRecord(int window, BLArchive& archive);

// The installed host (null restores the do-nothing default).
void SetSessionSaveHost(SessionSaveHost* host);
SessionSaveHost& GetSessionSaveHost();
