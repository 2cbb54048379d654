// Composing a mail by opening a mailto link through the platform.
#pragma once

#include <string>

namespace Gantry {

// Keeps letters, digits and - . * _; every other byte becomes %XX.
std::string UrlEncodeForMail(const char* text);
std::string BuildMailtoUrl(const char* address, const char* subject, const char* body);

// The platform layer installs how a URL is opened; without one nothing opens.
using OpenUrlHandler = bool (*)(const char* url);
OpenUrlHandler SetOpenUrlHandler(OpenUrlHandler handler);

bool OpenMailComposer(const char* address, const char* subject, const char* body);

}  // namespace Gantry
