// Which address of this computer a printer sees a job come from. A ticket that names the client
// computer by address must give the one this computer uses to reach the queue's device (for a
// network device), or the CUPS server (for a queue on another computer): a loopback address, or
// the one /etc/hosts gives the host name, tells the printer nothing.
#pragma once

#include <string>

struct ClientAddress {
  // Numeric IPv4 text; "" when no route was found, and the host name's own addresses are to be
  // taken instead.
  std::string address;
  // The device or server is this computer itself (a loopback address): only then is a loopback
  // address of the host name a true answer.
  bool local = false;
};

// The address for a queue whose device-uri is deviceURI, on the server libcups names (a path for
// a local socket, else a host name or address). Finds the route only: connecting a UDP socket
// sends nothing. Names are looked up within boundSeconds.
ClientAddress ClientAddressForQueue(const std::string& deviceURI, const std::string& server, double boundSeconds);
