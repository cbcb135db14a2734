/*
 * Keeps named console variables, each holding one value as int, float, bool, narrow and wide text
 * at once. A setter asks the change handler, updates all forms and then tells the handlers and the
 * manager's listeners; an overridden variable refuses every setter. The manager indexes variables
 * by name in an ordered tree for listings and in a hash table for Find, with a small per-thread
 * memory in front, and Register and Unregister must keep all three in step. The set command and
 * the configuration file also end in these setters, the file's numbers after a check of form and
 * range.
 */
#include "baselib/cvar.h"
#include "baselib/cvar_range.h"

#include <locale.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "baselib/codepage.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/maptree.h"
#include "baselib/redraw_suspension.h"
#include "baselib/ringbuffer.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Number parsing with the C runtime's rules (leading blanks, a sign, as many digits as there
// are), independent of the process locale.

locale_t CLocale() {
  // Made once and kept for the life of the process. newlocale may fail and give null; the callers
  // then fall back to the process locale.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0. strtoll
// itself saturates, and the clamp brings the rest into int: "3000000000" gives 2147483647.
int ParseInt(const char* text) {
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

float ParseFloat(const char* text) {
  const locale_t locale = CLocale();
  if (locale == static_cast<locale_t>(nullptr)) return std::strtof(text, nullptr);
  return strtof_l(text, nullptr, locale);
}

// Truncation toward zero, limited to the range of int (NaN gives 0).
int TruncateToInt(float value) {
  if (std::isnan(value)) return 0;
  // Converting a float outside the range of int is undefined, so the limits are tested first. The
  // bound is 2147483648.0f because INT_MAX has no exact float; -3.7 passes both tests and gives
  // -3.
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

// The ranges of the variables that have one, by name (a variable object may be made again at
// another address, a name stays).
struct FileRange {
  double least;
  double greatest;
};
// A function-local static is built at its first use, so a BLCVarRange constructed during static
// initialisation finds the map ready. std::less<> allows a search by string_view without building
// a std::string.
std::map<std::string, FileRange, std::less<>>& FileRanges() {
  static std::map<std::string, FileRange, std::less<>> ranges;
  return ranges;
}

// Whether a variable takes the text from the configuration file; otherwise why not.
bool TakesFileValue(const BLCVar& var, const BLString& text, const char*& why) {
  const BLString& type = var.GetType();
  // Only "f" and "i" variables are checked; text, bool and untyped ones take any text.
  if (type != "f" && type != "i") return true;
  const char* begin = text.GetText();
  char* end = nullptr;
  const locale_t locale = CLocale();
  errno = 0;
  const double value =
      locale == static_cast<locale_t>(nullptr) ? std::strtod(begin, &end) : strtod_l(begin, &end, locale);
  while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
  // The number must reach to the end of the text, trailing blanks and tabs aside: "12 " passes and
  // "12x" does not.
  if (end == begin || end == nullptr || *end != '\0') {
    why = "not a number";
    return false;
  }
  // This test must come before the range tests, since every ordered comparison with NaN is false
  // and "nan" would pass them.
  if (!std::isfinite(value) || errno == ERANGE) {
    why = "not a finite number";
    return false;
  }
  if (type == "i" && (value > INT_MAX || value < INT_MIN)) {
    why = "too large for a whole number";
    return false;
  }
  const auto range = FileRanges().find(std::string_view(var.GetName()));
  if (range != FileRanges().end() && (value < range->second.least || value > range->second.greatest)) {
    why = "out of range";
    return false;
  }
  return true;
}

bool IsTrueWord(const char* text) {
  return BLAnsiCompareNoCase(text, "on") == 0 || BLAnsiCompareNoCase(text, "enabled") == 0 ||
         BLAnsiCompareNoCase(text, "yes") == 0 || BLAnsiCompareNoCase(text, "1") == 0;
}

bool IsTrueWord(const char16_t* text) {
  return BLWideCompareNoCase(text, u"on") == 0 || BLWideCompareNoCase(text, u"enabled") == 0 ||
         BLWideCompareNoCase(text, u"yes") == 0 || BLWideCompareNoCase(text, u"1") == 0;
}

// ---------------------------------------------------------------------------------------------
// The installed configuration store.

constinit BLConfigStore* gConfigStore = nullptr;

bool CmdSet(const BLString& args) {
  BLCVarManager::GetInstance()->Set(args);
  return true;
}

BLConsoleCommand gCmdSet("set", CmdSet);

}  // namespace

// ---------------------------------------------------------------------------------------------
// BLCVar

BLCVar::BLCVar() : mType("?") {}

// Only the name's pointer is kept, so the text must outlive the variable. The type stays "?" until
// a constructor has stored its value.
void BLCVar::Init(const char* name, uint32_t flags) {
  mName = name;
  mFlags = flags;
  mType = "?";
}

// The handler is stored after the first value, so it is neither asked about nor told of it.
// Register's answer is not used: with a name already taken, the variable still works but Find
// returns the earlier one.
BLCVar::BLCVar(const char* name, float value, uint32_t flags, BLCVarChangeHandler handler) {
  Init(name, flags);
  SetFloat(value);
  BLCVarManager::GetInstance()->Register(this);
  mChangeHandler = handler;
  mType = "f";
}

// Without this overload a double literal would be ambiguous between the float, int and bool
// constructors.
BLCVar::BLCVar(const char* name, double value, uint32_t flags, BLCVarChangeHandler handler)
    : BLCVar(name, static_cast<float>(value), flags, handler) {}

BLCVar::BLCVar(const char* name, int value, uint32_t flags, BLCVarChangeHandler handler) {
  Init(name, flags);
  SetInt(value);
  BLCVarManager::GetInstance()->Register(this);
  mChangeHandler = handler;
  mType = "i";
}

BLCVar::BLCVar(const char* name, bool value, uint32_t flags, BLCVarChangeHandler handler) {
  Init(name, flags);
  SetBool(value);
  BLCVarManager::GetInstance()->Register(this);
  mChangeHandler = handler;
  mType = "b";
}

BLCVar::BLCVar(const char* name, const char* value, uint32_t flags, BLCVarChangeHandler handler) {
  Init(name, flags);
  SetString(BLString(value));
  BLCVarManager::GetInstance()->Register(this);
  mChangeHandler = handler;
  mType = "s";
}

BLCVar::BLCVar(const char* name, const char16_t* value, uint32_t flags,
               BLCVarWideChangeHandler handler) {
  Init(name, flags);
  SetWString(BLWString(value));
  BLCVarManager::GetInstance()->Register(this);
  mWideChangeHandler = handler;
  mType = "s";
}

BLCVar::BLCVar(const char* name, int value, BLCVarUntyped) {
  Init(name, 0);
  SetInt(value);
  BLCVarManager::GetInstance()->Register(this);
}

BLCVar::~BLCVar() {
  // A static variable may be destroyed when the manager is already gone, so Peek's result can be
  // null and is tested.
  if (BLCVarManager* manager = BLCVarManager::Peek()) manager->Unregister(this);
}

BLString BLCVar::FloatToText(float value) {
  char buffer[64];
  // The search below ends on a text that reads back equal, which NaN never does, so these values
  // are written directly.
  if (!std::isfinite(value)) {
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return BLString(buffer);
  }
  // The shortest text that reads back as the same float; 9 digits always do.
  for (int digits = 1; digits <= 9; ++digits) {
    // For 0.75 one digit gives "0.8", which reads back different, and two digits give "0.75",
    // which ends the loop.
    std::snprintf(buffer, sizeof(buffer), "%.*g", digits, static_cast<double>(value));
    if (ParseFloat(buffer) == value) break;
  }
  return BLString(buffer);
}

bool BLCVar::Ask(const BLString& text) {
  if ((mFlags & BLCVF_OVERRIDDEN) != 0) return false;
  // Only the narrow handler can refuse a change; the wide one is merely told afterwards. The text
  // it sees is the one before any conversion of bool words.
  return mChangeHandler == nullptr || mChangeHandler(this, kBLCVarAboutToChange, text);
}

// Called after all fields are set, because handlers and listeners may read any form of the value.
void BLCVar::Tell() {
  if (mChangeHandler != nullptr) mChangeHandler(this, kBLCVarChanged, mText);
  if (mWideChangeHandler != nullptr) mWideChangeHandler(this, kBLCVarChanged, mWideText);
  if (BLCVarManager* manager = BLCVarManager::Peek()) manager->NotifyListeners(this);
}

bool BLCVar::SetFloat(float value) {
  if ((mFlags & BLCVF_OVERRIDDEN) != 0) return false;
  BLString text = FloatToText(value);
  if (!Ask(text)) return false;
  // The bool follows the truncated integer: 0.5 stores mInt 0, mBool false, mFloat 0.5 and the
  // text "0.5".
  mInt = TruncateToInt(value);
  mBool = mInt != 0;
  mFloat = value;
  mWideText = text.ToWide();
  mText.Swap(text);
  Tell();
  return true;
}

bool BLCVar::SetInt(int value) {
  if ((mFlags & BLCVF_OVERRIDDEN) != 0) return false;
  BLString text = BLString::FromFormat("%d", value);
  if (!Ask(text)) return false;
  mInt = value;
  mBool = value != 0;
  // A float holds every whole number exactly only up to 16777216, so 16777217 is kept exactly in
  // mInt and mText but rounded here.
  mFloat = static_cast<float>(value);
  mWideText = text.ToWide();
  mText.Swap(text);
  Tell();
  return true;
}

bool BLCVar::SetBool(bool value) {
  if ((mFlags & BLCVF_OVERRIDDEN) != 0) return false;
  BLString text(value ? "1" : "0");
  if (!Ask(text)) return false;
  mInt = value ? 1 : 0;
  mFloat = value ? 1.0f : 0.0f;
  mBool = value;
  mWideText = value ? u"1" : u"0";
  mText.Swap(text);
  Tell();
  return true;
}

bool BLCVar::SetString(const BLString& given) {
  if ((mFlags & BLCVF_OVERRIDDEN) != 0) return false;
  BLString text(given);  // the given text may be one of this variable's own
  if (!Ask(text)) return false;
  BLWString wide = text.ToWide();
  // Without this step ParseInt would turn "on" into 0. For type "b" the true words become "1" and
  // everything else "0", so the number fields below follow from one digit.
  if (mType == "b") text = IsTrueWord(text.GetText()) ? "1" : "0";
  mInt = ParseInt(text.GetText());
  mFloat = ParseFloat(text.GetText());
  mBool = mInt != 0;
  mText.Swap(text);
  mWideText = std::move(wide);
  Tell();
  return true;
}

bool BLCVar::SetWString(const BLWString& given) {
  if ((mFlags & BLCVF_OVERRIDDEN) != 0) return false;
  BLWString wide(given);
  BLString text = wide.ToNarrow();
  if (!Ask(text)) return false;
  if (mType == "b") wide = IsTrueWord(wide.GetText()) ? u"1" : u"0";
  const BLString parsed = wide.ToNarrow();
  mInt = ParseInt(parsed.GetText());
  mFloat = ParseFloat(parsed.GetText());
  mBool = mInt != 0;
  mText.Swap(text);
  mWideText = std::move(wide);
  Tell();
  return true;
}

BLCVar& BLCVar::operator=(const char* text) {
  SetString(BLString(text));
  return *this;
}

BLCVar& BLCVar::operator=(const char16_t* text) {
  SetWString(BLWString(text));
  return *this;
}

BLCVar& BLCVar::operator=(const BLCVar& other) {
  // Takes over only the text, through SetString; name, flags, type and handlers stay, and a
  // refused change leaves the variable as it was.
  if (this != &other) SetString(other.mText);
  return *this;
}

bool BLCVar::Override(const BLString& text) {
  // Only the first override saves the value, so repeated ones keep the original: 5 overridden by 7
  // and then 9 returns to 5 on Restore.
  if ((mFlags & BLCVF_OVERRIDDEN) == 0) {
    mSavedText = mText;
    mSavedWideText = mWideText;
  }
  // The flag must be off for the setter to accept the text and on again afterwards, whether or not
  // the handler agreed, to lock out other setters.
  mFlags &= ~BLCVF_OVERRIDDEN;
  const bool changed = SetString(text);
  mFlags |= BLCVF_OVERRIDDEN;
  return changed;
}

bool BLCVar::Override(const BLWString& text) {
  if ((mFlags & BLCVF_OVERRIDDEN) == 0) {
    mSavedText = mText;
    mSavedWideText = mWideText;
  }
  mFlags &= ~BLCVF_OVERRIDDEN;
  const bool changed = SetWString(text);
  mFlags |= BLCVF_OVERRIDDEN;
  return changed;
}

bool BLCVar::Restore() {
  if ((mFlags & BLCVF_OVERRIDDEN) == 0) return false;
  mFlags &= ~BLCVF_OVERRIDDEN;
  return SetString(BLString(mSavedText));
}

bool BLCVar::RestoreWide() {
  if ((mFlags & BLCVF_OVERRIDDEN) == 0) return false;
  mFlags &= ~BLCVF_OVERRIDDEN;
  return SetWString(BLWString(mSavedWideText));
}

bool BLCVar::operator==(const BLCVar& other) const { return mText == other.mText; }
bool BLCVar::operator==(const char* text) const { return mText == text; }
bool BLCVar::operator==(const BLString& text) const { return mText == text; }
bool BLCVar::operator==(const char16_t* text) const { return mWideText == text; }
bool BLCVar::operator==(const BLWString& text) const { return mWideText == text; }

// ---------------------------------------------------------------------------------------------
// BLCVarManager

struct BLCVarManager::Impl {
  using Map = BLMapTree<BLString, BLCVar*>;
  Map vars;
  // The live entries of `vars` by name, for Find: the game asks for variables by name in its
  // per-tick code (the tick length among them, many times a tick), and each walk of the tree
  // compared a dozen names without regard to case, after copying the name asked for into a
  // string. Names are equal here exactly where the tree's order finds them equal.
  struct NoCaseHash {
    using is_transparent = void;
    // Each character is lowered before it is mixed in, because names that NoCaseEqual finds equal
    // must have equal hashes; otherwise the table would miss them.
    size_t operator()(std::string_view name) const {
      size_t hash = 14695981039346656037ull;
      for (const char c : name) hash = (hash ^ static_cast<unsigned char>(BLAnsiToLower(c))) * 1099511628211ull;
      return hash;
    }
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (BLAnsiToLower(a[i]) != BLAnsiToLower(b[i])) return false;
      return true;
    }
  };
  std::unordered_map<std::string, BLCVar*, NoCaseHash, NoCaseEqual> index;

  BLCVar* Lookup(std::string_view name) const {
    const auto found = index.find(name);
    return found != index.end() ? found->second : nullptr;
  }
  BLRingBuffer<BLCVarListener*> listeners;

  // Brackets a walk over the map: removals inside it only mark entries.
  class Walk {
   public:
    explicit Walk(Map& map) : mMap(map) { mMap.SetIterating(true); }
    ~Walk() { mMap.SetIterating(false); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

   private:
    Map& mMap;
  };
};

namespace {

// Changes of any manager's set of variables (a variable registered or unregistered, a manager
// made or destroyed), so that a remembered answer of Find is taken only while none happened.
std::atomic<uint64_t> gCVarIndexGeneration{1};

// The answers of Find by the address of the name asked (the game asks with the same constant
// names every tick, many times a tick), one small table per thread. A slot answers only for the
// same manager, while no variable came or went, and while the text at that address still is
// the name it remembers; it also remembers that no variable has the name.
struct CVarFindSlot {
  const char* name = nullptr;
  const void* manager = nullptr;
  uint64_t generation = 0;
  BLCVar* var = nullptr;
  // Holds names of up to 47 characters and the closing zero; Find does not remember longer ones.
  char text[48] = {};
};
constexpr size_t kCVarFindSlots = 64;
thread_local std::array<CVarFindSlot, kCVarFindSlots> tCVarFindSlots;

}  // namespace

// A new Impl may get the address of a destroyed one, which the slot's manager field alone could
// not tell apart; the raised counter can.
BLCVarManager::BLCVarManager() : mImpl(new Impl) { gCVarIndexGeneration.fetch_add(1, std::memory_order_relaxed); }

BLCVarManager::~BLCVarManager() {
  // Only variables created at run time belong to the manager. The map is emptied first so that
  // their destructors find nothing to unregister.
  BLList<BLCVar*> owned;
  for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node))
    if ((node->mValue->mFlags & BLCVF_OWNED) != 0) owned.AddTail(node->mValue);
  mImpl->vars.Clear();
  mImpl->index.clear();
  // mImpl is still needed here, since the destructors may call Unregister, which looks into the
  // emptied map.
  for (auto* node = owned.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  delete mImpl;
  gCVarIndexGeneration.fetch_add(1, std::memory_order_relaxed);
}

BLCVarManager* BLCVarManager::GetInstance() { return Obtain(); }

BLCVarManager* BLCVarManager::Peek() { return Get(); }

void BLCVarManager::DestroyInstance() { Destroy(); }

BLCVar* BLCVarManager::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto address = reinterpret_cast<uintptr_t>(name);
  CVarFindSlot& slot = tCVarFindSlots[(address ^ (address >> 6)) % kCVarFindSlots];
  const uint64_t generation = gCVarIndexGeneration.load(std::memory_order_relaxed);
  // strcmp guards against a buffer reused for another name at the same address. An untouched slot
  // has a null name and cannot match.
  if (slot.name == name && slot.manager == mImpl && slot.generation == generation &&
      std::strcmp(slot.text, name) == 0)
    return slot.var;
  BLCVar* var = mImpl->Lookup(name);
  const size_t length = std::strlen(name);
  if (length < sizeof(slot.text)) {
    slot.name = name;
    slot.manager = mImpl;
    // The counter value read before the lookup is stored, so a change during the lookup leaves the
    // slot out of date and unused.
    slot.generation = generation;
    slot.var = var;
    std::memcpy(slot.text, name, length + 1);
  }
  return var;
}

BLCVar* BLCVarManager::Find(const BLString& name) const { return mImpl->Lookup(name.GetText()); }

bool BLCVarManager::Register(BLCVar* var) {
  if (var == nullptr || var->mName == nullptr) return false;
  const BLString name(var->mName);
  // The first variable of a name keeps it. Tree and table are then changed together and the
  // counter is raised, so remembered answers, including "not found", expire.
  if (mImpl->vars.Find(name) != nullptr) return false;
  mImpl->vars.Insert(name, var);
  mImpl->index.emplace(name.GetText(), var);
  gCVarIndexGeneration.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void BLCVarManager::Unregister(BLCVar* var) {
  if (var == nullptr || var->mName == nullptr) return;
  Impl::Map::Node* node = mImpl->vars.Find(BLString(var->mName));
  // A variable whose name was already taken never entered the map; the comparison keeps its
  // destructor from removing the one that did.
  if (node != nullptr && node->mValue == var) {
    const auto indexed = mImpl->index.find(std::string_view(var->mName));
    if (indexed != mImpl->index.end()) mImpl->index.erase(indexed);
    // During a Walk the tree only marks the node, while the table entry above is gone at once, so
    // Find no longer returns the variable.
    mImpl->vars.RemoveNode(node);
    gCVarIndexGeneration.fetch_add(1, std::memory_order_relaxed);
  }
}

void BLCVarManager::GetVariables(BLList<BLCVar*>& out, uint32_t required, uint32_t excluded) const {
  out.RemoveAll();
  for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node)) {
    const uint32_t flags = node->mValue->mFlags;
    // Every required bit must be set and no excluded one; 0 for both lists all variables. The list
    // holds plain pointers to the live variables.
    if ((flags & required) == required && (flags & excluded) == 0) out.AddTail(node->mValue);
  }
}

void BLCVarManager::AddListener(BLCVarListener* listener) {
  if (listener != nullptr) mImpl->listeners.Push(listener);
}

void BLCVarManager::RemoveListener(BLCVarListener* listener) { mImpl->listeners.Remove(listener); }

void BLCVarManager::NotifyListeners(BLCVar* var) {
  for (int i = 0; i < mImpl->listeners.GetCount(); ++i) mImpl->listeners[i]->OnCVarChanged(var);
}

BLString BLCVarManager::FormatListing(const BLCVar& var) {
  const uint32_t flags = var.mFlags;
  char marks[4] = {(flags & BLCVF_READONLY) != 0 ? 'r' : '-', (flags & BLCVF_SAVE) != 0 ? 'p' : '-',
                   (flags & BLCVF_OWNED) != 0 ? 'a' : '-', '\0'};
  const char* name = var.mName != nullptr ? var.mName : "";
  if (var.mType == "b")
    return BLString::FromFormat("[%s][%s] %s = %s", var.mType.GetText(), marks, name, var.mBool ? "on" : "off");
  return BLString::FromFormat("[%s][%s] %s = \"%s\"", var.mType.GetText(), marks, name, var.mText.GetText());
}

bool BLCVarManager::Set(const BLString& text) {
  const BLCmdArgs args(text);
  if (args.GetCount() == 0) {
    BLRedrawSuspension suspension;
    Impl::Walk walk(mImpl->vars);
    for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node))
      BLConsolePrint("%s", FormatListing(*node->mValue).GetText());
    return true;
  }

  const BLString& name = args.GetArg(0);
  const bool hasValue = args.GetCount() > 1;
  // The value is the raw rest of the text after the blank that ends the name, quotes and
  // further blanks kept.
  BLString value;
  {
    // Scans the raw text, because BLCmdArgs has already split its own copy into arguments. Only
    // one blank is removed, so with two blanks between name and 5 the value is " 5", whose leading
    // blank the number parsers skip.
    const char* rest = text.GetText();
    while (*rest == ' ' || *rest == ',') ++rest;
    const char* blank = std::strchr(rest, ' ');
    if (blank != nullptr) value = blank + 1;
  }

  if (BLCVar* var = Find(name)) {
    if (!hasValue) {
      BLConsolePrint("%s", FormatListing(*var).GetText());
    } else if ((var->mFlags & BLCVF_READONLY) != 0) {
      BLConsolePrint("?%s is read only.", var->mName);
    } else {
      var->SetString(value);
    }
    return true;
  }

  if (hasValue) BLConsolePrint("?variable %s not found", name.GetText());
  // No variable has this exact name, so it serves as a search text: both sides are lowered and
  // each name containing it is listed.
  BLString pattern(name);
  pattern.MakeLower();
  BLRedrawSuspension suspension;
  Impl::Walk walk(mImpl->vars);
  bool matched = false;
  for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node)) {
    BLString lowered(node->mValue->mName);
    lowered.MakeLower();
    if (std::strstr(lowered.GetText(), pattern.GetText()) == nullptr) continue;
    BLConsolePrint("%s", FormatListing(*node->mValue).GetText());
    matched = true;
  }
  if (!matched) BLConsolePrint("!no matches found");
  return true;
}

// The store is not owned and never deleted here, so it must stay alive until another or null is
// set.
void BLCVarManager::SetConfigStore(BLConfigStore* store) { gConfigStore = store; }
BLConfigStore* BLCVarManager::GetConfigStore() { return gConfigStore; }

void BLCVarManager::GetConfigEntries(BLList<BLConfigEntry>& out) const {
  out.RemoveAll();
  for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node)) {
    const BLCVar* var = node->mValue;
    if ((var->mFlags & BLCVF_SAVE) == 0) continue;
    const bool overridden = (var->mFlags & BLCVF_OVERRIDDEN) != 0;
    // An override is temporary and must not reach the file, so the value saved by Override is
    // written instead.
    out.AddTail(BLConfigEntry{BLWString(var->mName), overridden ? var->mSavedWideText : var->mWideText});
  }
}

void BLCVarManager::ApplyConfigEntries(const BLList<BLConfigEntry>& entries) {
  for (auto* entry = entries.GetHead(); entry != nullptr; entry = entry->GetNext()) {
    const BLString name = entry->mValue.name.ToNarrow();
    // The window resolution never comes from the file.
    if (name == "r_xres" || name == "r_yres") continue;
    BLCVar* var = Find(name);
    if (var == nullptr || (var->mFlags & BLCVF_SAVE) == 0) continue;
    const BLString text = entry->mValue.value.ToNarrow();
    const char* why = "";
    if (!TakesFileValue(*var, text, why)) {
      BLConsolePrintf("?Configuration: %s = \"%s\" is refused (%s); it keeps %s", var->mName, text.GetText(), why,
                      var->mText.GetText());
      continue;
    }
    var->SetWString(entry->mValue.value);
  }
  Impl::Walk walk(mImpl->vars);
  for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node))
    BLConsolePrintf("cfg: %s = %s", node->mValue->mName, node->mValue->mText.GetText());
}

bool BLCVarManager::SaveConfig() {
  if (gConfigStore == nullptr) return false;
  BLList<BLConfigEntry> entries;
  GetConfigEntries(entries);
  return gConfigStore->Write(entries);
}

void BLCVarManager::LoadConfig() {
  BLList<BLConfigEntry> entries;
  // A failed Read may have filled part of the list; it is emptied, so the variables keep their
  // values, and ApplyConfigEntries still logs them.
  if (gConfigStore == nullptr || !gConfigStore->Read(entries)) entries.RemoveAll();
  ApplyConfigEntries(entries);
}

void BLCVarManager::RestoreAll() {
  // Restore calls handlers, which may unregister variables; the Walk keeps the nodes valid until
  // the loop ends.
  Impl::Walk walk(mImpl->vars);
  for (Impl::Map::Node* node = mImpl->vars.First(); node != nullptr; node = mImpl->vars.Next(node))
    if ((node->mValue->mFlags & BLCVF_OVERRIDDEN) != 0) node->mValue->Restore();
}

BLCVarRange::BLCVarRange(const BLCVar& var, double least, double greatest) {
  // A later range for the same name replaces the earlier one. Ranges bind only values from the
  // configuration file; the set command and the setters do not look at them.
  FileRanges()[var.GetName()] = FileRange{least, greatest};
}
