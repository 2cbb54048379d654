// What the client needs of the platform: network state, device texts, files
// and HTTP. The engine's provider implements it; tests have their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

enum class DeviceString : int32_t {
    kDeviceId = 0,
    kDeviceType = 1,
    kSystemVersion = 3,
    kLanguage = 5,
    kModel = 6,
    kManufacturer = 7,
    kLocaleCountry = 8,
};

enum class FileMode : int32_t {
    kRead = 1,           // an existing file
    kCreateReplace = 14  // a new or replaced file, written whole
};

enum class HttpMethod : int32_t { kGet = 0, kPost = 1 };

enum class HttpState : int32_t {
    kFailed = 0,  // failed, or finished with a status other than 200
    kInProgress = 1,
    kSucceeded = 2,  // finished with status 200
    kCreated = 3,
};

class IHostFile : public RefCounted {
public:
    // False when a written file could not replace the old one whole (the old
    // one then stays); a read file always closes.
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual int64_t GetSize() = 0;
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual size_t Read(size_t capacity, void* buffer, size_t count) = 0;
    // The size on success, else 0. A written file replaces the old one only
    // when closed whole.
    virtual size_t Write(size_t size, const void* data) = 0;
};

class IHostHttpRequest : public RefCounted {
public:
    virtual void Cancel() = 0;
    virtual void AddHeader(const char* name, const char* value) = 0;
    // Null until a reply arrived.
    virtual const char* GetResponseContentType() = 0;
    virtual void Send(const void* body, size_t length) = 0;
    virtual HttpState GetState() = 0;
    virtual size_t GetResponseRemaining() = 0;
    virtual size_t ReadResponse(void* buffer, size_t length) = 0;
};

class IHost : public RefCounted {
public:
    virtual bool IsReachable() = 0;
    // "" when the host has none; null is taken as "none" too.
    virtual const char* GetDeviceString(DeviceString index) = 0;
    virtual const char* GetApplicationFolder() = 0;
    virtual const char* GetSaveFolder() = 0;
    // 0 when the file exists, -1 when not.
    virtual int GetFileInfo(const char* path) = 0;
    virtual bool DeleteFile(const char* path) = 0;
    // Gives whatever stands under `from` (a file, a folder, a link itself)
    // the name `to` beside it, never replacing anything there; false when it
    // cannot. A file that cannot be read is kept this way.
    virtual bool MoveFile(const char* from, const char* to) = 0;
    // One reference for the caller, or null.
    virtual IHostFile* OpenFile(const char* path, FileMode mode) = 0;
    // One reference for the caller. Every request carries a non-zero time-out.
    virtual IHostHttpRequest* CreateHttpRequest(const char* url, HttpMethod method) = 0;
};

}  // namespace Orbwire
