#include "figures/DimensionLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "core/book/MetaBook.h"
#include "core/model/ClassRegistry.h"
#include "core/model/CoreContext.h"
#include "core/model/MakeInfo.h"
#include "core/stream/MetaStream.h"
#include "core/system/ObjectContext.h"
#include "core/system/SysContext.h"
#include "core/system/SysInfo.h"
#include "core/system/Utilities.h"
#include "figures/DimensionInput.h"
#include "figures/FigureClasses.h"
#include "platform/graphics/Font.h"
#include "platform/system/Exception.h"
#include "platform/text/CodePage932.h"
#include "shell/controls/ShellContext.h"
#include "shell/input/PageSurface.h"

namespace lumora {

namespace {

constexpr std::array<TRealPoint, TCustomEllipArc::kPoints> kDimensionShape{
    {{-60, 0}, {0, -48}, {60, 0}, {-58, -10}, {58, -10}}};

// Qt's widest widget.
constexpr int64_t kMaxLabelWidth = 16777215;

QFont LabelFont() {
  TFont font;
  font.SetSize(TDimensionLine::kLabelFontSize);
  QFont qfont(FontFamilyFor(QString::fromUtf16(TDimensionLine::kLabelFont)));
  qfont.setPixelSize(std::abs(font.Height()));
  return qfont;
}

// The author's label of aLine: a double-click opens the palette that types
// into it, the start-up's of the context the line was made in when there is
// one.
class TDimensionEdit : public QLineEdit {
public:
  TDimensionEdit(const TCommonObj &aLine, QWidget *aParent) : QLineEdit(aParent), FLine(aLine) {}

protected:
  void mouseDoubleClickEvent(QMouseEvent *aEvent) override {
    aEvent->accept();
    OpenDimensionInput(FLine.Context(), this);
  }

private:
  // The line frees its label first.
  const TCommonObj &FLine;
};

QString FromUtf16Bytes(const QByteArray &aBytes, bool aBigEndian) {
  QString s;
  s.reserve(aBytes.size() / 2);
  for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2) {
    const auto a = uint8_t(aBytes[i]), b = uint8_t(aBytes[i + 1]);
    s.append(QChar(char16_t(aBigEndian ? (a << 8 | b) : (b << 8 | a))));
  }
  return s;
}

} // namespace

QString DimensionLabelFromBytes(const QByteArray &aBytes) {
  QString text;
  if (aBytes.startsWith("\xEF\xBB\xBF")) {
    text = QString::fromUtf8(aBytes.mid(3));
  } else if (aBytes.startsWith("\xFF\xFE")) {
    text = FromUtf16Bytes(aBytes.mid(2), false);
  } else if (aBytes.startsWith("\xFE\xFF")) {
    text = FromUtf16Bytes(aBytes.mid(2), true);
  } else {
    try {
      text = FromCp932(aBytes);
    } catch (const Exception &) {
      // No converter: the label stays empty rather than the page failing.
      return QString();
    }
  }
  // The first line: up to a CR, an LF or a NUL.
  const qsizetype end =
      std::find_if(text.cbegin(), text.cend(),
                   [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; }) -
      text.cbegin();
  text.truncate(end);
  return text;
}

// ---- TDimensionLine ----

std::span<const TRealPoint> TDimensionLine::DefaultShape() {
  return kDimensionShape;
}

TObjInfo TDimensionLine::GetObjInfo() {
  const QString kind = QString::fromUtf16(kKindName);
  TObjInfo info =
      FigureInfo(513, kind, kind, QStringLiteral("寸法線をかく"), QStringLiteral("EllArc.EMF"), 0);
  info.FormType = {otAtLine};
  return info;
}

TObjParam TDimensionLine::DefaultParam() {
  TObjParam param = FigureParam(QString::fromUtf16(kKindName), TCustomEllipArc::kPoints);
  param.Coating = false;
  return param;
}

TDimensionLine::TDimensionLine(const TObjParam &pParam)
    : TCustomEllipArc(pParam, QString::fromUtf16(kKindName), kDimensionShape) {
  FAuthorLabel = FigureSysMode(*this) == smAuthor;
  FLabelRect = LabelRect(FPolygon);
  MakeLabelControl();
}

TDimensionLine::~TDimensionLine() {
  // The controls belong to the surface as children; a surface gone first
  // has taken them with it.
  delete FEdit.data();
  delete FPanel.data();
}

QLineEdit *TDimensionLine::CenterLabel() const {
  return FEdit.data();
}

QLabel *TDimensionLine::CenterLabelExec() const {
  return FPanel.data();
}

void TDimensionLine::MakeLabelControl() {
  if (FEdit || FPanel) return;
  // The label goes on the surface of the context the line is made in.
  const TCoreContext *context = MakingContextOf(*this);
  QWidget *surface = context ? PageSurfaceOf(*context) : nullptr;
  if (!surface) return;
  QWidget *control = nullptr;
  if (FAuthorLabel) {
    auto *edit = new TDimensionEdit(*this, surface);
    edit->setAlignment(Qt::AlignCenter);
    edit->setText(FLabel);
    // What the teacher types (or the palette adds) is the label, and a
    // changed label is a changed book: closing it asks to save first.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString &aText) {
      if (aText == FLabel) return;
      FLabel = aText;
      if (TCoreContext *context = Context()) ShellContextOf(*context).CloseDlgRequest = true;
      PlaceLabel(FPolygon);
    });
    FEdit = edit;
    control = edit;
  } else {
    auto *panel = new QLabel(FLabel, surface);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(colours);
    FPanel = panel;
    control = panel;
  }
  control->setObjectName(QStringLiteral("CenterLabel"));
  control->setFont(LabelFont());
  control->setGeometry(FLabelRect.Left, FLabelRect.Top, FLabelRect.Width(), FLabelRect.Height());
  control->setEnabled(FLabelEnabled);
  control->hide();
}

void TDimensionLine::CreateMode(TSysMode aMode) {
  TCustomEllipArc::CreateMode(aMode);
  FMaker = std::make_unique<TDimensionMake>(this);
}

TRect TDimensionMake::PaintArea() const {
  const auto *line = dynamic_cast<const TDimensionLine *>(FSelf);
  const TRect arc = TEllipticMake::PaintArea();
  return line ? UnionRect(arc, line->LabelRect(line->Polygon())) : arc;
}

TRect TDimensionLine::LabelRect(std::span<const TRealPoint> aPolygon) const {
  if (aPolygon.size() < 3) return FLabelRect;
  const int64_t size = std::abs(kLabelFontSize);
  const int64_t axis = std::abs(int64_t(Round((aPolygon[2].rx - aPolygon[0].rx) / 2)));
  // A box no wider than a control can be, however far the points lie.
  const int64_t width = std::min<int64_t>(
      std::max({int64_t(FLabel.size()) * size, int64_t(kLabelMinWidth), axis}), kMaxLabelWidth);
  const int64_t height = 2 * size;
  const int64_t left =
      std::clamp<int64_t>(Round(aPolygon[1].rx - width / 2.0), -kMaxLabelWidth, kMaxLabelWidth);
  const int64_t top =
      std::clamp<int64_t>(Round(aPolygon[1].ry - height / 2.0), -kMaxLabelWidth, kMaxLabelWidth);
  return TRect{int(left), int(top), int(left + width), int(top + height)};
}

void TDimensionLine::PlaceLabel(std::span<const TRealPoint> aPolygon) {
  FLabelRect = LabelRect(aPolygon);
  QWidget *control = FEdit ? static_cast<QWidget *>(FEdit.data()) : FPanel.data();
  if (control)
    control->setGeometry(FLabelRect.Left, FLabelRect.Top, FLabelRect.Width(), FLabelRect.Height());
}

void TDimensionLine::ShowLabel(bool aShown) {
  FLabelShown = aShown;
  QWidget *control = FEdit ? static_cast<QWidget *>(FEdit.data()) : FPanel.data();
  if (!control || control->isVisibleTo(control->parentWidget()) == aShown) return;
  control->setVisible(aShown);
  // Over the page's mouse handler, so that the label takes the clicks.
  if (aShown) control->raise();
}

void TDimensionLine::EnableLabel(bool aEnabled) {
  FLabelEnabled = aEnabled;
  if (FEdit) FEdit->setEnabled(aEnabled);
}

void TDimensionLine::SetLabelText(const QString &aText) {
  FLabel = aText;
  if (FEdit && FEdit->text() != aText) FEdit->setText(aText);
  if (FPanel) FPanel->setText(aText);
  PlaceLabel(FPolygon);
}

bool TDimensionLine::OnShownPage() {
  if (FOpened) return true;
  TMetaBook *book = CurrentBook(ContextOf(*this));
  if (!book) return false;
  std::unordered_set<const TMetaPage *> seen;
  for (TMetaPage *page = book->WorkPage; page && seen.insert(page).second; page = page->Page0())
    if (page->IndexOf(this) >= 0) return true;
  return false;
}

void TDimensionLine::LabelTimerTick() {
  EnableLabel(true);
  // Freed once its signal is done with.
  if (QTimer *timer = FTimer.release()) {
    timer->stop();
    timer->deleteLater();
  }
}

void TDimensionLine::Open(int aPNo) {
  TCustomEllipArc::Open(aPNo);
  MakeLabelControl();
  FOpened = true;
  if (!FAuthorLabel) {
    ShowLabel(Visible());
    return;
  }
  // A hidden figure's label stays hidden: a page made before needs no
  // drawing to open, so none would hide it again.
  ShowLabel(Param.ActType.Contains(atShow));
  if (FEdit) FEdit->setCursorPosition(int(FEdit->text().size()));
  EnableLabel(false);
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setSingleShot(true);
    FTimer->setInterval(kLabelDelay);
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(), [this] { LabelTimerTick(); });
  }
  FTimer->start();
}

void TDimensionLine::Close() {
  FOpened = false;
  ShowLabel(false);
  TCustomEllipArc::Close();
}

void TDimensionLine::SetVisible(bool aVisible) {
  TCustomEllipArc::SetVisible(aVisible);
  if (!FAuthorLabel) ShowLabel(aVisible && OnShownPage());
}

void TDimensionLine::DrawObj(TCanvas &pCanvas, std::span<const TRealPoint> pPolygon) {
  TCustomEllipArc::DrawObj(pCanvas, pPolygon);
  // Another polygon (a rubber band, a zoomed copy) moves no label.
  if (!std::equal(pPolygon.begin(), pPolygon.end(), FPolygon.begin(), FPolygon.end())) return;
  PlaceLabel(pPolygon);
  // A page drawn while another is shown (its thumbnail made) shows no
  // label over the page shown. A figure made on the page shown (drawn
  // out, pasted, brought back by undo) shows its label without its page
  // opening again.
  const TSysMode mode = FigureSysMode(*this);
  const bool shown = FAuthorLabel ? Param.ActType.Contains(atShow) && mode == smAuthor
                                  : Visible() && mode != smAuthor;
  ShowLabel(shown && OnShownPage());
  if (FEdit) FEdit->deselect();
}

void TDimensionLine::LoadFromMStream(TMetaStream &aStream) {
  const int64_t start = aStream.Position();
  FRecordEnd = -1;
  if (aStream.Size() - start >= 4) {
    int32_t size = 0;
    aStream.ReadBuffer(size);
    aStream.SetPosition(start);
    if (size >= 0 && int64_t(size) <= aStream.Size() - start - 4) FRecordEnd = start + 4 + size;
  }
  TCustomEllipArc::LoadFromMStream(aStream);
}

void TDimensionLine::LoadOption(TMetaStream &aStream) {
  TCustomEllipArc::LoadOption(aStream);
  const int64_t end = FRecordEnd >= aStream.Position() ? FRecordEnd : aStream.Size();
  const int64_t at = aStream.Position();
  QByteArray rest;
  if (end > at) {
    rest = QByteArray(std::as_const(aStream).Memory() + at, qsizetype(end - at));
    aStream.SetPosition(end);
  }
  SetLabelText(DimensionLabelFromBytes(rest));
}

void TDimensionLine::SaveOption(TMetaStream &aStream) {
  TCustomEllipArc::SaveOption(aStream);
  const QByteArray line = ToCp932(FLabel) + "\r\n";
  aStream.WriteBuffer(line.constData(), line.size());
}

void RegisterDimensionLineFamily(TObjClassList &aList) {
  aList.Add<TDimensionLine>();
}

} // namespace lumora
