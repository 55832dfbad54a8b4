// What a screen reader finds in the desktop window, read from the accessibility bus (AT-SPI) of
// a private session: every field has a name, every button its title, and the password field
// holds no clear text. The same look measures every control on the screen against the model and
// takes the screenshots that the README shows (into VQPDE_SCREENSHOT_DIR when it is set).
#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Desktop.h"
#include "support/DialogTour.h"
#include "support/LayoutCheck.h"
#include "support/TempDir.h"
#include "system/UserDatabase.h"

namespace {

using vqtest::Child;

// Set in the copy of this program that runs inside the private session.
constexpr const char* kInsideSession = "VQPDE_TEST_INSIDE_PRIVATE_SESSION";

struct Seen {
  std::string id, name, text, description;
  AtspiRole role;
  bool showing;
  bool checked;
  bool enabled;
  bool focused;
  Rect frame;  // on the screen
};

// A client of the accessibility bus that only asks, with plain D-Bus calls: it never dispatches
// the bus's signals, so nothing runs behind a call that is waiting for its answer.
class Accessibility {
 public:
  struct Ref {
    std::string bus, path;
  };

  Accessibility() {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session) return;
    GVariant* reply =
        g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
                                    G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    g_object_unref(session);
    if (!reply) return;
    const gchar* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    bus_ = g_dbus_connection_new_for_address_sync(address,
                                                  GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                  nullptr, nullptr, nullptr);
    g_variant_unref(reply);
  }
  ~Accessibility() {
    if (bus_) g_object_unref(bus_);
  }

  bool FindApplication(const std::string& name) {
    if (!bus_) return false;
    return vqtest::WaitFor([&] {
      for (const Ref& app : Children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"}))
        if (Property(app, "Name") == name) {
          app_ = app;
          return true;
        }
      return false;
    });
  }

  // Where the application's windows are, for a failure's message.
  std::string Places() {
    std::string places;
    for (const Ref& window : Children(app_)) places += " " + vqtest::Describe(Extents(window));
    return places;
  }

  // Everything in the application's window at those screen bounds.
  std::vector<Seen> WindowAt(const Rect& bounds) {
    std::vector<Seen> all;
    for (const Ref& window : Children(app_))
      if (SameRect(Extents(window), bounds)) Collect(window, all);
    return all;
  }

 private:
  static bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
  }

  GVariant* Call(const Ref& ref, const char* interface, const char* method, GVariant* args, const char* type) {
    return g_dbus_connection_call_sync(bus_, ref.bus.c_str(), ref.path.c_str(), interface, method, args,
                                       G_VARIANT_TYPE(type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  }

  std::string Property(const Ref& ref, const char* name) {
    GVariant* reply = Call(ref, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", "org.a11y.atspi.Accessible", name), "(v)");
    if (!reply) return {};
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    std::string text = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? g_variant_get_string(value, nullptr) : "";
    g_variant_unref(value);
    g_variant_unref(reply);
    return text;
  }

  std::vector<Ref> Children(const Ref& ref) {
    std::vector<Ref> children;
    GVariant* reply = Call(ref, "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
    if (!reply) return children;
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a(so))", &iter);
    const gchar *bus = nullptr, *path = nullptr;
    while (g_variant_iter_next(iter, "(&s&o)", &bus, &path)) children.push_back({bus, path});
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return children;
  }

  Rect Extents(const Ref& ref) {
    GVariant* reply = Call(ref, "org.a11y.atspi.Component", "GetExtents", g_variant_new("(u)", 0u), "((iiii))");
    if (!reply) return {0, 0, 0, 0};
    gint x, y, w, h;
    g_variant_get(reply, "((iiii))", &x, &y, &w, &h);
    g_variant_unref(reply);
    return {std::int16_t(y), std::int16_t(x), std::int16_t(y + h), std::int16_t(x + w)};
  }

  void Collect(const Ref& node, std::vector<Seen>& out) {
    for (const Ref& child : Children(node)) {
      Seen seen;
      seen.id = Property(child, "AccessibleId");
      seen.name = Property(child, "Name");
      seen.description = Property(child, "Description");
      seen.role = ATSPI_ROLE_INVALID;
      if (GVariant* reply = Call(child, "org.a11y.atspi.Accessible", "GetRole", nullptr, "(u)")) {
        guint32 role = 0;
        g_variant_get(reply, "(u)", &role);
        seen.role = AtspiRole(role);
        g_variant_unref(reply);
      }
      seen.showing = seen.checked = seen.enabled = seen.focused = false;
      if (GVariant* reply = Call(child, "org.a11y.atspi.Accessible", "GetState", nullptr, "(au)")) {
        GVariantIter* iter = nullptr;
        g_variant_get(reply, "(au)", &iter);
        guint32 word = 0, index = 0;
        while (g_variant_iter_next(iter, "u", &word)) {
          if (index == ATSPI_STATE_SHOWING / 32) seen.showing = (word >> (ATSPI_STATE_SHOWING % 32)) & 1;
          if (index == ATSPI_STATE_CHECKED / 32) seen.checked = (word >> (ATSPI_STATE_CHECKED % 32)) & 1;
          if (index == ATSPI_STATE_ENABLED / 32) seen.enabled = (word >> (ATSPI_STATE_ENABLED % 32)) & 1;
          if (index == ATSPI_STATE_FOCUSED / 32) seen.focused = (word >> (ATSPI_STATE_FOCUSED % 32)) & 1;
          ++index;
        }
        g_variant_iter_free(iter);
        g_variant_unref(reply);
      }
      seen.frame = Extents(child);
      const bool text = seen.role == ATSPI_ROLE_TEXT || seen.role == ATSPI_ROLE_ENTRY ||
                        seen.role == ATSPI_ROLE_PASSWORD_TEXT || seen.role == ATSPI_ROLE_LABEL;
      if (GVariant* reply =
              !text ? nullptr : Call(child, "org.a11y.atspi.Text", "GetText", g_variant_new("(ii)", 0, -1), "(s)")) {
        const gchar* text = nullptr;
        g_variant_get(reply, "(&s)", &text);
        seen.text = text;
        g_variant_unref(reply);
      }
      out.push_back(seen);
      Collect(child, out);
    }
  }

  GDBusConnection* bus_ = nullptr;
  Ref app_;
};

const std::map<std::string, WindowView>& Model() {
  static const auto windows = vqtest::AllTourWindows();
  return windows;
}

bool IsField(AtspiRole role) {
  return role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_PASSWORD_TEXT ||
         role == ATSPI_ROLE_COMBO_BOX;
}

class DesktopAccessibilityTest : public ::testing::Test {
 protected:
  // Checks the window as a screen reader and the screen show it, and photographs it. Which controls
  // are locked is compared when the model's last look at the window saw what the screen shows now.
  enum class Locks { Compared, Later };
  void Look(const std::string& key, const std::string& picture, const std::string& password = "",
            Locks locks = Locks::Compared) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(Model().count(key)) << "the model never showed " << key;
    Look(Model().at(key), picture, password, locks);
  }
  // The model's titles are English; in another language a button is only checked for a title.
  void Look(const WindowView& model, const std::string& picture, const std::string& password = "",
            Locks locks = Locks::Compared, bool english = true) {
    std::vector<Seen> seen;
    // The window is there once its controls are.
    ASSERT_TRUE(vqtest::WaitFor([&] {
      seen = a11y_->WindowAt(model.bounds);
      int ours = 0;
      for (const Seen& s : seen) ours += !s.id.empty() && s.showing;
      return ours > 0;
    })) << "no accessible window at the model's place "
        << vqtest::Describe(model.bounds) << "; windows:" << a11y_->Places();

    WindowView measured = model;  // the model's tree, with what the screen shows
    int fields = 0, buttons = 0, passwords = 0;
    for (ControlView& c : measured.controls) {
      if (c.kind == kControlKindUserPane) continue;  // holds others, draws nothing
      const Rect expected{std::int16_t(model.bounds.top + c.frame.top), std::int16_t(model.bounds.left + c.frame.left),
                          std::int16_t(model.bounds.top + c.frame.bottom),
                          std::int16_t(model.bounds.left + c.frame.right)};
      // Two panes may use one ID (each has its version text): the one at the model's place, or
      // failing that the one shown as the model shows it, is this control.
      const Seen* found = nullptr;
      int best = -1;
      for (const Seen& s : seen) {
        if (s.id != c.name) continue;
        const int score =
            (s.showing == c.visible) * 2 + (vqtest::Inside(s.frame, expected) && vqtest::Inside(expected, s.frame));
        if (score > best) {
          best = score;
          found = &s;
        }
      }
      ASSERT_NE(found, nullptr) << c.name << " has no accessible";
      c.visible = found->showing;
      if (!c.visible) continue;
      if (locks == Locks::Compared) {
        EXPECT_EQ(found->enabled, c.active) << c.name << (c.active ? " is locked" : " is usable") << " on the screen";
      }
      EXPECT_TRUE(vqtest::Inside(found->frame, expected) && vqtest::Inside(expected, found->frame))
          << c.name << " is drawn at " << vqtest::Describe(found->frame) << ", the model has "
          << vqtest::Describe(expected);
      c.frame = {std::int16_t(found->frame.top - model.bounds.top), std::int16_t(found->frame.left - model.bounds.left),
                 std::int16_t(found->frame.bottom - model.bounds.top),
                 std::int16_t(found->frame.right - model.bounds.left)};
      if (IsField(found->role)) {
        ++fields;
        EXPECT_FALSE(found->name.empty()) << "the field " << c.name << " has no name";
      }
      if (found->role == ATSPI_ROLE_PUSH_BUTTON) {
        ++buttons;
        if (english) {
          EXPECT_EQ(found->name, c.title) << "the button " << c.name;
        }
        EXPECT_FALSE(found->name.empty()) << "the button " << c.name << " has no title";
      }
      if (found->role == ATSPI_ROLE_PASSWORD_TEXT) {
        ++passwords;
        if (!password.empty()) {
          EXPECT_EQ(found->text.find(password), std::string::npos) << "clear text on the bus";
        }
        for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(found->text.find(d), std::string::npos) << found->text;
      }
    }
    EXPECT_GT(buttons, 0);
    // The dialog with the print-type pane in front.
    if (const ControlView* pane = vqtest::FindControl(model, "joup/1"); pane && pane->visible) {
      EXPECT_GE(fields, 6);  // pane chooser, job type, user ID, password, name source, name
      EXPECT_EQ(passwords, 1);
    }
    for (const std::string& fault : vqtest::LayoutFaults(measured)) ADD_FAILURE() << "on the screen: " << fault;

    const char* folder = std::getenv("VQPDE_SCREENSHOT_DIR");
    const std::filesystem::path file = std::filesystem::path(folder ? folder : dir_.path().string()) / picture;
    const std::string crop = std::to_string(model.bounds.right - model.bounds.left) + "x" +
                             std::to_string(model.bounds.bottom - model.bounds.top) + "+" +
                             std::to_string(model.bounds.left) + "+" + std::to_string(model.bounds.top);
    ASSERT_EQ(vqtest::RunCommand({"import", "-silent", "-window", "root", "-crop", crop, "+repage", file.string()},
                                 server_->DesktopEnvironment()),
              0);
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
  }

  // pdehost on a private X server of this test, its stores under store(), on the accessibility bus.
  std::optional<Child> StartDialog(const std::vector<std::string>& more = {}) {
    server_.emplace();
    if (!server_->running()) {
      ADD_FAILURE() << "Xvfb did not start";
      return std::nullopt;
    }
    hands_.emplace(*server_);
    a11y_.emplace();
    std::optional<Child> pdehost;
    std::vector<std::string> argv = {
        std::string(VQPDE_BINARY_DIR) + "/bin/pdehost", "--gui", "--store", store().string(), "--out",
        (dir_.path() / "result.json").string()};
    argv.insert(argv.end(), more.begin(), more.end());
    pdehost.emplace(argv,
                    server_->DesktopEnvironment(
                        {{"NO_AT_BRIDGE", ""}, {"DBUS_SESSION_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS")}}));
    if (!a11y_->FindApplication("pdehost")) {
      ADD_FAILURE() << "pdehost never appeared on the accessibility bus";
      return std::nullopt;
    }
    return pdehost;
  }
  std::filesystem::path store() const { return dir_.path() / "store"; }

  vqtest::TempDir dir_{"a11y"};
  // Made only inside the private session.
  std::optional<vqtest::PrivateXServer> server_;
  std::optional<vqtest::Hands> hands_;
  std::optional<Accessibility> a11y_;
};

// Runs the checks inside a private session bus of their own, so the accessibility bus is ours.
TEST(DesktopAccessibility, RunsInAPrivateSession) {
  if (std::getenv(kInsideSession)) GTEST_SKIP() << "already inside";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The accessibility bus puts its socket in the runtime directory; ours is private too.
  vqtest::TempDir runtime("a11y-runtime");
  Child inside({"dbus-run-session", "--", self, "--gtest_filter=DesktopAccessibilityTest.*"},
               vqtest::Environment({{kInsideSession, "1"},
                                    {"DBUS_SESSION_BUS_ADDRESS", ""},
                                    {"NO_AT_BRIDGE", ""},
                                    {"XDG_RUNTIME_DIR", runtime.path().string()}}));
  EXPECT_EQ(inside.Wait(std::chrono::minutes(4)), 0);
}

TEST_F(DesktopAccessibilityTest, FieldsAreNamedButtonsTitledAndThePasswordNeverInClear) {
  if (!std::getenv(kInsideSession)) GTEST_SKIP() << "runs inside DesktopAccessibility.RunsInAPrivateSession";
  std::optional<Child> pdehost = StartDialog();
  ASSERT_TRUE(pdehost);
  const WindowView& dialog = Model().at("Print / printtype");

  hands_->Pick(dialog, "ssls/202", 1, 2);
  hands_->Click(dialog, "prnt/1");  // no user ID: the message window
  Look("About", "message-window.png");
  hands_->Click(Model().at("About"), "ok  /1");

  hands_->Click(dialog, "spui/204");
  hands_->Type("alice");
  hands_->Click(dialog, "sppi/206");
  hands_->Type("123456");
  hands_->Click(dialog, "dnui/210");
  hands_->Type("Budget Q3");
  Look("Print / printtype", "printtype-pane.png", "123456");

  hands_->Pick(dialog, "pane/1", 1, 2);
  Look("Print / jba", "jba-pane.png");

  const WindowView& settings = Model().at("Authentication");
  hands_->Click(Model().at("Print / jba"), "jibt/102");
  // The model saw this window last with details given at print time, chosen below.
  Look("Authentication", "jba-user-settings.png", "", Locks::Later);
  hands_->Click(settings, "jirb/402");
  // The pane turns the other radio button off; GTK would keep one of a group on, the window shows
  // the model's two states as they are.
  const auto checked = [&](const std::string& id) {
    for (const Seen& s : a11y_->WindowAt(settings.bounds))
      if (s.id == id) return s.checked;
    return false;
  };
  EXPECT_TRUE(vqtest::WaitFor([&] { return checked("jirb/402") && !checked("jarb/401"); }))
      << "jarb/401 " << checked("jarb/401") << ", jirb/402 " << checked("jirb/402");
  hands_->Click(settings, "aiob/211");

  const WindowView& prompt = Model().at("UserInput");
  hands_->Click(dialog, "prnt/1");
  ASSERT_TRUE(vqtest::WaitFor([&] { return server_->WindowAt(prompt.bounds).has_value(); })) << "no prompt";
  hands_->Click(prompt, "uitt/504");
  hands_->Type("acct-4711");
  hands_->Click(prompt, "uptt/506");
  hands_->Type("4711");
  Look("UserInput", "jba-prompt.png", "4711");
  hands_->Click(prompt, "aicb/602");

  hands_->Click(dialog, "cncl/2");
  EXPECT_EQ(pdehost->Wait(), 1);
}

// The administrators' settings window, as everyone who is not an administrator meets it while all
// users share one set of settings.
TEST_F(DesktopAccessibilityTest, TheAdministratorsWindowToo) {
  if (!std::getenv(kInsideSession)) GTEST_SKIP() << "runs inside DesktopAccessibility.RunsInAPrivateSession";
  vqtest::SeedAllUsersMode(store().string(), vqtest::kSharedPassword);
  std::optional<Child> pdehost = StartDialog();
  ASSERT_TRUE(pdehost);
  hands_->Pick(Model().at("Print / printtype"), "pane/1", 1, 2);
  // The dialog as it is then: the account mode kept by an administrator, in the same window.
  const WindowView adminDialog =
      vqtest::TourWindows(vqtest::kAdminWindowTour, vqtest::AccountMode::AllUsers).at("Print / jba");
  Look(adminDialog, "jba-pane-all-users.png");
  // The locked account mode says why, to a screen reader as to the eye (its tooltip).
  const std::string why =
      std::string("only administrators (group ") + SystemAdministratorsGroup() + ") can change this";
  std::string described;
  EXPECT_TRUE(vqtest::WaitFor([&] {
    for (const Seen& s : a11y_->WindowAt(adminDialog.bounds))
      if (s.id == "jals/101") described = s.description;
    return described == why;
  })) << "jals/101 is described as \""
      << described << "\"";
  hands_->Click(Model().at("Print / jba"), "jibt/102");
  Look("AuthenticationAdmin", "jba-admin-settings.png", vqtest::kSharedPassword);
  hands_->Click(Model().at("AuthenticationAdmin"), "aicb/1212");
  hands_->Click(Model().at("Print / jba"), "cncl/2");
  EXPECT_EQ(pdehost->Wait(), 1);
}

// The panes and pdehost's own texts in Japanese, at the places the model gives them.
TEST_F(DesktopAccessibilityTest, InJapaneseToo) {
  if (!std::getenv(kInsideSession)) GTEST_SKIP() << "runs inside DesktopAccessibility.RunsInAPrivateSession";
  std::optional<Child> pdehost = StartDialog({"--lang", "ja"});
  ASSERT_TRUE(pdehost);
  const WindowView& dialog = Model().at("Print / printtype");
  hands_->Pick(dialog, "ssls/202", 1, 2);
  hands_->Click(dialog, "spui/204");
  hands_->Type("alice");
  Look(dialog, "printtype-pane-ja.png", "", Locks::Compared, false);
  hands_->Pick(dialog, "pane/1", 1, 2);
  Look(Model().at("Print / jba"), "jba-pane-ja.png", "", Locks::Compared, false);
  hands_->Click(Model().at("Print / jba"), "cncl/2");
  EXPECT_EQ(pdehost->Wait(), 1);
}

// The keyboard's focus is the screen reader's: each Tab moves it, and the control that has it says so.
TEST_F(DesktopAccessibilityTest, TheFocusIsAnnounced) {
  if (!std::getenv(kInsideSession)) GTEST_SKIP() << "runs inside DesktopAccessibility.RunsInAPrivateSession";
  std::optional<Child> pdehost = StartDialog();
  ASSERT_TRUE(pdehost);
  const WindowView& dialog = Model().at("Print / printtype");
  ASSERT_TRUE(vqtest::WaitFor([&] { return server_->WindowAt(dialog.bounds).has_value(); }));
  hands_->PointInto(dialog);
  const auto focused = [&] {
    std::string id;
    for (const Seen& s : a11y_->WindowAt(dialog.bounds))
      if (s.focused && !s.id.empty()) id = s.id;
    return id;
  };
  // Backwards from nowhere: Print, then Cancel, then the help button of the pane.
  for (const char* expected : {"prnt/1", "cncl/2", "hpbn/301"}) {
    hands_->Key("shift+Tab");
    EXPECT_TRUE(vqtest::WaitFor([&] { return focused() == expected; }))
        << "the focus is on \"" << focused() << "\", not " << expected;
  }
  hands_->Key("Escape");
  EXPECT_EQ(pdehost->Wait(), 1);
}

}  // namespace
