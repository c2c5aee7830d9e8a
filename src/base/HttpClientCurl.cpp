// libcurl, loaded at the first request.
#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

#include "base/HttpClient.h"

// Performs one blocking HTTP exchange per call through function pointers resolved at run time.
// HttpRequest obtains the shared table from Curl, sets up a fresh easy handle, and lets Collect
// append the incoming bytes to the answer's Body while Perform runs. The table is filled once and
// only read afterwards; handles and header lists belong to a single call.
const bool HttpAvailable = true;

namespace {

constexpr size_t MaxBody = 1u << 20;

struct TCurl {
  decltype(&curl_global_init) GlobalInit = nullptr;
  decltype(&curl_easy_init) Init = nullptr;
  decltype(&curl_easy_setopt) SetOpt = nullptr;
  decltype(&curl_easy_perform) Perform = nullptr;
  decltype(&curl_easy_getinfo) GetInfo = nullptr;
  decltype(&curl_easy_cleanup) Cleanup = nullptr;
  decltype(&curl_easy_strerror) StrError = nullptr;
  decltype(&curl_slist_append) ListAppend = nullptr;
  decltype(&curl_slist_free_all) ListFree = nullptr;
  std::string Error;
};

// The outcome of the first load is kept: after a failure, later calls return the same Error
// without trying again.
const TCurl& Curl() {
  static TCurl c;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      c.Error = "libcurl is not installed (libcurl.so.4)";
      return;
    }
    auto get = [&](auto& f, const char* name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(library, name));
    };
    get(c.GlobalInit, "curl_global_init");
    get(c.Init, "curl_easy_init");
    get(c.SetOpt, "curl_easy_setopt");
    get(c.Perform, "curl_easy_perform");
    get(c.GetInfo, "curl_easy_getinfo");
    get(c.Cleanup, "curl_easy_cleanup");
    get(c.StrError, "curl_easy_strerror");
    get(c.ListAppend, "curl_slist_append");
    get(c.ListFree, "curl_slist_free_all");
    if (!c.GlobalInit || !c.Init || !c.SetOpt || !c.Perform || !c.GetInfo || !c.Cleanup || !c.StrError ||
        !c.ListAppend || !c.ListFree) {
      c.Error = "libcurl.so.4 lacks a function the game calls";
      return;
    }
    c.GlobalInit(CURL_GLOBAL_DEFAULT);
  });
  return c;
}

size_t Collect(char* data, size_t size, size_t count, void* into) {
  std::string& body = *static_cast<std::string*>(into);
  const size_t n = size * count;
  // Exactly 1,048,576 bytes still pass. With 1,048,000 held, a chunk of 1,000 returns 0 instead of
  // 1,000, which libcurl reports as a write error, so an oversized answer fails rather than
  // arriving truncated.
  if (body.size() + n > MaxBody) return 0;  // ends the transfer
  body.append(data, n);
  return n;
}

}  // namespace

THttpAnswer HttpRequest(const std::string& url, bool get, const std::string& body, long timeoutSeconds) {
  THttpAnswer a;
  const TCurl& c = Curl();
  if (!c.Error.empty()) {
    a.Error = c.Error;
    return a;
  }
  CURL* h = c.Init();
  if (!h) {
    a.Error = "libcurl could not start a request";
    return a;
  }
  curl_slist* headers = c.ListAppend(nullptr, "Content-Type: application/octet-stream");
  c.SetOpt(h, CURLOPT_URL, url.c_str());
  c.SetOpt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  c.SetOpt(h, CURLOPT_NOSIGNAL, 1L);
  c.SetOpt(h, CURLOPT_TIMEOUT, timeoutSeconds);
  // A timeout of 30 allows 10 seconds to connect; one of 5 allows 5.
  c.SetOpt(h, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 10L));
  c.SetOpt(h, CURLOPT_WRITEFUNCTION, Collect);
  c.SetOpt(h, CURLOPT_WRITEDATA, &a.Body);
  if (!get) {
    c.SetOpt(h, CURLOPT_HTTPHEADER, headers);
    // libcurl does not copy these bytes, so body must outlive Perform; the explicit size below
    // lets it contain NUL bytes.
    c.SetOpt(h, CURLOPT_POSTFIELDS, body.data());
    c.SetOpt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  const CURLcode rc = c.Perform(h);
  long status = 0;
  // A 404 also lands here, since libcurl counts any completed HTTP exchange as success by default.
  if (rc == CURLE_OK) {
    c.GetInfo(h, CURLINFO_RESPONSE_CODE, &status);
    a.Status = int(status);
  } else {
    a.Error = c.StrError(rc);
    a.Body.clear();
  }
  // Freed only after Perform, because the handle refers to the list without copying it.
  c.ListFree(headers);
  c.Cleanup(h);
  return a;
}
