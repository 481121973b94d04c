// Every text of the runtime's own error box, as the program shows it: Chinese,
// nothing left unexpanded, no inner names or programming terms, and a next
// step for the player.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/windows/error_texts.h"

namespace {

struct Shown {
  const char* what;
  std::string text;
};

const std::string kLoaderPath = "C:\\Users\\玩家\\游戏\\qingzhuan\\WebView2Loader.dll";

std::vector<Shown> EveryErrorText() {
  return {
      {"missing runtime", rt::MissingRuntimeMessage()},
      {"data folder", rt::DataFolderMissingMessage()},
      {"missing loader", rt::MissingLoaderMessage(kLoaderPath)},
      {"engine failure", rt::EngineFailureMessage(static_cast<long>(0x80070005))},
      {"engine silent", rt::EngineSilentMessage()},
      {"control failure", rt::ControlFailureMessage()},
      {"window failure", rt::WindowFailureMessage()},
      {"system services", rt::SystemServicesMessage(static_cast<long>(0x8001010E))},
      {"out of memory", rt::OutOfMemoryMessage()},
      {"library", rt::LibraryLoadMessage("SkinH_EL.dll", "找不到指定的模块。")},
      {"library, no reason", rt::LibraryLoadMessage("SkinH_EL.dll", "")},
      {"function", rt::MissingFunctionMessage("SkinH_EL.dll", "SkinH_AttachRes")},
  };
}

bool HasChinese(std::string_view utf8) {
  // The three-byte UTF-8 forms of U+4E00 to U+9FFF start with 0xE4 to 0xE9.
  for (unsigned char c : utf8)
    if (c >= 0xE4 && c <= 0xE9) return true;
  return false;
}

// "%NAME%" as the shell would have expanded it.
bool HasUnexpandedVariable(std::string_view text) {
  for (std::size_t open = text.find('%'); open != std::string_view::npos; open = text.find('%', open + 1)) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) return false;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (!name.empty() && name.find_first_of(" \n") == std::string_view::npos) return true;
  }
  return false;
}

// What only the program's developers would recognise.
const char* const kInnerWords[] = {
    "控件", "超文本浏览框", "OLE", "COM", "库“", "函数“", "句柄", "接口", "HRESULT", "HWND", "nullptr", "NULL",
    "异常", "CoreWebView2", "Environment", "Controller",
};

// A next step: what to do, or a question to answer.
const char* const kNextStepWords[] = {"请", "试试", "点“是”"};

TEST(ErrorTexts, EveryTextReadsRightForAPlayer) {
  for (const Shown& shown : EveryErrorText()) {
    SCOPED_TRACE(shown.what);
    EXPECT_TRUE(HasChinese(shown.text)) << shown.text;
    EXPECT_FALSE(HasUnexpandedVariable(shown.text)) << shown.text;
    for (const char* word : kInnerWords) EXPECT_EQ(shown.text.find(word), std::string::npos) << word << ": " << shown.text;
    bool next_step = false;
    for (const char* word : kNextStepWords) next_step = next_step || shown.text.find(word) != std::string::npos;
    EXPECT_TRUE(next_step) << "no next step: " << shown.text;
  }
}

// The zip copy was never installed: a text that sends the player to install
// again gives the zip player's way beside it.
bool TellsInstallerAndZipPlayersAlike(std::string_view text) {
  for (const char* part : {"安装程序", "zip", "整个压缩包重新解压", "所有文件都要放在一起"})
    if (text.find(part) == std::string_view::npos) return false;
  return true;
}

TEST(ErrorTexts, EveryTextThatSaysInstallAgainGivesTheZipWayToo) {
  int saying_it = 0;
  for (const Shown& shown : EveryErrorText()) {
    if (shown.text.find("重新安装") == std::string::npos && shown.text.find("重新运行安装") == std::string::npos) continue;
    ++saying_it;
    EXPECT_TRUE(TellsInstallerAndZipPlayersAlike(shown.text)) << shown.what << ": " << shown.text;
  }
  EXPECT_GE(saying_it, 6);
}

TEST(ErrorTexts, CodesStayForSupport) {
  EXPECT_NE(rt::EngineFailureMessage(static_cast<long>(0x80070005)).find("0x80070005"), std::string::npos);
  EXPECT_NE(rt::SystemServicesMessage(static_cast<long>(0x8001010E)).find("0x8001010E"), std::string::npos);
  EXPECT_NE(rt::MissingFunctionMessage("SkinH_EL.dll", "SkinH_Detach").find("SkinH_Detach"), std::string::npos);
}

TEST(ErrorTexts, AMissingLoaderTellsInstallerAndZipPlayersAlike) {
  const std::string text = rt::MissingLoaderMessage(kLoaderPath);
  EXPECT_NE(text.find(kLoaderPath), std::string::npos);
  EXPECT_TRUE(TellsInstallerAndZipPlayersAlike(text)) << text;
}

TEST(ErrorTexts, AMissingDataFolderSaysWhatThePlayerCanTry) {
  const std::string text = rt::DataFolderMissingMessage();
  EXPECT_NE(text.find("重新启动电脑"), std::string::npos) << text;
  EXPECT_NE(text.find("换一个 Windows 用户"), std::string::npos) << text;
}

TEST(ErrorTexts, TheEngineTextsNameWhatThePlayerCanTry) {
  for (const std::string& text : {rt::EngineFailureMessage(1), rt::EngineSilentMessage()}) {
    EXPECT_NE(text.find("重新启动电脑"), std::string::npos) << text;
    EXPECT_NE(text.find("修复"), std::string::npos) << text;
    EXPECT_NE(text.find("重新安装"), std::string::npos) << text;
  }
}

TEST(OfferedAddressFor, OnlyTheMissingRuntimeOffersItsDownloadPage) {
  const auto offered = rt::OfferedAddressFor(rt::MissingRuntimeMessage());
  ASSERT_TRUE(offered.has_value());
  EXPECT_EQ(*offered, rt::kRuntimeDownloadAddress);
  EXPECT_NE(rt::MissingRuntimeMessage().find("点“是”"), std::string::npos);
  for (const Shown& shown : EveryErrorText()) {
    if (shown.text == rt::MissingRuntimeMessage()) continue;
    SCOPED_TRACE(shown.what);
    EXPECT_FALSE(rt::OfferedAddressFor(shown.text).has_value());
  }
}

}  // namespace
