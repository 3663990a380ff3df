/*
 * Builds the property box's panels for one object and stores the edited fields back.
 * TPanelPool::PropertyPages picks panel classes from the object's class flags, its kind and its
 * own action flags; their constructors add entries, fill them from the object, and where needed
 * set a Release callback that gets the edited fields under the same numbers. An empty field
 * generally means no change. MyClass is the factory behind Create, which makes a further panel for
 * the same target. Pages that belong to particular kinds join last, through OwnPropOf. Factories
 * and some callbacks refer to the site directly, so it has to outlive the panels.
 */
#include "author_windows/StdPanels.h"
#include "author_windows/AuthorWindowsContext.h"

#include <QObject>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "author_windows/ActPages.h"
#include "author_windows/AnimatorPages.h"
#include "author_windows/CopyPages.h"
#include "author_windows/FlipBookPages.h"
#include "author_windows/NumberLinePages.h"
#include "author_windows/PageActionPages.h"
#include "author_windows/PaperPages.h"
#include "author_windows/PolygonPages.h"
#include "author_windows/PropEditors.h"
#include "author_windows/SpritePages.h"
#include "author_windows/TablePages.h"
#include "author_windows/ToolPages.h"
#include "core/book/ActBlockList.h"
#include "core/book/MetaBook.h"
#include "core/drawable/ActionObj.h"
#include "core/model/CommonObj.h"
#include "core/model/CoreContext.h"
#include "core/model/GrabInfo.h"
#include "core/model/Interfaces.h"
#include "core/model/LeafObj.h"
#include "core/model/ObjPool.h"
#include "core/model/QvMediaPlay.h"
#include "platform/ui/MessageBox.h"
#include "shell/controls/ProgramTitle.h"

namespace lumora {

namespace {

const QString kNoPage = QStringLiteral("無いページが指定されました。");

// Sets or clears aBit of aWord by a check field; an empty field keeps it.
int32_t WithBit(int32_t aWord, int aBit, const TPropVariant &aValue) {
  if (aValue.IsEmpty()) return aWord;
  // Unsigned, so that bit 31 can be used without signed overflow. With aWord = 5, setting bit 1
  // gives 7 and clearing bit 0 gives 4.
  const uint32_t mask = 1u << aBit;
  return int32_t(aValue.AsBool() ? (uint32_t(aWord) | mask) : (uint32_t(aWord) & ~mask));
}

bool HasBit(int32_t aWord, int aBit) {
  return (uint32_t(aWord) >> aBit) & 1u;
}

// Works on a copy and returns it, so calls can be nested to change several flags before one store.
TExeType WithExe(TExeType aSet, TExeKind aKind, const TPropVariant &aValue) {
  if (aValue.IsEmpty()) return aSet;
  if (aValue.AsBool())
    aSet.Include(aKind);
  else
    aSet.Exclude(aKind);
  return aSet;
}

// The current book of the context aObj was made in; null without one.
TMetaBook *Book(const TCommonObj *aObj) {
  const TCoreContext *context = aObj ? aObj->Context() : nullptr;
  return context ? CurrentBook(*context) : nullptr;
}

// Page 0 is counted too, so the highest valid page number is one less than this. Without a book or
// a pool the result is 0, which makes every range check on page numbers fail.
int PageCount(const TCommonObj *aObj) {
  TMetaBook *book = Book(aObj);
  return book && book->Pool() ? book->Pool()->Count() : 0;
}

QString LinkedName(TCommonObj *aObj) {
  TCommonObj *linked = aObj ? aObj->GetLinkedObj() : nullptr;
  return linked ? linked->Name : QString();
}

// ---- the box's own panels ----

// Kind label, name, lock and (for objects on a page) priority.
class TNamePanels : public TAbPanel {
public:
  TNamePanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    // Captures the constructor's own arguments, so Create() runs the constructor again and reads
    // the target's values afresh. The target is held as a plain pointer and must still exist then.
    // The other panels use the same pattern.
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TNamePanels>(aSite, aPage, aTarget);
    };
    AddKindLabel(aTarget->Param.ObjName);
    AddSubPanel(SubName)->SetValue(0, aTarget->Name);
    AddSubPanel(SubLock)->SetValue(0, aTarget->Param.Rocking);
    // System objects have no priority field; ClassHas looks at the class, so this does not vary
    // between objects of one class.
    if (!ClassHas(otSystem)) AddSubPanel(SubPriority)->SetValue(0, aTarget->Param.Priority);
  }
  QString Kind() const override { return QStringLiteral("TNamePanels"); }
};

// Kind label, name and, for file objects, the file. A multiple selection
// shows nothing of it.
class TActNamePanels : public TAbPanel {
public:
  // MyClass stays unset here, so Create() falls back to a TAbPanel without entries. That is how a
  // copy of this panel comes to show nothing.
  TActNamePanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    AddKindLabel(aTarget->Param.ObjName);
    AddSubPanel(SubName)->SetValue(0, aTarget->Name);
    if (ClassHas(otFile)) {
      TEntry *file = AddSubPanel(SubFile);
      if (auto *media = dynamic_cast<IQvMediaPlay *>(aTarget)) file->SetValue(0, media->FileName());
    }
  }
  QString Kind() const override { return QStringLiteral("TActNamePanels"); }
};

// The top-left of the bounds; a change asks the box for a move.
class TTopLeftPanel : public TAbPanel {
public:
  TTopLeftPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TTopLeftPanel>(aSite, aPage, aTarget);
    };
    TEntry *entry = AddSubPanel(SubPosition);
    const TRect bounds = aTarget->BoundsRect();
    entry->SetValue(1, int32_t(bounds.Left));
    entry->SetValue(2, int32_t(bounds.Top));
    TPanelSite *site = &aSite;
    // The object is not moved here. The callback leaves the wanted distance in the site's
    // MoveOffset for the box to carry out.
    entry->Release = [site](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      // Reset first, so an edit that leaves a coordinate empty does not repeat the distance of an
      // earlier one.
      site->MoveOffset = {0, 0};
      if (!aObj) return;
      const TRect bounds = aObj->BoundsRect();
      // The distance is the entered coordinate less the present one: with Left at 40, entering 55
      // gives 15.
      if (!v[1].IsEmpty()) site->MoveOffset.rx = v[1].AsInt() - bounds.Left;
      if (!v[2].IsEmpty()) site->MoveOffset.ry = v[2].AsInt() - bounds.Top;
    };
  }
  QString Kind() const override { return QStringLiteral("TTopLeftPanel"); }
};

// Line, face, centre and file of a shown object.
class TFacePanels : public TAbPanel {
public:
  TFacePanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TFacePanels>(aSite, aPage, aTarget);
    };
    const TObjParam &p = aTarget->Param;
    // One line entry at most. otAtLine is tested first, so a class with both flags gets the entry
    // without a "no line" choice.
    if (ClassHas(otAtLine)) {
      TEntry *line = AddSubPanel(SubLine);
      line->SetValue(0, int32_t(p.LineColor));
      line->SetValue(1, int32_t(p.Width));
    } else if (ClassHas(otLine)) {
      TEntry *line = AddSubPanel(SubLineNoLine);
      // "No line" and "no fill" exclude each other, except on text objects.
      if (ClassHas(otText)) line->SetGroup(2, 0);
      line->SetValue(0, int32_t(p.LineColor));
      line->SetValue(1, int32_t(p.Width));
      // "No line" has no flag of its own; it is the colour clNone, so the colour field and this
      // check read the same value.
      line->SetValue(2, p.LineColor == clNone);
    }
    const TObjClass &kind = aTarget->ClassType();
    // The first match decides, so the order matters: a stamp or picture offers its transparency
    // alone even if its class also has otSurface, and a table or page-faced kind gets colour and
    // fill without transparency.
    if (ClassHas(otStamp) || ClassHas(otPicture)) {
      AddSubPanel(SubFaceAlpha)->SetValue(0, int32_t(p.Transparency));
    } else if (ClassHas(otTable) || kind.PageFace()) {
      TEntry *face = AddSubPanel(SubPageFace);
      face->SetValue(0, int32_t(p.FaceColor));
      // The field says "no fill", the opposite of Coating, hence the negation.
      face->SetValue(1, !p.Coating);
    } else if (ClassHas(otSurface)) {
      TEntry *face = AddSubPanel(SubFace);
      face->SetValue(0, int32_t(p.FaceColor));
      face->SetValue(1, int32_t(p.Transparency));
      face->SetValue(2, !p.Coating);
    }
    // Two conditions must meet: the class is named 図形, and either its kind asks for the centre
    // panel or the class has a surface.
    if (aTarget->ObjInfo().ClassName == QStringLiteral("図形") &&
        (kind.CentrePanel() || ClassHas(otSurface))) {
      TEntry *centre = AddSubPanel(SubCenter);
      centre->SetValue(0, ObjCan(atCenter));
      centre->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
        SetObjAct(aObj, atCenter, v[0]);
      };
    }
    if (ClassHas(otFile)) {
      TEntry *file = AddSubPanel(SubFile);
      if (auto *media = dynamic_cast<IQvMediaPlay *>(aTarget)) file->SetValue(0, media->FileName());
    }
    // A picture keeps its file name in Param.Text, not behind IQvMediaPlay as the file objects
    // above do.
    if (ClassHas(otPicture)) AddSubPanel(SubFile)->SetValue(0, p.Text);
  }
  QString Kind() const override { return QStringLiteral("TFacePanels"); }
};

// Snapping of an object with grips of its own.
void AddAdsorb(TEntry *aEntry, TCommonObj *aTarget, bool aEnabled) {
  // May be null; the range then shows as 0.0 and the callback stores the snapping flag without a
  // range.
  auto *represent = dynamic_cast<IRepresent *>(aTarget);
  aEntry->SetValue(0, aTarget->Param.ActType.Contains(atAdsorb));
  aEntry->SetValue(1, represent ? represent->GetAdsorbRange() : 0.0);
  // Flag and range are enabled together, by what the class allows and not by whether snapping is
  // on at present.
  aEntry->SetEnabled(0, aEnabled);
  aEntry->SetEnabled(1, aEnabled);
  aEntry->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
    SetObjAct(aObj, atAdsorb, v[0]);
    if (auto *represent = dynamic_cast<IRepresent *>(aObj); represent && !v[1].IsEmpty())
      represent->SetAdsorbRange(v[1].AsReal());
  };
}

// Execution flags, snapping and the click link.
class TStdPanels2 : public TAbPanel {
public:
  TStdPanels2(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TStdPanels2>(aSite, aPage, aTarget);
    };
    // Block programs offer show, drag and snapping, then leave: the longer run entry and the click
    // link further down are not for them.
    if (ClassHas(otActBlock)) {
      if (aSite.SetCaption) aSite.SetCaption(aPage, QStringLiteral("表示"));
      TEntry *run = AddSubPanel(SubRun2);
      run->SetValue(0, ObjCan(atShow));
      run->SetValue(1, ObjCan(atDrag));
      // The value comes from the object's own flags but the enabling from its class, so an ability
      // the class does not list is shown disabled.
      run->SetEnabled(0, ClassCan(atShow));
      run->SetEnabled(1, ClassCan(atDrag));
      run->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
        SetObjAct(aObj, atShow, v[0]);
        SetObjAct(aObj, atDrag, v[1]);
        // A list hands its abilities on to its items.
        if (auto *prog = dynamic_cast<IFActProg *>(aObj);
            prog && aObj->ObjInfo().FormType.Contains(otActList))
          prog->SetProperty();
      };
      AddSnapping();
      return;
    }
    if (aSite.SetCaption) aSite.SetCaption(aPage, QStringLiteral("実行"));
    // Field numbers of show, selectable, drag, rotate and size (-1: none).
    struct TRunField {
      TActKind kind;
      int field;
    };
    // The selectable choice shifts the later fields: drag, rotate and size are at 3, 4 and 5 with
    // it and at 2, 3 and 4 without. The numbers left out, 2 in the longer entry and 1 in the
    // shorter, are neither filled nor read here.
    const bool selectable = ClassCan(atSelectable);
    const std::vector<TRunField> fields =
        selectable ? std::vector<TRunField>{{atShow, 0},
                                            {atSelectable, 1},
                                            {atDrag, 3},
                                            {atRotate, 4},
                                            {atSize, 5}}
                   : std::vector<TRunField>{{atShow, 0}, {atDrag, 2}, {atRotate, 3}, {atSize, 4}};
    TEntry *run = AddSubPanel(selectable ? SubRun6 : SubRun5);
    for (const TRunField &f : fields) {
      run->SetValue(f.field, ObjCan(f.kind));
      run->SetEnabled(f.field, ClassCan(f.kind));
    }
    // Copies the field list into the callback, because the local vector is gone when the
    // constructor ends. Filling and storing use the same list and so cannot drift apart.
    run->Release = [fields](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      for (const TRunField &f : fields)
        SetObjAct(aObj, f.kind, v[size_t(f.field)]);
    };
    // Movies stop here, without snapping and without a click link.
    if (ClassHas(otMovie)) return;
    AddSnapping();
    TEntry *connect = AddSubPanel(SubConnect);
    connect->SetValue(1, ObjCan(atAction));
    connect->SetValue(2, LinkedName(aTarget));
    // Stores field 1 alone; the linked object's name in field 2 is for display, and the link
    // itself is not changed from here.
    connect->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      SetObjAct(aObj, atAction, v[1]);
    };
  }
  QString Kind() const override { return QStringLiteral("TStdPanels2"); }

private:
  void AddSnapping() {
    // Snapping range is reached through IRepresent, so an object without that interface gets no
    // snapping entry at all.
    if (!dynamic_cast<IRepresent *>(FTarget)) return;
    AddAdsorb(AddSubPanel(SubAdsorb), FTarget, ClassCan(atAdsorb));
  }
};

// The animation's key times (tab 2). It is the copy of the link panel
// too, made without definitions.
class TAnimationPanels : public TAbPanel {
public:
  TAnimationPanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget, bool aDefine)
      : TAbPanel(aSite, aPage, aTarget) {
    // With aDefine false the panel has neither entries nor a factory, so it takes up no place on
    // its page.
    if (!aDefine) return;
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TAnimationPanels>(aSite, aPage, aTarget, false);
    };
    TEntry *times = AddSubPanel(SubAnimeTimes);
    // The edited times are not in the field values, which are ignored. They are fetched from the
    // editor widget of the pool's first field, and nothing is stored if the object is no timer or
    // the widget is not a TAnimaTime.
    times->Release = [](TValuePool *aPool, TCommonObj *aObj, const std::vector<TPropVariant> &) {
      auto *timer = dynamic_cast<IQvTimer *>(aObj);
      auto *grid =
          aPool ? dynamic_cast<TAnimaTime *>(TPropWidgets::Editor(aPool->Props(0))) : nullptr;
      if (!timer || !grid) return;
      // Sized by the timer and loaded with its present times before the grid is asked, so a
      // position the grid leaves alone is written back unchanged. A negative count is treated as
      // 0.
      std::vector<int> times(size_t(std::max(timer->Count(), 0)));
      for (int i = 0; i < int(times.size()); ++i)
        times[size_t(i)] = timer->GetTime(i);
      grid->GetTimes(times);
      for (int i = 0; i < int(times.size()); ++i)
        timer->SetTime(i, times[size_t(i)]);
    };
  }
  QString Kind() const override { return QStringLiteral("TAnimationPanels"); }
};

// The object an animation or action links to (shown only).
class TStdLink : public TAbPanel {
public:
  TStdLink(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    // The factory makes a different class on purpose: a TAnimationPanels without definitions, so a
    // copy of this panel is empty.
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TAnimationPanels>(aSite, aPage, aTarget, false);
    };
    // Other objects get no entry here, and PanelsOn skips a panel that has none.
    if (ObjCan(awAnimate) || ObjCan(awAction))
      AddSubPanel(SubTarget)->SetValue(0, LinkedName(aTarget));
  }
  QString Kind() const override { return QStringLiteral("TStdLink"); }
};

// Shown in presentation.
class TActPanels2 : public TAbPanel {
public:
  TActPanels2(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TActPanels2>(aSite, aPage, aTarget);
    };
    if (aSite.SetCaption) aSite.SetCaption(aPage, QStringLiteral("実行"));
    TEntry *run = AddSubPanel(SubRun1);
    run->SetValue(0, ObjCan(atShow));
    run->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      SetObjAct(aObj, atShow, v[0]);
    };
  }
  QString Kind() const override { return QStringLiteral("TActPanels2"); }
};

// The grab grid: which grab points show.
class TGrabsPanel : public TAbPanel {
public:
  TGrabsPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TGrabsPanel>(aSite, aPage, aTarget);
    };
    if (aSite.SetCaption) aSite.SetCaption(aPage, QStringLiteral("座標"));
    TEntry *grabs = AddSubPanel(SubGrabs);
    grabs->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      auto *represent = dynamic_cast<IRepresent *>(aObj);
      TGrabInfo *info = represent ? represent->GetGrabInfo() : nullptr;
      if (!info) return;
      // Field number and grab point index are the same. The loop stops at the shorter of the two,
      // since the object may have fewer points than the grid has fields, or more.
      for (int i = 0; i < info->Count() && i < int(v.size()); ++i)
        if (!v[size_t(i)].IsEmpty()) info->SetVisible(i, v[size_t(i)].AsBool());
    };
  }
  QString Kind() const override { return QStringLiteral("TGrabsPanel"); }
  // The box of a multiple selection shows no grab grid.
  void GenItem(TPropRoot &aRoot) override {
    // The target is recognised by its name. Its entries are deleted, not just hidden, so a later
    // SetupValue has nothing to work on and PanelsOn no longer lists the panel.
    if (aRoot.TargetObj && aRoot.TargetObj->Name.contains(QStringLiteral("複数選択"))) {
      FItemList.Clear();
      return;
    }
    TAbPanel::GenItem(aRoot);
  }
};

// The page itself: its name, the canvas (page 0), and for other pages the
// number, face and movement limit.
class TSysPagePanels : public TAbPanel {
public:
  // aPage0 is fixed when the panel is made, and the factory passes it on as it was, while the page
  // number below is read from the book each time.
  TSysPagePanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget, bool aPage0)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget, aPage0] {
      return std::make_unique<TSysPagePanels>(aSite, aPage, aTarget, aPage0);
    };
    AddKindLabel(QStringLiteral("ページ"));
    TEntry *name = AddSubPanel(SubPageName);
    name->SetValue(0, aTarget->Name);
    // The field's own write goes to Param.Text, which the page overwrites
    // with its common page's id when the book is saved; the name is what
    // the teacher edits.
    name->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      // Trimming serves the test alone: a name of blanks is ignored, but an accepted name keeps
      // the blanks around it.
      if (aObj && !v[0].IsEmpty() && !v[0].AsText().trimmed().isEmpty()) aObj->Name = v[0].AsText();
    };
    TMetaBook *book = Book(aTarget);
    // The canvas size is shown when there is a book; number, face and movement limit are left out
    // for page 0.
    if (aPage0) {
      if (book)
        AddSubPanel(SubCanvas)->SetValue(
            1, QStringLiteral(" %1 × %2").arg(book->WinWidth).arg(book->WinHeight));
      return;
    }
    // -1 stands for no book. That case and page 0 both end here, because page 0 has a fixed place
    // and takes no number.
    const int pageNo = book ? book->Page() : -1;
    if (pageNo <= 0) return;
    TEntry *number = AddSubPanel(SubPageNo);
    number->SetValue(0, int32_t(pageNo));
    number->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      MovePage(aObj, v[0].AsInt());
    };
    TEntry *face = AddSubPanel(SubPageFace);
    face->SetValue(0, int32_t(aTarget->Param.FaceColor));
    face->SetValue(1, !aTarget->Param.Coating);
    TEntry *move = AddSubPanel(SubPageMove);
    // The page's LineColor doubles as the limit's store: 0 means limited, any other value not
    // limited. The callback writes 0 or clNone accordingly.
    const bool limited = aTarget->Param.LineColor == 0;
    move->SetValue(0, limited);
    // Building the panel also passes the stored setting to the page, so that the page agrees with
    // what the check field shows.
    if (auto *page = dynamic_cast<TMetaPage *>(aTarget)) page->SetPageMove(limited);
    move->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      if (!aObj || v[0].IsEmpty()) return;
      const bool on = v[0].AsBool();
      if (auto *page = dynamic_cast<TMetaPage *>(aObj)) page->SetPageMove(on);
      aObj->Param.LineColor = on ? 0 : clNone;
    };
  }
  QString Kind() const override { return QStringLiteral("TSysPagePanels"); }

private:
  // Moves the page aPage to number aNew among pages 1 ... count - 1.
  static void MovePage(TCommonObj *aPage, int aNew) {
    TMetaBook *book = Book(aPage);
    TAbObjectPool *pages = book ? book->Pool() : nullptr;
    if (!pages) return;
    const int current = pages->IndexOf(aPage);
    // Page 0 can neither be moved nor displaced, and IndexOf has to find the page. With five pages
    // in the pool the numbers 1 to 4 are accepted; anything else, or the present number, does
    // nothing.
    if (current <= 0 || aNew <= 0 || aNew >= pages->Count() || aNew == current) return;
    pages->Move(current, aNew);
    // The book's current page is a number, so it has to follow the page to its new place.
    book->SetPage(aNew);
  }
};

// A jump to a page, fixed (by its name) or relative.
class TPagePanels : public TAbPanel {
public:
  TPagePanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TPagePanels>(aSite, aPage, aTarget);
    };
    TQVActParam act(aTarget);
    TEntry *jump = AddSubPanel(SubPageJump);
    // An empty text marks a relative jump, with Value as the step. Otherwise Value is the page
    // number and the text is that page's name.
    const bool relative = act.Text().isEmpty();
    jump->SetValue(0, act.Value());
    jump->SetValue(1, relative);
    // A fixed jump follows its page's present name.
    if (TMetaBook *book = Book(aTarget); !relative && book)
      act.SetText(book->GetPageName(act.Value()));
    jump->SetValue(2, act.Text());
    jump->Release = [](TValuePool *aPool, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TQVActParam act(aObj);
      // Empty fields fall back on what is stored, so the check below judges the jump as it would
      // be after the edit, even if one field alone was changed.
      const int value = v[0].IsEmpty() ? act.Value() : v[0].AsInt();
      const bool relative = v[1].IsEmpty() ? act.Text().isEmpty() : v[1].AsBool();
      // A relative step is stored unchecked, since its target depends on where the jump starts.
      // Clearing the text is what makes it relative.
      if (relative) {
        act.SetText(QString());
        act.SetValue(value);
        return;
      }
      // Page 0 cannot be a target. Without a book PageCount is 0 and the test fails, so Book(aObj)
      // is not null inside this block.
      if (value > 0 && value < PageCount(aObj)) {
        act.SetValue(value);
        act.SetText(Book(aObj)->GetPageName(value));
        return;
      }
      // A page that does not exist changes nothing.
      MessageBox(ContextOf(*aObj).Platform()).Show(kNoPage, QString());
      if (aPool && aPool->Entry()) aPool->Entry()->SetupValue();
    };
  }
  QString Kind() const override { return QStringLiteral("TPagePanels"); }
};

// A jump to a random page of a range.
class TPageRandomPanels : public TAbPanel {
public:
  TPageRandomPanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TPageRandomPanels>(aSite, aPage, aTarget);
    };
    TQVActParam act(aTarget);
    TEntry *range = AddSubPanel(SubRange);
    range->SetValue(0, act.Value());
    bool number = false;
    // The range's last page is kept as decimal digits in the action's text, its first page in
    // Value. A text that is not a number stands for the book's last page: with ten pages an empty
    // text shows 9.
    const int last = act.Text().trimmed().toInt(&number);
    range->SetValue(1, int32_t(number ? last : PageCount(aTarget) - 1));
    range->Release = [](TValuePool *aPool, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TQVActParam act(aObj);
      const int first = v[0].IsEmpty() ? act.Value() : v[0].AsInt();
      bool number = false;
      const int stored = act.Text().trimmed().toInt(&number);
      const int pages = PageCount(aObj);
      const int last = v[1].IsEmpty() ? (number ? stored : pages - 1) : v[1].AsInt();
      // Tests the stored and edited ends together, so changing one end is judged against the
      // other. The ends must differ: with ten pages, 2 to 9 is accepted, while 4 to 4, 0 to 5 and
      // 3 to 10 are refused and leave the action as it was.
      if (first > 0 && first < pages && first < last && last < pages) {
        act.SetValue(first);
        act.SetText(QString::number(last));
        return;
      }
      MessageBox(ContextOf(*aObj).Platform()).Show(kNoPage, QString());
      if (aPool && aPool->Entry()) aPool->Entry()->SetupValue();
    };
  }
  QString Kind() const override { return QStringLiteral("TPageRandomPanels"); }
};

// What an action does to its targets: show, mirror, rotate, move, scale.
class TActPanels1 : public TAbPanel {
public:
  TActPanels1(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TActPanels1>(aSite, aPage, aTarget);
    };
    const TQVActParam act(aTarget);
    const TExeType exe = act.ExeType();
    TEntry *show = AddSubPanel(SubShow);
    show->SetValue(0, exe.Contains(exShow));
    show->SetValue(1, exe.Contains(exHide));
    show->SetValue(2, exe.Contains(exAlt));
    // The order of the kinds must match the field numbers filled just above, because Flags pairs
    // them by position.
    show->Release = Flags({exShow, exHide, exAlt});
    TEntry *mirror = AddSubPanel(SubMirror);
    mirror->SetValue(0, exe.Contains(exLineSymm));
    mirror->SetValue(1, exe.Contains(exTurnUpside));
    mirror->Release = Flags({exLineSymm, exTurnUpside});
    TEntry *rotate = AddSubPanel(SubRotate);
    rotate->SetValue(0, exe.Contains(exRotate));
    // The angle is stored in radians and shown in whole degrees. A stored 1.0 shows as 57.
    rotate->SetValue(1, int32_t(RoundReal(act.Angle() * 180 / std::numbers::pi)));
    rotate->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TQVActParam act(aObj);
      act.SetExeType(WithExe(act.ExeType(), exRotate, v[0]));
      // Skipping an empty field matters here: writing the rounded degrees back would turn an
      // untouched 1.0 radian into about 0.995.
      if (!v[1].IsEmpty()) act.SetAngle(v[1].AsReal() * std::numbers::pi / 180);
    };
    TEntry *move = AddSubPanel(SubMoveTo);
    move->SetValue(0, exe.Contains(exMove));
    move->SetValue(1, exe.Contains(exPosition));
    move->SetValue(2, int32_t(RoundReal(act.MovePos().rx)));
    move->SetValue(3, int32_t(RoundReal(act.MovePos().ry)));
    move->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TQVActParam act(aObj);
      // Both flags are changed in one copy of the set and stored once; the other flags in it stay
      // as they are.
      act.SetExeType(WithExe(WithExe(act.ExeType(), exMove, v[0]), exPosition, v[1]));
      // The position is stored as a pair, so it is read first and the coordinate that was not
      // edited goes back unrounded.
      TRealPoint pos = act.MovePos();
      if (!v[2].IsEmpty()) pos.rx = v[2].AsReal();
      if (!v[3].IsEmpty()) pos.ry = v[3].AsReal();
      act.SetMovePos(pos);
    };
    TEntry *scale = AddSubPanel(SubScale);
    scale->SetValue(0, exe.Contains(exScaling));
    // Shown in percent and stored as a factor: 1.5 appears as 150, and an entered 80 is stored as
    // 0.8.
    scale->SetValue(1, int32_t(RoundReal(act.Scaling() * 100)));
    scale->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TQVActParam act(aObj);
      act.SetExeType(WithExe(act.ExeType(), exScaling, v[0]));
      if (!v[1].IsEmpty()) act.SetScaling(v[1].AsReal() / 100);
    };
  }
  QString Kind() const override { return QStringLiteral("TActPanels1"); }

private:
  // A callback that sets the flags aKinds from the fields in order.
  static TEventProc Flags(std::vector<TExeKind> aKinds) {
    // The list is captured by value, as the callback is called long after Flags has returned. The
    // loop ends at the shorter of kinds and fields.
    return [aKinds](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TQVActParam act(aObj);
      TExeType exe = act.ExeType();
      for (size_t i = 0; i < aKinds.size() && i < v.size(); ++i)
        exe = WithExe(exe, aKinds[i], v[i]);
      act.SetExeType(exe);
    };
  }
};

// How a group runs its members.
class TGroupPanels : public TAbPanel {
public:
  TGroupPanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TGroupPanels>(aSite, aPage, aTarget);
    };
    // The place in this array is the field number, for filling and for storing alike. Being
    // static, it can be used in the callback without a capture.
    static constexpr TActKind kKinds[] = {atDrag, etAll, etOrder, etOrder2};
    TEntry *run = AddSubPanel(SubGroupRun);
    for (int i = 0; i < 4; ++i)
      run->SetValue(i, ObjCan(kKinds[i]));
    run->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      for (int i = 0; i < 4; ++i)
        SetObjAct(aObj, kKinds[i], v[size_t(i)]);
    };
  }
  QString Kind() const override { return QStringLiteral("TGroupPanels"); }
};

// What a conductor passes on, and whether it blocks everything.
class TFilterPanels : public TAbPanel {
public:
  TFilterPanels(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TFilterPanels>(aSite, aPage, aTarget);
    };
    const TObjParam &p = aTarget->Param;
    TEntry *filter = AddSubPanel(SubFilter);
    // Fields 0, 1, 5 and 6 stand for bits 1, 3, 17 and 7 of ObjValue, fields 2 and 3 for bits 0
    // and 1 of Value2. The callback has to use the same pairs.
    filter->SetValue(0, HasBit(p.ObjValue(), 1));
    filter->SetValue(1, HasBit(p.ObjValue(), 3));
    filter->SetValue(2, HasBit(p.Value2(), 0));
    filter->SetValue(3, HasBit(p.Value2(), 1));
    // Field 4 is the opposite of the flag: it is checked while the flag is absent, and checking it
    // removes the flag.
    filter->SetValue(4, !p.ActType.Contains(TActKind(0)));
    filter->SetValue(5, HasBit(p.ObjValue(), 17));
    filter->SetValue(6, HasBit(p.ObjValue(), 7));
    filter->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      TObjParam &p = aObj->Param;
      // Only the four filter bits stay in ObjValue, and the two in Value2.
      const int32_t value = p.ObjValue() & int32_t((1u << 1) | (1u << 3) | (1u << 7) | (1u << 17));
      // The masked word is the base, so an empty field keeps its bit while foreign bits drop out.
      // From 15, bits 1 and 3 remain, which is 10; unchecking field 0 then leaves 8.
      p.SetObjValue(WithBit(WithBit(WithBit(WithBit(value, 1, v[0]), 3, v[1]), 17, v[5]), 7, v[6]));
      p.SetValue2(WithBit(WithBit(p.Value2() & 3, 0, v[2]), 1, v[3]));
      if (!v[4].IsEmpty()) SetObjAct(aObj, TActKind(0), !v[4].AsBool());
    };
    TEntry *terminal = AddSubPanel(SubTerminal);
    terminal->SetValue(0, ObjCan(awUnCollide));
    terminal->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      SetObjAct(aObj, awUnCollide, v[0]);
    };
  }
  QString Kind() const override { return QStringLiteral("TFilterPanels"); }
};

// Whether a trace recorder draws on top.
class TTracksPanel : public TAbPanel {
public:
  TTracksPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
      : TAbPanel(aSite, aPage, aTarget) {
    MyClass = [&aSite, aPage, aTarget] {
      return std::make_unique<TTracksPanel>(aSite, aPage, aTarget);
    };
    TEntry *top = AddSubPanel(SubDrawOnTop);
    // Value2 is 11 for drawing on top and 9 otherwise. Any other stored value shows as unchecked
    // and stays until the field is really edited.
    top->SetValue(0, aTarget->Param.Value2() == 11);
    top->Release = [](TValuePool *, TCommonObj *aObj, const std::vector<TPropVariant> &v) {
      if (!v[0].IsEmpty()) aObj->Param.SetValue2(v[0].AsBool() ? 11 : 9);
    };
  }
  QString Kind() const override { return QStringLiteral("TTracksPanel"); }
};

} // namespace

// ---- TPanelSite ----

int TPanelSite::PageIndex(const QObject *aPage) const {
  // Pages are matched by address. An object that is not among them gives -1, which is no valid
  // page number.
  for (int i = 0; i < kPropPageCount; ++i)
    if (Pages[size_t(i)] == aPage) return i;
  return -1;
}

// ---- TAbPanel ----

TAbPanel::TAbPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget)
    : FSite(aSite), FPage(aPage), FTarget(aTarget) {}

TAbPanel::~TAbPanel() = default;

// A panel that sets no MyClass gets a bare TAbPanel with its site, page and target but no entries.
std::unique_ptr<TAbPanel> TAbPanel::Create() const {
  if (MyClass) return MyClass();
  return std::make_unique<TAbPanel>(FSite, FPage, FTarget);
}

void TAbPanel::GenItem(TPropRoot &aRoot) {
  for (int i = 0; i < FItemList.Count(); ++i)
    aRoot.GenItem(*FItemList.Entry(i));
}

void TAbPanel::SetupValue() {
  for (int i = 0; i < FItemList.Count(); ++i)
    FItemList.Entry(i)->SetupValue();
}

// The page is set before the list takes the entry over. The returned pointer is for filling in
// values and callbacks; the panel's list keeps the ownership.
TEntry *TAbPanel::AddEntry(std::unique_ptr<TEntry> aEntry) {
  aEntry->SetPage(FPage);
  return FItemList.Add(std::move(aEntry));
}

TEntry *TAbPanel::AddSubPanel(TSubPanelNo aNo) {
  return AddEntry(TEntrant::Entry(PropTables().Sub(aNo)));
}

TEntry *TAbPanel::AddKindLabel(const QString &aTitle) {
  return AddEntry(TEntrant::Entry(aTitle));
}

// Looks at the object's own flags, the ones SetObjAct changes. ClassHas and ClassCan look at the
// class information instead. All three answer false without a target.
bool TAbPanel::ObjCan(TActKind aKind) const {
  return FTarget && FTarget->Param.ActType.Contains(aKind);
}

bool TAbPanel::ClassHas(TObjType aType) const {
  return FTarget && FTarget->ObjInfo().FormType.Contains(aType);
}

bool TAbPanel::ClassCan(TActKind aKind) const {
  return FTarget && FTarget->ObjInfo().ActType.Contains(aKind);
}

// Changes one flag and leaves the rest alone. An empty value is no decision and returns early, so
// a mixed multiple selection is not flattened to one state.
void SetObjAct(TCommonObj *aObj, TActKind aKind, const TPropVariant &aValue) {
  if (!aObj || aValue.IsEmpty()) return;
  if (aValue.AsBool())
    aObj->Param.ActType.Include(aKind);
  else
    aObj->Param.ActType.Exclude(aKind);
}

void TellRefused(const TCommonObj &aObj, const QString &aText) {
  SayToUser(ContextOf(aObj), aText);
}

// ---- TQVActParam ----

TQVActParam::TQVActParam(TCommonObj *aObj) : fObject(dynamic_cast<TActionObj *>(aObj)) {}

// With no TActionObj behind it, the getters give an empty set, 0, an empty text or a default point
// and the setters do nothing. Panels can therefore use this wrapper on any object without a check
// of their own.
TExeType TQVActParam::ExeType() const {
  return fObject ? fObject->ActParam.ExeType : TExeType();
}

void TQVActParam::SetExeType(TExeType aValue) {
  if (fObject) fObject->ActParam.ExeType = aValue;
}

double TQVActParam::Angle() const {
  return fObject ? fObject->ActParam.Angle : 0;
}

void TQVActParam::SetAngle(double aValue) {
  if (fObject) fObject->ActParam.Angle = aValue;
}

int32_t TQVActParam::Value() const {
  return fObject ? fObject->ActParam.Value : 0;
}

void TQVActParam::SetValue(int32_t aValue) {
  if (fObject) fObject->ActParam.Value = aValue;
}

QString TQVActParam::Text() const {
  return fObject ? fObject->ActParam.Text : QString();
}

void TQVActParam::SetText(const QString &aValue) {
  if (fObject) fObject->ActParam.Text = aValue;
}

TRealPoint TQVActParam::MovePos() const {
  return fObject ? fObject->ActParam.MovePos : TRealPoint();
}

void TQVActParam::SetMovePos(TRealPoint aValue) {
  if (fObject) fObject->ActParam.MovePos = aValue;
}

double TQVActParam::Scaling() const {
  return fObject ? fObject->ActParam.Scaling : 0;
}

void TQVActParam::SetScaling(double aValue) {
  if (fObject) fObject->ActParam.Scaling = aValue;
}

// ---- own panels ----

TCustomPanel::TCustomPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget,
                           const QString &aTitle, int aHeight, const TPanelValues &aValues,
                           const TEventProc &aRelease)
    : TAbPanel(aSite, aPage, aTarget) {
  // The entry takes its field definitions from the same value set that then fills it, so the two
  // agree in number and order. The entry is the panel's first, and callers reach it as Entry(0).
  TEntry *entry = AddEntry(std::make_unique<TEntry>(aTitle, aHeight, aValues.PropDefs()));
  entry->SetValues(aValues);
  entry->Release = aRelease;
}

TCustomMultiPanel::TCustomMultiPanel(TPanelSite &aSite, QObject *aPage, TCommonObj *aTarget,
                                     const QString &aTitle, int aHeight,
                                     const TPanelValues &aValues)
    : TCustomPanel(aSite, aPage, aTarget, aTitle, aHeight, aValues, {}) {
  // Each selected object applies through its own callback.
  Entry(0)->Release = [this](TValuePool *aPool, TCommonObj *aObj,
                             const std::vector<TPropVariant> &aValues) {
    // The fields are shared but the callback is looked up by object, so an object that was not
    // registered is left unchanged. The list is read at the time of release, so registering after
    // construction is enough.
    for (const TCustomRelease &r : FReleaseList)
      if (r.Target == aObj && r.Release) r.Release(aPool, aObj, aValues);
  };
}

// Entries are appended without a search: an object registered twice has both callbacks run, in
// that order.
void TCustomMultiPanel::Register(TCommonObj *aObj, const TEventProc &aRelease) {
  FReleaseList.push_back({aObj, aRelease});
}

const std::vector<TOwnPropAdapter> &OwnPropAdapters() {
  // The sprite, the regular n-gon, the timer event, the page-clear button,
  // the copy action, the text table and the teaching tools offer their
  // pages through adapters: the block programs, the figures, the
  // presentation objects, the text objects and the teaching tools are built
  // before the property box.
  static const std::vector<TOwnPropAdapter> adapters{
      &SpritePages,     &PolygonPages,      &PageActionPages,       &CopyPages,
      &TablePages,      &ClockPages,        &DialScalePages,        &ChartScalePages,
      &BlockPages,      &SectionPaperPages, &ChartPaperPages,       &LitreBoxPages,
      &NumberLinePages, &DivisionLinePages, &ProportionalLinePages, &MoviePages,
      &AnimatorPages,   &ActPages,          &FlipBookPages};
  return adapters;
}

// The object's own interface comes before the adapters, and among these the first that makes
// something wins. In the first case the result is part of aObj and aKeep is untouched; in the
// second aKeep owns it, and the pointer lasts no longer than aKeep.
IfOwnProp *OwnPropOf(TCommonObj *aObj, std::unique_ptr<TOwnProp> &aKeep) {
  if (!aObj) return nullptr;
  if (auto *own = dynamic_cast<IfOwnProp *>(aObj)) return own;
  for (const TOwnPropAdapter &adapter : OwnPropAdapters())
    if (adapter)
      if (std::unique_ptr<TOwnProp> made = adapter(aObj)) {
        aKeep = std::move(made);
        return aKeep.get();
      }
  return nullptr;
}

TEntry *TCustomProp::AddPanel(QObject *aPage, const QString &aTitle, int aHeight,
                              const TPanelValues &aValues, const TEventProc &aRelease) {
  // The panel goes into the pool, which owns it. The entry handed back lives as long as that panel
  // does.
  TAbPanel *panel = FOwner.Add(std::make_unique<TCustomPanel>(FSite, aPage, FOwner.Target(), aTitle,
                                                              aHeight, aValues, aRelease));
  return panel->Entry(0);
}

void TCustomProp::SetPageCaption(QObject *aPage, const QString &aCaption) {
  if (FSite.SetCaption) FSite.SetCaption(aPage, aCaption);
}

// ---- TPanelPool ----

TPanelPool::TPanelPool(TPanelSite &aSite, TCommonObj *aObj) : FSite(aSite), FTarget(aObj) {}

TPanelPool::~TPanelPool() = default;

// Panels are held through pointers, so the returned address stays good while the vector grows.
TAbPanel *TPanelPool::Add(std::unique_ptr<TAbPanel> aPanel) {
  FPanels.push_back(std::move(aPanel));
  return FPanels.back().get();
}

// Keeps the order in which panels were added. Panels without entries are left out, so an empty
// copy leaves no gap on the page.
std::vector<TAbPanel *> TPanelPool::PanelsOn(int aPage) const {
  std::vector<TAbPanel *> result;
  for (const auto &panel : FPanels)
    if (panel->Count() > 0 && FSite.PageIndex(panel->Page()) == aPage)
      result.push_back(panel.get());
  return result;
}

void TPanelPool::AddNamePanels(QObject *aPage) {
  Add(std::make_unique<TNamePanels>(FSite, aPage, FTarget));
  // Position and face go to the first page whatever aPage is; the name panel alone follows the
  // argument.
  Add(std::make_unique<TTopLeftPanel>(FSite, FSite.Pages[0], FTarget));
  Add(std::make_unique<TFacePanels>(FSite, FSite.Pages[0], FTarget));
}

// The shorter set for objects that are not shown: no lock, no priority, no line or face.
void TPanelPool::AddActNamePanels(QObject *aPage) {
  Add(std::make_unique<TActNamePanels>(FSite, aPage, FTarget));
  Add(std::make_unique<TTopLeftPanel>(FSite, FSite.Pages[0], FTarget));
}

void TPanelPool::AddLink() {
  // Sound actions have no link panel, and neither has a kind that declines one. The first test
  // looks at this object's flags, the second at its kind.
  if (FTarget->Param.ActType.Contains(awSound) || !FTarget->ClassType().LinkPanel()) return;
  Add(std::make_unique<TStdLink>(FSite, FSite.Pages[1], FTarget));
}

void TPanelPool::AddOwnPanels() {
  // Pages made by an adapter are destroyed when this function returns, while the panels they added
  // live on. A callback given to such a panel must therefore not refer to the page object.
  std::unique_ptr<TOwnProp> keep;
  IfOwnProp *own = OwnPropOf(FTarget, keep);
  if (!own) return;
  TCustomProp prop(FSite, *this);
  own->AddCustomPanels(prop, FSite.Pages);
}

void TPanelPool::PropertyPages() {
  if (!FTarget) return;
  const TObjInfo &info = FTarget->ObjInfo();
  const TFormType form = info.FormType;
  const TActType classAct = info.ActType;
  // The object's own action flags, as against those of its class just above. The class decides
  // between the broad groups first; these tell apart the action objects that remain.
  const TActType own = FTarget->Param.ActType;
  const TKindPanels panels = FTarget->ClassType().Panels();
  QObject *const *pages = FSite.Pages.data();
  auto add = [this](std::unique_ptr<TAbPanel> aPanel) { Add(std::move(aPanel)); };

  // Pages are system objects as well, so this test has to come before the general one. Both system
  // branches return early and so take no own panels.
  if (form.Contains(otSystem) && form.Contains(otPage)) {
    TMetaBook *book = Book(FTarget);
    // Whether the panel is built for page 0 depends on the book's current page and not on the
    // target; without a book it counts as page 0.
    const bool later = book && book->Page() > 0;
    add(std::make_unique<TSysPagePanels>(FSite, pages[0], FTarget, !later));
    return;
  }
  if (form.Contains(otSystem)) {
    if (classAct.Contains(atShow)) {
      AddNamePanels(pages[0]);
      add(std::make_unique<TGrabsPanel>(FSite, pages[1], FTarget));
    } else {
      AddActNamePanels(pages[0]);
      AddLink();
      add(std::make_unique<TActPanels1>(FSite, pages[1], FTarget));
    }
    return;
  }
  if (form.Contains(otActBlock)) {
    if (FSite.SetWidth) FSite.SetWidth(239);
    AddNamePanels(pages[0]);
    add(std::make_unique<TStdPanels2>(FSite, pages[1], FTarget));
  } else if (classAct.Contains(awTrace)) {
    // From the block programs on, the first matching branch wins. Tracing is tested before atShow,
    // so a class with both gets the drawing choice in place of the run and grab panels.
    AddNamePanels(pages[0]);
    add(std::make_unique<TTracksPanel>(FSite, pages[1], FTarget));
  } else if (classAct.Contains(awPage) && classAct.Contains(atShow)) {
    // Must come before the plain atShow branch, which would match these classes too and give them
    // the longer run panel.
    AddNamePanels(pages[0]);
    add(std::make_unique<TActPanels2>(FSite, pages[1], FTarget));
    add(std::make_unique<TGrabsPanel>(FSite, pages[3], FTarget));
  } else if (classAct.Contains(atShow)) {
    AddNamePanels(pages[0]);
    // A shown kind limited to names still gets its position and face, which AddNamePanels adds
    // along with the name.
    if (panels != TKindPanels::NamesOnly) {
      add(std::make_unique<TStdPanels2>(FSite, pages[1], FTarget));
      add(std::make_unique<TGrabsPanel>(FSite, pages[3], FTarget));
    }
  } else if (panels == TKindPanels::Group) {
    // From here on the class is not a shown one. The kind is asked before the object's own flags,
    // so a group or filter keeps its panel whatever actions are set on it.
    AddActNamePanels(pages[0]);
    add(std::make_unique<TGroupPanels>(FSite, pages[1], FTarget));
  } else if (panels == TKindPanels::NamesOnly) {
    AddActNamePanels(pages[0]);
  } else if (panels == TKindPanels::Filter) {
    AddActNamePanels(pages[0]);
    AddLink();
    add(std::make_unique<TFilterPanels>(FSite, pages[1], FTarget));
  } else if (own.Contains(awAction)) {
    // The order ranks objects that carry several flags: one with both awAction and awPage gets the
    // action panel and no page jump.
    AddActNamePanels(pages[0]);
    AddLink();
    add(std::make_unique<TActPanels1>(FSite, pages[1], FTarget));
  } else if (own.Contains(awPage)) {
    AddActNamePanels(pages[0]);
    add(std::make_unique<TPagePanels>(FSite, pages[1], FTarget));
  } else if (own.Contains(awRandomPage)) {
    AddActNamePanels(pages[0]);
    add(std::make_unique<TPageRandomPanels>(FSite, pages[1], FTarget));
  } else if (own.Contains(awAnimate)) {
    AddActNamePanels(pages[0]);
    AddLink();
    // The key times have page 2 to themselves; the link stays on page 1. The final true asks for a
    // real panel and not an empty copy.
    add(std::make_unique<TAnimationPanels>(FSite, pages[2], FTarget, true));
  } else if (own.Contains(awTray)) {
    AddActNamePanels(pages[0]);
    AddLink();
  } else if (dynamic_cast<TMultiLinkAction *>(FTarget)) {
    // Gets no link panel, unlike the remaining objects in the last branch.
    AddActNamePanels(pages[0]);
  } else {
    AddActNamePanels(pages[0]);
    AddLink();
  }
  // Comes last, so a kind's own panels follow the standard ones on a shared page, and a page
  // caption set there replaces one set by a standard panel.
  AddOwnPanels();
}

} // namespace lumora
