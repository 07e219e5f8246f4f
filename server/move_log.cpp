/*
 * Keeps an append-only log of board moves, one JSON object per line, and moves the file into
 * numbered siblings when it would outgrow its limit. EntryJson and EntryOf turn entries into lines
 * and back. Add writes a line, and Read walks the files newest first. Under the one mutex, a map
 * from job to its newest saved entry is filled from every kept file by Start and kept current by
 * Add, so LastSaved never reads the disk.
 */
#include "server/move_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace tervalo {

using nlohmann::json;

namespace {

// A torn or foreign line gives a discarded value rather than an exception, and so nothing. Absent
// fields take defaults, which matters because EntryJson leaves out "undo" and "reason" when unset.
std::optional<MoveEntry> EntryOf(const std::string& line) {
  const json value = json::parse(line, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  MoveEntry entry;
  entry.time = value.value("time", "");
  entry.account = value.value("account", "");
  entry.address = value.value("address", "");
  entry.undo = value.value("undo", false);
  entry.job = value.value("job", 0);
  entry.request = value.value("request", 0);
  entry.from = value.value("from", json());
  entry.to = value.value("to", json());
  entry.to_name = value.value("toName", "");
  entry.saved = value.value("saved", false);
  entry.status = value.value("status", 0);
  entry.reason = value.value("reason", "");
  return entry;
}

// A file not yet made gives an empty list.
std::vector<std::string> Lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

json EntryJson(const MoveEntry& entry) {
  json value = {{"time", entry.time}, {"account", entry.account}, {"address", entry.address},
                {"job", entry.job},   {"request", entry.request}, {"from", entry.from},
                {"to", entry.to},     {"toName", entry.to_name},  {"saved", entry.saved},
                {"status", entry.status}};
  if (entry.undo) value["undo"] = true;
  if (!entry.reason.empty()) value["reason"] = entry.reason;
  return value;
}

std::string LastMoveText(const MoveEntry& entry) {
  std::tm utc{};
  std::string when = entry.time;
  // A time not in the log's UTC form is shown as it stands. One in that form is read as UTC by
  // timegm and shown in the server's local zone.
  if (strptime(entry.time.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc) != nullptr) {
    const std::time_t seconds = timegm(&utc);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M on %Y-%m-%d", &local);
    when = text;
  }
  // Moves a desktop board saved come without an account: the server saw them on the share.
  const std::string who = !entry.account.empty()                 ? " by " + entry.account
                          : entry.address == "another workstation" ? " on another workstation"
                                                                   : "";
  const std::string where = entry.to == "unassigned" ? "sent back to the unassigned jobs" : "moved to " + entry.to_name;
  return (entry.undo ? "undo: " : "") + where + who + " at " + when;
}

std::string LogTimeNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

MoveLog::MoveLog(std::filesystem::path path, uintmax_t max_bytes, int kept)
    : path_(std::move(path)), max_bytes_(max_bytes), kept_(kept) {}

// A log at P keeps its rotated files at P.1, P.2 and so on, with .1 the newest.
std::filesystem::path MoveLog::Rotated(int n) const { return path_.string() + "." + std::to_string(n); }

void MoveLog::Start() {
  const MutexLock lock(mutex_);
  // The oldest file is read first and each file top to bottom, so a later saved move of a job
  // overwrites an earlier one.
  for (int n = kept_; n >= 0; --n) {
    for (const std::string& line : Lines(n == 0 ? path_ : Rotated(n))) {
      if (auto entry = EntryOf(line)) Remember(*entry);
    }
  }
}

void MoveLog::Remember(const MoveEntry& entry) {
  // Refused moves are logged but never change what a job's card reports.
  if (entry.saved) last_saved_[entry.job] = entry;
}

void MoveLog::Rotate() {
  std::error_code ignored;
  std::filesystem::remove(Rotated(kept_), ignored);
  // Files are renamed from the highest number down so that none lands on one not yet moved. With
  // kept_ 4: .4 is removed, .3 goes to .4, .2 to .3, .1 to .2 and the live file to .1. Errors are
  // ignored, so absent files are skipped, and the next append starts a new live file.
  for (int n = kept_ - 1; n >= 1; --n) std::filesystem::rename(Rotated(n), Rotated(n + 1), ignored);
  std::filesystem::rename(path_, Rotated(1), ignored);
}

void MoveLog::Add(MoveEntry entry) {
  // The entry is serialised before locking, and invalid UTF-8 is replaced rather than thrown on.
  const std::string line = EntryJson(entry).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  const MutexLock lock(mutex_);
  // The entry is remembered before writing, so the card shows the move even when the file cannot
  // be written.
  Remember(entry);
  std::error_code missing;
  const uintmax_t size = std::filesystem::file_size(path_, missing);
  // A missing file is never rotated. With a limit of 1048576, a 1048500-byte file and a 100-byte
  // line rotate first. A line longer than the limit still goes alone into the new file.
  if (!missing && size + line.size() > max_bytes_) Rotate();
  std::ofstream file(path_, std::ios::app);
  file << line;
  file.flush();
  if (!file && !told_) {
    std::fprintf(stderr, "move log: cannot write %s; moves are logged on this output only\n", path_.c_str());
    told_ = true;
  }
}

std::vector<json> MoveLog::Read(std::optional<int32_t> job, size_t limit) {
  const MutexLock lock(mutex_);
  std::vector<json> entries;
  // The newest file is read first and each file's lines backwards, stopping once `limit` entries
  // are found. A limit of 0 gives nothing.
  for (int n = 0; n <= kept_ && entries.size() < limit; ++n) {
    const std::vector<std::string> lines = Lines(n == 0 ? path_ : Rotated(n));
    for (auto it = lines.rbegin(); it != lines.rend() && entries.size() < limit; ++it) {
      const auto entry = EntryOf(*it);
      if (entry && (!job || entry->job == *job)) entries.push_back(EntryJson(*entry));
    }
  }
  return entries;
}

std::optional<MoveEntry> MoveLog::LastSaved(int32_t job) {
  const MutexLock lock(mutex_);
  const auto it = last_saved_.find(job);
  if (it == last_saved_.end()) return std::nullopt;
  return it->second;
}

}  // namespace tervalo
