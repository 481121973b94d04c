// The bundle's list of servable files, and the settings handed to the pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/linux/flash_bundle.h"
#include "runtime/linux/flash_scripts.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder on disk that mixes files to be served with names that must be
// refused.
class FlashBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    folder_ = fs::temp_directory_path() / ("qz-flash-bundle-" + std::to_string(getpid()));
    // Creates the folder itself as well, which the files below need. The directory has a script's
    // name, so a check of the ending alone would wrongly list it.
    fs::create_directories(folder_ / "sub.js");
    for (const char* name : {"ruffle.js", "core.ruffle.b2.js", "core.ruffle.a1.js", "9f.wasm", "LICENSE_MIT",
                             "ruffle.js.map", "README.md"}) {
      std::ofstream(folder_ / name) << name;
    }
    // Really exists one level up, so when "../outside.js" is not found, the cause is the name and
    // not a missing file.
    std::ofstream(folder_.parent_path() / "outside.js") << "secret";
  }
  // Runs even when an assertion has ended the test early.
  void TearDown() override {
    fs::remove_all(folder_);
    fs::remove(folder_.parent_path() / "outside.js");
  }

  rt::FlashBundle Load() const { return rt::FlashBundle::Load(folder_.string()); }

  fs::path folder_;
};

TEST_F(FlashBundleTest, ServesOnlyScriptsAndModulesByExactName) {
  const rt::FlashBundle bundle = Load();
  ASSERT_TRUE(bundle.Usable());
  struct Case {
    const char* name;
    const char* content_type;  // null: not served
  };
  // Find takes names literally: another case, an extra slash or an undecoded %00 makes a different
  // name.
  const Case cases[] = {
      {"ruffle.js", "application/javascript"},
      {"core.ruffle.a1.js", "application/javascript"},
      {"9f.wasm", "application/wasm"},
      {"LICENSE_MIT", nullptr},
      {"ruffle.js.map", nullptr},
      {"README.md", nullptr},
      {"sub.js", nullptr},
      {"../outside.js", nullptr},
      {"/ruffle.js", nullptr},
      {"./ruffle.js", nullptr},
      {"ruffle.js/", nullptr},
      {"RUFFLE.JS", nullptr},
      {"ruffle.js%00", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rt::FlashBundleFile* file = bundle.Find(c.name);
    if (c.content_type == nullptr) {
      EXPECT_EQ(file, nullptr);
    } else {
      // Ends the test here, before a null file is dereferenced below.
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->content_type, c.content_type);
      EXPECT_EQ(bundle.PathOf(*file), (folder_ / c.name).string());
    }
  }
}

// The new file has a servable name, yet Find answers from the list made by Load and not from the
// disk.
TEST_F(FlashBundleTest, ListIsReadOnceWhenLoaded) {
  const rt::FlashBundle bundle = Load();
  std::ofstream(folder_ / "added.js") << "late";
  EXPECT_EQ(bundle.Find("added.js"), nullptr);
}

// SetUp writes b2 before a1, but the names come back sorted. The entry script ruffle.js and the
// directory sub.js are left out.
TEST_F(FlashBundleTest, ChunksAreTheOtherScriptsInOrder) {
  EXPECT_EQ(Load().ChunkNames(), (std::vector<std::string>{"core.ruffle.a1.js", "core.ruffle.b2.js"}));
}

// Losing ruffle.js makes the bundle unusable, but its other files can still be found.
TEST_F(FlashBundleTest, WithoutTheEntryScriptThePlayerCannotStart) {
  fs::remove(folder_ / "ruffle.js");
  const rt::FlashBundle bundle = Load();
  EXPECT_FALSE(bundle.Usable());
  EXPECT_NE(bundle.Find("9f.wasm"), nullptr);
}

// Needs no folder, hence a plain TEST; GoogleTest does not allow TEST and TEST_F to share a suite
// name.
TEST(FlashBundle, MissingFolderGivesAnEmptyBundle) {
  const rt::FlashBundle bundle = rt::FlashBundle::Load("/nonexistent/qz-flash-bundle");
  EXPECT_FALSE(bundle.Usable());
  EXPECT_EQ(bundle.Find("ruffle.js"), nullptr);
  EXPECT_TRUE(bundle.ChunkNames().empty());
}


// Compares exact text, including the spaces after colons and commas, so a change of layout alone
// fails here.
TEST_F(FlashBundleTest, SettingsNameTheBundleAndItsChunks) {
  const std::string settings = rt::FlashScriptSettings(Load());
  EXPECT_NE(settings.find(R"("base": "qz-ruffle://ruffle/")"), std::string::npos) << settings;
  EXPECT_NE(settings.find(R"("player": "ruffle.js")"), std::string::npos) << settings;
  EXPECT_NE(settings.find(R"("chunks": ["core.ruffle.a1.js", "core.ruffle.b2.js"])"), std::string::npos) << settings;
}

// Both scripts are a function expression called at once with the settings, which must be the same
// text that FlashScriptSettings gives for this bundle.
TEST_F(FlashBundleTest, PageScriptsCallTheirFunctionWithTheSettings) {
  const rt::FlashBundle bundle = Load();
  const std::string settings = rt::FlashScriptSettings(bundle);
  for (const std::string& script : {rt::FlashPageScript(bundle), rt::FlashIsolatedScript(bundle)}) {
    EXPECT_TRUE(script.ends_with("(" + settings + ");\n"));
    EXPECT_NE(script.find("(function (settings) {"), std::string::npos);
  }
}

}  // namespace
