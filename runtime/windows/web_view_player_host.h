#pragma once
// The player's files, answered by the program itself for every request to
// the player's host: from the top document, from frames of any origin and
// from workers alike, before the first page loads.
#include <string>
#include <vector>

#include "runtime/windows/com_ptr.h"
#include "runtime/windows/web_view_sdk.h"

namespace rt {

struct FlashPlayerPages;

// Names the files of `folder` (no sub-folders), sorted.
std::vector<std::string> PlayerFolderFiles(const std::wstring& folder);

// Makes `view` raise its request event for every request matching `filter`:
// every kind of resource from every kind of source where the runtime can.
void FilterEveryRequestTo(const ComPtr<ICoreWebView2>& view, const std::wstring& filter);

// Makes `view` ask this program for every address on the player's host.
void AnswerPlayerHost(const ComPtr<ICoreWebView2>& view, const FlashPlayerPages& player);

}  // namespace rt
