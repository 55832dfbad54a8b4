#include "Agent.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

pid_t DialogLauncher::Open(int jobID) {
  const std::string job = std::to_string(jobID);
  const char* argv[] = {program_.c_str(), "--gui", "--job", job.c_str(), nullptr};
  // The dialog's result names every entry with its value; the session's log (where the agent's
  // streams go) is no place for them. Its one-line complaints on stderr are.
  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program_.c_str(), &streams, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&streams);
  if (error != 0) {
    std::fprintf(stderr, "vqpde-agent: job %d waits, but %s cannot be started: %s\n", jobID, program_.c_str(),
                 std::strerror(error));
    return -1;
  }
  std::fprintf(stderr, "vqpde-agent: job %d waits: prompt opened\n", jobID);
  running_.insert(pid);
  struct Watch {
    DialogLauncher* self;
  };
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      [](GPid child, gint, gpointer data) {
        auto* self = static_cast<Watch*>(data)->self;
        self->running_.erase(child);
        g_spawn_close_pid(child);
        self->ended_(child, self->context_);
      },
      new Watch{this}, [](gpointer data) { delete static_cast<Watch*>(data); });
  return pid;
}

void DialogLauncher::Close(pid_t prompt) {
  struct Later {
    DialogLauncher* self;
    pid_t prompt;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kCloseGraceMillis,
      [](gpointer data) -> gboolean {
        const auto* later = static_cast<Later*>(data);
        if (later->self->running_.count(later->prompt)) kill(later->prompt, SIGTERM);
        return G_SOURCE_REMOVE;
      },
      new Later{this, prompt}, [](gpointer data) { delete static_cast<Later*>(data); });
}

void DialogLauncher::EndAll() {
  for (pid_t prompt : running_) kill(prompt, SIGTERM);
}

namespace {
void PromptEnded(pid_t prompt, void* agentPrompts) { static_cast<Prompts*>(agentPrompts)->Ended(prompt); }
}  // namespace

Agent::Agent(const std::string& dialog)
    : loop_(g_main_loop_new(nullptr, FALSE)), launcher_(dialog, PromptEnded, &prompts_), prompts_(launcher_) {
  if (jobs_.ServerIsLocal()) signals_ = std::make_unique<JobSignals>([this] { Signalled(); });
}

Agent::~Agent() {
  if (timer_) g_source_remove(timer_);
  signals_.reset();
  g_main_loop_unref(loop_);
}

void Agent::LookIn(Schedule::Millis wait, Step step) {
  if (timer_) g_source_remove(timer_);
  timerDue_ = Schedule::Clock::now() + wait;
  timerStep_ = step;
  timer_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(wait.count()),
      [](gpointer self) -> gboolean {
        auto* agent = static_cast<Agent*>(self);
        agent->timer_ = 0;
        agent->LookNow(agent->timerStep_);
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Agent::LookNow(Step step) {
  if (step == Step::Ask) {
    if (jobs_.Ask()) return LookIn(Schedule::kAnswerTime, Step::LookAhead);
    step = Step::Look;  // which says what went wrong, as any look does
  }
  const std::optional<JobLook> look = step == Step::LookAhead ? jobs_.LookAhead() : jobs_.Look();
  const auto now = Schedule::Clock::now();
  if (look) prompts_.Update(look->waiting);
  const Schedule::Millis wait = schedule_.AfterLook(look.has_value(), look ? look->settling : std::vector<int>{}, now,
                                                    signals_ && signals_->connected());
  // Said once when the server goes and once when it is back, not at every retry.
  if (!look && !wasFailing_) std::fprintf(stderr, "vqpde-agent: %s; trying again\n", jobs_.failure().c_str());
  if (look && wasFailing_) std::fprintf(stderr, "vqpde-agent: the print server answers again\n");
  wasFailing_ = !look;
  if (look) return Next(wait);
  LookIn(wait);
}

// After a look that was answered. An idle look is woken by its timers only, never by the answer,
// which the server writes in two parts (header and body), each a wake-up of its own for a caller
// that waits for it.
void Agent::Next(Schedule::Millis wait) {
  if (wait == Schedule::kIdleWithSignals) {
    // The signals bring a new job at once; this look is only the fallback, and may see the server
    // as it was one look before. It asks now and reads the answer then: one wake-up a look.
    if (jobs_.Ask()) return LookIn(wait, Step::LookAhead);
  } else if (wait == Schedule::kIdle) {
    // Nothing else brings a job: the answer must be as fresh as the look, so it is read a moment
    // after the question, when it has arrived whole: two wake-ups a look.
    return LookIn(wait - Schedule::kAnswerTime, Step::Ask);
  }
  LookIn(wait);
}

void Agent::Signalled() {
  const auto now = Schedule::Clock::now();
  const Schedule::Millis wait = schedule_.AfterSignal(now);
  // A look that is due sooner stays, but asks the server afresh: an answer left from before the
  // signal may not have its job yet.
  if (timer_ && timerDue_ <= now + wait) {
    timerStep_ = Step::Look;
    return;
  }
  LookIn(wait);
}

int Agent::Run() {
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(
        signal,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_CONTINUE;
        },
        loop_);
  std::fprintf(stderr, "vqpde-agent: watching the print server %s for jobs that wait\n", jobs_.server().c_str());
  LookNow();
  g_main_loop_run(loop_);
  launcher_.EndAll();
  return 0;
}
