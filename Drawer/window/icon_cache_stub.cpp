#include "Drawer/window/icon_cache.h"

// Stand-in until the icon cache lands.
Gdiplus::Image* GetFileIconImage(const std::wstring&) { return nullptr; }
