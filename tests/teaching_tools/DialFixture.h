#pragma once
// The ground of the dial-tool tests (clock, scales, balance): the tool
// fixture with the face pictures written into the program folder, where the
// stamp store looks for them, and grips dragged as the author's drag does.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <optional>
#include <vector>

#include "core/model/Interfaces.h"
#include "shell/input/Drag.h"
#include "tests/support/EmfWriter.h"
#include "tests/teaching_tools/ToolFixture.h"

namespace lumora::test {

class DialFixture : public ToolFixture {
protected:
  // A round face picture named aName in the program folder.
  void WriteFace(const QString &aName) {
    EmfWriter face(100, 100);
    face.FillEllipse(QRect(0, 0, 100, 100), 0xE0E0E0);
    ASSERT_TRUE(WriteFileBytes(QDir(dir_.path()).filePath(aName), face.Bytes()));
  }
  // A PNG picture named aPath (folders made) in the program folder.
  void WritePng(const QString &aPath) {
    QImage image(60, 30, QImage::Format_ARGB32);
    image.fill(Qt::darkYellow);
    const QString path = QDir(dir_.path()).filePath(aPath);
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(image.save(path, "PNG"));
  }

  // The grips of aObj as the author's drag starts from.
  static TGrabRect Grabs(TCommonObj &aObj) {
    TGrabRect points(size_t(std::max(aObj.Param.Grabs, 0)));
    Supports<IRepresent>(&aObj)->PolygonToGrab(points);
    return points;
  }
  // Grip aNo of aRect dragged in steps to each target in turn, each step
  // taken from where the last left it; null when a step is refused.
  static std::optional<TGrabRect> DragTo(TCommonObj &aObj, TGrabRect aRect, int aNo,
                                         const std::vector<TRealPoint> &aTargets) {
    for (const TRealPoint &target : aTargets) {
      const std::optional<TGrabRect> next =
          ReshapedGrabs(&aObj, aRect, aNo, SubRealPoint(target, aRect[size_t(aNo)]));
      if (!next) return std::nullopt;
      aRect = *next;
    }
    return aRect;
  }
  // The object made again from the grips, as the end of the drag does.
  static void Apply(TCommonObj &aObj, const TGrabRect &aRect) { aObj.Maker()->ReMake(aRect); }
};

} // namespace lumora::test
