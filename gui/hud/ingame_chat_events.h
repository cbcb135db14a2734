// The chat's two network events. A client reports a line its player typed to the host
// (MPReportChatEvent, type 75: the text); the host shows it and sends every client the line
// with its sender's name (MPChatEvent, type 76: sender and text). Both come from peers: their
// readers are bounded (a text longer than kMaxChatLength, or a short message, fails the read),
// the report is taken only by a host from the slot of an active, named client, and the line
// only by a client. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "game/session/session_network.h"

class BLArchive;

// The longest chat text (or name) an event may carry, in UTF-16 units.
inline constexpr int kMaxChatLength = 512;
// The longest line the host relays, in UTF-16 units.
inline constexpr int kMaxRelayedChatLength = 255;

// Installs the receivers of both events (SetNetEventReceiver); false takes them out.
void InstallChatReceivers(bool install);

class MPReportChatEvent final : public MPEvent {
 public:
  explicit MPReportChatEvent(const BLWString& text);
  const BLWString& GetText() const { return GetValues().text; }

  // The text as one wide string (the archive's failed mark tells a failed write).
  void Write(BLArchive& archive) const override;
  // Null when the message is short, failed or the text is too long.
  static std::unique_ptr<MPReportChatEvent> Read(BLArchive& archive);
  // On the host: the line goes out under the name of the sender's player slot (set by the
  // receive loop), cleaned of control characters and "§" (so it cannot forge another player's
  // line) and cut at kMaxRelayedChatLength. A sender outside the slots, the host's own slot, an inactive or unnamed
  // player, or a machine that is not the host drops it; answers whether it was sent.
  bool Execute(int32_t senderSlot) const;
};

class MPChatEvent final : public MPEvent {
 public:
  MPChatEvent(const BLWString& sender, const BLWString& text);
  const BLWString& GetSender() const { return GetValues().secondText; }
  const BLWString& GetText() const { return GetValues().text; }

  // Sender, then text, each as one wide string (the archive's failed mark tells a failed write).
  void Write(BLArchive& archive) const override;
  // Null when the message is short, failed or a text is too long.
  static std::unique_ptr<MPChatEvent> Read(BLArchive& archive);
  // On a client: shows the line (TRVInterface::ShowChatLine). Anywhere else nothing; answers
  // whether it was shown.
  bool Execute() const;
};
