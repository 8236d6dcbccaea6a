// GDI+ for a test program that paints the panel: the panel's caches are freed before it shuts down.
#pragma once
#include "Drawer/window/icon_cache.h"
#include "Drawer/window/panel_body.h"
#include "Drawer/window/text_cache.h"
#include "tests/support/gdiplus_environment.h"

inline ::testing::Environment* NewPanelGdiplusEnvironment() {
  return new testsupport::GdiplusEnvironment(nullptr, [] {
    ClearIconCache();
    ClearTextCache();
    ClearBodyShellCache();
    ClearBodyBandCache();
  });
}
