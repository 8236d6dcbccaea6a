// Lumvex's single instance by replacement.
#pragma once

#include "common/single_instance.h"

// `run` false when this start gives up: a running bar neither closed nor could be ended, or another start won.
SingleInstanceResult ReplaceRunningBar();
