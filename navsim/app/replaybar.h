#pragma once
// The replay bar of the main window in replay mode (navsim --replay FILE): a
// slider over the whole session with marks where a run starts and where a
// leg ends, play and pause, speeds ×1 to ×1000, one cycle back or on, and a
// field to type a session time. The keys do the same: space, + and −, ← and
// →, Home and End. At every position the panel, the readouts, the edit texts
// and the status line are those the window showed at that cycle.

#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <vector>

#include "navsim/session/journal.h"
#include "navsim/session/timeline.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QComboBox;

namespace navsim {

class MainWindow;

// The slider, with its marks painted under the groove.
class ReplaySlider final : public QSlider {
  Q_OBJECT
 public:
  explicit ReplaySlider(QWidget* parent = nullptr);
  // Marks in cycles: run starts (long, dark) and leg ends (short).
  void setMarks(std::vector<long> runStarts, std::vector<long> legEnds);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<long> runStarts_, legEnds_;
};

class ReplayBar final : public QToolBar {
  Q_OBJECT
 public:
  // Lays out the session of `journal` in `window` (its form and canvas) and
  // shows its first cycle.
  ReplayBar(MainWindow& window, const Journal& journal);
  ~ReplayBar() override;

  // The playing speeds: simulated seconds per real second.
  static constexpr int kSpeeds[] = {1, 10, 100, 1000};

  void seekCycle(long c);
  void seekTime(double t);
  void play();
  void pause();
  bool playing() const { return timer_.isActive(); }
  void faster();
  void slower();
  int speed() const { return kSpeeds[speedIndex_]; }
  void step(int cycles);
  ReplayTimeline& timeline() { return *timeline_; }
  // Saves the panel as a PNG file at each of these session times as the
  // replay plays through it (or onto it): at the last cycle ending at or
  // before the time, as batch mode's --snapshot does. Each is saved once.
  void snapshotsAt(std::vector<std::pair<double, std::string>> times);
  const Journal& journal() const { return journal_; }

 signals:
  // The bar stands at another cycle (0 .. the session's cycles).
  void positionChanged(long cycle);

 protected:
  // The window's read-only boxes leave the bar's keys to the bar.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void tick();
  void show();
  // "t = 12.4 / 980.2 s, cycle 62 / 4901": the time and cycle shown, on the session's.
  std::string positionText(double t, long cycle) const;

  MainWindow& window_;
  const Journal& journal_;
  std::unique_ptr<ReplayTimeline> timeline_;
  ReplaySlider* slider_ = nullptr;
  QPushButton* playButton_ = nullptr;
  QComboBox* speedBox_ = nullptr;
  QLineEdit* timeField_ = nullptr;
  QLabel* position_ = nullptr;
  QTimer timer_;
  QElapsedTimer clock_;
  double owed_ = 0;  // cycles due but not flown yet while playing
  std::vector<std::pair<long, std::string>> snapshots_;  // by cycle, not yet saved
  int speedIndex_ = 0;
  bool updating_ = false;
};

}  // namespace navsim
