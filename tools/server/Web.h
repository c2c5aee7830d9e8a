// The score server's HTTP side (cpp-httplib): the API, the hall of fame's page and the browser
// build's files. Each connection has a thread of its own (up to MaxConnections at once), so slow
// or idle clients hold only their own thread until their time limit closes them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/Store.h"

namespace server {

struct TWebSettings {
  std::string Listen = "127.0.0.1";
  int Port = 8080;  // 0: any free port (printed at the start)
  size_t MaxBody = 4u << 20;
  int SubmitsPerMinute = 30;  // from one address, per web process
  int TimeoutSeconds = 5;     // a read or a write that waits longer closes the connection
  size_t MaxConnections = 2000;
  std::string WebRoot;  // the browser build's files, served under /play/ (empty: no watch links)
};

class TWebServer {
 public:
  TWebServer(TWebSettings settings, TStore& store, std::function<void()> submitted);
  ~TWebServer();
  // Binds the address; the port it got (0 when it could not bind).
  int Bind();
  // Serves until Stop.
  void Serve();
  void Stop();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};

}  // namespace server
