// guilab: the GUI framework on its own, in a window (or headless with ZUN_HEADLESS=1): the
// engine's window, the 2D layer (bitmaps and text), the input manager and the UI manager, with
// one demonstration tree.
//
//   guilab --demo tree|buttons|lists|hudbase|preview|thermal|supervisor [--size WxH] [--frames N] [--shot FILE.png] [--log FILE]
//   guilab LAYOUT [--dump] [--size WxH] [--frames N] [--shot FILE.png] [--log FILE]
//   (either form) [--set NAME=VALUE]...
//
// LAYOUT: a dialog or page layout file (a device URL such as "base:gui/test/gallery.xml"),
//   opened with the game's string tables ("mod:Specs/metastrings.xml");
// --dump: prints the tree the layout built (tools/guilab/guilab_layout.h) and ends, before any
//   frame;
// --demo tree: tinted quads in nested containers, one clipped by its container, one container
//   sliding in, one quad fading in, and a tooltip over the whole screen;
// --demo buttons: buttons with a face and a text per state, a blinking one, a toggle switching
//   the button filter, a dual pair, two sliders and a button opening a modal dialog, each with
//   a tooltip;
// --demo lists: the layout base:gui/test/lists.xml: a list of 20 items with prev, next and a
//   slider, one of 3 items in 5 rows, and a scroll text that the space bar adds lines to;
// --- Video/render view ---
// --demo video: the 4:3 test clip fitted into a 16:9 video element and the test cube's render
//   view beside it (tools/guilab/guilab_video.h);
// --log: writes "guilab: ready" before the first frame, then every event the buttons demo's
//   elements send ("event 2 from 'ok' button 0"), or what the lists demo shows ("list 'long'
//   first 8"), one line each, flushed at once;
// The mouse wheel sends events 1000 (up) and 1001 (down) with the element under the mouse, as
// the game session does, in every mode; the game's widget types (gui/) and the test list
// (tools/guilab/guilab_list.h) are registered for the layouts.
// --size: the window's size in pixels (default 1024x768); the GUI's 1024 x 768 logical screen
//   is scaled into it and centred;
// --frames: ends after that many frames (default: when the window is closed); the clock steps
//   1/60 s per frame, so a number of frames always gives the same picture;
// --shot: after the last frame, writes the window's picture as a PNG file.
// --demo preview: the unit preview turning a generated fire engine (tools/guilab/guilab_preview.h).
// --demo thermal|supervisor: the drone's thermal camera over a small scene, and a supervisor
//   message playing, in the whole HUD (tools/guilab/guilab_thermal.h).
// --- HUD base ---
// --demo hudbase [--hud-state 0|1|2]: the game's top panel standing closed, half open or open
//   (tools/guilab/guilab_hudbase.h); its open and close buttons slide it, each slide's end is
//   logged ("panel state 2 y 0").
// --- In-game interface ---
// --hud freeplay|campaign|mission|multiplayer: the whole in-game HUD started for that kind of game on a
//   session without a map (tools/guilab/guilab_hud.h); every window's state and slides are
//   logged ("window CTrvNavigator open 1 asleep 0 shown 0 sliding 0 x 1001"), and so are the
//   navigator's toggled speed button ("navigator speed 2") and the alarm window's countdown
//   ("alarm 00m : 59s").
//   In a mission's HUD the keys T (a tutorial message with its voice over the dimming overlay),
//   K and J (the voice calibration window recording from a made-up and from the real
//   microphone) show the tutorial pages (tools/guilab/guilab_tutorial.h).
// --menu notice: a front-end screen over a demo screen, the interface's other screens standing
//   as their closed empty dialogs (tools/guilab/guilab_menu.h); the demo screen logs the answer
//   it reads as the notice's owner ("answer for 'GuilabMenuScreen': false").
// --menu mods [--mods FOLDER]: the mods menu over the mods of the folder (default: the
//   installation's); the chosen mod is logged ("zq_mod 'NAME'").
// --menu loadsave [--saves FOLDER]: the load/save menu over the savegames of the folder
//   (default: the player's save folder); the listed comments and the selection are logged
//   ("savegames 2: Newest | Oldest", "selected 0").
// --menu missionsucceeded: the mission succeeded screen over a made-up won mission with a gold
//   medal; its bars are logged, its Continue leads to the medal reward screen (logged with its
//   medal's model) and on to a highscore dialog (logged).
// --menu newhighscore [--saves FOLDER]: the name entry of a new freeplay highscore over the list
//   of the folder (default: a list of no file); the local table that follows is logged with its
//   highlighted row ("local table: 4 rows, highlighted 3 'Xavier'").
// --- Text edit and cursors ---
// --set: gives a console variable a value before the GUI starts ("--set ui_hardwarecursor=0"
//   draws the pointer as a bitmap, so that it shows in pictures); the mouse hint shows beside
//   the pointer while it is over a button, as in the game; a layout's --log also lists the
//   events of its elements.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/bitmap_manager.h"
#include "app/renderer_setup.h"
#include "app/text_manager.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "engine/application.h"
#include "engine/events.h"
#include "engine/filestream.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/window.h"
#include "gui/hud/interface.h"
#include "tools/guilab/guilab_tutorial.h"
#include "gui/scroll_text.h"
#include "gui/simple_button.h"
#include "gui/window_bg.h"
#include "input/backend.h"
#include "input/inputmgr.h"
#include "tools/guilab/guilab_buttons.h"
#include "tools/guilab/guilab_demo.h"
#include "tools/guilab/guilab_preview.h"
#include "tools/guilab/guilab_hud.h"
#include "tools/guilab/guilab_thermal.h"
#include "tools/guilab/guilab_hudbase.h"
#include "tools/guilab/guilab_layout.h"
#include "tools/guilab/guilab_list.h"
#include "tools/guilab/guilab_lists.h"
#include "tools/guilab/guilab_menu.h"
#include "tools/guilab/guilab_video.h"
#include "ui/cursor.h"
#include "ui/manager.h"
#include "ui/render_view.h"
#include "ui/time.h"

namespace {

struct GuilabOptions {
  std::string demo;
  std::string layout;
  bool dump = false;
  int width = 1024;
  int height = 768;
  int frames = -1;
  std::string shot;
  std::string log;
  std::vector<std::string> settings;  // --- text edit and cursors ---: "NAME=VALUE"
  int hudState = 0;  // --- HUD base ---: the top panel's starting state
  std::string hud;  // --- in-game interface ---: the kind of game the HUD starts for
  std::string menu;  // the front-end screen shown over the demo screen
  std::string mods;  // the mods menu's folder of mods
  std::string saves;  // the load/save menu's save folder
};

void GuilabUsage() {
  std::fprintf(stderr, "usage: guilab --demo tree|buttons|lists|video|hudbase|preview|thermal|supervisor [--size WxH] [--frames N] [--shot FILE.png] [--log FILE]\n"
                       "       guilab --hud freeplay|campaign|mission|multiplayer [--size WxH] [--frames N] [--shot FILE.png] [--log FILE]\n"
                       "       guilab --menu notice|mods|loadsave|missionsucceeded|newhighscore [--mods FOLDER] [--saves FOLDER] [--size WxH] [--frames N] [--shot FILE.png] [--log FILE]\n"
                       "       guilab LAYOUT [--dump] [--size WxH] [--frames N] [--shot FILE.png] [--log FILE]\n"
                       "       (either form) [--set NAME=VALUE]...\n");
}

bool GuilabParse(int argc, char** argv, GuilabOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--demo" && hasValue) {
      options.demo = argv[++i];
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width < 1 ||
          options.height < 1 || options.width > 8192 || options.height > 8192) {
        std::fprintf(stderr, "guilab: bad size '%s'\n", argv[i]);
        return false;
      }
    } else if (arg == "--frames" && hasValue) {
      char* end = nullptr;
      const long frames = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || frames < 1 || frames > 1000000) {
        std::fprintf(stderr, "guilab: bad frame count '%s'\n", argv[i]);
        return false;
      }
      options.frames = static_cast<int>(frames);
    } else if (arg == "--shot" && hasValue) {
      options.shot = argv[++i];
    } else if (arg == "--log" && hasValue) {
      options.log = argv[++i];
    } else if (arg == "--set" && hasValue) {
      const std::string setting = argv[++i];
      if (setting.find('=') == std::string::npos || setting.front() == '=') {
        std::fprintf(stderr, "guilab: bad setting '%s' (NAME=VALUE)\n", setting.c_str());
        return false;
      }
      options.settings.push_back(setting);
    } else if (arg == "--hud-state" && hasValue) {
      const std::string state = argv[++i];
      if (state != "0" && state != "1" && state != "2") {
        std::fprintf(stderr, "guilab: bad panel state '%s' (0, 1 or 2)\n", state.c_str());
        return false;
      }
      options.hudState = state[0] - '0';
    } else if (arg == "--hud" && hasValue) {
      options.hud = argv[++i];
      if (options.hud != "freeplay" && options.hud != "campaign" && options.hud != "mission" &&
          options.hud != "multiplayer") {
        std::fprintf(stderr, "guilab: bad HUD kind '%s' (freeplay, campaign, mission or multiplayer)\n",
                     options.hud.c_str());
        return false;
      }
    } else if (arg == "--menu" && hasValue) {
      options.menu = argv[++i];
      if (!GuilabMenuDemo::IsMenu(options.menu)) {
        std::fprintf(stderr, "guilab: bad menu '%s' (notice, mods, loadsave, missionsucceeded or newhighscore)\n", options.menu.c_str());
        return false;
      }
    } else if (arg == "--mods" && hasValue) {
      options.mods = argv[++i];
    } else if (arg == "--saves" && hasValue) {
      options.saves = argv[++i];
    } else if (arg == "--dump") {
      options.dump = true;
    } else if (!arg.empty() && arg[0] != '-' && options.layout.empty()) {
      options.layout = arg;
    } else {
      std::fprintf(stderr, "guilab: unknown option '%s'\n", arg.c_str());
      return false;
    }
  }
  if (!options.mods.empty() && options.menu != "mods") {
    std::fprintf(stderr, "guilab: --mods goes with --menu mods\n");
    return false;
  }
  if (!options.saves.empty() && options.menu != "loadsave" && options.menu != "newhighscore") {
    std::fprintf(stderr, "guilab: --saves goes with --menu loadsave or newhighscore\n");
    return false;
  }
  if (!options.hud.empty() || !options.menu.empty()) {
    if (!options.demo.empty() || !options.layout.empty() || (!options.hud.empty() && !options.menu.empty())) {
      std::fprintf(stderr, "guilab: --hud and --menu stand alone (no demo, no layout)\n");
      return false;
    }
    return true;
  }
  if (!options.layout.empty()) {
    if (!options.demo.empty()) {
      std::fprintf(stderr, "guilab: a layout or a demo, not both\n");
      return false;
    }
    return true;
  }
  if (options.dump) {
    std::fprintf(stderr, "guilab: --dump needs a layout\n");
    return false;
  }
  if (options.demo != "tree" && options.demo != "buttons" && options.demo != "lists" &&
      options.demo != "video" && options.demo != "hudbase" && options.demo != "preview" &&
      options.demo != "thermal" && options.demo != "supervisor") {
    std::fprintf(stderr, "guilab: unknown demo '%s' (there are: tree, buttons, lists, video, hudbase, preview, thermal, supervisor)\n",
                 options.demo.c_str());
    return false;
  }
  return true;
}

// The folder of the executable, with a trailing '/'.
std::string GuilabExecutableFolder() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return "./";
  std::string folder(path.data(), static_cast<std::size_t>(length));
  return folder.substr(0, folder.find_last_of('/') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  GuilabOptions options;
  if (!GuilabParse(argc, argv, options)) {
    GuilabUsage();
    return 2;
  }

  // The data: base: is "../media/" from the working folder, so guilab works from its own folder
  // (the picture's name is taken from where it was started).
  const std::string exe = GuilabExecutableFolder();
  if (!options.shot.empty()) options.shot = std::filesystem::absolute(options.shot).string();
  if (!options.log.empty()) options.log = std::filesystem::absolute(options.log).string();
  if (chdir(exe.c_str()) != 0) {
    std::fprintf(stderr, "guilab: cannot enter %s\n", exe.c_str());
    return 1;
  }
  fs_execdir.SetWString(FSWideFromNative(exe.c_str()).c_str());
  FSCreateCoreDevices();
  // "mod:" as the game has it: the string tables name their files there.
  auto modDevice = std::make_unique<FSDeviceMod>();
  VVFileManager files;
  eng::SetFileStreamManager(&files);
  eng::AddDataDirectory((exe + "../media").c_str());

  r_xres.SetInt(options.width);
  r_yres.SetInt(options.height);
  eng::Application app;
  eng::VideoConfig config;
  config.width = options.width;
  config.height = options.height;
  config.vsync = false;
  config.title = "guilab";
  if (!app.InitEngine(config)) {
    std::fprintf(stderr, "guilab: %s\n", app.GetLastError().c_str());
    return 1;
  }
  eng::Window* window = app.GetWindow();
  const bool drawing = window != nullptr && !window->IsHeadless() && eng::RenderDevice::Init(window);
  if (!options.shot.empty() && !drawing) std::fprintf(stderr, "guilab: no picture without a window (headless)\n");
  BitmapManager::Create();
  TextManager::Create();
  InitInput();

  // --- text edit and cursors ---: console variables from the command line.
  for (const std::string& setting : options.settings) {
    const std::size_t equals = setting.find('=');
    BLCVarManager* cvars = BLCVarManager::Peek();
    BLCVar* var = cvars != nullptr ? cvars->Find(setting.substr(0, equals).c_str()) : nullptr;
    if (var == nullptr) {
      std::fprintf(stderr, "guilab: no console variable '%s'\n", setting.substr(0, equals).c_str());
      return 2;
    }
    var->SetString(BLString(setting.substr(equals + 1).c_str()));
  }

  UIManualTimeSource clock;
  UISetTimeSource(&clock);
  UIRenderViewSetApplication(&app);  // --- video/render view ---: render views join guilab's contexts
  UIManager::Initialize();
  // --- frames and animations --- the game's window backgrounds join its other widgets.
  for (BLFactory* factory : {&UITrvScrollTextFactory(), &UITrvSimpleButtonFactory(), &UITrvWindowBGFactory(),
                             &UITrvWindowBgBitmapFactory(), &UITrvWindowBgCenterBitmapFactory(),
                             &UITrvWindowBgContentsFactory()})
    if (BLFactoryRegistry::GetInstance()->Find(factory->GetName().GetText()) == nullptr)
      UIRegisterElementFactory(factory);
  GuilabRegisterTestList();
  TRVInterface::InitElementTypes();  // --- HUD base --- the HUD's own types, for its layouts
  UIManager* manager = UIManager::Get();
  manager->SetWindowSize(options.width, options.height);
  manager->SetTooltipStyle(u"base:/Fonts/arial_10", BLColor(255, 255, 255, 255), 10, -60, 24, 24,
                           u"base:gui/white4x4.dds", BLColor(0, 0, 0, 191), 3, 0);
  manager->Activate();
  if (UICursor* cursor = manager->GetCursor()) cursor->SetHintsEnabled(true);
  std::FILE* log = options.log.empty() ? nullptr : std::fopen(options.log.c_str(), "w");
  if (!options.log.empty() && log == nullptr) std::fprintf(stderr, "guilab: cannot write %s\n", options.log.c_str());
  GuilabDemo demo;
  GuilabButtonsDemo buttons;
  GuilabLayout layout;
  GuilabListsDemo lists;
  GuilabVideoDemo video;
  GuilabHudBaseDemo hudbase;
  GuilabHudDemo hud;
  GuilabTutorialDemo tutorial;
  GuilabPreviewDemo preview;
  GuilabThermalDemo thermal;
  GuilabMenuDemo menu;
  int status = 0;
  if (!options.hud.empty()) {
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    if (!hud.Build(log, options.hud)) {
      std::fprintf(stderr, "guilab: the HUD cannot start\n");
      status = 1;
      options.frames = 0;
    }
    // --- tutorial pages and voice calibration --- the keys T, K and J of a mission's HUD.
    if (status == 0 && options.hud == "mission" && !tutorial.Build(log))
      std::fprintf(stderr, "guilab: no sound for the tutorial keys\n");
  } else if (!options.menu.empty()) {
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    if (!menu.Build(log, options.menu,
                   options.menu == "loadsave" || options.menu == "newhighscore" ? options.saves : options.mods)) {
      std::fprintf(stderr, "guilab: the %s menu cannot start\n", options.menu.c_str());
      status = 1;
      options.frames = 0;
    }
  } else if (!options.layout.empty()) {
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    if (!layout.Open(options.layout, log)) {
      status = 1;
    } else if (options.dump) {
      std::fputs(GuilabDumpTree(layout.GetWindow()).c_str(), stdout);
      std::fflush(stdout);
    }
    if (options.dump || status != 0) options.frames = 0;
  } else if (options.demo == "buttons") {
    buttons.Build(log);
  } else if (options.demo == "video") {
    if (!video.Build()) {
      std::fprintf(stderr, "guilab: the video demo cannot start\n");
      status = 1;
      options.frames = 0;
    }
  } else if (options.demo == "hudbase") {
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    if (!hudbase.Build(log, options.hudState)) {
      status = 1;
      options.frames = 0;
    }
  } else if (options.demo == "preview") {
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    if (!preview.Build()) {
      status = 1;
      options.frames = 0;
    }
  } else if (options.demo == "thermal" || options.demo == "supervisor") {
    BLStringTable::CreateInstance()->LoadMetaList("mod:Specs/metastrings.xml");
    if (!thermal.Build(options.demo)) {
      std::fprintf(stderr, "guilab: the %s demo cannot start\n", options.demo.c_str());
      status = 1;
      options.frames = 0;
    }
  } else if (options.demo == "lists") {
    if (!lists.Build(log)) {
      status = 1;
      options.frames = 0;
    }
  } else {
    demo.Build();
  }
  if (log != nullptr) {
    std::fprintf(log, "guilab: ready\n");
    std::fflush(log);
  }

  eng::Image picture;
  for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    if (!eng::PumpMessages()) break;
    clock.Advance(1.0f / 60.0f);
    UpdateInput();
    GuilabSendWheelEvents();
    // --- text edit and cursors ---: the mouse hint over a button, as the game session shows it.
    if (UICursor* cursor = manager->GetCursor()) {
      UIElement* under = manager->GetElementUnderCursor();
      cursor->SetHint(under != nullptr && under->IsGeneralButton() && under->ShowsMouseHint() ? 1 : 0, 0);
    }
    UpdateUI();
    hud.Update();
    menu.Update();
    tutorial.Update();
    thermal.Update();
    if (!drawing) continue;
    // --- video/render view ---: the render views' contexts draw into their targets first.
    app.RenderContexts(app.GetContexts(), eng::kLowestPriority, eng::kMainContextPriority);
    window->SetViewport(0, 0, options.width, options.height);
    window->Clear(eng::Color{20, 20, 20, 255}, true);
    DrawScreenOverlay(options.width, options.height);
    if (TextManager* texts = TextManager::Get()) texts->EndFrame();
    const bool last = options.frames > 0 && frame + 1 == options.frames;
    if (last && !options.shot.empty()) {
      std::vector<std::uint8_t> rgba;
      int w = 0, h = 0;
      if (window->ReadPixels(rgba, w, h) && w > 0 && h > 0) {
        picture = eng::Image(w, h);
        std::copy(rgba.begin(), rgba.end(), picture.GetPixels());
      }
    }
    window->Present();
  }
  if (!options.shot.empty() && drawing && options.frames != 0) {
    if (picture.IsEmpty() || !picture.SavePng(options.shot)) {
      std::fprintf(stderr, "guilab: cannot write %s\n", options.shot.c_str());
      status = 1;
    } else {
      std::printf("guilab: wrote %s\n", options.shot.c_str());
    }
  }

  manager->Deactivate();
  demo.Destroy();
  buttons.Destroy();
  lists.Destroy();
  video.Destroy();
  hudbase.Destroy();
  preview.Destroy();
  thermal.Destroy();
  tutorial.Destroy();
  hud.Destroy();
  menu.Destroy();
  layout.Destroy();
  BLStringTable::DestroyInstance();
  ShutdownUI();
  UIRenderViewSetApplication(nullptr);
  if (log != nullptr) std::fclose(log);
  UISetTimeSource(nullptr);
  DeInitInput();
  TextManager::Destroy();
  BitmapManager::Destroy();
  if (drawing) eng::RenderDevice::Shutdown();
  app.DeInitEngine();
  eng::SetFileStreamManager(nullptr);
  modDevice.reset();
  FSDestroyCoreDevices();
  return status;
}
