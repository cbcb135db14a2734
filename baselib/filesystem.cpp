/*
 * Routes device URLs to the device object registered under the name before the colon, and retries
 * through that device's mounts when the device itself has no match. SplitUrl turns a URL into a
 * device and a path; the file and listing functions then call the device's virtual methods. Mapped
 * URLs go back through the same functions with tryMounts off, which keeps mounts one level deep.
 * Devices enter the registry in their constructor and leave it in their destructor, so a device
 * object must exist before URLs can reach it by name.
 */
#include "baselib/filesystem.h"

#include <string_view>

#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/maptree.h"

namespace {

using DeviceMap = BLMapTree<BLWString, FSDevice*>;

// The registry lives as long as the program: devices held by exit guards may unregister after
// every other static object is gone.
DeviceMap& Registry() {
  static DeviceMap* registry = new DeviceMap();
  return *registry;
}

// Not owned: RegisterDevice sets it when a device named "local" registers, and UnregisterDevice
// clears it. While it is null, URLs without a device name resolve to no device and the operations
// fail.
FSDevice* gDefaultDevice = nullptr;
BLFileSystem* gInstance = nullptr;

// Answers -1 for null text as well as for text without a colon. Several callers rely on that
// value: adding 1 gives offset 0, so the "path after the colon" becomes the whole text.
int FindColon(const char16_t* text) {
  if (text == nullptr) return -1;
  for (int i = 0; text[i] != 0; ++i) {
    if (text[i] == u':') return i;
  }
  return -1;
}

BLWString WithSlashes(const char16_t* text) {
  BLWString out(text != nullptr ? text : u"");
  out.Replace(u'\\', u'/');
  return out;
}

// Copies the text into a std::string because the converted temporary, and the pointer GetText
// takes from it, end with this statement.
std::string Narrow(const char16_t* text) { return BLWString(text).ToNarrow().GetText(); }

// Whether `path` starts with `prefix`, ignoring case, over the prefix's length.
bool PrefixMatches(const BLWString& prefix, const char16_t* path) {
  // This is a plain character comparison, not one by folder: the prefix "gui" also matches
  // "guide/a.xml", while "gui/" does not. A path shorter than the prefix fails at its terminator,
  // before anything past its end is read.
  const char16_t* p = prefix.GetText();
  for (int i = 0; p[i] != 0; ++i) {
    if (path[i] == 0 || BLWideToLower(path[i]) != BLWideToLower(p[i])) return false;
  }
  return true;
}

// The URL a mount makes of a device path it matches.
BLWString MapThroughMount(const FSMount& mount, const char16_t* path) {
  // The path must already have passed PrefixMatches, otherwise the offset could run past its end.
  // With prefix "gui/" and target "lang:ui/", the path "gui/a.xml" loses 4 characters and becomes
  // "lang:ui/a.xml".
  BLWString mapped(mount.target);
  mapped.Append(path + mount.prefix.GetLength());
  return mapped;
}

// Selects which function name the unknown-device message prints; the fallback to the default
// device is the same for both values.
enum class UnknownDevice { kDeviceFromFilename, kTransformFilename };

FSDevice* LookUpUrlDevice(const char16_t* url, UnknownDevice report) {
  const int colon = FindColon(url);
  // Covers three cases at once: no colon or a null URL (-1), a leading colon (0) and a drive
  // letter such as "C:/data" (1). Device names therefore need at least two characters to be
  // reachable through a URL.
  if (colon < 2) return gDefaultDevice;
  BLWString name = BLWString(url).Left(colon);
  if (FSDevice* device = BLFileSystem::GetDevice(name)) return device;
  const std::string text = Narrow(url);
  if (report == UnknownDevice::kDeviceFromFilename) {
    BLConsolePrintf("?BLFileSystem::DeviceFromFilename(\"%s\"): unknown device name in URL",
                    text.c_str());
  } else {
    BLConsolePrintf("?BLFileSystem::TransformFilename(\"%s\"): unknown device name in URL",
                    text.c_str());
  }
  return gDefaultDevice;
}

// The device of a URL and the path handed to it: the text after the first colon, or the whole
// URL for the default device.
FSDevice* SplitUrl(const char16_t* url, BLWString& path, bool slashes,
                   UnknownDevice report = UnknownDevice::kDeviceFromFilename) {
  FSDevice* device = LookUpUrlDevice(url, report);
  const char16_t* rest = url != nullptr ? url : u"";
  // A device other than the default is found only through a colon at index 2 or later, so the
  // offset is valid here. For "base:gui/a.xml" the colon is at 4 and the path starts at 5. After
  // an unknown name the default device keeps the whole URL.
  if (device != nullptr && device != gDefaultDevice) rest += FindColon(url) + 1;
  path = slashes ? WithSlashes(rest) : BLWString(rest);
  return device;
}

// True when a read miss of this URL is one the player asked not to hear about.
bool IsSilencedMiss(const char16_t* url) {
  // The patterns are split anew on each call, so a change to the variable takes effect at the next
  // miss. They are matched as case-sensitive substrings anywhere in the URL, device name included.
  BLWCmdArgs patterns(fs_nomissingmsg.GetWString());
  const std::u16string_view text(url);
  for (int i = 0; i < patterns.GetCount(); ++i) {
    const BLWString& pattern = patterns.GetArg(i);
    // An empty pattern is found in every text and would silence all read misses.
    if (pattern.IsEmpty()) continue;
    if (text.find(std::u16string_view(pattern.GetText())) != std::u16string_view::npos) return true;
  }
  return false;
}

}  // namespace

const char* BLFileModeName(int mode) {
  switch (mode) {
    case BLFM_READ: return "BLFM_READ";
    case BLFM_WRITE: return "BLFM_WRITE";
    case BLFM_APPEND: return "BLFM_APPEND";
    default: return "?";
  }
}

// --- FSFind -------------------------------------------------------------------------------

FSFind::~FSFind() { delete mSubSearch; }

bool FSFind::FindFirst(const char16_t* /*pattern*/) { return false; }

bool FSFind::FindNext() { return false; }

// --- FSDevice -----------------------------------------------------------------------------

FSDevice::FSDevice(const char16_t* name) : mName(name != nullptr ? name : u"") {
  // Runs while the derived device is not constructed yet, so registration may use only base data
  // such as the name, never a virtual method of the derived class. The answer is ignored: a device
  // with a name already taken still exists, but lookups by name find the earlier one.
  BLFileSystem::RegisterDevice(this);
}

FSDevice::~FSDevice() {
  // Unregistering comes first, while the name it looks up is still alive and before the mounts go,
  // so the registry never leads to a device whose mounts are freed.
  BLFileSystem::UnregisterDevice(this);
  for (auto* node = mMounts.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mMounts.RemoveAll();
}

bool FSDevice::Exists(const char16_t* /*path*/) {
  BLConsolePrintf("!WARNING: 'Exists' not implemented for '%s' device\n",
                  mName.ToNarrow().GetText());
  return false;
}

FSMapping* FSDevice::MapFile(BLFile* /*file*/) { return nullptr; }

FSFind* FSDevice::FindFirst(const char16_t* /*pattern*/) {
  BLConsolePrintf("!WARNING: 'FindFirst' not implemented for '%s' device\n",
                  mName.ToNarrow().GetText());
  return nullptr;
}

bool FSDevice::CreateDirectory(const char16_t* /*path*/) { return false; }
bool FSDevice::RemoveDirectory(const char16_t* /*path*/) { return false; }
bool FSDevice::Copy(const char16_t* /*source*/, const char16_t* /*destination*/) { return false; }

// --- BLFileSystem: instance and registry ---------------------------------------------------

BLFileSystem* BLFileSystem::GetInstance() {
  if (gInstance == nullptr) gInstance = new BLFileSystem();
  return gInstance;
}

BLFileSystem* BLFileSystem::Peek() { return gInstance; }

void BLFileSystem::DestroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

FSDevice* BLFileSystem::DeviceFromFilename(const char16_t* url) {
  return LookUpUrlDevice(url, UnknownDevice::kDeviceFromFilename);
}

FSDevice* BLFileSystem::GetDevice(const char16_t* name) {
  FSDevice** found = Registry().FindValue(BLWString(name));
  return found != nullptr ? *found : nullptr;
}

FSDevice* BLFileSystem::GetDefaultDevice() { return gDefaultDevice; }

bool BLFileSystem::RegisterDevice(FSDevice* device) {
  if (device == nullptr) {
    BLConsolePrintf("?BLFileSystem::RegisterDevice(): attempt to register NULL device");
    return false;
  }
  const std::string name = device->GetName().ToNarrow().GetText();
  if (Registry().Find(device->GetName()) != nullptr) {
    BLConsolePrintf("?BLFileSystem::RegisterDevice(\"%s\"): device already registered",
                    name.c_str());
    return false;
  }
  Registry().Insert(device->GetName(), device);
  // Only a successful registration gets here, so a refused duplicate cannot take over as the
  // default device.
  if (device->GetName() == u"local") gDefaultDevice = device;
  BLConsolePrintf("Registered FS device \"%s\"", name.c_str());
  return true;
}

bool BLFileSystem::UnregisterDevice(FSDevice* device) {
  if (device == nullptr) return false;
  DeviceMap::Node* node = Registry().Find(device->GetName());
  // Only the device's own entry goes: a refused duplicate must not remove the registered one.
  if (node == nullptr || node->mValue != device) return false;
  Registry().RemoveNode(node);
  if (gDefaultDevice == device) gDefaultDevice = nullptr;
  return true;
}

// --- Mounts -------------------------------------------------------------------------------

bool BLFileSystem::Mount(const char16_t* url, const char16_t* target) {
  FSDevice* device = DeviceFromFilename(url);
  if (device == nullptr) return false;
  const int colon = FindColon(url);
  // Slashes are unified because lookups compare the prefix with paths that went through the same
  // conversion: "base:gui\" is stored as "gui/". Equal mounts are not merged, so a pair mounted
  // twice needs two Unmount calls.
  auto* mount = new FSMount{WithSlashes(url + colon + 1), BLWString(target)};
  device->GetMounts().AddTail(mount);
  return true;
}

bool BLFileSystem::Unmount(const char16_t* url, const char16_t* target) {
  FSDevice* device = DeviceFromFilename(url);
  if (device == nullptr) return false;
  const BLWString prefix = WithSlashes(url + FindColon(url) + 1);
  BLList<FSMount*>& mounts = device->GetMounts();
  for (auto* node = mounts.GetHead(); node != nullptr; node = node->GetNext()) {
    FSMount* mount = node->mValue;
    if (mount->prefix == prefix && mount->target == target) {
      // The node is gone after this call, so the loop must leave here instead of asking it for the
      // next one.
      mounts.RemoveNode(node);
      delete mount;
      return true;
    }
  }
  return false;
}

// --- Files --------------------------------------------------------------------------------

bool BLFileSystem::Exists(const char16_t* url, bool tryMounts) {
  BLWString path;
  FSDevice* device = SplitUrl(url, path, true);
  if (device == nullptr) return false;
  if (device->Exists(path)) return true;
  if (!tryMounts) return false;
  for (auto* node = device->GetMounts().GetHead(); node != nullptr; node = node->GetNext()) {
    if (!PrefixMatches(node->mValue->prefix, path)) continue;
    // Passing false stops the search at one level: the mounts of the target's own device are not
    // consulted, so mounts that point at each other cannot loop.
    if (Exists(MapThroughMount(*node->mValue, path), false)) return true;
  }
  return false;
}

bool BLFileSystem::Delete(const char16_t* url, bool tryMounts) {
  BLWString path;
  FSDevice* device = SplitUrl(url, path, true);
  if (device == nullptr) return false;
  // The device's own file takes precedence over mounted ones. With tryMounts off there is no
  // existence check, and the device's Delete alone decides the answer.
  if (tryMounts && !device->Exists(path)) {
    for (auto* node = device->GetMounts().GetHead(); node != nullptr; node = node->GetNext()) {
      if (!PrefixMatches(node->mValue->prefix, path)) continue;
      const BLWString mapped = MapThroughMount(*node->mValue, path);
      // The first mount whose target holds the file settles the matter: if that deletion fails,
      // the answer is false and later mounts are not tried.
      if (Exists(mapped, false)) return Delete(mapped, false);
    }
    return false;
  }
  return device->Delete(path);
}

BLFile* BLFileSystem::Open(const char16_t* url, int mode, bool tryMounts, uint32_t flags) {
  return OpenFile(url, mode, tryMounts, flags, false);
}

BLFile* BLFileSystem::OpenForReplace(const char16_t* url, bool tryMounts, uint32_t flags) {
  return OpenFile(url, BLFM_WRITE, tryMounts, flags, true);
}

BLFile* BLFileSystem::OpenFile(const char16_t* url, int mode, bool tryMounts, uint32_t flags,
                               bool replace) {
  BLWString path;
  FSDevice* device = SplitUrl(url, path, true);
  if (device == nullptr) return nullptr;
  auto* file = new BLFile(device, mode);
  // Must come before the device opens the file, since the device receives only the handle and
  // learns from it that this write replaces a target.
  file->SetReplacing(replace);
  uint32_t fileFlags = device->AdjustFlags(path, mode, flags);
  if (mode == BLFM_APPEND && (fileFlags & BLFF_COMPRESSED) != 0) {
    // Refused before the device touches the stored file; the handle reports why.
    file->SetFlags(fileFlags, mode);
    // The device never opened this handle, so its error flag is still set. Callers get a non-null
    // pointer here and have to check HasError as well.
    return file;
  }
  device->Open(file, path, mode, fileFlags);
  if (!file->mError) {
    // Done after Open because the device may change fileFlags through the reference, so
    // compression and scrambling follow the final flags, not the requested ones.
    file->SetFlags(fileFlags, mode);
    return file;
  }
  delete file;
  if (mode != BLFM_READ) {
    // Writes never wander into a mount's folder: the file is written where its URL says.
    if (tryMounts || s_debuglevel.GetInt() >= 1)
      BLConsolePrintf("?BLFileSystem::Open(\"%s\",%s): Could not open", Narrow(url).c_str(),
                      BLFileModeName(mode));
    return nullptr;
  }
  if (!tryMounts) return nullptr;
  for (auto* node = device->GetMounts().GetHead(); node != nullptr; node = node->GetNext()) {
    if (!PrefixMatches(node->mValue->prefix, path)) continue;
    // Only reads get this far. The caller's original flags are passed on, because the target's
    // device makes its own adjustment. The inner call has mounts off and prints nothing for a
    // miss, so a failed search is reported at most once, below, under the URL the caller used.
    BLFile* mapped = OpenFile(MapThroughMount(*node->mValue, path), mode, false, flags, replace);
    if (mapped != nullptr) return mapped;
  }
  if (mode == BLFM_READ && IsSilencedMiss(url)) return nullptr;
  if (s_debuglevel.GetInt() >= 1) {
    BLConsolePrintf("?BLFileSystem::Open(\"%s\",%s): Could not open", Narrow(url).c_str(),
                    BLFileModeName(mode));
  }
  return nullptr;
}

void BLFileSystem::Close(BLFile*& file) {
  if (file == nullptr) return;
  file->Close();
  delete file;
  // The parameter is a reference, so the caller's own pointer is cleared and a second Close with
  // it does nothing.
  file = nullptr;
}

// --- Listings -----------------------------------------------------------------------------

FSFind* BLFileSystem::FindFirst(const char16_t* pattern, bool tryMounts) {
  BLWString path;
  FSDevice* device = SplitUrl(pattern, path, true);
  if (device == nullptr) return nullptr;
  FSFind* result = device->FindFirst(path);
  if (!tryMounts) return result;
  // When the device has a listing of its own, every mount is still to come, so the continuation
  // starts at the head of the list.
  BLList<FSMount*>::Node* next = device->GetMounts().GetHead();
  if (result == nullptr) {
    for (; next != nullptr; next = next->GetNext()) {
      if (!PrefixMatches(next->mValue->prefix, path)) continue;
      result = FindFirst(MapThroughMount(*next->mValue, path), false);
      if (result != nullptr) break;
    }
    if (result == nullptr) return nullptr;
    // This mount already supplied the listing being returned; starting at it again would list its
    // entries twice.
    next = next->GetNext();
  }
  result->mContinuation = next != nullptr ? &device->GetMounts() : nullptr;
  // The listing now points into the device's live mount list, so the device and that mount must
  // stay in place until the listing has moved past them or is closed.
  result->mNextMount = next;
  result->mPattern = path;
  delete result->mSubSearch;
  result->mSubSearch = nullptr;
  return result;
}

bool BLFileSystem::FindNext(FSFind* find) {
  if (find == nullptr || find->mDone) return false;
  // A sub-search exists only once the listing's own entries have run out, so its presence decides
  // which of the two to advance.
  if (find->mSubSearch != nullptr) {
    if (find->mSubSearch->FindNext()) {
      // Callers read the name and directory flag from the outer listing, so each entry of the
      // sub-search has to be copied up.
      find->mEntryName = find->mSubSearch->mEntryName;
      find->mDirectory = find->mSubSearch->mDirectory;
      return true;
    }
  } else if (find->FindNext()) {
    return true;
  }
  while (find->mNextMount != nullptr) {
    FSMount* mount = find->mNextMount->mValue;
    // Advances before the prefix test and the search, so a mount that does not match or lists
    // nothing is not tried again.
    find->mNextMount = find->mNextMount->GetNext();
    if (!PrefixMatches(mount->prefix, find->mPattern)) continue;
    delete find->mSubSearch;
    find->mSubSearch = FindFirst(MapThroughMount(*mount, find->mPattern), false);
    if (find->mSubSearch != nullptr) {
      // A new sub-search already stands on its first entry; calling its FindNext before handing
      // this one out would lose it.
      find->mEntryName = find->mSubSearch->mEntryName;
      find->mDirectory = find->mSubSearch->mDirectory;
      return true;
    }
  }
  // Further calls now answer false at the top, without asking an exhausted device listing for
  // more.
  find->mDone = true;
  return false;
}

void BLFileSystem::FindClose(FSFind* find) { delete find; }

// --- Names and folders --------------------------------------------------------------------

BLWString BLFileSystem::TransformFilenameWithMounts(const char16_t* url) {
  const BLWString whole(url);
  BLWString name = TransformFilename(url);
  // A file the device finds itself wins; mounts are searched only after an empty answer.
  if (!name.IsEmpty()) return name;
  const char16_t* text = whole.GetText();
  int colon = 0;
  while (text[colon] != 0 && text[colon] != u':') ++colon;
  // No device name (a local path or a drive letter): nothing is mounted there.
  if (text[colon] != u':' || colon < 2) return name;
  // Looks the name up without a message, because TransformFilename above has already reported an
  // unknown device.
  FSDevice* device = GetDevice(whole.Left(colon).GetText());
  if (device == nullptr) return name;
  std::u16string path(text + colon + 1);
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  for (auto* node = device->GetMounts().GetHead(); node != nullptr; node = node->GetNext()) {
    const FSMount& mount = *node->mValue;
    const std::u16string prefix(mount.prefix.GetText());
    // Ensures that the comparison below stays inside the path and that substr gets a valid start.
    if (path.size() < prefix.size()) continue;
    bool matches = true;
    for (std::size_t i = 0; i < prefix.size() && matches; ++i)
      matches = BLWideToLower(path[i]) == BLWideToLower(prefix[i]);
    if (!matches) continue;
    const std::u16string mapped = std::u16string(mount.target.GetText()) + path.substr(prefix.size());
    name = TransformFilename(mapped.c_str());
    // Mount order decides: the first target with an existing file is the answer, even if later
    // mounts hold one too.
    if (!name.IsEmpty()) return name;
  }
  return name;
}

BLWString BLFileSystem::TransformFilename(const char16_t* url) {
  BLWString path;
  // Slashes are left as the caller wrote them here, unlike in the functions that open, delete or
  // list.
  FSDevice* device = SplitUrl(url, path, false, UnknownDevice::kTransformFilename);
  BLWString result(260);
  // On failure a fresh empty string is returned, so callers never see text a device may have left
  // in the buffer.
  if (device == nullptr || !device->TransformFilename(path, result)) return BLWString();
  return result;
}

const char16_t* BLFileSystem::GetNativePath(const char16_t* url) {
  BLWString path;
  FSDevice* device = SplitUrl(url, path, true);
  if (device == nullptr) return nullptr;
  return device->GetNativePath(path);
}

namespace {

// The device and path of a folder operation: the default device gets the whole URL when it has
// no colon or a drive letter; an unknown device name gives null, without a message.
FSDevice* FolderDevice(const char16_t* url, BLWString& path) {
  const int colon = FindColon(url);
  if (colon < 0 || colon == 1) {
    path = url != nullptr ? url : u"";
    return gDefaultDevice;
  }
  // The name is cut off for any named device: "local:saves" gives the path "saves". Backslashes
  // are passed on unchanged.
  path = url + colon + 1;
  return BLFileSystem::GetDevice(BLWString(url).Left(colon));
}

}  // namespace

bool BLFileSystem::CreateDirectory(const char16_t* url) {
  BLWString path;
  FSDevice* device = FolderDevice(url, path);
  return device != nullptr && device->CreateDirectory(path);
}

bool BLFileSystem::RemoveDirectory(const char16_t* url) {
  BLWString path;
  FSDevice* device = FolderDevice(url, path);
  return device != nullptr && device->RemoveDirectory(path);
}

bool BLFileSystem::Copy(const char16_t* source, const char16_t* destination) {
  if (source == nullptr || destination == nullptr) return false;
  const int colon = FindColon(source);
  // The source alone selects the device. A drive letter is looked up like any other name; when no
  // device is registered under it, both names go to the default device uncut.
  FSDevice* device = colon >= 0 ? GetDevice(BLWString(source).Left(colon)) : nullptr;
  if (device != nullptr) {
    const int destinationColon = FindColon(destination);
    // A destination without a colon gives -1 + 1 = 0 and is passed whole, so "base:a.txt" with
    // "b.txt" hands the device "a.txt" and "b.txt".
    return device->Copy(source + colon + 1, destination + destinationColon + 1);
  }
  return gDefaultDevice != nullptr && gDefaultDevice->Copy(source, destination);
}

bool BLFileSystem::FindCDRoot(const char16_t* /*path*/) {
  mCDRoot = u"";
  return false;
}
