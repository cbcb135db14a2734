// CTrvLobbyFinish: the screen at the end of a multiplayer freeplay game while the score is (or is
// not) published online, with a chat, until the player finishes. The host tells its peers
// whether the score was published; only the host publishes a score text: a client that is told
// of one shows the message and publishes nothing (a peer's text never goes online under this
// player's name). Finish and Escape leave the freeplay game. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIGeneralButton;
class UITextEdit;
class UIStaticText;
class UITrvScrollText;

// What the screen asks of the rest of the program; the running program's answers are the
// default, tests install their own.
class CTrvLobbyFinishNeighbours {
 public:
  virtual ~CTrvLobbyFinishNeighbours() = default;
  virtual bool IsClient() const;
  virtual bool IsHostingPeers() const;
  // A client's network pause ends (the host is told).
  virtual void ResumeNetwork();
  // A modification is active; the freeplay game's start kind.
  virtual bool IsModActive() const;
  virtual int GetStartKind() const;
  // The host tells its peers: the score text was published, or no score was.
  virtual void QueueScorePublished(const BLString& scoreText);
  virtual void QueueScoreNotPublished();
  // The online publishing of the score text (PublishFreeplayScore).
  virtual void PublishScore(const BLString& scoreText);
  virtual void LeaveFreeplayGame();
  virtual void SendChat(const BLWString& text);
};

// Installs (or takes out) the screen as the lobby finish link of the host's two score events
// (87 published, 88 not published): a client shows the message and uses nothing of the host's
// text.
void InstallLobbyFinishReceivers(bool install);

class CTrvLobbyFinish final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Multiplayer/lobby_finish.xml";
  static constexpr const char* kScreenName = "CTrvLobbyFinish";

  CTrvLobbyFinish();
  ~CTrvLobbyFinish() override;

  static CTrvLobbyFinish* Get();
  static void SetNeighbours(CTrvLobbyFinishNeighbours* neighbours);
  static CTrvLobbyFinishNeighbours& Neighbours();

  void ShowDialog() override;
  void Close() override;
  // Escape: as the finish button.
  void Back() override { Finish(); }
  bool HandleEvent(const UIEvent& event) override;

  void ScorePublished(const BLString& scoreText);
  void ScoreNotPublished();
  // A client told by its host: the screen opens when it is not and says whether the host's
  // score was published. Nothing on the host.
  void ShowHostPublished(bool published);
  void Finish();
  void AddChatLine(const BLWString& sender, const BLWString& text);
  // The message's text identifier.
  const BLWString& GetMessageId() const { return mMessageId; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;

 private:
  void SetMessage(const char* textId);
  // "ID_FREEPLAY_MISSION_FINISHED" unless a challenge without a modification, else `otherwise`.
  const char* MessageFor(const char* otherwise) const;
  void SendChat();

  UIGeneralButton* mFinish = nullptr;
  UIStaticText* mMessage = nullptr;
  UITextEdit* mChat = nullptr;
  UITrvScrollText* mScroll = nullptr;
  UIGeneralButton* mSendChat = nullptr;
  BLWString mMessageId;
};
