#pragma once
// The registration of the teaching tools built on the text objects (the
// place-value tables) and on presentation (the push pin). Kept apart from
// their class headers: those bring the text layer's names, which the drawn
// measuring tools also define.
namespace lumora {

class TObjClassList;

// Registers the place-value cell class.
void RegisterBigNumCell(TObjClassList &aList);
// Registers the four place-value tables, in order.
void RegisterBigNumbers(TObjClassList &aList);
// Registers the author and the presentation push pin, in this order.
void RegisterPinObj(TObjClassList &aList);
// Registers the sticky note.
void RegisterTagSheet(TObjClassList &aList);

} // namespace lumora
