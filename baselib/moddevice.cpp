/*
 * Resolves the game's data paths against the active modification's folder first and the data tree
 * second, and hashes a fixed choice of that data in small steps. Exists, Open for reading,
 * GetNativePath and the listing follow the same order (modification, backing device, folder
 * mounts), so a change of order in one has to be made in the others too. Whether a modification is
 * active is worked out again from zq_mod at each operation, so nothing here has to be told about a
 * switch. The digest reads through this same device: Start queues the files, Update advances the
 * shared scanner, and GetValue or Abandon ends the work early.
 */
#include "baselib/moddevice.h"

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/pathcheck.h"

namespace {

const char16_t* ModCvarText(const BLCVar& var) { return var.GetWString().GetText(); }

BLWString ConcatModPath(std::initializer_list<const char16_t*> parts) {
  BLWString out(u"");
  for (const char16_t* part : parts) out.Append(part);
  return out;
}

// Drops one separator at most, so "/Specs/a.xml" becomes "Specs/a.xml" while "//a" becomes "/a".
// Null becomes an empty string, which lets callers append the result or do pointer arithmetic on
// it without a test of their own.
const char16_t* SkipLeadingSeparator(const char16_t* path) {
  if (path == nullptr) return u"";
  return (path[0] == u'/' || path[0] == u'\\') ? path + 1 : path;
}

bool IsModPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

FSDevice* ModLocalDevice() { return BLFileSystem::GetDefaultDevice(); }

// Whether `path` starts with `prefix`, ignoring case.
bool StartsWithNoCase(const char16_t* path, const BLWString& prefix) {
  const char16_t* p = prefix.GetText();
  for (int i = 0; p[i] != 0; ++i) {
    // The end of the path is tested first, so a path shorter than the prefix fails here and is not
    // read past its terminator. An empty prefix never enters the loop and matches every path.
    if (path[i] == 0 || BLWideToLower(path[i]) != BLWideToLower(p[i])) return false;
  }
  return true;
}

// A mount target that is a folder of the default device rather than another device's URL.
bool IsFolderTarget(const BLWString& target) {
  const int colon = target.Find(u':');
  // A colon at index 1 is a drive letter, so "d:/data/" still counts as a folder. In "base:Maps/"
  // the colon is at index 4, which marks the URL of another device.
  return colon < 2;
}

// The paths of the default device that the backing device's folder mounts make of a device
// path, in mount order ("../media/" + p for the base data).
std::vector<BLWString> MountedFolderPaths(FSDevice* backing, const char16_t* path) {
  std::vector<BLWString> out;
  if (backing == nullptr) return out;
  for (auto* node = backing->GetMounts().GetHead(); node != nullptr; node = node->GetNext()) {
    const FSMount* mount = node->mValue;
    if (!IsFolderTarget(mount->target) || !StartsWithNoCase(path, mount->prefix)) continue;
    BLWString mapped(mount->target);
    // Replaces the prefix by the mount's target: with an empty prefix and the target "../media/",
    // "Specs/a.xml" becomes "../media/Specs/a.xml". The match above guarantees that the path is at
    // least as long as the prefix, so the pointer stays inside the string.
    mapped.Append(path + mount->prefix.GetLength());
    out.push_back(mapped);
  }
  return out;
}

bool IsAbsoluteNative(const char16_t* path) {
  // The first character is tested before the second is read, so an empty path is not read past its
  // end.
  return path != nullptr && (path[0] == u'/' || (path[0] != 0 && path[1] == u':'));
}

}  // namespace

bool FSIsModFolderName(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return false;
  for (const char16_t* p = name; *p != 0; ++p) {
    // The name is pasted between fs_modpath and a "/", so a separator in it would make it name
    // more than one folder level.
    if (IsModPathSeparator(*p)) return false;
  }
  const BLWString text(name);
  // These two would make the modification's root the mods folder itself or its parent.
  if (text == u"." || text == u"..") return false;
  return BLPathStaysInDevice(name);
}

// --- FSFindMod ----------------------------------------------------------------------------

bool FSFindMod::FindFirst(const char16_t* pattern) {
  const char16_t* p = SkipLeadingSeparator(pattern);
  // Everything left from an earlier search is reset here, so one object can be used for several
  // searches. The pattern is kept as the caller gave it, while the searches use the form without
  // the leading separator.
  mRequestedPattern = pattern != nullptr ? pattern : u"";
  mReturned.clear();
  mDataTreePatterns.clear();
  mNextDataTreePattern = 0;
  // The data tree's patterns are all built before the first search: the base folder, then the
  // folders mounted on "base" in mount order. That order decides whose entry is listed when
  // several folders hold the same name.
  mDataTreePatterns.push_back(ConcatModPath({ModCvarText(fs_execdir), ModCvarText(fs_basepath), p}));
  for (BLWString& mounted : MountedFolderPaths(BLFileSystem::GetDevice(u"base"), p))
    mDataTreePatterns.push_back(mounted);

  mDataTreePhase = false;
  if (FSDeviceMod::IsActive()) {
    mCurrentPattern = FSDeviceMod::GetModPath(p);
    // The base class is named explicitly because FindFirst is virtual; a plain call would come
    // back to this method.
    if (FSFindLocal::FindFirst(mCurrentPattern)) {
      // The result can be ignored: the modification's entries are returned in any case, and
      // recording them is what later hides the data tree's entries of the same name.
      Record();
      return true;
    }
  }
  mDataTreePhase = true;
  return NextFromDataTree(false);
}

bool FSFindMod::FindNext() {
  if (!mDataTreePhase) {
    if (FSFindLocal::FindNext()) {
      Record();
      return true;
    }
    // The modification's folder is used up, so the same call goes on with the first data tree
    // pattern. The caller sees one unbroken listing and gets false only when no pattern has a new
    // entry left.
    mDataTreePhase = true;
    return NextFromDataTree(false);
  }
  return NextFromDataTree(true);
}

// Walks the remaining entries of the current folder, then opens the next pattern, until Record
// accepts an entry. If the modification holds "A.xml" and the base folder "a.xml" and "b.xml", the
// listing gives "A.xml" and "b.xml". With continuing false, the local search is not advanced
// first, because it still belongs to the modification's folder or found nothing there.
bool FSFindMod::NextFromDataTree(bool continuing) {
  bool have = continuing && FSFindLocal::FindNext();
  for (;;) {
    while (have) {
      if (Record()) return true;
      have = FSFindLocal::FindNext();
    }
    if (mNextDataTreePattern >= mDataTreePatterns.size()) return false;
    // The index moves on before the search starts, so a folder without a match is passed over and
    // not tried again.
    mCurrentPattern = mDataTreePatterns[mNextDataTreePattern++];
    have = FSFindLocal::FindFirst(mCurrentPattern);
  }
}

bool FSFindMod::Record() {
  // The kind is part of the key, so a folder "maps" and a file "maps" are both listed, while the
  // files "Maps" and "maps" count as one.
  std::u16string key = IsDirectory() ? u"__DIR__" : u"__FILE__";
  for (const char16_t* c = GetName().GetText(); *c != 0; ++c) key += BLWideToLower(*c);
  return mReturned.insert(key).second;
}

// --- FSDeviceMod --------------------------------------------------------------------------

FSDeviceMod::FSDeviceMod() : FSDeviceBacked(u"mod") { mBacking = BLFileSystem::GetDevice(u"base"); }

FSDeviceMod::~FSDeviceMod() {
  if (DataDigest::GetScanner().IsRunning()) DataDigest::Abandon();
}

bool FSDeviceMod::IsActive() { return FSIsModFolderName(ModCvarText(zq_mod)); }

// Meaningful only while IsActive holds, which the callers here test first: with an empty zq_mod
// the result would be the mods folder itself. For the folder "alpha" and the default fs_modpath it
// gives fs_execdir followed by "../mods/alpha/".
BLWString FSDeviceMod::GetModRoot() {
  return ConcatModPath({ModCvarText(fs_execdir), ModCvarText(fs_modpath), ModCvarText(zq_mod), u"/"});
}

BLWString FSDeviceMod::GetModPath(const char16_t* path) {
  BLWString out = GetModRoot();
  out.Append(SkipLeadingSeparator(path));
  return out;
}

bool FSDeviceMod::Exists(const char16_t* path) {
  FSDevice* local = ModLocalDevice();
  if (IsActive() && local != nullptr && local->Exists(GetModPath(path))) return true;
  if (mBacking == nullptr) return false;
  if (mBacking->Exists(path)) return true;
  if (local == nullptr) return false;
  // The mounted targets are paths of the default device, so that device is asked and not the
  // backing one.
  for (const BLWString& mounted : MountedFolderPaths(mBacking, SkipLeadingSeparator(path))) {
    if (local->Exists(mounted)) return true;
  }
  return false;
}

bool FSDeviceMod::Open(BLFile* file, const char16_t* path, int mode, uint32_t& flags) {
  FSDevice* local = ModLocalDevice();
  if (IsActive() && mode != BLFM_READ) {
    // A write of an active modification goes into its folder or nowhere: the data tree's files
    // are never replaced in its place.
    return OpenInModification(file, path, mode, flags);
  }
  // With an active modification this point is reached for reading only, so a failure simply means
  // the data tree is tried next.
  if (IsActive() && local != nullptr && local->Open(file, GetModPath(path), mode, flags)) return true;
  if (mBacking == nullptr) return false;
  if (mBacking->Open(file, path, mode, flags)) return true;
  // A write that the backing device refused is not tried again in the mounted folders; they are
  // read from but not written through this device.
  if (mode != BLFM_READ || local == nullptr) return false;
  // An open of a missing file fails as its existence test would, so each mounted folder costs
  // one open of the file there.
  for (const BLWString& mounted : MountedFolderPaths(mBacking, SkipLeadingSeparator(path))) {
    if (local->Open(file, mounted, mode, flags)) return true;
  }
  return false;
}

bool FSDeviceMod::OpenInModification(BLFile* file, const char16_t* path, int mode, uint32_t& flags) {
  FSDevice* local = ModLocalDevice();
  const BLWString root = GetModRoot();
  const BLString narrowPath = BLWString(path != nullptr ? path : u"").ToNarrow();
  // The root itself has to exist already. Only the levels below it are created further down, so a
  // wrong zq_mod does not bring a new modification folder into being.
  if (local == nullptr || !FSIsNativeFolder(root.GetText())) {
    BLConsolePrintf("?FSDeviceMod: cannot write \"%s\": the folder of modification \"%s\" is missing",
                    narrowPath.GetText(), zq_mod.GetWString().ToNarrow().GetText());
    // Both failures also mark the file object, so code that looks at the file and not at the
    // result sees the error too.
    file->mError = true;
    return false;
  }
  // The folders of the path below the modification's root are made as needed.
  FSCreateFolderLevels(local, root, SkipLeadingSeparator(path));
  if (local->Open(file, GetModPath(path), mode, flags)) return true;
  BLConsolePrintf("?FSDeviceMod: cannot write \"%s\" in modification \"%s\"", narrowPath.GetText(),
                  zq_mod.GetWString().ToNarrow().GetText());
  file->mError = true;
  return false;
}

FSMapping* FSDeviceMod::MapFile(BLFile* file) {
  return mBacking != nullptr ? mBacking->MapFile(file) : nullptr;
}

bool FSDeviceMod::Delete(const char16_t* path) {
  FSDevice* local = ModLocalDevice();
  return IsActive() && local != nullptr && local->Delete(GetModPath(path));
}

bool FSDeviceMod::TransformFilename(const char16_t* /*path*/, BLWString& /*out*/) { return false; }

uint32_t FSDeviceMod::AdjustFlags(const char16_t* path, int mode, uint32_t flags) {
  FSDevice* local = ModLocalDevice();
  if (IsActive() && local != nullptr) {
    // The open reads the modification's own file whenever it has one, so its flags are that
    // file's, plain ones (0) included; the data tree's answer only a name the modification lacks.
    // A write goes into the modification's folder and keeps the caller's flags.
    const BLWString modPath = GetModPath(path);
    const uint32_t adjusted = local->AdjustFlags(modPath, mode, flags);
    // Zero from a read is ambiguous: the modification may have the file with plain flags or may
    // lack it. The tests below tell the two apart, and the separate existence test is made only
    // when the default device is not an FSDeviceLocal.
    if (adjusted != 0 || mode != BLFM_READ) return adjusted;
    const bool keptForTheOpen = FSFlagQueryFound(local, modPath);
    if (keptForTheOpen || (dynamic_cast<FSDeviceLocal*>(local) == nullptr && local->Exists(modPath))) return 0;
  }
  return mBacking != nullptr ? mBacking->AdjustFlags(path, mode, flags) : flags;
}

FSFind* FSDeviceMod::FindFirst(const char16_t* pattern) {
  auto* find = new FSFindMod();
  if (find->FindFirst(pattern)) return find;
  // A search without any entry is deleted here, so the caller receives an object only when it
  // already stands on a first entry.
  delete find;
  return nullptr;
}

// The text returned belongs to mNativePath and is overwritten by a later call on this device, so a
// caller that keeps it has to copy it.
const char16_t* FSDeviceMod::GetNativePath(const char16_t* path) {
  FSDevice* local = ModLocalDevice();
  if (local == nullptr) return nullptr;
  if (IsActive()) {
    const BLWString modPath = GetModPath(path);
    if (local->Exists(modPath)) {
      mNativePath = local->GetNativePath(modPath);
      return mNativePath.GetText();
    }
  }
  if (mBacking == nullptr) return nullptr;
  const char16_t* answer = nullptr;
  // A file of the backing device wins over a mounted one, as in Open. If neither place has the
  // file, the backing device's answer is still used, so a path can come back for a file that does
  // not exist.
  if (!mBacking->Exists(path)) {
    for (const BLWString& mounted : MountedFolderPaths(mBacking, SkipLeadingSeparator(path))) {
      if (local->Exists(mounted)) {
        answer = local->GetNativePath(mounted);
        break;
      }
    }
  }
  if (answer == nullptr) answer = mBacking->GetNativePath(path);
  if (answer == nullptr) return nullptr;
  // A relative answer such as "../media/a.dds" is put behind fs_execdir; "/data/a.dds" and
  // "C:/a.dds" are kept as they are.
  mNativePath = IsAbsoluteNative(answer) ? BLWString(answer) : ConcatModPath({ModCvarText(fs_execdir), answer});
  return mNativePath.GetText();
}

bool FSDeviceMod::CreateDirectory(const char16_t* path) {
  FSDevice* local = ModLocalDevice();
  // With an active modification its result is final: a failure there does not fall through to the
  // data tree.
  if (IsActive()) return local != nullptr && local->CreateDirectory(GetModPath(path));
  return mBacking != nullptr && mBacking->CreateDirectory(path);
}

bool FSDeviceMod::RemoveDirectory(const char16_t* path) {
  FSDevice* local = ModLocalDevice();
  if (IsActive()) return local != nullptr && local->RemoveDirectory(GetModPath(path));
  return mBacking != nullptr && mBacking->RemoveDirectory(path);
}

bool FSDeviceMod::Copy(const char16_t* /*source*/, const char16_t* /*destination*/) { return false; }

// --- DataDigest ---------------------------------------------------------------------------

namespace {

DataDigestHooks gDigestHooks;

float GameSpeed() {
  BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* speed = manager != nullptr ? manager->Find("zq_gamespeed") : nullptr;
  // A missing variable counts as normal speed, which is above the limit in Update, so the digest
  // then pauses during a mission.
  return speed != nullptr ? speed->GetFloat() : 1.0f;
}

}  // namespace

DataChecksumScanner& DataDigest::GetScanner() {
  static DataChecksumScanner digest;
  return digest;
}

// Replaces the whole set, so a hook left null in the new one is switched off.
void DataDigest::SetHooks(const DataDigestHooks& hooks) { gDigestHooks = hooks; }

bool DataDigest::Start() {
  DataChecksumScanner& digest = GetScanner();
  digest.Reset();
  // The sets are queued through "mod:", so the values describe the data as the active modification
  // changes it. They have to be started again after a switch, as BLModManager::ReloadResources
  // does.
  digest.AddFiles(u"mod:Maps/", u"Pelan_fp1.zqm", false, 0);
  digest.AddFiles(u"mod:Maps/", u"Pelan_fp2.zqm", false, 0);
  digest.AddFiles(u"mod:Maps/", u"Pelan_fp3.zqm", false, 0);
  digest.AddFiles(u"mod:Maps/", u"Pelan_fpx.zqm", false, 1);
  digest.AddFiles(u"mod:Maps/", u"Kalen_fp.zqm", false, 2);
  digest.AddFiles(u"mod:Prototypes/", u"*.zqp", true, 0);
  digest.AddFiles(u"mod:Specs/", u"*.xml", false, 0);
  return true;
}

void DataDigest::Update() {
  DataChecksumScanner& digest = GetScanner();
  if (digest.IsFinished()) return;
  // This only skips the frame, and the scanner keeps its place. It is tested before the editor, so
  // a mission at speed 1.0 pauses the digest even while the editor exists; at exactly 0.5 the code
  // goes on.
  if (gDigestHooks.missionLoaded != nullptr && gDigestHooks.missionLoaded() && GameSpeed() > 0.5f)
    return;
  if (gDigestHooks.editorExists != nullptr && gDigestHooks.editorExists()) {
    digest.Abort();
    return;
  }
  digest.Tick();
}

uint32_t DataDigest::GetValue(int group) {
  DataChecksumScanner& digest = GetScanner();
  // The front end is suspended only when there is still reading to finish; a completed digest
  // answers without disturbing it.
  if (!digest.IsFinished() && gDigestHooks.suspendFrontEnd != nullptr) gDigestHooks.suspendFrontEnd();
  return digest.GetValue(group);
}

void DataDigest::Abandon() { GetScanner().Abort(); }
