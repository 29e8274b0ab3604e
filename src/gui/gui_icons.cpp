/*
 * Draws the program icon and the tool-bar pictures with QPainter, so the program needs no image
 * files. Every shape is placed as a fraction of the side length, so one drawing scales to each
 * pixel size. ProgramIcon draws its icon once and keeps it in a function-local static. ToolPicture
 * draws a new icon on every call. Both start from Canvas for a transparent background.
 */
#include "gui/gui_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace hnx {

namespace {

// A pixmap constructed with a size holds undefined pixels, so it is filled with transparent before
// painting; otherwise the corners outside the shapes would show garbage.
QPixmap Canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// s is the side in pixels. For s = 32 the tile runs from 1.28 to 30.72 with a corner radius of
// 5.12, leaving a thin transparent margin.
void DrawProgramIcon(QPainter& p, qreal s) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(32, 84, 150));
  p.drawRoundedRect(QRectF(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s), 0.16 * s, 0.16 * s);
  // The wire: an S-curve of orange insulation.
  QPainterPath wire;
  wire.moveTo(0.26 * s, 0.30 * s);
  wire.cubicTo(0.70 * s, 0.22 * s, 0.30 * s, 0.78 * s, 0.74 * s, 0.70 * s);
  p.setBrush(Qt::NoBrush);
  // The stroke width scales with the side: 1.6 px at 16, 6.4 px at 64. Round caps hide the ends
  // under the copper dots drawn next.
  p.setPen(QPen(QColor(240, 150, 40), 0.10 * s, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(wire);
  // Stripped copper and the crimp contacts at both ends.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(205, 125, 60));
  p.drawEllipse(QPointF(0.20 * s, 0.31 * s), 0.05 * s, 0.05 * s);
  p.drawEllipse(QPointF(0.80 * s, 0.69 * s), 0.05 * s, 0.05 * s);
  p.setBrush(QColor(220, 220, 225));
  p.drawRect(QRectF(0.08 * s, 0.26 * s, 0.09 * s, 0.10 * s));
  p.drawRect(QRectF(0.83 * s, 0.64 * s, 0.09 * s, 0.10 * s));
}

// Each picture is drawn with the same outline pen of width s/16, for example 3 px at 48. A case
// sets only its fill brush, except Machine, which also changes the pen for its last line.
QPixmap ToolPixmap(TToolPicture picture, int size) {
  QPixmap pixmap = Canvas(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  const QColor ink(40, 60, 90);
  p.setPen(QPen(ink, s / 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (picture) {
    case TToolPicture::OpenFile: {
      p.setBrush(QColor(245, 200, 90));
      QPainterPath folder;
      folder.moveTo(0.12 * s, 0.30 * s);
      folder.lineTo(0.40 * s, 0.30 * s);
      folder.lineTo(0.46 * s, 0.38 * s);
      folder.lineTo(0.86 * s, 0.38 * s);
      folder.lineTo(0.86 * s, 0.80 * s);
      folder.lineTo(0.12 * s, 0.80 * s);
      folder.closeSubpath();
      p.drawPath(folder);
      break;
    }
    case TToolPicture::Settings: {
      p.setBrush(QColor(170, 180, 195));
      const QPointF c(0.5 * s, 0.5 * s);
      // Eight teeth are drawn 45 degrees apart, each in a coordinate system rotated about the
      // centre. save/restore keeps the rotations from adding up. A tooth spans from 0.40 s to 0.24
      // s from the centre, so the hub of radius 0.26 covers its inner end.
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(45.0 * i);
        p.drawRect(QRectF(-0.06 * s, -0.40 * s, 0.12 * s, 0.16 * s));
        p.restore();
      }
      p.drawEllipse(c, 0.26 * s, 0.26 * s);
      p.setBrush(Qt::white);
      p.drawEllipse(c, 0.10 * s, 0.10 * s);
      break;
    }
    case TToolPicture::Machine: {
      p.setBrush(QColor(120, 160, 200));
      p.drawRect(QRectF(0.12 * s, 0.40 * s, 0.76 * s, 0.40 * s));
      p.setBrush(QColor(90, 90, 100));
      // The wheels are centred on the top edge of the body (y = 0.40 s), so half of each shows
      // above it.
      p.drawEllipse(QPointF(0.32 * s, 0.40 * s), 0.12 * s, 0.12 * s);
      p.drawEllipse(QPointF(0.68 * s, 0.40 * s), 0.12 * s, 0.12 * s);
      p.setPen(QPen(QColor(240, 150, 40), s / 14, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(0.04 * s, 0.28 * s), QPointF(0.96 * s, 0.28 * s));
      break;
    }
    case TToolPicture::Start: {
      p.setBrush(QColor(60, 170, 80));
      QPainterPath play;
      play.moveTo(0.28 * s, 0.16 * s);
      play.lineTo(0.84 * s, 0.50 * s);
      play.lineTo(0.28 * s, 0.84 * s);
      play.closeSubpath();
      p.drawPath(play);
      break;
    }
    case TToolPicture::Stop: {
      p.setBrush(QColor(200, 55, 50));
      p.drawRoundedRect(QRectF(0.20 * s, 0.20 * s, 0.60 * s, 0.60 * s), 0.08 * s, 0.08 * s);
      break;
    }
  }
  return pixmap;
}

}  // namespace

// The static is built on the first call only. C++ runs the initialising lambda once, even if two
// threads call at the same moment.
QIcon ProgramIcon() {
  // Drawn once; the sizes a window frame, a task bar and the version dialog ask for.
  static const QIcon icon = [] {
    QIcon result;
    for (int size : {16, 32, 64}) {
      QPixmap pixmap = Canvas(size);
      QPainter p(&pixmap);
      DrawProgramIcon(p, size);
      // Sizes of 16, 32 and 64 px are added, so QIcon can pick the closest size for each place
      // instead of scaling one picture.
      result.addPixmap(pixmap);
    }
    return result;
  }();
  return icon;
}

QIcon ToolPicture(TToolPicture picture) {
  QIcon icon;
  // No cache: each call paints three new pixmaps of 24, 32 and 48 px.
  for (int size : {24, 32, 48}) icon.addPixmap(ToolPixmap(picture, size));
  return icon;
}

}  // namespace hnx
