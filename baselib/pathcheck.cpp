/*
 * Walks each name once, character by character, without opening anything or building a cleaned-up
 * copy. The URL check strips an optional device part and hands the rest to the path check. Both
 * are templates, so the narrow and wide overloads apply identical rules.
 */
#include "baselib/pathcheck.h"

namespace {

template <typename Char>
bool IsPathSeparator(Char c) {
  return c == Char('/') || c == Char('\\');
}

template <typename Char>
bool PathStays(const Char* path) {
  if (path == nullptr) return false;
  if (IsPathSeparator(path[0])) return false;  // absolute, or a network share
  // Folders entered minus folders left: "a/../b.xml" counts 1, 0, 1 and passes, while "a/../../b"
  // reaches -1 and is refused at once, even though "b" would descend again.
  int depth = 0;
  const Char* p = path;
  while (*p != Char(0)) {
    const Char* start = p;
    while (*p != Char(0) && !IsPathSeparator(*p)) {
      if (*p == Char(':')) return false;  // drive letter or device switch
      ++p;
    }
    const long length = p - start;
    if (length == 2 && start[0] == Char('.') && start[1] == Char('.')) {
      if (--depth < 0) return false;
    } else if (length == 1 && start[0] == Char('.')) {
      // the same folder
    } else if (length > 0) {
      ++depth;
    }
    if (*p != Char(0)) ++p;  // skip the separator
  }
  return true;
}

template <typename Char>
bool IsDeviceNameChar(Char c) {
  return (c >= Char('a') && c <= Char('z')) || (c >= Char('A') && c <= Char('Z')) ||
         (c >= Char('0') && c <= Char('9')) || c == Char('_');
}

template <typename Char>
bool UrlStays(const Char* url) {
  if (url == nullptr) return false;
  long colon = -1;
  for (long i = 0; url[i] != Char(0); ++i) {
    if (url[i] == Char(':')) {
      colon = i;
      break;
    }
  }
  if (colon < 0) return PathStays(url);
  if (colon < 2) return false;  // a drive letter or an empty device name
  for (long i = 0; i < colon; ++i) {
    if (!IsDeviceNameChar(url[i])) return false;
  }
  const Char* rest = url + colon + 1;
  if (IsPathSeparator(rest[0])) ++rest;  // "base:/x" is "base:x"
  return PathStays(rest);
}

}  // namespace

bool BLPathStaysInDevice(const char* path) { return PathStays(path); }
bool BLPathStaysInDevice(const char16_t* path) { return PathStays(path); }
bool BLUrlStaysInDevice(const char* url) { return UrlStays(url); }
bool BLUrlStaysInDevice(const char16_t* url) { return UrlStays(url); }
