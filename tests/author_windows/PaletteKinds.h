#pragma once
// The kinds a teacher can choose from the palette, read from the class
// registry the program registers (a class registered later comes too), and
// the gestures that place one on the page as the palette and the author
// handler place it: the palette's choice (the kind, the file its lists hand
// on, create mode), then a click or a drag over the handler's surface, and
// for a figure drawn point by point its further corners. Shared by the walk
// over every kind and the book that holds one object of every kind.
//
// Classes not in the palette (palette number -1: the null object, the
// placeholder, pages and books, the work objects programs make for
// themselves), abstract classes and the presentation twins of author
// classes cannot be chosen by a teacher; they are listed, not returned.
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/KindNames.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "shell/controls/ButtonMediator.h"
#include "shell/modes/AuthorHandler.h"
#include "tests/support/MouseMoves.h"
#include "tests/support/StartedContext.h"

namespace lumora::test {

// How a kind is created, from its catalogue record (the three ways of the
// creation state) and from what the handler does with the gesture.
enum class TKindWay { Complex, Clicked, DrawnOut };

inline const char *KindWayName(TKindWay aWay) {
  switch (aWay) {
  case TKindWay::Complex:
    return "ready-made";
  case TKindWay::Clicked:
    return "click-placed";
  case TKindWay::DrawnOut:
    return "drawn out";
  }
  return "?";
}

// A kind a teacher can choose.
struct TKindRow {
  QString Kind;
  const TObjClass *Class = nullptr;
  TKindWay Way = TKindWay::DrawnOut;
  QString File; // the file the palette hands on with the choice
};

// The files the palette's file lists hand on: a picture, a short silent
// sound and a movie (full paths), and a picture of the stamp folder (its
// bare name).
struct TKindFiles {
  QString Picture, Sound, Movie, Stamp;
};

// A short silent PCM wave.
inline QByteArray SilentWave() {
  QByteArray data(800, '\0');
  QByteArray out;
  QDataStream s(&out, QIODevice::WriteOnly);
  s.setByteOrder(QDataStream::LittleEndian);
  s.writeRawData("RIFF", 4);
  s << quint32(36 + data.size());
  s.writeRawData("WAVEfmt ", 8);
  s << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
    << quint16(8);
  s.writeRawData("data", 4);
  s << quint32(data.size());
  s.writeRawData(data.constData(), int(data.size()));
  return out;
}

// Writes the files into aFolder, the stamp's picture into the stamp folder
// (made when missing); empty names when one could not be written.
inline TKindFiles WriteKindFiles(const QString &aFolder) {
  const auto write = [&](const QString &aName, const QByteArray &aBytes) {
    const QString path = aFolder + u'/' + aName;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size() ? path
                                                                                  : QString();
  };
  TKindFiles files;
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(0x3366CC);
  if (picture.save(aFolder + QStringLiteral("/picture.png")))
    files.Picture = aFolder + QStringLiteral("/picture.png");
  if (QDir().mkpath(TCoreContext::Get().StampFolder) &&
      picture.save(TCoreContext::Get().StampFolder + QStringLiteral("picture.png")))
    files.Stamp = QStringLiteral("picture.png");
  files.Sound = write(QStringLiteral("sound.wav"), SilentWave());
  files.Movie = write(QStringLiteral("movie.mp4"), QByteArray(64, '\0'));
  return files;
}

// The dial tools' pictures, from aStamps (the source tree's stamps), laid
// beside the program in aFolder as the program's build lays them.
inline void LayToolPictures(const QString &aStamps, const QString &aFolder) {
  const QDir stamps(aStamps), folder(aFolder);
  for (const char *name : {"Clock.EMF", "1kg.EMF", "2kg.EMF", "4kg.EMF", "10kg.EMF"})
    QFile::copy(stamps.filePath(QString::fromLatin1(name)),
                folder.filePath(QString::fromLatin1(name)));
  folder.mkpath(QStringLiteral("BalanceScale"));
  const QString balance = stamps.filePath(QStringLiteral("BalanceScale/BalanceScale"));
  const std::pair<const char *, const char *> parts[] = {{"Base.png", "台座.png"},
                                                         {"Level.png", "水平.png"},
                                                         {"Left.png", "左.png"},
                                                         {"Right.png", "右.png"}};
  for (const auto &[from, to] : parts) {
    const QString target = QStringLiteral("BalanceScale") + QString::fromUtf8(to);
    QFile::copy(balance + QString::fromLatin1(from), folder.filePath(target));
    QFile::copy(balance + QString::fromLatin1(from),
                folder.filePath(QStringLiteral("BalanceScale/") + target));
  }
}

// The file name the palette hands on: the file chosen from a file list,
// else the class's icon.
inline QString ChosenFile(const TKindRow &aRow) {
  const QString file = aRow.File.isEmpty() ? aRow.Class->GetObjInfo().FilePath : aRow.File;
  return file.isEmpty() ? aRow.Kind : file;
}

// The palette's choice of the kind: the kind, the file, create mode.
inline void ChooseKind(const TKindRow &aRow) {
  TSysInfo &sys = SysInfo();
  sys.SetSelectObj(aRow.Kind);
  sys.SetSelectedFile(QString());
  sys.SetObjMode(omCreate);
  if (sys.BtnMediator) sys.BtnMediator->ClearState(false);
  CreatingFileName() = ChosenFile(aRow);
  TCoreContext::Get().CreatingStampSize = 80;
  sys.SetSelectedFile(CreatingFileName());
}

// Every class of the registry a teacher can choose, once per kind (the
// class the author mode picks for it), with the file the palette hands on
// and how it is placed; aNotListed gets the classes left out and why.
inline std::vector<TKindRow> PaletteKinds(const TKindFiles &aFiles, QStringList &aNotListed) {
  std::vector<TKindRow> rows;
  QSet<QString> seen;
  const TObjClassList &list = ObjClassList();
  for (int i = 0; i < list.Count(); ++i) {
    const TObjClass &cls = list.Items(i);
    const TObjInfo &info = cls.GetObjInfo();
    const QString why = cls.IsAbstract()   ? QStringLiteral("abstract")
                        : info.IndexNo < 0 ? QStringLiteral("not in the palette")
                        : list.GetObjClass(info.Name, otAuthor) != &cls
                            ? QStringLiteral("presentation twin")
                            : QString();
    if (!why.isEmpty() || seen.contains(info.Name)) {
      aNotListed << info.Name + QStringLiteral(" (") + QString::fromLatin1(cls.ClassName()) +
                        QStringLiteral(", ") + (why.isEmpty() ? QStringLiteral("double") : why) +
                        u')';
      continue;
    }
    seen.insert(info.Name);
    TKindRow row{info.Name, &cls, TKindWay::DrawnOut, QString()};
    // The file the palette's file lists hand on with the choice.
    if (info.Name == kinds::Movie)
      row.File = aFiles.Movie;
    else if (info.FormType.Contains(otPicture))
      row.File = aFiles.Picture;
    else if (info.FormType.Contains(otFile))
      row.File = aFiles.Sound;
    else if (info.FormType.Contains(otStamp))
      row.File = aFiles.Stamp;
    if (info.FormType.Contains(otComplex)) {
      row.Way = TKindWay::Complex;
    } else if (info.FormType.Contains(otSystem)) {
      row.Way = TKindWay::Clicked;
    } else {
      // Whether the class's objects show (an object that does not is
      // placed by a click); made as the palette's choice makes it.
      CreatingFileName() = ChosenFile(row);
      try {
        if (std::unique_ptr<TCommonObj> probe = cls.Create(); probe && !probe->ICan(atShow))
          row.Way = TKindWay::Clicked;
      } catch (const std::exception &) {
        // Reported when it is placed.
      }
      CreatingFileName().clear();
    }
    rows.push_back(row);
  }
  return rows;
}

// The faults the walk over every kind finds today and that are not mended
// yet, one "kind [way] / step" a line of aFile (# starts a comment); empty
// when the file cannot be read.
inline QSet<QString> KnownKindFaults(const QString &aFile) {
  QFile file(aFile);
  QSet<QString> known;
  if (!file.open(QIODevice::ReadOnly)) return known;
  for (const QByteArray &raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) known.insert(line);
  }
  return known;
}

// The mouse over an author handler's surface, as the platform delivers it.
class TPageMouse {
public:
  explicit TPageMouse(TAuthorHandler &aHandler) : FHandler(aHandler) {}

  void Press(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton) {
    QTest::mousePress(&FHandler, aButton, {}, aAt);
  }
  void Release(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton) {
    QTest::mouseRelease(&FHandler, aButton, {}, aAt);
  }
  void Click(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton) {
    Press(aAt, aButton);
    Release(aAt, aButton);
  }
  // A press, aMoves even moves to aTo and a release.
  void Drag(QPoint aFrom, QPoint aTo, int aMoves = 4) {
    Press(aFrom);
    for (int step = 1; step <= aMoves; ++step)
      MoveHeld(&FHandler, aFrom + (aTo - aFrom) * step / aMoves);
    Release(aTo);
  }
  // Whether an object is still being created.
  bool Creating() const {
    return SysInfo().ObjMode() == omCreate &&
           dynamic_cast<TCreate2Event *>(FHandler.MouseEvent()) != nullptr;
  }
  // A figure drawn point by point goes on after the first release: more
  // corners by clicks on the page, each followed by a right click, which
  // ends the figure once it has points enough. Answers whether it went on.
  bool FinishPoints(QPoint aFrom, QPoint aTo) {
    if (!Creating()) return false;
    const int w = CurrentWinWidth(), h = CurrentWinHeight(TCoreContext::Get());
    const auto onPage = [&](QPoint p) {
      return QPoint(std::clamp(p.x(), 10, w - 10), std::clamp(p.y(), 10, h - 10));
    };
    const QPoint d = aTo - aFrom;
    const QPoint corners[] = {
        onPage(aTo + QPoint(-d.y(), d.x())), onPage(aFrom + QPoint(-d.y(), d.x())),
        onPage(aFrom + QPoint(-d.y(), d.x()) / 2 - d / 2), onPage(aFrom - d / 2)};
    for (QPoint p : corners) {
      if (!Creating()) break;
      Click(p);
      if (Creating()) Click(p, Qt::RightButton);
    }
    return true;
  }
  // The palette's choice of aRow, then a click at aAt, or a drag from aAt
  // to aTo, and the further corners of a figure drawn point by point.
  void Place(const TKindRow &aRow, QPoint aAt, std::optional<QPoint> aTo) {
    ChooseKind(aRow);
    if (aTo) {
      Drag(aAt, *aTo);
      FinishPoints(aAt, *aTo);
    } else {
      Click(aAt);
      FinishPoints(aAt, aAt + QPoint(60, 40));
    }
  }

private:
  TAuthorHandler &FHandler;
};

} // namespace lumora::test
