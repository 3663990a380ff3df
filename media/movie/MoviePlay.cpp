#include "media/movie/MoviePlay.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegion>
#include <QSlider>
#include <QTemporaryFile>
#include <QWidget>
#include <cmath>
#include <optional>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "media/movie/MFPlayer.h"
#include "platform/graphics/Canvas.h"
#include "platform/system/FileStamp.h"
#include "shell/controls/ProgramTitle.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

constexpr int kBarHeight = 30;
constexpr int kBarWidth = 80;
// The track bar counts milliseconds: positions and durations are in 100-ns
// units, so a movie of 24 days still fits its range.
constexpr int64_t kTicksPerStep = 10000;

int R(double aValue) {
  return int(std::lround(aValue));
}

} // namespace

TObjInfo TMoviePlay::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = 1410;
  info.ClassName = QStringLiteral("アクション");
  info.Name = kinds::Movie.toString();
  info.FormType = {otLine, otSurface, otText};
  info.ActType = {atShow};
  info.Caption = kinds::Movie.toString();
  info.Hint = kinds::Movie.toString();
  info.FilePath = QStringLiteral("func_movie.jpg");
  return info;
}

TObjParam TMoviePlay::DefaultParam() {
  TObjParam param;
  param.Layer = 10;
  param.Priority = 50;
  param.Rocking = false;
  param.ActType = {atShow};
  param.Width = 1;
  param.Grabs = 8;
  param.LineColor = 0;
  param.FaceColor = 0;
  param.Transparency = 0;
  param.Coating = true;
  param.SetObjValue(-1);
  return param;
}

TMoviePlay::TMoviePlay() : TMoviePlay(DefaultParam()) {}

TMoviePlay::TMoviePlay(const TObjParam &aParam) : TCustomRect(aParam) {
  Param.ObjName = kinds::Movie.toString();
  const TRealPoint points[8] = {{-150, -135}, {150, -135}, {150, 135}, {-150, 135},
                                {-150, 0},    {150, 0},    {0, -135},  {0, 135}};
  FPolygon.assign(std::begin(points), std::end(points));
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
  // Still being made, the movie takes the file it is made for from the
  // context it is being made in.
  if (TCoreContext *context = MakingContextOf(*this))
    Param.Text = MovieFileName(context->CreatingFileName);
  FTimer1.setInterval(50);
  QObject::connect(&FTimer1, &QTimer::timeout, [this] { PositionTimer(); });
  FTimer2.setInterval(10);
  FTimer2.setSingleShot(true);
  QObject::connect(&FTimer2, &QTimer::timeout, [this] { SeekTimer(); });
  MakeControls();
}

TMoviePlay::~TMoviePlay() {
  FTimer1.stop();
  FTimer2.stop();
  FPlayer.reset();
  delete FTrackBarPanel.data();
  delete FButtonToolBar.data();
  delete FMoviePanel.data();
  // A copy written for presenting goes with the object, never the file
  // the book names.
  if (!FFileName.isEmpty() && FFileName != Param.Text) QFile::remove(FFileName);
}

QString TMoviePlay::MovieFileName(const QString &aFile) {
  const QString ext = QFileInfo(aFile).suffix().toUpper();
  return ext == u"MP4" || ext == u"WMV" ? aFile : QString();
}

void TMoviePlay::MakeControls() {
  // Widgets need a widget application; a tool or a fuzz target reading
  // books without one gets a movie without controls.
  if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
  QWidget *base = dynamic_cast<QWidget *>(MakingContext().Base);
  FMoviePanel = new QWidget(base);
  FMoviePanel->setObjectName(QStringLiteral("MoviePanel"));
  FMoviePanel->setAutoFillBackground(true);
  QPalette black = FMoviePanel->palette();
  black.setColor(QPalette::Window, Qt::black);
  FMoviePanel->setPalette(black);
  FMoviePanel->setEnabled(false);
  FButtonToolBar = new QWidget(base);
  FButtonToolBar->setObjectName(QStringLiteral("MovieButtons"));
  FButtonToolBar->setAutoFillBackground(true);
  FPlayButton = new QPushButton(QStringLiteral("▶"), FButtonToolBar);
  FPlayButton->setGeometry(8, 2, 26, 26);
  QFont font = FPlayButton->font();
  font.setPointSize(12);
  FPlayButton->setFont(font);
  FPauseButton = new QPushButton(QStringLiteral("||"), FButtonToolBar);
  FPauseButton->setGeometry(40, 2, 26, 26);
  FTrackBarPanel = new QWidget(base);
  FTrackBarPanel->setObjectName(QStringLiteral("MovieTrack"));
  FTrackBarPanel->setAutoFillBackground(true);
  FTrackBar = new QSlider(Qt::Horizontal, FTrackBarPanel);
  FTrackBar->setEnabled(false);
  FTrackBar->setRange(0, 0);
  QObject::connect(FPlayButton, &QPushButton::clicked, [this] { PlayClick(); });
  QObject::connect(FPauseButton, &QPushButton::clicked, [this] { PauseClick(); });
  QObject::connect(FTrackBar, &QSlider::valueChanged, [this] { TrackBarChange(); });
  for (QWidget *w : {FMoviePanel.data(), FButtonToolBar.data(), FTrackBarPanel.data()})
    w->hide();
  // While authoring, the bar and the track bar show over the rectangle from
  // the start; the picture panel only while presenting (the page's own
  // drawing names the file there). A movie read with a book's pages is made
  // while no page is shown: its controls wait for its page to open, so that
  // they never stand over another page. (Made while the movie is still
  // being made, they ask the making context.)
  if (base && !Presenting() && MakingContext().Root()) {
    FButtonToolBar->show();
    FTrackBarPanel->show();
  }
}

bool TMoviePlay::Presenting() const {
  // A movie being constructed takes the mode of the context it is being
  // made in.
  return MakingContext().SysMode == smExec;
}

void TMoviePlay::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const std::span<const TRealPoint> p = FPolygon;
  if (p.size() >= 4 && FMoviePanel && FTrackBar) {
    const int left = R(p[0].rx), top = R(p[0].ry);
    const int width = R(p[1].rx - p[0].rx);
    const int barTop = R(p[2].ry - kBarHeight);
    FMoviePanel->setGeometry(left, top, width, R(p[2].ry - p[0].ry - kBarHeight));
    FButtonToolBar->setGeometry(left, barTop, kBarWidth, kBarHeight);
    FTrackBarPanel->setGeometry(left + kBarWidth, barTop, width - kBarWidth, kBarHeight);
    FTrackBar->setGeometry(0, 0, std::max(0, width - kBarWidth), kBarHeight);
    if (FPlayer) FPlayer->ResizeVideo(0, 0);
  }
  if (aPolygon.size() < 3) return;
  aCanvas.Brush().SetColor(Param.FaceColor);
  aCanvas.Brush().SetStyle(bsSolid);
  const TRect box{R(aPolygon[0].rx), R(aPolygon[0].ry), R(aPolygon[2].rx), R(aPolygon[2].ry)};
  aCanvas.FillRect(box);
  if (Presenting() || p.size() < 3 || p[1].rx <= p[0].rx) return;
  // While authoring the picture names the file, in the picture's part of
  // the box (above the bar) and at the drawing's zoom.
  const double zoom = (aPolygon[1].rx - aPolygon[0].rx) / (p[1].rx - p[0].rx);
  const TRect picture{box.Left, box.Top, box.Right, box.Bottom - R(kBarHeight * zoom)};
  if (picture.Right <= picture.Left || picture.Bottom <= picture.Top) return;
  const std::optional<QRegion> clip = aCanvas.SavedClip();
  QRegion area(QRect(picture.Left, picture.Top, picture.Width(), picture.Height()));
  if (clip) area &= *clip;
  aCanvas.RestoreClip(area);
  const QColor face = ToQColor(ColorToRGB(Param.FaceColor));
  aCanvas.Brush().SetStyle(bsClear);
  aCanvas.Font().SetName(QStringLiteral("ＭＳ ゴシック"));
  aCanvas.Font().SetStyle(0);
  aCanvas.Font().SetColor(face.lightness() < 128 ? clWhite : clBlack);
  aCanvas.Font().SetHeight(-std::max(R(16 * zoom), 1));
  const QStringList lines = Caption();
  const int lineHeight = aCanvas.TextHeight(QStringLiteral("動"));
  int y = (picture.Top + picture.Bottom - lineHeight * int(lines.size())) / 2;
  for (const QString &line : lines) {
    aCanvas.TextOut((picture.Left + picture.Right - aCanvas.TextWidth(line)) / 2, y, line);
    y += lineHeight;
  }
  aCanvas.RestoreClip(clip);
}

QStringList TMoviePlay::Caption() const {
  if (Param.Text.isEmpty())
    return {QStringLiteral("動画ファイルを"), QStringLiteral("指定して下さい")};
  return {u'"' + BareFileName(Param.Text) + u'"'};
}

void TMoviePlay::SetFileName(const QString &aFile) {
  if (aFile == Param.Text) return;
  Param.Text = aFile;
  // The bytes kept were the former file's.
  fMovieData.clear();
  FKeptStamp = {};
}

void TMoviePlay::Open(int aPNo) {
  TCustomRect::Open(aPNo);
  FShown = true;
  // The controls go onto the surface the page is shown on, above the page's
  // mouse handler, so that they take their own clicks. Parentless controls
  // (an object outside any page window) stay hidden.
  // While authoring the picture panel stays hidden: the movie never plays
  // there, and the page's drawing beneath names its file.
  QWidget *surface = PageSurfaceOf(*this);
  for (QWidget *w : {FMoviePanel.data(), FButtonToolBar.data(), FTrackBarPanel.data()}) {
    if (!w) continue;
    if (surface && w->parentWidget() != surface) w->setParent(surface);
    if (!w->parentWidget() || (w == FMoviePanel && !Presenting())) continue;
    w->show();
    w->raise();
  }
  if (FPlayer) FPlayer->SetPageShown(true);
  if (!FPlayer && Presenting() && !FFileName.isEmpty() && FMoviePanel) {
    // The movie opens once the page has been drawn: the page shows without
    // waiting for it, and the movie starts when it is ready. A page closed
    // before then leaves it for the page's next showing.
    QTimer::singleShot(0, &FTimer1, [this] {
      if (FShown && !FPlayer) OpenPlayer();
    });
  }
}

void TMoviePlay::Close() {
  TCustomRect::Close();
  FShown = false;
  for (QWidget *w : {FMoviePanel.data(), FButtonToolBar.data(), FTrackBarPanel.data()})
    if (w) w->hide();
  if (FPlayer) {
    FPlayer->SetPageShown(false);
    if (FPlayer->GetState() == TCommand::CmdStart) {
      FTimer1.stop();
      FPlayer->SendPlayerComand(TCommand::CmdPause);
    }
  }
}

void TMoviePlay::OpenPlayer() {
  FPlayer =
      std::make_unique<TMFPlayer>(MakingContext().Context().Platform(), FMoviePanel, FMoviePanel);
  FPlayer->SetPageShown(FShown);
  const HResult hr = FPlayer->OpenURL(FFileName);
  FTrackMax =
      hr == S_OK_ ? int(std::min<int64_t>(FPlayer->GetDuration() / kTicksPerStep, INT32_MAX)) : 0;
  if (!FTrackBar) return;
  FTrackBar->setEnabled(true);
  const QSignalBlocker quiet(FTrackBar);
  FTrackBar->setRange(0, FTrackMax);
}

void TMoviePlay::LoadOption(TMetaStream &aStream) {
  TCustomRect::LoadOption(aStream);
  const int64_t left = aStream.Size() - aStream.Position();
  if (Presenting() && !Param.Text.isEmpty() && QFileInfo(Param.Text).isFile()) {
    // Played from the named file: the carried bytes are passed over, and
    // the player is made when the page is shown (a book opens without
    // opening its movies).
    aStream.SetPosition(aStream.Size());
    FFileName = Param.Text;
    return;
  }
  QByteArray bytes;
  if (left > 0) {
    bytes.resize(qsizetype(left));
    aStream.ReadBuffer(bytes.data(), left);
  }
  if (!Presenting()) {
    if (fMovieData.isEmpty()) fMovieData = bytes;
    return;
  }
  // The file is missing: the carried bytes are kept, and go to a copy of
  // the movie's own when it is first played (a page state saved while
  // presenting never plays, and leaves no file behind).
  fMovieData = bytes;
}

bool TMoviePlay::EnsureCopy() {
  if (QFileInfo(FFileName).isFile()) return true;
  if (fMovieData.isEmpty() || Param.Text.isEmpty()) return false;
  const TSysInfo *system = SysInfoOf(*this);
  const QString folder = system ? system->UserObjFolder() : QDir::tempPath();
  QDir().mkpath(folder);
  QTemporaryFile copy(
      QDir(folder).filePath(QStringLiteral("uteXXXXXX.") + QFileInfo(Param.Text).suffix()));
  copy.setAutoRemove(false);
  if (!copy.open() || copy.write(fMovieData) != fMovieData.size()) {
    copy.remove();
    return false;
  }
  copy.close();
  FFileName = copy.fileName();
  return true;
}

void TMoviePlay::SaveOption(TMetaStream &aStream) {
  TCustomRect::SaveOption(aStream);
  if (Param.Text.isEmpty()) return;
  QFile file(Param.Text);
  if (file.open(QIODevice::ReadOnly)) {
    // The bytes kept from this file as it still is are written without
    // reading it again: a book saved often does not read its movie each
    // time.
    const TFileStamp stamp = FileStampOf(file.handle());
    if (!stamp.Valid() || stamp != FKeptStamp || fMovieData.size() != stamp.Size) {
      fMovieData = file.readAll();
      // Kept too: a file deleted after this save does not take the movie
      // out of the book's later saves. The stamp only when it is settled
      // and nothing changed the file while it was read.
      FKeptStamp =
          stamp.Settled() && FileStampOf(file.handle()) == stamp && fMovieData.size() == stamp.Size
              ? stamp
              : TFileStamp{};
    }
    aStream.WriteBuffer(fMovieData.constData(), fMovieData.size());
    return;
  }
  if (!fMovieData.isEmpty()) aStream.WriteBuffer(fMovieData.constData(), fMovieData.size());
}

bool TMoviePlay::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  if (!RectangleCheck(pNo, pRect, pOffset)) return false;
  if (pOffset.X == 0 && pOffset.Y == 0) return true;
  // The controls are laid out from corner 0 to the right and downward: the
  // box stays the right way round.
  const TGrabRect box = RectangleFormat(pNo, pOffset, TGrabRect(pRect.begin(), pRect.end()));
  return box.size() >= 3 && box[2].rx > box[0].rx && box[2].ry > box[0].ry;
}

TGrabRect TMoviePlay::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  TGrabRect box = RectangleFormat(pNo, pOffset, pDragRect);
  if (box.size() < 4) return box;
  double left = box[0].rx, top = box[0].ry, right = box[2].rx, bottom = box[2].ry;
  const double width = right - left, height = bottom - top;
  if (!(width > 0 && height > 0) || (width >= kBarWidth && height >= kBarHeight)) return box;
  // Grown to hold the bar, away from what stays while grab pNo moves; a
  // corner keeps the proportions.
  double across = std::max(kBarWidth / width, 1.0), down = std::max(kBarHeight / height, 1.0);
  if (pNo < 4) across = down = std::max(across, down);
  if (pNo == 0 || pNo == 3 || pNo == 4)
    left = right - width * across;
  else
    right = left + width * across;
  if (pNo == 0 || pNo == 1 || pNo == 6)
    top = bottom - height * down;
  else
    bottom = top + height * down;
  const TRealPoint corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  std::copy(std::begin(corners), std::end(corners), box.begin());
  if (box.size() >= 8) SetSideMiddleGrabs(box, corners);
  return box;
}

void TMoviePlay::PlayClick() {
  if (!Presenting() || Param.Text.isEmpty() || !EnsureCopy()) return;
  if (!FPlayer || FPlayer->WHandle() != FMoviePanel) OpenPlayer();
  if (FTrackMax == 0) {
    // The movie did not open: said once, naming the file.
    if (!std::exchange(FTold, true))
      SayToUser(ContextOf(*this), QStringLiteral("動画ファイル「%1」を再生できません。")
                                      .arg(QFileInfo(Param.Text).fileName()));
    return;
  }
  FPlayer->SetPageShown(true);
  FTimer1.start();
  FPlayer->SendPlayerComand(TCommand::CmdStart);
}

void TMoviePlay::PauseClick() {
  if (!Presenting() || Param.Text.isEmpty() || !FPlayer) return;
  switch (FPlayer->GetState()) {
  case TCommand::CmdStart:
    FTimer1.stop();
    FPlayer->SendPlayerComand(TCommand::CmdPause);
    break;
  case TCommand::CmdStop:
  case TCommand::CmdPause:
    FTimer1.start();
    FPlayer->SendPlayerComand(TCommand::CmdStart);
    break;
  default:
    break;
  }
}

void TMoviePlay::TrackBarChange() {
  if (FPlayer) FTimer2.start();
}

void TMoviePlay::PositionTimer() {
  if (!FPlayer || !FTrackBar) return;
  int64_t position = 0;
  FPlayer->GetPosition(position);
  const QSignalBlocker quiet(FTrackBar);
  FTrackBar->setValue(int(std::min<int64_t>(position / kTicksPerStep, INT32_MAX)));
}

void TMoviePlay::SeekTimer() {
  FTimer2.stop();
  if (!FPlayer || !FTrackBar || FTrackMax <= 0) return;
  FPlayer->SetPosition(FPlayer->GetDuration() / FTrackMax * FTrackBar->value());
}

void RegisterMovieClasses(TObjClassList &aList) {
  aList.Add<TMoviePlay>();
}

} // namespace lumora
