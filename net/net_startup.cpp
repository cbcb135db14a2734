/*
 * Starts and stops the network layer, records which IPv4 device the machine presents, and builds
 * the address that sockets bind. NetStartup stores the host name and has the DeviceManager ask the
 * current interface source for a list; ChooseInterface picks one entry, whose details go into the
 * net_ variables. The started flag, the manager and the source are file-level state without locks,
 * and the source outlives the manager. NetBindAddress depends only on net_bindip, so it works
 * whether or not a device was found.
 */
#include "net/net_startup.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "net/net_address.h"

BLCVar net_protocolversion("net_protocolversion", 2, BLCVF_READONLY);
BLCVar net_generictimeout("net_generictimeout", 20);
BLCVar net_relaxedtimeout("net_relaxedtimeout", 90);
BLCVar net_localip("net_localip", "127.0.0.1", BLCVF_READONLY);
BLCVar net_localhostname("net_localhostname", "localhost", BLCVF_READONLY);
BLCVar net_devicenetmask("net_devicenetmask", "255.255.255.0", BLCVF_READONLY);
BLCVar net_devicebcastaddr("net_devicebcastaddr", "255.255.255.255", BLCVF_READONLY);
BLCVar net_devicebcastsupp("net_devicebcastsupp", true, BLCVF_READONLY);
BLCVar net_devicemcastsupp("net_devicemcastsupp", true, BLCVF_READONLY);
BLCVar net_deviceppp("net_deviceppp", false, BLCVF_READONLY);
BLCVar net_bindip("net_bindip", "");

namespace {

// The most interfaces the device choice looks at.
constexpr size_t kMaxInterfaces = 32;

bool gStarted = false;

bool ListSystemInterfaces(std::vector<Net::Interface>& out) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  // The limit counts stored entries, so the skipped non-IPv4 ones use up none of the 32.
  for (const ifaddrs* entry = list; entry != nullptr && out.size() < kMaxInterfaces; entry = entry->ifa_next) {
    // ifa_addr may be null for an interface without an address, so it is tested before the family
    // is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    // A missing or non-IPv4 address becomes 0. s_addr is already in network byte order and is
    // stored unconverted.
    const auto addressOf = [](const sockaddr* address) {
      return address != nullptr && address->sa_family == AF_INET
                 ? reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr
                 : 0u;
    };
    Net::Interface device;
    const unsigned flags = entry->ifa_flags;
    device.flags = ((flags & IFF_UP) != 0 ? Net::Interface::kUp : 0) |
                   ((flags & IFF_LOOPBACK) != 0 ? Net::Interface::kLoopback : 0) |
                   ((flags & IFF_POINTOPOINT) != 0 ? Net::Interface::kPointToPoint : 0) |
                   ((flags & IFF_BROADCAST) != 0 ? Net::Interface::kBroadcast : 0) |
                   ((flags & IFF_MULTICAST) != 0 ? Net::Interface::kMulticast : 0);
    device.address = addressOf(entry->ifa_addr);
    device.netmask = addressOf(entry->ifa_netmask);
    // The union holds the broadcast address of a broadcast device, the peer's of a point-to-point
    // one.
    device.broadcast = (flags & IFF_BROADCAST) != 0 ? addressOf(entry->ifa_broadaddr) : 0u;
    out.push_back(device);
  }
  freeifaddrs(list);
  return true;
}

// Never null, because SetInterfaceSource turns null into the default; Initialize calls it
// unchecked.
Net::InterfaceSource gInterfaceSource = &ListSystemInterfaces;
Net::DeviceManager* gDeviceManager = nullptr;

}  // namespace

bool NetStartup() {
  // Set before the device choice, so that NetShutdown also deletes the manager after a start that
  // found no device.
  gStarted = true;
  char host[257] = {};
  // The last byte of the zeroed buffer is withheld from gethostname, so a truncated name still
  // ends in a zero.
  if (gethostname(host, sizeof host - 1) == 0) net_localhostname.SetString(host);
  return Net::DeviceManager::Create()->Initialize();
}

void NetShutdown() {
  if (!gStarted) return;
  if (Net::DeviceManager* devices = Net::DeviceManager::Get()) devices->Reset();
  Net::DeviceManager::Destroy();
  gStarted = false;
}

bool NetIsStarted() { return gStarted; }

NetAddress NetBindAddress(uint16_t port) {
  NetAddress address(0u);
  const BLString& text = net_bindip.GetString();
  if (!text.IsEmpty()) {
    NetAddress named(text.GetText());
    if (named.IsValid())
      address = named;
    else
      BLConsolePrintf("?net_bindip: \"%s\" is not an address; binding any address", text.GetText());
  }
  // Set last, because taking over the named address would lose a port set earlier.
  address.SetPort(port);
  return address;
}

namespace Net {

// The result points into `interfaces` and is good only while that vector lives unchanged.
const Interface* ChooseInterface(const std::vector<Interface>& interfaces) {
  // `flags` selects the bits to compare and `wanted` their values. With flags 0x3 and wanted 0x1,
  // a device of 0x19 (up, broadcast, multicast) matches, and one of 0x13 (loopback too) does not.
  const auto first = [&](uint32_t flags, uint32_t wanted) -> const Interface* {
    for (const Interface& device : interfaces)
      if ((device.flags & flags) == wanted) return &device;
    return nullptr;
  };
  if (const Interface* device = first(Interface::kUp | Interface::kPointToPoint | Interface::kLoopback,
                                      Interface::kUp | Interface::kPointToPoint))
    return device;
  if (const Interface* device = first(Interface::kUp | Interface::kLoopback, Interface::kUp)) return device;
  return first(Interface::kUp | Interface::kLoopback, Interface::kUp | Interface::kLoopback);
}

DeviceManager* DeviceManager::Create() {
  if (gDeviceManager == nullptr) gDeviceManager = new DeviceManager;
  return gDeviceManager;
}

DeviceManager* DeviceManager::Get() { return gDeviceManager; }

void DeviceManager::Destroy() {
  delete gDeviceManager;
  gDeviceManager = nullptr;
}

void DeviceManager::SetInterfaceSource(InterfaceSource source) {
  gInterfaceSource = source != nullptr ? source : &ListSystemInterfaces;
}

bool DeviceManager::Initialize() {
  mInitialized = true;
  std::vector<Interface> interfaces;
  // `chosen` points into `interfaces`, which therefore has to stay in scope until the variables
  // are set. When nothing is chosen, they keep their earlier values.
  const Interface* chosen = gInterfaceSource(interfaces) ? ChooseInterface(interfaces) : nullptr;
  if (chosen == nullptr) {
    BLConsolePrintf("?Net::DeviceManager: no suitable network device found");
    return false;
  }
  net_localip.SetString(NetAddress(chosen->address).ToStringNoPort());
  net_devicenetmask.SetString(NetAddress(chosen->netmask).ToStringNoPort());
  net_devicebcastaddr.SetString(NetAddress(chosen->broadcast).ToStringNoPort());
  net_devicebcastsupp.SetBool((chosen->flags & Interface::kBroadcast) != 0);
  net_devicemcastsupp.SetBool((chosen->flags & Interface::kMulticast) != 0);
  net_deviceppp.SetBool((chosen->flags & Interface::kPointToPoint) != 0);
  return true;
}

}  // namespace Net
