#pragma once
// The one registration of every page-object class of the program, in its
// fixed order. The program, the tests, the benchmarks and the fuzz targets
// all register through it; each subsystem keeps its own register function,
// which this one calls.

namespace lumora {

class TObjClassList;

// The core's and the book's classes, the author book's, presentation's,
// the text objects, the teaching tools, the block programs, the user parts
// and the stamps.
void RegisterProgramClasses(TObjClassList &aList);

} // namespace lumora
