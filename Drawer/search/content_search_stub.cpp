#include "Drawer/search/content_search.h"

// Stand-in until content search lands: no job can be running.
void CancelContentSearch() {}
