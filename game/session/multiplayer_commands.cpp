// The console commands of multiplayer session control: hosting, joining, stopping, starting the
// match, the network status and the server name. Each prints its usage text and fails on a wrong
// argument count.
#include "baselib/command.h"
#include "baselib/console.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"

namespace {

// True means the count did not match and the usage text is already printed, so a caller turns it
// straight into a failed command. With wanted at 1, two arguments give a count of 2 and the
// command stops before it touches the game.
bool WrongCount(const BLCmdArgs& args, int wanted, const char* usage) {
  if (args.GetCount() == wanted) return false;
  BLConsolePrintf("%s", usage);
  return true;
}

bool MultiplayerCmdStartServer(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 1, "?usage: startserver [name]")) return false;
  Game* game = Game::Get();
  if (game == nullptr || !game->StartServer(args.GetArg(0))) return false;
  BLConsolePrintf("server started");
  return true;
}

bool MultiplayerCmdStartClient(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 1, "?usage: startclient [server_addr]")) return false;
  Game* game = Game::Get();
  if (game == nullptr || !game->StartClient(args.GetArg(0))) return false;
  BLConsolePrintf("client started");
  return true;
}

bool MultiplayerCmdStopServer(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 0, "?usage: stopserver")) return false;
  // Without a game there is nothing to stop, and the command still reports success; stopclient
  // behaves the same way.
  if (Game* game = Game::Get()) game->StopServer();
  BLConsolePrintf("server stopped");
  return true;
}

bool MultiplayerCmdStopClient(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 0, "?usage: stopclient")) return false;
  if (Game* game = Game::Get()) game->StopClient();
  BLConsolePrintf("client stopped");
  return true;
}

// The argument text is ignored, so extra words after the command do not make it fail.
bool MultiplayerCmdStartMatch(const BLString& /*text*/) {
  Game* game = Game::Get();
  if (game == nullptr) {
    BLConsolePrintf("!game not started");
    return false;
  }
  const int kind = game->GetSessionKind();
  // Both refusals leave the match unstarted and differ in their message alone. This test runs
  // first so that these kinds get the lobby message and not the server one below.
  if (kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 12) {
    BLConsolePrintf("!lobby not running");
    return false;
  }
  if (kind != session_kind::kHostLobby) {
    BLConsolePrintf("!server not running");
    return false;
  }
  game->StartMatch();
  return true;
}

bool MultiplayerCmdNetStat(const BLString& text) {
  const BLCmdArgs args(text);
  if (WrongCount(args, 0, "?usage: netstat")) return false;
  if (Game* game = Game::Get()) {
    game->PrintNetStatus();
  } else {
    BLConsolePrintf("networking not active");
  }
  return true;
}

bool MultiplayerCmdServerName(const BLString& text) {
  const BLCmdArgs args(text);
  Game* game = Game::Get();
  // No argument means a query, so this case has to come before the count check, which would answer
  // it with the usage text. Without a game the value prints empty and the command still succeeds.
  if (args.GetCount() == 0) {
    BLConsolePrintf("server_name=%s", game != nullptr ? game->GetServerName().GetText() : "");
    return true;
  }
  if (WrongCount(args, 1, "?usage: server_name [servername]")) return false;
  if (game != nullptr) game->SetServerName(args.GetArg(0));
  return true;
}

// These objects pair a typed name with its handler; no other code here refers to the handlers, so
// a new command needs its own object in this list.
BLConsoleCommand gMultiplayerCmdStartServer("startserver", MultiplayerCmdStartServer);
BLConsoleCommand gMultiplayerCmdStartClient("startclient", MultiplayerCmdStartClient);
BLConsoleCommand gMultiplayerCmdStopServer("stopserver", MultiplayerCmdStopServer);
BLConsoleCommand gMultiplayerCmdStopClient("stopclient", MultiplayerCmdStopClient);
BLConsoleCommand gMultiplayerCmdStartMatch("startmatch", MultiplayerCmdStartMatch);
BLConsoleCommand gMultiplayerCmdNetStat("netstat", MultiplayerCmdNetStat);
BLConsoleCommand gMultiplayerCmdServerName("server_name", MultiplayerCmdServerName);

}  // namespace
