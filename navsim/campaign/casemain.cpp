// navsim-case: one case of a campaign, without the toolkit. The campaign's
// engines call it for the cases whose kept outputs need no Qt (every output
// but the track files and the plot), so that such a case starts in a few
// milliseconds instead of loading Qt; it flies the case exactly as
// `navsim --campaign-case` does, with the same row, files and messages.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "navsim/core/board.h"
#include "navsim/campaign/campaigncase.h"

namespace {

const char* const kUsage = "usage: navsim-case --campaign-case FILE --case N --out DIR\n";

const char* const kHelp =
    "usage: navsim-case --campaign-case FILE --case N --out DIR\n"
    "\n"
    "Flies case N of the campaign FILE in DIR/cases/NNNNNN and writes its summary row there, as\n"
    "navsim --campaign does for each case; without the toolkit, so it keeps no track file or plot.\n"
    "\n"
    "options:\n"
    "  --campaign-case FILE  the campaign file (TOML)\n"
    "  --case N              the case's number, from 1\n"
    "  --out DIR             the campaign's output folder\n"
    "  -h, --help            show this help and exit\n";

int usageError(const std::string& why) {
  std::fprintf(stderr, "navsim: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string campaign, number, out;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    if (name == "-h" || name == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    const size_t eq = name.find('=');
    const bool inlineValue = name.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    std::string* target = name == "--campaign-case" ? &campaign : name == "--case" ? &number
                          : name == "--out"         ? &out
                                                    : nullptr;
    if (!target) return usageError("unknown option '" + name + "'");
    if (!inlineValue) {
      if (i + 1 >= argc) return usageError(name + " needs a value");
      value = argv[++i];
    }
    if (value.empty()) return usageError(name + " needs a value");
    if (name == "--campaign-case" && !campaign.empty()) return usageError("the campaign given twice");
    *target = value;
  }
  if (campaign.empty()) return usageError("--campaign-case FILE is needed");
  if (out.empty()) return usageError("--out DIR is needed");
  if (number.empty()) return usageError("--campaign-case needs --case N");
  navsim::NullBoard board;
  return navsim::flyCaseCommand(campaign, number, out, board, kUsage);
}
