#include "ClientAddress.h"

#include <arpa/inet.h>
#include <cups/http.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "Jobs.h"
#include "Owned.h"

namespace {

// Device URIs whose host part is a network host the printer listens on. dnssd:// names a
// service, not a host, and goes by the server's route.
bool IsNetworkScheme(const std::string& scheme) {
  for (const char* network : {"socket", "ipp", "ipps", "http", "https", "lpd", "smb", "beh"})
    if (scheme == network) return true;
  return false;
}

// The host's first IPv4 address, looked up on a thread of its own so that a slow name server
// costs no more than the bound; nullopt when none came in time.
std::optional<in_addr> LookUp(const std::string& host, double boundSeconds) {
  in_addr numeric{};
  if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) return numeric;
  auto promise = std::make_shared<std::promise<std::optional<in_addr>>>();
  std::future<std::optional<in_addr>> answer = promise->get_future();
  std::thread([host, promise] {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    const Owned<addrinfo, freeaddrinfo> owned(found);
    std::optional<in_addr> address;
    if (status == 0 && found) address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    promise->set_value(address);
  }).detach();
  if (answer.wait_for(std::chrono::duration<double>(boundSeconds)) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

// The source address of the route to target; nullopt without a route.
std::optional<in_addr> RouteSource(in_addr target) {
  const UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!probe.valid()) return std::nullopt;
  const int fd = probe.get();
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(9);  // discard; nothing is sent
  to.sin_addr = target;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  std::optional<in_addr> source;
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 && local.sin_addr.s_addr != INADDR_ANY)
    source = local.sin_addr;
  return source;
}

bool IsLoopback(in_addr address) { return (ntohl(address.s_addr) >> 24) == 127; }

std::string Text(in_addr address) {
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

}  // namespace

ClientAddress ClientAddressForQueue(const std::string& deviceURI, const std::string& server, double boundSeconds) {
  ClientAddress result;
  char scheme[32] = "", user[256] = "", host[256] = "", resource[1024] = "";
  int port = 0;
  std::optional<in_addr> to;
  // A queue that waits for the panes' details prints to the device its URI wraps.
  const std::string wrapped = std::string(vqcups::kWaitingScheme) + ":";
  const std::string device = deviceURI.starts_with(wrapped) ? deviceURI.substr(wrapped.size()) : deviceURI;
  if (httpSeparateURI(HTTP_URI_CODING_ALL, device.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                      &port, resource, sizeof resource) >= HTTP_URI_STATUS_OK &&
      IsNetworkScheme(scheme) && host[0]) {
    to = LookUp(host, boundSeconds);
    if (to && IsLoopback(*to)) {
      // The device is this computer.
      result.address = Text(*to);
      result.local = true;
      return result;
    }
  }
  // A device the server reaches its own way (USB, a file, a service name) is reached through the
  // server, when that is another computer.
  if (!to && !server.empty() && server[0] != '/') {
    to = LookUp(server, boundSeconds);
    if (to && IsLoopback(*to)) to.reset();
  }
  // A local device of a local server: the address of the way out of this computer, the route a
  // packet to the outside world would take (TEST-NET-1).
  if (!to) {
    in_addr outside{};
    inet_pton(AF_INET, "192.0.2.1", &outside);
    to = outside;
  }
  if (const std::optional<in_addr> source = RouteSource(*to); source && !IsLoopback(*source))
    result.address = Text(*source);
  return result;
}
