/*
 * Keeps one private system bus connection going and calls onSignal_ for each matching signal.
 * Connect ends in Connected on success and in RetryLater on failure; Lost drops a closed
 * connection and takes the same retry path. While connection_ is set, both of its handlers are
 * attached, which Lost and the destructor rely on.
 */
#include "JobSignals.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kInterface = "com.redhat.PrinterSpooler";
constexpr const char* kPath = "/com/redhat/PrinterSpooler";
}  // namespace

JobSignals::JobSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)), cancel_(g_cancellable_new()) {
  Connect();
}

JobSignals::~JobSignals() {
  // Cancelled first, so that an attempt still under way does not come back to this object. The
  // closed handler then goes before the connection is closed, or Lost could run on a destroyed
  // object.
  g_cancellable_cancel(cancel_);
  if (retryTimer_) g_source_remove(retryTimer_);
  if (connection_) {
    g_signal_handler_disconnect(connection_, closedHandler_);
    g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  g_object_unref(cancel_);
}

void JobSignals::Connect() {
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, cancel_, &error);
  if (!address) {
    g_error_free(error);
    RetryLater();
    return;
  }
  // A connection of our own rather than the process's shared one: when the bus goes, this one is
  // dropped and a new one made, whatever else holds the shared one.
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  g_dbus_connection_new_for_address(
      address, flags, nullptr, cancel_,
      [](GObject*, GAsyncResult* result, gpointer self) {
        GError* failed = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &failed);
        if (!connection) {
          // A cancelled attempt can report after the destructor has run, so self must not be
          // touched then.
          const bool cancelled = g_error_matches(failed, G_IO_ERROR, G_IO_ERROR_CANCELLED);
          g_error_free(failed);
          if (!cancelled) static_cast<JobSignals*>(self)->RetryLater();
          return;
        }
        static_cast<JobSignals*>(self)->Connected(connection);
      },
      this);
  g_free(address);
}

void JobSignals::Connected(GDBusConnection* connection) {
  connection_ = connection;
  retrySeconds_ = kFirstRetrySeconds;
  // With exit-on-close set, GLib would end the process when the bus goes, and Lost could not
  // reconnect.
  g_dbus_connection_set_exit_on_close(connection_, FALSE);
  subscription_ = g_dbus_connection_signal_subscribe(
      connection_, nullptr, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self) {
        static_cast<JobSignals*>(self)->onSignal_();
      },
      this, nullptr);
  closedHandler_ = g_signal_connect(
      connection_, "closed",
      G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer self) { static_cast<JobSignals*>(self)->Lost(); }),
      this);
  std::fprintf(stderr, "vqpde-agent: listening to the print server's job signals on the system bus\n");
}

void JobSignals::Lost() {
  g_signal_handler_disconnect(connection_, closedHandler_);
  g_dbus_connection_signal_unsubscribe(connection_, subscription_);
  g_object_unref(connection_);
  connection_ = nullptr;
  std::fprintf(stderr, "vqpde-agent: the system bus went away; polling the print server meanwhile\n");
  RetryLater();
}

void JobSignals::RetryLater() {
  if (retryTimer_) return;
  retryTimer_ = g_timeout_add_seconds(
      retrySeconds_,
      [](gpointer self) -> gboolean {
        auto* signals = static_cast<JobSignals*>(self);
        // Cleared before Connect, which may fail at once and call RetryLater: a timer still set
        // there would make it return early, and the retries would stop.
        signals->retryTimer_ = 0;
        signals->Connect();
        return G_SOURCE_REMOVE;
      },
      this);
  // Failures in a row wait 5, 10, 20, 40, then 60 seconds; Connected resets this to 5.
  retrySeconds_ = std::min(retrySeconds_ * 2, kLongestRetrySeconds);
}
