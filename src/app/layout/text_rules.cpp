/*
 * Maps the QML mode name to a capitalisation value and lets typedCapitalIndex decide.
 */
#include "text_rules.h"

#include "domain/catch_form.h"

int TextRules::capitalIndex(const QString &mode, const QString &text, int previousLength, int cursor) const
{
    return typedCapitalIndex(textCapitalizationFrom(mode), text, previousLength, cursor);
}
