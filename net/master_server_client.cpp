/*
 * Keeps the master server's copy of the host's description current by sending just the
 * differences. AdvertiseChanges drives it: it polls or reconnects, diffs the new set against
 * mAdvertised, frames the result and merges it back. Connection callbacks steer this through
 * mConnected, and every failure or loss they report leads to a timed retry.
 */
#include "net/master_server_client.h"

#include "baselib/console.h"
#include "net/bitstream.h"
#include "net/net_clock.h"

namespace {

MasterServerNoticeHook gNoticeHook = nullptr;

}  // namespace

void MasterServerClient::SetNoticeHook(MasterServerNoticeHook hook) { gNoticeHook = hook; }

MasterServerClient::MasterServerClient(const std::string& host, uint16_t port, const NetClock& gameClock)
    : mHost(host), mPort(port), mClock(gameClock), mAdvertised(NetPropertySet::Acquire()) {
  Connect();
}

MasterServerClient::~MasterServerClient() {
  // The client holds this object as its listener, and mAdvertised would otherwise be destroyed
  // before it.
  mClient.reset();
  mConnected = false;
}

void MasterServerClient::Connect() {
  mClient.reset();
  mConnected = false;
  // Left set, this would make Update reconnect on every call once the time had passed.
  mReconnectPending = false;
  if (mHost.empty()) return;
  mClient = NetTcpClient::Create();
  if (!mClient->Connect(mHost.c_str(), mPort, this, false, 0)) mClient.reset();
}

void MasterServerClient::Update() {
  if (mClient != nullptr) mClient->Poll(0.0f);
  if (mReconnectPending && mClock.Seconds() >= mReconnectTime) Connect();
}

bool MasterServerClient::Advertise(const NetPropertySet& properties) {
  if (!mConnected || mClient == nullptr) return false;
  const BLString text = properties.ToString();
  BLConsolePrintf("advertising game info: %s", text.GetText());
  NetBitStream message;
  message.Write32(static_cast<uint32_t>(text.GetLength()));
  message.WriteBytes(text.GetText(), static_cast<uint32_t>(text.GetLength()));
  mClient->Send(&message);
  return true;
}

void MasterServerClient::AdvertiseChanges(const NetPropertySet& current) {
  Update();
  NetPropertySetPtr changes = mAdvertised->Diff(current);
  // Merging only after a send keeps unsent pairs in the next diff, so changes made while
  // disconnected are not lost.
  if (changes != nullptr && Advertise(*changes)) mAdvertised->Merge(*changes);
}

void MasterServerClient::OnConnected(bool success) {
  mConnected = success;
  if (success) {
    BLConsolePrintf("connected to master server");
    // The master server knows nothing of this game yet.
    mAdvertised->Clear();
    return;
  }
  BLConsolePrintf("failed connecting to master server");
  // The first failure or loss uses up the notice, even with no hook installed.
  if (mReportFailure && gNoticeHook != nullptr) gNoticeHook(kCannotConnect);
  mReportFailure = false;
  ScheduleReconnect();
}

void MasterServerClient::OnReceive(NetBitStream& /*message*/, uint32_t /*sequence*/) {}

void MasterServerClient::OnDisconnected() {
  BLConsolePrintf("connection to master server closed");
  mConnected = false;
  mReportFailure = false;
  ScheduleReconnect();
}

void MasterServerClient::ScheduleReconnect() {
  mReconnectPending = true;
  // A loss at 40.0 is retried by the first Update at or after 55.0.
  mReconnectTime = mClock.Seconds() + kReconnectDelay;
}
