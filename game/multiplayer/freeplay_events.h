// A client's effects of its host's freeplay, vehicle-list and score events, installed by the
// network link (multiplayer_network.cpp) as the handlers of their types. Each acts only on a
// multiplayer client and only for an event from its host's connection; anywhere else the event is
// dropped with one "?" line and changes nothing. What a handler takes is checked first:
//   5   an event shown (the place is finite by its reader; the text id printable);
//   6   an event failed (its text id printable);
//   7   an event finished (its type name printable);
//   24  the host's music level (the client draws a level of its own);
//   25  the shared money;
//   26  the score (a text id, when there is one, printable);
//   54  the match's end: its reason and title must be text ids of the freeplay results;
//   61 to 65  a HUD vehicle list by name (at most kMaxListName characters) and an entry, checked
//       by the list;
//   85  a player's stars (player 0 to 3, stars 0 to kMaxStars) and the award state shown;
//   86  a player's award line;
//   87, 88  the host's score was published or not: the lobby finish screen says so. A client
//       never passes on a text it received.
// The freeplay controller is reached through the session's freeplay view (SessionFreeplay), the
// HUD's vehicle lists through VehicleLists, the lobby finish screen through LobbyFinishLink.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

namespace Net {
class MPEvent;
}

namespace freeplay_events {

inline constexpr int32_t kMaxStars = 21;
inline constexpr int kMaxListName = 64;

// The HUD's vehicle lists, installed by the HUD.
class VehicleLists {
 public:
  virtual ~VehicleLists() = default;
  // The operation of the event type (61 ordered, 62 returned, 63 removed as destroyed, 64
  // bought, 65 sold) on the entry of the list with the name; false (nothing changes) when the
  // list or its entry does not exist.
  virtual bool Apply(int32_t type, const BLString& list, int32_t entry) = 0;
};
void SetVehicleLists(VehicleLists* lists);
VehicleLists* GetVehicleLists();

// The lobby finish screen, installed by it: opened when it is not and showing that the host's
// score was published or not.
class LobbyFinishLink {
 public:
  virtual ~LobbyFinishLink() = default;
  virtual void ShowScorePublished() = 0;
  virtual void ShowScoreNotPublished() = 0;
};
void SetLobbyFinishLink(LobbyFinishLink* link);
LobbyFinishLink* GetLobbyFinishLink();

// The result and reason text ids a match's end may carry.
bool IsFreeplayResultText(const BLString& textId);

void OnShowEvent(Net::MPEvent& event);
void OnEventFailed(Net::MPEvent& event);
void OnEventFinished(Net::MPEvent& event);
void OnMusicLevel(Net::MPEvent& event);
void OnMoneyLeft(Net::MPEvent& event);
void OnScore(Net::MPEvent& event);
void OnMatchFinished(Net::MPEvent& event);
void OnVehicleList(Net::MPEvent& event);
void OnReportAwards(Net::MPEvent& event);
void OnReportAwardReception(Net::MPEvent& event);
void OnScorePublished(Net::MPEvent& event);
void OnScoreNotPublished(Net::MPEvent& event);

}  // namespace freeplay_events
