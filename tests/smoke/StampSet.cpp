// Writes a stamp folder for the end-to-end checks: one stamp, an orange
// picture of 80 x 60 pixels "kuruma.png" in the class "乗り物", listed in
// the folder's catalogue "Stamp.cds" at a width of 80 (magenta, the
// stamps' key colour, would show nothing).
// Usage: lumora_stamp_set FOLDER (made when missing). Exits 1 when a file
// cannot be written.
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "author_windows/StampCatalogue.h"
#include "platform/system/PlatformContext.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lumora_stamp_set FOLDER\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(folder.path())) return 1;
  QImage picture(80, 60, QImage::Format_RGB32);
  picture.fill(QColor(255, 140, 0));
  if (!picture.save(folder.filePath(QStringLiteral("kuruma.png")))) return 1;
  lumora::TCatalogueRecord record;
  record.Class = QStringLiteral("乗り物");
  record.Caption = QStringLiteral("くるま");
  record.File = QStringLiteral("kuruma.png");
  record.Hint = QStringLiteral("くるまのスタンプ");
  record.Size = 80;
  lumora::TStampCatalogue catalogue;
  catalogue.Append(record);
  return catalogue.SaveToFile(lumora::TPlatformContext::Get(),
                              folder.filePath(QStringLiteral("Stamp.cds")))
             ? 0
             : 1;
}
