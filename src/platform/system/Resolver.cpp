/*
 * Turns host names into socket address bytes, and socket addresses into numeric text. Callers take
 * the resolver from SystemResolver, which prefers the seam's function over getaddrinfo, and read
 * the time limit separately, since the lookup here does not apply it.
 */
#include "system/Resolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace {

int ResolveWithGetaddrinfo(const std::string& name, SystemAddressList& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One entry per address, not one per socket type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int error = getaddrinfo(name.c_str(), nullptr, &hints, &list);
  // A failed lookup leaves the caller's addresses untouched and has no list to free.
  if (error != 0) return error;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    if (!a->ai_addr || (a->ai_family != AF_INET && a->ai_family != AF_INET6)) continue;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(a->ai_addr);
    std::vector<std::uint8_t> address(bytes, bytes + a->ai_addrlen);
    // The whole address is compared, so a repeated entry is dropped and the first one keeps its
    // place in the order.
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
      addresses.push_back(std::move(address));
  }
  freeaddrinfo(list);
  return 0;
}

}  // namespace

SystemResolveFunction SystemResolver() {
  if (const auto& resolve = CurrentSystemSeams().resolve) return resolve;
  return ResolveWithGetaddrinfo;
}

double SystemResolveTimeout() { return CurrentSystemSeams().resolveTimeout.value_or(kDefaultResolveTimeout); }

int SystemGetNumericAddress(const std::uint8_t* address, std::size_t length, char* text, std::size_t size) {
  if (text && size) text[0] = '\0';
  if (!address || !text || size == 0 || length < sizeof(sa_family_t)) return EAI_FAMILY;
  sa_family_t family;
  // The bytes carry no alignment promise, so the family is copied out, not read through a sockaddr
  // pointer.
  std::memcpy(&family, address, sizeof family);
  const std::size_t needed = family == AF_INET ? sizeof(sockaddr_in) : family == AF_INET6 ? sizeof(sockaddr_in6) : 0;
  if (needed == 0) return EAI_FAMILY;
  // A known family with too few bytes gives EAI_FAIL; bytes beyond the needed size are ignored.
  if (length < needed) return EAI_FAIL;
  sockaddr_storage storage{};
  std::memcpy(&storage, address, needed);
  const int error = getnameinfo(reinterpret_cast<const sockaddr*>(&storage), socklen_t(needed), text, socklen_t(size),
                                nullptr, 0, NI_NUMERICHOST);
  if (error != 0) text[0] = '\0';
  return error;
}
