// The windowed back end: an SDL window with an OpenGL 3.3 core context.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/events.h"
#include "engine/window.h"

namespace eng {

namespace {

// The SDL masks for shift, ctrl, alt and gui each cover the left and the right key, so the result
// no longer tells the sides apart.
std::uint16_t ConvertModifiers(Uint16 mod) {
  std::uint16_t out = 0;
  if (mod & KMOD_SHIFT) out |= kModShift;
  if (mod & KMOD_CTRL) out |= kModCtrl;
  if (mod & KMOD_ALT) out |= kModAlt;
  if (mod & KMOD_GUI) out |= kModGui;
  if (mod & KMOD_CAPS) out |= kModCapsLock;
  if (mod & KMOD_NUM) out |= kModNumLock;
  return out;
}

Scancode ConvertScancode(SDL_Scancode code) {
  // SDL numbers keys by their USB HID usage, as Scancode does.
  const int value = static_cast<int>(code);
  // The range check comes before the cast, so keys beyond the engine's table arrive as Unknown and
  // not as an out-of-range Scancode.
  return value > 0 && value < kScancodeCount ? static_cast<Scancode>(value) : Scancode::Unknown;
}

MouseButton ConvertButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_X1: return MouseButton::X1;
    case SDL_BUTTON_X2: return MouseButton::X2;
    default: return MouseButton::None;
  }
}

// The SDL window, which is also the engine's event source while it is open. Open must succeed
// before the other methods are used, since they pass mWindow to SDL unchecked. Cursors live in two
// places under the same number: the base class's list and mSdlCursors.
class SdlWindow final : public Window, public EventSource {
 public:
  // Also runs after an Open that failed halfway, hence the checks on each handle. The event source
  // goes first, so that no further Poll is directed at this window. Cursors, context and window
  // are released before SDL_Quit shuts down the library they belong to.
  ~SdlWindow() override {
    SetEventSource(nullptr);
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [id, cursor] : mSdlCursors) SDL_FreeCursor(cursor);
    mSdlCursors.clear();
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mSdlStarted) SDL_Quit();
  }

  // Acquires the video system, the window and the context in that order. A failure returns at once
  // with the reason in error and leaves what was already acquired to the destructor.
  bool Open(const VideoConfig& config, std::string& error) {
    // The engine installs its own quit-signal handlers; SDL must not take SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      error = std::string("cannot start the video system: ") + SDL_GetError();
      return false;
    }
    mSdlStarted = true;
    // SDL applies these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int width = config.width > 0 ? config.width : 1280;
    const int height = config.height > 0 ? config.height : 720;
    mWindow = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags);
    if (!mWindow) {
      error = std::string("cannot open the window: ") + SDL_GetError();
      return false;
    }
    mContext = SDL_GL_CreateContext(mWindow);
    if (!mContext) {
      error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(mWindow, mContext);
    // Late swaps tear rather than wait a whole frame where the driver allows it.
    if (config.vsync) {
      // Interval -1 asks for adaptive sync. Where the driver does not support it the call fails,
      // and ordinary vsync (1) is used instead.
      if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
      SDL_GL_SetSwapInterval(0);
    }
    mTitle = config.title;
    mFullscreen = config.fullscreen;
    // With high-DPI drawing the area can have more pixels than the requested window size, so the
    // real size is read back. It goes straight into the fields and posts no Resized event.
    SDL_GL_GetDrawableSize(mWindow, &mWidth, &mHeight);
    // Registered last, so that only a fully opened window is ever polled.
    SetEventSource(this);
    return true;
  }

  bool IsHeadless() const override { return false; }

  void SetTitle(const std::string& title) override {
    mTitle = title;
    SDL_SetWindowTitle(mWindow, title.c_str());
  }

  bool SetIcon(int width, int height, const std::uint8_t* rgba) override {
    if (width <= 0 || height <= 0 || !rgba) return false;
    // The surface borrows the caller's pixels without copying them; the cast is needed only
    // because SDL takes a non-const pointer. The surface is freed before returning, so the pixels
    // need to stay valid just for this call. RGBA32 means the byte order R, G, B, A on any
    // machine, with width * 4 bytes per row.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_SetWindowIcon(mWindow, surface);
    SDL_FreeSurface(surface);
    return true;
  }

  bool SetFullscreen(bool fullscreen) override {
    if (SDL_SetWindowFullscreen(mWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
      return false;
    mFullscreen = fullscreen;
    // Records the new drawing area at once; the SIZE_CHANGED event that SDL may queue for the same
    // change then finds the size unchanged and posts nothing more.
    UpdateSize();
    return true;
  }

  bool SetSize(int width, int height) override {
    if (width <= 0 || height <= 0) return false;
    SDL_SetWindowSize(mWindow, width, height);
    UpdateSize();
    return true;
  }

  bool HasFocus() const override {
    return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  bool SetGamma(float gamma) override {
    // Written as a negated comparison so that NaN is refused along with 0 and negative values;
    // isfinite then refuses infinity.
    if (!(gamma > 0.0f) || !std::isfinite(gamma)) return false;
    Uint16 ramp[256];
    SDL_CalculateGammaRamp(gamma, ramp);
    return SDL_SetWindowGammaRamp(mWindow, ramp, ramp, ramp) == 0;
  }

  std::vector<DisplayMode> EnumDisplayModes(int minHeight) const override {
    std::vector<DisplayMode> modes;
    int display = SDL_GetWindowDisplayIndex(mWindow);
    // When SDL cannot tell which display the window is on, the first one is used.
    if (display < 0) display = 0;
    // A negative count reports an error; the loop then does not run and the list stays empty.
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
      if (SDL_BYTESPERPIXEL(mode.format) != 4 || mode.h < minHeight) continue;
      const DisplayMode m{mode.w, mode.h};
      // SDL lists a size once per refresh rate, so 1920 x 1080 at 60 and at 144 Hz would otherwise
      // appear twice. SDL's order is kept.
      if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
    }
    return modes;
  }

  bool GetDesktopSize(int& width, int& height) const override {
    int display = SDL_GetWindowDisplayIndex(mWindow);
    if (display < 0) display = 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return false;
    width = mode.w;
    height = mode.h;
    return true;
  }

  void SetViewport(int x, int y, int width, int height) override {
    glViewport(x, y, width, height);
  }

  void Clear(const Color& color, bool clearDepth) override {
    glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (clearDepth) {
      // glClear respects the depth mask: if earlier drawing had switched depth writes off, the
      // depth buffer would keep its old contents.
      glDepthMask(GL_TRUE);
      glClearDepth(1.0);
      glClearStencil(0);
      mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
  }

  void Present() override { SDL_GL_SwapWindow(mWindow); }

  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override {
    width = mWidth;
    height = mHeight;
    if (width <= 0 || height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the frame being drawn; its contents are undefined after a swap, which
    // is why this has to come before Present.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // On this failure rgba is left untouched, although width and height have already been written.
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(bottomUp.size());
    // OpenGL delivers the bottom row first, so the rows are copied in reverse: with height 3,
    // output row 0 comes from row 2 and output row 2 from row 0.
    for (int y = 0; y < height; ++y)
      std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                  &bottomUp[static_cast<std::size_t>(height - 1 - y) * row], row);
    return true;
  }

  int CreateCursor(int width, int height, const std::uint8_t* rgba, int hotX, int hotY) override {
    if (width <= 0 || height <= 0 || !rgba) return 0;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return 0;
    // The hot spot has to lie inside the picture, so it is clamped: hotX 40 in a picture 32 wide
    // becomes 31.
    SDL_Cursor* made = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    SDL_FreeSurface(surface);
    if (!made) return 0;
    // The base class gives out a number only once the system cursor exists, so a failed attempt
    // leaves no entry in either place.
    const int id = Window::CreateCursor(width, height, rgba, hotX, hotY);
    mSdlCursors[id] = made;
    return id;
  }

  void DestroyCursor(int cursor) override {
    const auto found = mSdlCursors.find(cursor);
    if (found == mSdlCursors.end()) return;
    // The arrow replaces the current cursor before that cursor is freed. GetCursor still names it
    // here because the base class, which resets the number to 0, is told last.
    if (GetCursor() == cursor) SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(found->second);
    mSdlCursors.erase(found);
    Window::DestroyCursor(cursor);
  }

  bool SetCursor(int cursor) override {
    // The base class decides whether the number is known, so a refused number leaves the visible
    // pointer alone. Cursor 0 passes but has no map entry, which selects the default cursor below.
    if (!Window::SetCursor(cursor)) return false;
    const auto found = mSdlCursors.find(cursor);
    SDL_SetCursor(found != mSdlCursors.end() ? found->second : SDL_GetDefaultCursor());
    return true;
  }

  void ShowCursor(bool shown) override {
    Window::ShowCursor(shown);
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
  }

  void WarpPointer(int x, int y) override {
    Window::WarpPointer(x, y);
    SDL_WarpMouseInWindow(mWindow, x, y);
  }

  // Empties SDL's queue, translating each event and handing it to post in the order of arrival.
  // Event types without a case are dropped.
  void Poll(void (*post)(const Event&)) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          post(Event::Of(EventType::Quit));
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: post(Event::Of(EventType::FocusGained)); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: post(Event::Of(EventType::FocusLost)); break;
            // Sent for size changes made by the program as well as by the system. It reaches the
            // engine through Resized and PostEvent, not through the post argument.
            case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSize(); break;
            default: break;
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          post(Event::Key(ConvertScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN,
                          ConvertModifiers(e.key.keysym.mod), e.key.repeat != 0));
          break;
        case SDL_TEXTINPUT:
          post(Event::Text(e.text.text));
          break;
        case SDL_MOUSEMOTION:
          post(Event::Motion(e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Buttons beyond the five known ones are still posted, as MouseButton::None.
          post(Event::Button(ConvertButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                             e.button.x, e.button.y, e.button.clicks));
          break;
        case SDL_MOUSEWHEEL: {
          // With flipped (natural) scrolling SDL reports the opposite sign; multiplying by -1
          // gives one direction for both settings, so a flipped -1.5 arrives as 1.5.
          const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
          post(Event::Wheel(e.wheel.preciseX * sign, e.wheel.preciseY * sign));
          break;
        }
        default:
          break;
      }
    }
  }

 private:
  // Reads the size in pixels from SDL rather than relying on a requested one. An empty area is
  // ignored, so the last usable size stays in force.
  void UpdateSize() {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(mWindow, &width, &height);
    if (width > 0 && height > 0) Resized(width, height);
  }

  SDL_Window* mWindow = nullptr;
  SDL_GLContext mContext = nullptr;
  bool mSdlStarted = false;
  // Owns the system cursors, keyed by the numbers from Window::CreateCursor; each is freed in
  // DestroyCursor or in the destructor.
  std::map<int, SDL_Cursor*> mSdlCursors;
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const VideoConfig& config, std::string& error) {
  auto window = std::make_unique<SdlWindow>();
  // Returning null destroys the partly opened window, which releases whatever Open had acquired;
  // error already holds its own copy of SDL's message.
  if (!window->Open(config, error)) return nullptr;
  return window;
}

}  // namespace eng
