// The loading page in the running program: the session's front end reaches it through the HUD's
// port, the savegame loader through its hooks, the start keys through the application.
#include "app/savegame.h"
#include "app/session_app.h"
#include "gui/frontend/loading_screen.h"
#include "gui/hud/ingame_menus.h"

namespace {

// Holds no pointer to the page: each call fetches the current instance, so a call made while there
// is none does nothing. EnableStart, Begin and Close also need the page to be open. Setup does
// not, since it is the call that shows the page.
class TrvLoadingPort final : public TRVInterface::LoadingScreenPort {
 public:
  void Setup(int32_t number, int32_t startKind, bool silent) override {
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get()) page->Setup(number, startKind, silent);
  }
  void SetText(const char* textId) override {
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get()) page->SetBriefingText(textId);
  }
  void ShowCursor() override {
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get()) page->ShowCursor();
  }
  void SetProgress(float fraction, bool noRender) override {
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get()) page->SetProgress(fraction, noRender);
  }
  void EnableStart() override {
    // A finish notice that arrives after the page was closed must not switch its start buttons on.
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get(); page != nullptr && page->IsOpen()) page->EnableStart(true);
  }
  void Begin() override {
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get(); page != nullptr && page->IsOpen()) page->Begin();
  }
  bool IsShown() const override {
    const CTrvLoadingScreen* page = CTrvLoadingScreen::Get();
    return page != nullptr && page->IsOpen();
  }
  void Close() override {
    if (CTrvLoadingScreen* page = CTrvLoadingScreen::Get(); page != nullptr && page->IsOpen()) page->Close();
  }
};

// The single port object. Its address is what the uninstall compares to tell whether this port is
// still the installed one.
TrvLoadingPort gTrvLoadingPort;

// A savegame's page: silent, with the file's mission values; a campaign mission's briefing is
// the page's own, anything else shows the loading text.
void TrvLoadingShowForSavegame(int first, int second, bool silent, const char* textId) {
  CTrvLoadingScreen* page = CTrvLoadingScreen::Get();
  if (page == nullptr) return;
  // Setup has to run first: IsCampaignBriefing below answers for the game just set up, and a text
  // set earlier would precede that preparation.
  page->Setup(first, second, silent);
  if (!page->IsCampaignBriefing()) page->SetBriefingText(textId);
}
// Going through the port gives this hook, and the close hook below, the port's check that the page
// is open.
void TrvLoadingFinished() { gTrvLoadingPort.EnableStart(); }
void TrvLoadingClose() { gTrvLoadingPort.Close(); }

bool TrvLoadingStartKey() {
  CTrvLoadingScreen* page = CTrvLoadingScreen::Get();
  return page != nullptr && page->StartIfReady();
}

}  // namespace

namespace FrontEnd {

// The new page is handed over as a raw pointer and not remembered here; the functions above find
// it through CTrvLoadingScreen::Get().
CTrvBaseWindow* MakeLoadingScreen() { return new CTrvLoadingScreen(); }

void InstallLoadingScreenHooks(bool install) {
  SaveGameHooks& save = GetSaveGameHooks();
  if (install) {
    TRVInterface::SetLoadingScreenPort(&gTrvLoadingPort);
    save.showLoadingScreen = &TrvLoadingShowForSavegame;
    save.loadingFinished = &TrvLoadingFinished;
    save.closeLoadingScreen = &TrvLoadingClose;
    SetAppBriefingStart(&TrvLoadingStartKey);
    return;
  }
  // The port and the three savegame hooks are cleared only while they still hold this file's own
  // entries, so a replacement installed in the meantime stays in place.
  if (TRVInterface::GetLoadingScreenPort() == &gTrvLoadingPort) TRVInterface::SetLoadingScreenPort(nullptr);
  if (save.showLoadingScreen == &TrvLoadingShowForSavegame) save.showLoadingScreen = nullptr;
  if (save.loadingFinished == &TrvLoadingFinished) save.loadingFinished = nullptr;
  if (save.closeLoadingScreen == &TrvLoadingClose) save.closeLoadingScreen = nullptr;
  SetAppBriefingStart(nullptr);
}

}  // namespace FrontEnd
