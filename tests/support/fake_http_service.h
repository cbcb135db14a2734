// A fake HTTP service for the tests of what talks to web services: a listening socket on the
// test's own loopback address (net_bindip) that serves a script of connections, one after
// another, and records each request. Its thread ends when the script is done, when the service
// is stopped (its destruction), or after a patience long enough for a loaded machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/net_address.h"

namespace testsupport {

// How one connection of the fake service goes.
struct FakeHttpReply {
  std::string text;     // sent after the request has arrived
  bool silent = false;  // reads the request and sends nothing until the service stops
};

// A listening socket on the test's address that serves its script, one connection after another,
// and records each request. Its thread ends when the script is done, when the service is stopped,
// or after a patience long enough for a loaded machine.
class FakeHttpService {
 public:
  explicit FakeHttpService(std::vector<FakeHttpReply> script) : mScript(std::move(script)) {
    mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = NetBindAddress(0).GetAddress();
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(mListener, 8) != 0 || getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Serve(); });
  }
  ~FakeHttpService() {
    mStop = true;
    if (mThread.joinable()) mThread.join();
    if (mListener >= 0) close(mListener);
  }
  bool IsValid() const { return mPort != 0; }
  // "a.b.c.d:port" of the service.
  std::string Host() const { return std::string(NetBindAddress(0).ToStringNoPort().GetText()) + ":" + std::to_string(mPort); }
  uint16_t Port() const { return mPort; }
  // Holds connections in the backlog until Release.
  void Hold() { mHeld = true; }
  void Release() { mHeld = false; }
  std::vector<std::string> Requests() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }
  int Accepted() const { return mAccepted; }

 private:
  // Waits for `events` on `socket` in short slices until the service stops; false then.
  bool WaitFor(int socket, short events) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!mStop && std::chrono::steady_clock::now() < end) {
      pollfd entry{socket, events, 0};
      if (poll(&entry, 1, 10) > 0) return true;
    }
    return false;
  }
  void Serve() {
    for (const FakeHttpReply& reply : mScript) {
      while (mHeld && !mStop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!WaitFor(mListener, POLLIN)) return;
      const int connection = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      ++mAccepted;
      std::string request;
      while (request.find("\r\n\r\n") == std::string::npos && WaitFor(connection, POLLIN)) {
        char chunk[512];
        const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) break;
        request.append(chunk, static_cast<size_t>(got));
      }
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(request);
      }
      if (reply.silent) {
        while (!mStop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else if (!reply.text.empty()) {
        send(connection, reply.text.data(), reply.text.size(), MSG_NOSIGNAL);
      }
      close(connection);
    }
  }

  std::vector<FakeHttpReply> mScript;
  int mListener = -1;
  uint16_t mPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mHeld{false};
  std::atomic<int> mAccepted{0};
  std::mutex mMutex;
  std::vector<std::string> mRequests;
};

}  // namespace testsupport
