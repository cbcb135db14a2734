// Game: the master server, the queries between games and the patch offer. A hosted game can
// register with the master server named by master_server_addr (none by default, so nothing is
// sent anywhere until the player configures one) and announces itself every 120 s while
// registered without a connection; games on the local network query each other through the
// query channel. Every text is parsed into a server description before it is sent.
#include <algorithm>
#include <string>
#include <string_view>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_front_end.h"

namespace {

// An answer to another game's query goes to one address at most this often (seconds).
constexpr double kAnswerInterval = 1.0;
// The most addresses remembered for that limit; older ones are forgotten first.
constexpr size_t kMaxAnswerAddresses = 256;

}  // namespace

bool Game::ParseServerDescription(const BLString& text, std::vector<std::pair<BLString, BLString>>& pairs) {
  std::vector<std::pair<BLString, BLString>> parsed;
  const std::string_view view(text.GetText());
  size_t start = 0;
  while (start <= view.size()) {
    size_t end = view.find(';', start);
    if (end == std::string_view::npos) end = view.size();
    const std::string_view piece = view.substr(start, end - start);
    if (!piece.empty()) {
      const size_t equals = piece.find('=');
      if (equals == std::string_view::npos || equals == 0) return false;
      parsed.emplace_back(BLString(std::string(piece.substr(0, equals)).c_str()),
                          BLString(std::string(piece.substr(equals + 1)).c_str()));
    }
    start = end + 1;
  }
  if (parsed.empty()) return false;
  pairs = std::move(parsed);
  return true;
}

bool Game::SendQueryText(const BLString& text, const BLString& address, int port, bool reply) {
  EnsureQueryChannel();
  std::vector<std::pair<BLString, BLString>> description;
  if (!ParseServerDescription(text, description)) return false;
  return GetSessionNetwork().SendServerDescription(description, address, port, reply);
}

void Game::JoinMasterServer() {
  SessionNetwork& network = GetSessionNetwork();
  if (!network.HasServer()) return;
  const BLString& address = master_server_addr.GetString();
  if (address.IsEmpty()) {
    BLConsolePrintf("!no master server configured (master_server_addr)");
    return;
  }
  ResetMasterServerClient();
  network.OpenMasterServerClient(address, master_server_port.GetInt());
  mRegisteredWithMaster = true;
}

void Game::LeaveMasterServer() { ResetMasterServerClient(); }

void Game::AnnounceToMasterServer() {
  SessionNetwork& network = GetSessionNetwork();
  network.PollQueryChannel();
  if (!mRegisteredWithMaster || network.HasMasterServerClient()) return;
  const double now = Now();
  if (now - mLastAnnouncement <= kAnnounceInterval) return;
  QueryMasterServer(BLString::FromFormat("game=%s;alive=1", kMasterGameId));
  mLastAnnouncement = now;
}

bool Game::QueryMasterServer(const BLString& text) {
  const BLString& address = master_server_addr.GetString();
  if (address.IsEmpty()) {
    EnsureQueryChannel();
    return false;
  }
  return SendQueryText(text, address, master_server_port.GetInt(), false);
}

bool Game::QueryGameServer(const BLString& text) { return SendQueryText(text, BLString(), match_making_port.GetInt(), false); }

bool Game::SendMasterServerMessage(const BLString& text, const BLString& address) {
  // The query port answers each sender at most once a second, so a forged sender address
  // cannot turn it into a flood towards a third party.
  const double now = Now();
  std::erase_if(mQueryAnswers, [now](const auto& entry) { return now - entry.second >= kAnswerInterval; });
  const std::string_view wanted(address.GetText());
  for (const auto& entry : mQueryAnswers)
    if (std::string_view(entry.first.GetText()) == wanted) return false;
  if (mQueryAnswers.size() >= kMaxAnswerAddresses) return false;
  mQueryAnswers.emplace_back(address, now);
  return SendQueryText(text, address, match_making_port.GetInt(), true);
}

void Game::DownloadPatch(const BLString& url) {
  // The game never downloads or starts a program: the download screen tells the player which
  // version is offered and where to get it.
  const BLStringTable* strings = BLStringTable::GetInstance();
  BLWString text = strings != nullptr ? strings->Lookup("ID_STATIC_PATCH") : BLWString(u"ID_STATIC_PATCH");
  const BLWString version = GetMultiplayerFrontEnd().GetOfferedVersion();
  if (!version.IsEmpty()) {
    text += u" v";
    text += version;
  }
  text += u"\n";
  text += url.ToWide();
  BLConsolePrintf("!a newer version is offered at %s; it is not downloaded", url.GetText());
  GetMultiplayerFrontEnd().ShowDownloadScreen(text, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Console commands

namespace {

bool MasterWrongCount(const BLCmdArgs& args, int wanted, const char* usage) {
  if (args.GetCount() == wanted) return false;
  BLConsolePrintf("%s", usage);
  return true;
}

bool MasterCmdJoin(const BLString& text) {
  const BLCmdArgs args(text);
  if (MasterWrongCount(args, 0, "?usage: join_master_server")) return false;
  if (Game* game = Game::Get()) game->JoinMasterServer();
  return true;
}

bool MasterCmdLeave(const BLString& text) {
  const BLCmdArgs args(text);
  if (MasterWrongCount(args, 0, "?usage: leave_master_server")) return false;
  if (Game* game = Game::Get()) game->LeaveMasterServer();
  return true;
}

bool MasterCmdQueryGame(const BLString& text) {
  const BLCmdArgs args(text);
  if (MasterWrongCount(args, 1, "?usage: query_game_server [client query URL]")) return false;
  if (Game* game = Game::Get()) game->QueryGameServer(args.GetArg(0));
  return true;
}

bool MasterCmdQueryMaster(const BLString& text) {
  const BLCmdArgs args(text);
  if (MasterWrongCount(args, 1, "?usage: query_master_server [client query URL]")) return false;
  if (Game* game = Game::Get()) game->QueryMasterServer(args.GetArg(0));
  return true;
}

BLConsoleCommand gMasterCmdJoin("join_master_server", MasterCmdJoin);
BLConsoleCommand gMasterCmdLeave("leave_master_server", MasterCmdLeave);
BLConsoleCommand gMasterCmdQueryGame("query_game_server", MasterCmdQueryGame);
BLConsoleCommand gMasterCmdQueryMaster("query_master_server", MasterCmdQueryMaster);

}  // namespace
