/*
 * Gives an empty preview and empty verdict text for any request.
 */
#include "navsim/data/planpreview.h"

namespace navsim {

PlanPreview flyPreview(const PreviewRequest&, const std::atomic<bool>&) { return {}; }
std::string verdictText(const PlanPreview&) { return {}; }

}  // namespace navsim
