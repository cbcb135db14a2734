// The one check for file names that come from outside the program: maps, savegames,
// prototypes, peers and the console. Such a name must stay inside the device it is used on:
// it may not be absolute, name a drive or another device, or climb with ".." above the
// device root. Every caller that builds a file name from outside input checks it here first.
#pragma once

// A path within one device ("Maps/town.zqm", "a/../b.xml"): true when it is relative, holds no
// ':' at all (no drive letter, no device part) and no ".." climbs above its first folder.
// '/' and '\' are both separators. Null is refused; the empty path is the device root.
bool BLPathStaysInDevice(const char* path);
bool BLPathStaysInDevice(const char16_t* path);

// A device URL ("mod:Maps/town.zqm") or a plain path. The device part, when present, is a
// name of two or more letters, digits or underscores before the first ':'; one separator
// may follow the colon (devices ignore it). The rest must pass BLPathStaysInDevice.
// A drive letter ("C:"), a leading ':' or a plain absolute path is refused.
bool BLUrlStaysInDevice(const char* url);
bool BLUrlStaysInDevice(const char16_t* url);
