// The web view's decisions that need no engine, and the options object the
// engine reads.
#include <gtest/gtest.h>
#include <objbase.h>

#include <memory>
#include <string>

#include "runtime/windows/web_view_options.h"
#include "runtime/windows/web_view_rules.h"

namespace {

// The address goes in as UTF-16 and the expected text is UTF-8, so each row also pins the
// conversion.
struct AddressCase {
  const wchar_t* uri;
  const char* expected;  // null: not handed to the system's browser
};

TEST(AddressForSystemBrowser, PassesWebAddressesOnlyAsUtf8) {
  const AddressCase cases[] = {
      {L"http://example.com/a?b=1", "http://example.com/a?b=1"},
      {L"https://example.com/", "https://example.com/"},
      {L"HTTPS://EXAMPLE.COM/", "HTTPS://EXAMPLE.COM/"},
      {L"http://例子.测试/游戏", "http://例子.测试/游戏"},
      {L"javascript:alert(1)", nullptr},
      {L"file:///C:/Windows/System32/calc.exe", nullptr},
      {L"about:blank", nullptr},
      {L"ftp://example.com/", nullptr},
      {L"", nullptr},
      {L"http:", nullptr},
      {L" http://example.com/", nullptr},
      {L"httpx://example.com/", nullptr},
  };
  for (const AddressCase& c : cases) {
    const auto address = rt::AddressForSystemBrowser(c.uri);
    // The trace gives the row's index in the table, so a failure at case 3 is the non-ASCII
    // address.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    if (c.expected == nullptr) {
      EXPECT_FALSE(address.has_value());
    } else {
      // ASSERT leaves the test when there is no address, because the next line dereferences the
      // optional.
      ASSERT_TRUE(address.has_value());
      EXPECT_EQ(*address, c.expected);
    }
  }
}

TEST(RecoveryFor, RecoversOnceFromAGoneProcessAndNeverFromABusyPage) {
  using rt::Recovery;
  struct Case {
    int kind;
    int before;
    Recovery expected;
  };
  // The second number limits the recovery: kinds 0 and 1 are answered with an action at 0 and with
  // None at 1.
  const Case cases[] = {
      {0, 0, Recovery::Recreate},  // the browser process
      {1, 0, Recovery::Reload},    // the page's render process exited
      {2, 0, Recovery::None},      // a busy page: reloading it loses the session
      {3, 0, Recovery::None},      // a frame's render process
      {4, 0, Recovery::None},      // a helper
      {6, 0, Recovery::None},      // the GPU
      {0, 1, Recovery::None},      {1, 1, Recovery::None}, {2, 5, Recovery::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt::RecoveryFor(c.kind, c.before), c.expected) << "kind " << c.kind << " after " << c.before;
}

TEST(WebViewDataFolder, IsTheProgramsFolderUnderLocalAppData) {
  EXPECT_EQ(rt::WebViewDataFolder(L"C:\\Users\\玩家\\AppData\\Local"), L"C:\\Users\\玩家\\AppData\\Local\\qingzhuan");
  // A folder that already ends in a backslash must not get a second one.
  EXPECT_EQ(rt::WebViewDataFolder(L"D:\\data\\"), L"D:\\data\\qingzhuan");
}

TEST(MissingRuntimeMessage, NamesTheRuntimeAndWhereToGetIt) {
  const std::string text = rt::MissingRuntimeMessage();
  EXPECT_NE(text.find("WebView2"), std::string::npos);
  EXPECT_NE(text.find("https://go.microsoft.com/fwlink/p/?LinkId=2124703"), std::string::npos);
}

TEST(EngineFailureMessage, ShowsTheCodeInHex) {
  // The cast gives a negative long; the message must show the eight digits of its unsigned
  // pattern, not a minus sign.
  EXPECT_NE(rt::EngineFailureMessage(static_cast<long>(0x80004005)).find("0x80004005"), std::string::npos);
}

// Calls one getter through a member pointer and takes over the string it returns: copied first,
// then freed with CoTaskMemFree, which accepts null. A null string becomes <null>, so it can't be
// mistaken for an empty one.
std::wstring Taken(HRESULT (rt::WebViewOptions::*get)(LPWSTR*), rt::WebViewOptions& options) {
  LPWSTR text = nullptr;
  EXPECT_EQ((options.*get)(&text), S_OK);
  std::wstring copy = text != nullptr ? text : L"<null>";
  CoTaskMemFree(text);
  return copy;
}

TEST(GameWebViewOptions, AsksForChineseAndSoundWithoutAClick) {
  auto options = rt::GameWebViewOptions();
  EXPECT_EQ(Taken(&rt::WebViewOptions::get_Language, *options.Get()), L"zh-CN");
  EXPECT_EQ(Taken(&rt::WebViewOptions::get_AdditionalBrowserArguments, *options.Get()),
            L"--autoplay-policy=no-user-gesture-required");
  // Starts as TRUE so that a getter that leaves the value untouched fails the check.
  BOOL single_sign_on = TRUE;
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&single_sign_on), S_OK);
  EXPECT_FALSE(single_sign_on);
  EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
}

TEST(GameWebViewOptions, AnswersForItsInterfaceAndCountsReferences) {
  auto options = rt::GameWebViewOptions();
  void* asked = nullptr;
  ASSERT_EQ(options->QueryInterface(IID_ICoreWebView2EnvironmentOptions, &asked), S_OK);
  EXPECT_EQ(asked, static_cast<ICoreWebView2EnvironmentOptions*>(options.Get()));
  // QueryInterface added the second reference, which is given back here; the one left belongs to
  // `options`.
  EXPECT_EQ(options->Release(), 1u);
  EXPECT_EQ(options->QueryInterface(IID_ICoreWebView2, &asked), E_NOINTERFACE);
  // `asked` still held the earlier pointer before the refused query, so null here proves that a
  // refusal clears the output.
  EXPECT_EQ(asked, nullptr);
}

}  // namespace
