/*
 * Serves the browser board's requests from one board model, `form_`, guarded by `mutex_`. Reads
 * (`Board`, `List`, `Sheet`, `Card`) build JSON answers from `form_.board()`. `Board` reuses a
 * prebuilt text string for each version. `Move` and `Undo` replay the desktop drag through
 * `form_.moves()` and save at once, and a save that meets another workstation's changes is taken
 * back. `Refresh` and `CheckForChanges` read the lists again. Every change goes through `Changed`,
 * which bumps `version_` and drops the cached text. `TellListener`, called after the lock is
 * released, reports each new version once. Message boxes raised by the board are collected in
 * `messages_` under their own mutex and drained with `TakeMessages` before and after each
 * operation, so an answer carries only what that operation raised.
 */
#include "server/board_service.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "base/engine_error.h"
#include "engine/business_basic.h"
#include "board/job_card.h"
#include "board/job_search.h"
#include "board/job_text.h"
#include "board/list_watch.h"
#include "board/print_list.h"
#include "environment/shared_instances.h"
#include "host/host.h"

namespace tervalo {

using nlohmann::json;

namespace {

// `notices_` is trimmed to the newest 20 after start-up and after each reload, dropping the oldest
// first.
constexpr size_t kNoticesKept = 20;

// The message is converted from Latin-1 and put under "error" next to any details, such as
// {"jobs":[...]}, that tell the page which jobs to mark.
ServiceAnswer Refused(int status, std::string message, json details = json::object()) {
  json body = std::move(details);
  body["error"] = Latin1ToUtf8(message);
  return {status, std::move(body)};
}

int GridOf(const BoardState& board, const ListName& list) {
  // For a number not among the mechanics this is below zero. Callers check `list.unassigned`
  // first, because the grid number alone does not tell a missing mechanic from the unassigned
  // grid.
  return list.unassigned ? kUnassigned : board.mechanics.IndexOf(list.mechanic_number);
}

// The unassigned grid keeps a job's text in column 1 and a mechanic's grid in column 0. `Card`
// reads the same columns.
int TextCol(int grid) { return grid == kUnassigned ? 1 : 0; }

GridModel& GridAt(BoardState& board, int grid) { return grid == kUnassigned ? board.g : board.Mg(grid); }

// The row of a job on a grid: the row of its request on tall rows when a request is named, else
// its first row; -1 when the grid does not hold it.
int RowOf(const GridModel& grid, int32_t job, int32_t request) {
  for (int r = 0; r < grid.Rows(); ++r) {
    const RowJob& row = grid.JobOf(r);
    // A request of 0 matches any request, so the job's first row wins.
    if (row.job_number == job && (request == 0 || row.request == request)) return r;
  }
  return -1;
}

std::string ListCaption(const BoardState& board, int grid) {
  return grid == kUnassigned ? "Unassigned Jobs" : board.mechanics.MechanicName[static_cast<size_t>(grid)];
}

std::string ListPhrase(const BoardState& board, int grid) {
  return grid == kUnassigned ? "the unassigned jobs" : ListCaption(board, grid) + "'s list";
}

bool OnBoard(BoardState& board, int32_t job, int32_t request) {
  if (RowOf(board.g, job, request) >= 0) return true;
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) {
    if (RowOf(board.Mg(n), job, request) >= 0) return true;
  }
  return false;
}

// Where the board has a job now, for telling a page whose view is out of date.
std::string WhereIs(BoardState& board, int32_t job, int32_t request) {
  if (RowOf(board.g, job, request) >= 0) return "it is among the unassigned jobs";
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) {
    if (RowOf(board.Mg(n), job, request) >= 0) return "it is on " + ListPhrase(board, n);
  }
  return "it is not on the board (finished, deleted or held)";
}

json ListJson(const ListName& list) {
  // A list's id is either the string "unassigned" or a mechanic's number, so pages receive a field
  // of mixed type.
  if (list.unassigned) return "unassigned";
  return list.mechanic_number;
}

ListName NameOf(const BoardState& board, int grid) {
  if (grid == kUnassigned) return {true, 0};
  return {false, board.mechanics.MechanicNumber[static_cast<size_t>(grid)]};
}

// The list each job of the board stands on (a job on two lists: the first in board order).
std::map<int32_t, ListName> ListsOfJobs(BoardState& board) {
  // `emplace` never overwrites and the loop starts with the unassigned grid, so a job on several
  // grids keeps the first one.
  std::map<int32_t, ListName> lists;
  for (int grid = kUnassigned; grid < board.mechanics.MechanicCount; ++grid) {
    const GridModel& rows = GridAt(board, grid);
    for (int r = 0; r < rows.Rows(); ++r) lists.emplace(rows.JobOf(r).job_number, NameOf(board, grid));
  }
  return lists;
}

// One row as JSON text, written straight into `out`: a board of ten thousand jobs is made this way
// several times faster than through JSON objects.
void AppendRowJson(std::string& out, const GridModel& grid, int r, int col) {
  const RowJob& job = grid.JobOf(r);
  const GridCell& cell = grid.Cell(r, col);
  // Each row gives its job, request, reference, the finished and hidden flags, its text split into
  // lines, and its cell colours. A cell with no colour of its own becomes white on black.
  out += "{\"job\":" + std::to_string(job.job_number) + ",\"request\":" + std::to_string(job.request) +
         ",\"reference\":" + std::to_string(job.reference) + ",\"finished\":" + (job.finished ? "true" : "false") +
         ",\"hidden\":" + (grid.RowHidden(r) ? "true" : "false") + ",\"lines\":[";
  bool first = true;
  for (const std::string& line : SplitLines(grid.TextMatrix(r, col))) {
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, line);
  }
  out += "],\"back\":\"" + CssColor(cell.back.value_or(kWhite)) + "\",\"fore\":\"" +
         CssColor(cell.fore.value_or(kBlack)) + "\"}";
}

json CardJson(const JobCard& card) {
  json items = json::array();
  for (const CardItem& item : card.items) {
    items.push_back({{"text", Latin1ToUtf8(item.text)}, {"back", CssColor(item.back)}});
  }
  // Cuts an address into 30-character lines and trims their trailing spaces. For example, a
  // 45-character address gives characters 0–29 and 30–44; an empty address gives an empty array.
  const auto lines = [](const std::string& address) {
    json out = json::array();
    for (size_t at = 0; at < address.size(); at += 30) {
      std::string line = address.substr(at, 30);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(Latin1ToUtf8(line));
    }
    return out;
  };
  std::string date_in;
  // An empty date gives "". Otherwise the date is MM/DD/YY: adding 100 and dropping the first
  // digit pads to two digits, so month 7 becomes 107 and then "07", and the year keeps only its
  // last two digits.
  if (card.date_in.day != kEmptyDate) {
    const std::chrono::year_month_day ymd{card.date_in.day};
    const auto two = [](unsigned v) { return std::to_string(v % 100 + 100).substr(1); };
    date_in = two(static_cast<unsigned>(ymd.month())) + "/" + two(static_cast<unsigned>(ymd.day())) + "/" +
              two(static_cast<unsigned>(static_cast<int>(ymd.year())));
  }
  return {{"caption", Latin1ToUtf8(card.caption)},
          {"account", card.account},
          {"shipto", Latin1ToUtf8(card.shipto)},
          {"billtoAddress", lines(card.address_billto)},
          {"shiptoAddress", lines(card.address_shipto)},
          {"unit", Latin1ToUtf8(card.part)},
          {"delivery", Latin1ToUtf8(card.delivery)},
          {"serial1", Latin1ToUtf8(card.sn1)},
          {"serial2", Latin1ToUtf8(card.sn2)},
          {"meter", Latin1ToUtf8(card.meter)},
          {"priority", Latin1ToUtf8(card.priority)},
          {"dateIn", date_in},
          {"purchase", card.purchase},
          {"warranty", card.warranty},
          {"extendedWarranty", card.ext_warranty},
          {"items", std::move(items)}};
}

int64_t ShareCalls(Host& host) {
  // Only a `PosixHost` counts share calls; on any other host the count in a move's figures is 0.
  if (auto* posix = dynamic_cast<PosixHost*>(&host)) return posix->share_meter().counts().Total();
  return 0;
}

}  // namespace

// A byte below 0x80 is copied; every other byte becomes two. For example, 0xE9 gives 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  out.push_back('"');
}

std::string CssColor(Color color) {
  // The two system colours used on the board map to white and black; any other system colour
  // becomes white before its channels are read.
  if (color == kSystemWindowBackground) color = kWhite;
  if (color == kSystemButtonText) color = kBlack;
  if (IsSystemColor(color)) color = kWhite;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string css = "#";
  // Each channel becomes two hex digits: red 255, green 128 and blue 0 give "#ff8000".
  for (const int part : {Red(color), Green(color), Blue(color)}) {
    css.push_back(kHex[part >> 4]);
    css.push_back(kHex[part & 15]);
  }
  return css;
}

BoardService::BoardService(Host& host, std::string configuration_file)
    : host_(host), configuration_file_(std::move(configuration_file)) {}

// The handler captures `this`, so it is removed before the service goes away.
BoardService::~BoardService() { host_.SetMessageBoxHandler(nullptr); }

bool BoardService::Start(std::string& error) {
  // Held for the whole start-up, because the conflict question set below asserts that `mutex_` is
  // held.
  const MutexLock lock(mutex_);
  // The board's messages (a move it refuses, a list it could not save) go to the request that
  // caused them; what start-up and reloads find goes to the notices every page shows.
  host_.SetMessageBoxHandler([this](const MessageBoxRequest& m) {
    // `messages_` has a mutex of its own, so the handler never needs `mutex_`, which the request
    // calling into the board already holds.
    const MutexLock messages_lock(messages_mutex_);
    messages_.push_back(m.text);
  });
  if (!configuration_file_.empty()) form_.SetConfigurationFile(configuration_file_);
  form_.KeepNotices({});
  // Without an answer from a person, what another workstation saved is kept (the default answer)
  // except while a move is being saved: then the move is refused and taken back instead.
  form_.SetConflictQuestion([this](const UpdateQuestion& question) -> std::optional<UpdateAnswer> {
    mutex_.AssertHeld();  // asked by a save, which runs under the lock
    // `refusing_` is true only while `ApplyMove` saves. The question is then only recorded and
    // left unanswered, and `ApplyMove` takes the move back afterwards.
    if (refusing_) {
      refused_question_ = question;
      return std::nullopt;
    }
    return DefaultAnswer(question);
  });
  if (!form_.Form_Load()) {
    const std::vector<std::string> messages = TakeMessages();
    // The first message the board raised while loading becomes the reason start-up failed.
    error = messages.empty() ? "the catalog configuration could not be read" : messages.front();
    return false;
  }
  for (const Notice& notice : form_.TakeNotices()) notices_.push_back(notice.MessageText());
  for (std::string& message : TakeMessages()) notices_.push_back(std::move(message));
  while (notices_.size() > kNoticesKept) notices_.pop_front();
  return true;
}

std::vector<std::string> BoardService::TakeMessages() {
  std::vector<std::string> taken;
  const MutexLock messages_lock(messages_mutex_);
  // The swap empties `messages_` in one step. Calling this before an operation discards leftovers,
  // and calling it after returns what the operation raised.
  taken.swap(messages_);
  return taken;
}

uint64_t BoardService::Version() const {
  const MutexLock lock(mutex_);
  return version_;
}

void BoardService::SetChangeListener(std::function<void(uint64_t)> listener) {
  const MutexLock lock(listener_mutex_);
  // A mutex of its own, so `TellListener` can call the listener without holding `mutex_`.
  listener_ = std::move(listener);
}

// Called with `mutex_` held. Dropping the cache makes the next `Board` build its text again for
// the new version.
void BoardService::Changed() {
  ++version_;
  board_cache_.reset();
}

void BoardService::TellListener() {
  uint64_t version = 0;
  {
    const MutexLock lock(mutex_);
    // Several changes between two calls give a single call with the newest version.
    if (told_version_ == version_) return;
    told_version_ = version_;
    version = version_;
  }
  // `mutex_` is released by now, so the listener may call back into the service, for example
  // `Version`.
  const MutexLock lock(listener_mutex_);
  if (listener_) listener_(version);
}

// Called with `mutex_` held. The legend lists priorities 1 to kPriorities, with trailing spaces
// trimmed from their names.
std::string BoardService::BoardText(std::optional<int> only_grid) const {
  const BoardState& board = form_.board();
  json legend = json::array();
  for (int p = 1; p <= kPriorities; ++p) {
    std::string name = board.settings.PriorityName(p);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    legend.push_back({{"priority", p}, {"name", Latin1ToUtf8(name)}, {"color", CssColor(board.settings.PriorityColorOf(p))}});
  }
  json notices = json::array();
  json problems = json::array();
  // What the notices and problems say names other lists: one list's view leaves them out.
  for (const std::string& notice : notices_) {
    if (!only_grid) notices.push_back(Latin1ToUtf8(notice));
  }
  for (const std::string& problem : check_problems_) {
    if (!only_grid) problems.push_back(Latin1ToUtf8(problem));
  }
  // Invalid UTF-8 is replaced rather than thrown when the head is dumped.
  const json head = {{"version", version_},
                     {"caption", Latin1ToUtf8(frmTervalo::Caption())},
                     {"status", Latin1ToUtf8(form_.Status())},
                     {"tallRows", board.settings.TallRows},
                     {"showAll", board.chkHide},
                     {"legend", std::move(legend)},
                     {"finished", {{"back", CssColor(kSystemButtonText)}, {"fore", CssColor(kWhite)}}},
                     {"notices", std::move(notices)},
                     {"problems", std::move(problems)}};
  // The object's closing brace gives way to the lanes, each an object whose brace gives way to its jobs.
  std::string text = head.dump(-1, ' ', false, json::error_handler_t::replace);
  // A compact dump ends with '}', so removing it lets the lanes be appended: {"version":3,...}
  // becomes {"version":3,...,"lanes":[...]} once the closing "]}" is added.
  text.pop_back();
  text += ",\"lanes\":[";
  const auto lane = [&](int grid) {
    const GridModel& model = grid == kUnassigned ? board.g : *board.mg[static_cast<size_t>(grid)];
    json out = {{"id", ListJson(NameOf(board, grid))},
                {"name", Latin1ToUtf8(ListCaption(board, grid))},
                {"count", OpenJobCount(model)}};
    // Only mechanic lanes report whether the board saved their list and why not.
    if (grid != kUnassigned) {
      const ScheduleState& state = board.schedules[static_cast<size_t>(grid)];
      out["saved"] = state.loaded;
      out["problem"] = Latin1ToUtf8(state.problem);
    }
    // A comma goes between lanes, except before the first one, which directly follows '['.
    if (text.back() != '[') text += ',';
    text += out.dump(-1, ' ', false, json::error_handler_t::replace);
    // The lane's closing brace is dropped the same way, so its jobs array can be written straight
    // into the text.
    text.pop_back();
    text += ",\"jobs\":[";
    for (int r = 0; r < model.Rows(); ++r) {
      if (r > 0) text += ',';
      AppendRowJson(text, model, r, TextCol(grid));
    }
    text += "]}";
  };
  // A single list's view holds only its own lane.
  if (only_grid) {
    lane(*only_grid);
  } else {
    lane(kUnassigned);
    for (int n = 0; n < board.mechanics.MechanicCount; ++n) lane(n);
  }
  text += "]}";
  return text;
}

ServiceAnswer BoardService::List(int mechanic_number) {
  const MutexLock lock(mutex_);
  const int grid = form_.board().mechanics.IndexOf(mechanic_number);
  if (grid < 0) return Refused(404, "There is no mechanic " + std::to_string(mechanic_number) + " on the board.");
  // A list's text is built on every request; only the whole board's text is cached.
  return {200, json(), std::make_shared<const std::string>(BoardText(grid))};
}

std::string BoardService::ListCaptionOf(const ListName& list) {
  const MutexLock lock(mutex_);
  return ListCaptionOfLocked(list);
}

// Needs `mutex_` held, which is why `AddSeenMoves` uses it from inside the lock. A mechanic
// missing from the board is named "mechanic N".
std::string BoardService::ListCaptionOfLocked(const ListName& list) {
  const BoardState& board = form_.board();
  const int grid = GridOf(board, list);
  if (!list.unassigned && grid < 0) return "mechanic " + std::to_string(list.mechanic_number);
  return Latin1ToUtf8(ListCaption(board, grid));
}

std::optional<ListName> BoardService::WhereIsJob(int32_t job, int32_t request) {
  const MutexLock lock(mutex_);
  BoardState& board = form_.board();
  // The unassigned grid is searched first, then the mechanics in board order.
  if (RowOf(board.g, job, request) >= 0) return ListName{true, 0};
  for (int n = 0; n < board.mechanics.MechanicCount; ++n) {
    if (RowOf(board.Mg(n), job, request) >= 0) return NameOf(board, n);
  }
  return std::nullopt;
}

ServiceAnswer BoardService::Sheet(int mechanic_number, int columns) {
  const MutexLock lock(mutex_);
  BoardState& board = form_.board();
  const int grid = board.mechanics.IndexOf(mechanic_number);
  if (grid < 0) return Refused(404, "There is no mechanic " + std::to_string(mechanic_number) + " on the board.");
  // Left-over messages are dropped before printing, and the messages printing raises are dropped
  // after it; neither reaches the answer.
  TakeMessages();
  SheetPageSetup setup;
  try {
    // 40 chooses the 40-column sheet, and any other value the 80-column one. `PrintList` fills
    // `board.PG`, which is read back cell by cell below.
    setup = form_.PrintList(grid, columns == 40 ? kSheet40Columns : kSheet80Columns);
  } catch (const EngineError& error) {
    return Refused(503, "The sheet's jobs could not be read: " + EngineErrorText(error));
  }
  TakeMessages();
  json rows = json::array();
  for (int r = 0; r < board.PG.Rows(); ++r) {
    json cells = json::array();
    for (int c = 0; c < board.PG.Cols(); ++c) cells.push_back(Latin1ToUtf8(board.PG.TextMatrix(r, c)));
    rows.push_back(std::move(cells));
  }
  return {200, {{"name", Latin1ToUtf8(setup.document_name)}, {"columns", columns}, {"rows", std::move(rows)}}};
}

ServiceAnswer BoardService::Board() {
  const MutexLock lock(mutex_);
  // Many pages ask for the same version: the text is made once per version.
  if (!board_cache_ || board_cache_->first != version_) {
    board_cache_.emplace(version_, std::make_shared<const std::string>(BoardText()));
  }
  return {200, json(), board_cache_->second};
}

ServiceAnswer BoardService::Move(const MoveRequest& request, const std::string& user, MoveFigures* figures) {
  ServiceAnswer answer;
  {
    const MutexLock lock(mutex_);
    // The figures measure `ApplyMove` alone, in share calls and milliseconds, inside the lock.
    const int64_t calls_before = ShareCalls(host_);
    const auto started = std::chrono::steady_clock::now();
    std::optional<MoveRequest> undo;
    answer = ApplyMove(request, undo);
    if (figures != nullptr) {
      *figures = {ShareCalls(host_) - calls_before,
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count()};
    }
    // `undo` is set only by a move that was made and saved. Each user keeps up to kUndoDepth
    // steps, and the user is moved to the back of `undo_users_`. Past kUndoUsers users, the stack
    // of the user who moved least recently is dropped.
    if (undo) {
      std::deque<UndoStep>& steps = undo_[user];
      steps.push_back({*undo});
      if (steps.size() > kUndoDepth) steps.pop_front();
      undo_users_.erase(std::remove(undo_users_.begin(), undo_users_.end(), user), undo_users_.end());
      undo_users_.push_back(user);
      while (undo_users_.size() > kUndoUsers) {
        undo_.erase(undo_users_.front());
        undo_users_.pop_front();
      }
    }
  }
  // Called after the lock is released, and even for a refused move; `TellListener` stays silent
  // when the version did not change.
  TellListener();
  return answer;
}

ServiceAnswer BoardService::Undo(const std::string& user) {
  ServiceAnswer answer;
  {
    const MutexLock lock(mutex_);
    auto it = undo_.find(user);
    // This refusal returns before `TellListener`, since nothing changed.
    if (it == undo_.end() || it->second.empty()) return Refused(409, "There is no move of yours to undo.");
    const MoveRequest back = it->second.back().move;
    it->second.pop_back();
    std::optional<MoveRequest> redo;
    // The redo move is not kept, so an undo cannot itself be undone.
    answer = ApplyMove(back, redo);
    // A move that can no longer be taken back (the job moved on meanwhile) is dropped: undoing
    // further back would jump over another person's move.
    if (answer.status != 200) it->second.clear();
    answer.body["undone"] = answer.status == 200;
    answer.body["job"] = back.job;
    answer.body["request"] = back.request;
    answer.body["from"] = ListJson(back.from);
    answer.body["to"] = ListJson(back.to);
  }
  TellListener();
  return answer;
}

// Called with `mutex_` held. The checks run in this order, and each refuses with its own status:
// both lists exist (404); not unassigned to unassigned (400); the job is on its source list (404
// when it is nowhere on the board, 409 when it is elsewhere); a finished job on a mechanic's list
// stays there (409); every mechanic list involved was loaded (409); the job to be placed before is
// on the target (409).
ServiceAnswer BoardService::ApplyMove(const MoveRequest& request, std::optional<MoveRequest>& undo) {
  BoardState& board = form_.board();
  TakeMessages();
  const int from = GridOf(board, request.from);
  const int to = GridOf(board, request.to);
  if (!request.from.unassigned && from < 0) {
    return Refused(404, "There is no mechanic " + std::to_string(request.from.mechanic_number) + " on the board.");
  }
  if (!request.to.unassigned && to < 0) {
    return Refused(404, "There is no mechanic " + std::to_string(request.to.mechanic_number) + " on the board.");
  }
  if (request.from.unassigned && request.to.unassigned) {
    return Refused(400, "The unassigned jobs keep their sort order: a job is not moved within them.");
  }
  GridModel& source = GridAt(board, from);
  GridModel& target = GridAt(board, to);
  const int row = RowOf(source, request.job, request.request);
  if (row < 0 && !OnBoard(board, request.job, request.request)) {
    return Refused(404, "Job " + std::to_string(request.job) + " is not on the board (finished, deleted or held).",
                   {{"jobs", {request.job}}});
  }
  if (row < 0) {
    return Refused(409, "Job " + std::to_string(request.job) + " is not on " + ListPhrase(board, from) + ": " +
                            WhereIs(board, request.job, request.request) + ". The board was changed meanwhile.",
                   {{"jobs", {request.job}}});
  }
  const RowJob job = source.JobOf(row);
  if (from != kUnassigned && job.finished) {
    return Refused(409, "Job " + std::to_string(request.job) + " is finished and stays with its mechanic.",
                   {{"jobs", {request.job}}});
  }
  for (const int grid : {from, to}) {
    if (grid == kUnassigned) continue;
    const ScheduleState& state = board.schedules[static_cast<size_t>(grid)];
    if (!state.loaded) {
      return Refused(409, ListCaption(board, grid) + "'s list is not saved by this board, so no job moves onto it or off it: " +
                              state.problem + ". Refresh reads it again.");
    }
  }
  // By default the job goes to the end. A drop on the unassigned jobs ignores the place, since
  // they keep their sort order.
  int place = target.Rows();
  if (to != kUnassigned && request.before) {
    place = RowOf(target, *request.before, 0);
    if (place < 0) {
      return Refused(409, "Job " + std::to_string(*request.before) + " is not on " + ListPhrase(board, to) + ": " +
                              WhereIs(board, *request.before, 0) + ". The board was changed meanwhile.",
                     {{"jobs", {*request.before}}});
    }
  }
  // What takes the move back: the job from where it goes to where it was, before the job that
  // followed it there.
  MoveRequest back;
  back.job = request.job;
  back.request = job.request;
  back.from = request.to;
  back.to = request.from;
  // The job may fill several tall rows, so the first following row of another job is the one to
  // put it back before. When no such row exists, `before` stays empty and the undo puts the job at
  // the end. Only set for a mechanic's list.
  for (int r = row + 1; r < source.Rows() && from != kUnassigned; ++r) {
    if (source.JobOf(r).job_number != request.job) {
      back.before = source.JobOf(r).job_number;
      break;
    }
  }
  // Dropping a job on its own row or the next one leaves the order as it was. For example, with
  // row 4, a place of 4 or 5 answers 200 with "moved" false, records no undo and keeps the
  // version.
  if (from == to && (place == row || place == row + 1)) {
    return {200, {{"moved", false}, {"version", version_}}};  // dropped on its own place
  }

  // The window's drag: the row selected, dragged, dropped at its place, and taken off its list.
  JobMoves& moves = form_.moves();
  source.Select(row, 0);
  moves.StartDrag(from);
  bool taken = false;
  if (to == kUnassigned) {
    taken = moves.DropOnUnassigned("", {0, 1, 1});
  } else {
    // With the top row at 0, the visible row the drop receives equals `place`.
    target.SetTopRow(0);
    taken = moves.DropOnMechanic(to, "", {place - target.TopRow(), 1, 1});
  }
  moves.CompleteDrag(taken);
  if (!taken) {
    std::string why;
    // The board's own messages say why it refused the drop, and they are joined into the answer.
    for (const std::string& message : TakeMessages()) why += (why.empty() ? "" : " ") + message;
    return Refused(409, "Job " + std::to_string(request.job) + " was not moved" + (why.empty() ? "." : ": " + why),
                   {{"jobs", {request.job}}});
  }
  // The version is raised as soon as the drag is made, before the save; a save that is taken back
  // reloads and raises it again.
  Changed();

  // Saved at once: the lists, then the marks, with the check of what other workstations saved
  // since this board read the lists. A move that meets their changes is taken back.
  refusing_ = true;
  // Cleared so that only a question asked by this save is seen below.
  refused_question_.reset();
  form_.btnUpdate_Click();
  refusing_ = false;
  if (refused_question_) {
    const UpdateQuestion question = *refused_question_;
    refused_question_.reset();
    // The drag is taken back before the reload, so the board shows the other workstation's lists
    // without this move.
    moves.Undo();
    TakeMessages();
    Reload();
    // A `std::set`, so every job named by a conflict is sent once and in order, for the page to
    // mark.
    std::set<int32_t> jobs;
    std::string named;
    for (const JobConflict& conflict : question.jobs) {
      jobs.insert(conflict.key.first);
      named += "\njob " + std::to_string(conflict.key.first) + " is now on " + ListPhrase(board, conflict.there);
    }
    for (const ListConflict& list : question.lists) {
      std::string added;
      for (const int32_t j : list.added_there) {
        jobs.insert(j);
        added += " " + std::to_string(j);
      }
      std::string removed;
      for (const int32_t j : list.removed_there) {
        jobs.insert(j);
        removed += " " + std::to_string(j);
      }
      named += "\n" + ListCaption(board, list.list) + "'s list was changed on another workstation" +
               (added.empty() ? "" : " (jobs added:" + added + ")") + (removed.empty() ? "" : " (jobs taken off:" + removed + ")");
    }
    return Refused(409, "Job " + std::to_string(request.job) + " was not moved: another workstation changed the board meanwhile." +
                            named + "\nThe board now shows their changes.",
                   {{"jobs", json(std::vector<int32_t>(jobs.begin(), jobs.end()))}, {"conflict", true}});
  }
  std::vector<std::string> messages = TakeMessages();
  // The move stays on the board but records no undo, and the answer says it was not saved.
  if (moves.LastSaveFailed()) {
    std::string why;
    for (const std::string& message : messages) why += (why.empty() ? "" : "\n") + message;
    return Refused(503, "The move was made but not saved: " + why + "\nThe next move or Refresh tries again.");
  }
  // An undo is recorded only here, after the move was made and saved without conflict.
  undo = back;
  json body = {{"moved", true}, {"version", version_}, {"status", Latin1ToUtf8(form_.Status())}};
  if (!messages.empty()) {
    json told = json::array();
    for (const std::string& message : messages) told.push_back(Latin1ToUtf8(message));
    body["messages"] = std::move(told);
  }
  return {200, std::move(body)};
}

std::optional<std::string> BoardService::SheetName(int mechanic_number) {
  const MutexLock lock(mutex_);
  const BoardState& board = form_.board();
  const int grid = board.mechanics.IndexOf(mechanic_number);
  if (grid < 0) return std::nullopt;
  // Named by the mechanic and by the engine's current day.
  return WorkSheetName(board.mechanics.MechanicName[static_cast<size_t>(grid)], form_.Engine().Now().day);
}

ServiceAnswer BoardService::Card(int32_t job, int32_t request) {
  const MutexLock lock(mutex_);
  BoardState& board = form_.board();
  std::string text;
  // The same text columns as `TextCol`: column 1 on the unassigned grid and column 0 on a
  // mechanic's grid. An empty text counts as not found.
  if (const int r = RowOf(board.g, job, request); r >= 0) text = board.g.TextMatrix(r, 1);
  for (int n = 0; n < board.mechanics.MechanicCount && text.empty(); ++n) {
    if (const int r = RowOf(board.Mg(n), job, request); r >= 0) text = board.Mg(n).TextMatrix(r, 0);
  }
  if (text.empty()) return Refused(404, "Job " + std::to_string(job) + " is not on the board.");
  TakeMessages();
  CardOutcome outcome;
  try {
    outcome = ShowJob(form_.Engine(), text, board.settings.TallRows);
  } catch (const EngineError& error) {
    return Refused(503, "The job's records could not be read: " + EngineErrorText(error));
  }
  TakeMessages();
  // A missing card with no message gives a general reason.
  if (!outcome.card) return Refused(422, outcome.message.empty() ? "The job has no card." : outcome.message);
  return {200, CardJson(*outcome.card)};
}

// Needs `mutex_` held. For example, job 12 unassigned before and on mechanic 3's list after gives
// one entry from unassigned to 3, with that list's caption.
void BoardService::AddSeenMoves(const std::map<int32_t, ListName>& before, const std::map<int32_t, ListName>& after,
                                std::vector<SeenMove>& seen) {
  for (const auto& [job, list] : after) {
    const auto was = before.find(job);
    // A job new to the board or gone from it was not moved between lists.
    if (was == before.end() || was->second == list) continue;
    seen.push_back({job, was->second, list, ListCaptionOfLocked(list)});
  }
}

// Needs `mutex_` held. The reload's notices and messages join `notices_`, and the version is
// always raised, even when nothing differs.
void BoardService::Reload() {
  form_.btnRefresh_Click();
  for (const Notice& notice : form_.TakeNotices()) notices_.push_back(notice.MessageText());
  for (std::string& message : TakeMessages()) notices_.push_back(std::move(message));
  while (notices_.size() > kNoticesKept) notices_.pop_front();
  Changed();
}

ServiceAnswer BoardService::Refresh() {
  ServiceAnswer answer;
  {
    const MutexLock lock(mutex_);
    // Earlier messages are dropped so that only what this reload raises becomes a notice.
    TakeMessages();
    try {
      Reload();
    } catch (const EngineError& error) {
      return Refused(503, "The board could not be read again: " + EngineErrorText(error));
    }
    answer = {200, {{"version", version_}, {"status", Latin1ToUtf8(form_.Status())}}};
  }
  TellListener();
  return answer;
}

// Works in three steps: a snapshot of what to watch, taken under the lock; the files checked
// without it; then the result applied under the lock, only if the version has not changed
// meanwhile. Returns true only when the board was read again. With no `gEpcInfo` there is nothing
// to watch.
bool BoardService::CheckForChanges(std::vector<SeenMove>* seen) {
  WatchedBoard watched;
  uint64_t version = 0;
  {
    const MutexLock lock(mutex_);
    if (!gEpcInfo) return false;
    watched = WatchBoard(form_.board(), *gEpcInfo);
    version = version_;
  }
  // The files are looked at without the lock: a slow share holds up no request.
  const ListCheck check = CheckBoard(host_, watched);
  bool reloaded = false;
  {
    const MutexLock lock(mutex_);
    // A move or reload meanwhile read or wrote the lists: this check may be stale, the next looks again.
    if (version_ != version) return false;
    // New or cleared problems raise the version, so pages showing the board receive them.
    if (check.problems != check_problems_) {
      check_problems_ = check.problems;
      Changed();
    }
    KeepConfirmedStamps(form_.board(), check.confirmed);
    if (!check.changed.empty() || check.jobs_changed) {
      try {
        TakeMessages();
        std::map<int32_t, ListName> before;
        // Where the jobs stood before the reload is gathered only when the caller asked for seen
        // moves.
        if (seen != nullptr) before = ListsOfJobs(form_.board());
        Reload();
        reloaded = true;
        if (seen != nullptr) AddSeenMoves(before, ListsOfJobs(form_.board()), *seen);
      } catch (const EngineError& error) {
        // A failed reload replaces the problems with its own single problem, which every page then
        // shows.
        check_problems_ = {"The board could not be read again: " + EngineErrorText(error)};
        Changed();
      }
    }
  }
  TellListener();
  return reloaded;
}

}  // namespace tervalo
