#pragma once
// The browser board's HTTP side: the JSON API over a BoardService, the page's static files, and
// the event stream that tells every page when the board changed. Served by cpp-httplib on a pool
// of threads sized for the event streams it allows, with every request's size and time bounded.
//
// Thread rules: Bind, Port and Stop may be called from any thread; Run blocks the calling thread
// until Stop.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/thread_annotations.h"
#include "server/access_rules.h"
#include "server/board_service.h"
#include "server/work_sheet_pdf.h"
#include "server/move_log.h"
#include "server/sign_in.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace tervalo {

struct ServerOptions {
  std::string address = "127.0.0.1";
  int port = 8080;           // 0: any free port (Port() tells which)
  std::string web_root;      // the page's files; empty: no page, the API only
  int event_streams = 100;   // pages that may hold an event stream at once
  int workers = 16;          // threads for requests, besides one per event stream
  int queued = 64;           // connections waiting for a thread before accepting pauses
  size_t max_body = 16 * 1024;
  std::chrono::milliseconds check_period{1000};  // how often other workstations' saves are looked for
  std::chrono::milliseconds keepalive{15000};    // a comment on idle event streams, to find closed pages
  std::chrono::seconds read_timeout{5};
  SheetProgram sheets;  // how mechanics' work sheets are made as PDF
  // The accounts (see accounts.h). While the file holds none, the server serves the loopback
  // address without sign-in, as one more window on this machine. The log of moves (moves.log)
  // and a self-signed certificate (tls/) are kept in the same folder.
  std::string accounts_file = "/var/lib/tervalo/accounts";
  std::chrono::minutes session_idle{120};     // a session unused this long ends
  std::chrono::minutes session_lifetime{720}; // and every session ends this long after sign-in
  SteadyClock clock;  // the sessions' and sign-in limits' clock; empty: the steady clock
  // Both given: served over TLS with this certificate and key (PEM files), and the session
  // cookie is marked Secure. Beyond the loopback address the server is served over TLS only.
  std::string tls_certificate;
  std::string tls_key;
};

// Whether an address is this machine's own (127.0.0.0/8, ::1, localhost).
bool IsLoopbackAddress(const std::string& address);

// Why the server may not listen on an address, or nothing when it may. Beyond the loopback
// address it needs accounts (else anyone who reached it could move every job) and TLS (else
// passwords and sessions would cross the network in clear).
std::optional<std::string> RefuseAddress(const std::string& address, bool has_accounts, bool tls);

// Whether a request's Host header names this server as the loopback address it listens on: a
// page of another site that had its name resolve to 127.0.0.1 sends its own name and is refused.
bool LoopbackHost(const std::string& host_header, int port);

class BoardServer {
 public:
  BoardServer(BoardService& service, ServerOptions options);
  ~BoardServer();
  BoardServer(const BoardServer&) = delete;
  BoardServer& operator=(const BoardServer&) = delete;

  // Reads the accounts and binds the address; false with the reason when it cannot.
  bool Bind(std::string& error);
  int Port() const { return port_; }
  // Serves until Stop; the change check runs beside it.
  void Run();
  void Stop();

  int OpenStreams() const { return streams_.load(); }

 private:
  void Routes();
  void BoardRoutes();
  void SessionRoutes();
  void AccountRoutes();
  // Who asks, when they may do `action` (on mechanic `list`'s list); otherwise the refusal is
  // answered and nothing is returned. Without accounts everyone on this machine is a writer; with
  // them, a session is needed, and for every change its CSRF token in X-Tervalo-CSRF.
  std::optional<Caller> Admit(const httplib::Request& req, httplib::Response& res, BoardAction action, int list = 0);
  // Logs a move or an undo as it ended, with who asked.
  void LogToFile(const httplib::Request& req, const Caller& caller, const MoveRequest& move, bool undo,
                 const ServiceAnswer& answer);
  // Logs a move the change check found another workstation had saved.
  void LogSeenMove(const SeenMove& move);
  void CheckLoop();

  BoardService& service_;
  ServerOptions options_;
  WorkSheetMaker sheets_;
  SignIn sign_in_;
  MoveLog move_log_;  // beside the accounts file
  std::unique_ptr<httplib::Server> http_;
  int port_ = 0;
  bool loopback_ = true;  // listening on the loopback address: set by Bind
  std::atomic<int> streams_{0};

  // The newest board version and whether the server stops, for the event streams.
  Mutex events_mutex_;
  std::condition_variable events_changed_;
  uint64_t published_ GUARDED_BY(events_mutex_) = 0;
  bool stopping_ GUARDED_BY(events_mutex_) = false;
  Mutex join_mutex_;  // one Stop at a time joins checker_
  std::thread checker_;
};

}  // namespace tervalo
