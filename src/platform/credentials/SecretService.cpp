// The Secret Service backend: one item per key and scope in the default collection, under a
// schema of our own. The store-root setting is an attribute as well, so that a sandbox's entries
// (pdehost --store, the tests) never meet the user's own. Built as a module of its own
// (SecretServiceModule.h), so only a process that asks the service maps libsecret and GLib.
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "credentials/CredentialBackends.h"
#include "credentials/SecretServiceModule.h"
#include "stores/StoreFiles.h"

namespace {

constexpr gint64 kAnswerBoundMicroseconds = 2 * G_USEC_PER_SEC;

const SecretSchema* Schema() {
  static const SecretSchema* schema =
      secret_schema_new("org.vqpde.Credential", SECRET_SCHEMA_NONE, "key", SECRET_SCHEMA_ATTRIBUTE_STRING, "scope",
                        SECRET_SCHEMA_ATTRIBUTE_STRING, "store", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
  return schema;
}

struct Probe {
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* connection = nullptr;
  bool answered = false;
  bool done = false;
  std::string failure;
};

void Record(Probe* probe, GError* error) {
  if (error) {
    probe->failure = error->message;
    g_error_free(error);
  }
}

void OnPing(GObject* source, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  probe->answered = reply != nullptr;
  if (reply) g_variant_unref(reply);
  Record(probe, error);
  probe->done = true;
}

void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GError* error = nullptr;
  probe->connection = g_dbus_connection_new_for_address_finish(result, &error);
  if (!probe->connection) {
    Record(probe, error);
    probe->done = true;
    return;
  }
  // Ping starts the service when the bus activates it on demand.
  g_dbus_connection_call(probe->connection, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                         "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                         int(kAnswerBoundMicroseconds / 1000), probe->cancellable, OnPing, probe);
}

gboolean Wake(gpointer) { return G_SOURCE_CONTINUE; }

// Asks on a private connection with its own main context, so neither a hung bus nor a missing
// service can hold the caller longer than the bound.
bool ServiceAnswersAt(const std::string& address, std::string* why) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  Probe probe;
  g_dbus_connection_new_for_address(address.c_str(),
                                    GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                    nullptr, probe.cancellable, OnConnected, &probe);
  GSource* tick = g_timeout_source_new(50);
  g_source_set_callback(tick, Wake, nullptr, nullptr);
  g_source_attach(tick, context);
  gint64 deadline = g_get_monotonic_time() + kAnswerBoundMicroseconds;
  while (!probe.done) {
    if (g_get_monotonic_time() > deadline) g_cancellable_cancel(probe.cancellable);
    g_main_context_iteration(context, TRUE);
  }
  g_source_destroy(tick);
  g_source_unref(tick);
  if (probe.connection) {
    g_dbus_connection_close_sync(probe.connection, nullptr, nullptr);
    g_object_unref(probe.connection);
  }
  g_object_unref(probe.cancellable);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  if (!probe.answered) *why = "the Secret Service does not answer on the session bus (" + probe.failure + ")";
  return probe.answered;
}

// The shared connection libsecret uses would end the whole process when the bus goes away.
void KeepProcessWhenBusCloses() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      g_object_unref(bus);
    }
  });
}

std::string StoreAttribute() { return StoresGetRootDirectory(); }

// A service that answered the probe may still never answer a real call (a keyring waiting on its
// unlock prompt looks like this), and D-Bus would wait 25 seconds for each. Every call is bounded
// like the probe; after one call ran out of time, the service counts as not answering for the
// rest of the process, so a dialog pays the bound once.
std::atomic<bool> stalled{false};

template <class Call>
auto Bounded(Call call) {
  GCancellable* cancellable = g_cancellable_new();
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> guard(lock);
    if (!finished.wait_for(guard, std::chrono::microseconds(kAnswerBoundMicroseconds), [&] { return done; })) {
      stalled = true;
      g_cancellable_cancel(cancellable);
    }
  });
  auto result = call(cancellable);
  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  finished.notify_one();
  watchdog.join();
  g_object_unref(cancellable);
  return result;
}

}  // namespace

// A service that stalled after answering the probe stays the chosen one, its calls failing at
// once: moving to the vault halfway through would split a user's passwords over two stores.
static bool SecretServiceAnswersAt(const std::string& address, std::string* why) {
  static std::mutex lock;
  static std::map<std::string, std::pair<bool, std::string>> answers;
  std::lock_guard<std::mutex> guard(lock);
  auto found = answers.find(address);
  if (found == answers.end()) {
    std::string reason;
    bool answered = ServiceAnswersAt(address, &reason);
    found = answers.emplace(address, std::make_pair(answered, reason)).first;
  }
  if (why) *why = found->second.second;
  return found->second.first;
}

// The text travels as bytes with its length, so a text holding U+0000 comes back whole.
bool SecretServiceStore(StoreScope scope, const std::string& key, const SecretText& text) {
  if (stalled) {
    StoreNoteFailure("the Secret Service stopped answering; a password was not stored");
    return false;
  }
  KeepProcessWhenBusCloses();
  std::string label = "VQPDE password " + key;
  SecretValue* value = secret_value_new(text.bytes().data(), gssize(text.bytes().size()), "text/plain");
  GError* error = nullptr;
  const std::string store = StoreAttribute();
  gboolean stored = Bounded([&](GCancellable* cancellable) {
    return secret_password_store_binary_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, cancellable,
                                             &error, "key", key.c_str(), "scope", CredentialScopeName(scope), "store",
                                             store.c_str(), nullptr);
  });
  secret_value_unref(value);
  if (!stored)
    StoreNoteFailure(std::string("the Secret Service did not store a password") +
                     (error && error->message ? std::string(" (") + error->message + ")" : std::string()));
  if (error) g_error_free(error);
  return stored;
}

std::optional<SecretText> SecretServiceFind(StoreScope scope, const std::string& key) {
  if (stalled) return std::nullopt;
  KeepProcessWhenBusCloses();
  GError* error = nullptr;
  const std::string store = StoreAttribute();
  SecretValue* value = Bounded([&](GCancellable* cancellable) {
    return secret_password_lookup_binary_sync(Schema(), cancellable, &error, "key", key.c_str(), "scope",
                                              CredentialScopeName(scope), "store", store.c_str(), nullptr);
  });
  if (error) g_error_free(error);
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  SecretText text{std::string(bytes, length)};
  secret_value_unref(value);
  return text;
}

bool SecretServiceRemove(StoreScope scope, const std::string& key) {
  if (stalled) return false;
  KeepProcessWhenBusCloses();
  GError* error = nullptr;
  const std::string store = StoreAttribute();
  Bounded([&](GCancellable* cancellable) {
    return secret_password_clear_sync(Schema(), cancellable, &error, "key", key.c_str(), "scope",
                                      CredentialScopeName(scope), "store", store.c_str(), nullptr);
  });
  bool failed = error != nullptr;
  if (error) g_error_free(error);
  return !failed;
}

extern "C" __attribute__((visibility("default"))) const SecretServiceModule* VqpdeSecretServiceModule() {
  static const SecretServiceModule module{kSecretServiceModuleVersion, SecretServiceAnswersAt, SecretServiceStore,
                                          SecretServiceFind, SecretServiceRemove};
  return &module;
}
