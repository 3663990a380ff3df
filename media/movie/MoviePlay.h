#pragma once
// The movie "動画": a rectangle on the page in which a movie file (".MP4" or
// ".WMV") plays, with a bar of two buttons (play "▶", pause "||") and a
// track bar below the picture. The object carries the movie itself: its
// record ends with the raw bytes of the file, so a book plays its movie on
// another computer. While presenting it plays the named file when that
// exists, else a copy of the carried bytes written into the user-part
// folder ("ute" and a number, the stored name's extension), deleted with
// the object. While authoring it keeps the bytes to write them again.
//
// The picture, the buttons and the track bar are widgets placed over the
// page at the object's place each time it is drawn; the page draws the
// object's rectangle beneath them. A movie plays only once its page is
// shown. While authoring the picture is the page's own drawing, which
// names the movie's file (or asks for one).
//
// The copy is written when the movie is first played, so that page states
// saved while presenting leave no file behind.
//
// Stored form: the drawable object's record; after its options, the raw
// bytes of the movie file, unframed, up to the end of the record.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "figures/CustomRect.h"
#include "platform/system/FileStamp.h"

class QPushButton;
class QSlider;

namespace lumora {

class TMFPlayer;
class TObjClassList;

class TMoviePlay : public TCustomRect {
  LUMORA_OBJECT(TMoviePlay, TCustomRect)
public:
  // Without its file it is a black box: the palette shows its caption.
  static constexpr bool kDrawnInPalette = false;
  static constexpr bool kOnePerPage = true;
  static TObjInfo GetObjInfo();
  // Layer 10, priority 50, ActType [atShow], 8 grabs, black line and face,
  // coated, value -1.
  static TObjParam DefaultParam();
  // Frees the controls and the player; a copy written for presenting is
  // deleted.
  ~TMoviePlay() override;

  // The controls placed by the polygon (the picture above, the bar and the
  // track bar in the bottom 30 pixels); the rectangle filled in the face
  // colour. While authoring the picture's part shows the caption.
  using TCustomRect::DrawObj;
  void DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) override;
  // The page opens: the controls show and a ready movie may start. While
  // presenting a movie played from its named file gets its player once the
  // page has been drawn (it then starts by itself).
  void Open(int aPNo) override;
  // The page closes: the controls hide and the movie pauses.
  void Close() override;
  // The drawable options, then the movie: while presenting the named file
  // is the one played when it exists (opened when the page shows), else the
  // carried bytes are kept for a copy of its own; while authoring the bytes
  // are kept.
  void LoadOption(TMetaStream &aStream) override;
  // The drawable options, then the bytes of the named file when it exists
  // (read again only when the file has changed since they were kept),
  // else those kept or of the copy played.
  void SaveOption(TMetaStream &aStream) override;
  // The rectangle figure's shape rule (TCustomRect::RectangleCheck and
  // RectangleFormat), for a box its controls are laid out in from corner 0
  // to the right and downward: a move that would turn the box over (corner
  // 2 no longer right of and below corner 0) is refused, so that a movie
  // drawn out to the left or upward is drawn from the box's top-left
  // corner; a box narrower or lower than the bar of buttons grows to hold
  // it, away from the side or corner that stays (a corner keeping the
  // proportions).
  bool CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) override;
  TGrabRect FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int pWidth) override;

  // The name taken from a creating file name: kept only for ".MP4" and
  // ".WMV" (any case).
  static QString MovieFileName(const QString &aFile);
  // What the picture shows while authoring: the file's name in double
  // quotes, else the two lines "動画ファイルを" "指定して下さい".
  QStringList Caption() const;
  // The file chosen on the property page; the bytes kept of another file
  // go with it (a missing file then leaves the book no movie bytes).
  void SetFileName(const QString &aFile);

  // ---- The controls' handlers ----
  // While presenting, with a file: a player opened on the picture when
  // there is none, then the movie started. A movie that does not open says
  // so once, naming the file.
  void PlayClick();
  // Pauses a playing movie, plays a paused or stopped one.
  void PauseClick();
  // The track bar moved by hand: the seek follows 10 ms later, once.
  void TrackBarChange();
  // The play position onto the track bar, without seeking.
  void PositionTimer();
  // The seek the track bar asked for.
  void SeekTimer();

  TMFPlayer *Player() const { return FPlayer.get(); }
  QWidget *MoviePanel() const { return FMoviePanel; }
  QWidget *ButtonToolBar() const { return FButtonToolBar; }
  QWidget *TrackBarPanel() const { return FTrackBarPanel; }
  QSlider *TrackBar() const { return FTrackBar; }
  QTimer &SeekTimerObj() { return FTimer2; }
  // The file played while presenting (the named one or the copy).
  const QString &PlayedFile() const { return FFileName; }
  const QByteArray &MovieData() const { return fMovieData; }

protected:
  TMoviePlay();
  explicit TMoviePlay(const TObjParam &aParam);

private:
  void MakeControls();
  // The file to play: the named one, else the copy of the carried bytes,
  // written now when there is none yet. False when there is nothing to play.
  bool EnsureCopy();
  void OpenPlayer();
  bool Presenting() const;

  QPointer<QWidget> FMoviePanel;
  QPointer<QWidget> FButtonToolBar;
  QPointer<QWidget> FTrackBarPanel;
  QPushButton *FPlayButton = nullptr;
  QPushButton *FPauseButton = nullptr;
  QSlider *FTrackBar = nullptr;
  std::unique_ptr<TMFPlayer> FPlayer;
  QTimer FTimer1;
  QTimer FTimer2;
  QString FFileName;
  QByteArray fMovieData;
  // The stamp of the named file whose bytes fMovieData holds (invalid when
  // they are not known to be its bytes as it stands).
  TFileStamp FKeptStamp;
  int FTrackMax = 0; // the track bar's range: the duration in milliseconds
  bool FTold = false;
  bool FShown = false;
};

void RegisterMovieClasses(TObjClassList &aList);

} // namespace lumora
