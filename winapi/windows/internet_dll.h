#pragma once
// The system's own Internet functions (wininet.dll), in their wide forms,
// each looked up by name at its first call. Handles are the system's. Texts
// may be null where the system takes a null pointer.
#include <cstdint>

namespace wininet {

using SystemHandle = void*;

SystemHandle SystemInternetOpen(const wchar_t* agent, std::uint32_t access_type, const wchar_t* proxy,
                                const wchar_t* proxy_bypass, std::uint32_t flags);
SystemHandle SystemInternetConnect(SystemHandle session, const wchar_t* server_name, std::uint16_t port,
                                   const wchar_t* user_name, const wchar_t* password, std::uint32_t service,
                                   std::uint32_t flags, std::uintptr_t context);
SystemHandle SystemHttpOpenRequest(SystemHandle connection, const wchar_t* verb, const wchar_t* object_name,
                                   const wchar_t* version, const wchar_t* referrer, const wchar_t** accept_types,
                                   std::uint32_t flags, std::uintptr_t context);
bool SystemInternetSetOption(SystemHandle handle, std::uint32_t option, void* buffer, std::uint32_t length);
bool SystemHttpSendRequest(SystemHandle request, const wchar_t* headers, std::uint32_t headers_length,
                           void* optional, std::uint32_t optional_length);
bool SystemInternetReadFile(SystemHandle file, void* buffer, std::uint32_t bytes_to_read,
                            std::uint32_t* bytes_read);
// Waits for body bytes, as a read would, and tells how many can be read at
// once; 0 at the end of the body.
bool SystemInternetQueryDataAvailable(SystemHandle file, std::uint32_t* available);
bool SystemInternetCloseHandle(SystemHandle handle);
// `length` is in bytes, in and out.
bool SystemHttpQueryInfo(SystemHandle request, std::uint32_t info_level, void* buffer, std::uint32_t* length);

// The thread's last-error code, as the system's own failures leave it.
void SetLastErrorCode(std::uint32_t code);
std::uint32_t LastErrorCode();

}  // namespace wininet
