// The GUI's element tree against a flat list of the same rectangles: finding the element under
// the mouse (UIManager::UpdateHover through the tree's hit tests) and one update and draw of the
// whole tree (animations, combined transforms, clipping, the bitmaps' placement). The flat
// reference walks the leaves' absolute clipped rectangles, computed once, in the tree's order.
// Measured on the shared eight-core machine (Release): hover 1.5 times the flat loop, one update
// and draw of the tree 41 times the flat placement of its 1245 quads (about 55 ns an element:
// the animations, the combined transforms and the clipping the flat loop has precomputed). The
// goals leave twice that room.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/bitmap_manager.h"
#include "bench/support/folder_main.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/time.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace ui_tree_bench {

namespace {

constexpr int kUiBenchElements = 1500;
constexpr int kUiBenchDepth = 8;

class UiBenchQuad final : public UIElement {
 public:
  int Draw(const UITransform& parent, int order) override {
    UITransform t = GetTransform();
    t.Combine(parent);
    t.DrawBitmap(&bitmap, t.mLeft, t.mTop, GetWidth(), GetHeight(), BLColor(255, 255, 255, 255), false);
    bitmap.SetLayer(order);
    return order + 1;
  }
  ScreenBitmap bitmap;
};

struct UiBenchRect {
  float x0, y0, x1, y1;      // clipped absolute rectangle
  float qx0, qy0, qx1, qy1;  // the quad before clipping
  UiBenchQuad* element;
};

struct UiBenchFixture {
  UIManualTimeSource clock;
  UIContainer* top = nullptr;
  std::vector<UiBenchRect> flat;
  std::vector<ScreenBitmap> flatBitmaps;
  std::vector<std::pair<float, float>> points;
  int elements = 0;

  UiBenchFixture() {
    UISetTimeSource(&clock);
    clock.Advance(0.016f);
    UIManager::Initialize();
    UIManager::Get()->Activate();
    top = new UIContainer();
    top->SetRect(0, 0, 1024, 768);
    top->Open(nullptr);
    elements = 1;
    // Containers two to a level down to depth 8, leaves spread over them until 1500 elements.
    std::vector<UIContainer*> containers{top};
    for (std::size_t i = 0; i < containers.size(); ++i) {
      UIContainer* c = containers[i];
      int depth = 1;
      for (UIElement* p = c->GetParent(); p != nullptr && p != &UIManager::Get()->GetRoot(); p = p->GetParent()) ++depth;
      if (depth >= kUiBenchDepth) continue;
      for (int k = 0; k < 2; ++k) {
        auto* child = new UIContainer();
        child->SetRect(0, 0, c->GetWidth() * 0.6f, c->GetHeight() * 0.6f);
        child->SetX(static_cast<float>(k) * c->GetWidth() * 0.35f, false, true);
        child->SetY(static_cast<float>(k) * c->GetHeight() * 0.3f, false, true);
        c->AddChildBack(child);
        containers.push_back(child);
        ++elements;
      }
    }
    for (int i = 0; elements < kUiBenchElements; ++i, ++elements) {
      UIContainer* c = containers[static_cast<std::size_t>(i) % containers.size()];
      auto* quad = new UiBenchQuad();
      quad->SetRect(0, 0, 24, 18);
      quad->SetX(static_cast<float>((i * 37) % 400), false, true);
      quad->SetY(static_cast<float>((i * 53) % 300), false, true);
      quad->StartFade(1.0f, 0.5f, 1e9f, 0);
      c->AddChildBack(quad);
    }
    // The flat list: every leaf in tree order (depth first, first child first).
    Collect(top);
    flatBitmaps = std::vector<ScreenBitmap>(flat.size());
    for (int i = 0; i < 64; ++i)
      points.emplace_back(static_cast<float>((i * 97) % 1024), static_cast<float>((i * 61) % 768));
  }
  ~UiBenchFixture() {
    ShutdownUI();
    UISetTimeSource(nullptr);
  }

  void Collect(UIElement* element) {
    if (UIContainer* c = element->AsContainer()) {
      for (int i = 0; i < c->GetChildCount(); ++i) Collect(c->GetChild(i));
      return;
    }
    UITransform t;
    element->GetAbsoluteTransform(t);
    const float qx = t.mAnchorX + t.mOffsetX, qy = t.mAnchorY + t.mOffsetY;
    flat.push_back(UiBenchRect{t.GetAbsoluteLeft(), t.GetAbsoluteTop(), t.GetAbsoluteLeft() + t.mWidth,
                               t.GetAbsoluteTop() + t.mHeight, qx, qy, qx + element->GetWidth(),
                               qy + element->GetHeight(), static_cast<UiBenchQuad*>(element)});
  }

  UIElement* FlatHit(float x, float y) const {
    for (const UiBenchRect& r : flat)
      if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return r.element;
    return nullptr;
  }

  int FlatDraw() {
    int visible = 0;
    for (std::size_t i = 0; i < flat.size(); ++i) {
      const UiBenchRect& r = flat[i];
      ScreenBitmap& b = flatBitmaps[i];
      const float x0 = std::max(r.x0, r.qx0), y0 = std::max(r.y0, r.qy0);
      const float x1 = std::min(r.x1, r.qx1), y1 = std::min(r.y1, r.qy1);
      if (x1 <= x0 || y1 <= y0) {
        b.SetVisible(false);
        continue;
      }
      b.SetPosition(x0, y0);
      b.SetDrawSize(x1 - x0, y1 - y0);
      b.SetLayer(kUIFirstOrder + static_cast<int>(i));
      b.SetVisible(true);
      ++visible;
    }
    return visible;
  }

  int TreeVisible() const {
    int visible = 0;
    for (const UiBenchRect& r : flat) visible += r.element->bitmap.IsVisible() ? 1 : 0;
    return visible;
  }
};

UiBenchFixture& UiBench() {
  static UiBenchFixture fixture;
  return fixture;
}

void BM_UiTreeHover(benchmark::State& state) {
  UiBenchFixture& f = UiBench();
  UIManager* manager = UIManager::Get();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = f.points[i++ % f.points.size()];
    manager->UpdateHover(p.first, p.second);
    benchmark::DoNotOptimize(manager->GetElementUnderCursor());
  }
}
BENCHMARK(BM_UiTreeHover);

void BM_UiFlatHover(benchmark::State& state) {
  UiBenchFixture& f = UiBench();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = f.points[i++ % f.points.size()];
    benchmark::DoNotOptimize(f.FlatHit(p.first, p.second));
  }
}
BENCHMARK(BM_UiFlatHover);

void BM_UiTreeUpdateAndDraw(benchmark::State& state) {
  UiBenchFixture& f = UiBench();
  UIContainer& root = UIManager::Get()->GetRoot();
  UITransform screen;
  screen.mWidth = 1024;
  screen.mHeight = 768;
  for (auto _ : state) {
    root.Update();
    benchmark::DoNotOptimize(root.Draw(screen, kUIFirstOrder));
  }
  benchmark::DoNotOptimize(f.elements);
}
BENCHMARK(BM_UiTreeUpdateAndDraw);

void BM_UiFlatUpdateAndDraw(benchmark::State& state) {
  UiBenchFixture& f = UiBench();
  for (auto _ : state) benchmark::DoNotOptimize(f.FlatDraw());
}
BENCHMARK(BM_UiFlatUpdateAndDraw);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  UiBenchFixture& f = UiBench();
  benchratio::Check(f.elements == kUiBenchElements, "the tree holds 1500 elements");
  bool sameHits = true;
  for (const auto& p : f.points) {
    UIManager::Get()->UpdateHover(p.first, p.second);
    sameHits = sameHits && UIManager::Get()->GetElementUnderCursor() == f.FlatHit(p.first, p.second);
  }
  benchratio::Check(sameHits, "the same element under each point");
  UITransform screen;
  screen.mWidth = 1024;
  screen.mHeight = 768;
  UIManager::Get()->GetRoot().Draw(screen, kUIFirstOrder);
  benchratio::Check(f.TreeVisible() == f.FlatDraw() && f.TreeVisible() > 0, "the same quads visible");
  return benchratio::Run(argc, argv,
                         {{"hover: tree vs flat rectangles", "BM_UiTreeHover", "BM_UiFlatHover", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 3.0},
                          {"update and draw: tree vs flat rectangles", "BM_UiTreeUpdateAndDraw",
                           "BM_UiFlatUpdateAndDraw", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 80.0}});
}

}  // namespace ui_tree_bench
