#include "window_report.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include "control_kind.h"
#include "icon_facts.h"
#include "msaa_facts.h"

namespace reader {
namespace {

// The longest wait for one BM_GETCHECK answer; SMTO_ABORTIFHUNG gives up sooner on a program the
// system already counts as hung.
constexpr UINT kAnswerWithinMs = 2000;

std::wstring TextOf(HWND window) {
  // The text may grow between the two calls, so there is slack of 512 characters, terminator
  // included. The length used is the one GetWindowTextW returns. For another process's window,
  // Windows reads the stored caption without sending WM_GETTEXT, so a hung program does not block
  // this.
  std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(window)) + 512);
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return std::wstring(text.data(), static_cast<size_t>(length > 0 ? length : 0));
}

// A RECT holds edges and the report holds sizes: 10, 20, 110, 50 becomes [10, 20, 100, 30].
void WriteRect(JsonWriter& out, const RECT& r) { out.Rect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A null handle, such as the owner of an unowned window, comes out as 0 and not as null.
void WriteHandle(JsonWriter& out, HWND window) { out.Number(static_cast<long long>(reinterpret_cast<INT_PTR>(window))); }

void WriteMsaa(JsonWriter& out, HWND window, long object) {
  const MsaaFacts facts = ReadMsaa(window, object);
  out.Key("msaa");
  if (!facts.available) {
    out.Null();
    return;
  }
  out.BeginObject();
  out.Key("name");
  out.Text(facts.name);
  out.Key("role");
  out.Number(facts.role);
  out.Key("role_text");
  out.Text(facts.role_text);
  out.Key("state");
  out.Number(facts.state);
  out.Key("location");
  WriteRect(out, facts.location);
  out.EndObject();
}

// BM_GETCHECK is answered by the control's own procedure; a hung program
// gives null rather than a hung reader.
void WriteCheckState(JsonWriter& out, HWND control) {
  DWORD_PTR state = 0;
  // The return value says only whether an answer came; the answer itself is in state. An unchecked
  // box is thus 0, distinct from null.
  if (SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kAnswerWithinMs, &state))
    out.Number(static_cast<long long>(state));
  else
    out.Null();
}

// The vertical DPI, since font heights are scaled by it. Without a screen DC it falls back to 96,
// the 100 percent scale.
int SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi;
}

// The DPI the program laid its window out at, which it keeps on the window;
// 0 when it keeps none.
int LayoutDpiOf(HWND window) {
  // GA_ROOT climbs to the top-level window, so a control and the window it sits in give the same
  // value. The number is held in the property's handle itself, not behind a pointer.
  return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(GetAncestor(window, GA_ROOT), L"QingzhuanLayoutDpi")));
}

// How wide the caption is in the system's default GUI font (at the system's
// DPI, as the stock font is) scaled to the window's layout DPI, measured
// here: the same system, the same fonts, nothing asked of the program (whose
// font handle means nothing in this process).
int CaptionWidth(const std::wstring& text, int layout_dpi) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return -1;
  LOGFONTW described{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof described, &described);
  // A height of -12 on a 96 DPI system becomes -18 for a layout DPI of 144. With a layout DPI of 0
  // the stock height stays.
  if (layout_dpi > 0) described.lfHeight = MulDiv(described.lfHeight, layout_dpi, SystemDpi());
  HFONT font = CreateFontIndirectW(&described);
  // If the scaled font cannot be made, the unscaled stock font is measured instead.
  const HGDIOBJ previous = SelectObject(screen, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  const BOOL measured = GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
  // The font has to leave the DC before it is deleted, and the DC must get its old font back
  // before its release.
  SelectObject(screen, previous);
  if (font != nullptr) DeleteObject(font);
  ReleaseDC(nullptr, screen);
  // Failure is -1 because 0 is the proper width of an empty caption.
  return measured ? size.cx : -1;
}

RECT PlaceInParent(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  // Both corners go in one call: given two points, the system treats them as a rectangle and keeps
  // left and right in order when the parent is mirrored for right-to-left text.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void WriteControl(JsonWriter& out, HWND control) {
  const std::wstring class_name = ClassOf(control);
  // Read once, so that the kind, the raw bits and the tabstop flag below all describe the same
  // moment.
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  const std::wstring kind = KindOf(class_name, style);
  out.BeginObject();
  out.Key("hwnd");
  WriteHandle(out, control);
  out.Key("id");
  out.Number(GetDlgCtrlID(control));
  out.Key("class");
  out.Text(class_name);
  out.Key("kind");
  out.Text(kind);
  out.Key("text");
  out.Text(TextOf(control));
  out.Key("caption_width");
  out.Number(CaptionWidth(TextOf(control), LayoutDpiOf(control)));
  out.Key("check_mark_width");
  out.Number(GetSystemMetrics(SM_CXMENUCHECK));
  out.Key("rect");
  WriteRect(out, PlaceInParent(control));
  out.Key("style_bits");
  out.Number(static_cast<unsigned long>(style));
  out.Key("visible");
  out.Bool(IsWindowVisible(control));
  out.Key("enabled");
  out.Bool(IsWindowEnabled(control));
  out.Key("tabstop");
  out.Bool((style & WS_TABSTOP) != 0);
  out.Key("checked");
  // The key is written either way. Other kinds get null without being asked, so a push button is
  // not reported as unchecked.
  if (HasCheckState(kind))
    WriteCheckState(out, control);
  else
    out.Null();
  WriteMsaa(out, control, OBJID_CLIENT);
  out.EndObject();
}

std::vector<HWND> ChildrenTopFirst(HWND window) {
  std::vector<HWND> children;
  // Follows the Z order down from the topmost child. Only direct children are listed; windows
  // nested inside them are not visited.
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

void WriteChildren(JsonWriter& out, HWND window) {
  out.Key("children");
  out.BeginArray();
  for (HWND child : ChildrenTopFirst(window)) WriteControl(out, child);
  out.EndArray();
}

// A message box: its texts and its buttons as a player reads them.
void WriteDialog(JsonWriter& out, HWND window) {
  // Collected first, because the writer only appends and the two arrays cannot be filled side by
  // side in one pass.
  std::vector<std::wstring> texts, buttons;
  for (HWND child : ChildrenTopFirst(window)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring kind = KindOf(ClassOf(child), GetWindowLongW(child, GWL_STYLE));
    const std::wstring text = TextOf(child);
    // An empty label is dropped, while a button without text is kept so that the count of buttons
    // stays right.
    if (kind == L"label" && !text.empty()) texts.push_back(text);
    // The substring matches both "push button" and "default push button".
    if (kind.find(L"push button") != std::wstring::npos) buttons.push_back(text);
  }
  out.Key("dialog");
  out.BeginObject();
  out.Key("caption");
  out.Text(TextOf(window));
  out.Key("texts");
  out.BeginArray();
  for (const auto& text : texts) out.Text(text);
  out.EndArray();
  out.Key("buttons");
  out.BeginArray();
  for (const auto& text : buttons) out.Text(text);
  out.EndArray();
  out.EndObject();
}

void WriteStyle(JsonWriter& out, HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exstyle = GetWindowLongW(window, GWL_EXSTYLE);
  out.Key("style_bits");
  // Unsigned, so a set top bit does not turn the number negative: WS_POPUP alone is 2147483648.
  out.Number(static_cast<unsigned long>(style));
  out.Key("exstyle_bits");
  out.Number(static_cast<unsigned long>(exstyle));
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so it is compared whole; a window with just
  // a border would pass a nonzero test. The other flags are single bits.
  const struct {
    const char* name;
    bool on;
  } flags[] = {{"caption", (style & WS_CAPTION) == WS_CAPTION},
               {"sysmenu", (style & WS_SYSMENU) != 0},
               {"thickframe", (style & WS_THICKFRAME) != 0},
               {"minimizebox", (style & WS_MINIMIZEBOX) != 0},
               {"maximizebox", (style & WS_MAXIMIZEBOX) != 0},
               {"popup", (style & WS_POPUP) != 0},
               {"topmost", (exstyle & WS_EX_TOPMOST) != 0},
               {"toolwindow", (exstyle & WS_EX_TOOLWINDOW) != 0},
               {"appwindow", (exstyle & WS_EX_APPWINDOW) != 0}};
  for (const auto& flag : flags) {
    out.Key(flag.name);
    out.Bool(flag.on);
  }
}

// The title bar as the system lays it out, and the size of its buttons: what
// a player aims at. Asked of the system, not of the window, so the program
// is not disturbed.
void WriteTitleBar(JsonWriter& out, HWND window) {
  TITLEBARINFO bar{};
  // The call fails unless the size is filled in first; the same holds for the GUITHREADINFO and
  // MONITORINFO below.
  bar.cbSize = sizeof bar;
  out.Key("titlebar");
  if (GetTitleBarInfo(window, &bar))
    WriteRect(out, bar.rcTitleBar);
  else
    out.Null();
  out.Key("caption_button_size");
  out.BeginArray();
  out.Number(GetSystemMetrics(SM_CXSIZE));
  out.Number(GetSystemMetrics(SM_CYSIZE));
  out.EndArray();
}

void WriteFocus(JsonWriter& out, HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // Asks about the thread that owns the window, so active means active within that thread, even
  // while another program is in the foreground.
  const bool known = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  out.Key("active");
  out.Bool(known && info.hwndActive == window);
  out.Key("focus");
  if (known && info.hwndFocus != nullptr)
    WriteHandle(out, info.hwndFocus);
  else
    out.Null();
}

// The monitor the window is on, its work area (what no taskbar covers) and
// the DPI the system gives programs that declare themselves aware of it.
void WriteScreen(JsonWriter& out, HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  out.Key("work_area");
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
    WriteRect(out, monitor.rcWork);
  else
    out.Null();
  out.Key("system_dpi");
  out.Number(SystemDpi());
  out.Key("layout_dpi");
  out.Number(LayoutDpiOf(window));
  // The stock GUI font's height (a LOGFONT's, at the system's DPI), which
  // differs between language editions of the system.
  LOGFONTW gui_font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui_font, &gui_font);
  out.Key("gui_font_height");
  out.Number(gui_font.lfHeight);
  // What the system gives a dialog's frame at its DPI: the fixed frame's
  // width and height, and the caption's height.
  out.Key("dialog_frame");
  out.BeginArray();
  for (const int metric : {SM_CXFIXEDFRAME, SM_CYFIXEDFRAME, SM_CYCAPTION}) out.Number(GetSystemMetrics(metric));
  out.EndArray();
}

void WriteGeometry(JsonWriter& out, HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  RECT client{};
  GetClientRect(window, &client);
  // The client rectangle starts at 0, 0 in its own coordinates and is moved to the screen's, to
  // match the outer one. A 300 by 200 client area with its corner at 108, 131 is written as [108,
  // 131, 300, 200].
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  out.Key("rect");
  WriteRect(out, outer);
  out.Key("client");
  WriteRect(out, client);
}

}  // namespace

void WriteWindow(JsonWriter& out, HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  const std::wstring class_name = ClassOf(window);
  out.BeginObject();
  out.Key("hwnd");
  WriteHandle(out, window);
  out.Key("pid");
  out.Number(pid);
  out.Key("class");
  out.Text(class_name);
  out.Key("title");
  out.Text(TextOf(window));
  out.Key("visible");
  out.Bool(IsWindowVisible(window));
  out.Key("owner");
  WriteHandle(out, GetWindow(window, GW_OWNER));
  WriteGeometry(out, window);
  WriteStyle(out, window);
  WriteTitleBar(out, window);
  WriteFocus(out, window);
  WriteIcons(out, window);
  WriteScreen(out, window);
  WriteMsaa(out, window, OBJID_WINDOW);
  WriteChildren(out, window);
  // This is the system's dialog class, so other dialogs of that class get the summary too. Their
  // controls are still listed in full under children.
  if (class_name == L"#32770") WriteDialog(out, window);
  out.EndObject();
}

}  // namespace reader
