// The content-extraction job of the content search.
#pragma once

void CancelContentSearch();
