#pragma once
// The check site, answered by this program for its two hosts from the
// "check-site" folder beside it (no server), and a tally of what the
// player's host was asked, as the player's own handler saw it.
#include <memory>
#include <string>
#include <vector>

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/web_view_sdk.h"

namespace check {

std::wstring CheckSiteFolder();

// Answers both check hosts in `view` from `folder`.
void AnswerCheckSite(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& folder);

// The paths asked of the player's host (`player_host`), in order, kept in
// `seen`; added after the player's own handler, answering nothing.
void TallyPlayerHost(const rt::ComPtr<ICoreWebView2>& view, const std::wstring& player_host,
                     std::shared_ptr<std::vector<std::string>> seen);

}  // namespace check
