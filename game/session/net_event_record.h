// A session event record that writes the network layer's event it holds, for the events the
// network link, the lobby, the freeplay controller and the screens make themselves (the
// session's queues hold MPEvent records).
#pragma once

#include <memory>
#include <utility>

#include "game/session/session_network.h"
#include "net/mp_event.h"
#include "net/netarchive.h"

class NetEventRecord final : public MPEvent {
 public:
  explicit NetEventRecord(std::unique_ptr<Net::MPEvent> event)
      : MPEvent(MPEventValues{.type = event->GetType()}), mEvent(std::move(event)) {}
  void Write(BLArchive& archive) const override {
    if (auto* message = dynamic_cast<BLNetArchive*>(&archive)) mEvent->Write(*message);
  }
  const Net::MPEvent& GetEvent() const { return *mEvent; }

 private:
  std::unique_ptr<Net::MPEvent> mEvent;
};
