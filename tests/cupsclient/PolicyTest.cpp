// The vqpde policy block in a server's configuration: written beside everything else, which stays
// as it was, and remembering each queue's earlier policy.
#include <gtest/gtest.h>

#include <string>

#include "PaneEntries.h"
#include "Policy.h"
#include "support/FakeIppServer.h"

namespace {

const std::string kConf =
    "LogLevel warn\nListen /run/cups/cups.sock\n<Policy default>\n  JobPrivateValues default\n</Policy>\n";

TEST(Policy, TheBlockNamesThePrivateEntriesAndRemembersEarlierPolicies) {
  const std::string conf = vqcups::WithPolicyBlock(kConf, {{"Office", "default"}, {"Floor2", "authenticated"}});
  ASSERT_TRUE(conf.starts_with(kConf)) << "the rest of the configuration stays as it was";
  const std::string block = conf.substr(kConf.size());
  EXPECT_TRUE(block.starts_with("<Policy vqpde>\n")) << block;
  EXPECT_TRUE(block.ends_with("</Policy>\n")) << block;
  for (const std::string& name : vqcups::PrivateEntryNames())
    EXPECT_NE(block.find(" " + name), std::string::npos) << name;
  // The account mode says nothing about the person.
  EXPECT_EQ(block.find("JBAManageTypeListTicketKey"), std::string::npos);
  EXPECT_NE(block.find("JobPrivateValues default "), std::string::npos);
  EXPECT_NE(block.find("Require user @OWNER @SYSTEM"), std::string::npos);
  const std::map<std::string, std::string> remembered = {{"Floor2", "authenticated"}, {"Office", "default"}};
  EXPECT_EQ(vqcups::RememberedPolicies(conf), remembered);
  EXPECT_TRUE(vqcups::RememberedPolicies(kConf).empty());
}

TEST(Policy, WritingAgainReplacesTheBlockInPlaceAndRemovingItGivesTheConfigurationBack) {
  const std::string once = vqcups::WithPolicyBlock(kConf, {{"Office", "default"}});
  EXPECT_EQ(vqcups::WithPolicyBlock(once, {{"Office", "default"}}), once);
  const std::string more = vqcups::WithPolicyBlock(once + "MaxJobs 10\n", {{"Office", "default"}, {"B", "default"}});
  EXPECT_TRUE(more.ends_with("</Policy>\nMaxJobs 10\n")) << more;
  EXPECT_EQ(vqcups::RememberedPolicies(more).size(), 2u);
  EXPECT_EQ(vqcups::WithPolicyBlock(once, {}, false), kConf);
  // Kept without remembered queues while some queue still names it.
  EXPECT_NE(vqcups::WithPolicyBlock(once, {}, true).find("<Policy vqpde>"), std::string::npos);
  // A configuration without a final line break.
  const std::string unterminated = "LogLevel warn";
  EXPECT_TRUE(vqcups::WithPolicyBlock(unterminated, {{"Q", "default"}}).starts_with("LogLevel warn\n<Policy vqpde>\n"));
}

// vqpde-queue reads the configuration as root from whatever server libcups names, and puts it
// back with the block: neither an endless one nor a part of one is taken for the configuration.
TEST(Policy, AConfigurationWithoutEndOrCutOffIsRefused) {
  struct Case {
    const char* what;
    vqtest::FakeReply reply;
    const char* says;
  };
  vqtest::FakeReply endless;
  endless.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
  endless.endlessChunk = "# " + std::string(65000, 'x') + "\n";
  vqtest::FakeReply part;
  part.bytes =
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + kConf;
  const Case cases[] = {{"endless", endless, "larger than 16 MiB"}, {"cut off", part, "no answer from the server"}};
  for (const Case& c : cases) {
    vqtest::FakeIppServer server([&](const vqtest::FakeRequest&) { return c.reply; });
    cupsSetServer(server.server().c_str());
    try {
      CupsConnection connection(1.0);
      vqcups::GetServerConfig(connection);
      ADD_FAILURE() << c.what << ": taken";
    } catch (const CupsFailure& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
    }
    cupsSetServer(nullptr);
  }
}

}  // namespace
