/*
 * Answers from public fields, so a test's change shows at the next call.
 */
#include "tests/support/GraphicPanels.h"

namespace lumora::test {

TFakePanel::TFakePanel(TRect aClient) : client(aClient) {}

TRect TFakePanel::ClientRect() const {
  return client;
}

bool TFakePanel::Showing() const {
  return showing;
}

} // namespace lumora::test
