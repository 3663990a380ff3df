/*
 * Turns cursor numbers into Qt cursors. Looking one up goes through a fixed switch first and
 * reaches the loaded slots only for the other numbers, so a picture loaded under -3 is kept but
 * never answered.
 */
#include "platform/ui/Cursors.h"

#include <QPixmap>
#include <QString>
#include <map>

#include "platform/system/PlatformContext.h"

namespace lumora {

namespace {

// The cursors loaded into slots, a service of the platform's context.
struct TLoadedCursors {
  std::map<TCursor, QCursor> Slots;
};

TLoadedCursors &LoadedCursors(TPlatformContext &aPlatform) {
  return aPlatform.Service<TLoadedCursors>([] { return std::make_unique<TLoadedCursors>(); });
}

} // namespace

void LoadScreenCursor(TPlatformContext &aPlatform, TCursor aSlot, const char *aName, int aHotX,
                      int aHotY) {
  std::map<TCursor, QCursor> &cursors = LoadedCursors(aPlatform).Slots;
  if (cursors.contains(aSlot)) return;
  const QPixmap picture(QStringLiteral(":/cursors/%1.png").arg(QString::fromLatin1(aName)));
  // The arrow is stored for a missing picture too: the slot then counts as loaded, and a later
  // call does not try the picture again.
  cursors[aSlot] = picture.isNull() ? QCursor(Qt::ArrowCursor) : QCursor(picture, aHotX, aHotY);
}

QCursor ScreenCursor(const TPlatformContext &aPlatform, TCursor aCursor) {
  switch (aCursor) {
  case crDefault:
  case crArrow:
    return QCursor(Qt::ArrowCursor);
  case crCross:
    return QCursor(Qt::CrossCursor);
  case crIBeam:
    return QCursor(Qt::IBeamCursor);
  case crHandPoint:
    return QCursor(Qt::PointingHandCursor);
  case crHourGlass:
    return QCursor(Qt::WaitCursor);
  case crHSplit:
    return QCursor(Qt::SplitHCursor);
  case crVSplit:
    return QCursor(Qt::SplitVCursor);
  default:
    break;
  }
  // The context is const here, so a lookup does not make the table; having none counts as an empty
  // slot.
  const TLoadedCursors *loaded = aPlatform.FindService<TLoadedCursors>();
  if (!loaded) return QCursor(Qt::ArrowCursor);
  const auto found = loaded->Slots.find(aCursor);
  return found != loaded->Slots.end() ? found->second : QCursor(Qt::ArrowCursor);
}

} // namespace lumora
