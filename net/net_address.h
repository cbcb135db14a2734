// IPv4 addresses with a port, and the one resolver through which every host name is looked up.
//
// The text "host[:port]" names an address: four decimal numbers 0..255 separated by dots are
// taken as they are, anything else is looked up by name through the installed resolver (the
// system's by default, which waits at most two seconds; tests install a fake). A port that is not
// a decimal number from 0 to 65535 makes the address invalid.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

struct sockaddr_in;

// Looks host names up. Addresses are in network byte order.
class NetResolver {
 public:
  virtual ~NetResolver() = default;
  // The first IPv4 address of `host`; false when it has none.
  virtual bool Resolve(const char* host, uint32_t& address) = 0;
  // The name registered for `address`; false when there is none.
  virtual bool ReverseLookup(uint32_t address, BLString& name) = 0;
};

// Installs the resolver every look-up goes through; null puts the system's back. The resolver
// must outlive its installation.
void NetSetResolver(NetResolver* resolver);
NetResolver& NetGetResolver();

class NetAddress {
 public:
  // 0.0.0.0:0, not valid.
  NetAddress() = default;
  // Parses "host[:port]" (see Set).
  explicit NetAddress(const char* text);
  explicit NetAddress(const sockaddr_in& address);
  // An IPv4 address in network byte order, port 0.
  explicit NetAddress(uint32_t address);
  NetAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint16_t port);

  // Parses "host[:port]"; false (and 0.0.0.0:0, not valid) when the port is not a decimal number
  // from 0 to 65535 or the host does not resolve.
  bool Set(const char* text);

  uint8_t GetOctet(int index) const { return mOctets[index & 3]; }
  // The port in host byte order.
  uint16_t GetPort() const;
  void SetPort(uint16_t port);
  bool IsValid() const { return mValid; }
  // 1 for a first octet 0..127, 2 for 128..191, 3 for 192..223, 4 for 224..239, 0 above.
  int GetClass() const { return mClass; }
  // The address in network byte order.
  uint32_t GetAddress() const;
  void ToSockAddr(sockaddr_in& out) const;
  // 0.0.0.0, whatever the port.
  bool IsAny() const;
  // Equal octets (the ports are not compared).
  bool operator==(const NetAddress& other) const;

  // "a.b.c.d:port" and "a.b.c.d".
  BLString ToString() const;
  BLString ToStringNoPort() const;
  // The name registered for the address; without one `text` becomes "a.b.c.d" and the result
  // is false.
  bool ResolveName(BLString& text) const;

 private:
  void SetOctets(uint32_t address);
  void Invalidate();

  uint8_t mOctets[4] = {0, 0, 0, 0};
  uint16_t mPortNetOrder = 0;
  bool mValid = false;
  int mClass = 1;
};

// The local port a socket descriptor is bound to; 0 for a closed (negative) or unbound socket.
uint16_t NetLocalPort(int socket);
