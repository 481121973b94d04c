#include "resources.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "record.h"
#include "shared_text.h"

namespace standin {
namespace {

HRESULT STDMETHODCALLTYPE NotImplemented() { return E_NOTIMPL; }

template <class Vtbl>
void FillNotImplemented(Vtbl& table) {
  // A C method table is a run of function pointers, so it can be filled as an array. This must
  // come before real methods are assigned, since it overwrites each slot.
  auto** slots = reinterpret_cast<void**>(&table);
  for (std::size_t i = 0; i < sizeof(Vtbl) / sizeof(void*); ++i) slots[i] = reinterpret_cast<void*>(&NotImplemented);
}

template <class Self>
Self* SelfOf(void* face) {
  // The cast holds only while the interface face is the first member of Self, so that both share
  // one address.
  return reinterpret_cast<Self*>(face);
}

template <class Self>
ULONG STDMETHODCALLTYPE AddRefOf(void* face) {
  return static_cast<ULONG>(InterlockedIncrement(&SelfOf<Self>(face)->references));
}

template <class Self>
ULONG STDMETHODCALLTYPE ReleaseOf(void* face) {
  const LONG left = InterlockedDecrement(&SelfOf<Self>(face)->references);
  // The unique_ptr deletes the object when the last reference goes. The return value comes from
  // the local count because the object may no longer exist.
  if (left == 0) std::unique_ptr<Self>(SelfOf<Self>(face)).reset();
  return static_cast<ULONG>(left);
}

// Each accepted interface is answered with the same pointer, so the listed ones must share a
// single method table. Success adds a reference that the caller has to release, while an unknown
// interface leaves the output null.
template <class Self>
HRESULT AnswerQuery(void* face, REFIID iid, void** object, std::initializer_list<const IID*> known) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  bool found = IsEqualIID(iid, IID_IUnknown);
  for (const IID* candidate : known) found = found || IsEqualIID(iid, *candidate);
  if (!found) return E_NOINTERFACE;
  AddRefOf<Self>(face);
  *object = face;
  return S_OK;
}

template <class Table, class Self>
void SetUnknown(Table& table) {
  // The shared functions take a void pointer where the table's slots take a typed interface
  // pointer, hence the casts.
  table.AddRef = reinterpret_cast<decltype(table.AddRef)>(&AddRefOf<Self>);
  table.Release = reinterpret_cast<decltype(table.Release)>(&ReleaseOf<Self>);
}

// --- what the program registered, per view -------------------------------------

struct Filter {
  // A filter added through the method without source kinds is stored with the NONE value, which
  // the matching later treats as a separate case.
  std::wstring uri;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context;
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds;
};

struct Registrations {
  std::vector<Filter> filters;
  // Each pointer here holds one reference, taken on registration and given back in
  // ReleaseResourceHandlers.
  std::vector<ICoreWebView2WebResourceRequestedEventHandler*> handlers;
};

std::map<void*, Registrations>& ByView() {
  static std::map<void*, Registrations> views;
  return views;
}

// The engine's wildcard: "*" stands for any run of characters.
bool Matches(const wchar_t* pattern, const wchar_t* text) {
  if (*pattern == L'\0') return *text == L'\0';
  // The star first tries to stand for nothing, then swallows one character and tries again. For
  // "a*c" against "abc", "c" fails on "bc", the star takes the b, and "c" then matches "c".
  if (*pattern == L'*') return Matches(pattern + 1, text) || (*text != L'\0' && Matches(pattern, text + 1));
  // Letter case is ignored. If the text has run out, its null differs from the pattern character,
  // so the recursion stops before stepping past the end.
  return towlower(*pattern) == towlower(*text) && Matches(pattern + 1, text + 1);
}

// --- the response the program makes --------------------------------------------

struct Response {
  // Must stay the first member, because SelfOf turns the interface pointer straight back into the
  // struct. The count starts at 1 for whoever creates the object.
  ICoreWebView2WebResourceResponse face;
  LONG references = 1;
  IStream* content = nullptr;
  int status = 0;
  std::wstring reason, headers;
  ~Response() {
    if (content != nullptr) content->lpVtbl->Release(content);
  }
};

ICoreWebView2WebResourceResponseVtbl* ResponseTable() {
  // Built once on first use and shared by the responses. The order inside matters: the default
  // fill comes first, then the reference counting, then the methods that really answer.
  static ICoreWebView2WebResourceResponseVtbl table = [] {
    ICoreWebView2WebResourceResponseVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2WebResourceResponseVtbl, Response>(t);
    t.QueryInterface = [](ICoreWebView2WebResourceResponse* self, REFIID iid, void** object) {
      return AnswerQuery<Response>(self, iid, object, {&IID_ICoreWebView2WebResourceResponse});
    };
    t.get_StatusCode = [](ICoreWebView2WebResourceResponse* self, int* status) {
      *status = SelfOf<Response>(self)->status;
      return S_OK;
    };
    t.get_ReasonPhrase = [](ICoreWebView2WebResourceResponse* self, LPWSTR* reason) {
      return CopyText(SelfOf<Response>(self)->reason, reason);
    };
    return t;
  }();
  return &table;
}

// The body's length, and a 64-bit FNV-1a digest of its bytes (as 16 hex
// digits) that tells a file's own bytes from others of the same length.
struct BodyFacts {
  long long length = 0;
  std::wstring digest;
};

BodyFacts FactsOf(IStream* content) {
  unsigned long long hash = 0xcbf29ce484222325ull;
  BodyFacts facts;
  char buffer[65536];
  ULONG read = 0;
  while (content != nullptr && SUCCEEDED(content->lpVtbl->Read(content, buffer, sizeof buffer, &read)) && read > 0) {
    facts.length += read;
    for (ULONG i = 0; i < read; ++i) hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 0x100000001b3ull;
  }
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) facts.digest.push_back(kDigits[(hash >> shift) & 0xf]);
  return facts;
}

// --- the request and its event arguments ------------------------------------------

struct Request {
  ICoreWebView2WebResourceRequest face;
  LONG references = 1;
  std::wstring uri;
};

ICoreWebView2WebResourceRequestVtbl* RequestTable() {
  static ICoreWebView2WebResourceRequestVtbl table = [] {
    ICoreWebView2WebResourceRequestVtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2WebResourceRequestVtbl, Request>(t);
    t.QueryInterface = [](ICoreWebView2WebResourceRequest* self, REFIID iid, void** object) {
      return AnswerQuery<Request>(self, iid, object, {&IID_ICoreWebView2WebResourceRequest});
    };
    t.get_Uri = [](ICoreWebView2WebResourceRequest* self, LPWSTR* uri) { return CopyText(SelfOf<Request>(self)->uri, uri); };
    t.get_Method = [](ICoreWebView2WebResourceRequest*, LPWSTR* method) { return CopyText(L"GET", method); };
    return t;
  }();
  return &table;
}

struct RequestedArgs {
  ICoreWebView2WebResourceRequestedEventArgs2 face;
  LONG references = 1;
  // The arguments own one reference to the request and one to the response, if set, and the
  // destructor gives both back.
  Request* request = nullptr;
  Response* response = nullptr;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context{};
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS source{};
  ~RequestedArgs() {
    if (request != nullptr) request->face.lpVtbl->Release(&request->face);
    if (response != nullptr) response->face.lpVtbl->Release(&response->face);
  }
};

ICoreWebView2WebResourceRequestedEventArgs2Vtbl* RequestedArgsTable() {
  static ICoreWebView2WebResourceRequestedEventArgs2Vtbl table = [] {
    ICoreWebView2WebResourceRequestedEventArgs2Vtbl t;
    FillNotImplemented(t);
    SetUnknown<ICoreWebView2WebResourceRequestedEventArgs2Vtbl, RequestedArgs>(t);
    t.QueryInterface = [](ICoreWebView2WebResourceRequestedEventArgs2* self, REFIID iid, void** object) {
      // The second version of the interface extends the first, so one table and one pointer serve
      // both identifiers.
      return AnswerQuery<RequestedArgs>(self, iid, object,
                                        {&IID_ICoreWebView2WebResourceRequestedEventArgs,
                                         &IID_ICoreWebView2WebResourceRequestedEventArgs2});
    };
    t.get_Request = [](ICoreWebView2WebResourceRequestedEventArgs2* self, ICoreWebView2WebResourceRequest** request) {
      Request* own = SelfOf<RequestedArgs>(self)->request;
      // The caller receives its own reference and must release it; the arguments keep theirs.
      own->face.lpVtbl->AddRef(&own->face);
      *request = &own->face;
      return S_OK;
    };
    t.put_Response = [](ICoreWebView2WebResourceRequestedEventArgs2* self, ICoreWebView2WebResourceResponse* response) {
      RequestedArgs* args = SelfOf<RequestedArgs>(self);
      // The new response is referenced before the old one is released, so setting the same object
      // again cannot destroy it. Passing null clears the answer.
      if (response != nullptr) response->lpVtbl->AddRef(response);
      if (args->response != nullptr) args->response->face.lpVtbl->Release(&args->response->face);
      // The cast requires a response made by CreateResourceResponse, since its fields are later
      // read directly rather than through the interface.
      args->response = reinterpret_cast<Response*>(response);
      return S_OK;
    };
    t.get_ResourceContext = [](ICoreWebView2WebResourceRequestedEventArgs2* self,
                               COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
      *context = SelfOf<RequestedArgs>(self)->context;
      return S_OK;
    };
    t.get_RequestedSourceKind = [](ICoreWebView2WebResourceRequestedEventArgs2* self,
                                   COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS* kind) {
      *kind = SelfOf<RequestedArgs>(self)->source;
      return S_OK;
    };
    return t;
  }();
  return &table;
}

// Which filters see a request: one added without source kinds sees only the
// top document's own requests, as the engine's older filter does for frames
// of other origins and for workers.
bool Filtered(const Registrations& registered, const std::wstring& uri, const std::string& source,
              COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  // Any source other than the two worker names counts as a document, including "top".
  const unsigned kind = source == "shared-worker"    ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER
                        : source == "service-worker" ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER
                                                     : COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
  for (const Filter& filter : registered.filters) {
    const bool plain = filter.kinds == COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE;
    // A request from "shared-worker" passes a filter whose kinds include that bit, but not a plain
    // one, which accepts "top" alone.
    const bool source_seen = plain ? source == "top" : (static_cast<unsigned>(filter.kinds) & kind) != 0;
    const bool context_seen = filter.context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL || filter.context == context;
    if (source_seen && context_seen && Matches(filter.uri.c_str(), uri.c_str())) return true;
  }
  return false;
}

void RecordFilter(const Filter& filter, bool with_kinds) {
  Record("resource_filter").Field("uri", filter.uri).Field("context", static_cast<long long>(filter.context))
      .Field("source_kinds", with_kinds ? static_cast<long long>(static_cast<unsigned>(filter.kinds)) : -1LL).Write();
}

}  // namespace

bool ViewTakesSourceKinds() { return Environment(L"QZ_WEBVIEW2_STANDIN_SOURCE_KINDS") != L"none"; }

using QueryFunction = HRESULT(STDMETHODCALLTYPE*)(ICoreWebView2_3*, REFIID, void**);

// Keeps the base table's QueryInterface, because the extended table replaces that slot and still
// has to forward to it.
QueryFunction& BaseQuery() {
  static QueryFunction query = nullptr;
  return query;
}

void AddResourceMethods(ICoreWebView2_22Vtbl& table);

ICoreWebView2_3Vtbl* WithResourceRequests(const ICoreWebView2_3Vtbl& base) {
  BaseQuery() = base.QueryInterface;
  // The table is static, so the base given on the first call is the one copied; later calls return
  // the same table.
  static ICoreWebView2_22Vtbl table = [&base] {
    ICoreWebView2_22Vtbl t;
    FillNotImplemented(t);
    // The older interface's table is a prefix of the newer one, so copying it keeps the base
    // methods in their slots. Slots beyond it still answer E_NOTIMPL until AddResourceMethods sets
    // some of them.
    std::memcpy(&t, &base, sizeof base);
    AddResourceMethods(t);
    return t;
  }();
  return reinterpret_cast<ICoreWebView2_3Vtbl*>(&table);
}

void AddResourceMethods(ICoreWebView2_22Vtbl& table) {
  table.QueryInterface = [](ICoreWebView2_22* self, REFIID iid, void** object) -> HRESULT {
    if (IsEqualIID(iid, IID_ICoreWebView2_22)) {
      // The query is logged before the decision, so the log shows that the program asked even when
      // it is refused.
      Record("query").Field("interface", L"ICoreWebView2_22").Write();
      if (!ViewTakesSourceKinds()) {
        *object = nullptr;
        return E_NOINTERFACE;
      }
      self->lpVtbl->AddRef(self);
      *object = self;
      return S_OK;
    }
    // Other interfaces go to the base view's own answer. The cast works because the newer table
    // starts with the older layout.
    return BaseQuery()(reinterpret_cast<ICoreWebView2_3*>(self), iid, object);
  };
  table.AddWebResourceRequestedFilter = [](ICoreWebView2_22* self, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    const Filter filter{uri, context, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_NONE};
    RecordFilter(filter, false);
    ByView()[self].filters.push_back(filter);
    return S_OK;
  };
  table.AddWebResourceRequestedFilterWithRequestSourceKinds =
      [](ICoreWebView2_22* self, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context,
         COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds) {
        const Filter filter{uri, context, kinds};
        RecordFilter(filter, true);
        ByView()[self].filters.push_back(filter);
        return S_OK;
      };
  table.add_WebResourceRequested = [](ICoreWebView2_22* self, ICoreWebView2WebResourceRequestedEventHandler* handler,
                                      EventRegistrationToken* token) {
    Record("add_handler").Field("name", L"WebResourceRequested").Write();
    // The map keeps the handler beyond this call, so it needs a reference of its own.
    handler->lpVtbl->AddRef(handler);
    ByView()[self].handlers.push_back(handler);
    token->value = 3;
    return S_OK;
  };
}

void RaiseResourceRequest(void* view, const std::string& line) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
  if (second == std::string::npos) return;
  const std::string source = line.substr(0, first);
  const auto context = static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(std::atoi(line.substr(first + 1).c_str()));
  const std::wstring uri = Wide(line.substr(second + 1));
  Record record("resource");
  record.Field("uri", uri).Field("source", Wide(source)).Field("context", static_cast<long long>(context));
  const Registrations registered = ByView()[view];
  const bool raised = !registered.handlers.empty() && Filtered(registered, uri, source, context);
  record.Flag("raised", raised);
  if (!raised) {
    record.Write();
    return;
  }
  auto* request = new Request{{RequestTable()}, 1, uri};
  const auto kind = source == "shared-worker"    ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SHARED_WORKER
                    : source == "service-worker" ? COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_SERVICE_WORKER
                                                 : COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT;
  auto* args = new RequestedArgs{{RequestedArgsTable()}, 1, request, nullptr, context, kind};
  for (auto* handler : registered.handlers)
    handler->lpVtbl->Invoke(handler, reinterpret_cast<ICoreWebView2*>(view),
                            reinterpret_cast<ICoreWebView2WebResourceRequestedEventArgs*>(&args->face));
  record.Flag("answered", args->response != nullptr);
  if (const Response* response = args->response) {
    const BodyFacts body = FactsOf(response->content);
    record.Field("status", static_cast<long long>(response->status)).Field("reason", response->reason)
        .Field("headers", response->headers).Field("body_length", body.length).Field("body_fnv1a", body.digest);
  }
  record.Write();
  args->face.lpVtbl->Release(&args->face);
}

void ReleaseResourceHandlers(void* view) {
  const auto found = ByView().find(view);
  // A view that registered nothing has no entry, and a repeated call finds none either, so both do
  // nothing.
  if (found == ByView().end()) return;
  for (auto* handler : found->second.handlers) handler->lpVtbl->Release(handler);
  ByView().erase(found);
}

HRESULT STDMETHODCALLTYPE CreateResourceResponse(ICoreWebView2Environment*, IStream* content, int status,
                                                 LPCWSTR reason, LPCWSTR headers,
                                                 ICoreWebView2WebResourceResponse** response) {
  if (response == nullptr) return E_POINTER;
  // A null reason or header text becomes an empty string, since a wstring must not be built from a
  // null pointer.
  auto* made = new Response{{ResponseTable()}, 1, content, status, reason != nullptr ? reason : L"",
                            headers != nullptr ? headers : L""};
  // The response holds its own reference to the body, which its destructor releases; the caller
  // still has to release its own. The stream is stored, not read, at this point.
  if (content != nullptr) content->lpVtbl->AddRef(content);
  *response = &made->face;
  return S_OK;
}

}  // namespace standin
