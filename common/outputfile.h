#pragma once
// Writing a whole output file that a user names: the plan written by
// "conversion", the position file, the track files, the plot and the
// snapshots.
//
// What the name stands for decides how it is written:
// - nothing, or a regular file: a temporary file in the same folder, renamed
//   over it once complete, so that a reader finds the old content or the new,
//   never a part;
// - a symbolic link to a regular file: the same, in the link's target's
//   folder; the link stays and now shows the new content;
// - a pipe (FIFO) or a character device (/dev/null, a terminal, also through
//   a link): written in place, never renamed over. A pipe that no program
//   reads fails at once (ENXIO), without waiting for a reader;
// - anything else (a folder, a block device, a socket): refused.

#include <optional>
#include <string>
#include <string_view>

namespace nav {

// Writes `content` to `path` as above. False, with `path` untouched when it
// is a regular file and `error` (when given) set to the system's error
// number, when that fails. Temporary files of the same name left by a killed
// program are removed first.
bool replaceFileAtomically(const std::string& path, std::string_view content, int* error = nullptr);

// Opens `path` for writing from the start, creating or truncating a regular
// file, as an output written piece by piece (the telemetry). Never waits: a
// pipe that no program reads fails with ENXIO. A pipe that one reads is then
// written with waiting writes, so that no piece is lost. The descriptor, or
// -1 with errno set.
int openOutputStream(const std::string& path);

// The same for a writer that says why in words: nothing when the whole of
// `bytes` was written, else "a FIFO with no reader", "a folder", "not a
// file, a FIFO or a character device" or the system's message.
std::optional<std::string> writeOutputFile(const std::string& path, std::string_view bytes);

// "the pipe has no reader" for ENXIO (which the system words for devices),
// the system's text for any other error number.
std::string outputErrorText(int error);

}  // namespace nav
