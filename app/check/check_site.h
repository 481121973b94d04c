#pragma once
// The check's own site, answered by the check program from the folder beside
// it: which file a request's path names, and the type it is sent with.
#include <optional>
#include <string>
#include <string_view>

namespace check {

// Two host names of the check's own, under a domain reserved for examples:
// the pages, and the frame that must be of another origin. Each is a site of
// its own, apart from the player's host too, as the game's portal is: the
// engine then puts the frame in a process of its own, where the page scripts
// and the player's requests must reach as well.
inline constexpr std::string_view kCheckHost = "qingzhuan-check.example";
inline constexpr std::string_view kCheckFrameHost = "qingzhuan-frame.example";

// The file under the site's folder that `path` (from its "/" on, query and
// fragment left out) names, with "\" between its parts; nothing for a path
// that is not plain names of [A-Za-z0-9._-] (no "..", no escapes) or names
// a type the site does not serve.
std::optional<std::string> CheckSiteFile(std::string_view path);

// The Content-Type a site file is sent with. HTML pages go without a
// character set: the check of a page that declares none needs the engine
// to choose.
std::string CheckSiteContentType(std::string_view file);

}  // namespace check
