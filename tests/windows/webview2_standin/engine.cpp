#include "engine.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "controller_scale.h"
#include "core/json_string.h"
#include "page_table.h"
#include "record.h"
#include "shared_text.h"
#include "resources.h"

namespace standin {
namespace {

// The stand-in's web area: a colour no control of the program has, easy to
// find on a screenshot.
constexpr COLORREF kWebAreaColour = RGB(255, 0, 255);
constexpr const wchar_t* kWebAreaClass = L"QzWebView2StandIn";
constexpr const wchar_t* kTaskClass = L"QzWebView2StandInTasks";
constexpr UINT_PTR kTriggerTimer = 1;
// Ten looks a second at the trigger file.
constexpr UINT kTriggerPeriodMs = 100;

HRESULT STDMETHODCALLTYPE NotImplemented() { return E_NOTIMPL; }

// Every slot first answers E_NOTIMPL; the methods the stand-in knows are
// then put in by name. (Under the x64 convention a function ignoring its
// arguments may stand in for any method.)
template <class Vtbl>
void FillNotImplemented(Vtbl& table) {
  // A C interface table holds nothing but function pointers, so its size divided by a pointer's
  // size is the number of slots. This must come before the named methods are put in, because it
  // overwrites every slot.
  auto** slots = reinterpret_cast<void**>(&table);
  for (std::size_t i = 0; i < sizeof(Vtbl) / sizeof(void*); ++i) slots[i] = reinterpret_cast<void*>(&NotImplemented);
}

std::wstring TextOf(HRESULT (*get)(void*, LPWSTR*), void* object) {
  LPWSTR text = nullptr;
  if (FAILED(get(object, &text)) || text == nullptr) return L"<none>";
  std::wstring copy(text);
  CoTaskMemFree(text);
  return copy;
}

// --- work done later, from the thread's messages, as the engine does --------

std::map<UINT_PTR, std::function<void()>>& Tasks() {
  // Pending tasks by timer ID. No lock guards the map, so RunLater must be called on the thread
  // that dispatches the task window's messages.
  static std::map<UINT_PTR, std::function<void()>> tasks;
  return tasks;
}

LRESULT CALLBACK TaskProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER) {
    // A timer repeats until it is killed. Killing it first keeps the task from coming round again,
    // even if the task itself dispatches messages.
    KillTimer(window, wparam);
    auto found = Tasks().find(wparam);
    // KillTimer does not withdraw a WM_TIMER already on its way, so an ID without a task is passed
    // over.
    if (found != Tasks().end()) {
      // The task is moved out and erased before it runs, because it may call RunLater and change
      // the map.
      const std::function<void()> task = std::move(found->second);
      Tasks().erase(found);
      task();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND TaskWindow() {
  // A message-only window, made at first use: it is never shown and serves only to receive timers.
  // It belongs to the thread that makes it, and tasks run on that thread.
  static HWND window = [] {
    WNDCLASSW task_class{};
    task_class.lpfnWndProc = &TaskProcedure;
    task_class.hInstance = GetModuleHandleW(nullptr);
    task_class.lpszClassName = kTaskClass;
    RegisterClassW(&task_class);
    return CreateWindowW(kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}

}  // namespace

void RunLater(std::function<void()> task, UINT delay_ms) {
  static UINT_PTR next = 100;
  const UINT_PTR id = ++next;
  Tasks()[id] = std::move(task);
  SetTimer(TaskWindow(), id, delay_ms == 0 ? USER_TIMER_MINIMUM : delay_ms, nullptr);
}

namespace {

// The engine's cold start: only the process's first controller takes its
// time; one made again after it comes at once.
UINT ControllerDelay() {
  static bool started = false;
  const bool cold = !started;
  started = true;
  const std::wstring delay = Environment(L"QZ_WEBVIEW2_STANDIN_DELAY_MS");
  return delay.empty() || !cold ? 0 : static_cast<UINT>(std::wcstoul(delay.c_str(), nullptr, 10));
}

// Asks about the top-level window, not the area itself. After Close the area is null, which gives
// false.
bool RootVisible(HWND window) { return IsWindowVisible(GetAncestor(window, GA_ROOT)) != FALSE; }

// --- the objects ---------------------------------------------------------------

template <class Self>
Self* SelfOf(void* face) {
  // Valid only while `face` is the first member of every object type below, so that the interface
  // pointer and the object share one address.
  return reinterpret_cast<Self*>(face);
}

struct Settings {
  ICoreWebView2Settings face;
  LONG references = 1;
};

// `handled` starts as FALSE and is changed only through put_Handled; FireNewWindow reads it back
// once the handlers have returned.
struct NewWindowArgs {
  ICoreWebView2NewWindowRequestedEventArgs face;
  LONG references = 1;
  std::wstring uri;
  BOOL handled = FALSE;
  BOOL user_initiated = TRUE;
};

struct NavigationArgs {
  ICoreWebView2NavigationCompletedEventArgs face;
  LONG references = 1;
  BOOL success = TRUE;
};

struct FailedArgs {
  ICoreWebView2ProcessFailedEventArgs face;
  LONG references = 1;
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
};

struct MessageArgs {
  ICoreWebView2WebMessageReceivedEventArgs face;
  LONG references = 1;
  std::wstring source, text;
};

struct MoveFocusArgs {
  ICoreWebView2MoveFocusRequestedEventArgs face;
  LONG references = 1;
  COREWEBVIEW2_MOVE_FOCUS_REASON reason;
  BOOL handled = FALSE;
};

struct View {
  ICoreWebView2_3 face;
  LONG references = 1;
  std::vector<ICoreWebView2NewWindowRequestedEventHandler*> new_window_handlers;
  std::vector<ICoreWebView2ProcessFailedEventHandler*> failure_handlers;
  std::vector<ICoreWebView2NavigationCompletedEventHandler*> navigation_handlers;
  // The controller's, kept here where the test's requests are read.
  std::vector<ICoreWebView2MoveFocusRequestedEventHandler*> move_focus_handlers;
  HWND area = nullptr;
  ICoreWebView2Controller* controller = nullptr;  // not owned: it owns the view
  // The page's messages' handlers, with the tokens they were added under.
  std::vector<std::pair<ICoreWebView2WebMessageReceivedEventHandler*, INT64>> message_handlers;
  std::wstring address;  // the last navigation's
};

// Owns one reference to the view and owns the child window. The view can outlive it if the program
// holds a reference of its own.
struct Controller {
  ICoreWebView2Controller face;
  LONG references = 1;
  View* view = nullptr;
  HWND area = nullptr;
};

struct EnvironmentObject {
  ICoreWebView2Environment face;
  LONG references = 1;
};

// AddRef and Release for any of them; QueryInterface per type.
template <class Self>
ULONG STDMETHODCALLTYPE AddRefOf(void* face) {
  return static_cast<ULONG>(InterlockedIncrement(&SelfOf<Self>(face)->references));
}

template <class Self>
ULONG STDMETHODCALLTYPE ReleaseOf(void* face) {
  // The last reference deletes the object but releases nothing that it points to. That is why View
  // and Controller, which hold references to other objects, bring a Release of their own.
  const LONG left = InterlockedDecrement(&SelfOf<Self>(face)->references);
  if (left == 0) std::unique_ptr<Self>(SelfOf<Self>(face)).reset();
  return static_cast<ULONG>(left);
}

template <class Self>
HRESULT AnswerQuery(void* face, REFIID iid, void** object, std::initializer_list<const IID*> known) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // IUnknown is answered for every type, so callers list only the interfaces beyond it. A refusal
  // leaves `object` null.
  bool found = IsEqualIID(iid, IID_IUnknown);
  for (const IID* candidate : known) found = found || IsEqualIID(iid, *candidate);
  if (!found) return E_NOINTERFACE;
  // This reference belongs to the caller, who has to release it.
  AddRefOf<Self>(face);
  *object = face;
  return S_OK;
}

template <class Table, class Self>
void SetUnknown(Table& table) {
  // The shared functions take void* where each table expects its own interface type, hence the
  // casts.
  table.AddRef = reinterpret_cast<decltype(table.AddRef)>(&AddRefOf<Self>);
  table.Release = reinterpret_cast<decltype(table.Release)>(&ReleaseOf<Self>);
}

// --- settings --------------------------------------------------------------------

void RecordSetting(const wchar_t* name, BOOL value) { Record("setting").Field("name", name).Flag("value", value).Write(); }

ICoreWebView2SettingsVtbl* SettingsTable() {
  // One table for all settings objects. Only setters are put in: a value goes into the record and
  // is not kept, and the getters go on answering E_NOTIMPL.
  static ICoreWebView2SettingsVtbl table = [] {
    ICoreWebView2SettingsVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2SettingsVtbl, Settings>(t);
    t.QueryInterface = [](ICoreWebView2Settings* self, REFIID iid, void** object) {
      return AnswerQuery<Settings>(self, iid, object, {&IID_ICoreWebView2Settings});
    };
    t.put_IsScriptEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"IsScriptEnabled", value);
      return S_OK;
    };
    t.put_AreDefaultScriptDialogsEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"AreDefaultScriptDialogsEnabled", value);
      return S_OK;
    };
    t.put_IsWebMessageEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"IsWebMessageEnabled", value);
      return S_OK;
    };
    t.put_IsStatusBarEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"IsStatusBarEnabled", value);
      return S_OK;
    };
    t.put_AreDevToolsEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"AreDevToolsEnabled", value);
      return S_OK;
    };
    t.put_AreDefaultContextMenusEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"AreDefaultContextMenusEnabled", value);
      return S_OK;
    };
    t.put_IsZoomControlEnabled = [](ICoreWebView2Settings*, BOOL value) {
      RecordSetting(L"IsZoomControlEnabled", value);
      return S_OK;
    };
    return t;
  }();
  return &table;
}

// --- event arguments -------------------------------------------------------------

ICoreWebView2NewWindowRequestedEventArgsVtbl* NewWindowArgsTable() {
  static ICoreWebView2NewWindowRequestedEventArgsVtbl table = [] {
    ICoreWebView2NewWindowRequestedEventArgsVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2NewWindowRequestedEventArgsVtbl, NewWindowArgs>(t);
    t.QueryInterface = [](ICoreWebView2NewWindowRequestedEventArgs* self, REFIID iid, void** object) {
      return AnswerQuery<NewWindowArgs>(self, iid, object, {&IID_ICoreWebView2NewWindowRequestedEventArgs});
    };
    // Hands out a copy that the caller frees with CoTaskMemFree, as COM expects. The size counts
    // the terminator: an address of 10 characters takes 22 bytes.
    t.get_Uri = [](ICoreWebView2NewWindowRequestedEventArgs* self, LPWSTR* uri) {
      const std::wstring& text = SelfOf<NewWindowArgs>(self)->uri;
      const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
      *uri = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
      if (*uri == nullptr) return E_OUTOFMEMORY;
      std::memcpy(*uri, text.c_str(), bytes);
      return S_OK;
    };
    // The answer stays in the arguments object, where FireNewWindow looks for it.
    t.put_Handled = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled) {
      SelfOf<NewWindowArgs>(self)->handled = handled;
      return S_OK;
    };
    t.get_Handled = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* handled) {
      *handled = SelfOf<NewWindowArgs>(self)->handled;
      return S_OK;
    };
    t.get_IsUserInitiated = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* user) {
      *user = SelfOf<NewWindowArgs>(self)->user_initiated;
      return S_OK;
    };
    return t;
  }();
  return &table;
}

ICoreWebView2NavigationCompletedEventArgsVtbl* NavigationArgsTable() {
  static ICoreWebView2NavigationCompletedEventArgsVtbl table = [] {
    ICoreWebView2NavigationCompletedEventArgsVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2NavigationCompletedEventArgsVtbl, NavigationArgs>(t);
    t.QueryInterface = [](ICoreWebView2NavigationCompletedEventArgs* self, REFIID iid, void** object) {
      return AnswerQuery<NavigationArgs>(self, iid, object, {&IID_ICoreWebView2NavigationCompletedEventArgs});
    };
    t.get_IsSuccess = [](ICoreWebView2NavigationCompletedEventArgs* self, BOOL* success) {
      *success = SelfOf<NavigationArgs>(self)->success;
      return S_OK;
    };
    return t;
  }();
  return &table;
}

ICoreWebView2ProcessFailedEventArgsVtbl* FailedArgsTable() {
  static ICoreWebView2ProcessFailedEventArgsVtbl table = [] {
    ICoreWebView2ProcessFailedEventArgsVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2ProcessFailedEventArgsVtbl, FailedArgs>(t);
    t.QueryInterface = [](ICoreWebView2ProcessFailedEventArgs* self, REFIID iid, void** object) {
      return AnswerQuery<FailedArgs>(self, iid, object, {&IID_ICoreWebView2ProcessFailedEventArgs});
    };
    t.get_ProcessFailedKind = [](ICoreWebView2ProcessFailedEventArgs* self, COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
      *kind = SelfOf<FailedArgs>(self)->kind;
      return S_OK;
    };
    return t;
  }();
  return &table;
}

ICoreWebView2MoveFocusRequestedEventArgsVtbl* MoveFocusArgsTable() {
  static ICoreWebView2MoveFocusRequestedEventArgsVtbl table = [] {
    ICoreWebView2MoveFocusRequestedEventArgsVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2MoveFocusRequestedEventArgsVtbl, MoveFocusArgs>(t);
    t.QueryInterface = [](ICoreWebView2MoveFocusRequestedEventArgs* self, REFIID iid, void** object) {
      return AnswerQuery<MoveFocusArgs>(self, iid, object, {&IID_ICoreWebView2MoveFocusRequestedEventArgs});
    };
    t.get_Reason = [](ICoreWebView2MoveFocusRequestedEventArgs* self, COREWEBVIEW2_MOVE_FOCUS_REASON* reason) {
      *reason = SelfOf<MoveFocusArgs>(self)->reason;
      return S_OK;
    };
    t.put_Handled = [](ICoreWebView2MoveFocusRequestedEventArgs* self, BOOL handled) {
      SelfOf<MoveFocusArgs>(self)->handled = handled;
      return S_OK;
    };
    t.get_Handled = [](ICoreWebView2MoveFocusRequestedEventArgs* self, BOOL* handled) {
      *handled = SelfOf<MoveFocusArgs>(self)->handled;
      return S_OK;
    };
    return t;
  }();
  return &table;
}

// A page's postMessage of a string.
ICoreWebView2WebMessageReceivedEventArgsVtbl* MessageArgsTable() {
  static ICoreWebView2WebMessageReceivedEventArgsVtbl table = [] {
    ICoreWebView2WebMessageReceivedEventArgsVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2WebMessageReceivedEventArgsVtbl, MessageArgs>(t);
    t.QueryInterface = [](ICoreWebView2WebMessageReceivedEventArgs* self, REFIID iid, void** object) {
      return AnswerQuery<MessageArgs>(self, iid, object, {&IID_ICoreWebView2WebMessageReceivedEventArgs});
    };
    t.get_Source = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* source) {
      return CopyText(SelfOf<MessageArgs>(self)->source, source);
    };
    t.get_WebMessageAsJson = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* json) {
      return CopyText(Wide(JsonStringLiteral(Utf8(SelfOf<MessageArgs>(self)->text))), json);
    };
    t.TryGetWebMessageAsString = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* text) {
      return CopyText(SelfOf<MessageArgs>(self)->text, text);
    };
    return t;
  }();
  return &table;
}

// --- the view ----------------------------------------------------------------------

void FireNewWindow(View* view, const std::wstring& uri, BOOL user_initiated) {
  // Made with one reference, given back at the end; a handler that wants to keep the arguments
  // must add its own.
  auto* args = new NewWindowArgs{{NewWindowArgsTable()}, 1, uri, FALSE, user_initiated};
  for (auto* handler : view->new_window_handlers)
    handler->lpVtbl->Invoke(handler, reinterpret_cast<ICoreWebView2*>(&view->face), &args->face);
  // Written after the handlers have run, because `handled` is their answer. The other two events
  // are recorded before their handlers are called.
  Record("new_window").Field("uri", uri).Flag("user_initiated", user_initiated).Flag("handled", args->handled).Write();
  args->face.lpVtbl->Release(&args->face);
}

void FireNavigationCompleted(View* view, BOOL success) {
  // Recorded first, so that whatever the handlers cause is recorded after the event itself.
  Record("navigation_completed").Flag("success", success).Write();
  auto* args = new NavigationArgs{{NavigationArgsTable()}, 1, success};
  // The loop runs over a copy, because a handler that registers another one would otherwise grow
  // the list under the iterator.
  const auto handlers = view->navigation_handlers;
  for (auto* handler : handlers) handler->lpVtbl->Invoke(handler, reinterpret_cast<ICoreWebView2*>(&view->face), &args->face);
  args->face.lpVtbl->Release(&args->face);
}

// The number from the trigger file is cast to the enumeration without a range check, so a test can
// also send a kind the enumeration doesn't name.
void FireProcessFailed(View* view, int kind) {
  Record("process_failed").Field("kind", static_cast<long long>(kind)).Write();
  auto* args = new FailedArgs{{FailedArgsTable()}, 1, static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind)};
  // The handlers may let go of the view: it stays until they have returned.
  view->face.lpVtbl->AddRef(&view->face);
  // A handler may call Close, which clears the view's own list, so the loop does not run over that
  // list.
  const auto handlers = view->failure_handlers;
  for (auto* handler : handlers) handler->lpVtbl->Invoke(handler, reinterpret_cast<ICoreWebView2*>(&view->face), &args->face);
  args->face.lpVtbl->Release(&args->face);
  view->face.lpVtbl->Release(&view->face);
}

// The page's focus order has ended: Tab past its last element (reason NEXT)
// or Shift+Tab before its first (PREVIOUS). Unhandled, the engine would keep
// the focus in the page.
void FireMoveFocusRequested(View* view, int reason) {
  auto* args = new MoveFocusArgs{{MoveFocusArgsTable()}, 1, static_cast<COREWEBVIEW2_MOVE_FOCUS_REASON>(reason)};
  const auto handlers = view->move_focus_handlers;
  for (auto* handler : handlers) handler->lpVtbl->Invoke(handler, view->controller, &args->face);
  Record("move_focus_requested")
      .Field("reason", static_cast<long long>(reason))
      .Flag("handled", args->handled)
      .Write();
  args->face.lpVtbl->Release(&args->face);
}

void FireWebMessage(View* view, const std::wstring& text) {
  Record("web_message").Field("text", text).Write();
  auto* args = new MessageArgs{{MessageArgsTable()}, 1, view->address, text};
  const auto handlers = view->message_handlers;
  for (const auto& one : handlers)
    one.first->lpVtbl->Invoke(one.first, reinterpret_cast<ICoreWebView2*>(&view->face), &args->face);
  args->face.lpVtbl->Release(&args->face);
}

// One of the test's requests: "new-window ADDRESS" (a click's),
// "scripted-window ADDRESS" (no click's), "resource SOURCE CONTEXT ADDRESS",
// "process-failed KIND", "navigation-completed 1|0",
// "move-focus-requested REASON" or "web-message TEXT" (the page's
// postMessage).
void ActOn(View* view, const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
  if (verb == "new-window" || verb == "scripted-window") {
    FireNewWindow(view, Wide(argument), verb == "new-window");
  } else if (verb == "resource") {
    RaiseResourceRequest(&view->face, argument);
  } else if (verb == "process-failed") {
    FireProcessFailed(view, std::atoi(argument.c_str()));
  } else if (verb == "navigation-completed") {
    FireNavigationCompleted(view, argument == "1");
  } else if (verb == "move-focus-requested") {
    FireMoveFocusRequested(view, std::atoi(argument.c_str()));
  } else if (verb == "web-message") {
    FireWebMessage(view, Wide(argument));
  }
}

// The test's requests, one a line in the trigger file (see ActOn). The file
// is removed once read.
void ReadTriggers(View* view) {
  const std::wstring path = Environment(L"QZ_WEBVIEW2_STANDIN_TRIGGER");
  if (path.empty()) return;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text(65536, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  DeleteFileW(path.c_str());
  text.resize(read);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ActOn(view, text.substr(start, end - start));
    start = end + 1;
  }
}

// What the page's table has the page do after a navigation, once the
// program has had the navigation's answer, as the engine's events come.
void AfterNavigation(View* view) {
  const std::vector<std::string> actions = NavigationActions(view->address);
  if (actions.empty()) return;
  view->face.lpVtbl->AddRef(&view->face);
  RunLater([view, actions] {
    for (const std::string& line : actions) ActOn(view, line);
    view->face.lpVtbl->Release(&view->face);
  });
}

// A key or a click that the page would take: the table's next line for it.
void InPage(View* view, const char* kind) {
  const std::optional<std::string> line = NextAction(kind, view->address);
  Record("in_page").Field("kind", Wide(kind)).Field("address", view->address).Flag("acted", line.has_value()).Write();
  if (line) ActOn(view, *line);
}

LRESULT CALLBACK AreaProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_TIMER && wparam == kTriggerTimer) {
    if (view != nullptr) ReadTriggers(view);
    return 0;
  }
  // The engine's window keeps Tab for the page's own order, and lets the
  // focus go by MoveFocusRequested: here for a page the table gives Tab
  // presses to.
  if (message == WM_GETDLGCODE)
    return view != nullptr && ActionLeft("tab", view->address) ? DLGC_WANTTAB : DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_KEYDOWN && wparam == VK_TAB && view != nullptr) {
    InPage(view, "tab");
    return 0;
  }
  if (message == WM_LBUTTONDOWN && view != nullptr) InPage(view, "click");
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND CreateArea(HWND parent) {
  // The class is registered once per process, since registering the same name again would fail.
  // The background brush goes with the class.
  static const bool registered = [] {
    WNDCLASSW area_class{};
    area_class.lpfnWndProc = &AreaProcedure;
    area_class.hInstance = GetModuleHandleW(nullptr);
    area_class.hbrBackground = CreateSolidBrush(kWebAreaColour);
    area_class.lpszClassName = kWebAreaClass;
    return RegisterClassW(&area_class) != 0;
  }();
  // The area is then null, which MakeController and the controller's methods check for before they
  // use it.
  if (!registered) return nullptr;
  // Empty until the program sets the bounds, as the engine's own area is.
  return CreateWindowExW(0, kWebAreaClass, L"stand-in web view", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void ReleaseHandlers(View* view) {
  for (auto* handler : view->new_window_handlers) handler->lpVtbl->Release(handler);
  for (auto* handler : view->failure_handlers) handler->lpVtbl->Release(handler);
  for (auto* handler : view->navigation_handlers) handler->lpVtbl->Release(handler);
  view->new_window_handlers.clear();
  view->failure_handlers.clear();
  view->navigation_handlers.clear();
  for (const auto& one : view->message_handlers) one.first->lpVtbl->Release(one.first);
  view->message_handlers.clear();
  for (auto* handler : view->move_focus_handlers) handler->lpVtbl->Release(handler);
  view->move_focus_handlers.clear();
  ReleaseResourceHandlers(&view->face);
}

// Declared ahead because the tables need each other: the view's get_Environment uses this one, and
// the environment makes controllers, which need the view's table.
ICoreWebView2EnvironmentVtbl* EnvironmentTable();

ICoreWebView2_3Vtbl* ViewTable() {
  static ICoreWebView2_3Vtbl table = [] {
    ICoreWebView2_3Vtbl t;
    FillNotImplemented(t);
    t.AddRef = reinterpret_cast<decltype(t.AddRef)>(&AddRefOf<View>);
    t.Release = [](ICoreWebView2_3* self) -> ULONG {
      View* view = SelfOf<View>(self);
      const LONG left = InterlockedDecrement(&view->references);
      if (left == 0) {
        Record("view_released").Write();
        ReleaseHandlers(view);
        std::unique_ptr<View>(view).reset();
      }
      return static_cast<ULONG>(left);
    };
    t.QueryInterface = [](ICoreWebView2_3* self, REFIID iid, void** object) {
      Record("query").Field("interface", IsEqualIID(iid, IID_ICoreWebView2_3)   ? L"ICoreWebView2_3"
                                         : IsEqualIID(iid, IID_ICoreWebView2_2) ? L"ICoreWebView2_2"
                                                                                 : L"other")
          .Write();
      return AnswerQuery<View>(self, iid, object, {&IID_ICoreWebView2, &IID_ICoreWebView2_2, &IID_ICoreWebView2_3});
    };
    t.get_Environment = [](ICoreWebView2_3*, ICoreWebView2Environment** environment) {
      *environment = &(new EnvironmentObject{{EnvironmentTable()}, 1})->face;
      return S_OK;
    };
    t.get_Settings = [](ICoreWebView2_3*, ICoreWebView2Settings** settings) {
      *settings = &(new Settings{{SettingsTable()}, 1})->face;
      return S_OK;
    };
    t.Navigate = [](ICoreWebView2_3* self, LPCWSTR uri) {
      Record("navigate").Field("uri", uri).Flag("window_visible", RootVisible(SelfOf<View>(self)->area)).Write();
      View* view = SelfOf<View>(self);
      view->address = uri != nullptr ? uri : L"";
      AfterNavigation(view);
      return S_OK;
    };
    // The page's table answers for the page the stand-in does not run; a
    // script it has no answer for has the engine's answer for no value.
    t.ExecuteScript = [](ICoreWebView2_3*, LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* done) {
      const std::wstring source = script != nullptr ? script : L"";
      const std::wstring answer = Wide(ScriptAnswer(source).value_or("null"));
      Record("execute_script").Field("source", source).Field("answer", answer).Write();
      if (done == nullptr) return S_OK;
      done->lpVtbl->AddRef(done);
      RunLater([done, answer] {
        done->lpVtbl->Invoke(done, S_OK, answer.c_str());
        done->lpVtbl->Release(done);
      });
      return S_OK;
    };
    t.add_WebMessageReceived = [](ICoreWebView2_3* self, ICoreWebView2WebMessageReceivedEventHandler* handler,
                                  EventRegistrationToken* token) {
      static INT64 next = 100;
      Record("add_handler").Field("name", L"WebMessageReceived").Write();
      handler->lpVtbl->AddRef(handler);
      token->value = ++next;
      SelfOf<View>(self)->message_handlers.emplace_back(handler, token->value);
      return S_OK;
    };
    t.remove_WebMessageReceived = [](ICoreWebView2_3* self, EventRegistrationToken token) {
      auto& handlers = SelfOf<View>(self)->message_handlers;
      for (auto one = handlers.begin(); one != handlers.end(); ++one) {
        if (one->second != token.value) continue;
        one->first->lpVtbl->Release(one->first);
        handlers.erase(one);
        return S_OK;
      }
      return E_INVALIDARG;
    };
    t.CapturePreview = &CapturePreview;
    t.Reload = [](ICoreWebView2_3*) {
      Record("reload").Write();
      return S_OK;
    };
    t.AddScriptToExecuteOnDocumentCreated = [](ICoreWebView2_3*, LPCWSTR script,
                                               ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
      Record("script").Field("source", script).Write();
      if (done != nullptr) {
        done->lpVtbl->AddRef(done);
        RunLater([done] {
          done->lpVtbl->Invoke(done, S_OK, L"script-id");
          done->lpVtbl->Release(done);
        });
      }
      return S_OK;
    };
    t.add_NewWindowRequested = [](ICoreWebView2_3* self, ICoreWebView2NewWindowRequestedEventHandler* handler,
                                  EventRegistrationToken* token) {
      Record("add_handler").Field("name", L"NewWindowRequested").Write();
      handler->lpVtbl->AddRef(handler);
      SelfOf<View>(self)->new_window_handlers.push_back(handler);
      token->value = 1;
      return S_OK;
    };
    t.add_ProcessFailed = [](ICoreWebView2_3* self, ICoreWebView2ProcessFailedEventHandler* handler,
                             EventRegistrationToken* token) {
      Record("add_handler").Field("name", L"ProcessFailed").Write();
      handler->lpVtbl->AddRef(handler);
      SelfOf<View>(self)->failure_handlers.push_back(handler);
      token->value = 2;
      return S_OK;
    };
    t.add_NavigationCompleted = [](ICoreWebView2_3* self, ICoreWebView2NavigationCompletedEventHandler* handler,
                                   EventRegistrationToken* token) {
      Record("add_handler").Field("name", L"NavigationCompleted").Write();
      handler->lpVtbl->AddRef(handler);
      SelfOf<View>(self)->navigation_handlers.push_back(handler);
      token->value = 3;
      return S_OK;
    };
    t.SetVirtualHostNameToFolderMapping = [](ICoreWebView2_3*, LPCWSTR host, LPCWSTR folder,
                                             COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND access) {
      Record("virtual_host").Field("host", host).Field("folder", folder).Field("access", static_cast<long long>(access)).Write();
      return S_OK;
    };
    return t;
  }();
  return &table;
}

// --- the controller ------------------------------------------------------------------

ICoreWebView2ControllerVtbl* ControllerTable() {
  static ICoreWebView2ControllerVtbl table = [] {
    ICoreWebView2ControllerVtbl t;
    FillNotImplemented(t);
    t.AddRef = reinterpret_cast<decltype(t.AddRef)>(&AddRefOf<Controller>);
    t.Release = [](ICoreWebView2Controller* self) -> ULONG {
      Controller* controller = SelfOf<Controller>(self);
      const LONG left = InterlockedDecrement(&controller->references);
      if (left == 0) {
        Record("controller_released").Write();
        if (controller->view != nullptr) controller->view->face.lpVtbl->Release(&controller->view->face);
        std::unique_ptr<Controller>(controller).reset();
      }
      return static_cast<ULONG>(left);
    };
    t.QueryInterface = [](ICoreWebView2Controller* self, REFIID iid, void** object) {
      if (QueryScaleSettings(self, iid, object) == S_OK) return S_OK;
      return AnswerQuery<Controller>(self, iid, object, {&IID_ICoreWebView2Controller});
    };
    t.put_Bounds = [](ICoreWebView2Controller* self, RECT bounds) {
      Record("bounds").Rect("rect", bounds).Write();
      HWND area = SelfOf<Controller>(self)->area;
      if (area != nullptr)
        MoveWindow(area, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
      return S_OK;
    };
    t.NotifyParentWindowPositionChanged = [](ICoreWebView2Controller*) {
      Record("parent_moved").Write();
      return S_OK;
    };
    t.put_ZoomFactor = [](ICoreWebView2Controller*, double factor) {
      Record("zoom").Field("factor", factor).Write();
      return S_OK;
    };
    t.MoveFocus = [](ICoreWebView2Controller* self, COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
      Record("move_focus").Field("reason", static_cast<long long>(reason)).Write();
      if (SelfOf<Controller>(self)->area != nullptr) SetFocus(SelfOf<Controller>(self)->area);
      return S_OK;
    };
    t.add_MoveFocusRequested = [](ICoreWebView2Controller* self, ICoreWebView2MoveFocusRequestedEventHandler* handler,
                                  EventRegistrationToken* token) {
      Record("add_handler").Field("name", L"MoveFocusRequested").Write();
      View* view = SelfOf<Controller>(self)->view;
      if (view == nullptr) return E_FAIL;
      handler->lpVtbl->AddRef(handler);
      view->move_focus_handlers.push_back(handler);
      token->value = 4;
      return S_OK;
    };
    t.put_IsVisible = [](ICoreWebView2Controller* self, BOOL visible) {
      Record("visible").Flag("value", visible).Write();
      if (SelfOf<Controller>(self)->area != nullptr) ShowWindow(SelfOf<Controller>(self)->area, visible ? SW_SHOW : SW_HIDE);
      return S_OK;
    };
    t.get_CoreWebView2 = [](ICoreWebView2Controller* self, ICoreWebView2** view) {
      View* own = SelfOf<Controller>(self)->view;
      if (own == nullptr) return E_FAIL;
      own->face.lpVtbl->AddRef(&own->face);
      *view = reinterpret_cast<ICoreWebView2*>(&own->face);
      return S_OK;
    };
    t.Close = [](ICoreWebView2Controller* self) {
      Record("close").Write();
      Controller* controller = SelfOf<Controller>(self);
      if (controller->area != nullptr) DestroyWindow(controller->area);
      controller->area = nullptr;
      if (controller->view != nullptr) {
        controller->view->area = nullptr;
        controller->view->controller = nullptr;
        ReleaseHandlers(controller->view);
      }
      return S_OK;
    };
    return t;
  }();
  return &table;
}

Controller* MakeController(HWND parent) {
  auto* view = new View{{WithResourceRequests(*ViewTable())}, 1, {}, {}, {}, {}, nullptr, nullptr, {}, {}};
  auto* controller = new Controller{{ControllerTable()}, 1, view, CreateArea(parent)};
  view->area = controller->area;
  view->controller = &controller->face;
  if (controller->area != nullptr) {
    SetWindowLongPtrW(controller->area, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    SetTimer(controller->area, kTriggerTimer, kTriggerPeriodMs, nullptr);
  }
  return controller;
}

// --- the environment -------------------------------------------------------------------

// Modes "environment-fails" and "controller-fails": the engine accepts the
// request, then answers it, later, with QZ_WEBVIEW2_STANDIN_FAIL_HRESULT
// (E_FAIL if unset). Only from the QZ_WEBVIEW2_STANDIN_FAIL_FROM-th creation
// on (the first if unset), so that a recreation can be the one that fails.
bool FailsThisCreation(const wchar_t* failing_mode) {
  static std::map<std::wstring, unsigned long> made;
  // Creations are counted separately for each failing mode, and before the mode is looked at, so
  // the count covers those made while another mode was set.
  const unsigned long count = ++made[failing_mode];
  if (Environment(L"QZ_WEBVIEW2_STANDIN_MODE") != failing_mode) return false;
  const std::wstring from = Environment(L"QZ_WEBVIEW2_STANDIN_FAIL_FROM");
  // With a value of 2 the first creation succeeds (1 is less than 2), and the second and all later
  // ones fail.
  return count >= (from.empty() ? 1 : std::wcstoul(from.c_str(), nullptr, 10));
}

HRESULT FailureResult() {
  const std::wstring code = Environment(L"QZ_WEBVIEW2_STANDIN_FAIL_HRESULT");
  // Read as hexadecimal, with or without a leading 0x. It goes through an unsigned value, because
  // failure codes have the top bit set.
  return code.empty() ? E_FAIL : static_cast<HRESULT>(std::wcstoul(code.c_str(), nullptr, 16));
}

// `handler` was given a reference for this; the answer lets go of it.
template <class Handler>
void AnswerWithFailure(Handler* handler) {
  // Read now rather than in the task, so a change to the variable before the answer arrives has no
  // effect on it.
  const HRESULT result = FailureResult();
  RunLater([handler, result] {
    // Going through unsigned long keeps the recorded number positive: 0x80004005 is written as
    // 2147500037, not as -2147467259.
    Record("creation_failed").Field("result", static_cast<long long>(static_cast<unsigned long>(result))).Write();
    handler->lpVtbl->Invoke(handler, result, nullptr);
    handler->lpVtbl->Release(handler);
  });
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  return name;
}

ICoreWebView2EnvironmentVtbl* EnvironmentTable() {
  static ICoreWebView2EnvironmentVtbl table = [] {
    ICoreWebView2EnvironmentVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2EnvironmentVtbl, EnvironmentObject>(t);
    t.QueryInterface = [](ICoreWebView2Environment* self, REFIID iid, void** object) {
      return AnswerQuery<EnvironmentObject>(self, iid, object, {&IID_ICoreWebView2Environment});
    };
    t.CreateCoreWebView2Controller = [](ICoreWebView2Environment*, HWND parent,
                                        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
      RECT client{};
      GetClientRect(parent, &client);
      // Recorded before anything is made, so it shows the parent's size and visibility at the
      // moment of the call.
      Record("create_controller").Field("parent_class", ClassOf(parent)).Rect("parent_client", client)
          .Flag("window_visible", RootVisible(parent)).Write();
      // One reference serves either path: AnswerWithFailure gives it back after a failure, the
      // task below after a success.
      handler->lpVtbl->AddRef(handler);
      if (FailsThisCreation(L"controller-fails")) {
        AnswerWithFailure(handler);
        return S_OK;
      }
      RunLater([parent, handler] {
        // Made only when the task runs, so with a delay set the child window does not exist until
        // then.
        Controller* controller = MakeController(parent);
        Record("controller_handed").Write();
        handler->lpVtbl->Invoke(handler, S_OK, &controller->face);
        // The handler must have added a reference if it wants to keep the controller; otherwise
        // this call deletes it and lets go of its view.
        controller->face.lpVtbl->Release(&controller->face);
        handler->lpVtbl->Release(handler);
      }, ControllerDelay());
      return S_OK;
    };
    t.CreateWebResourceResponse = &CreateResourceResponse;
    t.get_BrowserVersionString = [](ICoreWebView2Environment*, LPWSTR* version) {
      *version = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof L"156.0"));
      std::memcpy(*version, L"156.0", sizeof L"156.0");
      return S_OK;
    };
    return t;
  }();
  return &table;
}

void RecordEnvironment(PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options) {
  Record record("create_environment");
  record.Field("browser_folder", browser_folder).Field("user_data_folder", user_data_folder);
  // Without options the record has none of the fields below, which sets that case apart from
  // options that hold no text.
  if (options != nullptr) {
    // The getters differ only in their method, so each is cast to the form with void* that TextOf
    // takes.
    auto get = [options](auto method) {
      return TextOf(reinterpret_cast<HRESULT (*)(void*, LPWSTR*)>(method), options);
    };
    record.Field("language", get(options->lpVtbl->get_Language))
        .Field("arguments", get(options->lpVtbl->get_AdditionalBrowserArguments))
        .Field("target_version", get(options->lpVtbl->get_TargetCompatibleBrowserVersion));
    // Stays FALSE if the getter fails, because its result is not looked at.
    BOOL sso = FALSE;
    options->lpVtbl->get_AllowSingleSignOnUsingOSPrimaryAccount(options, &sso);
    record.Flag("single_sign_on", sso);
  }
  record.Write();
}

}  // namespace

// The entry point, which settles the mode in a fixed order. "no-runtime" fails at once and never
// calls the handler; "never" accepts the request but leaves it unanswered and takes no reference.
// Otherwise the call returns S_OK and the handler hears of success or failure later, from a task.
HRESULT CreateEnvironment(PCWSTR browser_folder, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
                          ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // Comes first, so that a request refused below is still recorded.
  RecordEnvironment(browser_folder, user_data_folder, options);
  const std::wstring mode = Environment(L"QZ_WEBVIEW2_STANDIN_MODE");
  if (mode == L"no-runtime") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (handler == nullptr) return E_POINTER;
  if (mode == L"never") return S_OK;
  // Held until the answer has been delivered, by AnswerWithFailure or by the task below.
  handler->lpVtbl->AddRef(handler);
  if (FailsThisCreation(L"environment-fails")) {
    AnswerWithFailure(handler);
    return S_OK;
  }
  RunLater([handler] {
    auto* environment = new EnvironmentObject{{EnvironmentTable()}, 1};
    Record("environment_handed").Write();
    handler->lpVtbl->Invoke(handler, S_OK, &environment->face);
    // Drops the creator's reference; the environment lives on only if the handler has added one.
    environment->face.lpVtbl->Release(&environment->face);
    handler->lpVtbl->Release(handler);
  });
  return S_OK;
}

}  // namespace standin
