#include "shell/controls/ToolGlyphs.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <algorithm>
#include <map>
#include <tuple>

#include "core/book/MetaBook.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace lumora {

namespace {

// The cell of state k (up, greyed, down) of a strip of aSize.
QRectF ToolCell(int aSize, int k) {
  return QRectF(k * aSize + 1.5, 1.5, aSize - 3, aSize - 3);
}

// The three faces of a strip without its symbol: the same for every button
// of a size, so they are drawn once (antialiased rounded cells are most of
// a strip's drawing) and each strip starts from a copy. Widgets and their
// pictures are made on the main thread only.
const QImage &ToolFaces(int aSize) {
  // A memo of a pure function of the size: no program state.
  static std::map<int, QImage> made;
  QImage &faces = made[aSize];
  if (!faces.isNull()) return faces;
  faces = QImage(aSize * 3, aSize, QImage::Format_RGB32);
  faces.fill(QColor(255, 0, 255));
  QPainter painter(&faces);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colors[3] = {QColor(240, 240, 236), QColor(226, 226, 222), QColor(178, 202, 232)};
  painter.setPen(QPen(QColor(120, 124, 136), 1));
  for (int k = 0; k < 3; ++k) {
    painter.setBrush(colors[k]);
    painter.drawRoundedRect(ToolCell(aSize, k), 4, 4);
  }
  return faces;
}

// The strip of aSymbol at aSize: the three faces with the symbol in the
// ink of each state.
QImage DrawToolGlyphs(int aSize, const QString &aSymbol) {
  QImage strip = ToolFaces(aSize);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(std::max(8, aSize * 11 / 20));
  font.setBold(true);
  painter.setFont(font);
  const QColor inks[3] = {QColor(40, 48, 72), QColor(160, 160, 160), QColor(16, 32, 96)};
  for (int k = 0; k < 3; ++k) {
    painter.setPen(inks[k]);
    painter.drawText(ToolCell(aSize, k).translated(k == 2 ? 1 : 0, k == 2 ? 1 : 0), Qt::AlignCenter,
                     aSymbol);
  }
  painter.end();
  return strip;
}

} // namespace

std::unique_ptr<TBitmap> ToolGlyphStrip(int aSize, const QString &aSymbol) {
  // A strip is drawn once for its size and symbol in the program's font:
  // each mode switch makes its window's buttons again, with the same
  // strips. Kept as ToolFaces keeps its faces.
  // A memo of a pure function of font, size and symbol: no program state.
  static std::map<std::tuple<QString, int, QString>, QImage> drawn;
  QImage &kept = drawn[{QFont().key(), aSize, aSymbol}];
  if (kept.isNull()) kept = DrawToolGlyphs(aSize, aSymbol);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(kept);
  return bitmap;
}

TP1PicButton *NewToolButton(QWidget *aParent, const QString &aName, const QString &aSymbol,
                            int aSize, TPicBtnKind aKind) {
  auto *button = new TP1PicButton(aParent);
  button->setObjectName(aName);
  button->SetPicKind(aKind);
  button->SetPicCount(3);
  button->SetPicture(ToolGlyphStrip(aSize, aSymbol).get());
  button->resize(aSize, aSize);
  return button;
}

void SetToolHint(QWidget *aWidget, const QString &aHint) {
  const int bar = aHint.indexOf(u'|');
  aWidget->setToolTip(bar < 0 ? aHint : aHint.left(bar));
  aWidget->setStatusTip(bar < 0 ? aHint : aHint.mid(bar + 1));
}

void AcceptUrlDrag(QDragEnterEvent *aEvent) {
  if (aEvent->mimeData() && aEvent->mimeData()->hasUrls()) aEvent->acceptProposedAction();
}

QStringList DroppedLocalFiles(const QMimeData *aData) {
  QStringList files;
  if (!aData) return files;
  for (const QUrl &url : aData->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

void TResizePanel::resizeEvent(QResizeEvent *aEvent) {
  QWidget::resizeEvent(aEvent);
  if (OnResize) OnResize();
}

void TFaceSample::Paint(TCanvas &aCanvas) {
  TP1Graphic::Paint(aCanvas);
  aCanvas.Brush().SetColor(BackColor());
  aCanvas.FillRect(Rect(1, 1, width() - 1, height() - 1));
}

void TMemoPict::Paint(TCanvas &aCanvas) {
  TP1Graphic::Paint(aCanvas);
  TCoreContext *context = FContext.Get();
  TMetaBook *book = context ? CurrentBook(*context) : nullptr;
  if (!book) return;
  // A note is laid out in the strip that shows it, whatever size the strip
  // had when the note was written or read: its box becomes the picture's
  // area inside its frame, so that its lines wrap inside the strip and
  // never run under the frame.
  const TPen &frame = FramePen();
  const int line = frame.Style() == psClear ? 0 : frame.Width();
  const TRect area{line, line, width() - line, height() - line};
  for (TCommonObj *note : {book->GetSysObj(FNo), book->GetSysObj0(FNo)}) {
    if (!note || note->Polygon().size() < 4 || area.Width() <= 0 || area.Height() <= 0) continue;
    if (RealPointsBounds(std::span(note->Polygon().data(), 4)) == area) continue;
    note->SetBoundsRect(area);
    note->ReMake();
  }
  book->MemoPaint(FNo, aCanvas);
}

} // namespace lumora
