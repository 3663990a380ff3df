#pragma once
// The teaching tools' page-object classes ("教具": rulers, protractors and
// the like), registered by start-up after the shell's own.
namespace lumora {

class TObjClassList;

// Registers every teaching-tool class, one class for both modes each.
void RegisterTeachingTools(TObjClassList &aList);

} // namespace lumora
