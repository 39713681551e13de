#include "screens/searchable_dropdown_state.h"

#include "domain/catch_form.h"

// Merges the three sources first, then filters by the typed text.
QStringList SearchableDropdownState::offered() const
{
    return matchingOptions(dropdownOptions(m_options, m_extras, m_current), m_text);
}
