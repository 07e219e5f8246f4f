// The board's actions on a small company, each between two marks that a system-call trace shows,
// with the calls the host's share meter counted for it: what a test compares with the trace.
//
//   share_calls_probe DIR
//
// Builds a small scattered company under DIR (DIR/unc, DIR/tmp), then runs start-up, Refresh,
// Update with nothing moved, Update after moves, the work sheet of the longest list and the card
// of its first job. Before each action it looks up "/share-calls-mark/NAME" (a path that does not
// exist, off the share) and after the last one "/share-calls-mark/end"; it prints one line per
// action: its name, a tab, the calls the meter counted.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/frm_tervalo.h"
#include "board/job_card.h"
#include "environment/shared_instances.h"
#include "host/host.h"
#include "tools/share_builders/scattered_company.h"

namespace tervalo {
namespace {

class ProbeHost : public PosixHost {
 public:
  std::string ComputerName() override { return "PROBE"; }
  uint32_t ResolveHostAddress(std::string_view) override { return 0x7F000001; }
};

void Mark(const std::string& name) {
  const std::string path = "/share-calls-mark/" + name;
  static_cast<void>(::access(path.c_str(), F_OK));
}

int LongestList(const frmTervalo& form) {
  int longest = 0;
  for (int n = 0; n < form.board().mechanics.MechanicCount; ++n) {
    if (form.board().mg[static_cast<size_t>(n)]->Rows() > form.board().mg[static_cast<size_t>(longest)]->Rows()) {
      longest = n;
    }
  }
  return longest;
}

// Moves the first three jobs of the longest list to the list after it.
void MoveThreeJobs(frmTervalo& form) {
  BoardState& board = form.board();
  const int from = LongestList(form);
  const int to = (from + 1) % board.mechanics.MechanicCount;
  for (int moved = 0; moved < 3 && board.Mg(from).Rows() > 0; ++moved) {
    board.Mg(to).AddItem(board.Mg(from).TextMatrix(0, 0));
    board.Mg(from).RemoveItem(0);
  }
}

int Run(const std::filesystem::path& dir) {
  ProbeHost host;
  const ScopedHost scoped(host);
  share::ScatteredCompanyOptions options;
  options.jobs = 300;
  options.mechanics = 6;
  share::BuildScatteredCompany(dir, host.ComputerName(), options);
  ::setenv("TERVALO_UNC_ROOT", (dir / "unc").c_str(), 1);
  ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
  ResetSharedInstances();
  frmTervalo form;
  const std::vector<std::pair<std::string, std::function<void()>>> actions = {
      {"start-up", [&] { if (!form.Form_Load()) std::exit(1); }},
      {"refresh", [&] { form.btnRefresh_Click(); }},
      {"update-unchanged", [&] { form.btnUpdate_Click(); }},
      {"update-after-moves", [&] { MoveThreeJobs(form); form.btnUpdate_Click(); }},
      {"work-sheet", [&] { form.PrintList(LongestList(form), kSheet80Columns); }},
      {"job-card", [&] {
         const GridModel& grid = form.board().Mg(LongestList(form));
         if (grid.Rows() > 0) static_cast<void>(ShowJob(form.Engine(), grid.TextMatrix(0, 0), form.board().settings.TallRows));
       }},
  };
  std::vector<std::pair<std::string, int64_t>> counted;
  for (const auto& [name, action] : actions) {
    Mark(name);
    const int64_t before = host.share_meter().counts().Total();
    action();
    counted.emplace_back(name, host.share_meter().counts().Total() - before);
  }
  Mark("end");
  ResetSharedInstances();
  for (const auto& [name, calls] : counted) std::printf("%s\t%lld\n", name.c_str(), static_cast<long long>(calls));
  return 0;
}

}  // namespace
}  // namespace tervalo

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: share_calls_probe DIR\n");
    return 2;
  }
  return tervalo::Run(argv[1]);
}
