#pragma once
// Writing a whole output file the user named (a picture), whatever stands at
// that path, without ever waiting on it or replacing what is not a file:
//
// - nothing, or a plain file (through a symbolic link too: the file it points
//   to): the bytes go to a hidden temporary file in the same folder, renamed
//   over it, so that a reader finds the old file or the new one, whole;
// - a FIFO that a reader holds open, or a character device (a terminal,
//   /dev/null): written in place;
// - anything else (a FIFO that nobody reads, a folder, a socket, a block
//   device): left alone.

#include <optional>
#include <string>
#include <string_view>

namespace nav {

// Nothing when the whole of `bytes` was written; else why not, in a few words
// ("a FIFO with no reader", "a folder", the system's message).
std::optional<std::string> writeOutputFile(const std::string& path, std::string_view bytes);

}  // namespace nav
