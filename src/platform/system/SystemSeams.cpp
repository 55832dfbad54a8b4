/*
 * Holds the one process-wide set of seams, built on first use and replaced whole.
 */
#include "system/SystemSeams.h"

namespace {
SystemSeams& Seams() {
  static SystemSeams seams;
  return seams;
}
}  // namespace

void SetSystemSeams(SystemSeams seams) { Seams() = std::move(seams); }
void ResetSystemSeams() { Seams() = SystemSeams(); }
const SystemSeams& CurrentSystemSeams() { return Seams(); }
