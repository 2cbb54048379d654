/*
 * Listens for the return to the foreground as long as the object lives. When the store reports a
 * change, the login record is searched, and a newer login from another device goes to the record's
 * listener.
 */
#include "providers/Provider_Owui/ICloudHelper.h"

#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/os/ICloudKeyValueStore.h"
#include "providers/Provider_Owui/ICloudLoginRecord.h"

ICloudHelper::ICloudHelper() {
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.AddListener(
        this, &ICloudHelper::OnEnterForeground);
}

ICloudHelper::~ICloudHelper() {
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.RemoveListener(
        this, &ICloudHelper::OnEnterForeground);
}

void ICloudHelper::UpdateKVStoreItems() {
    ICloudLoginRecord& record = ICloudLoginRecord::GetInstance();
    const NewerLogin* newer = record.FindNewerLogin();
    // The record owns the login passed here; the listener must not delete it.
    if (newer != nullptr && record.GetListener()) record.GetListener()(newer);
}

void ICloudHelper::OnEnterForeground() {
    if (Gantry::ICloudKeyValueStore::GetInstance().ReloadIfChanged()) UpdateKVStoreItems();
}
