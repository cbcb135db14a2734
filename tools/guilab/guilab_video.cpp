// --- video/render view ---
#include "tools/guilab/guilab_video.h"

#include "tools/guilab/guilab_cube_view.h"
#include "tools/guilab/guilab_demo.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/static_video.h"

bool GuilabVideoDemo::Build() {
  auto* window = new UIContainer();
  window->SetRect(0, 0, 1024, 768);
  window->SetPosition(0, 0);

  auto* video = new UIStaticVideo();
  window->AddChildBack(video);
  video->SetRect(0, 0, kGuilabVideoWidth, kGuilabVideoHeight);
  video->SetX(kGuilabVideoX, false, true);
  video->SetY(kGuilabVideoY, false, true);
  video->SetSource(u"base:video/test/bars_320x240.ogv");
  // The 4:3 picture takes the full height of 360 and is 360 * 4 / 3 = 480 wide, which leaves 640 -
  // 480 = 160 for the bands.
  video->SetFitRatio(true);

  GuilabRegisterCubeView();
  auto* cube = new GuilabCubeView();
  window->AddChildBack(cube);
  cube->SetRect(0, 0, kGuilabCubeWidth, kGuilabCubeHeight);
  cube->SetX(kGuilabCubeX, false, true);
  cube->SetY(kGuilabCubeY, false, true);
  // A failure here is only kept for the result, so the window still opens with the video.
  const bool viewBuilt = cube->PostLoad();

  // A grey panel under the video (added later, drawn behind) shows the bands its picture
  // leaves free.
  auto* panel = new GuilabQuad(BLColor(kGuilabVideoPanelGrey, kGuilabVideoPanelGrey, kGuilabVideoPanelGrey, 255));
  window->AddChildBack(panel);
  panel->SetRect(0, 0, kGuilabVideoWidth, kGuilabVideoHeight);
  panel->SetX(kGuilabVideoX, false, true);
  panel->SetY(kGuilabVideoY, false, true);

  window->Open(nullptr);
  // Stored before the result is known, so that Destroy() also gets the window when this returns
  // false.
  mWindows.push_back(window);
  // Play() stands first: after a false viewBuilt, && would skip it and the clip would not be
  // started.
  return video->Play() && viewBuilt;
}

void GuilabVideoDemo::Destroy() { GuilabDestroyWindows(mWindows); }
