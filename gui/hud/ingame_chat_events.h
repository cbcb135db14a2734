// The chat's two network events. A client reports a line its player typed to the host
// (MPReportChatEvent, type 75: the text); the host shows it and sends every client the line
// with its sender's name (MPChatEvent, type 76: sender and text). They travel in the network
// layer's form of their types, whose readers are bounded (a text longer than a chat line, a name
// longer than a player's, or a short message fails the read); the network link's handlers hand
// them here, the report only on a host from a client's slot and the line only on a client from
// its host. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "game/session/session_network.h"

class BLArchive;

// The longest line the host relays, in UTF-16 units.
inline constexpr int kMaxRelayedChatLength = 255;

// Installs the HUD's relay of reported lines and its showing of the host's lines with the
// network link's chat handlers (request_events.h); false takes them out.
void InstallChatReceivers(bool install);

class MPReportChatEvent final : public MPEvent {
 public:
  explicit MPReportChatEvent(const BLWString& text);
  const BLWString& GetText() const { return GetValues().text; }

  // The text as one wide string (the archive's failed mark tells a failed write).
  void Write(BLArchive& archive) const override;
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
  // On a client: shows the line (TRVInterface::ShowChatLine). Anywhere else nothing; answers
  // whether it was shown.
  bool Execute() const;
};
