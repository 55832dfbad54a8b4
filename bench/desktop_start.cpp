// How long a person waits for the desktop window: from starting pdehost --gui on the sample PPD to
// its dialog window being mapped on the screen of a private X server. Every repetition is a cold
// start, a new pdehost process.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchDesktop.h"

namespace {

using vqbench::Spawn;
using vqbench::Stop;

// Argument 0: as the tests run it, with no session bus, no accessibility bridge and the vault for
// passwords. 1: as in a person's desktop session, on the session bus this program runs in, with the
// accessibility bridge and the Secret Service.
void BM_DesktopWindowShown(benchmark::State& state) {
  const bool session = state.range(0) == 1;
  vqbench::XServer x;
  if (!x.display) return state.SkipWithError("Xvfb did not start");
  Display* display = x.display;
  const std::string name = x.name;
  const std::string store = "/tmp/vqpde-bench-desktop-" + std::to_string(getpid());
  std::vector<std::string> env = {"DISPLAY=" + name, "GDK_BACKEND=x11", "GSETTINGS_BACKEND=memory",
                                  "GTK_THEME=Adwaita"};
  if (session)
    env.insert(env.end(), {"NO_AT_BRIDGE=", "VQPDE_CREDENTIAL_BACKEND="});
  else
    env.insert(env.end(), {"DBUS_SESSION_BUS_ADDRESS=", "NO_AT_BRIDGE=1", "VQPDE_CREDENTIAL_BACKEND=vault"});
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pdehost = Spawn({VQPDE_BINARY_DIR "/bin/pdehost", "--gui", "--store", store, "--ppd",
                                 VQPDE_SOURCE_DIR "/samples/VQZOffice.ppd"},
                                env);
    const bool shown = vqbench::WaitForMappedWindow(display, vqbench::Named("Print"), std::chrono::seconds(30));
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    Stop(pdehost);
    if (!shown) {
      state.SkipWithError("the dialog window never appeared");
      break;
    }
    state.SetIterationTime(waited.count());
  }
  std::error_code ignored;
  std::filesystem::remove_all(store, ignored);
}

// The session row only where there is a session bus (scripts/with-keyring.sh gives one of its own).
const auto* const kRegistered = [] {
  auto* benchmark = benchmark::RegisterBenchmark("BM_DesktopWindowShown", BM_DesktopWindowShown)->Arg(0);
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) benchmark->Arg(1);
  return vqbench::ColdStarts(benchmark, 25);
}();

}  // namespace
