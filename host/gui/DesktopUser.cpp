#include "gui/DesktopUser.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "HelpPages.h"
#include "HostStrings.h"
#include "ModelView.h"
#include "help/HelpViewer.h"

namespace {

// Adwaita sizes entries and buttons at least 34 px tall; the interface definitions lay out 17 to
// 24 px controls, so the theme's minimums give way to the definitions' sizes here.
constexpr const char* kStyle = R"css(
window.vqpde { font-size: 12px; }
window.vqpde entry { min-height: 0; padding: 0 4px; }
window.vqpde button { min-height: 0; min-width: 0; padding: 0 6px; }
window.vqpde combobox button { min-height: 0; padding: 0 4px; }
window.vqpde combobox arrow { min-width: 12px; min-height: 12px; }
window.vqpde checkbutton, window.vqpde radiobutton { min-height: 0; padding: 0; }
window.vqpde check, window.vqpde radio { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }
window.vqpde label { padding: 0; }
window.vqpde .tight { font-size: 11px; }
window.vqpde .tighter { font-size: 10px; }
)css";

std::string UTF8Of(gunichar character) {
  char buffer[8];
  // GLib writes no terminating zero, so the string is built from the returned length.
  const int length = g_unichar_to_utf8(character, buffer);
  return std::string(buffer, std::size_t(length));
}

// A text whose line is taller than its control's place (a CJK font's, say) is set a size smaller,
// and if need be another, so that it stays inside the place the model gives it.
void FitHeight(GtkWidget* widget, int height) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  for (const char* smaller : {"tight", "tighter"}) {
    // As GtkFixed measures its children: the height for the minimum width.
    GtkRequisition minimum{};
    gtk_widget_get_preferred_size(widget, &minimum, nullptr);
    if (minimum.height <= height) return;
    gtk_style_context_add_class(style, smaller);
  }
}

// The model counts the insertion point in UTF-16 units, GTK in characters.
int CharactersInUnits(const std::string& utf8, int units) {
  // Steps through the characters and takes off one unit for each, or two for those beyond U+FFFF.
  // For "a", U+1F600, "b" and 3 units, "a" leaves 2 and U+1F600 leaves 0, so the result is 2. The
  // count stops at the end of the text if units is too large.
  int characters = 0;
  for (const char* p = utf8.c_str(); *p && units > 0; p = g_utf8_next_char(p), ++characters)
    units -= g_utf8_get_char(p) >= 0x10000 ? 2 : 1;
  return characters;
}

// Builds the toolkit's modifier bits from GDK's and drops the rest of the state, such as held
// mouse buttons. Ctrl with Shift gives cmdKey | shiftKey.
EventModifiers ModifiersOf(guint state) {
  EventModifiers modifiers = 0;
  if (state & GDK_SHIFT_MASK) modifiers |= shiftKey;
  if (state & GDK_LOCK_MASK) modifiers |= alphaLock;
  // The command key of the panes' key filters is the Control key here.
  if (state & GDK_CONTROL_MASK) modifiers |= cmdKey;
  if (state & GDK_MOD1_MASK) modifiers |= optionKey;
  return modifiers;
}

// The keys a field handles itself, by the character codes the toolkit gives them.
std::uint16_t EditingCodeOf(guint keyval) {
  // Zero means that the key is not an editing key; Key then looks for a character instead. Keypad
  // arrows and Delete share the codes of the main keys, but the keypad's Enter has its own.
  switch (keyval) {
    case GDK_KEY_Return: return kReturnCharCode;
    case GDK_KEY_KP_Enter: return kEnterCharCode;
    case GDK_KEY_Escape: return kEscapeCharCode;
    // Shift+Tab usually arrives as ISO_Left_Tab. It gets the same code, and the shift is still
    // told by the modifiers.
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return kTabCharCode;
    case GDK_KEY_BackSpace: return kBackspaceCharCode;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return kDeleteCharCode;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return kLeftArrowCharCode;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return kRightArrowCharCode;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return kUpArrowCharCode;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return kDownArrowCharCode;
    default: return 0;
  }
}

class DesktopUser;

// What a signal handler needs to find its control again: the model's serial numbers, never an
// address that may by now belong to another object.
struct Binding {
  // A plain pointer: the handlers go with their widgets, which DesktopUser destroys in its
  // destructor.
  DesktopUser* user;
  std::uint64_t window;
  // Zero for signals of the window itself, which are its keys and its close box.
  std::uint64_t control;
};

// One widget mirroring one control.
struct Widget {
  GtkWidget* widget = nullptr;
  // A radio button that the model turns off shows its hidden partner active instead, since GTK
  // keeps one button of a group on.
  GtkWidget* off = nullptr;
  OSType kind = 0;
  std::string text, title, name, tooltip;
  std::vector<std::string> items;
  // Starts at values that no ordinary frame has, so that the first update sets position and size.
  Rect frame{-1, -1, -1, -1};
};

// One GTK window mirroring one model window.
struct Mirror {
  std::uint64_t serial = 0;
  GtkWidget* window = nullptr;
  GtkWidget* fixed = nullptr;
  std::map<std::uint64_t, Widget> widgets;
  // The last look at the model. Its references may have gone stale since, so their serial numbers
  // are compared again before use.
  WindowView view;
  Rect bounds{-1, -1, -1, -1};
};

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class DesktopUser : public DialogFrontEnd {
 public:
  DesktopUser(DialogActions& dialog, std::vector<RecordedEvent>& events, std::string bundlePath)
      : dialog_(dialog), events_(events), bundlePath_(std::move(bundlePath)), previous_(SetUserActionSource(this)) {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider. The styles reach only windows with the
    // class that NewMirror adds.
    g_object_unref(provider);
    // The insertion point is the model's; GTK would otherwise select a field's text on focus.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
    AHSetPageOpener([this](const AHPageRequest& page) { OpenHelpPage(page); });
  }

  ~DesktopUser() override {
    *alive_ = false;
    AHSetPageOpener(nullptr);
    for (auto& [serial, mirror] : mirrors_) DestroyMirror(mirror);
    mirrors_.clear();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    SetUserActionSource(previous_);
  }

  void Run() override {
    AfterAction();
    while (!dialog_.Ended()) {
      gtk_main_iteration();
      ShowPendingMessages();
    }
    CollectEvents();
  }

  void CollectEvents() override {
    for (RecordedEvent& event : TakeRecordedEvents()) {
      // The beep sounds at once for the person and is still recorded in the events like any other.
      if (std::strcmp(event.kind, "beep") == 0) gdk_display_beep(gdk_display_get_default());
      AppendEvent(events_, std::move(event));
    }
  }

  // A modal loop waits here for the person's next action.
  OSStatus PerformNextAction() override {
    AfterAction();
    const unsigned long before = actions_;
    while (actions_ == before) {
      gtk_main_iteration();
      ShowPendingMessages();
    }
    return noErr;
  }

  // Signal handlers.
  static void OnClicked(GtkWidget*, Binding* b) {
    b->user->Act(*b, [](ControlRef control) { UserClickControl(control); });
  }
  static void OnComboChanged(GtkComboBox* combo, Binding* b) {
    const int active = gtk_combo_box_get_active(combo);
    // GTK counts entries from 0 and the model from 1, so entry 2 picks item 3. An index of -1
    // means that nothing is chosen.
    if (active >= 0) b->user->Act(*b, [active](ControlRef c) { UserPickPopupItem(c, MenuItemIndex(active + 1)); });
  }
  static gboolean OnFieldPress(GtkWidget*, GdkEventButton* event, Binding* b) {
    // GDK sends an extra event for a double click besides its two presses; the test keeps that one
    // from acting again. Returning TRUE stops GTK from moving the insertion point or selecting
    // text by itself.
    if (event->type == GDK_BUTTON_PRESS) b->user->Act(*b, [](ControlRef c) { UserFocusField(c); });
    return TRUE;
  }
  static gboolean OnFieldFocusIn(GtkWidget*, GdkEventFocus*, Binding* b) {
    // Focus given by other means than a click (an assistive technology) still goes through the model.
    if (!b->user->refreshing_) b->user->Act(*b, [](ControlRef c) { UserFocusField(c); });
    // GTK must go on with its own handling so that the field is drawn as focused.
    return FALSE;
  }
  // Nothing edits a field but the model.
  static void OnFieldEdit(GtkEditable* editable, Binding* b, const char* signal) {
    // gtk_entry_set_text itself works through these two signals, so they must pass while a refresh
    // writes the model's text.
    if (!b->user->refreshing_) g_signal_stop_emission_by_name(editable, signal);
  }
  static void OnInsertText(GtkEditable* e, gchar*, gint, gpointer, Binding* b) { OnFieldEdit(e, b, "insert-text"); }
  static void OnDeleteText(GtkEditable* e, gint, gint, Binding* b) { OnFieldEdit(e, b, "delete-text"); }
  // Cut and paste through GTK (an assistive technology's, say) would edit the field behind the
  // model's back; a person pastes with Ctrl+V.
  static void OnPaste(GtkEntry* entry, Binding*) { g_signal_stop_emission_by_name(entry, "paste-clipboard"); }
  static void OnCut(GtkEntry* entry, Binding*) { g_signal_stop_emission_by_name(entry, "cut-clipboard"); }
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, Binding* b) {
    b->user->Key(b->window, event);
    // Claims every key, so that GTK neither edits a field nor moves the focus on its own.
    return TRUE;
  }
  static gboolean OnDelete(GtkWidget*, GdkEvent*, Binding* b) {
    b->user->CloseBox(b->window);
    // Keeps GTK from destroying the window; the mirror goes when Refresh finds the model's window
    // gone.
    return TRUE;
  }

 private:
  friend struct MirrorBuilder;

  // Performs one action of a person on the bound control. The action may open a modal window and
  // return only after it has closed, with other actions handled and mirrors changed meanwhile, so
  // nothing found beforehand is used after it.
  template <typename Action>
  void Act(const Binding& b, Action action) {
    if (refreshing_) return;
    ControlRef control = ControlOf(b.window, b.control);
    if (!control) return;
    action(control);
    ++actions_;
    AfterAction();
  }

  // Finds the control in the last look, then asks the toolkit whether the reference still has that
  // serial number. A control that has gone since, or an address now used by another, gives null.
  ControlRef ControlOf(std::uint64_t window, std::uint64_t control) {
    auto m = mirrors_.find(window);
    if (m == mirrors_.end()) return nullptr;
    for (const ControlView& c : m->second.view.controls)
      if (c.serial == control) return GetControlSerialNumber(c.ref) == control ? c.ref : nullptr;
    return nullptr;
  }

  const Mirror* MirrorOf(std::uint64_t window) const {
    auto m = mirrors_.find(window);
    return m == mirrors_.end() || GetWindowSerialNumber(m->second.view.ref) != window ? nullptr : &m->second;
  }

  // Acts on a control of the window found by its state in the last look.
  template <typename Pick>
  const ControlView* FindView(const Mirror& mirror, Pick pick) {
    for (const ControlView& c : mirror.view.controls)
      if (pick(c) && GetControlSerialNumber(c.ref) == c.serial) return &c;
    return nullptr;
  }
  template <typename Pick>
  ControlRef Find(const Mirror& mirror, Pick pick) {
    const ControlView* found = FindView(mirror, pick);
    return found ? found->ref : nullptr;
  }

  // Every key goes to the model: into the focused field, or to the window, where Tab moves the
  // focus among all the controls. Only a popup's menu is GTK's to open.
  void Key(std::uint64_t window, GdkEventKey* event) {
    const Mirror* mirror = MirrorOf(window);
    if (!mirror || refreshing_) return;
    const EventModifiers modifiers = ModifiersOf(event->state);
    const ControlView* focused = FindView(*mirror, [](const ControlView& c) { return c.focused; });
    const bool inField =
        focused && (focused->kind == kControlKindEditText || focused->kind == kControlKindPasswordText);
    ControlRef field = inField ? focused->ref : nullptr;
    std::uint16_t code = EditingCodeOf(event->keyval);
    const bool paste =
        ((event->state & GDK_CONTROL_MASK) && (event->keyval == GDK_KEY_v || event->keyval == GDK_KEY_V)) ||
        ((event->state & GDK_SHIFT_MASK) && event->keyval == GDK_KEY_Insert);
    if (paste) {
      if (!field) return;
      // Waiting for the clipboard runs the main loop: the field may be gone, its address reused.
      const std::uint64_t serial = GetControlSerialNumber(field);
      gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
      if (!text) return;
      const std::string pasted = text;
      g_free(text);
      if (GetControlSerialNumber(field) != serial) return;
      UserPasteText(field, pasted);
    } else if (field && code) {
      UserPressKey(field, code, modifiers);
    } else if (field) {
      const gunichar character = gdk_keyval_to_unicode(event->keyval);
      if (!character) return;
      UserTypeText(field, UTF8Of(character), modifiers);
    } else {
      const bool space = event->keyval == GDK_KEY_space || event->keyval == GDK_KEY_KP_Space;
      if (focused && focused->kind == kControlKindPopupButton &&
          (space || ((event->state & GDK_MOD1_MASK) && code == kDownArrowCharCode))) {
        auto w = mirror->widgets.find(focused->serial);
        if (w != mirror->widgets.end()) gtk_combo_box_popup(GTK_COMBO_BOX(w->second.widget));
        return;
      }
      if (space) code = ' ';
      if (!code) return;
      // The focus is drawn once the keyboard is used, as GTK itself does.
      gtk_window_set_focus_visible(GTK_WINDOW(mirror->window), TRUE);
      // The key may run a modal loop; the views looked at here are stale once it returns.
      UserPressWindowKey(mirror->view.ref, code, modifiers);
    }
    ++actions_;
    AfterAction();
  }

  // The dialog's close box ends it without printing, and without the Cancel a held job would take
  // as an answer. In another window the close box is Cancel; a window without a cancel button (the
  // message window) is closed by its default button, as acknowledging it is all it asks.
  void CloseBox(std::uint64_t window) {
    const Mirror* mirror = MirrorOf(window);
    if (!mirror || refreshing_) return;
    if (window == GetWindowSerialNumber(dialog_.DialogWindowRef())) {
      dialog_.Close();
      ++actions_;
      AfterAction();
      return;
    }
    ControlRef button = Find(*mirror, [](const ControlView& c) { return c.isCancel; });
    if (!button) button = Find(*mirror, [](const ControlView& c) { return c.isDefault; });
    if (!button) return;
    UserClickControl(button);
    ++actions_;
    AfterAction();
  }

  void OpenHelpPage(const AHPageRequest& page) {
    if (!HelpPageInsideBundle(page.path, bundlePath_)) {
      std::fprintf(stderr, "pdehost: the help page %s lies outside the bundle; it is not opened\n", page.path.c_str());
      Say(HostText("The help page %1 is not part of vqpde, so it is not opened.", {page.path}));
      return;
    }
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(page.path.c_str()), nullptr};
    GError* error = nullptr;
    GPid viewer = 0;
    // The viewer is waited for here rather than left to init, so that a desktop without one is
    // said, and no exited viewer lingers unreaped where init does not reap.
    if (!g_spawn_async(nullptr, argv, nullptr,
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_DO_NOT_REAP_CHILD),
                       nullptr, nullptr, &viewer, &error)) {
      std::fprintf(stderr, "pdehost: cannot start xdg-open for the help page: %s\n", error->message);
      g_error_free(error);
      Say(HostText("No program on this desktop can show the help page %1.", {page.path}));
      return;
    }
    g_child_watch_add(viewer, ViewerEnded, new PageWatch{this, alive_, page.path});
  }
  // The viewer may end after this front end has gone.
  struct PageWatch {
    DesktopUser* user;
    std::shared_ptr<bool> alive;
    std::string page;
  };
  static void ViewerEnded(GPid viewer, gint status, gpointer data) {
    std::unique_ptr<PageWatch> watch(static_cast<PageWatch*>(data));
    if (!g_spawn_check_wait_status(status, nullptr)) {
      std::fprintf(stderr, "pdehost: no program on this desktop showed the help page %s (xdg-open failed)\n",
                   watch->page.c_str());
      if (*watch->alive)
        watch->user->Say(HostText("No program on this desktop can show the help page %1.", {watch->page}));
    }
    g_spawn_close_pid(viewer);
  }

  // Messages wait until the main loop is back in this front end's hands: a message window runs a
  // modal loop, which must not start inside a GLib callback.
  void Say(std::string text) { pending_.push_back(std::move(text)); }
  void ShowPendingMessages() {
    while (!pending_.empty() && !dialog_.Ended()) {
      const std::string text = std::move(pending_.front());
      pending_.erase(pending_.begin());
      dialog_.ShowMessage(text);
      // The message window is gone from the model; its mirror goes too.
      AfterAction();
    }
  }

  void AfterAction() {
    CollectEvents();
    Refresh();
  }

  // --- The mirror ---------------------------------------------------------------------------

  void Refresh() {
    refreshing_ = true;
    std::vector<WindowView> views = ViewAllWindows();
    for (const WindowView& view : views)
      if (view.ref == dialog_.DialogWindowRef()) dialogTitle_ = view.title;
    std::set<std::uint64_t> present;
    WindowRef front = FrontWindow();
    const WindowRef dialogWindow = dialog_.DialogWindowRef();
    // Back to front, so that a window appears over the ones behind it.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
      WindowView& view = *it;
      auto found = mirrors_.find(view.serial);
      if (!view.visible && found == mirrors_.end()) continue;
      present.insert(view.serial);
      const bool isFront = view.ref == front;
      Mirror& mirror = found != mirrors_.end() ? found->second : NewMirror(view, view.ref == dialogWindow);
      UpdateMirror(mirror, std::move(view), isFront);
    }
    for (auto it = mirrors_.begin(); it != mirrors_.end();) {
      if (present.count(it->first)) {
        ++it;
        continue;
      }
      DestroyMirror(it->second);
      it = mirrors_.erase(it);
    }
    refreshing_ = false;
  }

  // Every connection gets its own binding. GTK owns it from then on and frees it through Unbind
  // when the handler is removed with its widget.
  Binding* Bind(std::uint64_t window, std::uint64_t control) { return new Binding{this, window, control}; }
  static void Unbind(gpointer data, GClosure*) { delete static_cast<Binding*>(data); }

  template <typename Handler>
  void Connect(GtkWidget* widget, const char* signal, Handler handler, std::uint64_t window, std::uint64_t control) {
    g_signal_connect_data(widget, signal, G_CALLBACK(handler), Bind(window, control), Unbind, GConnectFlags(0));
  }

  // Builds an empty window, which UpdateMirror fills and shows. The returned reference stays valid
  // as more mirrors are added, since a std::map does not move its entries.
  Mirror& NewMirror(const WindowView& view, bool isDialog) {
    Mirror& mirror = mirrors_[view.serial];
    mirror.serial = view.serial;
    mirror.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(mirror.window), "vqpde");
    gtk_window_set_resizable(GTK_WINDOW(mirror.window), FALSE);
    gtk_window_set_role(GTK_WINDOW(mirror.window), view.name.c_str());
    if (!isDialog) {
      gtk_window_set_type_hint(GTK_WINDOW(mirror.window), GDK_WINDOW_TYPE_HINT_DIALOG);
      // GTK then keeps clicks and keys from the dialog behind, as the model's modal loop expects.
      gtk_window_set_modal(GTK_WINDOW(mirror.window), TRUE);
      auto owner = mirrors_.find(GetWindowSerialNumber(dialog_.DialogWindowRef()));
      if (owner != mirrors_.end() && owner->second.window)
        gtk_window_set_transient_for(GTK_WINDOW(mirror.window), GTK_WINDOW(owner->second.window));
    }
    // A container that places its children at pixel positions, which suits the frames of the
    // model.
    mirror.fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(mirror.window), mirror.fixed);
    gtk_widget_show(mirror.fixed);
    Connect(mirror.window, "key-press-event", OnKey, view.serial, 0);
    Connect(mirror.window, "delete-event", OnDelete, view.serial, 0);
    return mirror;
  }

  // The hidden partner of a radio button sits in no container, so destroying the window does not
  // release it and the reference is dropped here. The window takes its other widgets with it.
  static void DestroyMirror(Mirror& mirror) {
    for (auto& [serial, widget] : mirror.widgets)
      if (widget.off) g_object_unref(widget.off);
    if (mirror.window) gtk_widget_destroy(mirror.window);
    mirror.window = nullptr;
    mirror.widgets.clear();
  }

  GtkWidget* NewWidget(const ControlView& c, Widget& w, std::uint64_t window) {
    GtkWidget* widget = nullptr;
    switch (c.kind) {
      case kControlKindPushButton:
        widget = gtk_button_new_with_label("");
        if (c.isDefault) gtk_style_context_add_class(gtk_widget_get_style_context(widget), "suggested-action");
        Connect(widget, "clicked", OnClicked, window, c.serial);
        break;
      case kControlKindCheckBox:
        widget = gtk_check_button_new_with_label("");
        Connect(widget, "clicked", OnClicked, window, c.serial);
        break;
      case kControlKindRadioButton:
        widget = gtk_radio_button_new_with_label(nullptr, "");
        w.off = gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(widget));
        g_object_ref_sink(w.off);
        Connect(widget, "clicked", OnClicked, window, c.serial);
        break;
      case kControlKindPopupButton:
        widget = gtk_combo_box_text_new();
        Connect(widget, "changed", OnComboChanged, window, c.serial);
        break;
      case kControlKindEditText:
      case kControlKindPasswordText:
        widget = gtk_entry_new();
        gtk_entry_set_has_frame(GTK_ENTRY(widget), TRUE);
        gtk_entry_set_width_chars(GTK_ENTRY(widget), 1);
        if (c.kind == kControlKindPasswordText) {
          gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
          gtk_entry_set_invisible_char(GTK_ENTRY(widget), 0x2022);
          gtk_entry_set_input_purpose(GTK_ENTRY(widget), GTK_INPUT_PURPOSE_PASSWORD);
        }
        gtk_drag_dest_unset(widget);
        Connect(widget, "button-press-event", OnFieldPress, window, c.serial);
        Connect(widget, "focus-in-event", OnFieldFocusIn, window, c.serial);
        Connect(widget, "insert-text", OnInsertText, window, c.serial);
        Connect(widget, "delete-text", OnDeleteText, window, c.serial);
        Connect(widget, "paste-clipboard", OnPaste, window, c.serial);
        Connect(widget, "cut-clipboard", OnCut, window, c.serial);
        break;
      case kControlKindStaticText:
        widget = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(widget), 0);
        gtk_label_set_yalign(GTK_LABEL(widget), 0);
        gtk_label_set_line_wrap(GTK_LABEL(widget), TRUE);
        break;
      case kControlKindGroupBox: widget = gtk_frame_new(""); break;
      default: return nullptr;  // user panes only hold other controls
    }
    // A text longer than its control's place is cut short with an ellipsis (or wrapped) rather
    // than widening the control past the place the interface definition gives it. A GTK window
    // that cannot be resized takes its widgets' natural sizes, so no text may ask for more
    // than its place even there: a wide natural size would widen the whole window.
    if (GTK_IS_BUTTON(widget))
      if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget)); label && GTK_IS_LABEL(label)) {
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
      }
    if (GTK_IS_LABEL(widget)) gtk_label_set_max_width_chars(GTK_LABEL(widget), 1);
    if (GTK_IS_COMBO_BOX(widget)) {
      GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
      for (GList* cell = cells; cell; cell = cell->next)
        g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", 1, nullptr);
      g_list_free(cells);
      // The shown item sizes the popup, not the widest item of its menu.
      if (GtkWidget* view = gtk_bin_get_child(GTK_BIN(widget)); view && GTK_IS_CELL_VIEW(view))
        gtk_cell_view_set_fit_model(GTK_CELL_VIEW(view), FALSE);
    }
    // The model moves the focus: a click leaves it where it was, as it does in the model, and
    // only what can act holds it.
    const bool focusable = c.kind != kControlKindStaticText && c.kind != kControlKindGroupBox;
    gtk_widget_set_can_focus(widget, focusable);
    if (c.kind != kControlKindEditText && c.kind != kControlKindPasswordText)
      gtk_widget_set_focus_on_click(widget, FALSE);
    gtk_widget_set_name(widget, c.name.c_str());
    // Tests and assistive technologies tell the controls apart by the interface definition's ID.
    atk_object_set_accessible_id(gtk_widget_get_accessible(widget), c.name.c_str());
    w.widget = widget;
    w.kind = c.kind;
    return widget;
  }

  void UpdateMirror(Mirror& mirror, WindowView view, bool front) {
    GtkWindow* window = GTK_WINDOW(mirror.window);
    // A window without a title of its own (the panes' message window) goes by the dialog's.
    const std::string& title = view.title.empty() ? dialogTitle_ : view.title;
    if (gtk_window_get_title(window) == nullptr || title != gtk_window_get_title(window))
      gtk_window_set_title(window, title.c_str());
    if (!SameRect(mirror.bounds, view.bounds)) {
      mirror.bounds = view.bounds;
      gtk_window_move(window, view.bounds.left, view.bounds.top);
      gtk_widget_set_size_request(mirror.fixed, view.bounds.right - view.bounds.left,
                                  view.bounds.bottom - view.bounds.top);
    }
    std::set<std::uint64_t> seen;
    GtkWidget* focus = nullptr;
    const ControlView* focused = nullptr;
    for (const ControlView& c : view.controls) {
      auto found = mirror.widgets.find(c.serial);
      if (found == mirror.widgets.end()) {
        Widget w;
        GtkWidget* widget = NewWidget(c, w, view.serial);
        if (!widget) continue;
        gtk_fixed_put(GTK_FIXED(mirror.fixed), widget, c.frame.left, c.frame.top);
        found = mirror.widgets.emplace(c.serial, std::move(w)).first;
      }
      seen.insert(c.serial);
      UpdateWidget(mirror, found->second, c);
      if (c.focused) {
        focus = found->second.widget;
        focused = &c;
      }
    }
    for (auto it = mirror.widgets.begin(); it != mirror.widgets.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      if (it->second.off) g_object_unref(it->second.off);
      gtk_widget_destroy(it->second.widget);
      it = mirror.widgets.erase(it);
    }
    if (view.visible && !gtk_widget_get_visible(mirror.window)) {
      gtk_widget_show(mirror.window);
      gtk_window_present(window);
    } else if (!view.visible && gtk_widget_get_visible(mirror.window)) {
      gtk_widget_hide(mirror.window);
    }
    if (front && view.visible && !gtk_window_is_active(window)) gtk_window_present(window);
    if (focus) {
      // A popup's focus is on the button inside it.
      GtkWidget* now = gtk_window_get_focus(window);
      if (!now || (now != focus && !gtk_widget_is_ancestor(now, focus))) gtk_widget_grab_focus(focus);
      if (GTK_IS_ENTRY(focus)) {
        const std::string& text = focused->text;
        gtk_editable_select_region(GTK_EDITABLE(focus), CharactersInUnits(text, focused->selectionStart),
                                   CharactersInUnits(text, focused->selectionEnd));
      }
    } else {
      gtk_window_set_focus(window, nullptr);
    }
    mirror.view = std::move(view);
  }

  static void UpdateWidget(Mirror& mirror, Widget& w, const ControlView& c) {
    GtkWidget* widget = w.widget;
    // A hidden widget measures nothing: it is fitted once it is shown.
    const bool shownChanged = w.text != c.text || w.title != c.title || w.items != c.items ||
                              !SameRect(w.frame, c.frame) || (c.visible && !gtk_widget_get_visible(widget));
    if (!SameRect(w.frame, c.frame)) {
      w.frame = c.frame;
      gtk_fixed_move(GTK_FIXED(mirror.fixed), widget, c.frame.left, c.frame.top);
      gtk_widget_set_size_request(widget, c.frame.right - c.frame.left, c.frame.bottom - c.frame.top);
    }
    gtk_widget_set_visible(widget, c.visible);
    gtk_widget_set_sensitive(widget, c.active);
    // A locked control says why over it (and to a screen reader, as its description).
    const std::string& why = c.active ? std::string() : c.helpTag;
    if (w.tooltip != why) {
      w.tooltip = why;
      gtk_widget_set_tooltip_text(widget, why.empty() ? nullptr : why.c_str());
    }
    switch (c.kind) {
      case kControlKindPushButton:
      case kControlKindCheckBox:
      case kControlKindRadioButton:
        if (w.title != c.title) gtk_button_set_label(GTK_BUTTON(widget), c.title.c_str());
        if (c.kind == kControlKindCheckBox) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), c.value != 0);
        if (c.kind == kControlKindRadioButton)
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c.value ? widget : w.off), TRUE);
        break;
      case kControlKindPopupButton:
        if (w.items != c.items) {
          gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
          for (const std::string& item : c.items)
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), item.c_str());
          w.items = c.items;
        }
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) != c.value - 1)
          gtk_combo_box_set_active(GTK_COMBO_BOX(widget), c.value - 1);
        break;
      case kControlKindEditText:
      case kControlKindPasswordText:
        // A password field's text is the model's mask: its clear text never reaches GTK.
        if (w.text != c.text || c.text != gtk_entry_get_text(GTK_ENTRY(widget)))
          gtk_entry_set_text(GTK_ENTRY(widget), c.text.c_str());
        break;
      case kControlKindStaticText:
        if (w.text != c.text) gtk_label_set_text(GTK_LABEL(widget), c.text.c_str());
        break;
      case kControlKindGroupBox:
        if (w.title != c.title) gtk_frame_set_label(GTK_FRAME(widget), c.title.c_str());
        break;
      default: break;
    }
    if (shownChanged) FitHeight(widget, c.frame.bottom - c.frame.top);
    w.text = c.text;
    w.title = c.title;
    if (w.name != c.accessibleName) {
      w.name = c.accessibleName;
      if (IsFieldKind(c.kind)) atk_object_set_name(gtk_widget_get_accessible(widget), w.name.c_str());
    }
  }

  DialogActions& dialog_;
  std::vector<RecordedEvent>& events_;
  std::string bundlePath_;
  UserActionSource* previous_;
  std::map<std::uint64_t, Mirror> mirrors_;
  unsigned long actions_ = 0;
  bool refreshing_ = false;
  std::vector<std::string> pending_;
  std::string dialogTitle_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

namespace {

bool gDesktopOpen = false;

// GTK's own message window, for what is said outside the dialog's model: before the dialog opens,
// or after it has ended.
void RunDesktopMessage(GtkMessageType type, const std::string& text, const std::string& detail) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type,
                             type == GTK_MESSAGE_ERROR ? GTK_BUTTONS_OK : GTK_BUTTONS_CLOSE, "%s", text.c_str());
  if (!detail.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), PrintWindowTitle("", "").c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace

void SayOnDesktop(const std::string& text) {
  if (gDesktopOpen) RunDesktopMessage(GTK_MESSAGE_ERROR, text, "");
}

bool OpenDesktop(std::string* why) {
  // Every widget draws with cairo. With GL enabled GDK loads the GL driver only to choose its
  // visuals, which took half the time to the first window (Mesa and LLVM where there is no GPU).
  // A GDK_GL the user set wins.
  g_setenv("GDK_GL", "disable", FALSE);
  if (gtk_init_check(nullptr, nullptr)) return gDesktopOpen = true;
  const char* display = g_getenv("DISPLAY");
  *why = std::string("cannot open the display") +
         (display ? std::string(" \"") + display + "\"" : " (DISPLAY is not set)");
  return false;
}

void ShowDesktopNotice(const std::string& title, const std::string& detail) {
  RunDesktopMessage(GTK_MESSAGE_WARNING, title, detail);
}

namespace {

// Return prints even while the popup holds the focus, where GTK would open its menu instead.
gboolean OnChooserKey(GtkWidget* dialog, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter && event->keyval != GDK_KEY_ISO_Enter)
    return FALSE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return TRUE;
}

}  // namespace

std::string ChooseQueue(const std::vector<std::string>& queues, const std::string& preferred,
                        const std::string& document) {
  const std::string title = PrintWindowTitle(document, "");
  const std::string cancel = "_" + HostText("Cancel"), print = "_" + HostText("Print");
  GtkWidget* dialog = gtk_dialog_new_with_buttons(title.c_str(), nullptr, GTK_DIALOG_MODAL, cancel.c_str(),
                                                  GTK_RESPONSE_CANCEL, print.c_str(), GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  // GTK's own dialogs keep their buttons 6 px inside the window.
  gtk_container_set_border_width(GTK_CONTAINER(dialog), 6);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnChooserKey), nullptr);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget* label = gtk_label_new(HostText("Printer:").c_str());
  GtkWidget* combo = gtk_combo_box_text_new();
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), combo);  // names the popup for screen readers
  int active = 0;
  for (std::size_t i = 0; i < queues.size(); ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), queues[i].c_str());
    if (queues[i] == preferred) active = int(i);
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), combo, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box);
  // Wide enough for the whole title beside the window manager's buttons.
  PangoLayout* layout = gtk_widget_create_pango_layout(dialog, title.c_str());
  int titleWidth = 0;
  pango_layout_get_pixel_size(layout, &titleWidth, nullptr);
  g_object_unref(layout);
  gtk_widget_set_size_request(box, std::min(titleWidth + 160, 640), -1);
  gtk_widget_show_all(dialog);
  gtk_widget_grab_focus(combo);
  std::string chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
    if (text) chosen = text;
    g_free(text);
  }
  gtk_widget_destroy(dialog);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return chosen;
}

// The new object becomes the toolkit's source of user actions at once. It keeps references to
// dialog and events, which must outlive it, and its own copy of the bundle path.
std::unique_ptr<DialogFrontEnd> MakeDesktopUser(DialogActions& dialog, std::vector<RecordedEvent>& events,
                                                const std::string& bundlePath) {
  return std::make_unique<DesktopUser>(dialog, events, bundlePath);
}
