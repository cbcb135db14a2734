/*
 * Carries messages between the TCP links and the game session and decides which links may stay. On
 * the host, Update drives the transport, whose callbacks fill a slot, pass on its messages and
 * free it again. Dropping a client takes two steps: the reason is sent and the close requested,
 * then the slot empties when the transport reports the link closed. A client gives up its
 * connection once, through Leave, which a refused message and a lost link both reach; the object
 * may be gone when Leave returns.
 */
#include "net/mp_session.h"

#include <algorithm>
#include <limits>

#include "net/mp_event.h"
#include "net/mp_events_session.h"
#include "net/netarchive.h"

namespace {

constexpr int kHostLobbyKind = 7;
constexpr const char* kConnectionBroken = "ID_MULTIPLAYER_CONNECTION_BROKEN";

// One MPDisconnectionReasonEvent with the reason, as its own message.
void WriteReason(BLNetArchive& message, const char* reason) {
  auto event = std::make_unique<Net::MPDisconnectionReasonEvent>();
  event->mReason = reason;
  Net::WriteSingleEvent(message, std::move(event));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Client slots

void MPClientSlot::OnReceive(NetBitStream& message, uint32_t /*sequence*/) {
  if (mDropping) return;
  // The host never expands: clients send uncompressed.
  if (!mServer->mSession.OnClientMessage(mIndex + 1, std::make_unique<BLNetArchive>(message)))
    mServer->DropSlot(mIndex, kConnectionBroken);
}

// ---------------------------------------------------------------------------------------------
// The host's server

MPServer::MPServer(uint16_t port, MPSessionLink& session) : mServer(NetTcpServer::Create()), mSession(session) {
  const bool probe = session.GetBandwidthMethod() == 0;
  if (mServer->Start(port, this, probe, 0)) mPort = mServer->GetPort();
}

MPServer::~MPServer() {
  // Stopping reports every link through OnLinkClosed while this object is still whole.
  mServer->Stop();
  // Released by hand because mSlots is declared after mServer and would otherwise be destroyed
  // before it.
  mServer.reset();
}

bool MPServer::IsListening() const { return mServer != nullptr && mServer->IsStarted(); }

uint16_t MPServer::GetPort() const { return IsListening() ? mPort : 0; }

void MPServer::Update() {
  if (!IsListening()) return;
  mServer->Update(0.0f);
  // Read after the transport has run, so a join that arrived in this pass still counts. A client
  // accepted at 100.0 and still without a name at 110.0 is dropped.
  const double now = mSession.GetTime();
  for (int slot = 0; slot < kMPClientSlots; ++slot) {
    MPClientSlot* record = mSlots[static_cast<size_t>(slot)].get();
    if (record == nullptr || record->mDropping || mSession.HasPlayerName(slot + 1)) continue;
    if (now - record->mAcceptTime >= kMPJoinDeadline) DropSlot(slot, kConnectionBroken);
  }
}

// The link has no slot, so SendToSlot cannot serve it. The message is compressed here under the
// same setting because the client expands what it receives.
void MPServer::Refuse(NetTcpLink* link, const char* reason) {
  BLNetArchive message;
  WriteReason(message, reason);
  if (mSession.IsCompressionOn()) message.Compress();
  link->Send(&message.GetStream());
  link->Close();
}

void MPServer::OnAccept(NetTcpLink* link) {
  if (mSession.GetSessionKind() != kHostLobbyKind) {
    Refuse(link, "ID_MULTIPLAYER_GAMEBUSY");
    return;
  }
  // The host counts as a player: with a maximum of 4, the host and three clients refuse the next
  // link.
  if (mSession.CountPlayers() >= mSession.GetMaxPlayers()) {
    Refuse(link, "ID_MULTIPLAYER_GAMEFULL");
    return;
  }
  int free = -1;
  // The loop ends at the first empty slot: with 0 and 2 taken it picks 1, which is player 2.
  for (int slot = 0; slot < kMPClientSlots && free < 0; ++slot)
    if (mSlots[static_cast<size_t>(slot)] == nullptr) free = slot;
  if (free < 0) {
    // A maximum above four players admits more than the slots hold.
    Refuse(link, "ID_MULTIPLAYER_GAMEFULL");
    return;
  }
  auto record = std::make_unique<MPClientSlot>(link, this, free);
  record->mAcceptTime = mSession.GetTime();
  link->SetFrameCap(kMPClientFrameCap);
  // The link keeps a plain pointer to the record. Moving the unique_ptr into mSlots below does not
  // move the record, so the pointer stays valid.
  link->SetListener(record.get(), 0);
  mSlots[static_cast<size_t>(free)] = std::move(record);
  ++mOccupied;
  // Told last, so the session already finds the slot filled and counted and can send to it from
  // this call.
  mSession.OnPlayerConnected(free);
}

void MPServer::OnLinkClosed(NetTcpLink* link) {
  // Links are pooled: the next server's link starts with the transport's own cap.
  link->SetFrameCap(NetTcpConnection::kDefaultFrameCap);
  for (int slot = 0; slot < kMPClientSlots; ++slot) {
    std::unique_ptr<MPClientSlot>& record = mSlots[static_cast<size_t>(slot)];
    if (record == nullptr || record->GetLink() != link) continue;
    // Freed before the session is told, so during OnPlayerLeft the slot reads as empty and a send
    // to it returns false.
    record.reset();
    --mOccupied;
    mSession.OnPlayerLeft(slot);
    return;
  }
}

const MPClientSlot* MPServer::GetSlot(int slot) const {
  if (slot < 0 || slot >= kMPClientSlots) return nullptr;
  return mSlots[static_cast<size_t>(slot)].get();
}

bool MPServer::SendToSlot(int slot, BLNetArchive& message) {
  const MPClientSlot* record = GetSlot(slot);
  if (record == nullptr) return false;
  // Compression changes the caller's message, so sending the same archive to a second slot skips
  // this work.
  if (mSession.IsCompressionOn() && !message.IsCompressed() && !message.Compress()) return false;
  return record->GetLink()->Send(&message.GetStream());
}

void MPServer::CloseSlot(int slot) {
  if (const MPClientSlot* record = GetSlot(slot)) record->GetLink()->Close();
}

void MPServer::DropSlot(int slot, const char* reason) {
  if (slot < 0 || slot >= kMPClientSlots) return;
  MPClientSlot* record = mSlots[static_cast<size_t>(slot)].get();
  // A slot already being dropped is left alone, so its client gets one reason at most.
  if (record == nullptr || record->mDropping) return;
  BLNetArchive message;
  WriteReason(message, reason);
  // The reason has to go out before the close. Its result is not needed, as the slot is closed
  // either way.
  SendToSlot(slot, message);
  record->mDropping = true;
  CloseSlot(slot);
}

bool MPServer::GetPeerAddress(int slot, BLString& address, int& port) const {
  const MPClientSlot* record = GetSlot(slot);
  NetTcpAddressInfo info;
  if (record == nullptr || !record->GetLink()->GetAddress(info)) return false;
  address = info.remoteAddress;
  port = info.remotePort;
  return true;
}

int32_t MPServer::GetSendBudget() const {
  std::vector<LinkLoad> links;
  for (const auto& record : mSlots)
    if (record != nullptr) links.push_back(LinkLoad{record->GetLink()->GetRate(), record->GetLink()->GetPendingBytes()});
  return ComputeSendBudget(mSession.GetBandwidthMethod(), links);
}

int32_t MPServer::ComputeSendBudget(int method, const std::vector<LinkLoad>& links) {
  if (method == 0) {
    if (links.empty()) return 0;
    // Starts at the largest value so that the first link always replaces it: rates 900 and 400
    // give 400. The result is capped because a rate above the int32_t maximum would not fit the
    // return type.
    uint32_t smallest = std::numeric_limits<uint32_t>::max();
    for (const LinkLoad& link : links) smallest = std::min(smallest, link.rate);
    return static_cast<int32_t>(std::min<uint32_t>(smallest, std::numeric_limits<int32_t>::max()));
  }
  if (method == 1) {
    // Bits throughout: the allowance less what waits on the links, in bytes, times eight.
    int64_t pending = 0;
    for (const LinkLoad& link : links) pending += link.pendingBytes;
    // With 3000 and 6000 bytes waiting, (8000 - 9000) * 8 gives -8000. The most it can give is
    // 64000, with nothing waiting, so only the lower end needs a clamp.
    const int64_t bits = (kMPPendingBytesAllowance - pending) * 8;
    return static_cast<int32_t>(std::max<int64_t>(bits, std::numeric_limits<int32_t>::min()));
  }
  return kMPFixedSendBudget;
}

// ---------------------------------------------------------------------------------------------
// The client's connection

MPClient::MPClient(const BLString& hostAddress, uint16_t port, MPSessionLink& session)
    : mClient(NetTcpClient::Create()), mSession(session) {
  const bool probe = session.GetBandwidthMethod() == 0;
  // Set before connecting so that the cap already holds for the host's first frame.
  mClient->SetFrameCap(kMPHostFrameCap);
  // A failure is only noted here, since the session is still constructing this client and should
  // hear of it from Update.
  mStartFailed = !mClient->Connect(hostAddress.GetText(), port, this, probe, 0);
}

MPClient::~MPClient() {
  // Detached first so that closing does not call back into an object being destroyed.
  mClient->DetachListener();
  mClient->Close();
  mClient.reset();
}

void MPClient::Update() {
  if (mStartFailed) {
    // Cleared before the report, so the failure is told once and later updates poll as usual.
    mStartFailed = false;
    OnConnected(false);
    return;
  }
  mClient->Poll(0.0f);
}

bool MPClient::Send(const BLNetArchive& message) {
  if (!mConnected) return false;
  return mClient->Send(&message.GetStream());
}

bool MPClient::GetServerAddress(BLString& address, int& port) const {
  NetTcpAddressInfo info;
  if (!mClient->GetAddress(info)) return false;
  address = info.remoteAddress;
  port = info.remotePort;
  return true;
}

void MPClient::OnConnected(bool success) {
  // Set before the session is told, so it can send its first message from within that call.
  mConnected = success;
  mSession.OnConnectedToHost(success);
}

void MPClient::Leave() {
  if (mLeft) return;
  mLeft = true;
  mClient->DetachListener();
  // The session may delete this client from here on.
  mSession.OnConnectionTerminated();
}

void MPClient::OnReceive(NetBitStream& message, uint32_t /*sequence*/) {
  if (mLeft) return;
  auto archive = std::make_unique<BLNetArchive>(message);
  if (mSession.IsCompressionOn() && !archive->Decompress()) {
    // The client may have been deleted by this call, so return without touching a member.
    Leave();
    return;
  }
  if (!mSession.OnHostMessage(std::move(archive))) Leave();
}

void MPClient::OnDisconnected() {
  // Cleared even when the session is already leaving, so that Send fails from now on.
  mConnected = false;
  if (mLeft || mSession.IsLeaving()) return;
  Leave();
}
