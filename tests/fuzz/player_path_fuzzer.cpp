// libFuzzer target for the refusal of request paths for the Flash player's
// files. The input is a path as a page sends it; whatever name is taken is
// checked against oracles written another way: it stays inside the folder
// when joined to it, reads the same on every file system, and is no device.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "core/player_requests.h"
#include "fuzz_check.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsDevice(const std::string& name) {
  static const std::set<std::string> devices = [] {
    std::set<std::string> all = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (char digit = '0'; digit <= '9'; ++digit) {
      all.insert(std::string("COM") + digit);
      all.insert(std::string("LPT") + digit);
    }
    return all;
  }();
  const std::size_t dot = name.find('.');
  return devices.count(Upper(name.substr(0, dot))) != 0;
}

void CheckTakenName(const std::string& path, const std::string& name) {
  FUZZ_CHECK(!name.empty() && name.size() <= kLongestPlayerFileName);
  for (char forbidden : {'/', '\\', ':', '%', '\0', ' ', '?', '#', '*', '"', '<', '>', '|'})
    FUZZ_CHECK(name.find(forbidden) == std::string::npos);
  for (char c : name) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f);
  FUZZ_CHECK(name.front() != '.' && name.back() != '.');
  FUZZ_CHECK(!IsDevice(name));
  // Joined to the folder, the name is one entry directly inside it.
  const std::filesystem::path folder("/player");
  const std::filesystem::path joined = (folder / name).lexically_normal();
  FUZZ_CHECK(joined.parent_path() == folder);
  FUZZ_CHECK(joined.filename() == name);
  // The name is what the path said, bar one leading slash and the query.
  const std::size_t from = path.starts_with('/') ? 1 : 0;
  FUZZ_CHECK(path.compare(from, name.size(), name) == 0);
  const std::size_t after = from + name.size();
  FUZZ_CHECK(after == path.size() || path[after] == '?' || path[after] == '#');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path(reinterpret_cast<const char*>(data), size);
  const auto name = PlayerFileNameOf(path);
  const std::vector<std::string> files = {name ? std::string(*name) : path, "ruffle.js"};
  const PlayerFileAnswer answer = AnswerPlayerRequest(path, files);
  FUZZ_CHECK(answer.status == 200 || answer.status == 404);
  FUZZ_CHECK(answer.HeaderLines().find("Access-Control-Allow-Origin: *") != std::string::npos);
  if (!name) {
    FUZZ_CHECK(answer.status == 404 && answer.file.empty());
    return 0;
  }
  CheckTakenName(path, std::string(*name));
  FUZZ_CHECK(answer.status == (PlayerFileContentType(*name).empty() ? 404 : 200));
  if (answer.status == 200) FUZZ_CHECK(answer.file == *name);
  return 0;
}
