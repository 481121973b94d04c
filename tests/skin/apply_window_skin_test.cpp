/*
 * Checks which bytes ApplyWindowSkin hands to the skin kit, where the kit file is put, and whether
 * the embedded kit and skins are intact. The number cases swap the platform for two fakes, so the
 * directory is a temporary one and the kit's function just records its arguments in a global list
 * that the test reads afterwards. The place cases start a separate probe executable instead and
 * compare the path it prints with where the file landed. The data cases read the embedded arrays
 * directly; these open with a word of 1 and the payload's length.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <set>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_array.h"
#include "kit/skin_reader.h"
#include "resources/resources.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_engine.h"
#include "skin/skin_platform.h"
#include "temp_directory.h"

namespace {

// One call as the fake kit received it. `data` is kept as a bare address to compare by identity,
// while the text is copied so that it outlives the call.
struct KitCall {
  const void* data;
  int size;
  std::string text;
  // A null text is stored as "" above, so this flag keeps the two apart.
  bool text_was_null;
  int a, b, c;
  // Taken during the call, because a look afterwards would also pass if the kit were written too
  // late.
  bool kit_file_there;
};

// Globals, because the platform is a table of plain function pointers that cannot carry the
// fixture. SetUp resets both before each test.
std::string g_directory;
std::vector<KitCall> g_calls;

Text FakeDirectory() { return g_directory; }

int RecordCall(const void* data, int size, const char* text, int a, int b, int c) {
  struct stat info;
  // The values follow the order of KitCall's fields. A null text must not reach std::string's
  // constructor.
  g_calls.push_back({data, size, text ? text : "", text == nullptr, a, b, c,
                     lstat((g_directory + "/SkinH_EL.dll").c_str(), &info) == 0});
  return 1;
}

SkinH_AttachResFunction FakeLookup() { return &RecordCall; }

const SkinPlatform kFakePlatform{&FakeDirectory, &FakeLookup};

class WithFakePlatform : public testing::Test {
 protected:
  void SetUp() override {
    g_directory = directory_.path();
    g_calls.clear();
    ReplaceSkinPlatform(&kFakePlatform);
  }
  // Runs while directory_ still exists, as the fixture's members are destroyed after TearDown.
  void TearDown() override { ReplaceSkinPlatform(nullptr); }
  TempDirectory directory_;
};

struct NumberCase {
  int number;
  int catalogue_entry;  // 0 for none
};

class SkinNumbers : public WithFakePlatform, public testing::WithParamInterface<NumberCase> {};

TEST_P(SkinNumbers, HandTheKitTheRightBytes) {
  ApplyWindowSkin(GetParam().number);
  // Numbers outside the catalogue must reach the kit too, as one call with null data and size 0.
  ASSERT_EQ(g_calls.size(), 1u);
  const KitCall& call = g_calls[0];
  if (GetParam().catalogue_entry == 0) {
    EXPECT_EQ(call.data, nullptr);
    EXPECT_EQ(call.size, 0);
  } else {
    // Numbers count from 1 and the array from 0: skin 58 is SkinCatalogue[57].
    const auto payload = ByteArrayPayload(SkinCatalogue[GetParam().catalogue_entry - 1]);
    EXPECT_EQ(call.data, payload.data()) << "the embedded bytes themselves, not a copy";
    EXPECT_EQ(call.size, static_cast<int>(payload.size()));
  }
  EXPECT_FALSE(call.text_was_null);
  EXPECT_EQ(call.text, "");
  EXPECT_EQ(call.a, 0);
  EXPECT_EQ(call.b, 0);
  EXPECT_EQ(call.c, 0);
  EXPECT_TRUE(call.kit_file_there) << "the kit is written before it is called";
}

// The values sit on both sides of each bound (0 and 1, 58 and 59). The int extremes would expose
// an index worked out before the range check, since INT_MIN - 1 overflows.
INSTANTIATE_TEST_SUITE_P(Table, SkinNumbers,
                         testing::Values(NumberCase{0, 0}, NumberCase{-1, 0}, NumberCase{1, 1}, NumberCase{4, 4},
                                         NumberCase{58, 58}, NumberCase{59, 0}, NumberCase{INT_MIN, 0},
                                         NumberCase{INT_MAX, 0}),
                         [](const auto& info) {
                           // Widened before the minus sign, as -INT_MIN does not fit an int; here
                           // it gives 2147483648. Test names may not hold a "-", so it is spelled
                           // out.
                           const long long number = info.param.number;
                           return number < 0 ? "skin_minus_" + std::to_string(-number) : "skin_" + std::to_string(number);
                         });

// The executable's directory as the program finds it: a copy of a small probe
// program is started from where the case puts it, deploys the kit as the
// program does at start, and says where it put it.
struct PlaceCase {
  const char* name;
  const char* folder;      // where the executable's file is, under the test's directory
  const char* started_as;  // the path started, under the test's directory ("" = the file itself)
};

// Gives the program's output and error text together. A failure becomes part of the text, so the
// caller's comparison fails and shows the reason.
std::string RunProbe(const std::vector<std::string>& argv) {
  std::string command;
  // Single quotes keep spaces and raw bytes in one shell word. An argument must not hold a single
  // quote itself.
  for (const auto& arg : argv) command += "'" + arg + "' ";
  FILE* pipe = popen((command + "2>&1").c_str(), "r");
  if (pipe == nullptr) return "(could not start)";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  if (status != 0) out += "(exit status " + std::to_string(status) + ")";
  return out;
}

void CopyProbe(const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  // A real copy, not a link, so the executable's file is in that folder. copy_file fails if the
  // target exists, so each caller uses a fresh directory.
  std::filesystem::copy_file(QZ_KIT_PLACE_PROBE, to);
}

class KitPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(KitPlace, IsTheFolderOfTheExecutablesFileWhateverItIsStartedAs) {
  TempDirectory root;
  const std::string folder = root / GetParam().folder;
  CopyProbe(folder + "/qingzhuan");
  std::string started = folder + "/qingzhuan";
  // An empty started_as means the file is started directly. Otherwise `started` is a link
  // elsewhere: for "usr bin/qz" the kit must still land in "opt/青砖 夜航".
  if (*GetParam().started_as) {
    started = root / GetParam().started_as;
    std::filesystem::create_directories(std::filesystem::path(started).parent_path());
    std::filesystem::create_symlink(folder + "/qingzhuan", started);
  }
  EXPECT_EQ(RunProbe({started}), folder + "/SkinH_EL.dll\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/SkinH_EL.dll"));
  if (*GetParam().started_as) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(started).parent_path() / "SkinH_EL.dll"))
        << "the kit went beside the link";
  }
}

// Names of folders: spaces, Chinese in UTF-8, Chinese in code page 936.
INSTANTIATE_TEST_SUITE_P(Table, KitPlace,
                         testing::Values(PlaceCase{"PlainFolder", "bin", ""},
                                         PlaceCase{"SpacesAndChinese", "my games/青砖 夜航  修改器", ""},
                                         PlaceCase{"Cp936Name", "\xC7\xE0\xD7\xA9 bin", ""},
                                         PlaceCase{"ThroughASymbolicLink", "opt/青砖 夜航", "usr bin/qz"},
                                         PlaceCase{"ThroughALinkInAFolderWithSpaces", "real dir", "links/a b/qz"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An executable in the root directory: its folder is "", and the kit goes to
// "/SkinH_EL.dll". The root is a folder of the test's, made the root of a
// private mount namespace with the system's libraries in it.
TEST(KitPlaceInTheRoot, IsTheRootItself) {
  TempDirectory root;
  CopyProbe(root / "qingzhuan");
  // bwrap applies its mounts in the order given, so the new root must come first and the system
  // folders go on top of it.
  const std::string out = RunProbe({"bwrap", "--bind", root.path(), "/", "--ro-bind", "/usr", "/usr", "--ro-bind",
                                    "/etc", "/etc", "--bind", "/tmp", "/tmp",  // a sanitized run's reports
                                    "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64",
                                    "--symlink", "usr/bin", "/bin", "--proc", "/proc", "--dev", "/dev", "--chdir",
                                    "/usr", "/qingzhuan"});
  // Folder "" plus "/SkinH_EL.dll": one slash, not two.
  EXPECT_EQ(out, "/SkinH_EL.dll\n");
  // Looked up from outside the namespace, where the probe's "/" is this temporary folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "SkinH_EL.dll"));
}

TEST_F(WithFakePlatform, SkinEnginePathIsBesideTheExecutable) {
  EXPECT_EQ(SkinEnginePath(), directory_.path() + "/SkinH_EL.dll");
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads four bytes, lowest first: 01 00 00 00 gives 1. The top byte is made unsigned before the
// shift, as 24 places would push its high bit into an int's sign.
std::uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24; }

TEST(EmbeddedData, TheKitImageIsTheKitJustBuilt) {
  const std::vector<unsigned char> built = ReadFile(QZ_KIT_FILE);
  // ReadFile gives an empty result for a file it cannot open, so this stops the test before an
  // empty comparison.
  ASSERT_GT(built.size(), 1000u);
  EXPECT_EQ(Le32(SkinEngineImage), 1u);
  EXPECT_EQ(Le32(SkinEngineImage + 4), built.size());
  const auto payload = ByteArrayPayload(SkinEngineImage);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), built.begin(), built.end()));
}

TEST(EmbeddedData, EverySkinOfTheCatalogueIsAWellFormedSkin) {
  // Holds whole payloads, so two equal skins would collapse into one and lower the count checked
  // at the end.
  std::set<std::vector<unsigned char>> distinct;
  for (int number = 1; number <= SkinCount; ++number) {
    SCOPED_TRACE("skin " + std::to_string(number));
    const unsigned char* blob = SkinCatalogue[number - 1];
    ASSERT_EQ(Le32(blob), 1u);
    const auto payload = SkinPayload(number);
    ASSERT_EQ(payload.size(), Le32(blob + 4));
    // Needed before the line below takes the first six bytes.
    ASSERT_GE(payload.size(), 6u);
    // The length is given because the mark holds a zero byte; without it the string would end
    // after ".SHE".
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 6), std::string(".SHE\0\x03", 6));
    const kit::ReadResult read = kit::ReadSkin(payload.data(), payload.size());
    EXPECT_TRUE(read.ok()) << kit::Describe(read.error);
    EXPECT_TRUE(read.skin.info.contains("name"));
    distinct.emplace(payload.begin(), payload.end());
  }
  EXPECT_EQ(distinct.size(), 58u) << "each skin is a design of its own";
  EXPECT_TRUE(SkinPayload(0).empty());
  EXPECT_TRUE(SkinPayload(59).empty());
}

}  // namespace
