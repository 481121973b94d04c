// Linked with -Wl,--wrap=curl_easy_setopt: every option the layer sets
// reaches libcurl as it was set, except that libcurl's trace (its verbose
// output, a text meant for people) stays off. How libcurl splits that text
// is not its interface, so the layer's clocks must not depend on it.
#include <curl/curl.h>

#include <cstdarg>

extern "C" CURLcode __real_curl_easy_setopt(CURL* easy, CURLoption option, ...);

extern "C" CURLcode __wrap_curl_easy_setopt(CURL* easy, CURLoption option, ...) {
  va_list arguments;
  va_start(arguments, option);
  CURLcode result = CURLE_OK;
  if (option == CURLOPT_VERBOSE) {
    va_arg(arguments, long);
    result = __real_curl_easy_setopt(easy, option, 0L);
  } else if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = __real_curl_easy_setopt(easy, option, va_arg(arguments, long));
  } else if (option < CURLOPTTYPE_OFF_T || option >= CURLOPTTYPE_BLOB) {
    result = __real_curl_easy_setopt(easy, option, va_arg(arguments, void*));  // objects, functions, blobs
  } else {
    result = __real_curl_easy_setopt(easy, option, va_arg(arguments, curl_off_t));
  }
  va_end(arguments);
  return result;
}
