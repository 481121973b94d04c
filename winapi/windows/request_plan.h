#pragma once
// A request as the core built it, kept so that each redirection can be sent
// as the same request to its new address, and the hop it has reached. The
// core holds the first request's handle throughout; each later hop is a
// connection and a request of the layer's own, closed with the next hop or
// with the core's handle.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "winapi/windows/internet_dll.h"
#include "winapi/windows/web_address.h"

namespace wininet {

struct HandleCloser {
  void operator()(SystemHandle handle) const noexcept { SystemInternetCloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// Option and value of each time-out set on a handle, in the order set.
using TimeoutSettings = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

void ApplyTimeouts(const TimeoutSettings& settings, SystemHandle handle);

// The accept types as the system takes them: a null-ended list of wide texts.
class AcceptTypes {
 public:
  explicit AcceptTypes(const char* const* types);
  // Null when the core gave none.
  const wchar_t** get();

 private:
  bool given_ = false;
  std::vector<std::wstring> texts_;
  std::vector<const wchar_t*> pointers_;
};

// Where the reads of the core's request come from.
enum class Answer {
  Original,  // the core's own request
  Hop,       // the last hop's request
  None,      // the redirections failed: nothing is read
};

struct RequestPlan {
  SystemHandle session = nullptr;
  SystemHandle connection = nullptr;  // the core's
  WebAddress address;                 // the core's request's
  std::optional<std::wstring> verb, version, referrer;
  AcceptTypes accept_types{nullptr};
  std::uint32_t flags = 0;  // as the system was given them
  std::uintptr_t context = 0;
  bool follows = false;
  TimeoutSettings timeouts;  // set on the core's request
  std::optional<std::chrono::steady_clock::time_point> deadline;  // of the whole request

  OwnedHandle hop_connection;
  OwnedHandle hop_request;
  Answer answer = Answer::Original;
  std::uint32_t failure = 0;  // the error of a failed redirection, repeated by each read

  void CloseHop() noexcept {
    hop_request.reset();
    hop_connection.reset();
  }
};

// Only GET and HEAD are redirected, and only when the core has not turned
// redirection off.
bool FollowsRedirections(const char* verb, std::uint32_t core_flags);

const wchar_t* PointerTo(const std::optional<std::wstring>& text);

}  // namespace wininet
