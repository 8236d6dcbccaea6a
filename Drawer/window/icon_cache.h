// File icons as GDI+ images, cached by path.
#pragma once
#include <string>

#include "common/gdiplus_include.h"

Gdiplus::Image* GetFileIconImage(const std::wstring& path);
