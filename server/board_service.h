#pragma once
// The board as the browser board's server keeps it: one frmTervalo on the company's files, each
// move applied and saved at once through the board's own moves and Update (lists, then marks,
// with the check of what other workstations saved meanwhile), undo per user, the job card, and
// the change check that brings in what other workstations saved. Every operation holds the one
// lock of the service: the engine and the board are used by one thread at a time.
//
// Thread rules: every public member may be called from any thread.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/thread_annotations.h"

#include "board/frm_tervalo.h"

namespace tervalo {

class Host;

// A list of the board as requests name it: the unassigned jobs, or a mechanic by number.
struct ListName {
  bool unassigned = false;
  int mechanic_number = 0;
  friend bool operator==(const ListName&, const ListName&) = default;
};

// A move asked for: the job (and, on tall rows, the request its row shows) from one list to
// another, in front of the job `before` on the target list or at its end. The unassigned jobs
// keep their sort order, so a place there is not chosen.
struct MoveRequest {
  int32_t job = 0;
  int32_t request = 0;
  ListName from;
  ListName to;
  std::optional<int32_t> before;
};

// A job another workstation moved, as the change check found it: on list `to` now, on `from` before.
struct SeenMove {
  int32_t job = 0;
  ListName from;
  ListName to;
  std::string to_name;  // the list's caption ("DAVE RUIZ", "Unassigned Jobs")
};

// What an operation answers: an HTTP status and a JSON body ({"error": ...} when refused).
struct ServiceAnswer {
  ServiceAnswer() = default;
  ServiceAnswer(int status_code, nlohmann::json json_body, std::shared_ptr<const std::string> body_text = nullptr)
      : status(status_code), body(std::move(json_body)), text(std::move(body_text)) {}
  int status = 200;
  nlohmann::json body;
  // The body as text already, in place of `body` (the board, made once for each version).
  std::shared_ptr<const std::string> text;
};

// The share calls and time of the last move, for the figures a benchmark reports.
struct MoveFigures {
  int64_t share_calls = 0;
  double milliseconds = 0;
};

class BoardService {
 public:
  // `configuration_file`: the catalog configuration to read instead of the workstation's own
  // (empty: the workstation's). `host`: the host the engine reads the share through; its share
  // calls are counted when it is a PosixHost.
  BoardService(Host& host, std::string configuration_file);
  ~BoardService();
  BoardService(const BoardService&) = delete;
  BoardService& operator=(const BoardService&) = delete;

  // Starts the board on the company's files. Throws EngineError when the data cannot be read;
  // false when the configuration file is missing (the reason in `error`).
  bool Start(std::string& error);

  // The board as the page shows it, with its version.
  ServiceAnswer Board();
  // Applies one move and saves it; refused (with the reason and the jobs named) when the job is
  // not where the page showed it, the lists cannot take it, or another workstation changed the
  // same jobs or lists meanwhile. Nothing changes when refused.
  // `figures`, when given, gets the move's calls on the share and time.
  ServiceAnswer Move(const MoveRequest& request, const std::string& user, MoveFigures* figures = nullptr);
  // Takes back the last move of this user that is still as it was left, as a move of its own;
  // the answer names the move made ("job", "request", "from", "to").
  ServiceAnswer Undo(const std::string& user);
  // One mechanic's list, as the board's answer with that lane alone (no notices, which may name
  // other lists); 404 when the mechanic is not on the board.
  ServiceAnswer List(int mechanic_number);
  // The caption of a list as the board shows it ("DAVE RUIZ", "Unassigned Jobs"), in UTF-8.
  std::string ListCaptionOf(const ListName& list);
  // The list that holds a job (its row of `request` on tall rows, when not 0) now.
  std::optional<ListName> WhereIsJob(int32_t job, int32_t request);
  // A mechanic's work sheet (40 or 80 columns) as its rows of cells, as the printed sheet has
  // them: {"name", "columns", "rows": [[cell, ...], ...]}.
  ServiceAnswer Sheet(int mechanic_number, int columns);
  // The job card of a job on the board.
  ServiceAnswer Card(int32_t job, int32_t request);
  // The document name of the work sheet of the mechanic with this number, as the desktop names
  // it for today ("Work sheet DAVE RUIZ 2026-12-11"); nothing when the board has no such mechanic.
  std::optional<std::string> SheetName(int mechanic_number);
  // Saves (nothing is unsaved but after a failed save) and reads the board again.
  ServiceAnswer Refresh();

  // Looks for what other workstations saved (lists, jobs come or gone) and, when something
  // changed, reads the board again. Called by the server's check loop; the files are looked at
  // without holding the lock. True when the board changed. With `seen`, the jobs that stand on
  // another list after the reading than before it (moved on a desktop board) are added to it.
  bool CheckForChanges(std::vector<SeenMove>* seen = nullptr);

  // Grows by one with every change of the board; pages ask for the board again when it grows.
  uint64_t Version() const;
  // Called (without the lock held) after each change of the board, with the new version.
  void SetChangeListener(std::function<void(uint64_t version)> listener);

  // Undo steps kept per user, and users kept.
  static constexpr size_t kUndoDepth = 50;
  static constexpr size_t kUndoUsers = 256;

 private:
  struct UndoStep {
    MoveRequest move;  // the move that takes it back
  };

  // The board as JSON text: every lane, or the lane of one grid alone.
  std::string BoardText(std::optional<int> only_grid = std::nullopt) const REQUIRES(mutex_);
  ServiceAnswer ApplyMove(const MoveRequest& request, std::optional<MoveRequest>& undo) REQUIRES(mutex_);
  // Reads the board again after another workstation's change.
  void Reload() REQUIRES(mutex_);
  std::string ListCaptionOfLocked(const ListName& list) REQUIRES(mutex_);
  // The jobs on another list in `after` than in `before`, as moves another workstation made.
  void AddSeenMoves(const std::map<int32_t, ListName>& before, const std::map<int32_t, ListName>& after,
                    std::vector<SeenMove>& seen) REQUIRES(mutex_);
  void Changed() REQUIRES(mutex_);  // the version grows, the listener is told after unlocking
  void TellListener();
  std::vector<std::string> TakeMessages();

  Host& host_;
  std::string configuration_file_;
  mutable Mutex mutex_;
  frmTervalo form_ GUARDED_BY(mutex_);
  uint64_t version_ GUARDED_BY(mutex_) = 1;
  uint64_t told_version_ GUARDED_BY(mutex_) = 0;
  // The board's messages of one operation; a host's messages may come from any thread.
  Mutex messages_mutex_;
  std::vector<std::string> messages_ GUARDED_BY(messages_mutex_);
  std::deque<std::string> notices_ GUARDED_BY(mutex_);  // what reloads found, newest last
  std::map<std::string, std::deque<UndoStep>> undo_ GUARDED_BY(mutex_);
  std::deque<std::string> undo_users_ GUARDED_BY(mutex_);  // oldest user first
  std::optional<UpdateQuestion> refused_question_ GUARDED_BY(mutex_);  // set while a move is saved
  bool refusing_ GUARDED_BY(mutex_) = false;
  std::vector<std::string> check_problems_ GUARDED_BY(mutex_);
  mutable std::optional<std::pair<uint64_t, std::shared_ptr<const std::string>>> board_cache_ GUARDED_BY(mutex_);
  std::function<void(uint64_t)> listener_;           // set before serving
  Mutex listener_mutex_;  // one listener call at a time
};

// The text of the record files (one byte a character, as the desktop shows it: each byte its own
// Latin-1 character) as UTF-8 for the page.
std::string Latin1ToUtf8(std::string_view text);
// Appends record text as a JSON string: each byte its Latin-1 character in UTF-8, quotes,
// backslashes and control bytes escaped.
void AppendJsonString(std::string& out, std::string_view text);
// A colour of the board (&HBBGGRR, or a system colour) as "#rrggbb".
std::string CssColor(Color color);

}  // namespace tervalo
