#pragma once
// What a page would have done, for the stand-in runs none: the test's table,
// in the file QZ_WEBVIEW2_STANDIN_PAGES, one line each.
//   navigate PART LINE  after a navigation to an address containing PART,
//                       act on LINE (a line of the trigger file)
//   tab PART [LINE]     a Tab key pressed in that page: the first such line
//                       not yet taken; without LINE the focus stays in the page
//                       (a page with none left lets the window have Tab)
//   click PART [LINE]   a click in that page, likewise
//   script PART JSON    ExecuteScript of a script containing PART answers
//                       JSON; several such lines answer in turn, the last one
//                       again and again
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The LINEs to act on after a navigation to `address`, in the table's order.
std::vector<std::string> NavigationActions(std::wstring_view address);

// The LINE of the next "tab" or "click" line for `address` (empty: nothing
// to do); nothing when none is left.
std::optional<std::string> NextAction(std::string_view kind, std::wstring_view address);
// Whether NextAction would find one.
bool ActionLeft(std::string_view kind, std::wstring_view address);

// The JSON answer to `script`; nothing when the table has none.
std::optional<std::string> ScriptAnswer(std::wstring_view script);

}  // namespace standin
