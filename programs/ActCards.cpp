/*
 * Draws and stores lettered number cards, groups them in a list block and compares two card values
 * for a condition. A card's letter follows from its row position, while its value is separate text
 * that is saved with it. The list block gives its base class the card and sprite kinds to work
 * with and answers for its cards when one of them is picked. The variable block shares the cards'
 * default parameters and rectangle helper but draws only a shape. A judgement goes from the
 * registry to the first card list, to two cards and to their whole numbers; a failure at any of
 * these steps makes it false.
 */
#include "programs/ActCards.h"

#include <algorithm>
#include <cmath>

#include "core/model/ClassRegistry.h"
#include "core/model/CustomMaker.h"
#include "core/model/ObjPool.h"
#include "core/stream/MetaStream.h"
#include "platform/graphics/Canvas.h"
#include "programs/ActCommands.h"

namespace lumora {

namespace {

const QString kCardFont = QStringLiteral("ＭＳ ゴシック");

// Common defaults of the card, the card list and the variable block; a change here reaches all
// three, and each caller adjusts its own copy.
TObjParam CardParam(const char16_t *aKind) {
  TObjParam param;
  param.ObjName = QString::fromUtf16(aKind);
  param.Layer = 10;
  param.Priority = 50;
  param.ActType = {atShow, atDrag, atSize, atAdsorb};
  param.Width = 1;
  param.Grabs = 4;
  param.LineColor = 0x000000;
  param.FaceColor = 0xFAFAFF;
  param.Coating = true;
  return param;
}

// Points 0 and 2 are taken as opposite corners, so the polygon must keep its corner order. Fewer
// than three points give an empty rectangle.
TRect ScreenRect(std::span<const TRealPoint> aPolygon) {
  if (aPolygon.size() < 3) return {};
  const TPoint a = RealPointToPoint(aPolygon[0]);
  const TPoint b = RealPointToPoint(aPolygon[2]);
  return {a.X, a.Y, b.X, b.Y};
}

// Pen and brush of a figure from its parameters.
void FigurePenBrush(TCanvas &aCanvas, const TObjParam &aParam) {
  SetPenBrush(aCanvas, aParam);
}

} // namespace

// ---- TNumberCard ----

TObjInfo TNumberCard::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("カード");
  info.Hint = QStringLiteral("文字カード");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  info.FormType = {otLine, otSurface};
  info.ActType = {atShow, atDrag, atSize, atAdsorb};
  return info;
}

TObjParam TNumberCard::DefaultParam() {
  return CardParam(kKindName);
}

TNumberCard::TNumberCard(const TObjParam &aParam) : TListItem(aParam, kKindName, 60, 77) {}

// With the 52 letters of kLetters, order 0 gives "A", 26 gives "a", and -1 or 52 gives an empty
// string, for which DrawObj paints no letter.
QString TNumberCard::LetterOf(int aOrder) {
  const QStringView letters(kLetters);
  if (aOrder < 0 || aOrder >= letters.size()) return {};
  return letters.mid(aOrder, 1).toString();
}

void TNumberCard::DoRaise() {
  Param.SetTransform({tfRaise});
  ReMake();
  if (FMaker) FMaker->Invalidate(false);
}

void TNumberCard::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const TRect r = ScreenRect(aPolygon);
  if (r.Right <= r.Left && r.Bottom <= r.Top) return;
  // The corner size grows with the shorter side but stays between 18 and 54. A 60 x 77 card has e
  // = 60 and f = 12, so its corner is 21; a side of 20 gives f = 4, which is lifted to 9, and a
  // corner of 18.
  const int e = std::min(r.Right - r.Left, r.Bottom - r.Top);
  int f = Round(e / 5.0);
  if (f < 10) f = 9;
  const int corner = f < 45 ? f + 9 : 54;
  // The grey outline of a raised card lies two pixels down and right. It has to come before the
  // face, which then covers all but its edge.
  if (Raised()) {
    aCanvas.Pen().SetColor(0x808080);
    aCanvas.Pen().SetWidth(3);
    aCanvas.Brush().SetStyle(bsClear);
    aCanvas.RoundRect(r.Left + 2, r.Top + 2, r.Right + 2, r.Bottom + 2, corner, corner);
  }
  FigurePenBrush(aCanvas, Param);
  aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);

  const TRect s{r.Left + 5, r.Top + 5, r.Right - 5, r.Bottom - 5};
  const int textHeight = s.Bottom - s.Top;
  aCanvas.Font().SetName(kCardFont);
  aCanvas.Font().SetStyle(fsBold);
  aCanvas.Font().SetColor(Param.LineColor);
  // The text size follows the card height: at 77 pixels the inner height is 67, the font height
  // -53 and h = 53, which puts the value 7 pixels below the inner top. The lower limit on h keeps
  // it positive for very small cards.
  aCanvas.Font().SetHeight(14 - textHeight);
  const QString value = FValue.isEmpty() ? QStringLiteral("0") : FValue;
  aCanvas.Brush().SetStyle(bsClear);
  const int w = aCanvas.TextWidth(value);
  const int h = std::max(textHeight - 14, 1);
  aCanvas.TextOut(s.Left + (s.Right - s.Left - w) / 2, s.Top + (textHeight - h) / 2, value);

  const QString letter = Letter();
  if (letter.isEmpty()) return;
  aCanvas.Font().SetStyle(0);
  // The letter has half the value's size and stands above the card. At 77 pixels lh is 26 and the
  // offset 31, so it starts 26 pixels above the card's top edge. GetBoundsRect must reserve at
  // least this much.
  aCanvas.Font().SetHeight((14 - textHeight) / 2);
  const int lh = std::max(h / 2, 1);
  const int lw = aCanvas.TextWidth(letter);
  aCanvas.TextOut(s.Left + (s.Right - s.Left - lw) / 2, s.Top - lh * 6 / 5, letter);
}

// For a 77 pixel high card the top moves up by 30 + 2 = 32 pixels, which takes in the 26 that
// DrawObj uses for the letter. Change both together, or parts of a letter stay behind when its
// card moves.
TRect TNumberCard::GetBoundsRect() const {
  const TRect r = TCustomRect::GetBoundsRect();
  // The letter stands up to two fifths of the card's height above it.
  return {r.Left, r.Top - (r.Bottom - r.Top) * 2 / 5 - 2, r.Right, r.Bottom};
}

// The read order must match SaveOption: the base options, the value string, then the place.
void TNumberCard::LoadOption(TMetaStream &aStream) {
  TCustomRect::LoadOption(aStream);
  QString value;
  aStream.ReadBuffer(value);
  FValue = value;
  LoadPlace(aStream);
}

void TNumberCard::SaveOption(TMetaStream &aStream) {
  TCustomRect::SaveOption(aStream);
  aStream.WriteBuffer(FValue);
  SavePlace(aStream);
}

// ---- TCardListBlock ----

TObjInfo TCardListBlock::GetObjInfo() {
  TObjInfo info;
  // Placed from the palette: the palette's placement hands the list its
  // file name ("ファイル名"), as for every kind it places.
  info.IndexNo = 8100;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("カード");
  info.Hint = QStringLiteral("文字カード");
  info.FilePath = QStringLiteral("ACTCARD.bmp");
  info.FormType = {otLine, otSurface, otActBlock, otActList};
  info.ActType = {atShow, atDrag, atSize, atAdsorb};
  return info;
}

TObjParam TCardListBlock::DefaultParam() {
  TObjParam param = CardParam(kKindName);
  param.SetObjValue(4);
  return param;
}

namespace {

// getCard, CardSprite and Number cast without a check, so they depend on these kind names and
// tests to keep cards and sprites apart.
const TListKinds kCardKinds{TNumberCard::kKindName, TCardSprite::kKindName, IsKindOf<TNumberCard>,
                            IsKindOf<TCardSprite>};

} // namespace

// The starting outline is 60 x 77, the size that TNumberCard gives to a single card.
TCardListBlock::TCardListBlock(const TObjParam &aParam)
    : TItemList(aParam, kKindName, kCardKinds, {{50, 50}, {110, 50}, {110, 127}, {50, 127}}) {}

// Counts from 0, so the first card of a new list shows "0".
void TCardListBlock::Number(TListItem &aItem, int aIndex) const {
  static_cast<TNumberCard &>(aItem).FValue = QString::number(aIndex);
}

// A hit on anything inside the list is answered with the list itself, so a single card is not
// picked on its own.
TCommonObj *TCardListBlock::Search(TRealPoint aPos, TSearch aKind) {
  return TExContnr::Search(aPos, aKind) ? this : nullptr;
}

// The loop relies on getCard returning null after the last card.
void TCardListBlock::SetProperty() {
  for (int i = 0; TNumberCard *card = getCard(i); ++i)
    card->Param.ActType = Param.ActType;
}

// The arguments play no part: the link goes to the first object of the pool, or to null when the
// pool is missing or empty.
TCommonObj *TCardListBlock::LinkObjFrom(TCommonObj *, int, int) {
  return Pool() && Pool()->Count() > 0 ? Pool()->Items(0) : nullptr;
}

// ---- TVerBlock ----

TObjInfo TVerBlock::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("プログラム");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QStringLiteral("変数");
  info.Hint = QStringLiteral("値を保持する");
  info.FilePath = QStringLiteral("fig_rectangle.jpg");
  info.FormType = {otLine, otSurface};
  info.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  return info;
}

TObjParam TVerBlock::DefaultParam() {
  TObjParam param = CardParam(kKindName);
  param.ActType = {atShow, atDrag, atSize, atRotate, atAdsorb};
  return param;
}

TVerBlock::TVerBlock(const TObjParam &aParam) : TCustomRect(aParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  FPolygon = {{0, 0}, {105, 0}, {105, 32}, {0, 32}};
  FBoundsRect = RealPointsBounds(FPolygon);
  FVisible = true;
}

// The corner stays between 9 and 45. The initial 105 x 32 block gives 32 / 4.5, rounded to 7 and
// lifted to 9; a shorter side of 90 gives 20.
void TVerBlock::DrawObj(TCanvas &aCanvas, std::span<const TRealPoint> aPolygon) {
  const TRect r = ScreenRect(aPolygon);
  int corner = Round(std::min(r.Right - r.Left, r.Bottom - r.Top) / 4.5);
  if (corner < 10) corner = 9;
  if (corner > 44) corner = 45;
  FigurePenBrush(aCanvas, Param);
  aCanvas.RoundRect(r.Left, r.Top, r.Right, r.Bottom, corner, corner);
}

bool TVerBlock::CheckForm(int pNo, std::span<const TRealPoint> pRect, TPoint &pOffset) {
  return RectangleCheck(pNo, pRect, pOffset);
}

TGrabRect TVerBlock::FormatGrab(int pNo, TPoint pOffset, const TGrabRect &pDragRect, int) {
  return RectangleFormat(pNo, pOffset, pDragRect);
}

// ---- The card condition ----

TCardListBlock *FirstCardList(const TActBlockList &aRegistry) {
  for (int i = 0; i < aRegistry.Count(); ++i) {
    const TActInfo &info = aRegistry.Items(i);
    if (info.ActClass() != acCardList) continue;
    if (auto *list = dynamic_cast<TCardListBlock *>(info.ActObj())) return list;
  }
  return nullptr;
}

namespace {

// The whole number a card shows; -1 for no card or a value that is not one.
int CardNumber(TCardListBlock *aList, char16_t aLetter) {
  TNumberCard *card = aList->getCard(CardIndexOf(aLetter));
  if (!card) return -1;
  bool ok = false;
  // Spaces around the number are accepted, so " 7 " gives 7, while "2.5", an empty text or a
  // number too large for an int gives -1. A stored "-3" comes back as -3, which JudgeCards rejects
  // as well.
  const int value = card->FValue.trimmed().toInt(&ok);
  return ok ? value : -1;
}

} // namespace

// The values are compared as numbers, not as text: with "A<C", card A showing 9 and card C showing
// 10, the result is true.
bool JudgeCards(const TActBlockList &aRegistry, const TActCommands &aCommands) {
  TCardListBlock *list = FirstCardList(aRegistry);
  if (!list) return false;
  const int left = CardNumber(list, aCommands.Option.Chars(0));
  const int right = CardNumber(list, aCommands.Option.Chars(2));
  if (left < 0 || right < 0) return false;
  switch (aCommands.Option.Chars(1)) {
  case u'<':
    return left < right;
  case u'=':
    return left == right;
  case u'>':
    return left > right;
  default:
    return false;
  }
}

// ---- TCardSprite ----

TObjInfo TCardSprite::GetObjInfo() {
  return SpriteInfo(kKindName, u"カードスプライト", u"カード移動アニメーション");
}

TCardSprite::TCardSprite() : TListSprite(kKindName) {}

std::unique_ptr<TActEx> TCardSprite::NewSpriteEx() {
  return std::make_unique<TCardSpriteEx>(this);
}

void RegisterCardClasses(TObjClassList &aList) {
  aList.Add<TCardListBlock>();
  aList.Add<TNumberCard>();
  aList.Add<TCardSprite>();
  aList.Add<TVerBlock>();
}

} // namespace lumora
