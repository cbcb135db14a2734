// A stand-in game session for the multiplayer owners (net/mp_session.h): kind, player records
// and settings a test sets, a stepped clock, and a journal of what the owners told it. Messages
// run through the real receive loop for their side; the refusal reasons and client ids they hold
// are journalled by the handlers InstallJournalHandlers puts in.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "net/mp_event.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/netarchive.h"

namespace mpfake {

using Journal = std::vector<std::string>;

class FakeSession final : public MPSessionLink {
 public:
  int GetBandwidthMethod() const override { return method; }
  bool IsCompressionOn() const override { return compression; }
  double GetTime() const override { return now; }
  int GetSessionKind() const override { return kind; }
  int CountPlayers() const override {
    int count = 0;
    for (bool on : active) count += on ? 1 : 0;
    return count;
  }
  int GetMaxPlayers() const override { return maxPlayers; }
  bool HasPlayerName(int player) const override { return player >= 0 && player < 4 && named[static_cast<size_t>(player)]; }
  void OnPlayerConnected(int slot) override {
    active[static_cast<size_t>(slot + 1)] = true;
    journal.push_back("connected " + std::to_string(slot));
  }
  void OnPlayerLeft(int slot) override {
    active[static_cast<size_t>(slot + 1)] = false;
    named[static_cast<size_t>(slot + 1)] = false;
    journal.push_back("left " + std::to_string(slot));
  }
  bool OnClientMessage(int player, std::unique_ptr<BLNetArchive> message) override {
    received.push_back(BitsOf(*message));
    receivedFrom.push_back(player);
    return Run(*message, player);
  }
  void OnConnectedToHost(bool success) override { journal.push_back(success ? "connected" : "connect failed"); }
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    received.push_back(BitsOf(*message));
    return Run(*message, -1);
  }
  bool IsLeaving() const override { return leaving; }
  void OnConnectionTerminated() override {
    journal.push_back("terminated");
    leaving = true;
  }

  // The message's bits as text of 0 and 1, from the read position on.
  static std::string BitsOf(const BLNetArchive& message) {
    NetBitStream copy(message.GetStream());
    std::string bits;
    uint8_t bit = 0;
    while (copy.GetUnreadBits() > 0 && copy.ReadBits(&bit, 1)) bits += bit != 0 ? '1' : '0';
    return bits;
  }

  // Journals the refusal reasons (type 67) and client ids (type 0) of a stand-in session running
  // the message; for anyone else the handlers installed before run. Removing puts them back.
  static void InstallJournalHandlers(bool install) {
    if (install) {
      sPreviousReason = Net::GetMPEventHandler(Net::MPDisconnectionReasonEvent::kType);
      sPreviousClientId = Net::GetMPEventHandler(Net::MPSetClientIdEvent::kType);
    }
    Net::SetMPEventHandler(Net::MPDisconnectionReasonEvent::kType, install ? &OnReason : sPreviousReason);
    Net::SetMPEventHandler(Net::MPSetClientIdEvent::kType, install ? &OnClientId : sPreviousClientId);
  }

  int method = 2;
  bool compression = true;
  double now = 100.0;
  int kind = 7;
  int maxPlayers = 4;
  std::array<bool, 4> active{true, false, false, false};
  std::array<bool, 4> named{true, false, false, false};
  bool leaving = false;
  bool refuse = false;  // refuse every message, whatever it holds
  Journal journal;
  std::vector<std::string> received;
  std::vector<int> receivedFrom;

 private:
  bool Run(BLNetArchive& message, int sender) {
    FakeSession* previous = sRunning;
    sRunning = this;
    const bool clean = Net::MPReceivePacket(message, sender).Clean();
    sRunning = previous;
    return clean && !refuse;
  }
  static void OnReason(Net::MPEvent& event) {
    if (sRunning != nullptr)
      sRunning->journal.push_back(std::string("reason ") + static_cast<Net::MPDisconnectionReasonEvent&>(event).mReason.GetText());
    else if (sPreviousReason != nullptr)
      sPreviousReason(event);
  }
  static void OnClientId(Net::MPEvent& event) {
    if (sRunning != nullptr)
      sRunning->journal.push_back("client id " + std::to_string(static_cast<Net::MPSetClientIdEvent&>(event).mPlayer));
    else if (sPreviousClientId != nullptr)
      sPreviousClientId(event);
  }
  static inline FakeSession* sRunning = nullptr;
  static inline Net::MPEventHandler sPreviousReason = nullptr;
  static inline Net::MPEventHandler sPreviousClientId = nullptr;
};

// Whether the journal holds the line.
inline bool Has(const Journal& journal, const std::string& line) {
  for (const std::string& entry : journal)
    if (entry == line) return true;
  return false;
}

}  // namespace mpfake
