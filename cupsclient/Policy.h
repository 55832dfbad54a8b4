// The "vqpde" operation policy: CUPS's stock default policy, whose JobPrivateValues also name the
// pane entries that hold a user ID, an account, a password or a document name, so that only the
// job's owner and the server's administrators can read them (through IPP, lpstat and the web
// pages alike).
//
// A policy lives only in the server's cupsd.conf, which is read and replaced through the server's
// own administration interface (GET and an authenticated PUT of /admin/conf/cupsd.conf, as the
// web interface does); cupsd restarts itself after a PUT. The policy each queue had before it
// became a vqpde queue is remembered in comment lines inside the block, so that undoing it works
// from any computer that can administer the server, and the block goes once no queue needs it.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "Connection.h"

namespace vqcups {

inline constexpr const char* kPolicyName = "vqpde";

// The queues whose earlier policy the configuration remembers, by queue name.
std::map<std::string, std::string> RememberedPolicies(const std::string& conf);

// The configuration with the vqpde block written for these remembered policies, in place of the
// block it had (or at its end), or without the block when it is not wanted. Everything else stays
// byte for byte.
std::string WithPolicyBlock(const std::string& conf, const std::map<std::string, std::string>& remembered,
                            bool wanted = true);

// The largest cupsd.conf GetServerConfig takes; a stock one is a few KiB.
inline constexpr std::size_t kMaxConfigBytes = 16u << 20;

// The server's cupsd.conf, and its replacement. Throw CupsFailure.
std::string GetServerConfig(CupsConnection& connection);
void PutServerConfig(CupsConnection& connection, const std::string& conf);

}  // namespace vqcups
