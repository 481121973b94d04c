#pragma once
// The few Windows types and constants the core's calls need, declared here
// ourselves with the values the Windows interfaces give them.
#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using INT = int;
using LPCSTR = const char*;
using LPSTR = char*;
using LPVOID = void*;
using LPDWORD = DWORD*;
using HWND = void*;
using HINSTANCE = void*;
using DWORD_PTR = std::uintptr_t;

inline constexpr BOOL TRUE_ = 1;
inline constexpr BOOL FALSE_ = 0;

inline constexpr INT SW_SHOWNORMAL = 1;
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr int IDOK = 1;
inline constexpr int IDTIMEOUT = 32000;
