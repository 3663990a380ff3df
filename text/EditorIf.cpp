/*
 * Defines the destructor where the store's type is complete, and drops the setup's painter
 * reference.
 */
#include "text/EditorIf.h"

#include "platform/graphics/Font.h"
#include "text/TextStore.h"

namespace lumora {

TEditorIf::TEditorIf() = default;
TEditorIf::~TEditorIf() = default;

void TEditorIf::FreeDrawer() {
  FDrawer.reset();
}

} // namespace lumora
