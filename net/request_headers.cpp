/*
 * Joins the header lines for one fetch, testing each rule against the block built before it.
 */
#include "net/request_headers.h"

#include "core/text_ops.h"

namespace {

struct HeaderRule {
  const char* looked_for;
  Text line;
};

}  // namespace

Text BuildRequestHeaders(const Text& address) {
  const HeaderRule rules[] = {
      {"Accept: ",
       "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
       "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n"},
      {"Referer: ", "Referer: " + address + "\r\n"},
      {"Accept-Language: ", "Accept-Language: zh-cn\r\n"},
  };
  Text block;
  for (const HeaderRule& rule : rules) {
    // The search covers values as well as names, so order matters: the address in Referer can
    // affect only the rule after it.
    if (FindText(block, rule.looked_for, 1, LetterCase::Ignored) == -1) block += rule.line;
  }
  return block;
}
