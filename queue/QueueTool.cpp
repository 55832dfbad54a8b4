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

// libcups marks the PPD API deprecated; a queue's PPD is what says which panes it has.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#include "PaneEntries.h"
#include "Policy.h"

namespace vqqueue {

namespace {

using IppHolder = std::unique_ptr<ipp_t, void (*)(ipp_t*)>;
using HttpHolder = std::unique_ptr<http_t, void (*)(http_t*)>;

constexpr int kTimeoutMs = 30000;
// cupsd restarts itself after its configuration is replaced; a change that needs the new
// configuration waits this long for it.
constexpr auto kReloadWait = std::chrono::seconds(30);

bool Failed(ipp_status_t status) { return status > IPP_STATUS_OK_EVENTS_COMPLETE; }

std::string ServerName() {
  const char* server = cupsServer();
  if (server[0] == '/') return server;
  return std::string(server) + ":" + std::to_string(ippPort());
}

[[noreturn]] void ServerFailure(const std::string& what) {
  throw QueueError(kExitServer, "the CUPS server on " + ServerName() + ": " + what);
}

HttpHolder Connect() {
  HttpHolder http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kTimeoutMs, nullptr),
                  httpClose);
  if (!http) ServerFailure(std::string("cannot be reached (") + cupsLastErrorString() + ")");
  return http;
}

std::string PrinterURI(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   queue.c_str());
  return uri;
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

QueueState ReadQueue(http_t* http, const std::string& queue) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterURI(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"printer-name", "device-uri", "printer-op-policy"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                wanted);
  IppHolder response(cupsDoRequest(http, request, "/"), ippDelete);
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) throw QueueError(kExitBadUse, "no queue " + queue + " on " + ServerName());
  if (!response || Failed(cupsLastError())) ServerFailure(cupsLastErrorString());
  return {Text(ippFindAttribute(response.get(), "printer-name", IPP_TAG_NAME)),
          Text(ippFindAttribute(response.get(), "device-uri", IPP_TAG_URI)),
          Text(ippFindAttribute(response.get(), "printer-op-policy", IPP_TAG_NAME))};
}

std::vector<QueueState> ReadQueues(http_t* http) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const wanted[] = {"printer-name", "device-uri", "printer-op-policy"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(wanted), nullptr,
                wanted);
  IppHolder response(cupsDoRequest(http, request, "/"), ippDelete);
  std::vector<QueueState> queues;
  // A server without queues answers "not found".
  if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return queues;
  if (!response || Failed(cupsLastError())) ServerFailure(cupsLastErrorString());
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

// The panes the queue's PPD enables; none for a queue without a PPD.
std::vector<vqcups::Pane> PanesOfQueue(http_t* http, const std::string& queue) {
  char path[1024] = "";
  time_t modified = 0;
  const http_status_t status = cupsGetPPD3(http, queue.c_str(), &modified, path, sizeof path);
  if (status == HTTP_STATUS_NOT_FOUND) return {};
  if (status != HTTP_STATUS_OK) ServerFailure(std::string("cannot give the PPD of ") + queue + " (" + cupsLastErrorString() + ")");
  std::vector<vqcups::Pane> panes = vqcups::PanesOfPPD(path);
  // A temporary copy, or a link to the server's own file: either way ours to remove.
  unlink(path);
  return panes;
}

std::string PaneList(const std::vector<vqcups::Pane>& panes) {
  std::string list;
  for (vqcups::Pane pane : panes) list += (list.empty() ? "" : ", ") + std::string(vqcups::PaneKeyword(pane));
  return list.empty() ? "none" : list;
}

bool IsOurs(const std::string& uri) { return uri.starts_with(std::string(vqcups::kWaitingScheme) + ":"); }

// CUPS-Add-Modify-Printer with what changes; empty values are left as they are. false with the
// server's reason.
bool ModifyQueue(http_t* http, const std::string& queue, const std::string& uri, const std::string& policy,
                 std::string* why) {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterURI(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (!uri.empty()) ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, uri.c_str());
  if (!policy.empty()) ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-op-policy", nullptr, policy.c_str());
  IppHolder response(cupsDoRequest(http, request, "/admin/"), ippDelete);
  if (response && !Failed(cupsLastError())) return true;
  *why = cupsLastErrorString();
  return false;
}

// Replaces the configuration when it changes, and gives the server the time to take it up.
void PutConfig(const std::string& before, const std::string& after) {
  if (before == after) return;
  HttpHolder http = Connect();
  std::string why;
  if (!vqcups::PutServerConfig(http.get(), after, &why)) ServerFailure(why);
}

// Sets the queue's URI and policy, waiting for a restarting server to know a policy it was just
// given.
void ModifyQueueWaiting(const std::string& queue, const std::string& uri, const std::string& policy) {
  const auto end = std::chrono::steady_clock::now() + kReloadWait;
  std::string why;
  while (true) {
    {
      http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kTimeoutMs, nullptr);
      if (http) {
        const bool done = ModifyQueue(http, queue, uri, policy, &why);
        httpClose(http);
        if (done) return;
      } else {
        why = cupsLastErrorString();
      }
    }
    if (std::chrono::steady_clock::now() >= end) ServerFailure("refused the change of " + queue + " (" + why + ")");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string ReadConfig(http_t* http) {
  std::string why;
  std::optional<std::string> conf = vqcups::GetServerConfig(http, &why);
  if (!conf) ServerFailure(why);
  return *conf;
}

}  // namespace

void SetUpQueue(const std::string& queue, std::ostream& out) {
  HttpHolder http = Connect();
  const QueueState state = ReadQueue(http.get(), queue);
  const std::vector<vqcups::Pane> panes = PanesOfQueue(http.get(), queue);
  if (panes.empty())
    throw QueueError(kExitBadUse, "the PPD of " + queue + " enables no pane (no *VQZPrintTypeSettings or *VQZAccountingSettings)");

  const std::string conf = ReadConfig(http.get());
  std::map<std::string, std::string> remembered = vqcups::RememberedPolicies(conf);
  if (!remembered.contains(queue))
    remembered[queue] = state.policy.empty() || state.policy == vqcups::kPolicyName ? "default" : state.policy;
  PutConfig(conf, vqcups::WithPolicyBlock(conf, remembered));

  const std::string uri = IsOurs(state.deviceURI) ? "" : std::string(vqcups::kWaitingScheme) + ":" + state.deviceURI;
  const std::string policy = state.policy == vqcups::kPolicyName ? "" : vqcups::kPolicyName;
  if (uri.empty() && policy.empty()) {
    out << queue << " is a vqpde queue already (panes: " << PaneList(panes) << ")\n";
    return;
  }
  ModifyQueueWaiting(queue, uri, policy);
  out << queue << " now asks for the details of jobs that lack them (panes: " << PaneList(panes)
      << "), and keeps them private\n";
}

void UndoQueue(const std::string& queue, std::ostream& out) {
  HttpHolder http = Connect();
  const QueueState state = ReadQueue(http.get(), queue);
  const std::string conf = ReadConfig(http.get());
  std::map<std::string, std::string> remembered = vqcups::RememberedPolicies(conf);
  const bool ours = IsOurs(state.deviceURI) || state.policy == vqcups::kPolicyName;
  if (!ours && !remembered.contains(queue)) {
    out << queue << " is not a vqpde queue: nothing to undo\n";
    return;
  }
  const std::string policy = remembered.contains(queue) ? remembered[queue] : "default";
  remembered.erase(queue);
  const std::string uri = IsOurs(state.deviceURI) ? state.deviceURI.substr(std::strlen(vqcups::kWaitingScheme) + 1) : "";
  if (!uri.empty() || state.policy != policy) ModifyQueueWaiting(queue, uri, state.policy != policy ? policy : "");

  // The block stays while any queue still names it, or the server would fall back to its default.
  bool named = false;
  for (const QueueState& other : ReadQueues(http.get()))
    named = named || (other.name != queue && other.policy == vqcups::kPolicyName);
  PutConfig(conf, vqcups::WithPolicyBlock(conf, remembered, named || !remembered.empty()));
  out << queue << " prints as before (policy " << policy << ")\n";
}

void ShowStatus(const std::string& queue, std::ostream& out) {
  HttpHolder http = Connect();
  std::vector<QueueState> queues;
  if (!queue.empty())
    queues.push_back(ReadQueue(http.get(), queue));
  else
    queues = ReadQueues(http.get());
  if (queues.empty()) out << "no queues on " << ServerName() << "\n";
  for (const QueueState& state : queues)
    out << state.name << ": asks " << (IsOurs(state.deviceURI) ? "yes" : "no") << ", protected "
        << (state.policy == vqcups::kPolicyName ? "yes" : "no") << ", panes " << PaneList(PanesOfQueue(http.get(), state.name))
        << "\n";
}

}  // namespace vqqueue
