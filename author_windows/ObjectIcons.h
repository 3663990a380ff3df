#pragma once
// The icons of the object classes in the palette's lists. Every class the
// palette lists gets a picture the program draws itself, never an empty
// cell:
//   1. the picture its catalogue record names (FilePath) when that is among
//      the program's pictures (":/pictures/");
//   2. else the drawing of its kind among the program's icons (":/icons/",
//      our own SVG files: ruler, protractor, text box, memo, ...);
//   3. else its default object, drawn small (DrawnKindIcon);
//   4. else a rounded tile with the class's caption (its kind name when the
//      caption is empty).
// Steps 2 to 4 run once a run for a kind; the program's context keeps what
// they gave.
#include <QImage>
#include <QString>

namespace lumora {

class TCoreContext;
class TPicture;

// The side of an icon: the picture area of a small thumbnail.
inline constexpr int kObjectIconSize = 41;

// The SVG file among ":/icons/" that the author class of kind aKind in
// aContext's registry names (TObjClass::IconSvg); empty when it names none.
QString ObjectIconFile(TCoreContext &aContext, const QString &aKind);
// The default object of kind aKind, made by its author class as a click
// with the palette's choice makes it, drawn by its own drawing code on
// white, fitted into aSize x aSize pixels with a margin and centred. Null
// when the class draws none for the palette (DrawnInPalette, or its record
// asks for a file) or the object does not show or draws nothing. The class
// is aContext's and the object is made in it, then freed: no book, page,
// undo or selection learns of it.
QImage DrawnKindIcon(TCoreContext &aContext, const QString &aKind, int aSize = kObjectIconSize);
// A tile of aSize x aSize pixels with aCaption written on it (in up to two
// lines, as large as fits); its colour follows the caption.
QImage CaptionTile(const QString &aCaption, int aSize = kObjectIconSize);
// The icon of kind aKind (record file aFile, caption aCaption) into
// aPicture, by the four steps above. aPicture always holds a non-empty
// graphic afterwards. aContext keeps the icons made.
void LoadObjectIcon(TCoreContext &aContext, TPicture &aPicture, const QString &aKind,
                    const QString &aFile, const QString &aCaption);

} // namespace lumora
