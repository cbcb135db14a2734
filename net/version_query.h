// The version query: asks the version service, through the HTTP request layer, for the most
// recent version of the game, a fresh list of service addresses, the matchmaking server and, when
// a newer version exists, the web address of the patch. A small state machine advanced by Update.
//
// What comes from the network is kept for this run only: the address list file
// "save:UpdateNotify" is read, never written; the patch address is only offered as text; the
// matchmaking server is handed to whoever takes it. There is no service by default: the built-in
// addresses are the saved variable zq_versionservices (blank-separated, empty by default).
#pragma once

#include <string>
#include <vector>

#include "baselib/blstring.h"

class BLCVar;
class GDurOzoLayer;

extern BLCVar zq_versionservices;

class VersionQuery {
 public:
  // States: -1 not started, 0..8 running, -2 finished, -3 finished and the patch notice dismissed.
  static constexpr int kNotStarted = -1;
  static constexpr int kFinished = -2;
  static constexpr int kDismissed = -3;
  // Bounds of an address list (the file, the variable or an answer) and of every address taken
  // from the network.
  static constexpr int kMaxAddresses = 16;
  static constexpr int kMaxAddressLength = 256;

  // Reads the whole address list file into `contents`; false when there is none.
  using ListReader = bool (*)(std::string& contents);

  // The one instance, the application's versionQuery service, made and destroyed by the shell
  // with the HTTP request layer it uses.
  static VersionQuery* Create();
  static VersionQuery* Get();
  static void Destroy();

  // `reader` null reads "save:UpdateNotify".
  explicit VersionQuery(GDurOzoLayer& layer, ListReader reader = nullptr);

  // -1 becomes 0, -3 becomes -2; other states are left alone. Returns the previous state.
  int Start();
  // While running: the HTTP layer's Update, then one step.
  void Update();
  bool IsBusy() const { return mState >= 0; }
  // -2 becomes -3.
  void Dismiss();
  bool IsDismissed() const { return mState == kDismissed; }
  bool HasPatch() const { return mState != kDismissed && !mPatchUrl.IsEmpty(); }
  // The web address of the patch, only to be shown: nothing is downloaded or started.
  const BLString& GetPatchUrl() const { return mPatchUrl; }
  bool HasMatchmakingServer() const { return !mMatchmakingServer.IsEmpty(); }
  const BLString& GetMatchmakingServer() const { return mMatchmakingServer; }
  void ClearMatchmakingServer() { mMatchmakingServer = BLString(); }

  int GetState() const { return mState; }
  bool HasNewerVersion() const { return mNewer; }
  // The last accepted version answer.
  const BLString& GetVersionAnswer() const { return mVersionAnswer; }
  // The addresses of this run: the file's, replaced by a list answer.
  const std::vector<std::string>& GetServiceList() const { return mList; }

 private:
  void Step();
  // The next address to try (the list's, then the built-in ones); false when none is left.
  bool NextAddress(std::string& address);
  bool Request(const char* command);
  // The layer's answer, when the request has ended and the service accepted it.
  bool Answered(std::string& answer) const;
  void TakeVersion(const std::string& answer);

  GDurOzoLayer& mLayer;
  ListReader mReader;
  int mState = kNotStarted;
  std::string mAddress;
  std::vector<std::string> mList;
  std::vector<std::string> mBuiltIn;
  bool mNewer = false;
  BLString mPatchUrl;
  BLString mMatchmakingServer;
  BLString mVersionAnswer;
  size_t mNextIndex = 0;
  bool mUseList = true;
};
