#pragma once
// A mechanic's work sheet as PDF for the browser board. The sheet is made by the desktop board
// program itself (`tervalo --print N --columns 40|80 --pdf FILE`, without a display), so that a
// sheet from the browser is the very sheet the desktop prints: the same rows, the same page
// breaks, the same fonts. The server saves every move at once, so the lists that program reads
// are the board the page shows.
//
// Thread rules: Make may be called from any thread; one sheet is made at a time, others wait.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace tervalo {

struct SheetProgram {
  std::string program;  // the desktop board program; empty: the server makes no sheets
  std::string ini;      // the catalog configuration it is given (empty: the workstation's own)
  std::chrono::seconds timeout{60};
  std::chrono::seconds wait{30};  // how long a request waits for another sheet to be made
  size_t max_bytes = 32 * 1024 * 1024;
};

struct MadeSheet {
  int status = 200;   // 200, or the HTTP status of the failure
  std::string pdf;    // the document when made
  std::string error;  // why not, for the page
};

class WorkSheetMaker {
 public:
  explicit WorkSheetMaker(SheetProgram program) : program_(std::move(program)) {}

  // The sheet of the mechanic with this number in the form of `columns` (40 or 80).
  MadeSheet Make(int mechanic_number, int columns);

 private:
  MadeSheet Run(int mechanic_number, int columns);

  SheetProgram program_;
  std::timed_mutex busy_;  // one program at a time: each reads the whole board
};

}  // namespace tervalo
