#pragma once
// How the runtime tells of a fatal error: a line on the standard error stream
// and its own error box.
#include <string>

namespace rt {

// "qingzhuan: <message>" on one line of standard error: wide on a console, UTF-8 bytes on
// a pipe or file. Nothing is written if there is no standard error.
void WriteErrorLine(const std::string& utf8_message);

// A modal box without owner, above every other window, with one OK button;
// returns when it is closed.
void ShowErrorBox(const std::string& utf8_message);

// The same box asking a question, with Yes and No; true for Yes. Closed any
// other way, it counts as No.
bool AskErrorBox(const std::string& utf8_message);

}  // namespace rt
