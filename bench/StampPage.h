#pragma once
// A page of stamps as a teacher fills one, for the benchmarks that make and
// paint stamps: the program's own stamp kind made through the class
// registry, showing photo-like pictures (PhotoPicture, as JPEG and PNG) and
// a see-through picture (a disc and a bar on a transparent ground), every
// other stamp turned by an angle of its own, the others upright, spread
// over the page and zoomed by the page's zoom as an author page opened at
// that zoom is. The program context is started with the program's classes,
// a system state and a temporary program folder holding the pictures.
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "app/ProgramClasses.h"
#include "bench/RealPage.h"
#include "bench/WidgetApp.h"
#include "core/model/CoreContext.h"
#include "core/model/CustomMaker.h"
#include "core/pictures/CustomStamp.h"
#include "shell/books/AuthorPageZoom.h"
#include "shell/startup/ProgramStart.h"
#include "tests/kinds/TestStart.h"

namespace lumora::bench {

// The see-through picture of aSize x aSize pixels: a red disc with a blue
// bar on a transparent ground, saved as PNG in aFolder; its path.
inline QString SeeThroughStamp(const QString &aFolder, int aSize) {
  QImage image(aSize, aSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(aSize * 0.04, aSize * 0.04, aSize * 0.92, aSize * 0.92));
    p.setBrush(QColor(40, 40, 220));
    p.drawRect(QRectF(aSize * 0.2, aSize * 0.42, aSize * 0.6, aSize * 0.16));
  }
  const QString file = aFolder + QStringLiteral("/disc.png");
  if (!image.save(file)) std::abort();
  return file;
}

class TStampBenchPage {
public:
  // aStamps stamps aStampWidth pixels wide over a page of aPage, zoomed by
  // aZoom; one in five shows the see-through picture, the others the four
  // photos in turn.
  TStampBenchPage(int aStamps, QSize aPage, int aStampWidth, double aZoom) {
    OffscreenApp();
    StartShell(test::CoreStartup({.RegisterClasses = RegisterProgramClasses,
                                  .SystemState = true,
                                  .ProgramFolder = folder_.path()}));
    QStringList pictures = PhotoStamps(folder_.path(), 4);
    pictures.insert(2, SeeThroughStamp(folder_.path(), 400));
    TCoreContext::Get().CreatingStampSize = aStampWidth;
    for (int i = 0; i < aStamps; ++i) {
      // At the unzoomed page's place, so that the zoom brings it where it
      // shows.
      const double x = (i * 97) % (aPage.width() - aStampWidth * 3 / 2) / aZoom;
      const double y = (i * 61) % (aPage.height() - aStampWidth * 3 / 2) / aZoom;
      std::unique_ptr<TCommonObj> obj =
          MakeKind(kinds::Stamp.toString(), pictures[i % pictures.size()], x, y);
      auto *stamp = dynamic_cast<TCustomStamp *>(obj.get());
      if (!stamp) std::abort();
      obj.release();
      stamps_.emplace_back(stamp);
      if (i % 2) {
        // Angles spread over the whole turn, never upright.
        stamp->Rotate(0.2 + std::fmod(i * 0.37, 2 * std::numbers::pi - 0.4), {});
        stamp->Maker()->SetCenter();
      }
      stamp->ReMake();
      TOrgObj(stamp).Zoom(aZoom);
    }
  }
  ~TStampBenchPage() {
    stamps_.clear();
    TCoreContext::Reset();
  }
  TStampBenchPage(const TStampBenchPage &) = delete;
  TStampBenchPage &operator=(const TStampBenchPage &) = delete;

  std::vector<std::unique_ptr<TCustomStamp>> &Stamps() { return stamps_; }

  // Every stamp's maker closed and opened again and the stamp made, as a
  // page turned away from and back to is.
  void Reopen() {
    for (auto &stamp : stamps_)
      stamp->Maker()->Close();
    for (auto &stamp : stamps_) {
      stamp->Maker()->Open();
      stamp->ReMake();
    }
  }

private:
  QTemporaryDir folder_;
  std::vector<std::unique_ptr<TCustomStamp>> stamps_;
};

} // namespace lumora::bench
