#pragma once
// The tips of the job rows: what a job's card begins with (customer, unit, serial number,
// warranty), read from the files when first shown and kept until Forget (a Refresh, after which
// another workstation's changes show). What the tips read is searchable too.

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <unordered_map>

#include "board/grid_model.h"
#include "board/job_details.h"
#include "board/job_search.h"
#include "board_ui/share_work.h"

namespace tervalo {

class frmTervalo;

class JobTips {
  Q_DECLARE_TR_FUNCTIONS(tervalo::JobTips)

 public:
  // `on_share`: how the tips read the files (the window's way, which goes on drawing while the
  // server is silent).
  JobTips(frmTervalo& form, ShareWork on_share) : form_(form), on_share_(std::move(on_share)) {}

  // The tip of row `row` of a job grid (`text_column`: the column of its job text) as rich
  // text; empty for a row without a job.
  QString Tip(const GridModel& model, int row, int text_column);
  // The text the tips read, by job, for the search.
  const ExtraJobText& SearchText() const { return search_text_; }
  // Adds what was read for every job at once (the customers), until Forget.
  void AddSearchText(const ExtraJobText& texts);
  void Forget();

 private:
  // The kept details of a job, read when not yet known; null with the reason when unreadable.
  const JobDetails* Details(int32_t job, QString* error);

  frmTervalo& form_;
  ShareWork on_share_;
  std::unordered_map<int32_t, JobDetails> details_;
  ExtraJobText search_text_;
};

}  // namespace tervalo
