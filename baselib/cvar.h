// Console variables: named, typed settings. Each variable keeps its value in five forms at once
// (float, integer, boolean, narrow and wide text), so every reader takes the form it needs
// without parsing. Variables register themselves by name with the variable manager when they
// are constructed (usually as static objects) and unregister when they are destroyed.
//
// A float's text form is the shortest "%.*g" text (at most 9 significant digits) that reads
// back as the same float, so "2.75" stays "2.75" and 0.1f becomes "0.1".
//
// Main thread only; nothing is locked.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/singleton.h"

// Variable flags.
inline constexpr uint32_t BLCVF_READONLY = 0x1;      // "set" refuses to change it; code still may
inline constexpr uint32_t BLCVF_SAVE = 0x2;          // written to and read from the configuration
inline constexpr uint32_t BLCVF_OWNED = 0x8000;      // created at run time, deleted by the manager
inline constexpr uint32_t BLCVF_OVERRIDDEN = 0x10000;  // every setter refuses until Restore

// Phases given to change handlers.
inline constexpr int kBLCVarChanged = 0;      // told after a completed change
inline constexpr int kBLCVarAboutToChange = 1;  // asked before a change; false vetoes it

class BLCVar;
// Asked before a change (phase 1, return false to veto) and told after it (phase 0, result
// ignored), with the new narrow text.
using BLCVarChangeHandler = bool (*)(BLCVar* var, int phase, const BLString& text);
// Told after a change (phase 0) with the new wide text; the result is ignored.
using BLCVarWideChangeHandler = bool (*)(BLCVar* var, int phase, const BLWString& text);

// Selects the constructor of a registered variable without a type ("?").
struct BLCVarUntyped {};

class BLCVar {
 public:
  // An unnamed, unregistered variable of type "?" and flags 0.
  BLCVar();
  // Typed variables: the default is set first (no handler sees it), then the variable is
  // registered, then the handler stored. `name` is not copied and must outlive the variable.
  BLCVar(const char* name, float value, uint32_t flags = 0, BLCVarChangeHandler handler = nullptr);
  BLCVar(const char* name, double value, uint32_t flags = 0, BLCVarChangeHandler handler = nullptr);
  BLCVar(const char* name, int value, uint32_t flags = 0, BLCVarChangeHandler handler = nullptr);
  BLCVar(const char* name, bool value, uint32_t flags = 0, BLCVarChangeHandler handler = nullptr);
  BLCVar(const char* name, const char* value, uint32_t flags = 0,
         BLCVarChangeHandler handler = nullptr);
  BLCVar(const char* name, const char16_t* value, uint32_t flags = 0,
         BLCVarWideChangeHandler handler = nullptr);
  // A registered variable of type "?" with an integer default.
  BLCVar(const char* name, int value, BLCVarUntyped);
  // Unregisters the variable if the manager still holds it under its name.
  virtual ~BLCVar();

  BLCVar(const BLCVar&) = delete;

  // Setters: true when the value changed; false when the variable is overridden or a handler
  // vetoed the change (then nothing changed).
  bool SetFloat(float value);
  bool SetInt(int value);
  bool SetBool(bool value);
  bool SetString(const BLString& text);
  bool SetWString(const BLWString& text);

  BLCVar& operator=(float value) { SetFloat(value); return *this; }
  BLCVar& operator=(int value) { SetInt(value); return *this; }
  BLCVar& operator=(bool value) { SetBool(value); return *this; }
  BLCVar& operator=(const char* text);
  BLCVar& operator=(const BLString& text) { SetString(text); return *this; }
  BLCVar& operator=(const char16_t* text);
  BLCVar& operator=(const BLWString& text) { SetWString(text); return *this; }
  // Sets this variable from the other's narrow text.
  BLCVar& operator=(const BLCVar& other);

  // Saves the current texts (unless already overridden), sets the text and marks the variable
  // overridden; returns the setter's result.
  bool Override(const BLString& text);
  bool Override(const BLWString& text);
  // When overridden: clears the mark and sets the saved narrow (or wide) text again.
  bool Restore();
  bool RestoreWide();

  const char* GetName() const { return mName; }
  uint32_t GetFlags() const { return mFlags; }
  bool HasFlags(uint32_t flags) const { return (mFlags & flags) == flags; }
  // Type letter: "f" float, "i" integer, "b" boolean, "s" text, "?" untyped.
  const BLString& GetType() const { return mType; }
  float GetFloat() const { return mFloat; }
  int GetInt() const { return mInt; }
  bool GetBool() const { return mBool; }
  const BLString& GetString() const { return mText; }
  const BLWString& GetWString() const { return mWideText; }
  // The texts saved by Override.
  const BLString& GetSavedString() const { return mSavedText; }
  const BLWString& GetSavedWString() const { return mSavedWideText; }

  // Comparisons: texts without regard to case, numbers with their own form.
  bool operator==(const BLCVar& other) const;
  bool operator==(int value) const { return mInt == value; }
  bool operator==(float value) const { return mFloat == value; }
  bool operator==(bool value) const { return mBool == value; }
  bool operator==(const char* text) const;
  bool operator==(const BLString& text) const;
  bool operator==(const char16_t* text) const;
  bool operator==(const BLWString& text) const;
  template <class T>
  bool operator!=(const T& other) const { return !(*this == other); }

  // The text form of a float used everywhere in the game (see the top of this file).
  static BLString FloatToText(float value);

 private:
  friend class BLCVarManager;
  void Init(const char* name, uint32_t flags);
  // Asks the change handler about the new text; false when refused (or overridden).
  bool Ask(const BLString& text);
  // Tells the handlers and the listeners about a completed change.
  void Tell();

  uint32_t mFlags = 0;
  BLCVarChangeHandler mChangeHandler = nullptr;
  BLCVarWideChangeHandler mWideChangeHandler = nullptr;
  const char* mName = nullptr;
  float mFloat = 0.0f;
  int mInt = 0;
  bool mBool = false;
  BLString mText;
  BLWString mWideText;
  BLString mType;
  BLString mSavedText;
  BLWString mSavedWideText;
};

// Told about every completed change of any variable.
class BLCVarListener {
 public:
  virtual ~BLCVarListener() = default;
  virtual void OnCVarChanged(BLCVar* var) = 0;
};

// One entry of the configuration file: a variable's name and its wide text.
struct BLConfigEntry {
  BLWString name;
  BLWString value;
};

// Where the configuration lives. The manager decides what is saved and how loaded entries are
// applied; a store only reads and writes the entries of the file.
class BLConfigStore {
 public:
  virtual ~BLConfigStore() = default;
  // Reads the entries in file order; false when no file could be read.
  virtual bool Read(BLList<BLConfigEntry>& entries) = 0;
  // Replaces the file with the entries; false when it could not be written.
  virtual bool Write(const BLList<BLConfigEntry>& entries) = 0;
};

class BLCVarManager : private BLSingleton<BLCVarManager> {
 public:
  // The one manager, created on first use. It lives until DestroyInstance or program exit.
  static BLCVarManager* GetInstance();
  // The manager if it exists, without creating it.
  static BLCVarManager* Peek();
  // Deletes the manager (core shut-down); the exit guard then does nothing.
  static void DestroyInstance();

  // The variable of that name (without regard to case), or null.
  BLCVar* Find(const char* name) const;
  BLCVar* Find(const BLString& name) const;
  // Enters the variable unless one of that name is already registered (the first one keeps the
  // name); true when entered.
  bool Register(BLCVar* var);
  // Removes the variable's name if it is registered with this very variable.
  void Unregister(BLCVar* var);

  // Empties `out` and appends, in name order, every variable whose flags contain all bits of
  // `required` and none of `excluded`.
  void GetVariables(BLList<BLCVar*>& out, uint32_t required, uint32_t excluded) const;

  void AddListener(BLCVarListener* listener);
  void RemoveListener(BLCVarListener* listener);
  void NotifyListeners(BLCVar* var);

  // The console command "set": show, set, search or list variables. Prints through Print only.
  bool Set(const BLString& text);
  // Listing line of a variable: "[t][rpa] name = value".
  static BLString FormatListing(const BLCVar& var);

  // The configuration file. Without a store, SaveConfig writes nothing and fails, and LoadConfig
  // reads nothing but still prints the "cfg:" dump.
  static void SetConfigStore(BLConfigStore* store);  // not owned
  static BLConfigStore* GetConfigStore();
  bool SaveConfig();
  void LoadConfig();
  // The entries SaveConfig writes: one per BLCVF_SAVE variable in name order, with the saved
  // wide text while the variable is overridden.
  void GetConfigEntries(BLList<BLConfigEntry>& out) const;
  // Applies loaded entries in order (skipping r_xres, r_yres, unknown and non-persistent names),
  // then prints "cfg: %s = %s" for every variable.
  void ApplyConfigEntries(const BLList<BLConfigEntry>& entries);

  // Restore for every overridden variable.
  void RestoreAll();

 private:
  friend class BLSingleton<BLCVarManager>;
  struct Impl;
  BLCVarManager();
  ~BLCVarManager();
  Impl* mImpl;
};

// Variables of the file system and of the system as a whole. Defined inline here so that they
// are constructed before any static object of a file that includes this header.
inline BLCVar fs_nomissingmsg("fs_nomissingmsg", u".v3s", BLCVF_SAVE);
inline BLCVar fs_execdir("fs_execdir", u"./", BLCVF_READONLY);
inline BLCVar fs_basepath("fs_basepath", u"../data/", BLCVF_READONLY);
inline BLCVar fs_langpath("fs_langpath", u"lang/", BLCVF_READONLY);
inline BLCVar fs_savepath("fs_savepath", u"", 0u);
inline BLCVar fs_savesubfolder("fs_savesubfolder", u"Lunavale/Torvek Kalen/", BLCVF_READONLY);
inline BLCVar fs_screenshotpath("fs_screenshotpath", u"", 0u);
inline BLCVar fs_archiveext("fs_archiveext", u"spk", BLCVF_READONLY);
inline BLCVar fs_archdeviceenabled("fs_archdeviceenabled", false, BLCVF_READONLY);
// Empty until the core start-up names the log file: programs that never do write no log.
inline BLCVar fs_logfile("fs_logfile", u"", 0u);
inline BLCVar s_debug("s_debug", false, BLCVF_SAVE);
inline BLCVar s_hinstance("s_hinstance", 0, BLCVF_READONLY);
inline BLCVar s_modulename("s_modulename", u"", BLCVF_READONLY);
inline BLCVar s_debuglevel("s_debuglevel", 2, BLCVF_SAVE);
inline BLCVar s_username("s_username", "unknown", BLCVF_READONLY);
inline BLCVar s_boxname("s_boxname", "unknown", BLCVF_READONLY);
inline BLCVar s_appname("s_appname", "Unnamed", BLCVF_READONLY);
inline BLCVar s_appguid("s_appguid", "00000000-0000-0000-0000-000000000000", BLCVF_READONLY);
inline BLCVar s_language("s_language", u"", 0u);
inline BLCVar s_thousands_separator("s_thousands_separator", u".", 0u);
