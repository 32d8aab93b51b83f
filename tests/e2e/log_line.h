#pragma once
// The log of the end-to-end helper programs: one line per event, the time
// first, each written to the file at once so that a reader sees it whole.

#include <windows.h>

#include <cstdarg>
#include <cstdio>

inline void WriteLogLine(HANDLE file, unsigned long long time, const char* format, va_list args) {
    char line[256];
    int used = std::snprintf(line, sizeof line, "%llu ", time);
    used += std::vsnprintf(line + used, sizeof line - static_cast<size_t>(used), format, args);
    if (used > static_cast<int>(sizeof line) - 2) used = static_cast<int>(sizeof line) - 2;
    line[used++] = '\n';
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(used), &written, nullptr);
}
