#include "runtime/windows/check/check_site_host.h"

#include "app/check/check_site.h"
#include "core/player_requests.h"
#include "runtime/runtime.h"
#include "runtime/windows/web_view_handler.h"
#include "runtime/windows/web_view_player_host.h"
#include "runtime/windows/wide_text.h"

namespace check {
namespace {

using ResourceRequestedHandler =
    rt::WebViewHandler<ICoreWebView2WebResourceRequestedEventHandler,
                       &IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                       ICoreWebView2WebResourceRequestedEventArgs*>;

std::string RequestAddress(ICoreWebView2WebResourceRequestedEventArgs* args) {
  rt::ComPtr<ICoreWebView2WebResourceRequest> request;
  if (FAILED(args->get_Request(request.Out())) || !request) return {};
  LPWSTR uri = nullptr;
  if (FAILED(request->get_Uri(&uri)) || uri == nullptr) return {};
  const std::string address = rt::Utf8FromWide(uri);
  CoTaskMemFree(uri);
  return address;
}

rt::ComPtr<IStream> StreamOfFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  rt::ComPtr<IStream> stream;
  bool whole = SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()));
  std::string buffer(1 << 16, '\0');
  DWORD read = 0;
  while (whole && ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
    ULONG written = 0;
    whole = SUCCEEDED(stream->Write(buffer.data(), read, &written)) && written == read;
  }
  CloseHandle(file);
  if (!whole) return {};
  const LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

HRESULT Answer(ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args, const std::wstring& folder) {
  const std::string address = RequestAddress(args);
  std::optional<std::string_view> path;
  for (const std::string_view host : {kCheckHost, kCheckFrameHost}) {
    if (!path) path = PathUnderBase(address, "https://" + std::string(host) + "/");
  }
  if (!path) return S_OK;
  const auto file = CheckSiteFile(*path);
  rt::ComPtr<IStream> body;
  if (file) body = StreamOfFile(folder + L"\\" + rt::WideFromUtf8(*file));
  const std::string headers = body ? "Content-Type: " + CheckSiteContentType(*file) : "Content-Type: text/plain";
  const auto with_environment = rt::ComPtr<ICoreWebView2>::Share(sender).As<ICoreWebView2_2>(IID_ICoreWebView2_2);
  rt::ComPtr<ICoreWebView2Environment> environment;
  if (!with_environment || FAILED(with_environment->get_Environment(environment.Out())) || !environment) return S_OK;
  rt::ComPtr<ICoreWebView2WebResourceResponse> response;
  if (SUCCEEDED(environment->CreateWebResourceResponse(body.Get(), body ? 200 : 404, body ? L"OK" : L"Not Found",
                                                       rt::WideFromUtf8(headers).c_str(), response.Out())) &&
      response)
    args->put_Response(response.Get());
  return S_OK;
}

}  // namespace

std::wstring CheckSiteFolder() { return rt::WidePath(rt::ExecutableDirectory() + "\\check-site"); }

void AnswerCheckSite(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& folder) {
  auto handler = rt::MakeComObject<ResourceRequestedHandler>(
      [folder](ICoreWebView2* sender, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        return sender != nullptr && args != nullptr ? Answer(sender, args, folder) : S_OK;
      });
  for (const std::string_view host : {kCheckHost, kCheckFrameHost})
    rt::FilterEveryRequestTo(view, L"https://" + rt::WideFromUtf8(host) + L"/*");
  EventRegistrationToken token{};
  view->add_WebResourceRequested(handler.Get(), &token);
}

void TallyPlayerHost(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& player_host,
                     std::shared_ptr<std::vector<std::string>> seen) {
  const std::string base = "https://" + rt::Utf8FromWide(player_host) + "/";
  auto handler = rt::MakeComObject<ResourceRequestedHandler>(
      [base, seen](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
        if (args == nullptr) return S_OK;
        const std::string address = RequestAddress(args);
        if (const auto path = PathUnderBase(address, base)) seen->emplace_back(*path);
        return S_OK;
      });
  EventRegistrationToken token{};
  view->add_WebResourceRequested(handler.Get(), &token);
}

}  // namespace check
