// Native file names of the local device. Names on disk are UTF-8; the game's data was written
// for a case-blind file system with '\' and '/' both separators, so a name that does not exist
// exactly as written is resolved folder by folder without regard to case. Folder listings used
// for that are cached per folder and re-read when the folder changes.
#pragma once

#include <string>
#include <vector>

// UTF-16 text to UTF-8; a lone surrogate becomes U+FFFD. Null gives "".
std::string FSUtf8FromWide(const char16_t* text);
// UTF-16 path to a native UTF-8 path, every '\' turned into '/'. Null gives "".
std::string FSNativeFromWide(const char16_t* path);
// Native UTF-8 text to UTF-16; bytes that are not valid UTF-8 become U+FFFD.
std::u16string FSWideFromNative(const char* text);

// Lower-case form used to compare names, with the case rules of the game's strings.
std::string FSFoldCase(const std::string& name);

// Matches a name against a search pattern without regard to case: '*' matches any run of
// characters, '?' one character, and "*.*" matches every name.
bool FSMatchPattern(const std::string& pattern, const std::string& name);

// Resolves `path` ('/' or '\' separators) to the name it has on disk. Each component that does
// not exist as written is looked up in its folder without regard to case (on several matches
// the smallest name wins). Answers true when the whole path exists; otherwise `out` holds the
// resolved folders followed by the remaining components as written, so a file created there
// lands in the existing folders.
bool FSResolvePath(const std::string& path, std::string& out);
// Every folder on disk that `path` names without regard to case, the one FSResolvePath gives
// first: "Textures" and "textures" side by side are one folder of the data tree, whose listing
// holds the entries of both. Empty when no folder matches.
std::vector<std::string> FSResolveFolders(const std::string& path);
// FSResolvePath for a path that the caller has just found not to exist as written (an open
// that failed for want of the name): the path as a whole is not looked up again.
bool FSResolveMissingPath(const std::string& path, std::string& out);

// Names the folder below which FSResolvePath looks names up without regard to case only below
// it ("" names none): a path under it, while it exists as written, keeps the folder's own levels
// as written. The program's save folder (FSSetupSaveFolder): every data file the game opens is
// looked for there first, and finding that one is not there looked through every folder above
// it as well for a name that differs only in case (the system's temporary folder, thousands of
// entries that change all the time, among them). A folder beside one of its levels that differs
// from it only in case is not the save folder and holds none of its files.
void FSSetCaseExactRoot(const std::string& folder);
// A second such folder: the program's own folder (fs_execdir, FSCreateCoreDevices), which the
// data folder's paths start with. Every data file the game opens that the data folder lacks
// (most are in a mount's folder) had each level of the program's absolute path looked at on
// the way. The deeper of the two folders holding a path is taken.
void FSSetCaseExactProgramRoot(const std::string& folder);

// Drops the cached listing of the folder that holds `path` (after creating, deleting or
// renaming an entry there), and of `path` itself when it is a folder.
void FSForgetCachedFolder(const std::string& path);
// Drops every cached listing.
void FSClearNameCache();

// Folder part of a native path: everything before the last '/', or "" when there is none.
std::string FSFolderOf(const std::string& path);
