// The network layer's start and end for the process, the choice of the network device whose
// address the machine presents, and the layer's console variables.
#pragma once

#include <cstdint>
#include <vector>

class BLCVar;
class NetAddress;

// The layer's variables. The device and host variables are read-only at the console; the
// program sets them at start-up.
extern BLCVar net_protocolversion;
extern BLCVar net_generictimeout;
extern BLCVar net_relaxedtimeout;
extern BLCVar net_localip;
extern BLCVar net_localhostname;
extern BLCVar net_devicenetmask;
extern BLCVar net_devicebcastaddr;
extern BLCVar net_devicebcastsupp;
extern BLCVar net_devicemcastsupp;
extern BLCVar net_deviceppp;
// The address every listening and query socket binds ("" = any address), so that processes on
// one machine, parallel tests among them, can each keep to an address of their own.
extern BLCVar net_bindip;

// Stores the host name in net_localhostname, makes the device manager and chooses a device;
// false when none qualifies (the game then runs without network). The shell announces the start
// ("Init Network...").
bool NetStartup();
// After NetStartup: deletes the device manager.
void NetShutdown();
bool NetIsStarted();

// The address of net_bindip (0.0.0.0 when empty) with `port`.
NetAddress NetBindAddress(uint16_t port);

namespace Net {

// One IPv4 network interface. Addresses are in network byte order.
struct Interface {
  static constexpr uint32_t kUp = 0x1;
  static constexpr uint32_t kLoopback = 0x2;
  static constexpr uint32_t kPointToPoint = 0x4;
  static constexpr uint32_t kBroadcast = 0x8;
  static constexpr uint32_t kMulticast = 0x10;
  uint32_t flags = 0;
  uint32_t address = 0;
  uint32_t netmask = 0;
  uint32_t broadcast = 0;
};

// Fills `out` with the machine's interfaces; false when they cannot be listed.
using InterfaceSource = bool (*)(std::vector<Interface>& out);

// The first interface that is up, point-to-point and not loopback; else the first that is up and
// not loopback; else the first that is up and loopback. Null when none is.
const Interface* ChooseInterface(const std::vector<Interface>& interfaces);

class DeviceManager {
 public:
  static DeviceManager* Create();
  static DeviceManager* Get();
  static void Destroy();
  // The source of the interface list (the system's, from getifaddrs, by default; null puts it
  // back). Tests install a fake list.
  static void SetInterfaceSource(InterfaceSource source);

  // Chooses a device and stores its address, mask, broadcast address and flags in the net_device*
  // variables and net_localip; false (with a console line) when none qualifies.
  bool Initialize();
  bool IsInitialized() const { return mInitialized; }
  void Reset() { mInitialized = false; }

 private:
  bool mInitialized = false;
};

}  // namespace Net
