// The first dialog of a fresh process, as pdehost opens it: libcups opens the PPD and marks its
// defaults (the host's part), then the dialog loads the bundle, builds its window and opens both
// panes on that PPD. Prints seven numbers: the host's part and the dialog's, each in nanoseconds and
// in user-space instructions (-1 where the kernel counts none for us), the nanoseconds of the
// dialog's part that loading the bundle took, and the page faults of each part.
#include <cups/ppd.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Dialog.h"
#include "printing/PrintingHost.h"
#include "stores/StoreRoot.h"
#include "toolkit/UserActions.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

struct Counter {
  int fd = -1;
  Counter() {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  long long Read() const {
    long long value = -1;
    if (fd < 0 || read(fd, &value, sizeof value) != sizeof value) return -1;
    return value;
  }
};

struct Mark {
  std::chrono::steady_clock::time_point time;
  long long instructions;
  long pageFaults;
};

Mark Now(const Counter& counter) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return {std::chrono::steady_clock::now(), counter.Read(), usage.ru_minflt + usage.ru_majflt};
}

long long Nanoseconds(const Mark& from, const Mark& to) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(to.time - from.time).count();
}
long long Instructions(const Mark& from, const Mark& to) {
  return from.instructions < 0 || to.instructions < 0 ? -1 : to.instructions - from.instructions;
}

// Notes when the dialog stands open, then cancels it.
class Canceller : public DialogFrontEnd {
 public:
  Canceller(DialogActions& dialog, const Counter& counter, Mark& shown)
      : dialog_(dialog), counter_(counter), shown_(shown), previous_(SetUserActionSource(this)) {}
  ~Canceller() override { SetUserActionSource(previous_); }
  void Run() override {
    shown_ = Now(counter_);
    UserClickControl(dialog_.CancelButton());
  }
  void CollectEvents() override {}
  OSStatus PerformNextAction() override { return userActionsExhaustedErr; }

 private:
  DialogActions& dialog_;
  const Counter& counter_;
  Mark& shown_;
  UserActionSource* previous_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const Counter counter;
  HostOptions options;
  options.bundlePath = VQPDE_BUNDLE_DIR;
  options.panes = {PaneName::PrintType, PaneName::JBA};
  StoresSetRootDirectory(argv[2]);

  const Mark start = Now(counter);
  ppd_file_t* ppd = ppdOpenFile(argv[1]);
  if (!ppd) return 2;
  ppdMarkDefaults(ppd);
  const Mark opened = Now(counter);

  PMPrintSession session = PMHostCreateSession("BenchQueue");
  PMHostSessionSetPPD(session, ppd, true);
  Mark loaded{}, shown{};
  const Mark dialogStart = Now(counter);
  // The front end is made once the bundle is loaded, before the window and the panes.
  RunPrintDialog(options, session, [&](DialogActions& dialog, std::vector<RecordedEvent>&) {
    loaded = Now(counter);
    return std::make_unique<Canceller>(dialog, counter, shown);
  });
  PMHostReleaseSession(session);
  std::printf("%lld %lld %lld %lld %lld %ld %ld\n", Nanoseconds(start, opened), Instructions(start, opened),
              Nanoseconds(dialogStart, shown), Instructions(dialogStart, shown), Nanoseconds(dialogStart, loaded),
              opened.pageFaults - start.pageFaults, shown.pageFaults - dialogStart.pageFaults);
  return 0;
}
