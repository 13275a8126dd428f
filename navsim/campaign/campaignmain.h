#pragma once
// `navsim --campaign FILE --out DIR [--engine local|ssh|slurm] [--jobs N]`:
// many cases flown by an engine that exists (GNU parallel here or over ssh,
// a Slurm job array), one summary. The engines call the hidden
// `navsim --campaign-case FILE --case N[-M] --out DIR` for each case or
// chunk of cases.

#include <string>
#include <vector>

#include "navsim/campaign/campaign.h"
#include "navsim/campaign/campaignsummary.h"
#include "navsim/core/board.h"

namespace navsim {

// Whether the command line asks for a campaign or a campaign case.
bool isCampaignCommand(int argc, char** argv);

// Draws the campaign's report picture at `path`; false with a reason.
using ReportWriter = bool (*)(const std::vector<SummaryRow>& rows, const Campaign& c, const std::string& path,
                              std::string& error);

// What the program hands the campaign: the writer of its report (the
// program with the toolkit gives campaign/qt/campaignreport.h's; none draws
// no report) and its release, which the folder's fingerprint records.
struct CampaignProgram {
  ReportWriter report = nullptr;
  std::string release;
};

// 0: done and the gate passes; 1: the gate fails; 2: a usage or campaign
// file error (before any flight), an output folder of another campaign, or a
// summary that could not be written; 128 + n: stopped by signal n (SIGINT,
// SIGTERM, SIGHUP) once the summary of what flew is written.
int campaignMain(int argc, char** argv, Board& board, const CampaignProgram& program);

}  // namespace navsim
