// The browser board's server on the large company (10,000 jobs, 99 mechanics), asked over HTTP on
// a loopback port as a page asks it: the whole board, a move saved at once (with the calls it makes
// on the share, beside the window's Update in board_load_bench), the board while 100 pages hold
// their event streams open, and how long a move takes to reach an open page's event stream. Each
// case runs with 0 and 0.5 ms added to every call on the share.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/process_memory.h"
#include "bench/bench_host.h"
#include "environment/shared_instances.h"
#include "server/board_service.h"
#include "server/http_server.h"
#include "tools/share_builders/large_company.h"

namespace tervalo {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;


// The large company with the server running on it, built once for every case.
class Served {
 public:
  Served() : base_(fs::temp_directory_path() / "tervalo-server-bench"), scoped_(host_) {
    share::BuildLargeCompany(base_, host_.computer_name, share::LargeCompanyOptions{});
    ::setenv("TERVALO_UNC_ROOT", (base_ / "unc").c_str(), 1);
    ::setenv("TMPDIR", (base_ / "tmp").c_str(), 1);
    // No configuration folder of the user's: the company's file in TMPDIR is the one read.
    ::setenv("XDG_CONFIG_HOME", (base_ / "config").c_str(), 1);
    const double before = bench::MemoryKiB("VmRSS:");
    service_ = std::make_unique<BoardService>(host_, "");
    std::string error;
    if (!service_->Start(error)) {
      std::fprintf(stderr, "server_bench: %s\n", error.c_str());
      std::exit(1);
    }
    ServerOptions options;
    options.port = 0;
    options.check_period = std::chrono::hours(1);  // no reload of the board between the cases' moves
    options.event_streams = 200;  // streams of a case's closed pages end only at their next event
    options.accounts_file = (base_ / "no-accounts").string();  // served without sign-in, as on one machine
    server_ = std::make_unique<BoardServer>(*service_, options);
    if (!server_->Bind(error)) {
      std::fprintf(stderr, "server_bench: %s\n", error.c_str());
      std::exit(1);
    }
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);  // as browsers do
    const json board = json::parse(client_->Get("/api/board")->body);
    board_memory_mib_ = (bench::MemoryKiB("VmRSS:") - before) / 1024;
    first_ = board["lanes"][1]["id"].get<int>();
    second_ = board["lanes"][2]["id"].get<int>();
    job_ = board["lanes"][1]["jobs"][0]["job"].get<int32_t>();
  }
  ~Served() {
    server_->Stop();
    thread_.join();
    client_.reset();
    server_.reset();
    service_.reset();
    ResetSharedInstances();
    fs::remove_all(base_);
  }

  httplib::Client& client() { return *client_; }
  ShareMeter& meter() { return host_.share_meter(); }
  int port() const { return server_->Port(); }
  double board_memory_mib() const { return board_memory_mib_; }

  // Moves the job to the other of two mechanics: the board's version after it; 0 when the server
  // refused.
  uint64_t Move() {
    const json body = {{"job", job_}, {"from", on_first_ ? first_ : second_}, {"to", on_first_ ? second_ : first_}};
    auto res = client_->Post("/api/move", {{"X-Tervalo-User", "bench"}}, body.dump(), "application/json");
    on_first_ = !on_first_;
    if (!res || res->status != 200) return 0;
    return json::parse(res->body)["version"].get<uint64_t>();
  }

 private:
  fs::path base_;
  BenchHost host_;
  ScopedHost scoped_;
  std::unique_ptr<BoardService> service_;
  std::unique_ptr<BoardServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  double board_memory_mib_ = 0;
  int first_ = 0;
  int second_ = 0;
  int32_t job_ = 0;
  bool on_first_ = true;
};

Served& TheServer() {
  static Served served;
  return served;
}

class Latency {
 public:
  explicit Latency(benchmark::State& state) { TheServer().meter().SetLatency(std::chrono::microseconds(state.range(0))); }
  ~Latency() { TheServer().meter().SetLatency(std::chrono::nanoseconds(0)); }
};

void Board(benchmark::State& state) {
  const Latency latency(state);
  size_t bytes = 0;
  for (auto _ : state) {
    auto res = TheServer().client().Get("/api/board");
    if (!res || res->status != 200) state.SkipWithError("the board was not served");
    bytes = res ? res->body.size() : 0;
  }
  state.counters["KiB"] = static_cast<double>(bytes) / 1024;
  state.counters["board_MiB"] = TheServer().board_memory_mib();
}
BENCHMARK(Board)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

// The first page to ask after a move: the board's text is made anew for the new version.
void BoardAfterAMove(benchmark::State& state) {
  const Latency latency(state);
  for (auto _ : state) {
    if (TheServer().Move() == 0) state.SkipWithError("the move was refused");
    const auto start = std::chrono::steady_clock::now();
    auto res = TheServer().client().Get("/api/board");
    if (!res || res->status != 200) state.SkipWithError("the board was not served");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BoardAfterAMove)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

void Move(benchmark::State& state) {
  const Latency latency(state);
  const int64_t before = TheServer().meter().counts().Total();
  for (auto _ : state) {
    if (TheServer().Move() == 0) state.SkipWithError("the move was refused");
  }
  state.counters["calls"] =
      static_cast<double>(TheServer().meter().counts().Total() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(Move)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

// Pages with their event streams open: each a connection that asked for /api/events.
class OpenPages {
 public:
  explicit OpenPages(int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(TheServer().port()));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::exit(1);
      const std::string request = "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(TheServer().port()) + "\r\n\r\n";
      if (::send(fd, request.data(), request.size(), 0) < 0) std::exit(1);
      char first[256];
      if (::recv(fd, first, sizeof first, 0) <= 0) std::exit(1);  // the stream's first event
      fds_.push_back(fd);
    }
  }
  ~OpenPages() {
    for (const int fd : fds_) ::close(fd);
  }

 private:
  std::vector<int> fds_;
};

void BoardWith100Pages(benchmark::State& state) {
  const Latency latency(state);
  const OpenPages pages(100);
  for (auto _ : state) {
    auto res = TheServer().client().Get("/api/board");
    if (!res || res->status != 200) state.SkipWithError("the board was not served");
  }
}
BENCHMARK(BoardWith100Pages)->Arg(0)->Unit(benchmark::kMillisecond);

void MoveWith100Pages(benchmark::State& state) {
  const Latency latency(state);
  const OpenPages pages(100);
  for (auto _ : state) {
    if (TheServer().Move() == 0) state.SkipWithError("the move was refused");
  }
}
BENCHMARK(MoveWith100Pages)->Arg(0)->Unit(benchmark::kMillisecond);

// From sending a move to the event of its version on an open page's stream.
void MoveSeenByAPage(benchmark::State& state) {
  const Latency latency(state);
  std::mutex mutex;
  std::condition_variable arrived;
  std::string text;
  httplib::Client page("127.0.0.1", TheServer().port());
  std::thread reader([&] {
    page.Get("/api/events", [&](const char* data, size_t size) {
      std::lock_guard lock(mutex);
      text.append(data, size);
      arrived.notify_all();
      return true;
    });
  });
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t moved = TheServer().Move();
    if (moved == 0) state.SkipWithError("the move was refused");
    const std::string version = "\"version\":" + std::to_string(moved) + "}";
    std::unique_lock lock(mutex);
    if (!arrived.wait_for(lock, std::chrono::seconds(10), [&] { return text.find(version) != std::string::npos; })) {
      state.SkipWithError("the page did not hear of the move");
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  page.stop();
  reader.join();
}
BENCHMARK(MoveSeenByAPage)->Arg(0)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tervalo

BENCHMARK_MAIN();
