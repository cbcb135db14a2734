// The GUI tests' set-up: the UI manager initialised and active on a 1024 x 768 window, a clock
// stepped by hand, the input manager on a hand-driven back end and a console that keeps its
// lines; and small elements that record what the manager does to them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/bitmap_manager.h"
#include "app/renderer_setup.h"
#include "baselib/console.h"
#include "input/fake_backend.h"
#include "input/inputmgr.h"
#include "tests/support/recording_console.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/selectable.h"
#include "ui/time.h"

// A tinted quad: draws its own bitmap over its rectangle with one order.
class UITreeQuad : public UIElement {
 public:
  UITreeQuad() : bitmap(std::make_unique<ScreenBitmap>()) {}
  int Draw(const UITransform& parent, int order) override {
    UITransform t = GetTransform();
    t.Combine(parent);
    t.DrawBitmap(bitmap.get(), t.mLeft, t.mTop, GetWidth(), GetHeight(), BLColor(255, 255, 255, 255), false);
    bitmap->SetLayer(order);
    drawnOrder = order;
    ++draws;
    return order + 1;
  }
  void OnHidden() override {
    ++hidden;
    bitmap->SetVisible(false);
  }
  void Update() override {
    UIElement::Update();
    ++updates;
  }
  std::unique_ptr<ScreenBitmap> bitmap;
  int drawnOrder = 0;
  int draws = 0;
  int hidden = 0;
  int updates = 0;
};

// A selectable that records the calls it gets; HandleEvent consumes events it sent itself.
class UITreeButton : public UISelectable {
 public:
  int Draw(const UITransform& /*parent*/, int order) override {
    drawnOrder = order;
    return order + 1;
  }
  void OnLeftDown(float, float) override { calls.push_back("left"); }
  void OnLeftUp(float, float) override { calls.push_back("up"); }
  void OnDoubleClick(float, float) override { calls.push_back("double"); }
  bool HandleEvent(const UIEvent& event) override {
    if (event.sender != this) return false;
    events.push_back(event.code);
    return true;
  }
  int drawnOrder = 0;
  std::vector<std::string> calls;
  std::vector<int> events;
};

// A page or a dialog whose layout builds one quad (or fails).
template <class Base>
class UITreeScreen : public Base {
 public:
  bool LoadLayout() override {
    if (!loads) return false;
    auto* quad = new UITreeQuad();
    quad->SetRect(0, 0, 10, 10);
    this->AddChildBack(quad);
    return true;
  }
  bool loads = true;
};
using UITreePage = UITreeScreen<UIPage>;
using UITreeDialog = UITreeScreen<UIDialog>;

class UITreeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mPreviousConsole = BLGetConsole();
    BLSetConsole(&console);
    auto backend = std::make_unique<FakeInputBackend>();
    fake = backend.get();
    ASSERT_TRUE(InitInput(false, std::move(backend)));
    // The window: the mouse device keeps the cursor inside it.
    SetWindow(1024, 768);
    UISetTimeSource(&clock);
    UIManager::SetDrawSkipQuery([] { return false; });
    ASSERT_TRUE(UIManager::Initialize());
    manager = UIManager::Get();
    ASSERT_NE(manager, nullptr);
    manager->Activate();
  }
  void TearDown() override {
    ShutdownUI();
    UIManager::SetDrawSkipQuery(nullptr);
    UISetTimeSource(nullptr);
    DeInitInput();
    SetWindow(0, 0);
    BLSetConsole(mPreviousConsole);
  }

  // One frame of `seconds`: the devices poll, then the GUI's step runs.
  void Frame(float seconds = 0.016f) {
    clock.Advance(seconds);
    fake->AdvanceTicks(static_cast<uint32_t>(seconds * 1000.0f));
    UpdateInput();
    UpdateUI();
  }
  // The window's size, as the renderer keeps it.
  static void SetWindow(int width, int height) {
    r_xres.SetInt(width);
    r_yres.SetInt(height);
  }
  // The mouse at a window pixel.
  void MoveTo(int x, int y) { fake->SetCursor(x, y); }
  void Button(int button, bool down) { fake->SetButton(button, down); }

  // A plain container at the root, filling the screen unless sized.
  UIContainer* OpenContainer(float x, float y, float width, float height) {
    auto* container = new UIContainer();
    container->SetRect(0, 0, width, height);
    container->SetPosition(x, y);
    container->Open(nullptr);
    return container;
  }

  testsupport::RecordingConsole console;
  FakeInputBackend* fake = nullptr;
  UIManualTimeSource clock;
  UIManager* manager = nullptr;

 private:
  BLConsole* mPreviousConsole = nullptr;
};
