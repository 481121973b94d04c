// The check's own site, answered by the check's handler: the stand-in engine
// raises the requests a real engine would for a table of addresses on the
// check's two hosts (and on the player's, whose handler answers it) and
// records the status, headers and body the handlers gave.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/check/check_site.h"
#include "runtime/windows/check/check_site_host.h"
#include "runtime/windows/check/message_pump.h"
#include "runtime/windows/web_view_flash.h"
#include "runtime/windows/web_view_player_host.h"
#include "stand_in_engine.h"
#include "stand_in_log.h"
#include "tests/windows/runtime/scratch_folder.h"

namespace {

using test_support::BareField;
using test_support::LogEvents;
using test_support::PutFile;
using test_support::TextField;

constexpr int kDocument = 1, kScript = 6, kOther = 16;
constexpr DWORD kWaitMs = 20000;

// Bytes of every value, so that a body cut short or read twice shows.
std::string Bytes(std::size_t length, unsigned seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 31 + seed) & 0xff);
  return bytes;
}

// The stand-in's digest of a body.
std::string Fnv1a(const std::string& bytes) {
  unsigned long long hash = 0xcbf29ce484222325ull;
  for (const unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
  char text[17];
  snprintf(text, sizeof text, "%016llx", hash);
  return text;
}

struct Asked {
  const char* source;
  int context;
  std::string address;
  int status;             // 0: the request is not raised at all
  std::string type;       // the Content-Type the answer names
  const std::string* body;  // nullptr: an empty body
};

TEST(CheckSiteHostTest, TheCheckHostsGetTheSiteFilesAndNothingElse) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  {
    test_support::ScratchFolder scratch(L"qz-check-site-host");
    const std::wstring site = scratch.Path() + L"\\check-site";
    const std::wstring player = scratch.Path() + L"\\ruffle";
    for (const std::wstring& folder : {site, site + L"\\check", site + L"\\flash", player})
      ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::string page = "<!doctype html><p>\xe6\xa3\x80\xe6\x9f\xa5</p>\n" + std::string(1500, 'x');
    const std::string script = "// check\n" + Bytes(900, 7);
    // Past the handler's 64 KiB reads.
    const std::string game = "FWS" + Bytes(70000, 3);
    const std::string secret = "not the site's\n";
    const std::string player_script = "// player\n" + Bytes(300, 11);
    for (const auto& [path, bytes] : {std::pair{site + L"\\check\\requests.htm", page},
                                      {site + L"\\check\\player_requests.js", script},
                                      {site + L"\\flash\\bricks.swf", game},
                                      {scratch.Path() + L"\\secret.txt", secret},
                                      {site + L"\\check\\secret.txt", secret},
                                      {player + L"\\ruffle.js", player_script}})
      ASSERT_TRUE(PutFile(path, bytes));

    test_support::StandInEngine engine(scratch.Path());
    ASSERT_TRUE(engine.View()) << engine.Failure();
    // In the check's order: the player's handler first, then the site's.
    rt::AnswerPlayerHost(engine.View(), rt::FlashPlayerPages{L"ruffle.qingzhuan.example", player, {}});
    check::AnswerCheckSite(engine.View(), site);

    const std::string check = "https://" + std::string(check::kCheckHost);
    const std::string frame = "https://" + std::string(check::kCheckFrameHost);
    const std::string html = "text/html", js = "application/javascript", plain = "text/plain";
    const std::vector<Asked> table = {
        {"top", kDocument, check + "/check/requests.htm?other=" + frame, 200, html, &page},
        {"frame", kDocument, frame + "/check/requests.htm#top", 200, html, &page},
        {"top", kScript, check + "/check/player_requests.js", 200, js, &script},
        {"frame", kScript, frame + "/check/player_requests.js?check=script", 200, js, &script},
        {"top", kOther, check + "/flash/bricks.swf", 200, "application/x-shockwave-flash", &game},
        {"top", kOther, check + "/check/secret.txt", 200, "text/plain; charset=utf-8", &secret},
        {"top", kScript, check + "/check/missing.js", 404, plain, nullptr},
        {"top", kDocument, check + "/", 404, plain, nullptr},
        {"top", kDocument, check + "/check/", 404, plain, nullptr},
        {"top", kOther, check + "/check/REQUESTS.HTM", 404, plain, nullptr},
        {"top", kOther, check + "/check/requests.htm.exe", 404, plain, nullptr},
        {"top", kOther, check + "/../secret.txt", 404, plain, nullptr},
        {"top", kOther, check + "/check/../../secret.txt", 404, plain, nullptr},
        {"top", kOther, check + "/check/..%2F..%2Fsecret.txt", 404, plain, nullptr},
        {"frame", kOther, frame + "/check/..\\..\\secret.txt", 404, plain, nullptr},
        {"top", kOther, check + "/%2e%2e/secret.txt", 404, plain, nullptr},
        {"top", kOther, check + "/C:%5Csecret.txt", 404, plain, nullptr},
        // The player's host stays the player's handler's.
        {"top", kScript, "https://ruffle.qingzhuan.example/ruffle.js", 200, js, &player_script},
        // Other hosts are never asked of the program.
        {"top", kDocument, "https://other.qingzhuan.example/check/requests.htm", 0, "", nullptr},
        {"top", kDocument, check + ".test/check/requests.htm", 0, "", nullptr},
    };
    std::string lines;
    for (const Asked& one : table)
      lines += "resource " + std::string(one.source) + " " + std::to_string(one.context) + " " + one.address + "\n";
    ASSERT_TRUE(engine.Trigger(lines));
    std::vector<std::string> answers;
    check::PumpUntil(
        [&] {
          answers = LogEvents(engine.Log(), "resource");
          return answers.size() >= table.size();
        },
        kWaitMs);
    ASSERT_EQ(answers.size(), table.size()) << "not every request was raised";
    for (std::size_t i = 0; i < table.size(); ++i) {
      const Asked& one = table[i];
      const std::string& answer = answers[i];
      SCOPED_TRACE(one.address);
      EXPECT_EQ(TextField(answer, "uri"), one.address);
      EXPECT_EQ(BareField(answer, "raised"), std::string(one.status != 0 ? "true" : "false"));
      if (one.status == 0) continue;
      EXPECT_EQ(BareField(answer, "answered"), std::string("true"));
      EXPECT_EQ(BareField(answer, "status"), std::to_string(one.status));
      const std::string headers = TextField(answer, "headers").value_or("");
      EXPECT_NE(("\r\n" + headers + "\r\n").find("\r\nContent-Type: " + one.type + "\r\n"), std::string::npos)
          << headers;
      const std::string body = one.body != nullptr ? *one.body : std::string();
      EXPECT_EQ(BareField(answer, "body_length"), std::to_string(body.size()));
      EXPECT_EQ(TextField(answer, "body_fnv1a"), Fnv1a(body));
    }
  }
  OleUninitialize();
}

}  // namespace
