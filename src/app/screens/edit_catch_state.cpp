/*
 * Supplies a catch edit sheet with its first texts and stores what was typed. A changed input runs
 * load(), which looks the catch up by id, formats it in the unit system read at that moment and
 * emits loaded(). save() turns the texts back into a catch using the same m_units. The update then
 * runs as a detached coroutine that reports through saved() or failed(), and m_saving turns away a
 * second save meanwhile.
 */
#include "screens/edit_catch_state.h"

#include "domain/catch_form.h"
#include "exceptions/validation_exception.h"
#include "utils/coro.h"
#include "utils/log.h"

EditCatchState::EditCatchState(QObject *parent) : QObject(parent) {}

void EditCatchState::setCatches(CatchNotifier *value)
{
    if (m_catches == value)
        return;
    m_catches = value;
    Q_EMIT inputsChanged();
    load();
}

void EditCatchState::setCatchId(const QString &value)
{
    if (m_catchId == value)
        return;
    m_catchId = value;
    Q_EMIT inputsChanged();
    load();
}

void EditCatchState::setSettings(SettingsNotifier *value)
{
    if (m_settings == value)
        return;
    m_settings = value;
    Q_EMIT inputsChanged();
    load();
}

UnitSystem EditCatchState::units() const
{
    return m_settings ? m_settings->state().unitSystem : UnitSystem::metric;
}

QString EditCatchState::weightSuffixText() const
{
    return weightSuffix(m_units);
}

QString EditCatchState::lengthSuffixText() const
{
    return lengthSuffix(m_units);
}

QString EditCatchState::weightError(const QString &text) const
{
    return formWeightLimitText(text, m_units);
}

QString EditCatchState::lengthError(const QString &text) const
{
    return formLengthLimitText(text, m_units);
}

void EditCatchState::load()
{
    // Kept for the suffixes, the limit checks and save(). If the settings were read again there, a
    // weight typed as 2 kg could be stored as 2 lb after a change of units.
    m_units = units();
    m_found = false;
    m_fields = {};
    if (m_catches) {
        for (const Catch &c : m_catches->catches()) {
            if (c.id != m_catchId)
                continue;
            const CatchEditFields f = editFieldsOf(c, m_units);
            m_fields = {f.species, f.weight, f.length, f.method, f.bait, f.rig, f.notes};
            m_found = true;
            break;
        }
    }
    // Emitted for a missing catch too, so that the cleared fields and the false m_found reach the
    // sheet.
    Q_EMIT loaded();
}

void EditCatchState::setSaving(bool value)
{
    if (m_saving == value)
        return;
    m_saving = value;
    Q_EMIT savingChanged();
}

void EditCatchState::save(const QString &species, const QString &weight, const QString &length, const QString &method,
                          const QString &bait, const QString &rig, const QString &notes)
{
    if (!m_catches || m_saving)
        return;
    // The catch as stored now, so edits made elsewhere since the sheet opened are not undone.
    std::optional<Catch> old;
    for (const Catch &c : m_catches->catches())
        if (c.id == m_catchId)
            old = c;
    if (!old) {
        Q_EMIT failed(QStringLiteral("This catch no longer exists"));
        return;
    }
    const Catch edited = editedCatch(*old, CatchEditFields{species, weight, length, method, bait, rig, notes}, m_units);
    setSaving(true);
    // The lambda captures nothing because it is gone once save() returns, while its parameters are
    // copied into the coroutine frame. The QPointers become null if either object is destroyed
    // during the wait.
    auto run = [](QPointer<EditCatchState> self, QPointer<CatchNotifier> catches, Catch c) -> QCoro::Task<void> {
        QString failure;
        try {
            if (!catches)
                co_return;
            QCoro::Task<void> updating = catches->updateCatch(c);
            co_await updating;
            Log::info(kTag, QStringLiteral("Saved edits for catch ") + c.id);
        } catch (const ValidationException &e) {
            Log::warn(kTag, QStringLiteral("Edits for catch ") + c.id + QStringLiteral(" not valid"), e);
            // The validation message is shown as it stands; other exceptions give a general text
            // and leave their detail to the log.
            failure = e.message();
        } catch (const std::exception &e) {
            Log::error(kTag, QStringLiteral("Could not save edits for catch ") + c.id, e);
            failure = QStringLiteral("Could not save the catch");
        }
        if (!self)
            co_return;
        // Cleared before the result signals, so a slot that calls save() again from failed() is
        // not turned away.
        self->setSaving(false);
        if (failure.isEmpty())
            Q_EMIT self->saved();
        else
            Q_EMIT self->failed(failure);
    };
    QCoro::Task<void> running = run(QPointer<EditCatchState>(this), m_catches, edited);
    startDetached(this, std::move(running));
}
