/*
 * Starts libcurl on the first CurlReady call, remembers whether that worked, and grows header
 * lists without losing them on failure.
 */
#include "winapi/linux/wininet_curl.h"

namespace wininet {

namespace {

class CurlLibrary {
 public:
  CurlLibrary() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
  ~CurlLibrary() {
    if (ready_) curl_global_cleanup();
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

}  // namespace

bool CurlReady() {
  // Initialisation of a local static runs once even with several threads; a failed start is
  // remembered, not retried.
  static const CurlLibrary library;
  return library.ready();
}

bool AppendHeader(HeaderList& list, const std::string& line) {
  curl_slist* longer = curl_slist_append(list.get(), line.c_str());
  if (longer == nullptr) return false;
  // The new head already owns the old nodes, so the old pointer is let go without being freed. On
  // failure above, the list stays intact.
  list.release();
  list.reset(longer);
  return true;
}

}  // namespace wininet
