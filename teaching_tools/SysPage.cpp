/*
 * Turns the page-property record of a legacy book into settings of the work page's system text
 * boxes. LoadOption walks the record in its stored order and hands each of its two notes to
 * SetSysMemo, which finds the box through the context and the current book. The object keeps no
 * note itself; it stays a hidden single point with empty bounds.
 */
#include "teaching_tools/SysPage.h"

#include <QWidget>

#include "core/book/MetaBook.h"
#include "core/drawable/DrawExe.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/ObjClass.h"
#include "core/stream/MetaStream.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "platform/graphics/Font.h"
#include "shell/controls/P1Graphic.h"
#include "shell/modes/AuthorForm.h"
#include "shell/modes/ModeCreator.h"
#include "text/TextBox.h"

namespace lumora {

TObjInfo TSys_Page::GetObjInfo() {
  TObjInfo info;
  info.IndexNo = -1;
  info.ClassName = QStringLiteral("アクション");
  info.Name = QString::fromUtf16(kKindName);
  info.Caption = QString::fromUtf16(kKindName);
  info.Hint = QStringLiteral("ページのプロパティ");
  info.FormType = {otSurface, otSystem};
  info.ActType = {atFaceColor, awPage};
  return info;
}

TObjParam TSys_Page::DefaultParam() {
  TObjParam param;
  param.ObjName = QString::fromUtf16(kKindName);
  param.Layer = 0;
  param.Priority = 0;
  param.Rocking = false;
  param.Width = 1;
  param.Grabs = 1;
  param.LineColor = clNone;
  param.FaceColor = 0xF0FBFF;
  param.Transparency = 0;
  param.Coating = false;
  param.Text = QStringLiteral("P-");
  return param;
}

TSys_Page::TSys_Page() : TSys_Page(DefaultParam()) {}

TSys_Page::TSys_Page(const TObjParam &pParam) : TDrawObj(pParam) {
  Param.ObjName = QString::fromUtf16(kKindName);
  Param.Rocking = true;
  // It writes nothing, so no holder may count it among the children it
  // writes.
  Param.ActType.Include(awNoSave);
  FPolygon = {TRealPoint{0, 0}};
  FBoundsRect = TRect{0, 0, 0, 0};
  InitGrabInfo();
  FVisible = false;
}

void TSys_Page::CreateMode(TSysMode) {
  FMaker = std::make_unique<TPagePropMake>(this);
  // The mode is ignored, and an executor left from an earlier call is dropped.
  FEx.reset();
}

void TSys_Page::LoadOption(TMetaStream &aStream) {
  TDrawObj::LoadOption(aStream);
  // Taken before the end of this method overwrites it: the value decides both the skip and the
  // final ObjValue. Exactly 1000 skips nothing.
  const int32_t value = Param.ObjValue();
  if (value > 1000) aStream.Skip(8);
  aStream.LoadPict(nullptr);
  for (int no = 0; no < 2; ++no) {
    TFont font;
    aStream.ReadBuffer(font);
    QString text;
    aStream.ReadBuffer(text);
    SetSysMemo(no, text, font);
  }
  QString dropped;
  aStream.ReadBuffer(dropped);
  aStream.LoadPict(nullptr);
  // The last three digits survive: 1005 and 11005 both end as 11005, and 0 as 11000.
  Param.SetObjValue(value % 1000 + 11000);
  Param.Rocking = true;
}

void TSys_Page::SetSysMemo(int aNo, const QString &aText, const TFont &aFont) const {
  const TCoreContext *context = Context();
  TMetaBook *book = context ? CurrentBook(*context) : nullptr;
  auto *memo = dynamic_cast<TEditorObj *>(book ? book->GetSysObj(aNo) : nullptr);
  // A cast of null gives null, so this one test covers a missing context, book or box and a box of
  // another type. Past it, context can be dereferenced.
  if (!memo) return;
  if (const TSysInfo *system = SysInfoOf(*context)) {
    auto *creator = dynamic_cast<TAuthorCreator *>(system->AuthorCreator);
    if (TAuthorForm *form = creator ? creator->Form() : nullptr) {
      const QWidget *strip = aNo == 0 ? form->Memo1BackPict : form->Memo2BackPict;
      if (strip) {
        const QRect r = strip->geometry();
        // QRect::right() is left + width - 1, hence the + 1: a strip at 10, 100 wide, gives 109
        // and so a right edge of 110.
        memo->SetDefBounds(TRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
      }
    }
  }
  memo->SetMargin(aNo == 0 ? TRealRect{0.5, 0, 5, 0} : TRealRect{0.5, 0, 9, 0});
  TFont font = aFont;
  font.SetName(QString::fromUtf16(kNoteFace));
  memo->Import(aText, &font);
}

void RegisterSysPage(TObjClassList &aList) {
  aList.Add<TSys_Page>();
}

} // namespace lumora
