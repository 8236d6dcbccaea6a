// The hub window: Lumvex's Settings page and the About page of either tool.
#pragma once
#include <windows.h>

enum HubPage { HubPageSettings = 0, HubPageAbout = 1 };

// Opens the hub on a page, or brings the existing hub to that page.
void ShowHub(HubPage page);
// The hub window, null while none exists.
HWND HubWindow();
