/*
 * Writes the session as GPX and KML track documents. Both build the whole XML in memory through
 * saveXml, which writes the finished bytes to the path in one go, so a failed document never
 * replaces an earlier file. GPX holds one track per run and one point per sample, each timed from
 * the run's start. KML has one line style per speed band, a folder of the plan's waypoints, then a
 * folder per run. Each run folder is cut into placemarks wherever the speed band changes.
 */
#include "navsim/outputs/qt/sessionfiles.h"

#include <QDateTime>
#include <QBuffer>
#include <QString>
#include <QXmlStreamWriter>
#include <charconv>

#include "common/outputfile.h"
#include "common/speedband.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/outputs/qt/flightplot.h"

namespace navsim {

namespace {

// Shortest round-trip form, point decimal.
QString number(double v) {
  // A conversion failure gives an empty string; 0.1 gives "0.1".
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return QString::fromLatin1(buf, ec == std::errc() ? static_cast<int>(end - buf) : 0);
}

QString isoTime(int64_t ms) {
  // UTC with milliseconds, so points 0.2 s apart keep distinct times.
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A run time as the runs say it: to the tenth of a second, one cycle being 0.2 s.
QString runTime(double t) { return QString::number(t, 'f', 1); }

QString runName(const FlightSession::RunTrack& run, size_t index) {
  // Numbered from 1: index 0 of kind "start" gives "run 1: start".
  return QStringLiteral("run %1: %2").arg(index + 1).arg(QString::fromStdString(run.kind));
}

// Writes the document through `body`, then the whole of it to `path`
// (common/outputfile.h: a regular file is replaced only once the document is
// complete; a pipe or a device is written in place). The path's bytes are
// kept as given, whatever their encoding.
template <typename Body>
bool saveXml(const std::string& path, std::string& error, Body body) {
  // The document goes to a memory buffer, so the path is not touched until the writer has finished
  // without error.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter xml(&buffer);
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  body(xml);
  xml.writeEndDocument();
  // Any writer error refuses the whole document, and the file on disk is left as it was.
  if (xml.hasError()) {
    error = "cannot write the document";
    return false;
  }
  int err = 0;
  // The error number from the write is turned into the message the caller reports.
  if (!nav::replaceFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &err)) {
    error = nav::outputErrorText(err);
    return false;
  }
  return true;
}

// KML colours are aabbggrr: the 0x00BBGGRR of the map, opaque.
QString kmlColour(nav::TColor c) { return QStringLiteral("ff%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

QString kmlCoordinates(const FlightSample& p) {
  // KML wants longitude first, then latitude, then altitude.
  return number(p.longitude) + QLatin1Char(',') + number(p.latitude) + QLatin1Char(',') + number(p.altitude);
}

}  // namespace

bool writeGpx(const FlightSession& session, const std::string& path, std::string& error) {
  return saveXml(path, error, [&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("gpx"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("navsim"));
    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("navsim session"));
    // The metadata time is the first run's start, left out when there are no runs.
    if (!session.runs.empty()) xml.writeTextElement(QStringLiteral("time"), isoTime(session.runs.front().startMs));
    xml.writeEndElement();
    for (size_t i = 0; i < session.runs.size(); ++i) {
      const FlightSession::RunTrack& run = session.runs[i];
      xml.writeStartElement(QStringLiteral("trk"));
      xml.writeTextElement(QStringLiteral("name"), runName(run, i));
      xml.writeStartElement(QStringLiteral("trkseg"));
      for (const FlightSample& p : run.points) {
        xml.writeStartElement(QStringLiteral("trkpt"));
        xml.writeAttribute(QStringLiteral("lat"), number(p.latitude));
        xml.writeAttribute(QStringLiteral("lon"), number(p.longitude));
        xml.writeTextElement(QStringLiteral("ele"), number(p.altitude));
        // The sample's run time in seconds, rounded to milliseconds, added to the run's start: t =
        // 0.2 gives 200 ms after it.
        xml.writeTextElement(QStringLiteral("time"), isoTime(run.startMs + std::llround(p.t * 1000)));
        xml.writeEndElement();
      }
      xml.writeEndElement();
      xml.writeEndElement();
    }
    xml.writeEndElement();
  });
}

bool writeKml(const FlightSession& session, const std::string& path, std::string& error) {
  return saveXml(path, error, [&](QXmlStreamWriter& xml) {
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("navsim session"));
    // One style per band index 0 to 3, named "band0" to "band3", which the run placemarks
    // reference as "#bandN".
    for (int b = 0; b < 4; ++b) {
      xml.writeStartElement(QStringLiteral("Style"));
      xml.writeAttribute(QStringLiteral("id"), QStringLiteral("band%1").arg(b));
      xml.writeStartElement(QStringLiteral("LineStyle"));
      xml.writeTextElement(QStringLiteral("color"), kmlColour(nav::kSpeedBands[b].colour));
      xml.writeTextElement(QStringLiteral("width"), QStringLiteral("3"));
      xml.writeEndElement();
      xml.writeEndElement();
    }

    xml.writeStartElement(QStringLiteral("Folder"));
    xml.writeTextElement(QStringLiteral("name"), QStringLiteral("flight plan"));
    // The plan's waypoints are shown as points at absolute altitude, named by leg, with the local
    // offsets and the leg's end code in the description.
    for (const Waypoint& w : session.plan) {
      xml.writeStartElement(QStringLiteral("Placemark"));
      xml.writeTextElement(QStringLiteral("name"), QStringLiteral("leg %1").arg(w.leg));
      xml.writeTextElement(QStringLiteral("description"),
                           QStringLiteral("north %1 m, east %2 m, altitude %3 m, capture %4 m, leg end %5")
                               .arg(number(w.north), number(w.east), number(w.altitude), number(w.capture))
                               .arg(w.code));
      xml.writeStartElement(QStringLiteral("Point"));
      xml.writeTextElement(QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
      xml.writeTextElement(QStringLiteral("coordinates"),
                           number(w.longitude) + QLatin1Char(',') + number(w.latitude) + QLatin1Char(',') +
                               number(w.altitude));
      xml.writeEndElement();
      xml.writeEndElement();
    }
    xml.writeEndElement();

    // A KML feature has one style: a run is a folder of placemarks, one for
    // each stretch flown within one speed band. Each stretch after the first
    // begins at the last point of the one before, so the path stays unbroken.
    for (size_t i = 0; i < session.runs.size(); ++i) {
      const FlightSession::RunTrack& run = session.runs[i];
      xml.writeStartElement(QStringLiteral("Folder"));
      xml.writeTextElement(QStringLiteral("name"), runName(run, i));
      // Example: bands 0,0,1,1,0 give three placemarks. The first has points 0 to 1 in band 0, the
      // second points 1 to 3 in band 1, and the third points 3 to 4 in band 0. Each piece borrows
      // the last point of the one before.
      size_t from = 0;
      while (from < run.points.size()) {
        const int band = nav::speedBandIndex(run.points[from].speed);
        size_t to = from + 1;
        while (to < run.points.size() && nav::speedBandIndex(run.points[to].speed) == band) ++to;
        xml.writeStartElement(QStringLiteral("Placemark"));
        // The name gives the times of the placemark's own first and last points, not the borrowed
        // one.
        xml.writeTextElement(QStringLiteral("name"), QStringLiteral("%1, %2 s to %3 s")
                                                         .arg(runName(run, i), runTime(run.points[from].t),
                                                              runTime(run.points[to - 1].t)));
        xml.writeTextElement(QStringLiteral("styleUrl"), QStringLiteral("#band%1").arg(band));
        xml.writeStartElement(QStringLiteral("LineString"));
        xml.writeTextElement(QStringLiteral("altitudeMode"), QStringLiteral("absolute"));
        QString coordinates;
        // The borrowed point (from - 1) starts every stretch except the first; a run of one sample
        // gives a single coordinate.
        for (size_t k = from > 0 ? from - 1 : 0; k < to; ++k) {
          if (!coordinates.isEmpty()) coordinates += QLatin1Char(' ');
          coordinates += kmlCoordinates(run.points[k]);
        }
        xml.writeTextElement(QStringLiteral("coordinates"), coordinates);
        xml.writeEndElement();
        xml.writeEndElement();
        // The next stretch starts at the first point of a new band.
        from = to;
      }
      xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
  });
}

}  // namespace navsim
