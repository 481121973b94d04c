#pragma once
// Flash content in pages. The old platform's browser played it through a
// plug-in; today's engine has none, so the browser control carries a Flash
// player written for the web (a folder beside the executable) and hands it
// every Flash movie of every page and frame. Without that folder pages load
// as they are, with no trace of any of this.
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace rt {

// Serves the player's files to pages; call before the context's first view.
void RegisterFlashPlayerScheme(WebKitWebContext* context);

// Makes every page and frame of `view` hand its Flash content to the player.
void AttachFlashPlayer(WebKitWebView* view);

}  // namespace rt
