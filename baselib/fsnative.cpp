#include "baselib/fsnative.h"

#include "baselib/codepage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

std::string FSUtf8FromWide(const char16_t* text) {
  std::string out;
  if (text == nullptr) return out;
  size_t length = 0;
  while (text[length] != 0) ++length;
  // Written through a pointer into room for the longest form (three bytes a unit; a pair of
  // surrogates gives four), then cut to what was written: every file name passes here.
  out.resize(length * 3);
  char* o = out.data();
  for (const char16_t* p = text; *p != 0; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string FSNativeFromWide(const char16_t* path) {
  // '\' is one byte in UTF-8 and never part of a longer sequence.
  std::string out = FSUtf8FromWide(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::u16string FSWideFromNative(const char* text) {
  std::u16string out;
  if (text == nullptr) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    uint32_t c = *s;
    int extra = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, c &= 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, c &= 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, c &= 0x07, min = 0x10000;
    } else {
      out += u'\xFFFD';
      ++s;
      continue;
    }
    int i = 1;
    for (; i <= extra; ++i) {
      if ((s[i] & 0xC0) != 0x80) break;
      c = (c << 6) | (s[i] & 0x3F);
    }
    if (i <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\xFFFD';
      s += i;  // skip the broken sequence up to the byte that broke it
      continue;
    }
    s += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string FSFoldCase(const std::string& name) {
  // Most names are plain ASCII: lowered byte by byte, as the way through UTF-16 below would
  // (the game's strings lower only 'A'..'Z' there, and '\' becomes '/').
  std::string out = name;
  bool ascii = true;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0 || b >= 0x80) {
      ascii = false;
      break;
    }
    if (b >= 'A' && b <= 'Z') c = static_cast<char>(b + 0x20);
    else if (b == '\\') c = '/';
  }
  if (ascii) return out;
  // Through UTF-16 so that names on disk follow the same case rules as the game's strings.
  std::u16string wide = FSWideFromNative(name.c_str());
  for (char16_t& c : wide) c = BLWideToLower(c);
  return FSNativeFromWide(wide.c_str());
}

namespace {

bool MatchFolded(const char* p, const char* n) {
  // Iterative wildcard match with one backtracking point for the last '*'.
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n != 0) {
    if (*p == '*') {
      starP = ++p;
      starN = n;
    } else if (*p != 0 && (*p == '?' || *p == *n)) {
      ++p;
      ++n;
    } else if (starP != nullptr) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

struct FolderListing {
  struct timespec mtime {};
  // Whether `names` holds the folder as it was at `mtime`. Until a folder has been asked
  // kLookupsBeforeListing times at the same time, each lookup only looks through its entries
  // for the one name (a plain pass, nothing kept); then it is listed. A folder that changes
  // between a few lookups (the system's temporary folder, where every test and program makes
  // its files, and which each open of a file that is not in the language folder asks three
  // times) is never listed whole for nothing.
  bool listed = false;
  int lookups = 0;
  // folded name -> the names on disk that fold to it, in byte order (a folder may hold "Maps"
  // and "maps" side by side; on a case-blind system they would be one folder)
  std::unordered_map<std::string, std::vector<std::string>> names;
};

// Whether the entry `entry` folds to `folded` (FSFoldCase of a name): plain ASCII entries are
// compared byte by byte as they would fold, without a copy.
bool FoldsTo(const char* entry, const std::string& folded) {
  size_t length = 0;
  for (; entry[length] != 0; ++length) {
    if (static_cast<unsigned char>(entry[length]) >= 0x80) return FSFoldCase(entry) == folded;
  }
  if (length != folded.size()) return false;
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(entry[i]);
    const char c = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 0x20) : b == '\\' ? '/' : static_cast<char>(b);
    if (c != folded[i]) return false;
  }
  return true;
}

constexpr int kLookupsBeforeListing = 16;

struct FolderKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const FolderKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

std::mutex gCacheLock;
std::map<FolderKey, FolderListing> gCache;

// Looks `name` up in `folder` ("" is the current folder) without regard to case: every entry
// whose name folds to the same other than `name` itself, in byte order. `dir` is the stat of the
// folder when the caller has just taken it (else null), so that it is not taken twice.
bool LookUpInFolder(const std::string& folder, const std::string& name, const struct stat* dir,
                    std::vector<std::string>& found) {
  const char* const path = folder.empty() ? "." : folder.c_str();
  struct stat st {};
  if (dir != nullptr) {
    st = *dir;
  } else if (stat(path, &st) != 0) {
    return false;
  }
  if (!S_ISDIR(st.st_mode)) return false;
  const FolderKey key{st.st_dev, st.st_ino};
  std::lock_guard<std::mutex> lock(gCacheLock);
  auto it = gCache.find(key);
  const bool unchanged = it != gCache.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
                         it->second.mtime.tv_nsec == st.st_mtim.tv_nsec;
  if (!unchanged) {
    FolderListing seen;
    seen.mtime = st.st_mtim;
    it = gCache.insert_or_assign(key, std::move(seen)).first;
  }
  if (!it->second.listed && ++it->second.lookups < kLookupsBeforeListing) {
    // Not settled yet: the name alone is looked for, the same entries in the same order as the
    // listing would give.
    DIR* d = opendir(path);
    if (d == nullptr) return false;
    const std::string folded = FSFoldCase(name);
    std::vector<std::string> entries;
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      if (FoldsTo(e->d_name, folded)) entries.emplace_back(e->d_name);
    }
    closedir(d);
    if (entries.empty()) return false;
    std::sort(entries.begin(), entries.end());
    for (std::string& entry : entries)
      if (entry != name) found.push_back(std::move(entry));
    return true;
  }
  if (!it->second.listed) {
    FolderListing listing;
    listing.mtime = st.st_mtim;
    listing.listed = true;
    DIR* d = opendir(path);
    if (d == nullptr) return false;
    while (const dirent* e = readdir(d)) {
      const std::string entry = e->d_name;
      if (entry == "." || entry == "..") continue;
      listing.names[FSFoldCase(entry)].push_back(entry);
    }
    closedir(d);
    for (auto& [folded, entries] : listing.names) std::sort(entries.begin(), entries.end());
    it->second = std::move(listing);
  }
  auto hit = it->second.names.find(FSFoldCase(name));
  if (hit == it->second.names.end()) return false;
  for (const std::string& entry : hit->second)
    if (entry != name) found.push_back(entry);
  return true;
}

bool EntryExists(const std::string& path) {
  struct stat st {};
  return stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

}  // namespace

bool FSMatchPattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return MatchFolded(FSFoldCase(pattern).c_str(), FSFoldCase(name).c_str());
}

namespace {

// Resolves parts[i..] below `path` (the path resolved so far; it is extended while the rest is
// tried and given back as it came). A part that names no entry as written is looked up without
// regard to case; where several entries fold to it (folders that differ only in case), each is
// tried in turn, the one as written first, so that the path is found in whichever of them holds
// the rest, as in one folder of a case-blind system. On failure `out` is the first candidate's
// path with the rest as written. `pathStat` is the stat of `path` when the caller took it.
//
// Every open of a game file that is not where it is written passes here, most of them for names
// that are not there at all (the language folder, the saved copy of a file), so the walk keeps
// to one buffer and lists a folder only once its name as written has not led to the file.
bool ResolveParts(const std::vector<std::string>& parts, size_t i, std::string& path,
                  const struct stat* pathStat, std::string& out) {
  if (i == parts.size()) {
    out = path;
    if (pathStat != nullptr) return true;
    struct stat st {};
    return stat(path.empty() ? "." : path.c_str(), &st) == 0;
  }
  const std::string& part = parts[i];
  const size_t base = path.size();
  // The folder looked in: "" (the current one) for the first part, "/" below an absolute root.
  const auto folderOf = [&](std::string& buffer) -> const std::string& {
    buffer.assign(path, 0, base);
    if (i != 0 && buffer.empty()) buffer = "/";
    return buffer;
  };
  const auto descend = [&](const std::string& name, const struct stat* st, std::string& resolved) {
    if (i != 0) path += '/';
    path += name;
    const bool found = ResolveParts(parts, i + 1, path, st, resolved);
    path.resize(base);
    return found;
  };
  if (part.empty() || part == "." || part == "..") {
    return descend(part, nullptr, out);  // passed through as written
  }
  if (i != 0) path += '/';
  path += part;
  struct stat st {};
  const bool asWritten = stat(path.c_str(), &st) == 0;
  path.resize(base);
  std::string first;
  bool haveFirst = false;
  if (asWritten) {
    if (descend(part, &st, first)) {
      out = std::move(first);
      return true;
    }
    haveFirst = true;
  }
  std::vector<std::string> others;
  std::string folder;
  const struct stat* folderStat = (i != 0 && base != 0 && pathStat != nullptr) ? pathStat : nullptr;
  LookUpInFolder(folderOf(folder), part, folderStat, others);
  for (const std::string& name : others) {
    std::string resolved;
    if (descend(name, nullptr, resolved)) {
      out = std::move(resolved);
      return true;
    }
    if (!haveFirst) {
      first = std::move(resolved);
      haveFirst = true;
    }
  }
  if (haveFirst) {
    out = std::move(first);
    return false;
  }
  // Not on disk: keep the rest as written.
  std::string rest = path;
  if (i != 0) rest += '/';
  rest += part;
  for (size_t j = i + 1; j < parts.size(); ++j) rest += "/" + parts[j];
  out = std::move(rest);
  return false;
}

}  // namespace

namespace {

std::mutex gExactRootLock;
// FSSetCaseExactRoot and FSSetCaseExactProgramRoot, without a trailing '/'
std::string gExactRoots[2];

// The number of leading parts of `p` (split at '/') that make up the exact root when `p` lies
// below it and the root exists as written (its stat in `st`); 0 otherwise. Of two roots that
// both hold `p` the deeper is taken.
size_t ExactRootParts(const std::string& p, struct stat& st) {
  std::string roots[2];
  {
    std::lock_guard<std::mutex> lock(gExactRootLock);
    roots[0] = gExactRoots[0];
    roots[1] = gExactRoots[1];
  }
  if (roots[1].size() > roots[0].size()) std::swap(roots[0], roots[1]);
  for (const std::string& root : roots) {
    if (root.empty() || p.size() <= root.size() + 1 || p.compare(0, root.size(), root) != 0 || p[root.size()] != '/')
      continue;
    if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    return static_cast<size_t>(std::count(root.begin(), root.end(), '/')) + 1;
  }
  return 0;
}

void SetExactRoot(size_t slot, const std::string& folder) {
  std::string root = folder;
  std::replace(root.begin(), root.end(), '\\', '/');
  while (!root.empty() && root.back() == '/') root.pop_back();
  // A root with an empty level (a doubled '/') would not split into its own parts.
  if (root.find("//") != std::string::npos) root.clear();
  std::lock_guard<std::mutex> lock(gExactRootLock);
  gExactRoots[slot] = std::move(root);
}

}  // namespace

void FSSetCaseExactRoot(const std::string& folder) { SetExactRoot(0, folder); }

void FSSetCaseExactProgramRoot(const std::string& folder) { SetExactRoot(1, folder); }

namespace {

// The parts of `p` between its '/'s, reserved at once: every open of a name that is not where
// it is written passes here (most of them names in no language folder).
std::vector<std::string> SplitParts(const std::string& p) {
  std::vector<std::string> parts;
  parts.reserve(static_cast<size_t>(std::count(p.begin(), p.end(), '/')) + 1);
  size_t start = 0;
  for (;;) {
    const size_t slash = p.find('/', start);
    parts.push_back(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool Resolve(const std::string& path, bool missingAsWritten, std::string& out) {
  std::string p = path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.empty()) {
    out = p;
    return false;
  }
  if (!missingAsWritten && EntryExists(p)) {
    out = p;
    return true;
  }
  const std::vector<std::string> parts = SplitParts(p);
  // parts[0] is empty for an absolute path; a trailing '/' gives an empty last part.
  std::string resolved;
  resolved.reserve(p.size() + 16);
  struct stat rootStat {};
  if (const size_t rootParts = ExactRootParts(p, rootStat); rootParts != 0 && rootParts < parts.size()) {
    // Below the exact root, which exists as written: the walk starts there.
    for (size_t i = 0; i < rootParts; ++i) {
      if (i != 0) resolved += '/';
      resolved += parts[i];
    }
    return ResolveParts(parts, rootParts, resolved, &rootStat, out);
  }
  return ResolveParts(parts, 0, resolved, nullptr, out);
}

}  // namespace

bool FSResolvePath(const std::string& path, std::string& out) { return Resolve(path, false, out); }

namespace {

// Adds to `out` every folder that parts[i..] name below `path` without regard to case: the
// entry as written first, then the others that fold to it in byte order.
void CollectFolders(const std::vector<std::string>& parts, size_t i, std::string& path,
                    std::vector<std::string>& out) {
  if (i == parts.size()) {
    struct stat st {};
    if (stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out.push_back(path);
    return;
  }
  const std::string& part = parts[i];
  const size_t base = path.size();
  const auto descend = [&](const std::string& name) {
    if (i != 0) path += '/';
    path += name;
    CollectFolders(parts, i + 1, path, out);
    path.resize(base);
  };
  if (part.empty() || part == "." || part == "..") {
    descend(part);
    return;
  }
  if (i != 0) path += '/';
  path += part;
  const bool asWritten = EntryExists(path);
  path.resize(base);
  if (asWritten) descend(part);
  std::string folder(path, 0, base);
  if (i != 0 && folder.empty()) folder = "/";
  std::vector<std::string> others;
  LookUpInFolder(folder, part, nullptr, others);
  for (const std::string& name : others) descend(name);
}

}  // namespace

std::vector<std::string> FSResolveFolders(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::vector<std::string> folders;
  struct stat rootStat {};
  if (p.empty() || ExactRootParts(p, rootStat) != 0) {
    // Below the exact root a folder has its one name.
    std::string resolved;
    if (FSResolvePath(p, resolved) || p.empty()) folders.push_back(resolved);
    return folders;
  }
  std::string walked;
  CollectFolders(SplitParts(p), 0, walked, folders);
  return folders;
}

bool FSResolveMissingPath(const std::string& path, std::string& out) { return Resolve(path, true, out); }

std::string FSFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return std::string("/");
  return path.substr(0, slash);
}

void FSForgetCachedFolder(const std::string& path) {
  struct stat st {};
  std::lock_guard<std::mutex> lock(gCacheLock);
  const std::string folder = FSFolderOf(path);
  if (stat(folder.empty() ? "." : folder.c_str(), &st) == 0) gCache.erase({st.st_dev, st.st_ino});
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) gCache.erase({st.st_dev, st.st_ino});
}

void FSClearNameCache() {
  std::lock_guard<std::mutex> lock(gCacheLock);
  gCache.clear();
}
