// The client address is the source of the route to the device; numeric hosts keep the cases off
// any name server.
#include <gtest/gtest.h>

#include "ClientAddress.h"

namespace {

TEST(ClientAddress, ADeviceOnThisComputerIsLocalAlsoBehindTheWaitingURI) {
  struct Case {
    const char* deviceURI;
    const char* address;
  };
  const Case cases[] = {
      {"socket://127.0.0.1:9100", "127.0.0.1"},
      {"vqpde:socket://127.0.0.1:9100", "127.0.0.1"},
      {"vqpde:ipp://127.0.0.2/ipp/print", "127.0.0.2"},
  };
  for (const Case& c : cases) {
    const ClientAddress client = ClientAddressForQueue(c.deviceURI, "/run/cups/cups.sock", 1.0);
    EXPECT_TRUE(client.local) << c.deviceURI;
    EXPECT_EQ(client.address, c.address) << c.deviceURI;
  }
}

TEST(ClientAddress, ADeviceWithoutANetworkHostIsNotLocal) {
  for (const char* uri : {"usb://Maker/Model", "vqpde:usb://Maker/Model", "vqpde:"})
    EXPECT_FALSE(ClientAddressForQueue(uri, "/run/cups/cups.sock", 1.0).local) << uri;
}

}  // namespace
