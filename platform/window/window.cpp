/*
 * Opens an SDL window with an OpenGL 3.3 core context, turns SDL events into engine input and
 * reports on the live context. Window::open builds an Impl step by step and hands it to a Window
 * once the context is usable. pumpEvents then drains SDL's queue: mouse and fingers become
 * pointers in drawable pixels, named keys become key presses, and event types it has no case for
 * go to the gamepad code. Impl remembers what is held, so a queued key or left-button press gets
 * one release even when focus is lost in between. The GL queries need the context to be current.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cctype>
#include <cstdlib>
#include <set>

#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui/ui_events.h"
#include "platform/window/gamepad.h"
#include "platform/window/mouse_pinch.h"

namespace snow {

namespace {

// The names the game's controls and menus read; letters and digits go by their own name.
std::string keyName(SDL_Keycode key) {
  // An empty result means the key has no name; pumpEvents then queues nothing for it, which is why
  // F1, F3 and F12 reach the front end but not the game.
  switch (key) {
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_SPACE: return "Space";
    case SDLK_ESCAPE: return "Escape";
    // Both Enter keys share one name, so keysHeld counts them as a single key.
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    default: break;
  }
  // SDL's letter and digit keycodes run in ASCII order, so an offset is enough: SDLK_c is 2 past
  // SDLK_a, and 'A' + 2 gives "C".
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  return {};
}

}  // namespace

// Owned by one Window. The handles start null, so an Impl dropped halfway through open() frees
// just what was made.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // True from a left press until its release or a loss of focus; it decides whether mouse motion
  // drags pointer 0 or merely hovers.
  bool mouseHeld = false;
  // Made on the first pump: it queues into that engine's input.
  std::unique_ptr<MousePinch> pinch;
  // Kept to notice a pump for another engine, compared by address.
  const Engine* pinchEngine = nullptr;
  // Names whose key-down was queued and whose key-up was not yet.
  std::set<std::string> keysHeld;

  // The video system and the GL library stay for the life of the process (see open()).
  ~Impl() {
    // The context goes before the window it was created for.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }

  Vec2 drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  // Window coordinates (top left, points) to drawable pixels from the bottom left.
  Vec2 pointer(int x, int y) const {
    // Example: a 1280x720 window with a 2560x1440 drawable has a scale of 2 on both axes, so (100,
    // 20) becomes (200, 1440 - 40) = (200, 1400).
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    Vec2 d = drawableSize();
    // A window reported with zero width or height gets a scale of 1 instead of a division by zero.
    float sx = ww > 0 ? d.x / static_cast<float>(ww) : 1, sy = wh > 0 ? d.y / static_cast<float>(wh) : 1;
    return {static_cast<float>(x) * sx, d.y - static_cast<float>(y) * sy};
  }

  // A window that loses focus never sees the key or button come up: let go of them now, or
  // the truck keeps driving.
  void releaseAll(Input& input) {
    // Emptying the set afterwards makes pumpEvents drop a real key-up that still arrives, so the
    // engine does not get a second one.
    for (const std::string& k : keysHeld) input.queueKeyUp(k);
    keysHeld.clear();
    if (mouseHeld) {
      // The focus event carries no position, so the pointer is lifted where SDL last saw the
      // mouse.
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      input.queuePointerUp(0, pointer(x, y));
      mouseHeld = false;
    }
    if (pinch) pinch->release();
  }

  Vec2 mouse() const {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return pointer(x, y);
  }
};

// Takes an Impl whose window and context both exist, which is why the other methods use them
// without null checks.
Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can delete an Impl only where the type is complete.
Window::~Window() = default;

// The order matters: video system, GL library, attributes, window, context, version check. A
// failure sets `error` and returns nullptr, and the Impl's destructor clears up a window or
// context already made.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  // Mesa leaks a little each time its GL library is unloaded, which the sanitizer build then
  // reports against us: load it once and keep it, and the video system with it.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    error = std::string("cannot load the OpenGL library: ") + SDL_GetError();
    return nullptr;
  }
  // A window nobody sees (pictures, tests) takes no input: no pads, no threads watching for them.
  if (!options.hidden) startGamepads();
  auto impl = std::make_unique<Impl>();
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // With high-DPI allowed, the drawable can have more pixels than the window has points;
  // Impl::pointer scales for that.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
  if (!impl->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  impl->context = SDL_GL_CreateContext(impl->window);
  if (!impl->context) {
    error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(impl->window, impl->context);
  // epoxy gives the version as ten times the major number plus the minor one: 3.3 is 33, and a 3.2
  // context gives 32 and is turned down. The call needs a current context, so it follows
  // SDL_GL_MakeCurrent.
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL context is older than 3.3 (" + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  // Without vsync the loop's own frame cap still keeps it from spinning.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

int Window::drawableWidth() const { return static_cast<int>(impl_->drawableSize().x); }
int Window::drawableHeight() const { return static_cast<int>(impl_->drawableSize().y); }

namespace {
// glGetString returns null on an error, and a std::string must not be built from null, so "?"
// takes its place.
std::string glText(GLenum what) {
  const GLubyte* s = glGetString(what);
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
}
}  // namespace

std::string Window::glDescription() const {
  return glText(GL_RENDERER) + ", OpenGL " + glText(GL_VERSION) + ", video driver " + videoDriver();
}

std::string Window::glRenderer() const { return glText(GL_RENDERER); }

namespace {
// Whether a float texture of that format can be made, and drawn into; leaves no object behind.
std::pair<bool, bool> tryFloatTexture(GLenum internal) {
  // Drains errors left by earlier calls; otherwise the check after glTexImage2D could blame this
  // format for an older failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint texture = 0, fbo = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // With null data GL only allocates storage; 4x4 is enough to learn whether the format is
  // accepted.
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), 4, 4, 0, GL_RGBA, GL_FLOAT, nullptr);
  const bool made = glGetError() == GL_NO_ERROR;
  bool drawable = false;
  if (made) {
    // The bound framebuffer is remembered and put back, so the probe does not change where the
    // caller draws.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    drawable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &fbo);
  }
  // The 2D texture binding ends at 0, whatever was bound before the probe.
  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  return {made, drawable};
}
}  // namespace

void Window::describeGraphics(DeviceInfo& into) const {
  into.gpu = glText(GL_RENDERER);
  into.gpuVendor = glText(GL_VENDOR);
  // GlCheck::cannotSnow searches this string for "OpenGL 3.0", so the prefix and its single space
  // are part of what it matches. A version starting with 3.3 gives "OpenGL 3.3..." and does not
  // match.
  into.gpuVersion = "OpenGL " + glText(GL_VERSION);
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  into.maxTextureSize = largest;
  const auto [made, drawable] = tryFloatTexture(GL_RGBA32F);
  into.floatTextures = made;
  into.floatRenderTargets = drawable;
}

// SDL returns null when no video driver is running; callers get an empty string then.
std::string Window::videoDriver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "";
}

// Call it once per frame from the main loop: the pinch advances first, then the queue is emptied,
// then the screen size is stored. The returned flags start false on each call, so a front-end key
// press is reported once.
FrontEndKeys Window::pumpEvents(Engine& engine) {
  Input& input = engine.input();
  // A different engine gets a new MousePinch, since the old one was built for the engine before
  // it.
  if (!impl_->pinch || impl_->pinchEngine != &engine) {
    impl_->pinchEngine = &engine;
    impl_->pinch = std::make_unique<MousePinch>(engine);
  }
  MousePinch& pinch = *impl_->pinch;
  // SDL's ticks are milliseconds and the pinch gets seconds: 1500 becomes 1.5. This runs even when
  // no event waits, and wheel() below is given the same clock.
  pinch.update(static_cast<double>(SDL_GetTicks64()) / 1000.0);
  FrontEndKeys keys;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // Only asks the engine to stop; the events still queued are handled as usual.
      case SDL_QUIT: engine.quit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) impl_->releaseAll(input);
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) engine.ui().setHover(std::nullopt);
        break;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // Flipped ("natural") scrolling reports the opposite sign. Undoing it gives the same pinch
        // for the same turn of the wheel: -1 flipped becomes 1.
        float notches = e.wheel.preciseY * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
        pinch.wheel(impl_->mouse(), notches, static_cast<double>(SDL_GetTicks64()) / 1000.0);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        // Touch screens also send mouse events; the finger events below already cover them.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        // The right button feeds only the pinch; the next line leaves before it could press
        // pointer 0.
        if (e.button.button == SDL_BUTTON_RIGHT) pinch.rightDown(impl_->pointer(e.button.x, e.button.y));
        if (e.button.button != SDL_BUTTON_LEFT) break;
        impl_->mouseHeld = true;
        input.queuePointerDown(0, impl_->pointer(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // There is no break here: a right-drag also goes on to the hover or pointer move below.
        if (e.motion.state & SDL_BUTTON_RMASK) pinch.rightMove(impl_->pointer(e.motion.x, e.motion.y));
        // A mouse that is not pressed hovers: buttons under it light up.
        if (!impl_->mouseHeld) engine.ui().setHover(impl_->pointer(e.motion.x, e.motion.y));
        else input.queuePointerMove(0, impl_->pointer(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        if (e.button.button == SDL_BUTTON_RIGHT) pinch.rightUp();
        // A release without a remembered press is dropped, as happens after releaseAll has already
        // lifted the pointer.
        if (e.button.button != SDL_BUTTON_LEFT || !impl_->mouseHeld) break;
        impl_->mouseHeld = false;
        input.queuePointerUp(0, impl_->pointer(e.button.x, e.button.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        Vec2 d = impl_->drawableSize();
        // Finger positions run from 0 to 1 from the top left. On a drawable 1080 pixels high, y =
        // 0.25 becomes 0.75 * 1080 = 810 from the bottom.
        Vec2 p{e.tfinger.x * d.x, (1 - e.tfinger.y) * d.y};
        int id = static_cast<int>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) input.queuePointerDown(id, p);
        else if (e.type == SDL_FINGERMOTION) input.queuePointerMove(id, p);
        else input.queuePointerUp(id, p);
        break;
      }
      case SDL_KEYDOWN: {
        // Auto-repeat would otherwise flip the front end's toggles again and again while a key is
        // held.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_F12) keys.screenshot = true;
        if (e.key.keysym.sym == SDLK_F3) keys.toggleStats = true;
        if (e.key.keysym.sym == SDLK_F1) keys.toggleHelp = true;
        std::string name = keyName(e.key.keysym.sym);
        // insert() fails when the name is already held, so one key-down is queued until it is let
        // go.
        if (name.empty() || !impl_->keysHeld.insert(name).second) break;
        input.queueKeyDown(name);
        break;
      }
      case SDL_KEYUP: {
        std::string name = keyName(e.key.keysym.sym);
        // erase() returns 0 for a name that is not held, such as one releaseAll has let go.
        if (name.empty() || impl_->keysHeld.erase(name) == 0) break;
        input.queueKeyUp(name);
        break;
      }
      default: handleGamepadEvent(e, input); break;
    }
  }
  // Read after the loop, so a resize handled in this batch already counts.
  Vec2 d = impl_->drawableSize();
  engine.device().screenWidth = static_cast<int>(d.x);
  engine.device().screenHeight = static_cast<int>(d.y);
  return keys;
}

void Window::swap() { SDL_GL_SwapWindow(impl_->window); }

namespace {
// A gamepad control as a player knows it.
std::string padName(std::string_view name) {
  // SDL's control names on the left. Both axes of a stick share a label, so an action bound to
  // leftx and lefty shows "left stick" once.
  static const std::pair<std::string_view, std::string_view> kNames[] = {{"leftx", "left stick"},
                                                                         {"lefty", "left stick"},
                                                                         {"rightx", "right stick"},
                                                                         {"righty", "right stick"},
                                                                         {"lefttrigger", "left trigger"},
                                                                         {"righttrigger", "right trigger"},
                                                                         {"leftshoulder", "left bumper"},
                                                                         {"rightshoulder", "right bumper"},
                                                                         {"dpup", "d-pad up"},
                                                                         {"dpdown", "d-pad down"},
                                                                         {"dpleft", "d-pad left"},
                                                                         {"dpright", "d-pad right"},
                                                                         {"back", "Back"},
                                                                         {"start", "Start"},
                                                                         {"guide", "Guide"},
                                                                         {"leftstick", "left stick press"},
                                                                         {"rightstick", "right stick press"}};
  for (const auto& [sdl, player] : kNames)
    if (sdl == name) return std::string(player);
  std::string out(name);
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;  // the face buttons: A, B, X, Y
}
}  // namespace

std::vector<std::string> keyHelpLines(const Input& input) {
  std::vector<std::string> lines{"Keys"};
  // Each context's keys under its name, those that work everywhere first.
  for (InputContext context : {InputContext::Any, InputContext::Menu, InputContext::Driving, InputContext::OnFoot}) {
    // Where this context's heading will go. It is inserted only if lines were added, so an empty
    // context leaves no heading: with heading 1 and two actions added, the name goes in at index 1
    // and the actions move to 2 and 3.
    const std::size_t heading = lines.size();
    for (const InputAction& a : input.actions()) {
      if (a.context != context) continue;
      std::string keys, pad;
      auto add = [](std::string& into, const std::string& name) {
        if (into.find(name) != std::string::npos) return;
        into += (into.empty() ? "" : ", ") + name;
      };
      for (const InputSource& s : a.sources) {
        if (s.kind == InputSource::Kind::Key) add(keys, std::string(s.name));
        if (s.kind == InputSource::Kind::GamepadAxis || s.kind == InputSource::Kind::GamepadButton)
          add(pad, padName(s.name));
      }
      // An action with neither key nor pad sources gets no line.
      if (keys.empty() && pad.empty()) continue;
      std::string line = "  " + keys;
      // Keys "Up, W" with the right trigger read "Up, W (pad: right trigger)"; a pad-only action
      // reads "pad: right trigger".
      if (!pad.empty()) line += keys.empty() ? "pad: " + pad : " (pad: " + pad + ")";
      lines.push_back(line + ": " + std::string(a.meaning));
    }
    if (lines.size() > heading) {
      const std::string name(context == InputContext::Any ? "anywhere" : inputContextName(context));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(heading), name);
    }
  }
  // These last lines are written by hand, because pumpEvents handles these controls outside the
  // input actions; change both together.
  lines.push_back("Mouse: a finger on the on-screen controls (on foot: drag on the right half to look);");
  lines.push_back("  wheel or right-drag: a two-finger pinch");
  lines.push_back("F1: this help   F3: frame time and colliders   F12: screenshot");
  return lines;
}

void preferOffscreenVideo() {
  // The final 0 keeps a driver the user has already chosen. SDL reads the variable when its video
  // system starts, so this must run before Window::open.
  if (!displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

}  // namespace snow
