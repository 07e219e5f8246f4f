// A mechanic's work sheet as PDF from the browser board's server: made by the desktop board
// program from the lists the server saved (so a move is on the next sheet), named as the desktop
// names it, and every way making it can fail answered with a clear error.

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "tests/server/board_server_fixture.h"

namespace tervalo {
namespace {

// The company of BoardServerTest; the board program finds its workstation by this machine's name.
class WorkSheetApiTest : public BoardServerTest {
 protected:
  void SetUp() override {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    host_.computer_name = name;
    BoardServerTest::SetUp();
  }

  // A server whose sheets `program` makes, given up after `timeout`.
  void StartWith(std::string program, std::chrono::seconds timeout = std::chrono::seconds(120)) {
    ServerOptions options;
    options.sheets.program = std::move(program);
    options.sheets.timeout = timeout;
    StartServer(options);
    client_->set_read_timeout(120, 0);  // a sheet takes the board program's start-up
  }

  // A stand-in for the board program: a shell script in the test's folder.
  std::string Script(const std::string& name, const std::string& body) {
    const std::filesystem::path path = temp_dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path.string();
  }

  // The words of a PDF, through poppler's pdftotext.
  std::string PdfText(const std::string& pdf) {
    const std::filesystem::path file = temp_dir_ / "got.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    std::string text;
    if (std::FILE* out = ::popen(("pdftotext -layout '" + file.string() + "' -").c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
      ::pclose(out);
    }
    return text;
  }
};

TEST_F(WorkSheetApiTest, TheSheetIsTheDesktopsSheetOfTheListAsSaved) {
  StartWith(TERVALO_BOARD_PROGRAM);
  // Job 1 goes to DAVE RUIZ through the server, which saves it at once.
  MoveRequest move;
  move.job = 1;
  move.from = {true, 0};
  move.to = {false, 3};
  ASSERT_EQ(service_->Move(move, "page-a").status, 200);

  for (const char* columns : {"80", "40"}) {
    SCOPED_TRACE(columns);
    const auto res = client_->Get(std::string("/api/sheets/3?columns=") + columns);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/pdf");
    EXPECT_NE(res->get_header_value("Content-Disposition").find("filename=\"Work sheet DAVE RUIZ "), std::string::npos)
        << res->get_header_value("Content-Disposition");
    // The jobs of the sheet in their order: DAVE RUIZ's two, then the one just moved to him.
    const std::string text = PdfText(res->body);
    std::vector<std::string> jobs;
    const std::regex job_label(R"(Job: (\d+))");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), job_label); m != std::sregex_iterator(); ++m) {
      jobs.push_back((*m)[1]);
    }
    EXPECT_EQ(jobs, (std::vector<std::string>{"5", "6", "1"})) << text;
    EXPECT_EQ(text.rfind("DAVE RUIZ", 0), 0u) << text;
  }
  // Nothing of the made sheets is left in the temporary folder.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("tervalo-sheet-", 0), std::string::npos) << entry.path();
  }
}

struct SheetFailure {
  const char* name;
  std::string script;  // the stand-in program's body; empty: no such program
  int status;
  const char* says;
};

TEST_F(WorkSheetApiTest, EveryFailureOfTheProgramIsAnsweredWithItsReason) {
  const std::vector<SheetFailure> failures = {
      {"missing", "", 500, "cannot start "},
      {"refuses", "echo 'tervalo: the board has no mechanic 3' >&2; exit 1", 500,
       "The work sheet could not be made: the board has no mechanic 3"},
      {"hangs", "exec sleep 30", 504, "took longer than 1 s"},
      {"not-pdf", "for a; do last=$a; done; echo hello > \"$last\"", 500, "the document is not a PDF"},
      {"no-file", "exit 0", 500, "no document came"},
  };
  for (const SheetFailure& f : failures) {
    SCOPED_TRACE(f.name);
    const std::string program = f.script.empty() ? (temp_dir_ / "no-such-program").string() : Script(f.name, f.script);
    StartWith(program, std::chrono::seconds(1));
    const auto res = client_->Get("/api/sheets/3");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, f.status) << res->body;
    EXPECT_NE(res->body.find(f.says), std::string::npos) << res->body;
    StopServer();
  }
}

TEST_F(WorkSheetApiTest, WrongRequestsAreRefusedBeforeAnyProgramRuns) {
  // The stand-in leaves a mark when it runs.
  const std::filesystem::path ran = temp_dir_ / "ran";
  StartWith(Script("marks", "touch '" + ran.string() + "'; exit 1"));
  const struct {
    const char* path;
    int status;
  } cases[] = {
      {"/api/sheets/3?columns=132", 400}, {"/api/sheets/9", 404}, {"/api/sheets/abc", 404}, {"/api/sheets/1234", 404}};
  for (const auto& c : cases) {
    const auto res = client_->Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path << " " << res->body;
  }
  EXPECT_FALSE(std::filesystem::exists(ran));
  StopServer();
  StartWith("");
  const auto res = client_->Get("/api/sheets/3");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503) << res->body;
}

}  // namespace
}  // namespace tervalo
