#pragma once
// A page panel of a given size, in place of a mode window's page area.
#include "core/book/MetaBook.h"

namespace lumora::test {

// Answers the client rectangle and the showing state it holds.
class TFakePanel : public IGraphicPanel {
public:
  explicit TFakePanel(TRect aClient = {0, 0, 800, 600});
  TRect ClientRect() const override;
  bool Showing() const override;

  TRect client;
  bool showing = true;
};

} // namespace lumora::test
