#pragma once
// The browser board's server on a small company, served in the test's own process on an
// ephemeral loopback port and asked by an HTTP client; the saved files read back for checking.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/job_text.h"
#include "board/owned_bytes.h"
#include "board/schedule_files.h"
#include "environment/shared_instances.h"
#include "records/invoice_layout.h"
#include "server/board_service.h"
#include "server/http_server.h"
#include "tests/support/board_company.h"

namespace tervalo {

// Jobs 1-4 and 7 unassigned, DAVE RUIZ (3) has jobs 5 and 6, ANNA KOWALSKI (4) has no list;
// mechanic 5 is not on the board. The server runs on the company.
class BoardServerTest : public testing::BoardCompanyTest {
 protected:
  using json = nlohmann::json;

  void SetUp() override {
    BuildSevenJobs(records_);
  }

  void TearDown() override {
    for (const int fd : silent_) ::close(fd);
    StopServer();
  }

  void StartServer(ServerOptions options = {}) {
    service_ = std::make_unique<BoardService>(host_, "");
    std::string error;
    ASSERT_TRUE(service_->Start(error)) << error;
    options.port = 0;
    if (options.check_period == ServerOptions{}.check_period) options.check_period = std::chrono::minutes(10);
    // Not the machine's own accounts: without a file of the test's, the server has none.
    if (options.accounts_file == ServerOptions{}.accounts_file) options.accounts_file = (base_ / "no-accounts").string();
    server_ = std::make_unique<BoardServer>(*service_, options);
    ASSERT_TRUE(server_->Bind(error)) << error;
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    client_->set_read_timeout(10, 0);
  }

  void StopServer() {
    if (server_) server_->Stop();
    if (thread_.joinable()) thread_.join();
    client_.reset();
    server_.reset();
    service_.reset();
  }

  // Connections to the server that send the start of a request and never the rest, as a slow or
  // hostile client holds them; closed when the test ends.
  void HoldSilentConnections(int count, const std::string& start) {
    for (int i = 0; i < count; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      silent_.push_back(fd);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(server_->Port()));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ASSERT_GT(::send(fd, start.data(), start.size(), 0), 0);
    }
  }

  httplib::Headers Page(const std::string& user = "page-a") { return {{"X-Tervalo-User", user}}; }

  httplib::Result Post(const std::string& path, const json& body, const std::string& user = "page-a") {
    return client_->Post(path.c_str(), Page(user), body.dump(), "application/json");
  }
  httplib::Result MoveJob(int32_t job, json from, json to, json before = nullptr, const std::string& user = "page-a") {
    return Post("/api/move", {{"job", job}, {"from", from}, {"to", to}, {"before", before}}, user);
  }
  json Board() {
    auto res = client_->Get("/api/board");
    EXPECT_TRUE(res);
    if (!res) return json();
    EXPECT_EQ(res->status, 200);
    return json::parse(res->body);
  }
  static const json& Lane(const json& board, const json& id) {
    for (const json& lane : board["lanes"]) {
      if (lane["id"] == id) return lane;
    }
    static const json none;
    ADD_FAILURE() << "no lane " << id;
    return none;
  }
  static std::vector<int32_t> JobsOfLane(const json& lane) {
    std::vector<int32_t> jobs;
    for (const json& row : lane["jobs"]) jobs.push_back(row["job"].get<int32_t>());
    return jobs;
  }

  // The jobs of a mechanic's schedule file as saved.
  std::vector<int32_t> Saved(int mechanic_number) {
    GridModel grid(1);
    LoadSchedule(host_, grid, SchedulePath(*gEpcInfo, mechanic_number));
    std::vector<int32_t> jobs;
    for (int r = 0; r < grid.Rows(); ++r) jobs.push_back(GetJobNumber(grid.TextMatrix(r, 0)));
    return jobs;
  }
  int MarkOf(int32_t job) { return InvoiceByte(records_[job], invol::kMechanic); }
  std::vector<int> Marks() {
    std::vector<int> marks;
    for (int32_t job = 1; job <= 7; ++job) marks.push_back(MarkOf(job));
    return marks;
  }
  // Every file of the data folder, byte for byte.
  std::map<std::string, std::string> DataFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(share_.DataDirectory())) {
      files[entry.path().filename().string()] = share::ReadBinaryFile(entry.path());
    }
    return files;
  }

  std::map<int32_t, int32_t> records_;
  std::unique_ptr<BoardService> service_;
  std::unique_ptr<BoardServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
  std::vector<int> silent_;  // HoldSilentConnections'
};

}  // namespace tervalo
