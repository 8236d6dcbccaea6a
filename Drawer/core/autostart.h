// The drawer's own start-up entry under the user's Run key.
#pragma once

bool IsAutostartEnabled();
long SetAutostart(bool enable);  // the registry result
