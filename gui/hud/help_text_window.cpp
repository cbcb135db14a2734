/*
 * Builds the help page of one unit in a chain: ShowHelp finds the unit, PersonRecord or
 * VehicleRecord turns it into string-table ids, FillTexts looks up and wraps the two long texts,
 * and ShowPage displays one page of the current one. HandleEvent then just changes mPage or
 * mTextMode and calls ShowPage again, without wrapping anew. The wrapped lines, the page counts,
 * the mode and the page are the state these methods share. mPausedGame pairs the pause made by
 * ShowHelp with the resume in SetClosed.
 */
#include "gui/hud/help_text_window.h"

#include <memory>

#include "audio/music.h"
#include "baselib/stringtable.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/navigator.h"
#include "gui/hud/unit_info_bar.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_format.h"

namespace {

struct HelpTextVehicleCodeEntry {
  int32_t type;
  const char* code;
};
// The numbers have gaps, such as 9 and 19, so the table is searched by value and not indexed.
constexpr HelpTextVehicleCodeEntry kHelpTextVehicleCodes[] = {
    {1, "FGRR"},   {2, "FGRB"},   {3, "FGRI"},   {4, "ASF"},   {5, "DEKON"}, {6, "DLK"},    {7, "RW"},
    {8, "TLF"},    {10, "FLB"},   {11, "LPF"},   {12, "FMB"},  {13, "TFMB"}, {14, "SW"},    {15, "MTW"},
    {16, "PHC"},   {17, "STW"},   {18, "WAW"},   {20, "ITW"},  {21, "NEF"},  {22, "RHC"},   {23, "RHF"},
    {24, "RTW"},   {100, "FGRC"}, {101, "TRL"},  {102, "FGRT"}, {200, "GTF"}, {201, "LFKF"}, {300, "GTW"},
    {301, "SEKHC"}, {302, "SEKDF"}, {303, "SEKD"}, {410, "FWDF"}, {411, "FWD"}};

// The equipment a vehicle carries, by its object flags, in the order the window lists it.
struct HelpTextVehicleEquipment {
  uint32_t flag;
  const char* id;
};
// Unlike the roles below, several entries can apply to one vehicle; VehicleRecord goes through the
// whole table and collects each match.
constexpr HelpTextVehicleEquipment kHelpTextVehicleEquipment[] = {
    {OF_WITH_CHAINSAW, "ID_NAME_CHAIN SAW"}, {OF_WITH_FIREEXTINGUISHER, "ID_NAME_FIRE EXTINGUISHER"},
    {OF_WITH_HOSE, "ID_NAME_FIRE HOSE"},     {OF_WITH_JUMPPAD, "ID_NAME_JUMP PAD"},
    {OF_WITH_SHEARS, "ID_NAME_JAWS OF LIFE"}, {OF_WITH_ROADBLOCK, "ID_NAME_ROAD BLOCK"}};

struct HelpTextEquipmentWord {
  uint32_t value;
  const char* word;
};
// The words become parts of string-table ids, so changing one changes which texts are looked up.
constexpr HelpTextEquipmentWord kHelpTextEquipmentWords[] = {
    {1, "FIRE EXTINGUISHER"}, {2, "JAWS OF LIFE"}, {4, "CHAIN SAW"},      {8, "JUMP PAD"},
    {16, "ROAD BLOCK"},       {32, "FLASH GRENADE"}, {64, "PISTOL"},       {128, "RIFLE"},
    {256, "FIRE HOSE"},       {512, "AXE"},          {4096, "REDIRECTSIGN"}, {16384, "MEGAPHONE"},
    {0x200000, "GLOVES"},     {0x800000, "HANDCUFFS"}, {0x1000000, "BARRIER TAPE"}};

// The person roles in the order they are tested: the role word and the default equipment word
// (null: the role has no equipment of its own).
struct HelpTextRole {
  bool (*test)(const EPerson&);
  const char* word;
  const char* defaultEquipment;
};
// PersonRecord stops at the first test that succeeds, so the order decides the role of a person
// who passes more than one.
const HelpTextRole kHelpTextRoles[] = {
    {[](const EPerson& p) { return p.IsDoctor(); }, "DOCTOR", nullptr},
    {[](const EPerson& p) { return p.IsParamedic(); }, "PARAMEDICS", nullptr},
    {[](const EPerson& p) { return p.IsDogLeader(); }, "DOG LEADER", nullptr},
    {[](const EPerson& p) { return p.IsFirefighterWithGloves(); }, "FIREFIGHTER", "GLOVES"},
    {[](const EPerson& p) { return p.IsFirefighterWithMask(); }, "FIREFIGHTERMASK", "GLOVES"},
    {[](const EPerson& p) { return p.IsHazmatFirefighter(); }, "FIREFIGHTERABC", "GLOVES"},
    {[](const EPerson& p) { return p.IsDiver(); }, "DIVER", nullptr},
    {[](const EPerson& p) { return p.IsPoliceman(); }, "POLICEMAN", "REDIRECTSIGN"},
    {[](const EPerson& p) { return p.IsShooter(); }, "SHOOTER", "HANDCUFFS"},
    // The sharp shooter's rifle is not used: the role takes the rule without role equipment.
    {[](const EPerson& p) { return p.IsSharpShooter(); }, "SHARP SHOOTER", nullptr},
    {[](const EPerson& p) { return p.IsEngineer(); }, "ENGINEER", nullptr},
};

// Widens char by char without decoding, which is right for the ASCII ids and codes of this file;
// null gives an empty string.
std::u16string HelpTextWide(const char* text) {
  std::u16string wide;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) wide.push_back(static_cast<char16_t>(*c));
  return wide;
}

// Falls back to the id itself when there is no table or no entry, so a missing text appears in the
// window as its id.
std::u16string HelpTextLookup(const std::u16string& id) {
  const BLStringTable* table = BLStringTable::GetInstance();
  const char16_t* text = table != nullptr ? table->Lookup(id.c_str()) : nullptr;
  return text != nullptr ? std::u16string(text) : id;
}

// The backslash is not a break character, so a written backslash-n stays inside its piece, where
// WrapText looks for it.
bool HelpTextIsBreak(char16_t c) {
  constexpr char16_t kBreaks[] = u"\n ,.!?-|:;";
  for (const char16_t* b = kBreaks; *b != u'\0'; ++b)
    if (*b == c) return true;
  return false;
}

// Calls the button only when its state really changes, and accepts null.
void HelpTextEnable(UIGeneralButton* button, bool enabled) {
  if (button == nullptr) return;
  if (enabled && button->IsDisabled()) button->Enable();
  if (!enabled && !button->IsDisabled()) button->Disable();
}

bool HelpTextMultiplayer() {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

}  // namespace

// An unlisted number such as 9 gives an empty code, and VehicleRecord then builds bare prefixes
// like "ID_NAME_".
const char* CTrvHelpTextWindow::VehicleCode(int32_t type) {
  for (const HelpTextVehicleCodeEntry& entry : kHelpTextVehicleCodes)
    if (entry.type == type) return entry.code;
  return "";
}

// Compares the whole value, not single bits: 2 gives "JAWS OF LIFE", but 3 matches no entry and
// gives null, upon which PersonRecord takes the role's default word.
const char* CTrvHelpTextWindow::EquipmentWord(uint32_t equipment) {
  for (const HelpTextEquipmentWord& entry : kHelpTextEquipmentWords)
    if (entry.value == equipment) return entry.word;
  return nullptr;
}

// The role gives the name, and role plus equipment give the other ids. A gloved firefighter with
// equipment value 512 gets "ID_NAME_FIREFIGHTER", "ID_PURPOSE_FIREFIGHTER_AXE",
// "ID_CONTROLS_FIREFIGHTER_AXE" and "ID_NAME_AXE"; with a value that has no word, GLOVES takes the
// place of AXE.
CTrvHelpTextWindow::Record CTrvHelpTextWindow::PersonRecord(const EPerson& person) {
  Record record;
  const HelpTextRole* role = nullptr;
  for (const HelpTextRole& candidate : kHelpTextRoles) {
    if (candidate.test(person)) {
      role = &candidate;
      break;
    }
  }
  // A person without a listed role gets an empty record; FillTexts skips its empty ids and ends
  // with one blank page per text.
  if (role == nullptr) return record;
  const std::u16string word = HelpTextWide(role->word);
  record.name = u"ID_NAME_" + word;
  // These roles ignore what the person holds: a doctor gets "ID_PURPOSE_DOCTOR" whatever the
  // equipment value is.
  if (role->defaultEquipment == nullptr) {
    record.purpose = u"ID_PURPOSE_" + word;
    record.controls = u"ID_CONTROLS_" + word;
    record.equipment = u" ";
    return record;
  }
  const char* held = EquipmentWord(person.GetEquipment());
  const char* equipment = held != nullptr ? held : role->defaultEquipment;
  const std::u16string equipmentWord = HelpTextWide(equipment);
  if (equipmentWord.empty()) {
    record.purpose = record.controls = record.equipment = u" ";
    return record;
  }
  record.purpose = u"ID_PURPOSE_" + word + u"_" + equipmentWord;
  record.controls = u"ID_CONTROLS_" + word + u"_" + equipmentWord;
  record.equipment = u"ID_NAME_" + equipmentWord;
  return record;
}

// Name, purpose and controls are ids, but the equipment is finished, localised text, because it
// may join several names. ShowHelp therefore sets it with SetText, where a person's equipment goes
// through SetTextId.
CTrvHelpTextWindow::Record CTrvHelpTextWindow::VehicleRecord(const EVehicle& vehicle) {
  Record record;
  const std::u16string code = HelpTextWide(VehicleCode(vehicle.GetFunctionType()));
  record.name = u"ID_NAME_" + code;
  record.purpose = u"ID_PURPOSE_" + code;
  record.controls = u"ID_CONTROLS_" + code;
  for (const HelpTextVehicleEquipment& entry : kHelpTextVehicleEquipment) {
    if (!vehicle.HasFlag(entry.flag)) continue;
    // The separator goes in before every name but the first, so one item stands without a comma.
    if (!record.equipment.empty()) record.equipment += u", ";
    record.equipment += HelpTextLookup(HelpTextWide(entry.id));
  }
  return record;
}

// Each piece runs up to the next break character, which stays with it (a line feed ends the
// piece and is dropped). A piece that would make the line too wide starts the next line; a
// backslash-n in a piece ends the line there; a line feed ends it after the piece.
void CTrvHelpTextWindow::WrapText(const std::u16string& text, float width, const Measure& measure,
                                  std::vector<std::u16string>& lines) {
  // For example, with a width of 8 and one unit per character, "Go now, unit" splits into "Go ",
  // "now,", " " and "unit". The first three fill the line to exactly 8, which still fits; "unit"
  // would make it 12, so the lines become "Go now, " and "unit".
  std::u16string current;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && !HelpTextIsBreak(text[end])) ++end;
    std::u16string piece;
    bool lineFeed = false;
    // No break character is left, so the remainder is the last piece, and moving to the end of the
    // text stops the loop.
    if (end >= text.size()) {
      piece = text.substr(at);
      at = text.size();
    } else if (text[end] == u'\n') {
      piece = text.substr(at, end - at);
      lineFeed = true;
      at = end + 1;
    } else {
      // The extra character keeps the space or punctuation mark with its word; JoinLines relies on
      // this.
      piece = text.substr(at, end - at + 1);
      at = end + 1;
    }
    const std::u16string candidate = current + piece;
    const size_t escape = piece.find(u"\\n");
    if (measure(candidate) > width) {
      lines.push_back(current);
      current = piece;
    } else if (escape != std::u16string::npos) {
      // A piece this short is the backslash-n with at most one character beside it, such as the
      // following space, and goes onto the line whole.
      if (piece.size() <= 3) {
        lines.push_back(candidate);
        current.clear();
      } else {
        // With "end\\nNew " the line takes "end" and the two marker characters, and "New " starts
        // the next one. The marker stays in the stored line; the 2 below steps over its backslash
        // and its n.
        lines.push_back(current + piece.substr(0, escape) + u"\\n");
        current = piece.substr(escape + 2);
      }
    } else if (lineFeed) {
      // An empty piece counts too: two line feeds in a row store an empty line, which takes up one
      // of the page's twelve.
      lines.push_back(candidate);
      current.clear();
    } else {
      current = candidate;
    }
  }
  if (!current.empty()) lines.push_back(current);
}

// Adds nothing between the lines, since WrapText leaves the space or punctuation mark at the end
// of the line it closes. Both ends are clamped, so a short last page can be asked for with a full
// page's range.
std::u16string CTrvHelpTextWindow::JoinLines(const std::vector<std::u16string>& lines, int first, int last) {
  std::u16string joined;
  for (int i = first < 0 ? 0 : first; i <= last && i < static_cast<int>(lines.size()); ++i) {
    if (i == 0 && lines[0].empty()) continue;
    joined += lines[static_cast<size_t>(i)];
  }
  return joined;
}

// If any step of the lookup fails, the bitmap keeps the picture it had.
void CTrvHelpTextWindow::SetVehiclePicture(UIStaticBitmap* bitmap, const EVehicle& vehicle) {
  if (bitmap == nullptr || TRVInterface::gInfos == nullptr) return;
  const Prototype* prototype = vehicle.GetPrototype();
  const InfoPortrait* portrait =
      prototype != nullptr ? TRVInterface::gInfos->FindPortrait(prototype->mName) : nullptr;
  if (portrait == nullptr) return;
  // The file name follows the folder text directly, so a separator has to be part of unitFolder.
  bitmap->SetBitmap(BLWString::FromFormat(u"%lsinfo.dds", portrait->unitFolder.GetText()), false);
}

// Forgets the bound elements without touching them. A null mDescription afterwards tells ShowHelp
// and HandleEvent that no layout is bound.
void CTrvHelpTextWindow::Unbind() {
  mBack = mTextNext = mTextPrev = mMission = mControls = nullptr;
  mBox = nullptr;
  mUnitName = mUnitEquipment = mDescription = mEquipmentHeader = mPageInfo = nullptr;
  mPreview = nullptr;
  mVehiclePicture = nullptr;
  mDialog = nullptr;
}

bool CTrvHelpTextWindow::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvHelpTextWindow");
  // The elements are bound to locals first and copied to the members after the check, so the
  // members are either all set or all null.
  UIGeneralButton *back = nullptr, *next = nullptr, *prev = nullptr, *mission = nullptr, *controls = nullptr;
  bind.Required("btnBack", back);
  bind.Required("btnTextNext", next);
  bind.Required("btnTextPrev", prev);
  bind.Required("btnMission", mission);
  bind.Required("btnControls", controls);
  UIElement* box = bind.Required<UIElement>("helptextbox");
  UIStaticText* name = bind.Required<UIStaticText>("unithelpunitname");
  UIStaticText* equipment = bind.Required<UIStaticText>("unithelpunitequipment");
  UIStaticText* description = bind.Required<UIStaticText>("unitdescription");
  UIStaticText* header = bind.Required<UIStaticText>("unithelpequipmentheader");
  UIStaticText* pageInfo = bind.Required<UIStaticText>("pageinfo");
  UIEntityPreview* preview = bind.Required<UIEntityPreview>("v_bitmap_p");
  UIStaticBitmap* picture = bind.Required<UIStaticBitmap>("vehiclePic");
  UIElement* dialog = bind.Required<UIElement>("helptextdialog");
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  mBack = back;
  mTextNext = next;
  mTextPrev = prev;
  mMission = mission;
  mControls = controls;
  mBox = box;
  mUnitName = name;
  mUnitEquipment = equipment;
  mDescription = description;
  mEquipmentHeader = header;
  mPageInfo = pageInfo;
  mPreview = preview;
  mVehiclePicture = picture;
  // Picture and preview take turns: ShowHelp wakes the one that suits the unit and puts the other
  // to sleep.
  mVehiclePicture->Sleep();
  mDialog = dialog;
  float x = 0.0f, y = 0.0f;
  CentreOnScreen(mDialog->GetWidth(), mDialog->GetHeight(), x, y);
  mDialog->SetPosition(x, y);
  return true;
}

void CTrvHelpTextWindow::Clear() {
  // Has to come first, so that no member still points to an element once the base has cleared the
  // window.
  Unbind();
  CTrvBaseWindow::Clear();
}

UIGeneralButton* CTrvHelpTextWindow::GetButton(const char* id) const {
  // A std::string must not be built from a null pointer, so a null id becomes an empty name, which
  // matches no button.
  const std::string name = id != nullptr ? id : "";
  if (name == "btnBack") return mBack;
  if (name == "btnTextNext") return mTextNext;
  if (name == "btnTextPrev") return mTextPrev;
  if (name == "btnMission") return mMission;
  if (name == "btnControls") return mControls;
  return nullptr;
}

void CTrvHelpTextWindow::SetClosed() {
  CTrvBaseWindow::SetClosed();
  // Without the flag, closing a window that paused nothing would resume a game paused by something
  // else.
  if (mPausedGame && !HelpTextMultiplayer()) {
    TRVInterface::HudResumeGame();
    if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
  }
  Sleep();
  // Cleared after the test above, so a second call does not resume again and the next ShowHelp can
  // pause anew.
  mPausedGame = false;
}

void CTrvHelpTextWindow::ShowHelp(Prototype* prototype, int kind) {
  ShowDialog();
  // Leaves before the pause, since without a bound layout the element pointers used below are
  // null.
  if (mDescription == nullptr) return;
  SlideIn(0.0f);
  // Both records are emptied, so after a change from a person to a vehicle the person's record
  // does not linger.
  mPersonRecord = Record();
  mVehicleRecord = Record();
  mTextMode = 0;
  // When help is requested again while the window is open, the flag prevents a second pause; one
  // pause is thus matched by the one resume in SetClosed.
  if (!HelpTextMultiplayer() && !mPausedGame) {
    if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
    TRVInterface::HudPauseGame(true);
    mPausedGame = true;
  }
  BringToFront();

  // The unit whose rules give the texts: the first selected one, or a temporary object made of
  // the prototype (never added to the scene, gone when the texts are made).
  std::unique_ptr<EPerson> tempPerson;
  // The owners live until the function returns, because the plain pointers below may refer to them
  // while the records are built.
  std::unique_ptr<EVehicle> tempVehicle;
  const EPerson* person = nullptr;
  const EVehicle* vehicle = nullptr;
  if (prototype == nullptr) {
    EScene* scene = EScene::Get();
    // Takes the head of the selection alone; with no scene, an empty selection or another kind of
    // object, both unit pointers stay null and the page is blank.
    const auto* head = scene != nullptr ? scene->GetSelection().GetHead() : nullptr;
    EGenericObject* object = head != nullptr ? head->mValue : nullptr;
    if (object != nullptr && object->GetKind() == AK_PERSON) {
      person = dynamic_cast<const EPerson*>(object);
      if (person != nullptr) mPreview->SetPrototype(object->GetPrototype(), true, false);
      mPreview->WakeUp();
      mVehiclePicture->Sleep();
      kind = kKindPerson;
    } else if (object != nullptr && object->GetKind() == AK_VEHICLE) {
      vehicle = dynamic_cast<const EVehicle*>(object);
      if (vehicle != nullptr) SetVehiclePicture(mVehiclePicture, *vehicle);
      mVehiclePicture->WakeUp();
      mPreview->Sleep();
      kind = kKindVehicle;
    } else {
      kind = -1;
    }
  } else if (kind == kKindPerson) {
    mVehiclePicture->Sleep();
    mPreview->WakeUp();
    mPreview->SetPrototype(prototype, true, false);
    tempPerson = std::make_unique<EPerson>(prototype, uint8_t{1});
    person = tempPerson.get();
  } else {
    // Any kind other than kKindPerson is treated as a vehicle here.
    mPreview->Sleep();
    tempVehicle = std::make_unique<EVehicle>(prototype, uint8_t{1});
    vehicle = tempVehicle.get();
    SetVehiclePicture(mVehiclePicture, *vehicle);
    mVehiclePicture->WakeUp();
  }

  if (person != nullptr) {
    mPersonRecord = PersonRecord(*person);
    mUnitName->SetTextId(BLWString(mPersonRecord.name.c_str()));
    mUnitEquipment->SetTextId(BLWString(mPersonRecord.equipment.c_str()));
    mEquipmentHeader->SetTextId(BLWString(u"ID_UNITHELP_EQUIPMENT_HEADER"));
    FillTexts(mPersonRecord);
  } else if (vehicle != nullptr) {
    mVehicleRecord = VehicleRecord(*vehicle);
    mUnitName->SetTextId(BLWString(mVehicleRecord.name.c_str()));
    mUnitEquipment->SetText(BLWString(mVehicleRecord.equipment.c_str()));
    mEquipmentHeader->SetTextId(BLWString(u"ID_UNITHELP_CARRY_EQUIPMENT_HEADER"));
    FillTexts(mVehicleRecord);
  } else {
    // The empty record still clears the lines of the unit shown before, so its texts cannot
    // reappear.
    FillTexts(Record());
  }
  // Reset before ShowPage, since the page last viewed may not exist in the new unit's text.
  mPage = 0;
  ShowPage();
  // The purpose text is showing, so its own button is disabled and the controls button offers the
  // other text.
  HelpTextEnable(mMission, false);
  HelpTextEnable(mControls, true);
}

void CTrvHelpTextWindow::FillTexts(const Record& record) {
  mPurposeLines.clear();
  mControlsLines.clear();
  UIStaticText* description = mDescription;
  // Measures by putting each candidate into the description element itself, so the widths come
  // from the element that will show the text. This leaves the last candidate in it, so ShowPage
  // has to run afterwards, as it does in ShowHelp.
  const Measure measure = [description](const std::u16string& text) {
    description->SetText(BLWString(text.c_str()));
    return description->GetTextWidth();
  };
  const float width = description->GetWidth() - kWrapMargin;
  // An empty id is skipped and leaves its list empty, which PageCount still counts as one page.
  if (!record.purpose.empty()) WrapText(HelpTextLookup(record.purpose), width, measure, mPurposeLines);
  if (!record.controls.empty()) WrapText(HelpTextLookup(record.controls), width, measure, mControlsLines);
  // Counted once per unit: 12 lines give (12 - 1) / 12 + 1 = 1 page, 13 lines give 2 and 25 give
  // 3.
  mPurposePages = PageCount(static_cast<int>(mPurposeLines.size()));
  mControlsPages = PageCount(static_cast<int>(mControlsLines.size()));
}

void CTrvHelpTextWindow::ShowPage() {
  const std::vector<std::u16string>& lines = mTextMode == 0 ? mPurposeLines : mControlsLines;
  const int pages = GetPageCount();
  const std::u16string text = JoinLines(lines, mPage * kLinesPerPage, mPage * kLinesPerPage + kLinesPerPage - 1);
  float height = 0.0f;
  int count = 0;
  mDescription->SetWrappedText(BLWString(text.c_str()), height, count);
  const BLWString pageText = UILookupText(BLWString(u"ID_PAGE_TEXT"));
  // The player sees pages counted from 1, so page 0 of 3 reads "1 / 3" after the localised word.
  mPageInfo->SetText(BLWString::FromFormat(u"%ls %d / %d", pageText.GetText(), mPage + 1, pages));
  HelpTextEnable(mTextPrev, mPage > 0);
  HelpTextEnable(mTextNext, mPage + 1 < pages);
}

bool CTrvHelpTextWindow::HandleEvent(const UIEvent& event) {
  // The sender must not be null, because it would equal a button pointer that is not bound.
  if (event.code != kUIEventClick || event.sender == nullptr || mDescription == nullptr)
    return UIContainer::HandleEvent(event);
  const UIElement* sender = event.sender;
  if (sender == mBack) {
    // Closes directly without a fade-out, and this call also resumes the game and the music if
    // ShowHelp paused them.
    SetClosed();
    return true;
  }
  if (sender == mTextNext) {
    // The bound is checked here as well as through the disabled button, so mPage stays within the
    // current text's pages.
    if (mPage + 1 < GetPageCount()) ++mPage;
    ShowPage();
    return true;
  }
  if (sender == mTextPrev) {
    if (mPage > 0) --mPage;
    ShowPage();
    return true;
  }
  if (sender == mMission || sender == mControls) {
    mTextMode = sender == mMission ? 0 : 1;
    // The two texts can differ in length: page 2 of a three-page purpose would lie past the end of
    // a one-page controls text.
    mPage = 0;
    ShowPage();
    HelpTextEnable(mMission, mTextMode != 0);
    HelpTextEnable(mControls, mTextMode == 0);
    return true;
  }
  return UIContainer::HandleEvent(event);
}
