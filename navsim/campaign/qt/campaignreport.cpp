#include "navsim/campaign/qt/campaignreport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QLocale>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "common/qt/qtsupport.h"

namespace navsim {

namespace {

constexpr int kBins = 12;

// A chart whose axes write their numbers as the report's words do, in
// French, with a decimal comma.
QChart* frenchChart() {
  auto* chart = new QChart;
  chart->setLocale(QLocale(QLocale::French, QLocale::France));
  chart->setLocalizeNumbers(true);
  return chart;
}

// A condition of the campaign file in the report's words, with its unit.
QString conditionWords(int condition) {
  static const char* const kWords[] = {"altitude (m)",         "nord (m)", "est (m)",        "vitesse (km/h)",
                                       "cap (°)", "vitesse verticale (km/h)", "comburant (kg)", "carburant (kg)"};
  static_assert(std::size(kWords) == kConditionNames.size());
  return QString::fromUtf8(kWords[condition]);
}

// A histogram of one summary column over the cases that have a value.
QChart* histogram(const std::vector<SummaryRow>& rows, const std::string& column, const QString& title,
                  const QColor& colour) {
  std::vector<double> v;
  for (const SummaryRow& r : rows)
    if (const std::optional<double> x = r.number(column)) v.push_back(*x);
  auto* chart = new QChart;  // whole numbers of cases: nothing to localise
  chart->setTitle(title);
  chart->legend()->hide();
  if (v.empty()) return chart;
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  const double low = *lo, width = *hi > *lo ? (*hi - *lo) / kBins : 1;
  std::vector<int> count(kBins, 0);
  for (double x : v) ++count[std::min(kBins - 1, static_cast<int>((x - low) / width))];
  auto* set = new QBarSet(title);
  set->setColor(colour);
  QStringList labels;
  for (int b = 0; b < kBins; ++b) {
    *set << count[b];
    labels << QString::number(low + (b + 0.5) * width, 'f', width < 10 ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char(','));
  }
  auto* series = new QBarSeries;
  series->setBarWidth(0.95);
  series->append(set);
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(labels);
  x->setLabelsAngle(-60);
  auto* y = new QValueAxis;
  y->setTitleText(QStringLiteral("cas"));
  // Whole numbers of cases on the ticks.
  const int most = *std::max_element(count.begin(), count.end());
  const int step = std::max(1, (most + 7) / 8);
  y->setRange(0, (most / step + 1) * step);
  y->setTickType(QValueAxis::TicksDynamic);
  y->setTickAnchor(0);
  y->setTickInterval(step);
  y->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(x);
  series->attachAxis(y);
  return chart;
}

// Each case at its two conditions, coloured by its result. Cases that share
// a point (the same conditions with other plans or cursors) are set round it
// on a small ring, each its own marker, so that none hides another.
QChart* outcomeChart(const std::vector<SummaryRow>& rows, const Campaign& c) {
  const std::string xName = kConditionNames[c.reportAxes[0]], yName = kConditionNames[c.reportAxes[1]];
  const QString xWords = conditionWords(c.reportAxes[0]), yWords = conditionWords(c.reportAxes[1]);
  auto* chart = frenchChart();
  chart->setTitle(QStringLiteral("résultat selon %1 et %2").arg(xWords.section(QLatin1Char(' '), 0, 0),
                                                                yWords.section(QLatin1Char(' '), 0, 0)));
  // Each result of the summary, its name in the legend and its colour.
  const struct {
    const char* result;
    const char* legend;
    QColor colour;
  } kinds[] = {{"pass", "réussi", QColor(40, 160, 60)},
               {"fail", "échoué", QColor(210, 40, 40)},
               {"invalid", "invalide", QColor(150, 150, 150)},
               {"not_flown", "non volé", QColor(120, 150, 200)}};
  // The cases at each point, in case order.
  std::map<std::pair<double, double>, std::vector<const SummaryRow*>> points;
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  for (const SummaryRow& r : rows) {
    const std::optional<double> a = r.number(xName), b = r.number(yName);
    if (!a || !b) continue;
    points[{*a, *b}].push_back(&r);
    xmin = std::min(xmin, *a), xmax = std::max(xmax, *a), ymin = std::min(ymin, *b), ymax = std::max(ymax, *b);
  }
  const auto pad = [](double& lo, double& hi) {
    if (!std::isfinite(lo)) lo = 0, hi = 1;
    const double m = hi > lo ? (hi - lo) * 0.08 : 1;
    lo -= m, hi += m;
  };
  pad(xmin, xmax);
  pad(ymin, ymax);
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  x->setRange(xmin, xmax);
  y->setRange(ymin, ymax);
  // Ticks at round values.
  x->applyNiceNumbers();
  y->applyNiceNumbers();
  x->setTitleText(xWords);
  y->setTitleText(yWords);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The ring's radius: a little more than a marker, in each axis's units.
  const double rx = (x->max() - x->min()) * 0.012, ry = (y->max() - y->min()) * 0.02;
  for (const auto& [kind, legend, colour] : kinds) {
    auto* s = new QScatterSeries;
    s->setName(QString::fromUtf8(legend));
    s->setColor(colour);
    s->setBorderColor(colour);
    s->setMarkerSize(9);
    for (const auto& [at, cases] : points)
      for (size_t i = 0; i < cases.size(); ++i) {
        if ((*cases[i])["result"] != kind) continue;
        if (cases.size() == 1) {
          s->append(at.first, at.second);
          continue;
        }
        const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(cases.size());
        s->append(at.first + rx * std::sin(angle), at.second + ry * std::cos(angle));
      }
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
  }
  return chart;
}

}  // namespace

bool writeCampaignReport(const std::vector<SummaryRow>& rows, const Campaign& c, const std::string& path,
                         std::string& error) {
  nav::ensureOffscreenApplication();
  auto figure = std::make_unique<QWidget>();
  QPalette pal = figure->palette();
  pal.setColor(QPalette::Window, Qt::white);
  figure->setPalette(pal);
  auto* grid = new QGridLayout(figure.get());
  const auto view = [](QChart* chart) {
    auto* v = new QChartView(chart);
    v->setRenderHint(QPainter::Antialiasing);
    v->setFrameShape(QFrame::NoFrame);
    return v;
  };
  const CampaignTotals t = totalsOf(rows, c.gate);
  auto* title = new QLabel(QString::fromStdString(summaryParagraph(rows, t, c.gate, kSummaryFrench)).trimmed());
  title->setWordWrap(true);
  grid->addWidget(title, 0, 0, 1, 2);
  grid->addWidget(view(histogram(rows, "base_distance_m", QStringLiteral("distance à la base à la fin (m)"),
                                 QColor(31, 78, 156))), 1, 0);
  grid->addWidget(view(histogram(rows, "oxidiser_kg", QStringLiteral("comburant restant (kg)"), QColor(230, 120, 0))), 2, 0);
  grid->addWidget(view(outcomeChart(rows, c)), 1, 1, 2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  figure->resize(kReportWidth, kReportHeight);
  grid->activate();

  QImage image(kReportWidth, kReportHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    figure->render(&painter);
  }
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
    error = file.errorString().toStdString();
    return false;
  }
  return true;
}

}  // namespace navsim
