// The browser board's HTTP API, served in this process on an ephemeral loopback port and asked
// by an HTTP client: every move is checked in the saved files (schedule files, invoice marks), and
// every refused request leaves the files and the board as they were.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "board/job_text.h"
#include "board/owned_bytes.h"
#include "board/schedule_files.h"
#include "environment/shared_instances.h"
#include "records/invoice_layout.h"
#include "server/board_service.h"
#include "server/http_server.h"
#include "tests/server/board_server_fixture.h"
#include "tests/support/board_company.h"

namespace tervalo {
namespace {

using nlohmann::json;
using share::InvoiceRecord;
using testing::Job;

using ServerApiTest = BoardServerTest;

TEST_F(ServerApiTest, BoardShowsTheLanesWithTheirJobsCountsAndColours) {
  StartServer();
  const json board = Board();
  ASSERT_EQ(board["lanes"].size(), 3u) << "the unassigned jobs and the two mechanics on the board";
  EXPECT_EQ(JobsOfLane(Lane(board, "unassigned")), (std::vector<int32_t>{1, 2, 3, 4, 7}));
  EXPECT_EQ(Lane(board, "unassigned")["count"], 5);
  EXPECT_EQ(Lane(board, 3)["name"], "DAVE RUIZ");
  EXPECT_EQ(JobsOfLane(Lane(board, 3)), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(Lane(board, 3)["count"], 2);
  EXPECT_EQ(Lane(board, 4)["name"], "ANNA KOWALSKI");
  EXPECT_TRUE(Lane(board, 4)["jobs"].empty());
  // Priority 1's colour &H111111 on every job of priority 1, and the legend names it.
  EXPECT_EQ(Lane(board, "unassigned")["jobs"][0]["back"], "#111111");
  EXPECT_EQ(board["legend"][0]["name"], "Normal");
  EXPECT_EQ(board["legend"][7]["color"], "#888888");
  EXPECT_EQ(Lane(board, 3)["jobs"][0]["lines"].size(), 5u);
}

// One move of each kind, checked in the schedule files and the invoice marks.
struct MoveCase {
  std::string name;
  int32_t job;
  json from, to, before;
  std::vector<int32_t> dave_saved, anna_saved;
  std::vector<int> marks;  // of jobs 1 to 7
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }


class ServerMoveTest : public ServerApiTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ServerMoveTest, IsSavedAtOnce) {
  const MoveCase& c = GetParam();
  StartServer();
  auto res = MoveJob(c.job, c.from, c.to, c.before);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(Saved(3), c.dave_saved);
  EXPECT_EQ(Saved(4), c.anna_saved);
  EXPECT_EQ(Marks(), c.marks);
  const json board = Board();
  EXPECT_EQ(JobsOfLane(Lane(board, 3)), c.dave_saved);
  EXPECT_EQ(JobsOfLane(Lane(board, 4)), c.anna_saved);
}

const MoveCase kMoves[] = {
    {"UnassignedToTheEnd", 1, "unassigned", 3, nullptr, {5, 6, 1}, {}, {3, 0, 0, 0, 3, 3, 0}},
    {"UnassignedInFront", 2, "unassigned", 3, 5, {2, 5, 6}, {}, {0, 3, 0, 0, 3, 3, 0}},
    {"ToAnEmptyList", 7, "unassigned", 4, nullptr, {5, 6}, {7}, {0, 0, 0, 0, 3, 3, 4}},
    {"ToAnotherMechanic", 5, 3, 4, nullptr, {6}, {5}, {0, 0, 0, 0, 4, 3, 0}},
    {"ReorderedDown", 5, 3, 3, nullptr, {6, 5}, {}, {0, 0, 0, 0, 3, 3, 0}},
    {"ReorderedUp", 6, 3, 3, 5, {6, 5}, {}, {0, 0, 0, 0, 3, 3, 0}},
    {"BackToUnassigned", 6, 3, "unassigned", nullptr, {5}, {}, {0, 0, 0, 0, 3, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Moves, ServerMoveTest, ::testing::ValuesIn(kMoves),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(ServerApiTest, UndoTakesBackOnlyTheAskingPagesLastMove) {
  StartServer();
  ASSERT_EQ(MoveJob(1, "unassigned", 3, 5, "page-a")->status, 200);
  ASSERT_EQ(MoveJob(2, "unassigned", 4, nullptr, "page-b")->status, 200);
  auto res = Post("/api/undo", json::object(), "page-c");
  EXPECT_EQ(res->status, 409) << "a page without moves has nothing to undo";
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{1, 5, 6}));

  res = Post("/api/undo", json::object(), "page-a");
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(Saved(4), (std::vector<int32_t>{2})) << "page-b's move stays";
  EXPECT_EQ(MarkOf(1), 0);
  EXPECT_EQ(MarkOf(2), 4);

  // A reorder and a send-back are put back where they were.
  ASSERT_EQ(MoveJob(6, 3, 3, 5, "page-a")->status, 200);
  ASSERT_EQ(MoveJob(5, 3, "unassigned", nullptr, "page-a")->status, 200);
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{6}));
  EXPECT_EQ(MarkOf(5), 0);
  EXPECT_EQ(Post("/api/undo", json::object(), "page-a")->status, 200);
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{6, 5}));
  EXPECT_EQ(MarkOf(5), 3);
  EXPECT_EQ(Post("/api/undo", json::object(), "page-a")->status, 200);
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(Post("/api/undo", json::object(), "page-a")->status, 409) << "page-a's moves are all undone";
}

TEST_F(ServerApiTest, UndoOfAJobThatMovedOnIsRefused) {
  StartServer();
  ASSERT_EQ(MoveJob(1, "unassigned", 3, nullptr, "page-a")->status, 200);
  ASSERT_EQ(MoveJob(1, 3, 4, nullptr, "page-b")->status, 200);
  const auto files = DataFiles();
  auto res = Post("/api/undo", json::object(), "page-a");
  EXPECT_EQ(res->status, 409);
  EXPECT_NE(json::parse(res->body)["error"].get<std::string>().find("ANNA KOWALSKI"), std::string::npos) << res->body;
  EXPECT_EQ(DataFiles(), files) << "page-b's move stays";
}

// Another workstation's desktop board gives jobs to mechanics and saves; the server has not read
// the lists again since (its check runs every ten minutes here), so its save meets their change.
struct ConflictCase {
  std::string name;
  int32_t their_job;
  int their_grid;  // 0 DAVE RUIZ, 1 ANNA KOWALSKI
  int32_t my_job;
  int my_mechanic;
  std::vector<int32_t> named;  // jobs the refusal names
  std::vector<int32_t> dave_saved, anna_saved;
};
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }


class ServerConflictTest : public ServerApiTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ServerConflictTest, AMoveMeetingAnotherWorkstationsChangeIsRefusedWithTheJobsNamed) {
  const ConflictCase& c = GetParam();
  StartServer();
  frmTervalo theirs;
  ASSERT_TRUE(theirs.Form_Load());
  GridModel& g = theirs.board().g;
  for (int r = 0; r < g.Rows(); ++r) {
    if (GetJobNumber(g.TextMatrix(r, 1)) == c.their_job) g.Select(r, 0);
  }
  ASSERT_TRUE(theirs.moves().MoveToMechanic(kUnassigned, c.their_grid));
  theirs.btnUpdate_Click();
  const std::vector<int> marks = Marks();

  auto res = MoveJob(c.my_job, "unassigned", c.my_mechanic);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409) << res->body;
  const json body = json::parse(res->body);
  EXPECT_EQ(body["jobs"].get<std::vector<int32_t>>(), c.named) << body["error"];
  EXPECT_EQ(Saved(3), c.dave_saved);
  EXPECT_EQ(Saved(4), c.anna_saved);
  EXPECT_EQ(Marks(), marks) << "nothing of this move was saved";
  // The board now shows the other workstation's change, and the move can be made again on it.
  const json board = Board();
  EXPECT_EQ(JobsOfLane(Lane(board, 3)), c.dave_saved);
  EXPECT_EQ(JobsOfLane(Lane(board, 4)), c.anna_saved);
}

const ConflictCase kConflicts[] = {
    // Both give job 7 to a mechanic: theirs to ANNA KOWALSKI, this page to DAVE RUIZ.
    {"SameJobOtherMechanic", 7, 1, 7, 3, {7}, {5, 6}, {7}},
    // Both add a job to DAVE RUIZ's list: their job 2 is named.
    {"SameList", 2, 0, 1, 3, {2}, {5, 6, 2}, {}},
};
INSTANTIATE_TEST_SUITE_P(Workstations, ServerConflictTest, ::testing::ValuesIn(kConflicts),
                         [](const auto& param_info) { return param_info.param.name; });

// Requests that must change nothing: each is answered with a clear error, and the files and the
// board's version stay as they were.
struct BadRequest {
  std::string name;
  std::string method, path, body, content_type;
  httplib::Headers headers;
  int status;
  std::string error_part;  // a piece of the error message
};
void PrintTo(const BadRequest& c, std::ostream* os) { *os << c.name; }


class ServerBadRequestTest : public ServerApiTest, public ::testing::WithParamInterface<BadRequest> {};

TEST_P(ServerBadRequestTest, IsRefusedAndChangesNothing) {
  const BadRequest& c = GetParam();
  ServerOptions options;
  options.max_body = 1024;
  StartServer(options);
  const auto files = DataFiles();
  const auto version = Board()["version"];
  httplib::Result res = c.method == "GET"
                            ? client_->Get(c.path.c_str(), c.headers)
                            : client_->Post(c.path.c_str(), c.headers, c.body, c.content_type.c_str());
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, c.status) << res->body;
  const json body = json::parse(res->body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << res->body;
  EXPECT_NE(body.value("error", "").find(c.error_part), std::string::npos) << res->body;
  EXPECT_EQ(DataFiles(), files);
  EXPECT_EQ(Board()["version"], version);
}

const httplib::Headers kPage{{"X-Tervalo-User", "page-a"}};
const std::string kJson = "application/json";

const BadRequest kBadRequests[] = {
    {"UnknownJob", "POST", "/api/move", R"({"job": 99, "from": "unassigned", "to": 3})", kJson, kPage, 404,
     "Job 99 is not on the board"},
    {"JobNotOnTheGivenList", "POST", "/api/move", R"({"job": 5, "from": "unassigned", "to": 4})", kJson, kPage, 409,
     "it is on DAVE RUIZ's list"},
    {"UnknownMechanic", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 77})", kJson, kPage, 404,
     "no mechanic 77"},
    {"MechanicNotOnTheBoard", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 5})", kJson, kPage, 404,
     "no mechanic 5"},
    {"BeforeAJobOfAnotherList", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 4, "before": 5})",
     kJson, kPage, 409, "Job 5 is not on ANNA KOWALSKI's list"},
    {"WithinTheUnassigned", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": "unassigned"})", kJson,
     kPage, 400, "sort order"},
    {"MalformedJson", "POST", "/api/move", R"({"job": 1, "from": )", kJson, kPage, 400, "not a JSON object"},
    {"NotAnObject", "POST", "/api/move", R"([1, 2])", kJson, kPage, 400, "not a JSON object"},
    {"JobAsText", "POST", "/api/move", R"({"job": "1", "from": "unassigned", "to": 3})", kJson, kPage, 400,
     "\"job\" must be"},
    {"NegativeJob", "POST", "/api/move", R"({"job": -1, "from": "unassigned", "to": 3})", kJson, kPage, 400,
     "\"job\" must be"},
    {"ListAsObject", "POST", "/api/move", R"({"job": 1, "from": {}, "to": 3})", kJson, kPage, 400, "\"from\" must be"},
    {"UnknownField", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 3, "force": true})", kJson, kPage,
     400, "Unknown field"},
    {"HugeBody", "POST", "/api/move", std::string(4096, ' ') + R"({"job": 1, "from": "unassigned", "to": 3})", kJson,
     kPage, 413, "too large"},
    {"NotJson", "POST", "/api/move", "job=1&from=unassigned&to=3", "application/x-www-form-urlencoded", kPage, 415,
     "application/json"},
    {"NoPageName", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 3})", kJson, {}, 400,
     "X-Tervalo-User"},
    {"PageNameWithOddBytes", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 3})", kJson,
     {{"X-Tervalo-User", "a b/c"}}, 400, "X-Tervalo-User"},
    // A page of another site that had its name resolve to 127.0.0.1 (DNS rebinding), or that posts here.
    {"ForeignHostName", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 3})", kJson,
     {{"X-Tervalo-User", "page-a"}, {"Host", "evil.example:80"}}, 421, "only to its own address"},
    {"ForeignOrigin", "POST", "/api/move", R"({"job": 1, "from": "unassigned", "to": 3})", kJson,
     {{"X-Tervalo-User", "page-a"}, {"Origin", "http://evil.example"}}, 403, "other sites"},
    {"UndoFromForeignOrigin", "POST", "/api/undo", "{}", kJson,
     {{"X-Tervalo-User", "page-a"}, {"Origin", "http://evil.example"}}, 403, "other sites"},
    {"CardOfUnknownJob", "GET", "/api/jobs/99", "", "", {}, 404, "not on the board"},
    {"CardWithBadRequestNumber", "GET", "/api/jobs/1?request=x", "", "", {}, 400, "request"},
    {"UnknownAddress", "GET", "/api/nothing", "", "", {}, 404, "nothing at this address"},
    {"PathOutOfTheWebFolder", "GET", "/../../etc/passwd", "", "", {}, 404, "nothing at this address"},
};
INSTANTIATE_TEST_SUITE_P(Hostile, ServerBadRequestTest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(ServerApiTest, CardShowsTheJobsFields) {
  StartServer();
  auto res = client_->Get("/api/jobs/1");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const json card = json::parse(res->body);
  EXPECT_EQ(card["unit"], "HARLAN MOWER / HR217 WONT START");
  EXPECT_EQ(card["dateIn"], "06/29/25");
  EXPECT_EQ(card["billtoAddress"].size(), 4u);
}

TEST_F(ServerApiTest, RecordTextReachesThePageAsUtf8) {
  EXPECT_EQ(Latin1ToUtf8("CAF\xC9 \xB0"), "CAF\xC3\x89 \xC2\xB0");
  EXPECT_EQ(Latin1ToUtf8(std::string("A\x00\x7F", 3)), std::string("A\x00\x7F", 3));
  EXPECT_EQ(Latin1ToUtf8("\x80\xFF"), "\xC2\x80\xC3\xBF");
  EXPECT_EQ(CssColor(0x00FF8040), "#4080ff") << "&HBBGGRR";
  EXPECT_EQ(CssColor(0x80000005u), "#ffffff") << "the window's background";
  EXPECT_EQ(CssColor(0x80000012u), "#000000") << "the buttons' text";
}

TEST(ServerTextTest, RecordTextIsAValidJsonStringOfTheSameCharacters) {
  const std::string cases[] = {"", "PLAIN TEXT", "QUOTE \" AND \\ BACKSLASH", std::string("TAB\tNUL\0LF\n", 11),
                               "\x7F DEL", "CAF\xC9 \x80\x9F\xA0\xFF", "/slash/"};
  for (const std::string& text : cases) {
    std::string out;
    AppendJsonString(out, text);
    const json parsed = json::parse(out, nullptr, false);
    ASSERT_TRUE(parsed.is_string()) << out;
    EXPECT_EQ(parsed.get<std::string>(), Latin1ToUtf8(text)) << out;
  }
}

TEST(ServerAddressTest, BeyondTheLoopbackAddressOnlyWithAccountsAndOverTls) {
  for (const char* address : {"127.0.0.1", "127.8.9.10", "::1", "localhost"}) {
    EXPECT_FALSE(RefuseAddress(address, false, false)) << address;
  }
  for (const char* address : {"0.0.0.0", "::", "192.168.1.20", "10.0.0.5", "::ffff:192.168.1.20", "shop-server", ""}) {
    const auto no_accounts = RefuseAddress(address, false, true);
    ASSERT_TRUE(no_accounts) << address;
    EXPECT_NE(no_accounts->find("no accounts yet"), std::string::npos) << *no_accounts;
    const auto plain = RefuseAddress(address, true, false);
    ASSERT_TRUE(plain) << address;
    EXPECT_NE(plain->find("refusing to serve plain HTTP"), std::string::npos) << *plain;
    EXPECT_FALSE(RefuseAddress(address, true, true)) << address;
  }
  EXPECT_TRUE(LoopbackHost("127.0.0.1:8080", 8080));
  EXPECT_TRUE(LoopbackHost("localhost:8080", 8080));
  EXPECT_FALSE(LoopbackHost("127.0.0.1:8081", 8080));
  EXPECT_FALSE(LoopbackHost("127.0.0.1.evil.example:8080", 8080));
  EXPECT_FALSE(LoopbackHost("", 8080));
}

// The events of one stream as they arrive, read on a thread of their own.
class EventReader {
 public:
  EventReader(int port, const std::string& path = "/api/events") : client_("127.0.0.1", port) {
    client_.set_read_timeout(30, 0);
    thread_ = std::thread([this, path] {
      auto res = client_.Get(path.c_str(), [this](const char* data, size_t size) {
        std::lock_guard lock(mutex_);
        text_.append(data, size);
        changed_.notify_all();
        return !stop_;
      });
      std::lock_guard lock(mutex_);
      if (res) status_ = res->status;
      ended_ = true;
      changed_.notify_all();
    });
  }
  ~EventReader() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    client_.stop();
    thread_.join();
  }
  // Waits until the stream has told a board version of at least `version`.
  bool SawVersion(uint64_t version, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return LastVersion() >= version; });
  }
  // Waits until the stream ended; its status.
  int Ended(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return ended_; });
    return status_;
  }

 private:
  uint64_t LastVersion() const {
    const size_t at = text_.rfind("\"version\":");
    if (at == std::string::npos) return 0;
    return std::stoull(text_.substr(at + 10));
  }
  httplib::Client client_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string text_;
  bool stop_ = false;
  bool ended_ = false;
  int status_ = 0;
};

TEST_F(ServerApiTest, EveryOpenPageHearsOfAMove) {
  StartServer();
  const uint64_t version = Board()["version"].get<uint64_t>();
  EventReader first(server_->Port());
  EventReader second(server_->Port());
  ASSERT_TRUE(first.SawVersion(version, std::chrono::seconds(10)));
  ASSERT_TRUE(second.SawVersion(version, std::chrono::seconds(10)));
  ASSERT_EQ(MoveJob(1, "unassigned", 3)->status, 200);
  const uint64_t moved = Board()["version"].get<uint64_t>();
  EXPECT_GT(moved, version);
  EXPECT_TRUE(first.SawVersion(moved, std::chrono::seconds(10)));
  EXPECT_TRUE(second.SawVersion(moved, std::chrono::seconds(10)));
}

// Another workstation gives job 7 to ANNA KOWALSKI as a save does, its mark first and then her
// list, replaced whole by a rename. Written straight into the files: the server's check runs on
// its own thread meanwhile, and the engine serves one thread at a time.
TEST_F(ServerApiTest, AnotherWorkstationsSaveReachesThePages) {
  ServerOptions options;
  options.check_period = std::chrono::milliseconds(100);
  StartServer(options);
  const uint64_t version = Board()["version"].get<uint64_t>();
  EventReader page(server_->Port());
  ASSERT_TRUE(page.SawVersion(version, std::chrono::seconds(10)));

  {
    std::fstream invoices(share_.DataDirectory() / "INVDB", std::ios::in | std::ios::out | std::ios::binary);
    invoices.seekp(static_cast<std::streamoff>(records_[7]) * share::kInvoiceRecordLength + invol::Offset(invol::kMechanic));
    invoices.put(4);
  }
  const std::filesystem::path list = share_.DataDirectory() / "SCHEDULE.4";
  share::WriteBinaryFile(list.string() + ".new", ScheduleLine(Job(17), 7) + "\r\n");
  std::filesystem::rename(list.string() + ".new", list);

  EXPECT_TRUE(page.SawVersion(version + 1, std::chrono::seconds(10)));
  const json board = Board();
  EXPECT_EQ(JobsOfLane(Lane(board, 4)), (std::vector<int32_t>{7}));
  EXPECT_EQ(JobsOfLane(Lane(board, "unassigned")), (std::vector<int32_t>{1, 2, 3, 4}));
  // The move the server saw is in its log: the job's card says where the job went, and where from.
  auto res = client_->Get("/api/jobs/7");
  ASSERT_TRUE(res);
  const std::string last = json::parse(res->body).value("lastMove", "");
  EXPECT_EQ(last.rfind("moved to " + Lane(board, 4)["name"].get<std::string>() + " on another workstation at ", 0), 0u)
      << res->body;
}

TEST_F(ServerApiTest, EventStreamsAreBounded) {
  ServerOptions options;
  options.event_streams = 2;
  options.workers = 2;
  StartServer(options);
  EventReader first(server_->Port());
  EventReader second(server_->Port());
  ASSERT_TRUE(first.SawVersion(1, std::chrono::seconds(10)));
  ASSERT_TRUE(second.SawVersion(1, std::chrono::seconds(10)));
  EventReader third(server_->Port());
  EXPECT_EQ(third.Ended(std::chrono::seconds(10)), 503);
  // The requests of the pages are still answered beside the open streams.
  EXPECT_EQ(MoveJob(1, "unassigned", 3)->status, 200);
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6, 1}));
}

// Connections that open and send nothing (or trickle) hold a thread each only until the read
// timeout: a page's move gets through after them, however many there were.
TEST_F(ServerApiTest, SilentConnectionsDoNotLockThePagesOut) {
  ServerOptions options;
  options.workers = 2;
  options.event_streams = 1;
  options.queued = 4;
  options.read_timeout = std::chrono::seconds(1);
  StartServer(options);
  HoldSilentConnections(12, "POST /api/move HTTP/1.1\r\n");  // a request that never ends
  client_->set_read_timeout(60, 0);
  auto res = MoveJob(1, "unassigned", 3);
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(Saved(3), (std::vector<int32_t>{5, 6, 1}));
}

}  // namespace
}  // namespace tervalo
