// Before GDI+ shuts down: waits a bounded time for the preview workers and frees every picture.
#pragma once

void ShutDownPreviews();
