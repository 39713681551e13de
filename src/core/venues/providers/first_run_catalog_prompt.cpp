/*
 * Keeps one flag in the preference store; a missing value reads as not shown, so the prompt stays
 * due.
 */
#include "venues/providers/first_run_catalog_prompt.h"

#include "services/preference_store.h"

#include <QString>

bool shouldShowFirstRunCatalogPrompt(const PreferenceStore &store)
{
    return !store.getBool(QString::fromLatin1(kFirstRunPromptKey)).value_or(false);
}

void markFirstRunCatalogPromptShown(PreferenceStore &store)
{
    store.setBool(QString::fromLatin1(kFirstRunPromptKey), true);
}
