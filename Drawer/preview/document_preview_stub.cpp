#include "Drawer/preview/document_preview.h"

// Stand-in until the document previews land: no picture and no text.
void BuildDocumentPreview(const PreviewRequest&, PreviewResult& result) {
  result.visual = false;
  result.trim = false;
}
