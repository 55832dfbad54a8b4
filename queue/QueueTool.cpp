#include "QueueTool.h"

#include <cups/cups.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "Jobs.h"
#include "PPDCache.h"

#include "PaneEntries.h"
#include "Policy.h"
#include "ServerText.h"

namespace vqqueue {

static_assert(kExitServer == CupsFailure::kExitStatus, "a server that fails the tool is status 3 either way");

namespace {

// cupsd restarts itself after its configuration is replaced; a change that needs the new
// configuration waits this long for it.
constexpr auto kReloadWait = std::chrono::seconds(30);

[[noreturn]] void ServerFailure(const std::string& what) {
  throw ExitError(kExitServer, "the CUPS server on " + CupsServerName() + ": " + what);
}

// The server's answer, or ExitError: status 2 for a queue it does not have, 3 for the rest.
IppMessage Ask(CupsConnection& connection, ipp_t* request, const std::string& resource, const std::string& name,
               const std::string& queue = "") {
  try {
    return connection.Do(request, resource, name);
  } catch (const CupsFailure& e) {
    if (!queue.empty() && vqcups::IsNotFound(e))
      throw ExitError(kExitBadUse, "no queue " + PrintableLine(queue) + " on " + CupsServerName());
    ServerFailure(e.what());
  }
}

std::unique_ptr<CupsConnection> Connect(double timeout) {
  try {
    return std::make_unique<CupsConnection>(timeout);
  } catch (const CupsFailure& e) {
    ServerFailure(e.what());
  }
}

struct QueueState {
  std::string name;
  std::string deviceURI;
  std::string policy;
};

std::string Text(ipp_attribute_t* attribute) {
  const char* text = ippGetString(attribute, 0, nullptr);
  return text ? text : "";
}

// What QueueState holds.
constexpr const char* kQueueAttributes[] = {"printer-name", "device-uri", "printer-op-policy"};

QueueState ReadQueue(CupsConnection& connection, const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, vqcups::PrinterURI(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(kQueueAttributes),
                nullptr, kQueueAttributes);
  IppMessage response = Ask(connection, request, "/", "Get-Printer-Attributes", queue);
  return {Text(ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME)),
          Text(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI)),
          Text(ippFindAttribute(response.get(), "printer-op-policy", IPP_TAG_NAME))};
}

std::vector<QueueState> ReadQueues(CupsConnection& connection) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(kQueueAttributes),
                nullptr, kQueueAttributes);
  std::vector<QueueState> queues;
  IppMessage response;
  try {
    response = connection.Do(request, "/", "CUPS-Get-Printers");
  } catch (const CupsFailure& e) {
    // A server without queues answers "not found".
    if (vqcups::IsNotFound(e)) return queues;
    ServerFailure(e.what());
  }
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a; a = ippNextAttribute(response.get())) {
    if (ippGetGroupTag(a) != IPP_TAG_PRINTER || !ippGetName(a)) continue;
    const std::string name = ippGetName(a);
    if (name == "printer-name") queues.push_back({Text(a), "", ""});
    if (queues.empty()) continue;
    if (name == "device-uri") queues.back().deviceURI = Text(a);
    if (name == "printer-op-policy") queues.back().policy = Text(a);
  }
  return queues;
}

// The panes the queue's PPD enables; none for a queue without a PPD. The download is the bounded
// one into a private folder: this runs as root against whatever the server sends.
std::vector<vqcups::Pane> PanesOfQueue(CupsConnection& connection, const std::string& queue) {
  std::vector<vqcups::Pane> panes;
  try {
    const PPDFile ppd(connection, queue, "", [&](const std::string& path) {
      panes = vqcups::PanesOfPPD(path);
      return true;
    });
  } catch (const CupsFailure& e) {
    if (e.kind() == CupsFailure::Kind::Refused && std::string(e.what()) == kNoPPDMessage) return {};
    ServerFailure("cannot give the PPD of " + PrintableLine(queue) + ": " + e.what());
  }
  return panes;
}

std::string PaneList(const std::vector<vqcups::Pane>& panes) {
  std::string list;
  for (vqcups::Pane pane : panes) list += (list.empty() ? "" : ", ") + std::string(vqcups::PaneKeyword(pane));
  return list.empty() ? "none" : list;
}

// CUPS-Add-Modify-Printer with what changes; empty values are left as they are.
void ModifyQueue(CupsConnection& connection, const std::string& queue, const std::string& uri,
                 const std::string& policy) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, vqcups::PrinterURI(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (!uri.empty()) ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
  if (!policy.empty())
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, policy.c_str());
  connection.Do(request, "/admin/", "CUPS-Add-Modify-Printer");
}

// Replaces the configuration when it changes.
void PutConfig(const std::string& before, const std::string& after, double timeout) {
  if (before == after) return;
  std::unique_ptr<CupsConnection> connection = Connect(timeout);
  try {
    vqcups::PutServerConfig(*connection, after);
  } catch (const CupsFailure& e) {
    ServerFailure(e.what());
  }
}

// Sets the queue's URI and policy. A server that restarts after its configuration was replaced is
// waited for; with untilKnown, so is one that still refuses a policy it was just given.
void ModifyQueueWaiting(const std::string& queue, const std::string& uri, const std::string& policy, bool untilKnown,
                        double timeout) {
  const auto end = std::chrono::steady_clock::now() + kReloadWait;
  while (true) {
    try {
      CupsConnection connection(timeout);
      ModifyQueue(connection, queue, uri, policy);
      return;
    } catch (const CupsFailure& e) {
      const bool restarting = e.kind() != CupsFailure::Kind::Refused;
      if ((!restarting && !untilKnown) || std::chrono::steady_clock::now() >= end)
        ServerFailure("refused the change of " + PrintableLine(queue) + " (" + e.what() + ")");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string ReadConfig(CupsConnection& connection) {
  try {
    return vqcups::GetServerConfig(connection);
  } catch (const CupsFailure& e) {
    ServerFailure(e.what());
  }
}

}  // namespace

void SetUpQueue(const std::string& queue, std::ostream& out, double timeout) {
  std::unique_ptr<CupsConnection> connection = Connect(timeout);
  const QueueState state = ReadQueue(*connection, queue);
  const std::vector<vqcups::Pane> panes = PanesOfQueue(*connection, queue);
  if (panes.empty())
    throw ExitError(kExitBadUse, "the PPD of " + PrintableLine(queue) +
                                     " enables no pane (no *VQZPrintTypeSettings or *VQZAccountingSettings)");

  // The backend hands a job on to the backend of the device's scheme; a file: device has none,
  // cupsd writes those itself, so every answered job would stop there.
  if (!vqcups::IsWaitingURI(state.deviceURI) && state.deviceURI.starts_with("file:"))
    throw ExitError(kExitBadUse, PrintableLine(queue) +
                                     " prints to a file: device, which the CUPS server writes itself: only a device "
                                     "served by a backend (socket, ipp, lpd, usb ...) can wait for the print details");

  // The device first: a server without our backend refuses it, and then nothing has changed. A
  // job held meanwhile carries no entries yet, so none is readable before the policy is in place.
  const std::string uri =
      vqcups::IsWaitingURI(state.deviceURI) ? "" : std::string(vqcups::kWaitingScheme) + ":" + state.deviceURI;
  if (!uri.empty()) {
    try {
      ModifyQueue(*connection, queue, uri, "");
    } catch (const CupsFailure& e) {
      // The URI itself stays out of the message: it may hold the printer's credentials.
      ServerFailure("refused the vqpde device URI for " + PrintableLine(queue) + " (" + e.what() +
                    "): is the vqpde backend installed on the server?");
    }
  }

  const bool protect = state.policy != vqcups::kPolicyName;
  try {
    const std::string conf = ReadConfig(*connection);
    std::map<std::string, std::string> remembered = vqcups::RememberedPolicies(conf);
    if (!remembered.contains(queue))
      remembered[queue] = state.policy.empty() || state.policy == vqcups::kPolicyName ? "default" : state.policy;
    PutConfig(conf, vqcups::WithPolicyBlock(conf, remembered), timeout);
    if (protect) ModifyQueueWaiting(queue, "", vqcups::kPolicyName, true, timeout);
  } catch (const ExitError&) {
    // A queue that asks without protecting what its answers carry is worse than one that does not
    // ask: the device goes back as it was.
    if (!uri.empty()) {
      // The first failure is the one to report.
      try {
        ModifyQueueWaiting(queue, state.deviceURI, "", false, timeout);
      } catch (const ExitError&) {
      }
    }
    throw;
  }
  if (uri.empty() && !protect)
    out << queue << " is a vqpde queue already (panes: " << PaneList(panes) << ")\n";
  else
    out << queue << " now asks for the details of jobs that lack them (panes: " << PaneList(panes)
        << "), and keeps them private\n";
}

void UndoQueue(const std::string& queue, std::ostream& out, double timeout) {
  std::unique_ptr<CupsConnection> connection = Connect(timeout);
  const QueueState state = ReadQueue(*connection, queue);
  const std::string conf = ReadConfig(*connection);
  std::map<std::string, std::string> remembered = vqcups::RememberedPolicies(conf);
  const bool ours = vqcups::IsWaitingURI(state.deviceURI) || state.policy == vqcups::kPolicyName;
  if (!ours && !remembered.contains(queue)) {
    out << queue << " is not a vqpde queue: nothing to undo\n";
    return;
  }
  const std::string policy = remembered.contains(queue) ? remembered[queue] : "default";
  const std::string uri =
      vqcups::IsWaitingURI(state.deviceURI) ? state.deviceURI.substr(std::strlen(vqcups::kWaitingScheme) + 1) : "";
  if (!uri.empty() || state.policy != policy)
    ModifyQueueWaiting(queue, uri, state.policy != policy ? policy : "", false, timeout);

  // The block stays while any queue still names it, or the server would fall back to its default.
  bool named = false;
  for (const QueueState& other : ReadQueues(*connection))
    named = named || (other.name != queue && other.policy == vqcups::kPolicyName);
  // Read again: the queue's change may have waited for a restart, and whatever an administrator
  // (or another vqpde-queue) wrote meanwhile must not be put back as it was.
  const std::string current = ReadConfig(*connection);
  remembered = vqcups::RememberedPolicies(current);
  remembered.erase(queue);
  PutConfig(current, vqcups::WithPolicyBlock(current, remembered, named || !remembered.empty()), timeout);
  out << queue << " prints as before (policy " << policy << ")\n";
}

void ShowStatus(const std::string& queue, std::ostream& out, double timeout) {
  std::unique_ptr<CupsConnection> connection = Connect(timeout);
  std::vector<QueueState> queues;
  if (!queue.empty())
    queues.push_back(ReadQueue(*connection, queue));
  else
    queues = ReadQueues(*connection);
  if (queues.empty()) out << "no queues on " << CupsServerName() << "\n";
  for (const QueueState& state : queues)
    out << PrintableLine(state.name) << ": asks " << (vqcups::IsWaitingURI(state.deviceURI) ? "yes" : "no")
        << ", protected " << (state.policy == vqcups::kPolicyName ? "yes" : "no") << ", panes "
        << PaneList(PanesOfQueue(*connection, state.name)) << "\n";
}

}  // namespace vqqueue
