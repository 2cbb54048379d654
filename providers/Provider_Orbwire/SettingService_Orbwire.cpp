/*
 * Hands the client's settings to the engine as one wrapped value and passes change notices on to
 * engine listeners. The first listener added creates a relay, which stays registered with the
 * settings until the service goes. Without a client, the value is empty and listeners are stored
 * but not called.
 */
#include "providers/Provider_Orbwire/SettingService_Orbwire.h"

#include <algorithm>

#include "providers/Provider_Orbwire/Provider_Orbwire.h"
#include "providers/Provider_Orbwire/Value_Orbwire.h"

void SettingsRelay::OnSettingsChanged(Orbwire::Value*) {
    // Works on a copy, since a listener may add or remove listeners while it is called and so
    // invalidate the iterators; one removed midway is still called this round.
    const std::vector<Gantry::Delegate0<void>> listeners = listeners_;
    for (const Gantry::Delegate0<void>& listener : listeners) listener();
}

void SettingsRelay::Remove(const Gantry::Delegate0<void>& listener) {
    // Drops every equal entry, so one removal undoes a double add.
    std::erase_if(listeners_, [&](const Gantry::Delegate0<void>& l) { return l == listener; });
}

SettingService_Orbwire::SettingService_Orbwire(Orbwire::Client* client) : client_(client) {
    // GetSettings adds the reference this service keeps.
    if (client_ != nullptr) settings_ = Orbwire::RefPtr<Orbwire::Settings>::Adopt(client_->GetSettings());
}

SettingService_Orbwire::~SettingService_Orbwire() {
    if (relay_ && settings_) settings_->RemoveListener(relay_.Get());
}

const Gantry::AsciiString& SettingService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

void SettingService_Orbwire::AddSettingsListener(const Gantry::Delegate0<void>& listener) {
    if (!listener) return;
    if (!relay_) {
        relay_ = new SettingsRelay;
        if (settings_) settings_->AddListener(relay_.Get());
    }
    relay_->Add(listener);
}

void SettingService_Orbwire::RemoveSettingsListener(const Gantry::Delegate0<void>& listener) {
    if (!listener || !relay_) return;
    relay_->Remove(listener);
}

Gantry::ValueRef SettingService_Orbwire::GetSettings() {
    if (!settings_) return Gantry::ValueRef();
    return Gantry::ValueRef(Value_Orbwire::Wrap(settings_->GetValues(), Value_Orbwire::Hold::kAdopt));
}
