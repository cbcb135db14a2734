/*
 * Turns text into IPv4 addresses and back, holding octets and port in network byte order. Parsing
 * clears the address, checks the port, tries four dotted numbers and, when that fails, asks the
 * installed resolver. The built-in resolver runs the blocking system call on a detached thread and
 * waits on a condition variable, so a slow name server costs the caller the deadline at most.
 * Caller and worker share their state through a shared_ptr, and the last one to let go frees it.
 */
#include "net/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {

// The longest the main thread waits for the system's answer to one look-up.
constexpr std::chrono::seconds kLookupDeadline{2};

// A look-up runs on a worker of its own; the caller waits for it up to the deadline. A worker
// that outlives the wait finishes alone and drops its answer: the state it writes to is shared.
struct Lookup {
  std::mutex lock;
  std::condition_variable done;
  // Set after a failed look-up too, so the caller wakes at once instead of at the deadline;
  // `found` alone tells success.
  bool finished = false;
  bool found = false;
  uint32_t address = 0;
  std::string name;
};

template <class Work>
bool RunWithDeadline(const std::shared_ptr<Lookup>& lookup, Work work) {
  try {
    std::thread([lookup, work] {
      work(*lookup);
      // Taken after `work` returns, because `work` locks the same non-recursive mutex to store its
      // answer; holding it around the call would deadlock.
      std::lock_guard<std::mutex> guard(lookup->lock);
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to run it on
  }
  std::unique_lock<std::mutex> guard(lookup->lock);
  // The predicate covers spurious wake-ups and a worker that finishes before the wait begins,
  // whose notification nobody hears. `found` is read with the lock still held.
  return lookup->done.wait_for(guard, kLookupDeadline, [&] { return lookup->finished; }) && lookup->found;
}

class SystemResolver final : public NetResolver {
 public:
  bool Resolve(const char* host, uint32_t& address) override {
    auto lookup = std::make_shared<Lookup>();
    // The worker may outlive `host`, so it gets its own copy. `host` must not be null.
    const std::string name = host;
    if (!RunWithDeadline(lookup, [name](Lookup& out) {
          addrinfo hints{};
          // Restricts the answer to IPv4, which the cast to sockaddr_in below depends on.
          hints.ai_family = AF_INET;
          addrinfo* result = nullptr;
          if (getaddrinfo(name.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) return;
          uint32_t first = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr;
          freeaddrinfo(result);
          std::lock_guard<std::mutex> guard(out.lock);
          out.address = first;
          out.found = true;
        }))
      return false;
    // Read without the lock: `finished` was seen set, and the worker writes no answer after that.
    address = lookup->address;
    return true;
  }

  bool ReverseLookup(uint32_t address, BLString& name) override {
    auto lookup = std::make_shared<Lookup>();
    if (!RunWithDeadline(lookup, [address](Lookup& out) {
          sockaddr_in socketAddress{};
          socketAddress.sin_family = AF_INET;
          socketAddress.sin_addr.s_addr = address;
          char host[1025] = {};
          // NI_NAMEREQD makes an address without a name fail; otherwise the call would succeed
          // with the numeric text.
          if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                          sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
            return;
          std::lock_guard<std::mutex> guard(out.lock);
          out.name = host;
          out.found = true;
        }))
      return false;
    name = lookup->name.c_str();
    return true;
  }
};

SystemResolver gSystemResolver;
NetResolver* gResolver = &gSystemResolver;

// A decimal number of at most `limit` from [begin, end); false for anything else (no sign, no
// blanks, at least one digit).
bool ParseDecimal(const char* begin, const char* end, uint32_t limit, uint32_t& value) {
  if (begin == end) return false;
  value = 0;
  for (const char* c = begin; c != end; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(*c - '0');
    // Checked after each digit, so the product cannot wrap: with limit 65535, "65536" goes 6, 65,
    // 655, 6553, 65536 and fails at the last digit. Leading zeros pass, so "007" is 7.
    if (value > limit) return false;
  }
  return true;
}

// Four numbers 0..255 separated by dots, into an address in network byte order.
bool ParseDotted(const std::string& host, uint32_t& address) {
  uint8_t octets[4];
  const char* c = host.c_str();
  const char* end = c + host.size();
  for (int i = 0; i < 4; ++i) {
    // The last number runs to the end of the text, so in "1.2.3.4.5" it is "4.5" and fails on the
    // dot; "1.2.3" fails for want of a third dot.
    const char* stop = i < 3 ? static_cast<const char*>(std::memchr(c, '.', static_cast<size_t>(end - c))) : end;
    if (stop == nullptr) return false;
    uint32_t value = 0;
    if (!ParseDecimal(c, stop, 255, value)) return false;
    octets[i] = static_cast<uint8_t>(value);
    c = stop + (i < 3 ? 1 : 0);
  }
  std::memcpy(&address, octets, 4);
  return true;
}

}  // namespace

void NetSetResolver(NetResolver* resolver) { gResolver = resolver != nullptr ? resolver : &gSystemResolver; }

NetResolver& NetGetResolver() { return *gResolver; }

NetAddress::NetAddress(const char* text) { Set(text); }

NetAddress::NetAddress(const sockaddr_in& address) {
  SetOctets(address.sin_addr.s_addr);
  mPortNetOrder = address.sin_port;
  mValid = true;
}

NetAddress::NetAddress(uint32_t address) {
  SetOctets(address);
  mValid = true;
}

NetAddress::NetAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port) {
  const uint8_t octets[4] = {a, b, c, d};
  uint32_t address = 0;
  std::memcpy(&address, octets, 4);
  SetOctets(address);
  SetPort(port);
  mValid = true;
}

bool NetAddress::Set(const char* text) {
  Invalidate();
  const std::string whole = text != nullptr ? text : "";
  const size_t colon = whole.find(':');
  std::string host = whole.substr(0, colon);
  uint32_t port = 0;
  if (colon != std::string::npos) {
    const char* begin = whole.c_str() + colon + 1;
    // Judged before the host, so a bad port never costs a look-up. "host:" fails too, having no
    // digit.
    if (!ParseDecimal(begin, whole.c_str() + whole.size(), 65535, port)) return false;
  }
  uint32_t address = 0;
  if (!ParseDotted(host, address) && (host.empty() || !NetGetResolver().Resolve(host.c_str(), address)))
    return false;
  SetOctets(address);
  SetPort(static_cast<uint16_t>(port));
  mValid = true;
  return true;
}

uint16_t NetAddress::GetPort() const { return ntohs(mPortNetOrder); }

void NetAddress::SetPort(uint16_t port) { mPortNetOrder = htons(port); }

uint32_t NetAddress::GetAddress() const {
  uint32_t address = 0;
  std::memcpy(&address, mOctets, 4);
  return address;
}

void NetAddress::ToSockAddr(sockaddr_in& out) const {
  out = sockaddr_in{};
  out.sin_family = AF_INET;
  out.sin_port = mPortNetOrder;
  out.sin_addr.s_addr = GetAddress();
}

bool NetAddress::IsAny() const { return GetAddress() == 0; }

bool NetAddress::operator==(const NetAddress& other) const { return GetAddress() == other.GetAddress(); }

BLString NetAddress::ToString() const {
  return BLString::FromFormat("%i.%i.%i.%i:%i", mOctets[0], mOctets[1], mOctets[2], mOctets[3], GetPort());
}

BLString NetAddress::ToStringNoPort() const {
  return BLString::FromFormat("%i.%i.%i.%i", mOctets[0], mOctets[1], mOctets[2], mOctets[3]);
}

bool NetAddress::ResolveName(BLString& text) const {
  if (NetGetResolver().ReverseLookup(GetAddress(), text)) return true;
  text = ToStringNoPort();
  return false;
}

void NetAddress::SetOctets(uint32_t address) {
  std::memcpy(mOctets, &address, 4);
  const uint8_t a = mOctets[0];
  mClass = a < 128 ? 1 : a < 192 ? 2 : a < 224 ? 3 : a < 240 ? 4 : 0;
}

void NetAddress::Invalidate() {
  SetOctets(0);
  mPortNetOrder = 0;
  mValid = false;
}

uint16_t NetLocalPort(int socket) {
  sockaddr_in address{};
  socklen_t size = sizeof(address);
  if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return NetAddress(address).GetPort();
}
