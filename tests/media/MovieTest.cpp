// The movie "動画": its controls laid out by the polygon, the shape rule
// that keeps room for them, the creating file name filtered to movies, the
// track bar's seek made once for a burst of moves, the pause button
// following the player, the record that carries the movie's bytes (from the
// file as it stands, else from memory), the copy written while presenting
// a book whose file is gone, deleted with the object, the player made only
// when the page of a presented movie is shown, and the bar of a movie read
// with its book shown only while its page is open.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSlider>
#include <gtest/gtest.h>

#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysInfo.h"
#include "media/classes/MediaClasses.h"
#include "media/movie/MFPlayer.h"
#include "media/movie/MoviePlay.h"
#include "platform/media/MediaSession.h"
#include "platform/system/PlatformContext.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/EventWait.h"
#include "tests/support/ObjectRecords.h"
#include "tests/support/PagedBooks.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {
namespace {

// A session that opens any file of a movie of 2 s and records its seeks.
class TQuietSession : public IMediaSession {
public:
  explicit TQuietSession(QStringList &aCalls) : FCalls(aCalls) {}
  HResult Open(const QString &, QWidget *) override { return S_OK_; }
  int64_t Duration() const override { return 20'000'000; }
  HResult Start() override {
    FCalls << QStringLiteral("start");
    return S_OK_;
  }
  HResult StartAt(int64_t aPosition) override {
    FCalls << QStringLiteral("start at %1").arg(aPosition);
    return S_OK_;
  }
  HResult Pause() override {
    FCalls << QStringLiteral("pause");
    return S_OK_;
  }
  HResult Stop() override { return S_OK_; }
  HResult Close() override {
    if (OnEvent) OnEvent(TSessionEvent::Closed, false);
    return S_OK_;
  }
  bool ClockRunning() const override { return false; }
  int64_t ClockTime() const override { return 0; }
  bool RateSupported(double, bool) const override { return true; }
  HResult SetRate(double, bool) override { return S_OK_; }
  void SetVolume(double) override {}
  void FitVideo() override {}
  bool HasVideo() const override { return true; }

private:
  QStringList &FCalls;
};

const QString kMovie = QStringLiteral("動画");

class MovieTest : public BookFixture {
protected:
  void SetUp() override {
    BookFixture::SetUp();
    RegisterMediaClasses(ObjClassList());
    SetMediaSessionFactory(TPlatformContext::Get(),
                           [this] { return std::make_unique<TQuietSession>(calls_); });
    file_ = dir_.path() + QStringLiteral("/m.mp4");
    QFile out(file_);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes_);
  }
  void TearDown() override {
    TMakeInfo2::Get().SysMode = smAuthor;
    SetMediaSessionFactory(TPlatformContext::Get(), {});
    BookFixture::TearDown();
  }
  std::unique_ptr<TMoviePlay> Make(const QString &aCreating = QString()) {
    CreatingFileName() = aCreating;
    std::unique_ptr<TCommonObj> made = ObjClassList().CreateObject(kMovie);
    CreatingFileName().clear();
    auto *movie = dynamic_cast<TMoviePlay *>(made.release());
    return std::unique_ptr<TMoviePlay>(movie);
  }
  // A movie read from aRecord in presentation.
  std::unique_ptr<TMoviePlay> Presented(const QByteArray &aRecord) {
    TMakeInfo2::Get().SysMode = smExec;
    std::unique_ptr<TCommonObj> read = ReadObjectRecord(kMovie, aRecord);
    return std::unique_ptr<TMoviePlay>(dynamic_cast<TMoviePlay *>(read.release()));
  }

  QStringList calls_;
  QString file_;
  const QByteArray bytes_ = QByteArray("\x00\x00\x00\x18"
                                       "ftypmp42 movie bytes",
                                       24);
};

TEST_F(MovieTest, OneMovieClassAndItsNameFromTheCreatingFile) {
  int movies = 0;
  for (int i = 0; i < ObjClassList().Count(); ++i)
    if (ObjClassList().Items(i).GetObjInfo().Name == kMovie) ++movies;
  EXPECT_EQ(movies, 1);
  const struct {
    const char *file;
    bool kept;
  } cases[] = {
      {"/a/b.mp4", true}, {"/a/b.Mp4", true}, {"c.WMV", true}, {"d.avi", false}, {"", false}};
  for (const auto &c : cases) {
    std::unique_ptr<TMoviePlay> movie = Make(QString::fromUtf8(c.file));
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->Param.Text, c.kept ? QString::fromUtf8(c.file) : QString()) << c.file;
  }
}

TEST_F(MovieTest, TheControlsAreLaidOutByThePolygon) {
  std::unique_ptr<TMoviePlay> movie = Make();
  ASSERT_EQ(movie->Polygon().size(), 8u);
  TBitmap bitmap(10, 10);
  movie->DrawObj(bitmap.Canvas(), movie->Polygon());
  EXPECT_EQ(movie->MoviePanel()->geometry(), QRect(-150, -135, 300, 240));
  EXPECT_EQ(movie->ButtonToolBar()->geometry(), QRect(-150, 105, 80, 30));
  EXPECT_EQ(movie->TrackBarPanel()->geometry(), QRect(-70, 105, 220, 30));
  EXPECT_FALSE(movie->MoviePanel()->isEnabled());
}

TEST_F(MovieTest, AGrabMoveKeepsTheBoxTheRightWayRoundAndRoomForTheBar) {
  // The default box: 300 x 270 from (-150, -135) to (150, 135); its bar is
  // 80 x 30. Refused: a move that turns the box over. A box left narrower
  // or lower than the bar grows to hold it, away from what stays.
  const struct {
    const char *name;
    int grab;
    TPoint offset;
    bool allowed;
    TRealPoint from, to; // the corners 0 and 2 after the move
  } cases[] = {
      {"corner 2 out", 2, {30, 27}, true, {-150, -135}, {180, 162}},
      {"corner 2 in, wider than the bar", 2, {-200, -180}, true, {-150, -135}, {-50, -45}},
      {"corner 2 in past the bar", 2, {-240, -216}, true, {-150, -135}, {-70, -63}},
      {"corner 2 over corner 0", 2, {-320, -288}, false, {}, {}},
      {"corner 0 over corner 2", 0, {320, 288}, false, {}, {}},
      {"right side in past the bar", 5, {-230, 0}, true, {-150, -135}, {-70, 135}},
      {"top side down past the bar", 6, {0, 250}, true, {-150, 105}, {150, 135}},
      {"left side over the right", 4, {320, 0}, false, {}, {}},
  };
  std::unique_ptr<TMoviePlay> movie = Make();
  TGrabRect grabs(8);
  movie->PolygonToGrab(grabs);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TPoint offset = c.offset;
    ASSERT_EQ(movie->CheckForm(c.grab, grabs, offset), c.allowed);
    if (!c.allowed) continue;
    const TGrabRect box = movie->FormatGrab(c.grab, c.offset, grabs, 0);
    ASSERT_EQ(box.size(), 8u);
    EXPECT_NEAR(box[0].rx, c.from.rx, 0.01);
    EXPECT_NEAR(box[0].ry, c.from.ry, 0.01);
    EXPECT_NEAR(box[2].rx, c.to.rx, 0.01);
    EXPECT_NEAR(box[2].ry, c.to.ry, 0.01);
    // The side grabs follow: the right one on the right side, the bottom
    // one on the bottom.
    EXPECT_NEAR(box[5].rx, c.to.rx, 0.01);
    EXPECT_NEAR(box[7].ry, c.to.ry, 0.01);
  }
}

TEST_F(MovieTest, TheRecordCarriesTheFileThenTheKeptBytes) {
  std::unique_ptr<TMoviePlay> movie = Make(file_);
  TMetaStream plain;
  movie->TCustomRect::SaveOption(plain);
  TMetaStream options;
  movie->SaveOption(options);
  EXPECT_EQ(options.Bytes(), plain.Bytes() + bytes_) << "the raw bytes after the options";
  const QByteArray record = ObjectRecord(*movie);
  // Read while authoring, the bytes are kept; with the file gone they are
  // written back the same.
  std::unique_ptr<TCommonObj> read = ReadObjectRecord(kMovie, record);
  ASSERT_TRUE(QFile::remove(file_));
  EXPECT_EQ(ObjectRecord(*read), record);
  // A movie made here and saved once keeps its bytes when the file goes.
  std::unique_ptr<TMoviePlay> made = Make(QStringLiteral("/nowhere/x.mp4"));
  made->Param.Text = dir_.path() + QStringLiteral("/again.mp4");
  QFile again(made->Param.Text);
  ASSERT_TRUE(again.open(QIODevice::WriteOnly));
  again.write(bytes_);
  again.close();
  const QByteArray first = ObjectRecord(*made);
  ASSERT_TRUE(QFile::remove(made->Param.Text));
  EXPECT_EQ(ObjectRecord(*made), first);
  // No name, no movie.
  std::unique_ptr<TMoviePlay> empty = Make();
  TMetaStream none;
  empty->SaveOption(none);
  EXPECT_EQ(none.Bytes(), plain.Bytes());
}

TEST_F(MovieTest, PresentedWithoutItsFileItPlaysACopyThatGoesWithIt) {
  const QByteArray record = ObjectRecord(*Make(file_));
  ASSERT_TRUE(QFile::remove(file_));
  QString copy;
  {
    std::unique_ptr<TMoviePlay> movie = Presented(record);
    ASSERT_NE(movie, nullptr);
    // Saved while presenting, the page states keep the movie, and no copy
    // is made for them.
    EXPECT_EQ(ObjectRecord(*movie), record);
    EXPECT_TRUE(movie->PlayedFile().isEmpty());
    // Played: the copy is written and a player opened on it.
    movie->Open(1);
    movie->PlayClick();
    copy = movie->PlayedFile();
    const QFileInfo info(copy);
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("ute"))) << copy.toStdString();
    EXPECT_EQ(info.suffix(), QStringLiteral("mp4"));
    EXPECT_EQ(QDir(info.path()).dirName(), QStringLiteral("ユーザーオリジナル"));
    QFile in(copy);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), bytes_);
    ASSERT_NE(movie->Player(), nullptr);
    EXPECT_EQ(movie->Player()->FileName(), copy);
    EXPECT_EQ(ObjectRecord(*movie), record);
  }
  EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(MovieTest, ABurstOfTrackBarMovesSeeksOnceAndPauseFollowsThePlayer) {
  TMakeInfo2::Get().SysMode = smAuthor;
  const QByteArray record = ObjectRecord(*Make(file_));
  std::unique_ptr<TMoviePlay> movie = Presented(record);
  movie->Open(1);
  ASSERT_TRUE(WaitFor([&] { return movie->Player() != nullptr; }));
  EXPECT_EQ(movie->TrackBar()->maximum(), 2000);
  movie->PlayClick();
  TMFPlayer *player = movie->Player();
  EXPECT_EQ(player->GetState(), TCommand::CmdStart);
  calls_.clear();
  for (int v : {500, 700, 1000})
    movie->TrackBar()->setValue(v);
  EXPECT_TRUE(movie->SeekTimerObj().isActive());
  EXPECT_TRUE(calls_.isEmpty());
  movie->SeekTimer();
  // The start is still pending: the seek is kept as asked.
  EXPECT_EQ(player->Request().Command, TCommand::CmdSeek);
  EXPECT_EQ(player->Request().hnsStart, 10'000'000);
  // Pause while started pauses; again, plays.
  movie->PauseClick();
  EXPECT_EQ(player->Request().Command, TCommand::CmdPause);
}

// A movie read while presenting opens no player with its book: its page
// being shown opens it once the page has been drawn, which plays the named
// file; a page closed before then leaves it for its next showing.
TEST_F(MovieTest, PresentedItsPlayerIsMadeWhenItsPageIsShown) {
  TMakeInfo2::Get().SysMode = smAuthor;
  const QByteArray record = ObjectRecord(*Make(file_));
  int sessions = 0;
  SetMediaSessionFactory(TPlatformContext::Get(), [&] {
    ++sessions;
    return std::make_unique<TQuietSession>(calls_);
  });
  std::unique_ptr<TMoviePlay> movie = Presented(record);
  EXPECT_EQ(movie->Player(), nullptr);
  EXPECT_EQ(movie->PlayedFile(), file_);
  // Shown and closed before the page was drawn: nothing opens.
  movie->Open(1);
  movie->Close();
  QCoreApplication::processEvents();
  EXPECT_EQ(movie->Player(), nullptr);
  EXPECT_EQ(sessions, 0);
  movie->Open(1);
  ASSERT_TRUE(WaitFor([&] { return movie->Player() != nullptr; }));
  EXPECT_EQ(sessions, 1);
  EXPECT_EQ(movie->Player()->FileName(), file_);
  EXPECT_EQ(movie->Player()->WHandle(), movie->MoviePanel());
  // Shown again, the movie keeps its player.
  movie->Close();
  movie->Open(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(sessions, 1);
}

// A movie saved again writes its file's bytes as the file stands: kept
// bytes stand in for the file only while it is unchanged.
TEST_F(MovieTest, ASaveWritesTheFileAsItStandsAfterEveryChange) {
  std::unique_ptr<TMoviePlay> movie = Make(file_);
  TMetaStream plain;
  movie->TCustomRect::SaveOption(plain);
  const auto saved = [&] {
    TMetaStream options;
    movie->SaveOption(options);
    return options.Bytes().mid(plain.Bytes().size());
  };
  const auto write = [](const QString &aPath, const QByteArray &aBytes) {
    QFile out(aPath);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           out.write(aBytes) == aBytes.size();
  };
  EXPECT_EQ(saved(), bytes_);
  const QString other = dir_.path() + QStringLiteral("/other.mp4");
  struct {
    const char *change;
    QByteArray bytes;
    bool replace; // another file renamed over it
  } const cases[] = {
      {"the same size, other bytes", QByteArray(bytes_).replace(8, 4, "mp41"), false},
      {"replaced by another file of the same size", QByteArray(bytes_).replace(0, 4, "abcd"), true},
      {"longer", bytes_ + "more", false},
      {"shorter", bytes_.left(10), false},
  };
  for (const auto &c : cases) {
    ASSERT_TRUE(write(c.replace ? other : file_, c.bytes)) << c.change;
    if (c.replace) {
      ASSERT_TRUE(QFile::remove(file_));
      ASSERT_TRUE(QFile::rename(other, file_));
    }
    EXPECT_EQ(saved(), c.bytes) << c.change;
    EXPECT_EQ(saved(), c.bytes) << c.change << ", saved again";
  }
  // Gone, the bytes last written stay the movie's.
  ASSERT_TRUE(QFile::remove(file_));
  EXPECT_EQ(saved(), cases[std::size(cases) - 1].bytes);
}

// The page window the movie's controls go on.
class TMovieSurface : public QWidget, public TBaseWindow {
public:
  TMovieSurface() { resize(800, 600); }
  void Invalidate(const TRect &, bool) override {}
  TCanvas *Canvas() override { return nullptr; }
};

TEST_F(MovieTest, AMovieReadWithItsBookShowsItsBarOnlyWhileItsPageIsOpen) {
  TMovieSurface surface;
  surface.show();
  // As in the program: the controls go on the page window, and the page
  // shown is the current book's work page.
  TMakeInfo2::Get().Base = &surface;
  TMakeInfo2::Get().RootObj = [] { return CurrentWorkPage(TCoreContext::Get()); };
  // Three pages, a movie on each of pages 1 and 2 (page 2 neither the one
  // shown first nor the last one read).
  const QString file = dir_.filePath(QStringLiteral("movies.lmm"));
  ASSERT_TRUE(WritePagedBook(file, 3, {1, 2}, [this] { return Make(); }));
  ASSERT_TRUE(TOpenFile(*book_, nullptr, file, QStringLiteral("編集")).Open().Opened());
  const auto shown = [&](int aPage) {
    auto *movie = dynamic_cast<TMoviePlay *>(book_->Pages(aPage)->Items(0));
    return movie && movie->ButtonToolBar()->isVisible() && movie->TrackBarPanel()->isVisible();
  };
  EXPECT_TRUE(shown(1));
  EXPECT_FALSE(shown(2)) << "page 2's bar stands over page 1";
  book_->SetPage(2);
  EXPECT_FALSE(shown(1));
  EXPECT_TRUE(shown(2));
  // One placed on the page shown shows its bar at once.
  EXPECT_TRUE(Make()->ButtonToolBar()->isVisible());
  book_->CloseBook();
  TMakeInfo2::Get().RootObj = nullptr;
  TMakeInfo2::Get().Base = nullptr;
}

} // namespace
} // namespace lumora::test
