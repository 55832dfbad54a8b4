// A private X server for one test, pdehost --gui on it, and a person's hands (xdotool) and eyes
// (the X server's own view of its windows, the bell, screenshots). The server is Xvfb on a free
// display, started and stopped by its PID. Unless a test asks for one, no window manager runs, so
// windows sit exactly where the model puts them; with one (openbox), it hands out the keyboard
// focus as on a desktop, for journeys made with the keyboard alone.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ModelView.h"

extern char** environ;

namespace vqtest {

using Clock = std::chrono::steady_clock;

// A result pdehost wrote; a discarded value when it is not JSON.
inline nlohmann::json ReadJSON(const std::filesystem::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, false);
}

// The ticket without the entries that name the moment of printing.
inline nlohmann::json Timeless(const nlohmann::json& ticket) {
  nlohmann::json kept = nlohmann::json::array();
  for (const nlohmann::json& entry : ticket) {
    const std::string key = entry.value("key", "");
    if (key.find("PrintDate") == std::string::npos && key.find("PrintTime") == std::string::npos) kept.push_back(entry);
  }
  return kept;
}

// Polls until the condition holds or the time is up; true when it held.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The environment this process runs in, with some variables replaced or removed (empty value).
inline std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (!changes.count(name)) env.push_back(entry);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

class Child {
 public:
  Child() = default;
  // Descriptors without close-on-exec, such as a pipe for Xvfb's display number, are inherited.
  // out and err name files for the standard streams (empty: this process's own).
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out = "",
        const std::string& err = "") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!err.empty()) posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // A group of its own, so that whatever it starts (a session bus and the services the bus
    // starts) goes with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data()) != 0) pid_ = -1;
    group_ = pid_;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  Child(Child&& other) noexcept
      : pid_(std::exchange(other.pid_, -1)), group_(std::exchange(other.group_, -1)), status_(other.status_) {}
  Child& operator=(Child&& other) noexcept {
    Stop();
    pid_ = std::exchange(other.pid_, -1);
    group_ = std::exchange(other.group_, -1);
    status_ = other.status_;
    return *this;
  }
  ~Child() { Stop(); }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The exit status, once it has ended; -1 for a child killed by a signal.
  std::optional<int> Exited() {
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    WaitFor([this] { return Exited().has_value(); }, limit);
    return Exited();
  }
  // Ends a child that is still running, and what it started. A child that ended by itself may
  // leave what it meant to leave running (xclip keeps the clipboard in the background).
  void Stop() {
    if (pid_ > 0 && !Exited()) {
      kill(pid_, SIGTERM);
      if (!Wait(std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        Wait(std::chrono::seconds(5));
      }
      if (group_ > 0) kill(-group_, SIGTERM);
    }
    group_ = -1;
  }

 private:
  pid_t pid_ = -1;
  pid_t group_ = -1;
  std::optional<int> status_;
};

// Runs a command to its end; its exit status (-1 when it could not run or was killed).
inline int RunCommand(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Child child(argv, env);
  if (!child.started()) return -1;
  return child.Wait().value_or(-1);
}

struct TopWindow {
  Window id;
  std::string name;
  Rect bounds;  // on the screen
  bool overrideRedirect;
};

// A window may go between listing the screen's windows and looking at one of them; Xlib's own
// handler would end the whole test program (and leave its children running) for that.
inline int OnXError(Display*, XErrorEvent* error) {
  if (error->error_code != BadWindow && error->error_code != BadDrawable)
    ADD_FAILURE() << "X error " << int(error->error_code) << " of request " << int(error->request_code);
  return 0;
}

class PrivateXServer {
 public:
  explicit PrivateXServer(bool windowManager = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = Child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                    Environment({}), "", "/dev/null");
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return;
    XSetErrorHandler(OnXError);
    int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &xkbEvent_, &error, &major, &minor))
      XkbSelectEvents(display_, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    if (windowManager && !StartWindowManager()) {
      XCloseDisplay(display_);
      display_ = nullptr;
    }
  }
  ~PrivateXServer() {
    if (display_) XCloseDisplay(display_);
    windowManager_.Stop();
    server_.Stop();
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  bool running() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }

  // The environment of a desktop program on this server, as CI runs it: no session bus, no
  // accessibility bridge, settings in memory, the stock theme.
  std::vector<std::string> DesktopEnvironment(std::map<std::string, std::string> changes = {}) const {
    std::map<std::string, std::string> all = {{"DISPLAY", name_},
                                              {"GDK_BACKEND", "x11"},
                                              {"NO_AT_BRIDGE", "1"},
                                              {"GSETTINGS_BACKEND", "memory"},
                                              {"GTK_THEME", "Adwaita"},
                                              {"DBUS_SESSION_BUS_ADDRESS", ""},
                                              {"VQPDE_CREDENTIAL_BACKEND", "vault"}};
    for (auto& [name, value] : changes) all[name] = value;
    return Environment(all);
  }

  // Bells rung on the server since the last call.
  int TakeBells() {
    int bells = 0;
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == xkbEvent_ && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify) ++bells;
    }
    return bells;
  }

  // The windows shown on the screen, bottom to top.
  std::vector<TopWindow> Windows() {
    std::vector<TopWindow> windows;
    Window root = DefaultRootWindow(display_), parent, *children = nullptr;
    unsigned count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return windows;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      if (attributes.width <= 1 || attributes.height <= 1) continue;
      windows.push_back(
          {children[i], NameOf(children[i]),
           Rect{std::int16_t(attributes.y), std::int16_t(attributes.x), std::int16_t(attributes.y + attributes.height),
                std::int16_t(attributes.x + attributes.width)},
           attributes.override_redirect != 0});
    }
    if (children) XFree(children);
    return windows;
  }

  std::optional<TopWindow> WindowAt(const Rect& bounds) {
    for (const TopWindow& w : Windows())
      if (!w.overrideRedirect && w.bounds.left == bounds.left && w.bounds.top == bounds.top &&
          w.bounds.right == bounds.right && w.bounds.bottom == bounds.bottom)
        return w;
    return std::nullopt;
  }

  // What a window manager sends when the close box is clicked.
  void PressCloseBox(const Rect& bounds) {
    const std::optional<TopWindow> window = WindowAt(bounds);
    if (!window) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->id;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window->id, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Whether another client holds the keyboard, as an open menu does once it takes the keys.
  bool KeyboardGrabbed() {
    const int status =
        XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
    return status == AlreadyGrabbed;
  }

  // Whether a shown window has this title (a window manager's frames hold their window inside).
  bool ShowsWindowNamed(const std::string& title) {
    std::function<bool(Window)> search = [&](Window window) {
      XWindowAttributes attributes;
      const bool viewable = XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
      if (viewable && NameOf(window) == title) return true;
      Window root, parent, *children = nullptr;
      unsigned count = 0;
      bool found = false;
      if (viewable && XQueryTree(display_, window, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count && !found; ++i) found = search(children[i]);
      if (children) XFree(children);
      return found;
    };
    XSync(display_, False);
    return search(DefaultRootWindow(display_));
  }

  int CountMenus() {
    int menus = 0;
    for (const TopWindow& w : Windows()) menus += w.overrideRedirect;
    return menus;
  }

 private:
  // The title as the window manager shows it: _NET_WM_NAME in UTF-8, else WM_NAME (which cannot
  // hold every character of a title).
  std::string NameOf(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display_, "UTF8_STRING", False), &type, &format, &items, &left,
                           &data) == Success &&
        data && format == 8)
      name.assign(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    if (!name.empty()) return name;
    char* old = nullptr;
    if (XFetchName(display_, window, &old) && old) {
      name = old;
      XFree(old);
    }
    return name;
  }

  // Started once the server answers; ready once it has said so on the root window.
  bool StartWindowManager() {
    windowManager_ = Child({"openbox", "--sm-disable"}, DesktopEnvironment(), "/dev/null", "/dev/null");
    if (!windowManager_.started()) return false;
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    return WaitFor([&] {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType, &type, &format,
                         &items, &left, &data);
      if (data) XFree(data);
      return items > 0;
    });
  }

  Child server_;
  Child windowManager_;
  std::string name_;
  Display* display_ = nullptr;
  int xkbEvent_ = -1;
};

// A person's hands: the pointer and the keyboard, through xdotool.
class Hands {
 public:
  explicit Hands(PrivateXServer& server) : server_(server) {}

  // Clicks the middle of a control of a window that the model places on the screen.
  void Click(const WindowView& window, const std::string& control) {
    const ControlView* c = Find(window, control);
    ASSERT_NE(c, nullptr) << window.name << " has no " << control;
    const int x = window.bounds.left + (c->frame.left + c->frame.right) / 2;
    const int y = window.bounds.top + (c->frame.top + c->frame.bottom) / 2;
    Xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
  }
  // Picks an item of a popup that shows item `from`, as a person does: opens its menu and moves to
  // the item by keys.
  void Pick(const WindowView& window, const std::string& popup, int from, int item) {
    const int menus = server_.CountMenus();
    Click(window, popup);
    // Keys sent before the menu holds the keyboard would reach the window behind it.
    ASSERT_TRUE(WaitFor([&] { return server_.CountMenus() > menus && server_.KeyboardGrabbed(); }))
        << "the menu of " << popup << " did not open";
    std::vector<std::string> keys = {"key", "--delay", "40"};
    for (int i = from; i < item; ++i) keys.push_back("Down");
    for (int i = item; i < from; ++i) keys.push_back("Up");
    keys.push_back("Return");
    Xdotool(keys);
    ASSERT_TRUE(WaitFor([&] { return server_.CountMenus() == menus; })) << "the menu of " << popup << " stayed open";
  }
  void Type(const std::string& text) { Xdotool({"type", "--delay", "30", text}); }
  void Key(const std::string& key) { Xdotool({"key", key}); }
  // Keys go to the window under the pointer, as no window manager hands out the focus.
  void PointInto(const WindowView& window) {
    Xdotool({"mousemove", std::to_string((window.bounds.left + window.bounds.right) / 2),
             std::to_string((window.bounds.top + window.bounds.bottom) / 2)});
  }

  void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    EXPECT_EQ(RunCommand(args, server_.DesktopEnvironment()), 0) << "xdotool " << args[1];
  }

 private:
  static const ControlView* Find(const WindowView& window, const std::string& name) {
    for (const ControlView& c : window.controls)
      if (c.name == name) return &c;
    return nullptr;
  }
  PrivateXServer& server_;
};

}  // namespace vqtest
