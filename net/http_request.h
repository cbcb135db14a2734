// The HTTP request layer: one short answer fetched from a web service over plain TCP, without
// ever making the caller wait. A request checks with HEAD that the resource exists, then fetches
// it with GET on a second connection; the body is a code ("ACK" or "NACK"), a colon and the
// answer. Every step (connecting, the HEAD answer, the second connection, the body) must finish
// within five seconds of the clock, looked at on every Update.
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "net/net_clock.h"

class NetMessageBuffer;
class NetSocket;

class GDurOzoLayer {
 public:
  // How long one step may take.
  static constexpr double kStepSeconds = 5.0;
  // The body must stay below this many bytes.
  static constexpr int kBodyCapacity = 1024;

  // The one instance, made and destroyed by the shell (null outside that span).
  static GDurOzoLayer* Create();
  static GDurOzoLayer* Get();
  static void Destroy();

  GDurOzoLayer();
  ~GDurOzoLayer();
  GDurOzoLayer(const GDurOzoLayer&) = delete;
  GDurOzoLayer& operator=(const GDurOzoLayer&) = delete;

  // The clock of the deadlines (the steady clock by default; null puts it back). It must outlive
  // its installation.
  void SetClock(const NetClock* clock);

  // Starts a request for "host[:port]/path[?query]" (or "//host..."; port 80 when none is given):
  // only the connection is begun, nothing waits. False, with a console line, when the URL holds
  // blanks or control characters, has no host, does not resolve, or the connection cannot be
  // begun, and while another request is in progress; then the done flag stays clear.
  bool MakeRequest(const char* url);
  // Advances the request in progress by what has arrived, and ends it when its step has run out
  // of time. Does nothing when no request is in progress.
  void Update();
  // Gives up the request in progress (a caller that waited long enough): the connection closes
  // and the request ends done and not valid. Nothing happens while none is in progress.
  void Cancel();

  bool IsInProgress() const { return mInProgress; }
  // The last request has ended, well or badly.
  bool IsDone() const { return mDone; }
  // The last answer was well formed (code "ACK" or "NACK", a colon, the data).
  bool IsValid() const { return mValid; }
  // The last answer was well formed with the code "ACK".
  bool IsAccepted() const { return mAccepted; }
  // The data after the code and its colon.
  const BLString& GetAnswer() const { return mAnswer; }

 private:
  enum class Step { kIdle, kConnectHead, kAwaitHead, kConnectGet, kAwaitBody };

  double Now() const;
  // A new non-blocking TCP socket bound to the local address, with the connection to mAddress
  // begun; false with `failure` printed.
  bool Connect(const char* failure);
  bool SendRequest(const char* method);
  void AdvanceHead();
  void AdvanceBody();
  // Ends the request done and not valid, printing `format` with the host when it is not null.
  void Abort(const char* format);
  // Ends the request with the received body read.
  void Finish();
  void Reset();

  std::unique_ptr<NetSocket> mSocket;
  std::unique_ptr<NetMessageBuffer> mHead;
  std::unique_ptr<NetMessageBuffer> mBody;
  BLString mUrl;
  BLString mHost;
  BLString mAnswer;
  bool mValid = false;
  bool mAccepted = false;
  bool mDone = false;
  bool mInProgress = false;
  Step mStep = Step::kIdle;
  double mStepStart = 0.0;
  uint32_t mAddress = 0;
  uint16_t mPort = 0;
  const NetClock* mClock = nullptr;
};
