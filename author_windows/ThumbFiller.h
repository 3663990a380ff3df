#pragma once
// The deferred fill of a picture folder's thumbnail list: the list shows
// one cell per picture at once (caption and frame, no picture yet), and a
// worker thread decodes the pictures straight to the cell's size, the
// visible cells first. Every picture reaches the list on the main thread
// through a queued signal; the main thread never waits for the worker
// (only the filler's destruction stops it and waits for the picture being
// decoded). A picture that does not decode shows the still placeholder.
// When every picture is in, the cache file is written if it was asked for.
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

namespace lumora {

class TThumbnail;
class TThumbnails;

class TThumbFiller : public QObject {
  Q_OBJECT
public:
  explicit TThumbFiller(TThumbnails *aList, QObject *aParent = nullptr);
  // Stops the worker; pictures not yet delivered are dropped.
  ~TThumbFiller() override;

  // Decodes the pictures of the entries aFirst .. Count - 1 and then
  // 0 .. aFirst - 1 of the list (each entry's FilePath); aCache, when not
  // empty, is the cache file written once all are in. A fill already
  // running is stopped first.
  void Start(int aFirst, const QString &aCache);
  // Stops the fill; the list keeps what arrived.
  void Stop();
  // True when no fill runs or every picture of the last one arrived.
  bool Done() const { return FPending == 0; }
  int Pending() const { return FPending; }

  // A picture fitted into a 41 x 41 cell, and the picture's own width.
  struct TDecoded {
    QImage Image;
    int OrgWidth = 0;
  };
  // aFile decoded to fit aCell: JPEG by its reader's scaled decode, other
  // kinds decoded once and scaled; a null image when the reader cannot
  // decode the file.
  static TDecoded DecodeToCell(const QString &aFile, QSize aCell);

signals:
  // The entry aIndex has its picture (painted by the list's owner).
  void ThumbChanged(int aIndex);
  // Every picture of the fill arrived.
  void Filled();
  // Worker to main thread (queued).
  void Decoded(int aRound, int aIndex, const QString &aFile, const QImage &aImage, int aOrgWidth);

private:
  void Deliver(int aRound, int aIndex, const QString &aFile, const QImage &aImage, int aOrgWidth);

  TThumbnails *FList;
  QString FCache;
  int FPending = 0;
  // Tells the pictures of a stopped fill from those of the current one.
  int FRound = 0;
  std::atomic<bool> FStop{false};
  std::thread FWorker;
};

// Paints the still placeholder into aThumb's picture: a failed picture.
void ShowPlaceholder(TThumbnail &aThumb);

} // namespace lumora
