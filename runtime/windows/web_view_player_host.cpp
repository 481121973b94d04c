#include "runtime/windows/web_view_player_host.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/player_requests.h"
#include "runtime/windows/player_file.h"
#include "runtime/windows/web_view_flash.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/wide_text.h"

namespace rt {
namespace {

using ResourceRequestedHandler =
    WebViewHandler<ICoreWebView2WebResourceRequestedEventHandler, &IID_ICoreWebView2WebResourceRequestedEventHandler,
                   ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>;

struct TaskMemory {
  void operator()(wchar_t* text) const { CoTaskMemFree(text); }
};
using TaskText = std::unique_ptr<wchar_t, TaskMemory>;

// A listed file that cannot be read whole: an error the page's player
// reports, never the part that was read passed off as the file.
PlayerFileAnswer UnreadableFileAnswer() {
  PlayerFileAnswer answer = AnswerPlayerRequest("", {});
  answer.status = 500;
  answer.reason = "Internal Server Error";
  return answer;
}

class PlayerHost {
 public:
  PlayerHost(std::wstring folder, std::string base, std::vector<std::string> files)
      : folder_(std::move(folder)), base_(std::move(base)), files_(std::move(files)) {}

  HRESULT Answer(ICoreWebView2* view, ICoreWebView2WebResourceRequestedEventArgs* args) const {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.Out())) || !request) return S_OK;
    wchar_t* uri = nullptr;
    if (FAILED(request->get_Uri(&uri)) || uri == nullptr) return S_OK;
    const TaskText owned(uri);
    const std::string address = Utf8FromWide(uri);
    const auto path = PathUnderBase(address, base_);
    if (!path) return S_OK;  // not the player's: the engine goes on as usual
    PlayerFileAnswer answer = AnswerPlayerRequest(*path, files_);
    ComPtr<IStream> body;
    if (!answer.file.empty()) {
      WholeFileStream file = StreamOfWholeFile(PlayerFilePath(folder_, WideFromUtf8(answer.file)));
      body = std::move(file.stream);
      if (!body) answer = file.missing ? AnswerPlayerRequest("", {}) : UnreadableFileAnswer();
    }
    const auto with_environment = ComPtr<ICoreWebView2>::Share(view).As<ICoreWebView2_2>(IID_ICoreWebView2_2);
    ComPtr<ICoreWebView2Environment> environment;
    if (!with_environment || FAILED(with_environment->get_Environment(environment.Out())) || !environment)
      return S_OK;
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const HRESULT made = environment->CreateWebResourceResponse(
        body.Get(), answer.status, WideFromUtf8(answer.reason).c_str(), WideFromUtf8(answer.HeaderLines()).c_str(),
        response.Out());
    if (SUCCEEDED(made) && response) args->put_Response(response.Get());
    return S_OK;
  }

 private:
  std::wstring folder_;
  std::string base_;
  std::vector<std::string> files_;
};

}  // namespace

// Every kind of resource from every kind of source. Older runtimes take the
// filter for the top document's requests only (and some of its frames').
void FilterEveryRequestTo(const ComPtr<ICoreWebView2>& view, const std::wstring& filter) {
  const auto with_sources = view.As<ICoreWebView2_22>(IID_ICoreWebView2_22);
  if (with_sources &&
      SUCCEEDED(with_sources->AddWebResourceRequestedFilterWithRequestSourceKinds(
          filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)))
    return;
  view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
}

std::vector<std::string> PlayerFolderFiles(const std::wstring& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(PlayerFilePath(folder, L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(Utf8FromWide(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

void AnswerPlayerHost(const ComPtr<ICoreWebView2>& view, const FlashPlayerPages& player) {
  const std::wstring base = L"https://" + player.host + L"/";
  auto host = std::make_shared<const PlayerHost>(player.folder, Utf8FromWide(base), PlayerFolderFiles(player.folder));
  auto handler = MakeComObject<ResourceRequestedHandler>(
      [host](ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        return sender != nullptr && args != nullptr ? host->Answer(sender, args) : S_OK;
      });
  FilterEveryRequestTo(view, base + L"*");
  EventRegistrationToken token{};
  view->add_WebResourceRequested(handler.Get(), &token);
}

}  // namespace rt
