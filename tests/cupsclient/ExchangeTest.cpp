// A round trip on a connection that an earlier step aborted (a PPD download given up) connects
// again, as CupsConnection::Do does.
#include <gtest/gtest.h>

#include "Exchange.h"
#include "support/FakeIppServer.h"

namespace {

TEST(Exchange, ARoundTripAfterAnAbortConnectsAgain) {
  vqtest::FakeIppServer server([](const vqtest::FakeRequest& r) {
    vqtest::FakeReply reply;
    reply.bytes = vqtest::FakeIppServer::IppAnswer(r, IPP_STATUS_OK);
    return reply;
  });
  cupsSetServer(server.server().c_str());
  {
    CupsConnection connection(3);
    connection.Abort();
    IppMessage answer;
    EXPECT_NO_THROW(answer = vqcups::DoInOneRoundTrip(connection, ippNewRequest(IPP_OP_GET_JOBS), "/", "Get-Jobs"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(ippGetStatusCode(answer.get()), IPP_STATUS_OK);
  }
  cupsSetServer(nullptr);
}

}  // namespace
