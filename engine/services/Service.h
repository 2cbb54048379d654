// The bases of the service layer: command targets, providers (one per outside
// service), their factories, and services (one per interface a provider
// implements). Providers and services start disabled and available.
#pragma once

#include <map>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/core/text/AsciiString.h"

namespace Gantry {

class ServiceManager;
class User;

class CommandTarget {
public:
    CommandTarget() = default;
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    // Replaces a command of the same name.
    void AddCommand(const AsciiString& name, const Delegate0<void>& command) { m_commands[name] = command; }
    const std::map<AsciiString, Delegate0<void>, AsciiStringLess>& GetCommands() const { return m_commands; }

private:
    std::map<AsciiString, Delegate0<void>, AsciiStringLess> m_commands;
};

class Provider : public CommandTarget {
public:
    // Creates, configures and registers the provider's services.
    virtual bool Init() = 0;
    // The registration name, "Provider_" and the provider's name.
    virtual const char* GetName() const = 0;
    virtual void CreateUserComponent(User* /*user*/) {}
    virtual void ReleaseUserComponent(User* /*user*/) {}
    // Called each frame while the provider is enabled.
    virtual void Update() {}
    virtual void Reserved1() {}
    virtual bool Reserved2() { return false; }
    virtual bool Reserved3() { return false; }
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    // Calls OnEnabled or OnDisabled only on a change.
    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void SetAvailable(bool available) { m_available = available; }
    virtual bool IsAvailable() const { return m_available; }
    virtual bool IsActive() const { return m_enabled && m_available; }

private:
    bool m_enabled = false;
    bool m_available = true;
};

class ProviderFactory {
public:
    virtual ~ProviderFactory() = default;
    // A new provider built for the manager; the manager owns it.
    virtual Provider* Create(ServiceManager& manager) = 0;
    virtual const char* GetName() const = 0;
};

// The usual factory: P is built from the manager and named by P::kName.
template <typename P>
class ProviderFactoryOf final : public ProviderFactory {
public:
    Provider* Create(ServiceManager& manager) override { return new P(manager); }
    const char* GetName() const override { return P::kName; }
};

class Service : public CommandTarget {
public:
    // Reads the service's settings; false keeps the provider from registering anything.
    virtual bool Configure() { return true; }
    virtual void Update() {}
    virtual const AsciiString& GetServiceName() const { return AsciiString::EmptyString; }
    virtual const AsciiString& GetProviderName() const { return AsciiString::EmptyString; }
    // Appended to the registration key when not empty.
    virtual const AsciiString& GetInstanceName() const { return AsciiString::EmptyString; }
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    // Calls OnEnabled or OnDisabled only on a change.
    virtual void SetEnabled(bool enabled);
    virtual bool IsEnabled() const { return m_enabled; }
    virtual void SetAvailable(bool available) { m_available = available; }
    virtual bool IsAvailable() const { return m_available; }
    virtual bool IsActive() const { return m_enabled && m_available; }
    virtual int32_t GetChildCount() const { return 0; }
    virtual Service* GetChild(int32_t /*index*/) const { return nullptr; }
    virtual const std::vector<Service*>& GetChildren() const;

private:
    bool m_enabled = false;
    bool m_available = true;
};

// The interface name object of I (its kInterfaceName), built on first use.
template <typename I>
const AsciiString& ServiceTypeName() {
    static const AsciiString name(I::kInterfaceName);
    return name;
}

}  // namespace Gantry
