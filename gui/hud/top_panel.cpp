/*
 * Moves the HUD's top panel between closed, half open and open, and switches the page shown in it.
 * Clicks and the auto-open timer lead to OpenPage or Slide, which set the target state; Update
 * then moves the panel there frame by frame, while StandAt jumps without a slide. A shown vehicle
 * info has to slide out before the panel opens, so OpenPage may only leave a request that Update
 * carries out. LoadLayout must have bound the elements before buttons and pages react.
 */
#include "gui/hud/top_panel.h"

#include <cstdio>

#include "baselib/archive.h"
#include "game/missions/supervisor.h"
#include "game/session/game.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/message_ticker.h"
#include "gui/hud/objectives.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/quest_box.h"
#include "gui/hud/vehicle_info.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/time.h"

// Runs before a load and after a failed bind, because the pointers refer to elements of the layout
// being replaced.
void CTrvTopPanel::ForgetElements() {
  mOpenButton = mCloseButton = nullptr;
  for (UIGeneralButton*& tab : mTabs) tab = nullptr;
  for (UIElement*& page : mPages) page = nullptr;
}

bool CTrvTopPanel::LoadLayout() {
  ForgetElements();
  if (!LoadFromFile(mLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvTopPanel");
  bind.Required("btnOpen", mOpenButton);
  bind.Required("btnClose", mCloseButton);
  for (int i = 0; i < kTabButtons; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "btn%d", i + 1);
    // Disabled until the second loop knows whether the tab has a page.
    if (bind.Required(name, mTabs[i])) mTabs[i]->Disable();
    std::snprintf(name, sizeof(name), "page%d", i + 1);
    mPages[i] = bind.Optional<UIElement>(name);
  }
  if (!bind.Ok()) {
    // Nothing of a half-bound layout stays to be reached.
    ForgetElements();
    Clear();
    return false;
  }
  // A tab opens its page: the tabs of the pages the layout has are offered, the others not shown.
  for (int i = 0; i < kTabButtons; ++i) {
    if (mPages[i] != nullptr) {
      mTabs[i]->Enable();
      mTabs[i]->WakeUp();
    } else {
      mTabs[i]->Sleep();
    }
  }
  // A reload keeps the current page; with mPage at 0 the quests page is prepared, so the panel has
  // contents when it opens.
  ShowPageContents(mPage != 0 ? mPage : kQuestsPage);
  // Kept to the top of the window (a tall window's, not the logical screen's).
  SetScreenEdges(kUIEdgeNone, kUIEdgeMin);
  // mState already holds the target during a slide, so a reload in mid-slide ends it at its
  // destination.
  StandAt(mState);
  return true;
}

// Pages count from 1 while the array counts from 0; 0, meaning no page, gives null.
UIElement* CTrvTopPanel::GetPageContents(int page) const {
  return page >= 1 && page <= kTabButtons ? mPages[page - 1] : nullptr;
}

// Asks the elements, not mPage: closing sets mPage to 0 but leaves the contents awake, so the two
// can differ.
int CTrvTopPanel::GetShownPage() const {
  for (int i = 0; i < kTabButtons; ++i)
    if (mPages[i] != nullptr && !mPages[i]->IsSleeping()) return i + 1;
  return 0;
}

// A number without a page element puts all the pages to sleep.
void CTrvTopPanel::ShowPageContents(int page) {
  for (int i = 0; i < kTabButtons; ++i) {
    if (mPages[i] == nullptr) continue;
    if (i + 1 == page)
      mPages[i]->WakeUp();
    else
      mPages[i]->Sleep();
  }
}

float CTrvTopPanel::GetPanelY() const { return GetTransform().mAnchorY + GetTransform().mOffsetY; }

void CTrvTopPanel::SetPanelY(float y) {
  UITransform& t = GetTransform();
  // With the vertical anchor at 0 the offset alone is the position, so GetPanelY returns the y set
  // here.
  t.SetAnchor(t.mAnchorX, 0.0f);
  t.mOffsetY = y;
}

void CTrvTopPanel::ShowButtonsFor(int state) {
  // Open: the close button shows; closed or half open: the open button.
  const bool open = state == kOpen;
  if (mOpenButton != nullptr) {
    if (open)
      mOpenButton->Sleep();
    else
      mOpenButton->WakeUp();
  }
  if (mCloseButton != nullptr) {
    if (open)
      mCloseButton->WakeUp();
    else
      mCloseButton->Sleep();
  }
}

void CTrvTopPanel::StandAt(int state) {
  mSliding = false;
  mState = state;
  SetPanelY(kStateY[state]);
  ShowButtonsFor(state);
}

void CTrvTopPanel::MoveVehicleInfo(bool afterPanel) {
  CTrvVehicleInfo* info = TRVInterface::gVehicleInfo;
  UIElement* parent = GetParent();
  UIContainer* container = parent != nullptr ? parent->AsContainer() : nullptr;
  // Only when both stand in the same container.
  if (info == nullptr || container == nullptr || info->GetParent() != parent) return;
  if (afterPanel)
    container->MoveChildAfter(info, this);
  else
    container->MoveChildBefore(info, this);
}

// The state changes at once, before the panel has moved. Starting from the present position lets a
// slide that reverses another continue without a jump.
void CTrvTopPanel::StartSlide(int state) {
  mState = state;
  mSliding = true;
  mSlideTime = 0.0f;
  mSlideStart = GetPanelY();
}

void CTrvTopPanel::StartOpening() {
  StartSlide(kOpen);
  if (mOpenButton != nullptr) mOpenButton->Sleep();
  if (mCloseButton != nullptr) mCloseButton->WakeUp();
  // The tutorial instruction makes room for the open panel; Slide wakes it again.
  CTrvTutorialInstruction& tutorial = TRVInterface::GetTutorialInstruction();
  if (tutorial.IsActive()) tutorial.Sleep();
}

void CTrvTopPanel::OpenPage(int page) {
  ShowPageContents(page);
  // Also true while the panel is still sliding open, so the slide goes on and only the contents
  // change.
  if (mState == kOpen) {
    mPage = page;
    return;
  }
  CTrvVehicleInfo* info = TRVInterface::gVehicleInfo;
  if (info != nullptr && info->IsShown()) {
    // Update starts the opening once the vehicle info has finished sliding out.
    mPendingOpen = true;
    info->SlideOut();
  } else {
    StartOpening();
  }
  // Set even while the opening is pending, which keeps the auto-open timer from asking for the
  // same page again.
  mPage = page;
}

// Rests half open only if close is false and a stored or script flag asks for it; otherwise it
// closes. Already being in the chosen state, or on the way to it, changes nothing.
void CTrvTopPanel::Slide(bool close) {
  CTrvTutorialInstruction& tutorial = TRVInterface::GetTutorialInstruction();
  if (close || (!mStoredHalfOpen && !mScriptHalfOpen)) {
    if (mState == kClosed) return;
    StartSlide(kClosed);
    // Leaving the auto-open page starts its delay, even while the panel was still sliding open
    // for it (when the update does not count the time on the page).
    if (mAutoOpenPage != 0 && mPage == mAutoOpenPage) mAutoOpenStart = UIGetFrameTimes().runningTime;
    mPage = 0;
  } else {
    if (mState == kHalfOpen) return;
    StartSlide(kHalfOpen);
    if (mOpenButton != nullptr) mOpenButton->Sleep();
    if (mCloseButton != nullptr) mCloseButton->WakeUp();
    // Placed after the panel before the slide begins; Update puts it back in front once a closing
    // slide has ended.
    MoveVehicleInfo(true);
  }
  if (tutorial.IsActive()) tutorial.WakeUp();
}

void CTrvTopPanel::ResetPosition(bool closed) {
  StandAt(closed || (!mStoredHalfOpen && !mScriptHalfOpen) ? kClosed : kHalfOpen);
}

void CTrvTopPanel::SetAutoOpenPage(int page, float delay) {
  // Repeating the same page neither restarts the wait nor takes over a new delay.
  if (page == mAutoOpenPage) return;
  mAutoOpenPage = page;
  mAutoOpenDelay = delay;
  // Makes the delay count as already elapsed: with a delay of 30 and a running time of 5, 5 -
  // (-30) = 35 >= 30, so the first opening needs no wait.
  mAutoOpenStart = -delay;
}

void CTrvTopPanel::SetButtonsUnfiltered(bool on) {
  for (UIGeneralButton* button : {mOpenButton, mCloseButton})
    if (button != nullptr) button->SetUnfiltered(on);
}

void CTrvTopPanel::SetButtonsBlinking(bool on) {
  for (UIGeneralButton* button : {mOpenButton, mCloseButton})
    if (button != nullptr) button->SetBlinking(on, true);
}

void CTrvTopPanel::ResetForNewGame() {
  mStoredHalfOpen = false;
  mScriptHalfOpen = false;
  mPendingOpen = false;
  mPage = 0;
  mAutoOpenPage = 0;
  mAutoOpenDelay = 0.0f;
  mAutoOpenStart = 0.0f;
  StandAt(kClosed);
}

bool CTrvTopPanel::WriteState(BLArchive& archive) {
  // The half-open flag in force: a panel that a script held half open comes back half open.
  archive.WriteBool(mStoredHalfOpen || mScriptHalfOpen);
  // ReadState must read the same two values in this order.
  archive.WriteInt32(mPage);
  return !archive.HasFailed();
}

bool CTrvTopPanel::ReadState(BLArchive& archive) {
  bool halfOpen = false;
  int32_t page = 0;
  archive.ReadBool(halfOpen);
  archive.ReadInt32(page);
  // Values are read into locals first, so a failed archive leaves the panel as it was.
  if (archive.HasFailed()) return false;
  mStoredHalfOpen = halfOpen;
  mPendingOpen = false;
  if (page != 0) {
    StandAt(kOpen);
    mPage = page;
    ShowPageContents(page);
  } else {
    StandAt(halfOpen ? kHalfOpen : kClosed);
    mPage = 0;
  }
  return true;
}

void CTrvTopPanel::Update() {
  UINonModalDialog::Update();
  const UIFrameTimes times = UIGetFrameTimes();
  CTrvVehicleInfo* info = TRVInterface::gVehicleInfo;
  if (mPendingOpen) {
    // Waits for the slide-out; until then the ticker, objectives and quest rows below are not
    // updated either.
    if (info != nullptr && info->IsSliding()) return;
    mPendingOpen = false;
    if (mState != kOpen) {
      // The info may have been shown again meanwhile, so it is sent out once more and the request
      // stays.
      if (info != nullptr && info->IsShown()) {
        mPendingOpen = true;
        info->SlideOut();
      } else {
        StartOpening();
      }
    }
    return;
  }
  if (mSliding) {
    mSlideTime += times.smoothedFrameTime;
    // Linear in time: from y -200 to 0, t = 0.25 gives -150. At 1 or more the target is set
    // exactly, so a long frame cannot overshoot.
    const float t = mSlideTime / kSlideSeconds;
    const float target = kStateY[mState];
    if (t >= 1.0f) {
      mSliding = false;
      SetPanelY(target);
      // During a slide to half open the close button is shown; on arrival the open button replaces
      // it.
      if (mState != kOpen) {
        if (mOpenButton != nullptr) mOpenButton->WakeUp();
        if (mCloseButton != nullptr) mCloseButton->Sleep();
      }
      if (mState == kClosed) MoveVehicleInfo(false);
    } else {
      SetPanelY(mSlideStart + (target - mSlideStart) * t);
    }
  } else if (mAutoOpenPage != 0) {
    const float now = times.runningTime;
    if (mPage == mAutoOpenPage) {
      // Renewed on each such frame, so the delay runs from the moment the page is left.
      mAutoOpenStart = now;
    } else if (now - mAutoOpenStart >= mAutoOpenDelay) {
      OpenPage(mAutoOpenPage);
      ESupervisor* supervisor = ESupervisor::Get();
      if (mAutoOpenPage == 1 && Game::Get() != nullptr && supervisor != nullptr)
        supervisor->PlayHint(BLWString(u"HINT_MAP"), BLWString());
    }
  }
  if (TRVInterface::gMessageTicker != nullptr) TRVInterface::gMessageTicker->UpdateTicker();
  if (TRVInterface::gObjectives != nullptr) TRVInterface::gObjectives->UpdateFromPanel();
  // The quest rows follow the freeplay controller's quests and the budget (nothing while the
  // quest box sleeps).
  if (TRVInterface::gQuestBox != nullptr && TRVInterface::gTopPanel == this) TRVInterface::gQuestBox->Refresh();
}

bool CTrvTopPanel::HandleEvent(const UIEvent& event) {
  // The quest box gets the event first, and only from the registered panel; what it handles goes
  // no further.
  if (TRVInterface::gQuestBox != nullptr && TRVInterface::gTopPanel == this && TRVInterface::gQuestBox->HandleEvent(event))
    return true;
  if (event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mOpenButton) {
      OpenPage(kQuestsPage);
      return true;
    }
    for (int i = 0; i < kTabButtons; ++i)
      if (event.sender == mTabs[i] && mPages[i] != nullptr) {
        OpenPage(i + 1);
        return true;
      }
    if (event.sender == mCloseButton) {
      // From open the panel goes back to where it rests (half open while a flag holds it
      // there); from half open it closes.
      Slide(mState != kOpen);
      return true;
    }
  }
  return UINonModalDialog::HandleEvent(event);
}
