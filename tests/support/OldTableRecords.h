#pragma once
// The option block of a table stored in the oldest book form, as the text
// table and the place-value tables read it: the table's own settings, the
// column and row counts, then each cell's record.
#include <QByteArray>
#include <initializer_list>

namespace lumora::test {

// The font record every old table and cell here stores: "ＭＳ ゴシック" 12,
// as hex.
inline const QByteArray kOldTableFontHex = "05000000466f6e7400"                   // "Font"
                                           "0e000000826c827220835383568362834e00" // ＭＳ ゴシック
                                           "0c000000"                             // size 12
                                           "00000000"                             // colour
                                           "00";                                  // style

// The block of aCols x aRows cells: click target 0, snap radius 23.0, the
// table's font and settings, four line types, the counts, then aCells, each
// a cell's alignment, layout, face colour, word wrap and text (hex) after
// the font.
inline QByteArray OldTableBlock(int aCols, int aRows, std::initializer_list<const char *> aCells) {
  const auto int32 = [](int v) {
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char((v >> 24) & 0xFF)};
    return QByteArray(bytes, 4).toHex();
  };
  QByteArray hex = QByteArray("0000000000000000") // click target 0
                   + "0000000000003740"           // snap radius 23.0
                   + kOldTableFontHex +           //
                   "00"                           // alignment
                   "02"                           // layout
                   "00000000"                     // colour
                   "01"                           // word wrap
                   "00000000"                     // a string not used
                   "01000000"                     // line types follow
                   "010000000000000000000000"     // frame
                   "010000000000000000000000"     // rule lines
                   "010000000000000000000000"     // title line across
                   "010000000000000000000000"     // title line down
                   + int32(aCols) + int32(aRows);
  for (const char *cell : aCells)
    hex += kOldTableFontHex + cell;
  return QByteArray::fromHex(hex);
}

} // namespace lumora::test
