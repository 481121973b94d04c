// The kit library as the program uses it: loaded by path, a skin attached to
// the windows of the thread, unloaded. What it paints is read back from the
// screen; what the controls do is asked of the controls themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kit/skin_reader.h"
#include "kit/skin_vocabulary.h"
#include "kit_window.h"

namespace {

using kit_test::AttachFunction;
using kit_test::BottomRow;
using kit_test::PumpMessages;

std::wstring SkinFolder() { return kit_test::UnixPath(QZ_SKIN_FOLDER); }

std::vector<std::wstring> CompiledSkins() {
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((SkinFolder() + L"\\*.she").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do files.push_back(SkinFolder() + L"\\" + found.cFileName);
  while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> SkinNumber(int number) {
  const std::vector<std::wstring> skins = CompiledSkins();
  if (number < 1 || number > static_cast<int>(skins.size())) return {};
  return kit_test::ReadFileBytes(skins[static_cast<std::size_t>(number - 1)]);
}

std::uint8_t Over(std::uint8_t top, std::uint8_t under, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((top * alpha + under * (255 - alpha) + 127) / 255);
}

// The label's background: the skin's label colour over the window's. The
// test window is tall enough that a picture run along the bottom edge stays
// below the label; under a picture stretched or tiled over the whole client
// area the colour is not known here (none).
std::optional<COLORREF> LabelBackgroundOf(const std::vector<std::uint8_t>& bytes) {
  const kit::ReadResult read = kit::ReadSkin(bytes.data(), bytes.size());
  if (!read.ok()) return std::nullopt;
  if (kit::FindImage(read.skin, "client") != nullptr && kit::Metric(read.skin, "client.mode") != 2) return std::nullopt;
  const kit::Colour label = kit::PaletteColour(read.skin, "label.bg");
  const kit::Colour window = kit::PaletteColour(read.skin, "window.bg");
  return RGB(Over(label.red, window.red, label.alpha), Over(label.green, window.green, label.alpha),
             Over(label.blue, window.blue, label.alpha));
}

// Blending rounds; a channel may be one off.
bool Near(COLORREF a, COLORREF b) {
  const auto off = [](int x, int y) { return x > y ? x - y : y - x; };
  return off(GetRValue(a), GetRValue(b)) <= 1 && off(GetGValue(a), GetGValue(b)) <= 1 &&
         off(GetBValue(a), GetBValue(b)) <= 1;
}

// Wine does not count USER objects (always 0); the kit's one, its hook, is
// also caught there by making a window after the unload.
DWORD UserObjects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

class KitOnWindow : public testing::Test {
 protected:
  void SetUp() override {
    row_ = kit_test::MakeBottomRow();
    ASSERT_NE(row_.label, nullptr);
    skin4_ = SkinNumber(4);
    ASSERT_FALSE(skin4_.empty());
    Load();
  }
  void TearDown() override {
    Unload();
    DestroyWindow(row_.window);
    PumpMessages();
  }

  void Load() {
    kit_ = LoadLibraryW(kit_test::UnixPath(QZ_KIT_FILE).c_str());
    ASSERT_NE(kit_, nullptr);
    attach_ = reinterpret_cast<AttachFunction>(reinterpret_cast<void*>(GetProcAddress(kit_, "SkinH_AttachRes")));
    ASSERT_NE(attach_, nullptr);
  }
  void Unload() {
    if (kit_ != nullptr) FreeLibrary(kit_);
    kit_ = nullptr;
    PumpMessages();
  }
  int Attach(const std::vector<std::uint8_t>& bytes) {
    const int result = attach_(bytes.data(), static_cast<int>(bytes.size()), "", 0, 0, 0);
    PumpMessages();
    return result;
  }
  // A point of the label's background, left of where its text begins.
  COLORREF LabelBackground() const { return kit_test::PixelAt(row_.label, 1, 1); }

  BottomRow row_;
  std::vector<std::uint8_t> skin4_;
  HMODULE kit_ = nullptr;
  AttachFunction attach_ = nullptr;
};

TEST_F(KitOnWindow, EveryCompiledSkinIsPutOn) {
  const std::vector<std::wstring> skins = CompiledSkins();
  ASSERT_EQ(skins.size(), 58u);
  int checked_by_colour = 0;
  for (const std::wstring& file : skins) {
    const std::vector<std::uint8_t> bytes = kit_test::ReadFileBytes(file);
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    EXPECT_EQ(Attach(bytes), 1);
    if (const std::optional<COLORREF> expected = LabelBackgroundOf(bytes)) {
      EXPECT_PRED2(Near, LabelBackground(), *expected);
      ++checked_by_colour;
    }
  }
  EXPECT_GT(checked_by_colour, 20);
}

TEST_F(KitOnWindow, LabelStaysRedOverTheSkinsBackground) {
  ASSERT_EQ(Attach(skin4_), 1);
  EXPECT_PRED2(Near, LabelBackground(), *LabelBackgroundOf(skin4_));
  EXPECT_GT(kit_test::CountRedPixels(row_.label), 40);
}

TEST_F(KitOnWindow, SkinTheKitCannotReadIsRefusedAndThePreviousStaysOn) {
  ASSERT_EQ(Attach(skin4_), 1);
  const std::vector<std::uint8_t> cut(skin4_.begin(), skin4_.begin() + static_cast<long>(skin4_.size() / 2));
  std::vector<std::uint8_t> flipped = skin4_;  // its checksum no longer matches
  flipped[flipped.size() - 10] ^= 0x5A;
  const std::vector<std::uint8_t> not_a_skin(64, 0x20);
  for (const std::vector<std::uint8_t>* bad : {&cut, const_cast<const std::vector<std::uint8_t>*>(&flipped), &not_a_skin}) EXPECT_EQ(Attach(*bad), 0);
  EXPECT_EQ(attach_(nullptr, 100, "", 0, 0, 0), 0);
  EXPECT_EQ(attach_(skin4_.data(), 0, "", 0, 0, 0), 0);
  EXPECT_EQ(attach_(skin4_.data(), -1, "", 0, 0, 0), 0);
  PumpMessages();
  EXPECT_PRED2(Near, LabelBackground(), *LabelBackgroundOf(skin4_));
}

TEST_F(KitOnWindow, ALaterSkinReplacesTheOneBefore) {
  std::vector<std::uint8_t> other;
  for (int number = 1; number <= 58 && other.empty(); ++number) {
    std::vector<std::uint8_t> bytes = SkinNumber(number);
    const std::optional<COLORREF> background = LabelBackgroundOf(bytes);
    if (background && !Near(*background, *LabelBackgroundOf(skin4_))) other = std::move(bytes);
  }
  ASSERT_FALSE(other.empty());
  ASSERT_EQ(Attach(skin4_), 1);
  ASSERT_EQ(Attach(other), 1);
  EXPECT_PRED2(Near, LabelBackground(), *LabelBackgroundOf(other));
}

TEST_F(KitOnWindow, WindowsMadeAfterTheSkinAreDressedToo) {
  ASSERT_EQ(Attach(skin4_), 1);
  HWND later = CreateWindowExW(0, L"STATIC", L"later", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 80, 100, 20, row_.window,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(later, nullptr);
  UpdateWindow(later);
  PumpMessages();
  EXPECT_PRED2(Near, kit_test::PixelAt(later, 99, 19), *LabelBackgroundOf(skin4_));
}

// A click on the X display, as a player's mouse makes it (xdotool, a Linux
// program Wine starts like any other): the dressed check box still checks
// itself, takes the focus and says so.
// Wine starts a Linux program but cannot wait for it: the click is known to
// have arrived when the check box changes.
bool ClickOnDisplay(int x, int y) {
  std::wstring command =
      L"Z:\\usr\\bin\\xdotool mousemove " + std::to_wstring(x) + L" " + std::to_wstring(y) + L" click 1";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

LRESULT CheckStateAfterClick(HWND check_box, LRESULT before) {
  for (int wait = 0; wait < 100; ++wait) {  // up to ten seconds for the click to arrive
    PumpMessages();
    const LRESULT now = SendMessageW(check_box, BM_GETCHECK, 0, 0);
    if (now != before) return now;
  }
  return before;
}

TEST_F(KitOnWindow, DressedCheckBoxStillTogglesOnAClick) {
  ASSERT_EQ(Attach(skin4_), 1);
  RECT box{};
  GetWindowRect(row_.check_box, &box);
  for (LRESULT expected : {BST_CHECKED, BST_UNCHECKED}) {
    const LRESULT before = SendMessageW(row_.check_box, BM_GETCHECK, 0, 0);
    ASSERT_TRUE(ClickOnDisplay(box.left + 6, (box.top + box.bottom) / 2));
    EXPECT_EQ(CheckStateAfterClick(row_.check_box, before), expected);
  }
  EXPECT_EQ(GetFocus(), row_.check_box);
}

TEST_F(KitOnWindow, UnloadingLeavesNoObjectAndThePlainLookBack) {
  SendMessageW(row_.check_box, BM_SETCHECK, BST_CHECKED, 0);
  ASSERT_EQ(Attach(skin4_), 1);
  Unload();
  const DWORD gdi_before = kit_test::GdiObjectCount(), user_before = UserObjects();
  ASSERT_GT(gdi_before, 0u);
  Load();
  ASSERT_EQ(Attach(skin4_), 1);
  SendMessageW(row_.check_box, BM_SETCHECK, BST_UNCHECKED, 0);
  PumpMessages();
  SendMessageW(row_.check_box, BM_SETCHECK, BST_CHECKED, 0);
  PumpMessages();
  ASSERT_GT(kit_test::GdiObjectCount(), gdi_before + 5);  // the skin's pictures and fonts
  Unload();
  EXPECT_EQ(kit_test::GdiObjectCount(), gdi_before);
  EXPECT_EQ(UserObjects(), user_before);
  // A hook or subclass left behind would call into the unloaded library here.
  HWND later = CreateWindowExW(0, L"BUTTON", L"later", WS_CHILD | WS_VISIBLE, 300, 80, 60, 20, row_.window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(later, nullptr);
  RedrawWindow(row_.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpMessages();
  EXPECT_EQ(LabelBackground(), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(SendMessageW(row_.check_box, BM_GETCHECK, 0, 0), BST_CHECKED);
}

}  // namespace
