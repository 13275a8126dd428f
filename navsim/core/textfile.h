#pragma once
// The runs' text files: a field bound to a fixed name in the working folder,
// opened, written and closed as the runs say. File errors never stop a run:
// a file that cannot be opened stays closed, and writing to a closed or
// unbound file writes nothing. A file that cannot be written is said once,
// on standard error and to whoever listens (the window's status line), until
// it is written again.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "common/outputfile.h"

namespace navsim {

// Where the text files say that a file could not be written.
class WriteWarnings {
 public:
  // "Impossible d'écrire le fichier mot2.txt : No space left on device".
  static std::string message(const std::string& fileName, int error);
  // Writes the message to `stream` (when set) and hands it to `listener`
  // (when set); keeps it in `last`.
  void say(const std::string& fileName, int error);

  std::FILE* stream = stderr;
  std::function<void(const std::string& message)> listener;
  std::string last;  // the last message said; empty when none
};

class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void assign(const std::string& name);
  bool bound() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  // Where this file says that it could not be written (none: silent).
  void reportTo(WriteWarnings* warnings) { warnings_ = warnings; }

  // Opens for writing, creating or truncating the file. A file still open is
  // closed first (its text reaches the disk).
  void rewrite();
  bool isOpen() const { return fd_ >= 0; }
  void write(std::string_view text);
  // Hands the text written since the last flush to the system in one piece,
  // so that a killed program or a fault loses nothing already written. When
  // that piece does not fit (a full disk) the file is cut back to its end
  // before the piece: it always ends with a whole piece, and the piece is
  // dropped.
  void flush();
  void close();

  // Replaces the whole content of a file that is rewritten again and again
  // with text of the same length (the engine files, once per cycle). A reader
  // finds no file, the previous whole content or the new one, never an empty
  // file nor a mix: a file that is missing or has another length is created
  // through a temporary file renamed into place; after that the descriptor
  // stays open and each new content is written over the old one in place,
  // which costs a few microseconds where truncating and rewriting costs some
  // hundreds.
  void rewriteWhole(std::string_view content);
  // Replaces the whole content through a temporary file in the same folder
  // renamed over the old one: a reader finds the old content or the new, never
  // a part (the position file). False when nothing could be written; the old
  // file then stays as it was.
  bool replaceAtomically(std::string_view content);
  // Lets go of the descriptor kept by rewriteWhole (end of a run).
  void release();

 private:
  void failed(int error);
  void succeeded() { failing_ = false; }

  std::string name_;
  int fd_ = -1;          // open for writing by rewrite()
  std::string buffer_;   // text written and not yet handed to the system
  long long flushed_ = 0;  // length of the file as rewrite() and flush() left it
  int wholeFd_ = -1;     // kept by rewriteWhole()
  size_t wholeSize_ = 0; // length of the file behind wholeFd_
  WriteWarnings* warnings_ = nullptr;
  bool failing_ = false;  // the last write failed and was said
};

// Writes `content` to `path` through a temporary file renamed over it, or in
// place for a pipe or a device (common/outputfile.h).
using nav::replaceFileAtomically;

}  // namespace navsim
