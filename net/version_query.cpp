/*
 * Runs a chain of HTTP requests, one at a time, through a request layer that others may share.
 * Step holds the state machine: state 0 loads the address lists, states 1 and 2 try addresses
 * until one gives a readable version, and the later states put their questions to that same
 * address. Odd states start a request and the even ones from 2 on wait for its answer. Only the
 * version is essential; when a later request fails, the machine moves on without its result.
 */
#include "net/version_query.h"

#include <cstdio>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "net/http_request.h"

BLCVar zq_versionservices("zq_versionservices", "", BLCVF_SAVE);

namespace {

VersionQuery* gQuery = nullptr;

// The address list file is local, but read only up to a size no sound list comes near.
constexpr int kMaxListFileBytes = 64 * 1024;

bool ReadListFile(std::string& contents) {
  const char16_t* const url = u"save:UpdateNotify";
  if (!BLFileSystem::Exists(url)) return false;
  BLFile* file = BLFileSystem::Open(url, BLFM_READ);
  if (file == nullptr) return false;
  char chunk[1024];
  int got = 0;
  // The size is tested before each read, so the text can pass the limit by less than one chunk.
  // End of file and a read error both end the loop, and what was read so far is kept.
  while (static_cast<int>(contents.size()) < kMaxListFileBytes && (got = file->Read(chunk, sizeof chunk)) > 0)
    contents.append(chunk, static_cast<size_t>(got));
  BLFileSystem::Close(file);
  return true;
}

bool HasControlCharacters(const std::string& text) {
  for (char c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // taken for control characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// `text` without blanks and line ends at its end.
std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
    text.pop_back();
  return text;
}

// Splits `text` at every `separator`; a last piece is kept only when it is not empty. False when
// there are more than the allowed addresses, or one is too long or holds control characters.
bool SplitAddresses(const std::string& text, char separator, bool keepEmpty, std::vector<std::string>& out) {
  // With keepEmpty, "a\n\nb\n" gives "a", "" and "b"; without it, "a" and "b". On failure the
  // pieces taken so far stay in the output, so callers must clear or discard it.
  out.clear();
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    if (!piece.empty() && piece.back() == '\r') piece.pop_back();
    start = end + 1;
    if (piece.empty() && !keepEmpty) continue;
    if (out.size() == VersionQuery::kMaxAddresses || piece.size() > VersionQuery::kMaxAddressLength ||
        HasControlCharacters(piece))
      return false;
    out.push_back(std::move(piece));
  }
  return true;
}

// A decimal number of at most five digits.
bool ReadNumber(const std::string& text, int& value) {
  // Five digits give at most 99999, so the sum below cannot overflow an int. Signs and blanks are
  // refused as well.
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Letters, digits and "-._~" stay; every other byte becomes "%XX".
std::string PercentEncode(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '~') {
      out += c;
    } else {
      // Room for the percent sign, two hex digits and the closing NUL; a blank becomes %20.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      out += escaped;
    }
  }
  return out;
}

// The application's variable, or `fallback` when the program has none of that name.
const BLCVar* FindVar(const char* name) {
  // Null both when there is no variable manager and when the name is unknown; IntVar and TextVar
  // turn either into their fallback.
  BLCVarManager* manager = BLCVarManager::Peek();
  return manager != nullptr ? manager->Find(name) : nullptr;
}
int IntVar(const char* name, int fallback) {
  const BLCVar* var = FindVar(name);
  return var != nullptr ? var->GetInt() : fallback;
}
std::string TextVar(const char* name, const char* fallback) {
  const BLCVar* var = FindVar(name);
  return var != nullptr ? std::string(var->GetString().GetText()) : std::string(fallback);
}

}  // namespace

VersionQuery* VersionQuery::Create() {
  if (gQuery == nullptr) gQuery = new VersionQuery(*GDurOzoLayer::Create());
  return gQuery;
}

VersionQuery* VersionQuery::Get() { return gQuery; }

void VersionQuery::Destroy() {
  // The query holds a reference to the layer, so it is deleted before the layer is destroyed.
  delete gQuery;
  gQuery = nullptr;
  GDurOzoLayer::Destroy();
}

VersionQuery::VersionQuery(GDurOzoLayer& layer, ListReader reader)
    : mLayer(layer), mReader(reader != nullptr ? reader : &ReadListFile) {}

int VersionQuery::Start() {
  const int previous = mState;
  if (mState == kNotStarted) mState = 0;
  // Brings a dismissed patch notice back without asking the service again; a finished query is
  // never restarted.
  if (mState == kDismissed) mState = kFinished;
  return previous;
}

void VersionQuery::Dismiss() {
  if (mState == kFinished) mState = kDismissed;
}

void VersionQuery::Update() {
  if (mState < 0) return;
  // The layer advances first, so a request that ends during this update is already seen by the
  // step below.
  mLayer.Update();
  Step();
}

bool VersionQuery::NextAddress(std::string& address) {
  if (mUseList) {
    if (mNextIndex < mList.size()) {
      address = mList[mNextIndex++];
      return true;
    }
    // The index is shared by both lists and therefore starts again at 0. The switch is final: the
    // file's list is not tried a second time.
    mUseList = false;
    mNextIndex = 0;
  }
  if (mNextIndex < mBuiltIn.size()) {
    address = mBuiltIn[mNextIndex++];
    return true;
  }
  return false;
}

bool VersionQuery::Request(const char* command) {
  if (mAddress.empty()) return false;
  const std::string type = TextVar("zq_ver_type", "f");
  // The variables' texts are encoded so that a character such as & cannot start a new parameter.
  // Only the first character of the type is sent, so the fallbacks give ver=2,0,f.
  const BLString url = BLString::FromFormat(
      "%s?guid={%s}&product=torvekpelan&esd=no&lang=%s&ver=%d,%d,%s&cmd=%s", mAddress.c_str(),
      PercentEncode(s_appguid.GetString().GetText()).c_str(), PercentEncode(s_language.GetString().GetText()).c_str(),
      IntVar("zq_ver_major", 2), IntVar("zq_ver_minor", 0), PercentEncode(type.substr(0, 1)).c_str(), command);
  return mLayer.MakeRequest(url.GetText());
}

bool VersionQuery::Answered(std::string& answer) const {
  if (!mLayer.IsDone() || !mLayer.IsAccepted()) return false;
  // A line end after the answer would otherwise make the number check and the control character
  // check refuse it.
  answer = TrimEnd(mLayer.GetAnswer().GetText());
  return true;
}

// "major,minor", or one number read as both.
void VersionQuery::TakeVersion(const std::string& answer) {
  const size_t comma = answer.find(',');
  int major = 0;
  int minor = 0;
  // "3" is read as 3,3. "2,1,5" fails because the minor part "1,5" is not a number.
  const bool read = comma == std::string::npos
                        ? ReadNumber(answer, major) && ReadNumber(answer, minor)
                        : ReadNumber(answer.substr(0, comma), major) && ReadNumber(answer.substr(comma + 1), minor);
  if (!read) {
    BLConsolePrintf("!VersionQuery: version answer '%.32s' is not major,minor", answer.c_str());
    // An unreadable answer counts like a failed request: the next address is tried.
    mState = 1;
    return;
  }
  mVersionAnswer = answer.c_str();
  const int ownMajor = IntVar("zq_ver_major", 2);
  // Minor counts only when the majors are equal: against an own version of 2,0, the answer 2,1 is
  // newer and 1,9 is not.
  mNewer = major > ownMajor || (major == ownMajor && minor > IntVar("zq_ver_minor", 0));
  mState = 3;
}

void VersionQuery::Step() {
  // A request of another user of the layer is awaited before this query starts one.
  const bool starts = mState == 1 || mState == 3 || mState == 5 || mState == 7;
  if (starts && mLayer.IsInProgress()) return;
  const bool waits = mState == 2 || mState == 4 || mState == 6 || mState == 8;
  if (waits && mLayer.IsInProgress()) return;
  std::string answer;
  switch (mState) {
    case 0: {
      std::string contents;
      if (mReader(contents) && !SplitAddresses(contents, '\n', true, mList)) {
        BLConsolePrintf("!VersionQuery: the address list file is ignored (more than %d addresses or one too long)",
                        kMaxAddresses);
        mList.clear();
      }
      if (!SplitAddresses(zq_versionservices.GetString().GetText(), ' ', false, mBuiltIn)) {
        BLConsolePrintf("!VersionQuery: zq_versionservices is ignored (more than %d addresses or one too long)",
                        kMaxAddresses);
        mBuiltIn.clear();
      }
      mState = 1;
      break;
    }
    case 1:
      // The file's list keeps empty lines, and reaching one ends the query here, even when
      // addresses remain after it or in the built-in list.
      if (!NextAddress(mAddress) || mAddress.empty()) {
        mState = kFinished;
        break;
      }
      // When the request cannot be made the state stays 1, so the next update tries the following
      // address.
      if (Request("recentversion")) mState = 2;
      break;
    case 2:
      if (Answered(answer))
        TakeVersion(answer);
      else
        mState = 1;
      break;
    case 3:
      mState = Request("durozolist") ? 4 : 5;
      break;
    case 4: {
      std::vector<std::string> list;
      if (Answered(answer)) {
        // Split into a local list so that a refused answer leaves the present one intact. An
        // accepted empty answer empties it. Later requests are unaffected, since mAddress is a
        // copy.
        if (SplitAddresses(answer, ' ', false, list))
          mList = std::move(list);
        else
          BLConsolePrintf("!VersionQuery: address list answer ignored (more than %d addresses or one too long)",
                          kMaxAddresses);
      }
      mState = 5;
      break;
    }
    case 5:
      mState = Request("matchmakingserver") ? 6 : 7;
      break;
    case 6:
      if (Answered(answer) && !answer.empty() && answer.size() <= kMaxAddressLength && !HasControlCharacters(answer))
        mMatchmakingServer = answer.c_str();
      mState = 7;
      break;
    case 7:
      // Without a newer version the patch address is not asked for and the query ends here.
      mState = mNewer && Request("recentredirect") ? 8 : kFinished;
      break;
    case 8:
      // The length is checked before the prefix is added, so the stored address can be up to 7
      // characters longer than the limit.
      if (Answered(answer) && !answer.empty() && answer.size() <= kMaxAddressLength && !HasControlCharacters(answer))
        mPatchUrl = (answer.rfind("http://", 0) == 0 ? answer : "http://" + answer).c_str();
      mState = kFinished;
      break;
    default:
      break;
  }
}
