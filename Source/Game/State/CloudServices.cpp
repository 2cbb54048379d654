/*
 * Holds four process-wide pointers, null until their setters run and handed back as they are by
 * the getters; nothing here deletes them, so whoever sets one keeps it alive and sets null or a
 * replacement before destroying it.
 */
#include "Source/Game/State/CloudServices.h"

#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace GameServices {
namespace {
CloudUser* g_primaryUser = nullptr;
CloudService* g_cloudService = nullptr;
BankService* g_bankService = nullptr;
SaveHost* g_saveHost = nullptr;
}  // namespace

CloudUser* GetPrimaryUser() {
    return g_primaryUser;
}
void SetPrimaryUser(CloudUser* user) {
    g_primaryUser = user;
}
CloudService* GetCloudService() {
    return g_cloudService;
}
void SetCloudService(CloudService* service) {
    g_cloudService = service;
}
BankService* GetBankService() {
    return g_bankService;
}
void SetBankService(BankService* service) {
    g_bankService = service;
}
SaveHost* GetSaveHost() {
    return g_saveHost;
}
void SetSaveHost(SaveHost* host) {
    g_saveHost = host;
}
}  // namespace GameServices

}  // namespace Tunemoor
