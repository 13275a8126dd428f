// navmap against files that are not what it expects: every file operation
// that fails ends its click with an error naming the file, and a bitmap that
// does not decode completely is such a failure (only the background is drawn).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bmpbuilder.h"
#include "common/bitmap.h"
#include "common/filebytes.h"
#include "common/fpfault.h"
#include "mapfixture.h"
#include "navmap/core/mapform.h"

namespace navmap::test {
namespace {

namespace fs = std::filesystem;

// The program's own loading, without the toolkit: the file read whole, then
// decoded.
std::optional<nav::Image> loadFromFile(const std::string& path) {
  // A read that fails gives no image at all, the same outcome as bytes that do not decode, so the
  // form reports both with the same message (see the folder case at the end of the bitmap test).
  nav::FileBytes file = nav::readWholeFile(path);
  if (!file.ok()) return std::nullopt;
  return nav::decodeBitmap(file.bytes);
}

// The form runs with the program's real file loader on a recording canvas, so what the tests see
// is the handlers' own file handling.
class HostileMapFiles : public TempDirTest {
 protected:
  HostileMapFiles() : form(canvas, loadFromFile) {}

  // The handler is called through its member pointer. A ClickError's message is returned; a click
  // that ends normally gives "". Any other exception passes through to the test.
  std::string press(void (TForm1::*handler)()) {
    try {
      (form.*handler)();
    } catch (const nav::ClickError& e) {
      return e.what();
    }
    return "";
  }

  // The bitmap bytes are read unchanged in binary mode; a file that cannot be opened gives an
  // empty string.
  static std::string shippedMap() {
    std::ifstream in(sourcePath("sample/monde4.bmp"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The canvas is declared before the form so that it exists when the form is built with a
  // reference to it.
  RecordingCanvas canvas{kNotOnTheMap};
  TForm1 form;
};

enum class Thing { Missing, Folder, Pipe };

struct TextCase {
  const char* name;
  Thing thing;
  const char* message;
};

const TextCase kTextCases[] = {
    {"missing", Thing::Missing, "Fichier introuvable"},
    {"a folder", Thing::Folder, "Accès refusé"},
    {"a pipe", Thing::Pipe, "Erreur de lecture"},
};

// Missing creates nothing, because each loop removes the name first. A failed ASSERT here leaves
// only this function, not the test.
void put(Thing thing, const char* name) {
  if (thing == Thing::Folder) fs::create_directory(name);
  if (thing == Thing::Pipe) {
    ASSERT_EQ(::mkfifo(name, 0644), 0);
  }
}

TEST_F(HostileMapFiles, ViewLaterEndsWithTheErrorAndDrawsNothing) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    // remove_all also clears a folder or pipe that the previous case left.
    fs::remove_all("carte.txt");
    put(c.thing, "carte.txt");
    canvas.calls.clear();
    EXPECT_EQ(press(&TForm1::Button1Click), std::string(c.message) + " : carte.txt");
    EXPECT_TRUE(canvas.calls.empty());
  }
}

TEST_F(HostileMapFiles, InitWithABadRouteFileDrawsTheMapAndStopsAtTheRouteStart) {
  writeFile("monde4.bmp", shippedMap());
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("cheminspatial.txt");
    put(c.thing, "cheminspatial.txt");
    canvas.calls.clear();
    EXPECT_EQ(press(&TForm1::Button2Click), std::string(c.message) + " : cheminspatial.txt");
    // Two calls, the background rectangle and then the stretched map: the route fails before its
    // first leg.
    ASSERT_EQ(canvas.calls.size(), 2u);
    EXPECT_EQ(canvas.calls[1].kind, DrawCall::Stretch);
    EXPECT_EQ(canvas.penPos(), (nav::TPoint{299, 235}));
  }
}

TEST_F(HostileMapFiles, AFileWithoutReadRightEndsTheClick) {
  if (::geteuid() == 0) GTEST_SKIP() << "skipped: running as root: a file's permissions do not keep root from reading it";
  writeFile("carte.txt", "0 0 0\n");
  ::chmod("carte.txt", 0);
  EXPECT_EQ(press(&TForm1::Button1Click), "Accès refusé : carte.txt");
}

struct MapCase {
  const char* name;
  std::string (*file)(const std::string& whole);
};

const MapCase kBadMaps[] = {
    {"half the file", [](const std::string& f) { return f.substr(0, f.size() / 2); }},
    {"one byte short", [](const std::string& f) { return f.substr(0, f.size() - 1); }},
    {"pixel offset past the end",
     [](const std::string& f) {
       std::string g = f;
       const uint32_t past = static_cast<uint32_t>(f.size() + 1);
       // Bytes 10 to 13 of a BMP header hold the pixel offset, least significant byte first, so i
       // = 0 writes bits 0 to 7.
       for (int i = 0; i < 4; ++i) g[10 + i] = static_cast<char>(past >> (8 * i));
       return g;
     }},
    {"bad run-length data",
     [](const std::string& f) {
       std::string g = f;
       // Byte 30 is the low byte of the header's compression field.
       g[30] = 1;  // run-length coded, but the pixels are not a run-length stream
       return g;
     }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"a picture of another kind", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n", 8); }},
};

TEST_F(HostileMapFiles, ABitmapThatDoesNotDecodeCompletelyLeavesOnlyTheBackground) {
  const std::string whole = shippedMap();
  // A valid one-row route keeps the route file from being what fails.
  writeFile("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  for (const MapCase& c : kBadMaps) {
    SCOPED_TRACE(c.name);
    writeFile("monde4.bmp", c.file(whole));
    canvas.calls.clear();
    // A known pen position shows that the failing click does not move the pen.
    canvas.moveTo(17, 19);
    EXPECT_EQ(press(&TForm1::Button2Click), kMapUnreadable);
    ASSERT_EQ(canvas.calls.size(), 1u);
    EXPECT_EQ(canvas.calls[0].kind, DrawCall::Rectangle);
    EXPECT_EQ(canvas.penPos(), (nav::TPoint{17, 19}));
  }
  fs::remove("monde4.bmp");
  // A folder under the bitmap's name fails at the read, not at decoding, yet gives the same
  // message.
  fs::create_directory("monde4.bmp");
  EXPECT_EQ(press(&TForm1::Button2Click), kMapUnreadable);

  // The whole map is drawn.
  fs::remove("monde4.bmp");
  // The unaltered file draws in full at 1439 by 602, so the failures above come from the
  // alterations.
  writeFile("monde4.bmp", whole);
  canvas.calls.clear();
  EXPECT_EQ(press(&TForm1::Button2Click), "");
  EXPECT_EQ(canvas.stretchedSize, (nav::TPoint{1439, 602}));
}

}  // namespace
}  // namespace navmap::test
