#pragma once
// Requests for the bundled Flash player's files, answered alike by every
// platform's web view: a page asks for a file by name, gets it with its type
// and with leave for pages of any origin to read it, or gets "not found".
// No request reaches a file outside the player's folder: a name is taken
// only when it is one plain file name that every file system reads the same.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Longer names than this are refused; the player's own are far shorter.
inline constexpr std::size_t kLongestPlayerFileName = 100;

struct PlayerFileAnswer {
  int status = 404;
  std::string reason = "Not Found";
  std::string file;  // the name of the file in the player's folder to send; empty for none
  std::vector<std::pair<std::string, std::string>> headers;

  // The headers as "Name: value" lines joined by CRLF, no line break after the last.
  std::string HeaderLines() const;
};

// The file name the path of a request asks for (the query and fragment, if
// still there, are left out), or nothing when the path is not one plain file
// name: separators of any kind, percent escapes, "." and "..", drive letters,
// ":" streams, device names, characters outside [A-Za-z0-9._-] and over-long
// names are all refused.
std::optional<std::string_view> PlayerFileNameOf(std::string_view path);

// The type a file of the player is served with: WebAssembly for the module,
// JavaScript for the scripts; empty for anything else, which is not served.
std::string PlayerFileContentType(std::string_view name);

// The answer to a request for `path`, where `files` are the names of the
// files in the player's folder.
PlayerFileAnswer AnswerPlayerRequest(std::string_view path, const std::vector<std::string>& files);

// The path of `address` when it is under `base` (scheme and host, ending in
// "/", compared without regard to case), from its "/" on; otherwise nothing.
std::optional<std::string_view> PathUnderBase(std::string_view address, std::string_view base);
