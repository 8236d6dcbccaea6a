// The document preview chain (kind 5) run by a preview worker: PDF page, drawings, Office sketches,
// tables, shell thumbnails, then text. It sets image, size, visual, trim, caption, text and hits;
// kind, size, last-write time and box are already copied into the result.
#pragma once
#include "Drawer/preview/preview_records.h"

void BuildDocumentPreview(const PreviewRequest& request, PreviewResult& result);
