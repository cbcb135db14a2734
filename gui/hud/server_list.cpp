/*
 * Keeps the found multiplayer games in sorted order and shows them in rows. AddOrUpdateServer
 * copies a matchmaking result into an entry and marks the list dirty, and the next Update
 * refreshes the rows once, however many games came in. Changing the sort column or direction
 * re-sorts and refreshes at once. Rows read their entry by index in SetItem, and a press on a row
 * travels back through the list as a selection or a join event. The sort keys are shared by all
 * lists, while entries and the dirty flag belong to one list.
 */
#include "gui/hud/server_list.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "baselib/text_format.h"
#include "gui/hud/hud_bind.h"
#include "net/matchmaking.h"
#include "ui/button.h"
#include "ui/define.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"
#include "ui/values.h"

namespace {

// Two presses on a row closer than this are a double press.
constexpr double kServerListDoublePress = 0.3;

// The vector is built on first use and handed out by reference, so a change made through one list
// is seen by all the others. It must never be empty, since callers take front() without a test.
std::vector<UITrvServerList::SortKey>& ServerListSortKeys() {
  static std::vector<UITrvServerList::SortKey> keys = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  return keys;
}

// Folds to upper case one character at a time, for example 0xE9 to 0xC9. 0xDF and 0xFF lie outside
// the range and stay as they are, as does everything above Latin-1.
char16_t ServerListFoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  // The Latin-1 letters of the game's code page (not the multiplication and division signs).
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  return c;
}

BLWString ServerListUpperCase(const BLWString& text) {
  std::u16string out(text.GetText(), static_cast<size_t>(text.GetLength()));
  for (char16_t& c : out) c = ServerListFoldCase(c);
  return BLWString(out.c_str());
}

// Orders by folded character codes, not by the rules of a language. The terminating 0 is compared
// like any character and is the smallest, so "Fire" comes before "Fire 2", and the loop cannot run
// past the shorter text.
int ServerListCompareNoCase(const BLWString& a, const BLWString& b) {
  const char16_t* x = a.GetText();
  const char16_t* y = b.GetText();
  for (;; ++x, ++y) {
    const int cx = ServerListFoldCase(*x);
    const int cy = ServerListFoldCase(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (*x == 0) return 0;
  }
}

// Takes a 64-bit difference so that subtracting two 32-bit values cannot overflow, and narrows it
// to -1, 0 or 1 before it becomes an int.
int ServerListSign(int64_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int ServerListColumnDifference(int column, const ServerListEntry& a, const ServerListEntry& b) {
  switch (column) {
    case UITrvServerList::kPing:
      return ServerListSign(int64_t{a.ping} - b.ping);
    case UITrvServerList::kFreeSlots:
      // Players minus capacity is the negative number of free slots, so ascending order puts the
      // emptiest games first: 1 of 4 gives -3 and sorts before 3 of 4 with -1.
      return ServerListSign((int64_t{a.playerCount} - a.maxPlayers) - (int64_t{b.playerCount} - b.maxPlayers));
    case UITrvServerList::kPassword:
      return ServerListSign(int64_t{a.password} - b.password);
    case UITrvServerList::kGameMode:
      return ServerListSign(int64_t{a.gameMode} - b.gameMode);
    case UITrvServerList::kServerName:
      return ServerListCompareNoCase(a.serverName, b.serverName);
    case UITrvServerList::kMapTitle:
      return ServerListCompareNoCase(a.mapTitle, b.mapTitle);
    default:
      // An unknown column counts as a tie, and Compare moves on to the next key.
      return 0;
  }
}

void ServerListSetAwake(UIElement* element, bool awake) {
  if (element != nullptr) element->SetAwake(awake);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The list

BLWString UITrvServerList::MapTitle(const std::string& mapFile) {
  // Pairs of map file name and title text id. The whole name has to match, so a file name with a
  // folder in front finds no title.
  static constexpr const char* kMaps[][2] = {{"Pelan_fp1.zqm", "ID_FP_TITLE_MAP1"},
                                             {"Pelan_fp2.zqm", "ID_FP_TITLE_MAP2"},
                                             {"Pelan_fp3.zqm", "ID_FP_TITLE_MAP3"},
                                             {"Pelan_fpx.zqm", "ID_FP_TITLE_MAP_OSTREL_1"},
                                             {"Kalen_fp.zqm", "ID_FP_TITLE_MAP_KALEN"}};
  for (const auto& map : kMaps)
    if (strcasecmp(mapFile.c_str(), map[0]) == 0) return BLLookupText(BLString(map[1]).ToWide());
  return BLWString();
}

int UITrvServerList::Compare(const ServerListEntry& a, const ServerListEntry& b) {
  // Decided before any key and untouched by the direction, so running games stay at the bottom
  // even in a descending list. It also means that their ping of -1 is never compared with a real
  // one.
  if ((a.running != 0) != (b.running != 0)) return a.running != 0 ? 1 : -1;
  for (const SortKey& key : ServerListSortKeys()) {
    const int difference = ServerListColumnDifference(key.first, a, b);
    // Only the key that decides applies its direction. Pings 40 and 90 give -1 when ascending and
    // 1 when descending; equal pings pass to the next key, which has a direction of its own.
    if (difference != 0) return key.second == 1 ? -difference : difference;
  }
  return 0;
}

const std::vector<UITrvServerList::SortKey>& UITrvServerList::GetSortKeys() { return ServerListSortKeys(); }

void UITrvServerList::ResetSortKeys() { ServerListSortKeys() = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}; }

int UITrvServerList::GetSortColumn() { return ServerListSortKeys().front().first; }

int UITrvServerList::GetSortDirection() { return ServerListSortKeys().front().second; }

int UITrvServerList::FindServer(const char* address) const {
  if (address == nullptr) return -1;
  for (size_t i = 0; i < mEntries.size(); ++i)
    if (strcasecmp(mEntries[i]->address.c_str(), address) == 0) return static_cast<int>(i);
  return -1;
}

// The pointer stays valid when the list is sorted or grows, since the entries are separate heap
// objects and only their owners move. It ends with ClearServers or Clear. An index, by contrast,
// can mean another game after an insertion or a sort.
const ServerListEntry* UITrvServerList::GetEntry(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return mEntries[static_cast<size_t>(index)].get();
}

bool UITrvServerList::AddOrUpdateServer(const MatchmakingServer& server) {
  const int found = FindServer(server.address.c_str());
  // A full list still accepts news about games it already holds; only an unknown address is
  // refused.
  if (found < 0 && GetCount() >= kMaxEntries) return false;
  // Stays null for a known game and owns the entry for a new one, so the test further down also
  // tells whether an insertion is due.
  std::unique_ptr<ServerListEntry> made;
  ServerListEntry* entry = nullptr;
  if (found >= 0) {
    entry = mEntries[static_cast<size_t>(found)].get();
  } else {
    made = std::make_unique<ServerListEntry>();
    entry = made.get();
  }
  entry->address = server.address;
  entry->serverName = BLString(server.serverName.c_str()).ToWide();
  entry->running = server.running ? 1 : 0;
  // A running game shows no ping, whatever the server reported; SetItem turns the negative value
  // into a dash.
  entry->ping = server.running ? -1 : server.ping;
  entry->gameMode = server.gameMode;
  entry->password = server.password ? 1 : 0;
  entry->players = BLString(server.players.c_str()).ToWide();
  entry->nation = ServerListUpperCase(BLString(server.nation.c_str()).ToWide());
  entry->mapTitle = MapTitle(server.map);
  entry->playerCount = server.playerCount;
  entry->maxPlayers = server.maxPlayers;
  if (made != nullptr) {
    // Finds the first entry that sorts after the new one, so a game equal in all keys goes behind
    // its equals. With pings 20, 40, 40, 70 and the rest alike, a new 40 lands at index 3.
    size_t at = 0;
    while (at < mEntries.size() && Compare(*made, *mEntries[at]) >= 0) ++at;
    mEntries.insert(mEntries.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
    // A selection from 1 on follows its game; a selection at 0 stays on the front entry.
    const int selected = GetSelected();
    // Inserting at or before the selected row pushes that game down by one: with 3 selected and an
    // insertion at 1, the selection becomes 4. An insertion at 4 leaves it at 3.
    if (selected > 0 && selected >= static_cast<int>(at)) SetSelected(selected + 1);
  }
  mDirty = true;
  return true;
}

// Removes the games but leaves the row refresh to the next Update, whereas Clear also resets the
// base list and leaves nothing pending.
void UITrvServerList::ClearServers() {
  mEntries.clear();
  mDirty = true;
}

void UITrvServerList::Clear() {
  mEntries.clear();
  mDirty = false;
  UIList::Clear();
}

void UITrvServerList::Sort() {
  std::sort(mEntries.begin(), mEntries.end(),
            [](const std::unique_ptr<ServerListEntry>& a, const std::unique_ptr<ServerListEntry>& b) {
              // Strictly below 0, as std::sort requires: equal entries must not count as less.
              // Their order among themselves is not kept.
              return Compare(*a, *b) < 0;
            });
  Refresh(true);
}

void UITrvServerList::SortBy(int column) {
  std::vector<SortKey>& keys = ServerListSortKeys();
  if (keys.front().first == column) return;
  const auto it = std::find_if(keys.begin(), keys.end(), [column](const SortKey& key) { return key.first == column; });
  if (it == keys.end()) return;
  // Moves the chosen key to the front and shifts those before it back by one. From 0 1 2 3 4 5,
  // column 3 gives 3 0 1 2 4 5. The key brings along the direction it last had, and the former
  // primary column becomes the first tie-breaker.
  std::rotate(keys.begin(), it, it + 1);
  Sort();
}

void UITrvServerList::SetSortDirection(int direction) {
  if (direction != 0 && direction != 1) return;
  SortKey& primary = ServerListSortKeys().front();
  if (primary.second == direction) return;
  primary.second = direction;
  Sort();
}

void UITrvServerList::Update() {
  UIList::Update();
  if (mDirty) {
    Refresh(true);
    mDirty = false;
  }
}

bool UITrvServerList::HandleEvent(const UIEvent& event) {
  // The event may come from a text or button deep inside a row, so the parents are followed
  // upwards until this list is met. Wheel events from elsewhere, or without a sender, go to the
  // base class.
  if ((event.code == kUIEventWheelUp || event.code == kUIEventWheelDown) && event.value > 0.0f)
    for (const UIElement* element = event.sender; element != nullptr; element = element->GetParent())
      if (element == this) {
        Scroll(event.code == kUIEventWheelUp ? -1 : 1);
        Refresh(true);
        return true;
      }
  return UIList::HandleEvent(event);
}

// ---------------------------------------------------------------------------------------------
// The rows

bool UITrvServerListElement::PostLoad() { return BindElements(); }

bool UITrvServerListElement::BindElements() {
  // All children are looked up before Ok gives the overall result, so one missing name does not
  // stop the others from being bound.
  TrvLayoutBinder bind(*this, UITrvServerList::kRowType);
  bind.Required("btnSelect", mSelect);
  bind.Required("btnDoubleSelect", mDoubleSelect);
  bind.Required("bmpLock", mLock);
  bind.Required("btnLockHelp", mLockHelp);
  bind.Required("textServerName", mServerName);
  bind.Required("textSlots", mSlots);
  bind.Required("textGameMode", mGameMode);
  bind.Required("textMap", mMap);
  bind.Required("textPing", mPing);
  bind.Required("bmpHighlight", mHighlight);
  // The colours are optional: without the define or its "value" attribute the member keeps its
  // white default, and binding does not fail.
  const auto readColor = [this](const char* name, BLColor& color) {
    if (UIDefine* define = FindDefine(name, true))
      if (const BLWString* value = define->FindAttribute("value")) color = UIParseColor(value->GetText());
  };
  readColor("colorOpen", mColorOpen);
  readColor("colorRunning", mColorRunning);
  return bind.Ok();
}

void UITrvServerListElement::SetItem(UIList* list, int index, int row, bool selected) {
  const auto* servers = dynamic_cast<const UITrvServerList*>(list);
  const ServerListEntry* entry = servers != nullptr ? servers->GetEntry(index) : nullptr;
  // The text children are used below without tests of their own, so BindElements must have
  // succeeded before a row is filled. Without an entry the children keep their content and only
  // the base class is told.
  if (entry != nullptr && mSelect != nullptr) {
    const BLColor& color = entry->running != 0 ? mColorRunning : mColorOpen;
    ServerListSetAwake(mLock, entry->password != 0);
    ServerListSetAwake(mLockHelp, entry->password != 0);
    mServerName->SetText(entry->serverName);
    mSlots->SetText(BLWString::FromFormat(u"%d/%d", entry->playerCount, entry->maxPlayers));
    if (entry->gameMode == 3)
      mGameMode->SetTextId(BLWString(u"ID_FREEPLAY_NEVERENDING"));
    else if (entry->gameMode == 4)
      mGameMode->SetTextId(BLWString(u"ID_FREEPLAY_CHALLENGE"));
    else
      mGameMode->SetText(BLWString(u"?"));
    mPing->SetText(entry->ping < 0 ? BLWString(u"-") : BLWString::FromFormat(u"%d", entry->ping));
    // The map title is not among the texts coloured here, so it keeps its own colour for open and
    // running games alike.
    for (UIStaticText* text : {mServerName, mSlots, mGameMode, mPing}) text->SetTextColor(color);
    mMap->SetText(entry->mapTitle);
    ServerListSetAwake(mHighlight, selected);
    // The highlight and the select button swap places: a selected row shows the first and puts the
    // second to sleep. HandleEvent therefore counts presses on both buttons, so that a double
    // press still works after the first press has selected the row.
    ServerListSetAwake(mSelect, !selected);
  }
  UIListElement::SetItem(list, index, row, selected);
}

bool UITrvServerListElement::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr &&
      (event.sender == mSelect || event.sender == mDoubleSelect)) {
    auto* list = dynamic_cast<UITrvServerList*>(GetParent());
    if (event.sender == mSelect && list != nullptr && list->GetEntry(GetItemIndex()) != nullptr) {
      // The old index is read before the change, because both the row that loses the selection and
      // the one that gains it have to be redrawn.
      const int previous = list->GetSelected();
      list->SetSelected(GetItemIndex());
      list->UpdateElement(previous);
      list->UpdateElement(GetItemIndex());
    }
    const double now = UIGetFrameTimes().engineTime;
    // The time belongs to the row, so presses on two different rows do not add up. Presses at 10.0
    // and 10.2 s join, presses at 10.0 and 10.4 s do not. The start value far in the past keeps
    // the very first press from counting as a second one.
    if (now - mLastPress < kServerListDoublePress && list != nullptr) {
      UIEvent join;
      join.code = kUITrvServerListJoin;
      // With the list as sender, the receiver can read the selected game from it.
      join.sender = list;
      if (UIManager* manager = UIManager::Get()) manager->SendEvent(join);
    }
    mLastPress = now;
    return true;
  }
  return UIListElement::HandleEvent(event);
}
