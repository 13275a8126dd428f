/*
 * Opens the window program's toolkit only where a display may exist. With QT_QPA_PLATFORM, DISPLAY
 * and WAYLAND_DISPLAY all unset or empty, it prints one line and returns null. Otherwise a
 * temporary message handler holds the toolkit's messages while the application is built, or ends
 * the program on a fatal one. The earlier handler then gets the held messages back, and the French
 * translations are loaded.
 */
#include "common/qt/display.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace nav {

namespace {

// The handler gets only the message, so openDisplay stores the program's name here before building
// the application.
const char* startingProgram = "";
QtMessageHandler previousHandler = nullptr;

// What the toolkit said while it started, passed on once it has started.
struct HeldMessage {
  QtMsgType type;
  std::string file, function, category;
  int line;
  QString text;
};
std::vector<HeldMessage>& held() {
  static std::vector<HeldMessage> messages;
  return messages;
}

void noDisplay(const char* program, const char* why) {
  std::fprintf(stderr, "%s: no display found (%s); --batch runs without one\n", program, why);
  std::fflush(stderr);
}

bool unset(const char* variable) {
  const char* v = std::getenv(variable);
  return !v || !*v;
}

// The toolkit ends the program with a fatal message when its platform cannot
// start; its warnings before that only explain the same thing.
void whileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  // _Exit ends at once without destructors or atexit handlers; the held warnings are dropped,
  // since they explain the same failure.
  if (type == QtFatalMsg) {
    noDisplay(startingProgram, "the window system could not be reached");
    std::_Exit(2);
  }
  // The context's strings are copied so the replay does not rely on its pointers outliving this
  // call.
  held().push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                    context.category ? context.category : "", context.line, text});
}

}  // namespace

bool installToolkitFrench(QCoreApplication& app) {
  // Parented to `app`, which then owns it; on a failed load it is deleted here instead.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

std::unique_ptr<QApplication> openDisplay(const char* program, int& argc, char** argv) {
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    noDisplay(program, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return nullptr;
  }
  startingProgram = program;
  previousHandler = qInstallMessageHandler(whileStarting);
  auto app = std::make_unique<QApplication>(argc, argv);
  // Restored before the replay, so the replayed messages reach the earlier handler rather than
  // being held again.
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& m : held()) {
    const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
    previousHandler(m.type, context, m.text);
  }
  held().clear();
  // The result is not needed: without the translations the toolkit's words stay English.
  installToolkitFrench(*app);
  return app;
}

}  // namespace nav
