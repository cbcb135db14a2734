#include "net/http_request.h"

#include <cstring>
#include <string>

#include "baselib/console.h"
#include "net/net_address.h"
#include "net/net_socket.h"
#include "net/net_startup.h"

namespace {

constexpr int kHeadCapacity = 2048;

GDurOzoLayer* gLayer = nullptr;

// Blanks and control characters cannot stand in a request line.
bool IsSafeUrl(const char* url) {
  for (const char* c = url; *c != '\0'; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

// The number between the first and the second space of a status line; -1 when there is none.
int StatusCode(const std::string& text) {
  const size_t first = text.find(' ');
  if (first == std::string::npos) return -1;
  const size_t second = text.find_first_of(" \r\n", first + 1);
  const std::string number = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (number.empty() || number.size() > 3) return -1;
  int value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Prints `line` with the host in place of its one "%s".
void PrintWithHost(const char* line, const BLString& host) {
  std::string text = line;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, host.GetText());
  BLConsolePrintf("%s", text.c_str());
}

}  // namespace

GDurOzoLayer* GDurOzoLayer::Create() {
  if (gLayer == nullptr) gLayer = new GDurOzoLayer();
  return gLayer;
}

GDurOzoLayer* GDurOzoLayer::Get() { return gLayer; }

void GDurOzoLayer::Destroy() {
  delete gLayer;
  gLayer = nullptr;
}

GDurOzoLayer::GDurOzoLayer()
    : mSocket(std::make_unique<NetSocket>()),
      mHead(std::make_unique<NetMessageBuffer>(kHeadCapacity)),
      mBody(std::make_unique<NetMessageBuffer>(kBodyCapacity)) {}

GDurOzoLayer::~GDurOzoLayer() = default;

void GDurOzoLayer::SetClock(const NetClock* clock) { mClock = clock; }

double GDurOzoLayer::Now() const { return (mClock != nullptr ? mClock : &NetSteadyClock())->Seconds(); }

bool GDurOzoLayer::MakeRequest(const char* url) {
  if (mInProgress) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): a request to '%s' is in progress", mHost.GetText());
    return false;
  }
  mAnswer = BLString();
  mValid = false;
  mAccepted = false;
  mDone = false;
  if (url == nullptr || !IsSafeUrl(url)) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): refused a URL holding blanks or control characters");
    return false;
  }
  std::string rest = url;
  if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
  const std::string host = rest.substr(0, rest.find('/'));
  if (host.empty()) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): no host in '%s'", url);
    return false;
  }
  mUrl = rest.c_str();
  mHost = host.c_str();
  BLConsolePrintf("GDurOzoLayer::MakeRequest(): connecting to '%s'", mHost.GetText());
  const std::string hostAndPort = host.find(':') == std::string::npos ? host + ":80" : host;
  NetAddress address;
  if (!address.Set(hostAndPort.c_str())) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): connection refused by '%s'", mHost.GetText());
    Reset();
    return false;
  }
  mAddress = address.GetAddress();
  mPort = address.GetPort();
  if (!Connect("?GDurOzoLayer::MakeRequest(): connection refused by '%s'")) {
    Reset();
    return false;
  }
  mInProgress = true;
  mStep = Step::kConnectHead;
  mStepStart = Now();
  return true;
}

bool GDurOzoLayer::Connect(const char* failure) {
  mSocket->Close();
  if (!mSocket->Create(NetSocket::kTcp)) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): failed to create socket");
    return false;
  }
  if (!mSocket->SetBlocking(false)) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): failed to set socket blocking flag");
    mSocket->Close();
    return false;
  }
  if (!mSocket->Bind(NetBindAddress(0))) {
    BLConsolePrintf("?GDurOzoLayer::MakeRequest(): failed to bind socket");
    mSocket->Close();
    return false;
  }
  NetAddress address(mAddress);
  address.SetPort(mPort);
  if (!mSocket->Connect(address, false, 0)) {
    PrintWithHost(failure, mHost);
    mSocket->Close();
    return false;
  }
  return true;
}

// "METHOD http://URL HTTP/1.0", the Host line and the blank line, all in one send: a fresh
// connection takes a few hundred bytes at once.
bool GDurOzoLayer::SendRequest(const char* method) {
  const BLString request = BLString::FromFormat("%s http://%s HTTP/1.0\r\nHost: %s\r\n\r\n", method, mUrl.GetText(),
                                                mHost.GetText());
  int sent = 0;
  return mSocket->Send(request.GetText(), request.GetLength(), sent) && sent == request.GetLength();
}

void GDurOzoLayer::Update() {
  if (!mInProgress) return;
  const int events = mSocket->Poll(0);
  switch (mStep) {
    case Step::kConnectHead:
    case Step::kConnectGet: {
      const bool head = mStep == Step::kConnectHead;
      if ((events & NetSocket::kError) != 0) {
        Abort(head ? "?GDurOzoLayer::MakeRequest(): connection refused by '%s'"
                   : "?GDurOzoLayer::MakeRequest(): failed to reconnect to '%s'");
        return;
      }
      if ((events & NetSocket::kWritable) != 0) {
        if (!SendRequest(head ? "HEAD" : "GET")) {
          Abort(head ? "?GDurOzoLayer::MakeRequest(): failed to send head request to '%s'"
                     : "?GDurOzoLayer::MakeRequest(): failed to send get request to '%s'");
          return;
        }
        mStep = head ? Step::kAwaitHead : Step::kAwaitBody;
        mStepStart = Now();
        mHead->Clear();
        mBody->Clear();
        return;
      }
      break;
    }
    case Step::kAwaitHead:
    case Step::kAwaitBody: {
      // What has arrived is read before an error is looked at: a service may answer and reset.
      const bool head = mStep == Step::kAwaitHead;
      if ((events & NetSocket::kReadable) != 0) {
        if (head)
          AdvanceHead();
        else
          AdvanceBody();
        return;
      }
      if ((events & NetSocket::kError) != 0) {
        Abort(head ? "?GDurOzoLayer::MakeRequest(): head request ignored by '%s'"
                   : "?GDurOzoLayer::Update(): transfer error (poll) from '%s'");
        return;
      }
      break;
    }
    case Step::kIdle:
      return;
  }
  if (Now() - mStepStart > kStepSeconds) Abort("?GDurOzoLayer::Update(): no answer from '%s' within 5 seconds");
}

// The status line of the HEAD answer, collected until its line end or the end of the answer.
void GDurOzoLayer::AdvanceHead() {
  uint8_t* const storage = mHead->GetStorage() + mHead->GetLength();
  const int room = mHead->GetCapacity() - mHead->GetLength();
  const int received = mSocket->Receive(storage, room);
  if (received < 0 || (received == 0 && mHead->GetLength() == 0)) {
    Abort("?GDurOzoLayer::MakeRequest(): head request ignored by '%s'");
    return;
  }
  mHead->SetLength(mHead->GetLength() + received);
  const std::string text(reinterpret_cast<const char*>(mHead->GetData()), static_cast<size_t>(mHead->GetLength()));
  const bool complete = received == 0 || text.find('\n') != std::string::npos || mHead->GetLength() == mHead->GetCapacity();
  if (!complete) return;
  if (StatusCode(text) != 200) {
    Abort("?GDurOzoLayer::MakeRequest(): file not found on '%s'");
    return;
  }
  if (!Connect("?GDurOzoLayer::MakeRequest(): failed to reconnect to '%s'")) {
    Abort(nullptr);
    return;
  }
  mStep = Step::kConnectGet;
  mStepStart = Now();
}

void GDurOzoLayer::AdvanceBody() {
  uint8_t chunk[kBodyCapacity];
  const int received = mSocket->Receive(chunk, kBodyCapacity);
  if (received < 0) {
    Abort("?GDurOzoLayer::Update(): transfer error (receive) from '%s'");
    return;
  }
  if (received == 0) {
    Finish();
    return;
  }
  if (mBody->GetLength() + received >= kBodyCapacity) {
    Abort("?GDurOzoLayer::Update(): transfer error (data) from '%s'");
    return;
  }
  mBody->WriteData(chunk, received);
}

void GDurOzoLayer::Abort(const char* format) {
  if (format != nullptr) PrintWithHost(format, mHost);
  Reset();
  mDone = true;
}

void GDurOzoLayer::Cancel() {
  if (mInProgress) Abort(nullptr);
}

void GDurOzoLayer::Reset() {
  mSocket->Close();
  mInProgress = false;
  mValid = false;
  mAccepted = false;
  mStep = Step::kIdle;
  mAnswer = BLString();
  mUrl = BLString();
  mHost = BLString();
}

// The body ends at the end of the data or a NUL. A reply that starts with a status line must say
// 200, and its body follows the blank line after the headers.
void GDurOzoLayer::Finish() {
  std::string body(reinterpret_cast<const char*>(mBody->GetData()), static_cast<size_t>(mBody->GetLength()));
  body = body.c_str();
  const char* failure = nullptr;
  if (body.rfind("HTTP/", 0) == 0) {
    size_t end = body.find("\r\n\r\n");
    size_t skip = 4;
    if (end == std::string::npos) {
      end = body.find("\n\n");
      skip = 2;
    }
    if (StatusCode(body) != 200)
      failure = "?GDurOzoLayer::MakeRequest(): file not found on '%s'";
    else
      body = end == std::string::npos ? std::string() : body.substr(end + skip);
  }
  const size_t colon = body.find(':');
  const std::string code = body.substr(0, colon);
  if (failure == nullptr && body.empty())
    failure = "?GDurOzoLayer::MakeRequest(): transfer error (data) from '%s'";
  else if (failure == nullptr && colon == std::string::npos)
    failure = "?GDurOzoLayer::MakeRequest(): transfer error (illegal return data) from '%s'";
  else if (failure == nullptr && code != "ACK" && code != "NACK")
    failure = "?GDurOzoLayer::MakeRequest(): transfer error (illegal return code) from '%s'";
  if (failure != nullptr) {
    Abort(failure);
    return;
  }
  Reset();
  mDone = true;
  mValid = true;
  mAccepted = code == "ACK";
  mAnswer = body.substr(colon + 1).c_str();
}
