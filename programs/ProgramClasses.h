#pragma once
// Registers the page-object classes of the block programs: the sprite
// "スプライト", the blocks ("ACTブロック", the launchers, the motion, setup
// and end blocks), their works and the block factory "Blockファクトリ".
namespace lumora {

class TCoreContext;
class TObjClassList;

void RegisterProgramObjClasses(TObjClassList &aList);

// Installs in aContext what block programs give the presentation window
// (its snapper).
void InstallBlockPrograms(TCoreContext &aContext);

} // namespace lumora
