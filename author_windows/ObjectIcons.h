#pragma once
// The icons of the object classes in the palette's lists. Every class the
// palette lists gets a picture the program draws itself, never an empty
// cell:
//   1. the picture its catalogue record names (FilePath) when that is among
//      the program's pictures (":/pictures/");
//   2. else the drawing of its kind among the program's icons (":/icons/",
//      our own SVG files: ruler, protractor, text box, memo, ...);
//   3. else a rounded tile with the class's caption (its kind name when the
//      caption is empty).
#include <QImage>
#include <QString>

namespace lumora {

class TPicture;

// The side of an icon: the picture area of a small thumbnail.
inline constexpr int kObjectIconSize = 41;

// The SVG file among ":/icons/" drawn for kind aKind; empty when the kind
// has none.
QString ObjectIconFile(const QString &aKind);
// A tile of aSize x aSize pixels with aCaption written on it (in up to two
// lines, as large as fits); its colour follows the caption.
QImage CaptionTile(const QString &aCaption, int aSize = kObjectIconSize);
// The icon of kind aKind (record file aFile, caption aCaption) into
// aPicture, by the three steps above. aPicture always holds a non-empty
// graphic afterwards.
void LoadObjectIcon(TPicture &aPicture, const QString &aKind, const QString &aFile,
                    const QString &aCaption);

} // namespace lumora
