// Answers one request for the Flash player's files exactly as the program's
// web views do, for pages driven outside the program (the page side replayed
// in a browser, the benchmarks). Usage: qz_player_answer FOLDER PATH
// Writes one line of JSON (status, reason, headers), then the body.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "core/json_string.h"
#include "core/player_requests.h"

namespace {

std::vector<std::string> FilesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string HeadLine(const PlayerFileAnswer& answer) {
  std::string line = "{\"status\": " + std::to_string(answer.status) + ", \"reason\": " +
                     JsonStringLiteral(answer.reason) + ", \"headers\": {";
  for (std::size_t i = 0; i < answer.headers.size(); ++i) {
    if (i > 0) line += ", ";
    line += JsonStringLiteral(answer.headers[i].first) + ": " + JsonStringLiteral(answer.headers[i].second);
  }
  return line + "}}\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: qz_player_answer FOLDER PATH\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  PlayerFileAnswer answer = AnswerPlayerRequest(argv[2], FilesOf(folder));
  std::string body;
  if (!answer.file.empty()) {
    std::ifstream file(folder / answer.file, std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) answer = AnswerPlayerRequest("", {});
  }
  std::cout << HeadLine(answer) << body;
  return std::cout.good() ? 0 : 1;
}
