#pragma once
// The runs' text files: a field bound to a fixed name in the working folder,
// opened, written and closed as the runs say. File errors never show: a file
// that cannot be opened stays closed, and writing to a closed or unbound file
// writes nothing.

#include <string>
#include <string_view>

namespace navsim {

class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void assign(const std::string& name);
  bool bound() const { return !name_.empty(); }
  const std::string& name() const { return name_; }

  // Opens for writing, creating or truncating the file. A file still open is
  // closed first (its text reaches the disk).
  void rewrite();
  bool isOpen() const { return fd_ >= 0; }
  void write(std::string_view text);
  // Hands the buffered text to the system, so that a killed program or a
  // fault loses nothing already written.
  void flush();
  void close();

  // Replaces the whole content of a file that is rewritten again and again
  // with text of the same length (the engine files, once per cycle). The
  // descriptor stays open between calls and the new bytes are written over
  // the old ones in place: a reader finds either the old line or the new one,
  // never an empty file, and it costs a few microseconds where truncating and
  // rewriting costs some hundreds (the file system flushes a truncated file
  // when it is closed). When the length changes the file is cut to the new
  // length after the write.
  void rewriteWhole(std::string_view content);
  // Replaces the whole content through a temporary file in the same folder
  // renamed over the old one: a reader finds the old content or the new, never
  // a part (the position file, the converted plan). False when nothing could be
  // written; the old file then stays as it was.
  bool replaceAtomically(std::string_view content);
  // Lets go of the descriptor kept by rewriteWhole (end of a run).
  void release();

 private:
  std::string name_;
  int fd_ = -1;          // open for writing by rewrite()
  std::string buffer_;   // text written and not yet handed to the system
  int wholeFd_ = -1;     // kept by rewriteWhole()
  size_t wholeSize_ = 0; // length of the content last written by rewriteWhole()
  bool wholeSizeKnown_ = false;
};

// Writes `content` to `path` through a temporary file in the same folder
// renamed over it. False, with `path` untouched, when that fails.
bool replaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace navsim
