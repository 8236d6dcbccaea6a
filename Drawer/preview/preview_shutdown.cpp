#include "Drawer/preview/preview_shutdown.h"

#include "Drawer/core/drawer_log.h"
#include "Drawer/preview/decode_client.h"
#include "Drawer/preview/peek_paint_parts.h"
#include "Drawer/preview/peek_popup.h"
#include "Drawer/preview/preview_cache.h"
#include "Drawer/preview/preview_worker.h"

void ShutDownPreviews() {
  // Every wait on the helper gives up at once, so the workers end.
  EndDecodeHelper();
  // A worker still inside GDI+ when it shuts down would crash the process.
  if (!WaitForPreviewWorkers(3000)) AppendLogLine(L"preview workers still running at exit");
  ResetPeek();
  ClearPreviewCache();
  ClearFileTypeIcons();
}
