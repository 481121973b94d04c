/*
 * Builds the description of the main window as plain data for the runtime to turn into a real
 * window. Captions are spelled as code page 936 byte escapes, so they do not depend on the
 * encoding of this source. The browser control takes its address from the portal host set at build
 * time, and the creation handler is passed along as a function pointer.
 */
#include "app/main_window.h"

#include "app/build_settings.h"
#include "app/startup.h"
#include "core/byte_array.h"
#include "resources/resources.h"

// Built by a constructor at start-up, so no other file's static initialiser may rely on it or on
// GamePageAddress.
const Text GamePortalHost = QZ_GAME_PORTAL_HOST_VALUE;

Text GamePageAddress() { return "http://" + GamePortalHost + "/flash/100897.htm"; }

namespace {
// The texts are code page 936 bytes; the UTF-8 reading stands beside each.
const char kTitle[] = "\xC7\xE0\xD7\xA9\xD2\xB9\xBA\xBD\xD0\xDE\xB8\xC4\xC6\xF7";  // 青砖夜航修改器
const char kPromise[] =                                                            // 辅助承诺：永久免费，无毒,无后门程序
    "\xB8\xA8\xD6\xFA\xB3\xD0\xC5\xB5\xA3\xBA\xD3\xC0\xBE\xC3\xC3\xE2\xB7\xD1\xA3\xAC\xCE\xDE\xB6\xBE"
    ",\xCE\xDE\xBA\xF3\xC3\xC5\xB3\xCC\xD0\xF2";
const char kOptimiseCache[] = "\xD3\xC5\xBB\xAF\xBB\xBA\xB4\xE6";     // 优化缓存
const char kCrushBoss[] = "\xCD\xEA\xB1\xAC" " BOSS";                 // 完爆 BOSS
const char kEditGear[] = "\xD0\xDE\xB8\xC4\xD7\xB0\xB1\xB8";          // 修改装备
// The literal is split because a hex escape swallows every hex digit after it: \xAE9999 would be
// read as one escape too large for a char.
const char kEditMoney[] = "\xD0\xDE\xB8\xC4\xBD\xF0\xC7\xAE" "9999";  // 修改金钱9999
const char kThreads[] = "\xCF\xDF\xB3\xCC\xD3\xC5\xBB\xAF";           // 线程优化
const char kClearWhite[] = "\xC7\xE5\xC0\xED\xB0\xD7\xC6\xC1";        // 清理白屏
const char kRefresh[] = "\xCB\xA2\xD0\xC2\xCD\xF8\xD2\xB3";           // 刷新网页
}  // namespace

rt::WindowDescription MainWindow() {
  using rt::ControlKind;
  // Designated initialisers must keep the order in which WindowDescription declares its members.
  // The bottom row starts at 640, 8 below the browser's 632, and the three buttons touch: 8 + 72 =
  // 80, 80 + 72 = 152.
  return {
      .title = kTitle,
      .outer_width = 1046,
      .outer_height = 700,
      .icon_image = ByteArrayPayload(ProgramIcon),
      .controls =
          {
              {ControlKind::Label, "标签1", 736, 640, 264, 24, kPromise, false},
              {ControlKind::CheckBox, "选择框4", 528, 640, 96, 24, kOptimiseCache, true},
              {ControlKind::CheckBox, "选择框3", 424, 640, 80, 24, kCrushBoss, true},
              {ControlKind::CheckBox, "选择框2", 336, 640, 80, 24, kEditGear, true},
              {ControlKind::CheckBox, "选择框1", 240, 640, 96, 24, kEditMoney, true},
              {ControlKind::Button, "按钮3", 152, 640, 72, 24, kThreads, true},
              {ControlKind::Button, "按钮2", 80, 640, 72, 24, kClearWhite, true},
              {ControlKind::Button, "按钮1", 8, 640, 72, 24, kRefresh, true},
              {ControlKind::WebBrowser, "超文本浏览框1", 0, 0, 1064, 632, GamePageAddress(), true},
          },
      .on_created = &OnMainWindowCreated,
  };
}
