#include "server/http_server.h"

#include "server/request_parsing.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

#include <httplib.h>

namespace tervalo {

using nlohmann::json;

namespace {

// cpp-httplib's own pool takes every connection into an unbounded queue, and an event stream
// holds its thread for as long as the page is open. This pool has a fixed number of threads and
// a bounded queue: when the queue is full, accepting waits (the kernel's backlog then refuses
// further connections) instead of the queue growing without end.
class BoundedPool : public httplib::TaskQueue {
 public:
  BoundedPool(size_t threads, size_t queued) : queued_(std::max<size_t>(queued, 1)) {
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~BoundedPool() override = default;

  void enqueue(std::function<void()> fn) override {
    MutexLock lock(mutex_);
    while (jobs_.size() >= queued_ && !shutdown_) lock.Wait(room_);
    jobs_.push_back(std::move(fn));
    work_.notify_one();
  }

  void shutdown() override {
    {
      const MutexLock lock(mutex_);
      shutdown_ = true;
    }
    work_.notify_all();
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        MutexLock lock(mutex_);
        while (jobs_.empty() && !shutdown_) lock.Wait(work_);
        if (jobs_.empty()) return;  // shut down and nothing left
        fn = std::move(jobs_.front());
        jobs_.pop_front();
        room_.notify_one();
      }
      fn();
    }
  }

  const size_t queued_;
  Mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<std::function<void()>> jobs_ GUARDED_BY(mutex_);
  bool shutdown_ GUARDED_BY(mutex_) = false;
  std::vector<std::thread> threads_;
};

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // Text that is not UTF-8 (a system's message) is sent with U+FFFD in place of its odd bytes.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

void SendError(httplib::Response& res, int status, const std::string& message) {
  SendJson(res, status, {{"error", message}});
}

void Send(httplib::Response& res, const ServiceAnswer& answer) {
  if (answer.text) {
    res.status = answer.status;
    res.set_content(*answer.text, "application/json; charset=utf-8");
    return;
  }
  SendJson(res, answer.status, answer.body);
}

// Who asks: the page's own id until sign-in exists (letters, digits, '-' and '_', at most 64).
std::optional<std::string> UserOf(const httplib::Request& req) {
  const std::string user = req.get_header_value("X-Tervalo-User");
  if (user.empty() || user.size() > 64) return std::nullopt;
  for (const char c : user) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
  }
  return user;
}

// Whose undo steps a move goes to: the account, or without accounts the page's own name.
std::optional<std::string> UndoKeyOf(const httplib::Request& req, const Caller& caller) {
  if (!caller.account.empty()) return caller.account;
  return UserOf(req);
}

// Changes must come as JSON: a form of another site cannot send that without asking first.
bool JsonBody(const httplib::Request& req, httplib::Response& res) {
  const std::string type = req.get_header_value("Content-Type");
  if (type.rfind("application/json", 0) != 0) {
    SendError(res, 415, "Send the request as application/json.");
    return false;
  }
  return true;
}

constexpr char kSessionCookie[] = "tervalo_session";

// The session cookie: never read by the page's scripts, never sent with a request that another
// site starts, and over TLS never sent in clear.
std::string SessionCookie(const std::string& id, bool secure) {
  std::string cookie = std::string(kSessionCookie) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict";
  if (id.empty()) cookie += "; Max-Age=0";
  if (secure) cookie += "; Secure";
  return cookie;
}

json CallerJson(const Caller& caller) {
  json body = {{"accounts", true}, {"account", caller.account}, {"role", RoleName(caller.role)}, {"csrf", caller.csrf}};
  if (caller.role == Role::kMechanic) body["mechanic"] = caller.mechanic;
  return body;
}

json ListValue(const ListName& list) {
  if (list.unassigned) return "unassigned";
  return list.mechanic_number;
}

std::string ListText(const ListName& list) {
  return list.unassigned ? "unassigned" : "mechanic " + std::to_string(list.mechanic_number);
}

// Who a log line names: the account and its address, or nothing without accounts.
std::string WhoText(const httplib::Request& req, const Caller& caller) {
  return caller.account.empty() ? "" : " by " + caller.account + " from " + req.remote_addr;
}

// One line on the error output (the journal, under systemd) for every move: what, who, and how it
// ended.
void LogMove(const MoveRequest& move, const ServiceAnswer& answer, const MoveFigures& figures, const std::string& who) {
  std::string line = "move" + who + ": job " + std::to_string(move.job) + " from " + ListText(move.from) + " to " +
                     ListText(move.to) + ": ";
  if (answer.status == 200) {
    line += "saved, " + std::to_string(figures.share_calls) + " calls on the share, " +
            std::to_string(static_cast<int>(figures.milliseconds + 0.5)) + " ms";
  } else {
    line += "refused (" + std::to_string(answer.status) + ")";
  }
  std::fprintf(stderr, "%s\n", line.c_str());
}

// A Content-Disposition for a document shown in the browser and saved under `name` (record text,
// one byte a character, without the characters file names refuse): an ASCII name for every
// browser, and the name itself in UTF-8 for those that read it.
std::string InlineFileName(const std::string& name) {
  std::string ascii;
  std::string encoded;
  for (const unsigned char c : name) ascii += c < 0x80 ? static_cast<char>(c) : '_';
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : Latin1ToUtf8(name)) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
      encoded += static_cast<char>(c);
    } else {
      encoded += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return "inline; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

}  // namespace

bool IsLoopbackAddress(const std::string& address) {
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return address == "localhost";
}

std::optional<std::string> RefuseAddress(const std::string& address, bool has_accounts, bool tls) {
  if (IsLoopbackAddress(address)) return std::nullopt;
  if (!has_accounts) {
    return "refusing to listen on " + address +
           ": there are no accounts yet, so anyone who reached the board could move every job. Add them first "
           "(tervalo-server user add NAME --role writer; see tervalo-server user), or listen on the loopback "
           "address only (127.0.0.1 or ::1).";
  }
  if (!tls) {
    return "refusing to serve plain HTTP on " + address +
           ": beyond the loopback address passwords and sessions go over TLS only (tls-certificate and tls-key, "
           "or the self-signed certificate the server makes at its first start).";
  }
  return std::nullopt;
}

bool LoopbackHost(const std::string& host_header, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (host_header == std::string(name) + suffix) return true;
  }
  return false;
}

BoardServer::BoardServer(BoardService& service, ServerOptions options)
    : service_(service),
      options_(std::move(options)),
      sheets_(options_.sheets),
      sign_in_(options_.accounts_file, options_.session_idle, options_.session_lifetime,
               options_.clock ? options_.clock : SteadyClock([] { return std::chrono::steady_clock::now(); })),
      move_log_(std::filesystem::path(options_.accounts_file).parent_path() / "moves.log"),
      http_(options_.tls_certificate.empty()
                ? std::make_unique<httplib::Server>()
                : std::make_unique<httplib::SSLServer>(options_.tls_certificate.c_str(), options_.tls_key.c_str())) {
  const size_t threads = static_cast<size_t>(std::max(options_.workers, 1) + std::max(options_.event_streams, 0));
  const size_t queued = static_cast<size_t>(std::max(options_.queued, 1));
  http_->new_task_queue = [threads, queued] { return new BoundedPool(threads, queued); };
  http_->set_payload_max_length(options_.max_body);
  http_->set_read_timeout(static_cast<time_t>(options_.read_timeout.count()), 0);
  http_->set_write_timeout(5, 0);
  // An idle connection of a browser holds a thread: it is let go soon.
  http_->set_keep_alive_timeout(2);
  http_->set_keep_alive_max_count(100);
  // An answer's header and body go out as two writes: without this the body waits for the
  // client's delayed acknowledgement (tens of milliseconds on every request).
  http_->set_tcp_nodelay(true);
  service_.SetChangeListener([this](uint64_t version) {
    {
      const MutexLock lock(events_mutex_);
      published_ = std::max(published_, version);
    }
    events_changed_.notify_all();
  });
  Routes();
}

BoardServer::~BoardServer() {
  Stop();
  service_.SetChangeListener(nullptr);
}

bool BoardServer::Bind(std::string& error) {
  if (!sign_in_.Start(error)) return false;
  move_log_.Start();
  const bool tls = !options_.tls_certificate.empty();
  if (auto refused = RefuseAddress(options_.address, sign_in_.HasAccounts(), tls)) {
    error = *refused;
    return false;
  }
  if (!http_->is_valid()) {
    error = "the TLS certificate " + options_.tls_certificate + " or its key " + options_.tls_key +
            " cannot be used (missing, unreadable, or not a pair)";
    return false;
  }
  loopback_ = IsLoopbackAddress(options_.address);
  const std::string address = options_.address == "localhost" ? "127.0.0.1" : options_.address;
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(address);
  } else {
    port_ = http_->bind_to_port(address, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    error = "cannot listen on " + options_.address + " port " + std::to_string(options_.port) +
            " (in use, or not allowed)";
    return false;
  }
  return true;
}

void BoardServer::Run() {
  {
    const MutexLock lock(events_mutex_);
    stopping_ = false;
    published_ = service_.Version();
  }
  checker_ = std::thread([this] { CheckLoop(); });
  http_->listen_after_bind();
  Stop();
}

void BoardServer::Stop() {
  {
    const MutexLock lock(events_mutex_);
    stopping_ = true;
  }
  events_changed_.notify_all();
  http_->stop();
  // Run's own thread and another may both stop the server: the check loop is joined once.
  const MutexLock lock(join_mutex_);
  if (checker_.joinable() && checker_.get_id() != std::this_thread::get_id()) checker_.join();
}

void BoardServer::CheckLoop() {
  MutexLock lock(events_mutex_);
  while (!stopping_) {
    const auto next = std::chrono::steady_clock::now() + options_.check_period;
    while (!stopping_ && lock.WaitUntil(events_changed_, next)) {
    }
    if (stopping_) break;
    lock.Unlock();
    try {
      std::vector<SeenMove> seen;
      service_.CheckForChanges(&seen);
      for (const SeenMove& move : seen) LogSeenMove(move);
    } catch (const std::exception&) {
      // A check that fails is tried again at the next period; requests report the share's state.
    }
    lock.Lock();
  }
}

void BoardServer::Routes() {
  httplib::Server& http = *http_;
  // Every request: only from a page of this server (see LoopbackHost), and never cached.
  // Beyond the loopback address the names it is reached by are the shop's, and a request's
  // Origin must be the page's own (the scheme and the Host it was sent to).
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (loopback_ && !LoopbackHost(req.get_header_value("Host"), port_)) {
      SendError(res, 421, "This server answers only to its own address (http://127.0.0.1:" + std::to_string(port_) + "/).");
      return httplib::Server::HandlerResponse::Handled;
    }
    const std::string origin = req.get_header_value("Origin");
    const std::string origin_host = origin.substr(origin.find("//") == std::string::npos ? 0 : origin.find("//") + 2);
    const bool foreign = loopback_ ? !LoopbackHost(origin_host, port_)
                                   : origin != "https://" + req.get_header_value("Host");
    if (!origin.empty() && foreign) {
      SendError(res, 403, "Requests from pages of other sites are refused.");
      return httplib::Server::HandlerResponse::Handled;
    }
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
    res.set_header("Cache-Control", "no-store");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 413) {
      SendError(res, 413, "The request is too large.");
    } else if (res.status == 404) {
      SendError(res, 404, "There is nothing at this address.");
    } else {
      SendError(res, res.status, "The request could not be served.");
    }
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
    std::string what = "unknown failure";
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    SendError(res, 500, "The server failed: " + what);
  });

  BoardRoutes();
  SessionRoutes();
  AccountRoutes();

  if (!options_.web_root.empty()) {
    http.set_mount_point("/", options_.web_root);
    http.set_file_extension_and_mimetype_mapping("js", "text/javascript; charset=utf-8");
    http.set_file_extension_and_mimetype_mapping("css", "text/css; charset=utf-8");
    http.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
  }
}

std::optional<Caller> BoardServer::Admit(const httplib::Request& req, httplib::Response& res, BoardAction action,
                                         int list) {
  if (!sign_in_.HasAccounts()) {
    if (!loopback_) {
      SendError(res, 401, "This board has no accounts any more: an admin adds them on the server.");
      return std::nullopt;
    }
    if (action == BoardAction::kAccounts) {
      SendError(res, 403, "This board has no accounts yet: the first is added on the server with "
                          "`tervalo-server user add NAME --role admin`.");
      return std::nullopt;
    }
    return Caller{"", Role::kWriter, 0, ""};
  }
  const SignInAnswer checked = sign_in_.Check(CookieValue(req.get_header_value("Cookie"), kSessionCookie));
  if (!checked.caller) {
    SendError(res, 401, checked.message);
    return std::nullopt;
  }
  if (req.method != "GET" && !SameSecret(req.get_header_value("X-Tervalo-CSRF"), checked.caller->csrf)) {
    SendError(res, 403, "The page's sign-in token is missing or out of date: reload the page.");
    return std::nullopt;
  }
  if (auto refused = RefuseAction(checked.caller->role, checked.caller->mechanic, action, list)) {
    SendError(res, 403, *refused);
    return std::nullopt;
  }
  return checked.caller;
}

void BoardServer::BoardRoutes() {
  httplib::Server& http = *http_;
  http.Get("/api/board", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res, BoardAction::kBoard)) return;
    Send(res, service_.Board());
  });

  http.Get(R"(/api/lists/(\d{1,5}))", [this](const httplib::Request& req, httplib::Response& res) {
    const int mechanic = std::stoi(req.matches[1].str());
    if (!Admit(req, res, BoardAction::kList, mechanic)) return;
    Send(res, service_.List(mechanic));
  });

  // The work sheet as the rows of the printed sheet's cells, for a page that lays them out itself.
  http.Get(R"(/api/sheets/(\d{1,5})/rows)", [this](const httplib::Request& req, httplib::Response& res) {
    const int mechanic = std::stoi(req.matches[1].str());
    if (!Admit(req, res, BoardAction::kSheet, mechanic)) return;
    const std::string columns = req.has_param("columns") ? req.get_param_value("columns") : "80";
    if (columns != "40" && columns != "80") return SendError(res, 400, "\"columns\" must be 40 or 80.");
    Send(res, service_.Sheet(mechanic, std::stoi(columns)));
  });

  http.Post("/api/move", [this](const httplib::Request& req, httplib::Response& res) {
    const auto caller = Admit(req, res, BoardAction::kMove);
    if (!caller || !JsonBody(req, res)) return;
    const auto user = UndoKeyOf(req, *caller);
    if (!user) return SendError(res, 400, "The page must name itself in X-Tervalo-User (letters, digits, - and _).");
    std::string error;
    const auto move = ParseMove(req.body, error);
    if (!move) return SendError(res, 400, error);
    MoveFigures figures;
    const ServiceAnswer answer = service_.Move(*move, *user, &figures);
    Send(res, answer);
    LogToFile(req, *caller, *move, false, answer);
    LogMove(*move, answer, figures, WhoText(req, *caller));
  });

  http.Post("/api/undo", [this](const httplib::Request& req, httplib::Response& res) {
    const auto caller = Admit(req, res, BoardAction::kUndo);
    if (!caller || !JsonBody(req, res)) return;
    const auto user = UndoKeyOf(req, *caller);
    if (!user) return SendError(res, 400, "The page must name itself in X-Tervalo-User (letters, digits, - and _).");
    const ServiceAnswer answer = service_.Undo(*user);
    Send(res, answer);
    if (answer.body.contains("job")) {
      MoveRequest taken;
      taken.job = answer.body["job"].get<int32_t>();
      taken.request = answer.body.value("request", 0);
      taken.from = *ParseList(answer.body["from"]);
      taken.to = *ParseList(answer.body["to"]);
      LogToFile(req, *caller, taken, true, answer);
    }
    std::fprintf(stderr, "undo%s: %s\n", WhoText(req, *caller).c_str(), answer.status == 200 ? "a move taken back, saved" : ("refused (" + std::to_string(answer.status) + ")").c_str());
  });

  http.Post("/api/refresh", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res, BoardAction::kRefresh) || !JsonBody(req, res)) return;
    Send(res, service_.Refresh());
  });

  http.Get(R"(/api/jobs/(\d{1,5}))", [this](const httplib::Request& req, httplib::Response& res) {
    const int32_t job = std::stoi(req.matches[1].str());
    int32_t request = 0;
    if (req.has_param("request")) {
      const std::string text = req.get_param_value("request");
      if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), ::isdigit)) {
        return SendError(res, 400, "\"request\" must be a request number (0 to 99).");
      }
      request = std::stoi(text);
    }
    // A mechanic opens the cards of his own list's jobs only.
    const auto where = service_.WhereIsJob(job, request);
    if (!Admit(req, res, BoardAction::kCard, where && !where->unassigned ? where->mechanic_number : -1)) return;
    ServiceAnswer card = service_.Card(job, request);
    if (const auto last = move_log_.LastSaved(job); last && card.status == 200) card.body["lastMove"] = LastMoveText(*last);
    Send(res, card);
  });

  // A mechanic's work sheet as PDF, named as the desktop names it; shown in the browser's own
  // viewer, from which it prints or saves.
  http.Get(R"(/api/sheets/(\d{1,5}))", [this](const httplib::Request& req, httplib::Response& res) {
    const int mechanic = std::stoi(req.matches[1].str());
    if (!Admit(req, res, BoardAction::kSheet, mechanic)) return;
    const std::string columns = req.has_param("columns") ? req.get_param_value("columns") : "80";
    if (columns != "40" && columns != "80") return SendError(res, 400, "\"columns\" must be 40 or 80.");
    const std::optional<std::string> name = service_.SheetName(mechanic);
    if (!name) return SendError(res, 404, "There is no mechanic " + std::to_string(mechanic) + " on the board.");
    MadeSheet sheet = sheets_.Make(mechanic, std::stoi(columns));
    if (sheet.status != 200) return SendError(res, sheet.status, sheet.error);
    res.set_header("Content-Disposition", InlineFileName(*name + ".pdf"));
    res.set_content(std::move(sheet.pdf), "application/pdf");
  });

  // The event stream: "board" with the board's version whenever it changes, a comment now and
  // then so that a closed page is noticed. Each stream holds a thread of the pool while it is
  // open, so their number is bounded.
  // With accounts the stream ends when its session does (signed out, too old, the account changed),
  // found at the next event or keep-alive; the page's next request then asks to sign in.
  http.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
    const auto caller = Admit(req, res, BoardAction::kEvents);
    if (!caller) return;
    const std::string session = caller->account.empty() ? "" : CookieValue(req.get_header_value("Cookie"), kSessionCookie);
    if (streams_.fetch_add(1) >= options_.event_streams) {
      streams_.fetch_sub(1);
      return SendError(res, 503, "Too many pages are open on this board; close one and try again.");
    }
    auto sent = std::make_shared<uint64_t>(0);
    res.set_header("X-Accel-Buffering", "no");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, sent, session](size_t, httplib::DataSink& sink) {
          MutexLock lock(events_mutex_);
          if (*sent != 0) {
            const auto until = std::chrono::steady_clock::now() + options_.keepalive;
            while (!stopping_ && published_ == *sent && lock.WaitUntil(events_changed_, until)) {
            }
          }
          if (stopping_) {
            lock.Unlock();
            sink.done();
            return true;
          }
          std::string event;
          if (published_ != *sent) {
            *sent = published_;
            event = "retry: 2000\nevent: board\ndata: {\"version\":" + std::to_string(*sent) + "}\n\n";
          } else {
            event = ": still here\n\n";
          }
          lock.Unlock();
          if (!session.empty() && !sign_in_.Check(session, false).caller) {
            sink.done();
            return true;
          }
          return sink.write(event.data(), event.size());
        },
        [this](bool) { streams_.fetch_sub(1); });
  });
}

void BoardServer::LogToFile(const httplib::Request& req, const Caller& caller, const MoveRequest& move, bool undo,
                            const ServiceAnswer& answer) {
  MoveEntry entry;
  entry.time = LogTimeNow();
  entry.account = caller.account;
  entry.address = req.remote_addr;
  entry.undo = undo;
  entry.job = move.job;
  entry.request = move.request;
  entry.from = ListValue(move.from);
  entry.to = ListValue(move.to);
  entry.to_name = service_.ListCaptionOf(move.to);
  entry.saved = answer.status == 200;
  entry.status = answer.status;
  if (!entry.saved && answer.body.is_object()) entry.reason = answer.body.value("error", "");
  move_log_.Add(std::move(entry));
}

// A move another workstation saved (a desktop board): the server saw it, it does not know who
// made it.
void BoardServer::LogSeenMove(const SeenMove& move) {
  MoveEntry entry;
  entry.time = LogTimeNow();
  entry.address = "another workstation";
  entry.job = move.job;
  entry.from = ListValue(move.from);
  entry.to = ListValue(move.to);
  entry.to_name = move.to_name;
  entry.saved = true;
  entry.status = 200;
  move_log_.Add(std::move(entry));
}

void BoardServer::SessionRoutes() {
  httplib::Server& http = *http_;
  // Signing in: {"name", "password"}, or {"token"} for a shop-floor screen. Every attempt is
  // logged with its address.
  http.Post("/api/signin", [this](const httplib::Request& req, httplib::Response& res) {
    if (!JsonBody(req, res)) return;
    if (!sign_in_.HasAccounts()) {
      return SendError(res, 409, "This board has no accounts: it serves this machine without sign-in.");
    }
    const SignInRequest asked = ParseSignIn(req.body);
    SignInAnswer answer;
    if (!asked.token.empty()) {
      answer = sign_in_.WithToken(asked.token, req.remote_addr);
    } else if (!asked.name.empty()) {
      answer = sign_in_.WithPassword(asked.name, asked.password, req.remote_addr);
    } else {
      return SendError(res, 400, "Send {\"name\", \"password\"} (or a screen's {\"token\"}).");
    }
    // The name is the asker's text: one line of the log, whatever it holds.
    const std::string who = answer.caller ? answer.caller->account : asked.token.empty() ? LogText(asked.name, 32) : "a screen";
    std::fprintf(stderr, "sign-in: %s from %s: %s\n", who.c_str(), req.remote_addr.c_str(),
                 answer.caller ? "signed in" : ("refused (" + std::to_string(answer.status) + ")").c_str());
    if (!answer.caller) {
      if (answer.retry_after > 0) res.set_header("Retry-After", std::to_string(answer.retry_after));
      return SendError(res, answer.status, answer.message);
    }
    res.set_header("Set-Cookie", SessionCookie(answer.session_id, !options_.tls_certificate.empty()));
    SendJson(res, 200, CallerJson(*answer.caller));
  });

  http.Post("/api/signout", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res, BoardAction::kSession)) return;
    sign_in_.SignOut(CookieValue(req.get_header_value("Cookie"), kSessionCookie));
    res.set_header("Set-Cookie", SessionCookie("", !options_.tls_certificate.empty()));
    SendJson(res, 200, {{"signedOut", true}});
  });

  // Who is signed in, with the CSRF token the page sends with every change.
  http.Get("/api/session", [this](const httplib::Request& req, httplib::Response& res) {
    if (!sign_in_.HasAccounts()) return SendJson(res, 200, {{"accounts", false}});
    const auto caller = Admit(req, res, BoardAction::kSession);
    if (caller) SendJson(res, 200, CallerJson(*caller));
  });
}

void BoardServer::AccountRoutes() {
  httplib::Server& http = *http_;
  // The log of moves, newest first: every move, or one job's (?job=N); at most 500.
  http.Get("/api/moves", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res, BoardAction::kMoveLog)) return;
    std::optional<int32_t> job;
    if (req.has_param("job")) {
      const std::string text = req.get_param_value("job");
      if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), ::isdigit)) {
        return SendError(res, 400, "\"job\" must be a job number.");
      }
      job = std::stoi(text);
    }
    SendJson(res, 200, {{"moves", move_log_.Read(job, 500)}});
  });

  http.Get("/api/accounts", [this](const httplib::Request& req, httplib::Response& res) {
    if (!Admit(req, res, BoardAction::kAccounts)) return;
    json accounts = json::array();
    for (const Account& account : sign_in_.Accounts()) {
      json entry = {{"name", account.name}, {"role", RoleName(account.role)}};
      if (account.role == Role::kMechanic) entry["mechanic"] = account.mechanic;
      accounts.push_back(std::move(entry));
    }
    SendJson(res, 200, {{"accounts", std::move(accounts)}});
  });

  http.Post("/api/accounts", [this](const httplib::Request& req, httplib::Response& res) {
    const auto caller = Admit(req, res, BoardAction::kAccounts);
    if (!caller || !JsonBody(req, res)) return;
    std::string error;
    auto added = ParseNewAccount(req.body, error);
    if (!added) return SendError(res, 400, error);
    const std::string name = added->first.name;
    std::string token;
    if (!sign_in_.AddAccount(std::move(added->first), added->second, token, error)) return SendError(res, 409, error);
    std::fprintf(stderr, "accounts: %s added by %s\n", name.c_str(), caller->account.c_str());
    json body = {{"added", name}};
    if (!token.empty()) body["token"] = token;  // a screen's, told this once
    SendJson(res, 201, body);
  });

  // A new password for an account, or a new token for a screen's (told in the answer, this once);
  // the account's sessions end at their next request.
  http.Post(R"(/api/accounts/([a-z0-9._-]{1,32})/reset)", [this](const httplib::Request& req, httplib::Response& res) {
    const auto caller = Admit(req, res, BoardAction::kAccounts);
    if (!caller || !JsonBody(req, res)) return;
    const std::string name = req.matches[1].str();
    const std::vector<Account> accounts = sign_in_.Accounts();
    const auto account = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) { return a.name == name; });
    if (account == accounts.end()) return SendError(res, 404, "There is no account " + name + ".");
    const json value = json::parse(req.body, nullptr, false);
    std::string error;
    const auto password = value.is_object() ? ParsePassword(value, account->role != Role::kScreen, error) : std::nullopt;
    if (!password) return SendError(res, 400, error.empty() ? "The request is not a JSON object." : error);
    std::string token;
    if (!sign_in_.ResetAccount(name, *password, token, error)) return SendError(res, 409, error);
    std::fprintf(stderr, "accounts: %s given a new %s by %s\n", name.c_str(), token.empty() ? "password" : "token",
                 caller->account.c_str());
    json body = {{"reset", name}};
    if (!token.empty()) body["token"] = token;
    SendJson(res, 200, body);
  });

  http.Delete(R"(/api/accounts/([a-z0-9._-]{1,32}))", [this](const httplib::Request& req, httplib::Response& res) {
    const auto caller = Admit(req, res, BoardAction::kAccounts);
    if (!caller) return;
    const std::string name = req.matches[1].str();
    if (name == caller->account) return SendError(res, 409, "You cannot remove your own account while signed in with it.");
    std::string error;
    if (!sign_in_.RemoveAccount(name, error)) return SendError(res, 404, error);
    std::fprintf(stderr, "accounts: %s removed by %s\n", name.c_str(), caller->account.c_str());
    SendJson(res, 200, {{"removed", name}});
  });
}

}  // namespace tervalo
