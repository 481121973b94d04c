#pragma once
// Owning wrappers for libcurl's handles, and the library's one-time start.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace wininet {

struct EasyCleanup {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ShareCleanup {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};
struct HeaderListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;
using ShareHandle = std::unique_ptr<CURLSH, ShareCleanup>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListCleanup>;

// Starts libcurl once per process; it is stopped at exit. False if it could
// not start.
bool CurlReady();

// Appends a copy of `line`; false when memory runs out.
bool AppendHeader(HeaderList& list, const std::string& line);

}  // namespace wininet
