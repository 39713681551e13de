#pragma once
// The first-run catalogue prompt, remembered under "venue_first_run_prompt_shown".

class PreferenceStore;

inline constexpr const char *kFirstRunPromptKey = "venue_first_run_prompt_shown";
bool shouldShowFirstRunCatalogPrompt(const PreferenceStore &store);
void markFirstRunCatalogPromptShown(PreferenceStore &store);
