/*
 * Keeps little state of its own and forwards the rest. Selection, grab state and editing mode are
 * read from and written to the mouse handler, and the resizable flag goes to the presentation
 * creator, with a null test before each call. SetGrabHandle must therefore run before the
 * selection or snapping calls have any effect. Folder paths are built on request from the name
 * SetLumoraHolder stored. Both SetPen forms combine the stored zoom with a line width and pass the
 * result to ApplyPen, which uses BlendColor for thin lines.
 */
#include "core/system/SysInfo.h"

#include <QFileInfo>
#include <cmath>

#include "core/model/BaseWindow.h"
#include "core/model/CommonObj.h"
#include "core/model/MakeInfo.h"
#include "core/system/Utilities.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/Stream.h"

namespace lumora {

namespace {

constexpr TColor kUnfilledFace = clSilver; // $C0C0C0
constexpr long double kNearOne = 0.3L;

// Zooms from about 0.7 to 1.3 count as unzoomed, so a width of 2 stays 2 at zoom 1.2 but becomes 3
// at zoom 1.5.
bool NearZoomOne(long double aZoom) {
  return std::fabs(aZoom - 1.0L) <= kNearOne;
}

QString JoinFolder(const QString &aFolder, const QString &aName) {
  return aFolder.endsWith(QLatin1Char('/')) ? aFolder + aName : aFolder + QLatin1Char('/') + aName;
}

} // namespace

void TSysInfo::SetSysMode(TSysMode aMode) {
  FSysMode = aMode;
  if (FMaking) FMaking->SysMode = aMode;
}

TCanvas *TSysInfo::Canvas() const {
  return FObjBase ? FObjBase->Canvas() : nullptr;
}

void TSysInfo::SetGrabHandle(IMouseHandler *aHandler) {
  // The map is fetched once, here. If the handler's map changes later, this must be called again
  // or FAdsorb keeps the old pointer.
  FGrabHandle = aHandler;
  FAdsorb = aHandler ? aHandler->Adsorb() : nullptr;
}

TGrabState TSysInfo::GrabState() const {
  return FGrabHandle ? FGrabHandle->GrabState() : gsNone;
}

void TSysInfo::SetGrabState(TGrabState aState) {
  if (FGrabHandle) FGrabHandle->SetGrabState(aState);
}

TObjMode TSysInfo::ObjMode() const {
  return FGrabHandle ? FGrabHandle->ObjMode() : omNon;
}

void TSysInfo::SetObjMode(TObjMode aMode) {
  if (FGrabHandle) FGrabHandle->SetObjMode(aMode);
}

TCommonObj *TSysInfo::ActiveObj() const {
  return FGrabHandle ? FGrabHandle->ActiveObj() : nullptr;
}

void TSysInfo::SetLastActive(TCommonObj *aObj) {
  if (!aObj) {
    FLastActiveObj = nullptr;
    return;
  }
  if (!aObj->ICan(atShow) || !IsLinkableActive(aObj)) return;
  TCommonObj *userPart = FGrabHandle ? FGrabHandle->ParentUseObj(aObj) : nullptr;
  // Inside a user part only an object the user can move counts.
  if (userPart && (aObj->Param.ActType * TActType{atDrag, atSize, atRotate}).Empty()) return;
  FLastActiveObj = aObj;
  FLastUserObj = userPart;
}

void TSysInfo::SetLumoraHolder(const QString &aFolder) {
  FLumoraDir = aFolder;
  // Converting here lets DataFolder look for '/' alone when it trims.
  FLumoraDir.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TSysInfo::DataFolder() const {
  QString name = FLumoraDir;
  while (name.startsWith(u'/'))
    name.remove(0, 1);
  while (name.endsWith(u'/'))
    name.chop(1);
  const QString root = DataRoot();
  // Relies on DataRoot ending in one separator: it joins root and name, and is cut off when no
  // name is left. With root "/docs/", "/abc/" gives "/docs/abc" and "/" gives "/docs".
  return name.isEmpty() ? root.chopped(1) : root + name;
}

QString TSysInfo::UserObjFolder() const {
  return JoinFolder(DataFolder(), QStringLiteral("ユーザーオリジナル"));
}

QString TSysInfo::MaterialFolder() const {
  return JoinFolder(DataFolder(), QStringLiteral("教材"));
}

QString TSysInfo::StillFolder() const {
  return JoinFolder(DataFolder(), QStringLiteral("静止画/"));
}

QString TSysInfo::SoundFolder() const {
  return JoinFolder(DataFolder(), QStringLiteral("音/"));
}

QString TSysInfo::DialogFolder() const {
  const QFileInfo book(FileName);
  return !FileName.isEmpty() && book.isFile() ? book.absolutePath() : DataFolder();
}

bool TSysInfo::FormSizeable() const {
  return ExecutCreator && ExecutCreator->Sizeable();
}

void TSysInfo::SetFormSizeable(bool aValue) {
  if (ExecutCreator) ExecutCreator->SetSizeable(aValue);
}

bool TSysInfo::IsValidGrabState(TGrabState aState) {
  const auto multi = [](TGrabState s) { return s == gsMultiSelect || s == gsMultiMoving; };
  // Even gsNone is refused during multi-selection. Without a handler GrabState reads gsNone, so
  // the answer is true although nothing is stored.
  if (multi(GrabState()) && !multi(aState)) return false;
  if (aState != gsNone) SetGrabState(aState);
  return true;
}

void TSysInfo::ClearActive(IPropServer *aPropSv) {
  if (aPropSv && aPropSv->Showing()) aPropSv->Close();
  // The property window has already been closed by now, even when there is no handler.
  if (!FGrabHandle) return;
  FGrabHandle->SetActiveObj(nullptr);
  FGrabHandle->SetGrabState(gsNormal);
  if (FGrabHandle->ObjMode() != omCreate) FGrabHandle->SetObjMode(omNon);
}

void TSysInfo::OpenAdsorb(TCommonObj *aPage) {
  if (FAdsorb) FAdsorb->OpenPage(aPage);
}

void TSysInfo::UpdateAdsorb(TCommonObj *aPage0, TCommonObj *aPage) {
  if (FAdsorb) FAdsorb->UpdateMap(aPage0, aPage);
}

void TSysInfo::ClosePage() {
  if (FGrabHandle) FGrabHandle->SetActiveObj(nullptr);
  if (FAdsorb) FAdsorb->ClosePage();
  if (FGrabHandle) FGrabHandle->ClearGrips();
}

void TSysInfo::SetPen(TCanvas &aCanvas, const TObjParam &aParam) const {
  const double w = aParam.Width;
  // Passing clNone as the face colour makes thin lines fade toward white here: black at width 0.5
  // gives channels of trunc(127.5) = 127.
  if (NearZoomOne(FZoom))
    ApplyPen(aCanvas, aParam.LineColor, clNone, w);
  else
    ApplyPen(aCanvas, aParam.LineColor, aParam.Coating ? aParam.FaceColor : kUnfilledFace,
             double(w * FZoom));
}

void TSysInfo::SetPen(TCanvas &aCanvas, double aWidth, TColor aColor) const {
  aCanvas.Brush().SetStyle(bsClear);
  // Returns before ApplyPen because that would set the style back to solid.
  if (aColor == clNone) {
    aCanvas.Pen().SetStyle(psClear);
    return;
  }
  if (NearZoomOne(FZoom))
    ApplyPen(aCanvas, aColor, clNone, aWidth);
  else
    ApplyPen(aCanvas, aColor, kUnfilledFace, double(aWidth * FZoom));
}

void TSysInfo::ApplyPen(TCanvas &aCanvas, TColor aColor, TColor aFaceColor, double aWidth) {
  TPen &pen = aCanvas.Pen();
  // Written as a negation so that a NaN width lands here and never reaches the int conversion
  // below.
  if (!(aWidth >= 1)) {
    // A line that is not there stays away however thin it is.
    pen.SetColor(aColor == clNone ? clNone : BlendColor(aColor, aFaceColor, aWidth));
    pen.SetWidth(1);
  } else {
    pen.SetColor(aColor);
    // The limit is tested before the cast, since converting a double too large for int is
    // undefined.
    pen.SetWidth(aWidth >= kMaxPenWidth ? kMaxPenWidth : int(aWidth));
  }
  pen.SetStyle(psSolid);
}

QString TSysInfo::ChangeEmfPngExt(const TStream &aStream, const QString &aFilePath) {
  if (StreamFileExt(aStream) != QStringLiteral(".lmm3")) return aFilePath;
  // The length removed includes the dot, so "pics\a.EMF" becomes "a.png".
  const auto swapped = [&](int aExtLength, const char *aNewExt) {
    const QString name = BareFileName(aFilePath);
    return name.left(name.size() - aExtLength) + QLatin1String(aNewExt);
  };
  if (aFilePath.endsWith(QStringLiteral(".emf"), Qt::CaseInsensitive)) return swapped(4, ".png");
  if (aFilePath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) return swapped(4, ".emf");
  return aFilePath;
}

TColor BlendColor(TColor aColor1, TColor aColor2, double x) {
  if (!(x > 0)) x = 0; // also not a number
  if (x > 1) x = 1;
  // clNone's low three bytes are $FFFFFF, so it blends as white.
  const TColor c1 = ColorToRGB(aColor1) & 0xFFFFFF;
  const TColor c2 = ColorToRGB(aColor2) & 0xFFFFFF;
  // With x in [0, 1] a result stays within 0 to 255, so the sum below cannot carry into the next
  // channel.
  const auto channel = [x](int a, int b) { return int(std::trunc(x * a + (1 - x) * b)); };
  return channel(GetRValue(c1), GetRValue(c2)) + channel(GetGValue(c1), GetGValue(c2)) * 256 +
         channel(GetBValue(c1), GetBValue(c2)) * 65536;
}

bool IsLinkableActive(TCommonObj *aObj) {
  // Tested first, so a custom action object is refused even when it is also selectable. aObj must
  // not be null.
  if (aObj->Param.ActType.Contains(awCustom)) return false;
  TCommonObj *linked = aObj->LinkedObj();
  if (!linked) return true;
  if (aObj->Param.ActType.Contains(atSelectable)) return true;
  if (linked->ClassType().LinkersStayInactive()) return false;
  return linked->LinkedObj() != nullptr;
}

QString StreamFileExt(const TStream &aStream) {
  const auto *file = dynamic_cast<const TFileStream *>(&aStream);
  if (!file) return QString();
  // The folder is dropped first, so a dot in a folder name is not taken for the start of an
  // extension.
  const QString name = BareFileName(file->FileName());
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace lumora
