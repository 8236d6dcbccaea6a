// The hint the search header shows in a tooltip (index and content progress); empty when none.
#pragma once
#include <string>

std::wstring SearchHintText();
