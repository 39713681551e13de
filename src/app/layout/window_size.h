#pragma once
// Window width classes and the column helper built on them: pure functions of the window's
// logical width, shared by C++ and (through `Responsive`) QML.

#include <QString>

// The width class of a window, in growing order.
enum class WindowSize { compact, medium, expanded };

namespace windowsize {
inline constexpr double kMediumMinWidth = 600; // below this: compact
inline constexpr double kMediumMaxWidth = 840; // up to and including this: medium
} // namespace windowsize

// Below 600 logical pixels: compact; 600 up to and including 840: medium; above 840: expanded.
inline WindowSize windowSizeOf(double logicalWidth)
{
    if (logicalWidth < windowsize::kMediumMinWidth)
        return WindowSize::compact;
    if (logicalWidth <= windowsize::kMediumMaxWidth)
        return WindowSize::medium;
    return WindowSize::expanded;
}

// The short name used in QML: "compact", "medium", "expanded".
inline QString windowSizeName(WindowSize size)
{
    switch (size) {
    case WindowSize::compact:
        return QStringLiteral("compact");
    case WindowSize::medium:
        return QStringLiteral("medium");
    case WindowSize::expanded:
        return QStringLiteral("expanded");
    }
    return QStringLiteral("compact");
}

// "WindowSize.compact", "WindowSize.medium", "WindowSize.expanded".
inline QString windowSizeText(WindowSize size)
{
    return QStringLiteral("WindowSize.") + windowSizeName(size);
}

// The count given for the width class.
inline int responsiveColumns(WindowSize size, int compact, int medium, int expanded)
{
    switch (size) {
    case WindowSize::compact:
        return compact;
    case WindowSize::medium:
        return medium;
    case WindowSize::expanded:
        return expanded;
    }
    return compact;
}

inline int responsiveColumns(double logicalWidth, int compact, int medium, int expanded)
{
    return responsiveColumns(windowSizeOf(logicalWidth), compact, medium, expanded);
}
