// The server's settings (sent with the static data) as one engine value, and
// a notice whenever the client applies a new settings file. The game reads
// its balance settings through it.
#pragma once

#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ISettingService.h"

// Passes the client's settings notices on to the engine's listeners.
class SettingsRelay final : public Orbwire::ISettingsListener {
public:
    void OnSettingsChanged(Orbwire::Value* settings) override;
    void Add(const Gantry::Delegate0<void>& listener) { listeners_.push_back(listener); }
    void Remove(const Gantry::Delegate0<void>& listener);

private:
    std::vector<Gantry::Delegate0<void>> listeners_;
};

class SettingService_Orbwire final : public Gantry::ISettingService {
public:
    explicit SettingService_Orbwire(Orbwire::Client* client);
    ~SettingService_Orbwire() override;

    const Gantry::AsciiString& GetProviderName() const override;
    // An empty listener is ignored; one added twice is called twice.
    void AddSettingsListener(const Gantry::Delegate0<void>& listener) override;
    void RemoveSettingsListener(const Gantry::Delegate0<void>& listener) override;
    Gantry::ValueRef GetSettings() override;

private:
    Orbwire::Client* client_;
    Orbwire::RefPtr<Orbwire::Settings> settings_;
    Orbwire::RefPtr<SettingsRelay> relay_;
};
