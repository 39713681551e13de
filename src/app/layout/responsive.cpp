/*
 * Maps a width to its class on every call and keeps no state.
 */
#include "responsive.h"

QString Responsive::windowSize(double logicalWidth) const
{
    return windowSizeName(windowSizeOf(logicalWidth));
}

QString Responsive::windowSizeText(double logicalWidth) const
{
    // The leading :: is needed because this method's own name hides the free function.
    return ::windowSizeText(windowSizeOf(logicalWidth));
}

bool Responsive::isCompact(double logicalWidth) const
{
    return windowSizeOf(logicalWidth) == WindowSize::compact;
}

bool Responsive::isExpanded(double logicalWidth) const
{
    return windowSizeOf(logicalWidth) == WindowSize::expanded;
}

int Responsive::columns(double logicalWidth, int compact, int medium, int expanded) const
{
    return responsiveColumns(logicalWidth, compact, medium, expanded);
}
