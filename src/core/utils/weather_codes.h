#pragma once
// WMO weather interpretation codes: the condition text stored in a trip and the emoji icon shown
// beside it. Both tables hold the same 28 codes; any other code gives nothing.

#include <QString>

#include <optional>

std::optional<QString> wmoCodeToCondition(std::optional<int> code);
std::optional<QString> wmoCodeToIcon(std::optional<int> code);
