/*
 * Turns the stamp window into a palette for entering mathematical characters into a text being
 * edited. ShowLetterWin remembers the edit and its object, and SetupLetterWin fills the small list
 * with a drawn picture per character. SelectLetter then sends the chosen character's code to the
 * fraction box when one is open, otherwise to the edit. HideLetterWin and SetPageList lead back to
 * the ordinary page list and drop the edit. The window title and the list's group tell whether the
 * palette is in character mode, so both must be set when it is entered.
 */
#include "author_windows/ObjSelect.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "author_windows/Thumbnails.h"
#include "core/model/CoreContext.h"
#include "core/support/DisplaySettings.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"
#include "text/CaretInterfaces.h"
#include "text/EditorIf.h"
#include "text/EditorWin.h"
#include "text/FracEdit.h"
#include "text/Label.h"
#include "text/TextContext.h"

namespace lumora {

namespace {

// Side of an entry's picture in pixels; the coordinates in FractionPicture are laid out for this
// size.
constexpr int kPicture = 41;
constexpr TColor kLetterBack = 0xF0FBFF;
const QString kHintHead = QStringLiteral("算数用書体");

QString Group() {
  return QString::fromUtf16(kLetterGroup);
}

// The fraction entry's picture: two boxes over and under a bar.
std::unique_ptr<TBitmap> FractionPicture() {
  QImage image(kPicture, kPicture, QImage::Format_ARGB32_Premultiplied);
  image.fill(ToQColor(kLetterBack));
  QPainter painter(&image);
  const QColor ink(0x20, 0x40, 0xA0);
  painter.setPen(QPen(ink, 2));
  painter.drawRect(14, 5, 13, 11);
  painter.drawRect(14, 25, 13, 11);
  painter.fillRect(8, 19, 25, 3, ink);
  painter.end();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

} // namespace

// An entry has a caption for the user and a code, the character that is drawn and inserted in the
// mathematics font. The two differ where the font shows a unit under an ordinary letter: the entry
// "km" has the code "q". The order of the list is the order in the palette.
const std::vector<TLetterEntry> &LetterEntries() {
  static const std::vector<TLetterEntry> entries = [] {
    std::vector<TLetterEntry> list;
    const auto same = [&list](std::initializer_list<const char16_t *> aCodes) {
      for (const char16_t *code : aCodes)
        list.push_back({QString::fromUtf16(code), QString::fromUtf16(code)});
    };
    const auto coded =
        [&list](std::initializer_list<std::pair<const char16_t *, const char16_t *>> aPairs) {
          for (const auto &[caption, code] : aPairs)
            list.push_back({QString::fromUtf16(caption), QString::fromUtf16(code)});
        };
    // The full-width "＝" is also the mark after which SetupLetterWin places the fraction entry,
    // and it is found by its exact code.
    same({u"０", u"１", u"２", u"３", u"４", u"５", u"６", u"７", u"８", u"９"});
    same({u"＋", u"－", u"×", u"÷", u"＝"});
    same({u"(", u")", u"{", u"}", u"[", u"]", u".", u"°", u":", u"%"});
    coded({{u"km", u"q"}, {u"m", u"w"}, {u"cm", u"e"}, {u"mm", u"r"}});
    coded({{u"km2", u"t"},
           {u"m2", u"y"},
           {u"cm2", u"u"},
           {u"mm2", u"i"},
           {u"ha", u"o"},
           {u"a", u"p"}});
    coded({{u"km3", u"a"},
           {u"m3", u"s"},
           {u"cm3", u"d"},
           {u"mm3", u"f"},
           {u"kl", u"g"},
           {u"l", u"h"},
           {u"dl", u"j"},
           {u"ml", u"k"},
           {u"cc", u"l"}});
    coded({{u"kg", u"z"}, {u"g", u"x"}, {u"mg", u"c"}, {u"t", u"v"}});
    coded({{u"x", u"b"}, {u"y", u"n"}});
    same({u"○", u"●", u"◎", u"□", u"■", u"△", u"▲"});
    coded({{u"　", u"♂"}, {u"　", u"♀"}});
    same({u"!", u"?", u"～", u"<", u">", u"≦", u"≧", u"≠", u"≒"});
    return list;
  }();
  return entries;
}

TObjSelect::TObjSelect(TCoreContext &aContext, QWidget *aParent)
    : TStampSelectW(aContext, aParent) {
  // Presses in the palette, and the focus in its fraction box, belong to
  // the edit while the palette is the character-entry box.
  aContext.Need<TTextContext>().EditorWinHost.KeepsEditing = [this](QObject *aWidget) {
    // Outside character mode the palette is an ordinary window, and a press in it does not count
    // as part of the edit.
    if (ThumGrroup() != Group()) return false;
    // Walking up the parents covers nested widgets as well, including the fraction box, which is
    // made a child of the palette.
    for (QObject *o = aWidget; o; o = o->parent())
      if (o == this) return true;
    return false;
  };
}

TObjSelect::~TObjSelect() {
  // The hook captured this object, so it must not stay in the text context after the palette is
  // gone.
  if (TTextContext *text = FContext.Find<TTextContext>())
    text->EditorWinHost.KeepsEditing = nullptr;
  // The fraction box goes before the window that lays itself out around it.
  if (TFracForm *form = FracForm(FContext); form && form->parent() == this) {
    // Both callbacks are cleared before the delete, since destroying the box would otherwise ask
    // for a new layout of a window that is itself being destroyed.
    form->OnShow = nullptr;
    form->OnDestroy = nullptr;
    delete form;
  }
}

void TObjSelect::ShowLetterWin(TEditorIf *aSpec, TCommonObj *aObj) {
  // The order matters. The title is noted before HideLetterWin can change it, and is empty when
  // the window was hidden. EditorIf and FObj are set after that call because its way through
  // SetPageList resets both, and before SetupLetterWin, which reads FObj.
  wSaveTitle = isVisible() ? TitlePanel->text() : QString();
  HideLetterWin();
  EditorIf = aSpec;
  FObj = aObj;
  SetTitle(QString::fromUtf16(kLetterTitle));
  ShowList(SmallList());
  SmallList()->ThumGrroup = Group();
  SetupLetterWin();
  Show();
}

void TObjSelect::HideLetterWin() {
  // Any other title means the palette is not in character mode, and the window is left as it is.
  if (TitlePanel->text() != QStringView(kLetterTitle)) return;
  CloseFracFormIfOpen(FContext);
  Close();
  // An empty title means the window was hidden before the characters came up, so it stays closed;
  // otherwise the page list returns.
  if (wSaveTitle.isEmpty()) return;
  SetPageList(QString::fromUtf16(kPageListTitle), 0);
  Show();
}

void TObjSelect::SetPageList(const QString &aTitle, int aActive) {
  // SelectLetter tests EditorIf for null, so after this no character can reach an edit that has
  // been left.
  EditorIf = nullptr;
  FObj = nullptr;
  TStampSelectW::SetPageList(aTitle, aActive);
}

void TObjSelect::SetupLetterWin() {
  // One bitmap serves as the drawing surface for all characters, so the font is set up just once.
  TBitmap drawing;
  drawing.SetSize(kPicture, kPicture);
  TCanvas &canvas = drawing.Canvas();
  canvas.Font().SetName(kDefaultMathFontName);
  canvas.Font().SetSize(24);
  TSmallThumbs *list = SmallList();
  list->Clear();
  const auto add = [list](std::unique_ptr<TBitmap> aPicture, const QString &aCaption,
                          const QString &aHint, const QString &aCode) {
    TPicture picture;
    picture.SetGraphic(std::move(aPicture));
    list->AddThumb(&picture, {QString(), aCaption, aHint, aCode}, -1);
  };
  // The fraction entry is offered for a label whose class may hold more than digits. The cast
  // gives null for any other object, and for none at all, and the entry is then left out.
  const auto *label = dynamic_cast<TCustomLabel *>(FObj);
  const bool fraction = label && !label->ClassType().HoldsDigitsOnly();
  for (const TLetterEntry &entry : LetterEntries()) {
    // The solid brush wipes the previous character off the shared surface; the clear style then
    // lets the text be drawn without a background box of its own.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(kLetterBack);
    canvas.FillRect({0, 0, kPicture, kPicture});
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(5, 5, entry.Code);
    canvas.End();
    // Each entry gets a bitmap of its own, because the shared surface is painted over in the next
    // round.
    auto picture = std::make_unique<TBitmap>();
    picture->SetImage(drawing.Image());
    add(std::move(picture), entry.Caption, kHintHead + entry.Caption, entry.Code);
    // "＝" is the 15th entry, after ten digits and four other signs, so the fraction becomes the
    // 16th. Its caption also serves as its code.
    if (fraction && entry.Code == u"＝") {
      const QString caption = QString::fromUtf16(kFractionCaption);
      add(FractionPicture(), caption, QStringLiteral("分数を入力"), caption);
    }
  }
  ResetScroller(0);
  PaintVisiblePage();
}

void TObjSelect::SelectLetter() {
  if (TSysInfo *sys = Sys()) sys->SetSelectObj(QStringLiteral("文字"));
  TThumbnails *list = ThumbList();
  if (!list || !list->ActivThumb()) return;
  // An ordinary character goes to the fraction box if there is one, even though an edit is open
  // behind it. Without a box it goes to the edit, and with neither it is dropped.
  if (!list->Caption().contains(QString::fromUtf16(kFractionCaption))) {
    const QString code = list->ObjName();
    if (TFracForm *form = FracForm(FContext))
      form->AddText(code);
    else if (IAbIO *io = EditorIf ? EditorIf->IO() : nullptr)
      io->AddFontText(code, kDefaultMathFontName);
    return;
  }
  TFracForm *form = FracForm(FContext);
  // A box that already exists is simply shown again. A new one becomes a child of the palette and
  // is placed just before the status bar.
  if (!form) {
    form = new TFracForm(FContext, EditorIf, FromQColor(palette().color(QPalette::Window)));
    form->setParent(this);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
      box->insertWidget(box->indexOf(StatusBar1), form);
    // The palette lays itself out again once the box has come or gone.
    const auto relayout = [self = QPointer<TObjSelect>(this)] {
      // The layout is queued so that it runs after the box has finished appearing or going away,
      // and the guarded pointer covers a palette that has gone in the meantime.
      if (self)
        QMetaObject::invokeMethod(
            self.data(), [self] { self->Relayout(); }, Qt::QueuedConnection);
    };
    // The callbacks are in place before show() below, so the first appearance of the box already
    // triggers a new layout.
    form->OnShow = relayout;
    form->OnDestroy = relayout;
  }
  form->show();
}

// The window's size has not changed, so Qt would send no resize event by itself. The layout is
// activated first, and then the handler is called directly with equal old and new sizes to place
// the contents again.
void TObjSelect::Relayout() {
  if (QLayout *l = layout()) l->activate();
  QResizeEvent event(size(), size());
  resizeEvent(&event);
}

void TObjSelect::closeEvent(QCloseEvent *aEvent) {
  TStampSelectW::closeEvent(aEvent);
  // This covers a window closed by the user, where HideLetterWin has not closed the fraction box
  // beforehand.
  CloseFracFormIfOpen(FContext);
}

} // namespace lumora
