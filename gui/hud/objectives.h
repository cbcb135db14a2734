// CTrvObjectives: the objectives window, whose per-frame update the top panel runs and whose
// chat box shows the game's chat lines. Until the window's own issue builds it, it is a
// stand-in of its layout: the update counts its calls, the chat box keeps the lines it was
// given, and the set-ups for the kinds of game remember which ran.
#pragma once

#include <vector>

#include "baselib/blstring.h"
#include "gui/hud/ingame_windows.h"

class CTrvObjectives : public CTrvHudWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Objectives/objectives.xml";
  enum SetupKind { kSetupNone, kSetupFreeplay, kSetupCampaign, kSetupMission };

  CTrvObjectives() : CTrvHudWindow("CTrvObjectives", kLayoutFile) {}
  virtual void UpdateFromPanel() { ++mUpdates; }
  int GetUpdateCount() const { return mUpdates; }

  // The set-up for a kind of game.
  void Setup(SetupKind kind) { mSetup = kind; }
  SetupKind GetSetup() const { return mSetup; }
  // The chat box shows a line in the text markup.
  void ShowChatLine(const BLWString& line) { mChatLines.push_back(line); }
  const std::vector<BLWString>& GetChatLines() const { return mChatLines; }

 private:
  int mUpdates = 0;
  SetupKind mSetup = kSetupNone;
  std::vector<BLWString> mChatLines;
};
