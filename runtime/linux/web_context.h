#pragma once
// The one web context of the process: cookies, local storage and cache kept per
// user under the XDG data and cache directories, so a player stays logged in.
typedef struct _WebKitWebContext WebKitWebContext;

namespace rt {

WebKitWebContext* SharedWebContext();

}  // namespace rt
