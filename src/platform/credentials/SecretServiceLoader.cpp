// The platform's side of the Secret Service backend: finds the session bus without GLib, and
// loads the module that speaks to the service only once there is a bus to ask.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "credentials/CredentialBackends.h"
#include "credentials/SecretServiceModule.h"

namespace {

// The session bus the way GLib finds it, short of autolaunching a new one: a bus started only to
// answer this question would hold nothing.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
    std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
  }
  return {};
}

// The module of this installation only, found from this library's own place (lib/ beside
// lib/vqpde/, in the build tree as installed), never through the library search path.
const SecretServiceModule* Module(std::string* why) {
  static std::once_flag once;
  static const SecretServiceModule* module = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&SessionBusAddress), &self) || !self.dli_fname) {
      failure = "the Secret Service module cannot be found";
      return;
    }
    std::string path = self.dli_fname;
    path = path.substr(0, path.rfind('/') + 1) + VQPDE_SECRET_SERVICE_MODULE;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* error = dlerror();
      failure = "the Secret Service module cannot be loaded (" + std::string(error ? error : path) + ")";
      return;
    }
    using Entry = const SecretServiceModule* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, "VqpdeSecretServiceModule"));
    const SecretServiceModule* found = entry ? entry() : nullptr;
    if (!found || found->version != kSecretServiceModuleVersion) {
      dlclose(handle);
      failure = path + " is not the Secret Service module of this library";
      return;
    }
    module = found;
  });
  if (!module && why) *why = failure;
  return module;
}

}  // namespace

bool SecretServiceAnswers(std::string* why) {
  const std::string address = SessionBusAddress();
  if (address.empty()) {
    if (why) *why = "there is no D-Bus session bus";
    return false;
  }
  const SecretServiceModule* module = Module(why);
  return module && module->answersAt(address, why);
}

bool SecretServiceStore(StoreScope scope, const std::string& key, const SecretText& text) {
  const SecretServiceModule* module = Module(nullptr);
  return module && module->store(scope, key, text);
}

std::optional<SecretText> SecretServiceFind(StoreScope scope, const std::string& key) {
  const SecretServiceModule* module = Module(nullptr);
  return module ? module->find(scope, key) : std::nullopt;
}

bool SecretServiceRemove(StoreScope scope, const std::string& key) {
  const SecretServiceModule* module = Module(nullptr);
  return module && module->remove(scope, key);
}
