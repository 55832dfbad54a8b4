// The backend's hand-off to the real backend: which URI it takes apart, and whom CUPS would have
// run the real backend as.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "HandOff.h"

namespace {

TEST(HandOff, TheRealURIIsWhatFollowsOurSchemeWhenItNamesABackend) {
  struct Case {
    const char* uri;
    const char* inner;  // null: refused
  };
  const Case cases[] = {
      {"vqpde:ipp://printer.example/ipp/print", "ipp://printer.example/ipp/print"},
      {"vqpde:socket://10.0.0.5:9100", "socket://10.0.0.5:9100"},
      {"vqpde:recorder:/tmp/out", "recorder:/tmp/out"},
      {"vqpde:dnssd+x-y.z://host", "dnssd+x-y.z://host"},
      {"ipp://printer.example/", nullptr},
      {"vqpde:", nullptr},
      {"vqpde:nocolon", nullptr},
      {"vqpde:vqpde:ipp://loop", nullptr},
      // The scheme becomes a file name in the backend directory.
      {"vqpde:../../../bin/sh:x", nullptr},
      {"vqpde:a/b:x", nullptr},
      {"vqpde:1ipp://x", nullptr},
  };
  for (const Case& c : cases) {
    const auto inner = vqbackend::InnerURI(c.uri);
    if (c.inner)
      EXPECT_EQ(inner.value_or("(refused)"), c.inner) << c.uri;
    else
      EXPECT_FALSE(inner) << c.uri << " gave " << *inner;
  }
}

TEST(HandOff, ABackendOthersCannotReadAndRunRunsAsRoot) {
  const std::pair<mode_t, bool> cases[] = {{0700, true},  {0500, true},  {0744, true}, {0711, true},
                                           {0755, false}, {0555, false}, {0705, false}};
  for (const auto& [mode, root] : cases) EXPECT_EQ(vqbackend::RunsAsRoot(mode), root) << std::oct << mode;
}

TEST(HandOff, TheUnprivilegedAccountIsCupsFilesConfsUserAndGroup) {
  const auto stock = vqbackend::RunAccountOf("");
  EXPECT_EQ(stock.user, "lp");
  EXPECT_EQ(stock.group, "lp");
  const auto set = vqbackend::RunAccountOf("# comment\nSystemGroup lpadmin\nuser  cupsys\nGroup\tprint\n");
  EXPECT_EQ(set.user, "cupsys");
  EXPECT_EQ(set.group, "print");
}

}  // namespace
