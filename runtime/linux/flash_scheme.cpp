/*
 * Answers a page's request for a player file. ServeFlashBundleFile hands the requested path and
 * the bundle's names to AnswerPlayerRequest, maps the file that it picks, and finishes the request
 * with those bytes and the answer's status and headers. With no file picked, or one that cannot be
 * opened, the request ends in an error instead. The small deleter types let unique_ptr drop each
 * library reference on every way out.
 */
#include "runtime/linux/flash_scheme.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "core/player_requests.h"
#include "runtime/linux/flash_bundle.h"

namespace rt {
namespace {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct MappedFileUnref {
  void operator()(GMappedFile* file) const { g_mapped_file_unref(file); }
};
struct HeadersUnref {
  void operator()(SoupMessageHeaders* headers) const { soup_message_headers_unref(headers); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

void FinishNotFound(WebKitURISchemeRequest* request) {
  const std::unique_ptr<GError, ErrorFree> error(
      g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such file in the Flash player bundle"));
  // The call does not take the error over, so it is still freed here.
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// The view points into text owned by the request and must not outlive it. A null path becomes an
// empty one, since a view cannot be built from null.
std::string_view RequestedPath(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  return path != nullptr ? path : "";
}

std::unique_ptr<GBytes, BytesUnref> ReadWhole(const std::string& path) {
  const std::unique_ptr<GMappedFile, MappedFileUnref> mapped(g_mapped_file_new(path.c_str(), FALSE, nullptr));
  if (!mapped) return nullptr;
  // The bytes hold their own reference to the mapping, so it outlasts the local handle. An empty
  // file gives empty bytes, not null, and is still served.
  return std::unique_ptr<GBytes, BytesUnref>(g_mapped_file_get_bytes(mapped.get()));
}

std::unique_ptr<SoupMessageHeaders, HeadersUnref> ResponseHeaders(const PlayerFileAnswer& answer) {
  std::unique_ptr<SoupMessageHeaders, HeadersUnref> headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  // Replacing rather than appending means that if the answer repeats a name, its last value
  // stands.
  for (const auto& [name, value] : answer.headers) soup_message_headers_replace(headers.get(), name.c_str(), value.c_str());
  return headers;
}

std::string ContentTypeOf(const PlayerFileAnswer& answer) {
  for (const auto& [name, value] : answer.headers) {
    // The match is exact, case included; without one the type is an empty string.
    if (name == "Content-Type") return value;
  }
  return {};
}

}  // namespace

void ServeFlashBundleFile(const FlashBundle& bundle, WebKitURISchemeRequest* request) {
  const PlayerFileAnswer answer = AnswerPlayerRequest(RequestedPath(request), bundle.Names());
  // An empty name means no file was picked; joined to the folder it would name the folder itself.
  const auto bytes = answer.file.empty() ? nullptr : ReadWhole(bundle.PathOf(answer.file));
  if (!bytes) {
    FinishNotFound(request);
    return;
  }
  // The stream keeps its own reference to the bytes, as the response does to the stream, so the
  // local ones may go when this function returns.
  const std::unique_ptr<GInputStream, GObjectUnref> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  const std::unique_ptr<WebKitURISchemeResponse, GObjectUnref> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status), answer.reason.c_str());
  webkit_uri_scheme_response_set_content_type(response.get(), ContentTypeOf(answer).c_str());
  // The response takes the headers over.
  webkit_uri_scheme_response_set_http_headers(response.get(), ResponseHeaders(answer).release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace rt
