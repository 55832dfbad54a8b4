// Socket addresses as the resolver seam hands them out: the bytes of a sockaddr_in or sockaddr_in6.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <vector>

namespace vqtest {

inline std::vector<std::uint8_t> IPv4(const char* text) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, text, &a.sin_addr);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&a);
  return {b, b + sizeof a};
}

inline std::vector<std::uint8_t> IPv6(const char* text) {
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  inet_pton(AF_INET6, text, &a.sin6_addr);
  const auto* b = reinterpret_cast<const std::uint8_t*>(&a);
  return {b, b + sizeof a};
}

}  // namespace vqtest
