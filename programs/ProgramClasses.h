#pragma once
// Registers the page-object classes of the block programs: the sprite
// "スプライト", the block "ACTブロック", its work "ACTワーク" and the block
// factory "Blockファクトリ".
namespace lumora {

class TObjClassList;

void RegisterProgramObjClasses(TObjClassList &aList);

} // namespace lumora
