/*
 * Matches the open prompts to each look's waiting jobs, closing first, then opening for jobs in
 * neither open_ nor ended_.
 */
#include "Prompts.h"

#include <algorithm>

void Prompts::Update(const std::vector<int>& waiting) {
  const auto waits = [&](int job) { return std::find(waiting.begin(), waiting.end(), job) != waiting.end(); };
  for (auto it = open_.begin(); it != open_.end();) {
    if (waits(it->first)) {
      ++it;
      continue;
    }
    launcher_.Close(it->second);
    // Erased before the process ends, so a later Ended finds no entry and does not bar the job
    // from a new prompt.
    it = open_.erase(it);
  }
  std::erase_if(ended_, [&](int job) { return !waits(job); });
  for (int job : waiting) {
    if (open_.count(job) || ended_.count(job)) continue;
    const pid_t prompt = launcher_.Open(job);
    if (prompt > 0)
      open_[job] = prompt;
    else
      ended_.insert(job);
  }
}

void Prompts::Ended(pid_t prompt) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->second != prompt) continue;
    ended_.insert(it->first);
    open_.erase(it);
    return;
  }
}
