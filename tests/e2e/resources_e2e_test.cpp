// What Windows reads from scankeys.exe before running it: the manifest
// (common controls 6, per-monitor DPI awareness, the program's name and
// version), the version resource and the icon, with the project's version.

#include "e2e_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace scankeys::e2e {
namespace {

// Inspects the built executable as data, without starting it. The test framework builds a new
// fixture for each test, so each has its own AppFolder and its own mapping of the executable.
// Manifest and icon are looked up through that mapping, while the version block is read by file
// path. A failed assertion in SetUp keeps the test body from running, so the tests can use the
// module handle unchecked.
class ResourcesE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Ready());
        // Mapped only for its resources: no entry point runs and no imports are loaded.
        module = LoadLibraryExW(folder.Exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        // Also runs after a failed SetUp, when the handle may still be null.
        if (module) FreeLibrary(module);
    }

    // Copies the bytes out with their stored size, since resource data need not end in a null. An
    // absent resource gives an empty string.
    std::string Resource(const wchar_t* name, const wchar_t* type) const {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return "";
        const void* bytes = LockResource(LoadResource(module, found));
        return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : "";
    }

    AppFolder folder{ScankeysExe()};
    HMODULE module = nullptr;
};

TEST_F(ResourcesE2e, ManifestAsksForCommonControls6AndPerMonitorDpiAwareness) {
    // Type 24 is RT_MANIFEST, and ID 1 is the one Windows applies when it creates a process.
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty()) << "no manifest for the process";
    EXPECT_NE(manifest.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm<"), std::string::npos) << "per monitor on Windows 8.1 too";
    EXPECT_NE(manifest.find(R"(name="scankeys" version=")" SCANKEYS_VERSION R"(.0")"), std::string::npos);
}

TEST_F(ResourcesE2e, VersionResourceCarriesTheProjectsVersion) {
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(SCANKEYS_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(folder.Exe().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(folder.Exe().c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointer returned points into block, so block must outlive it.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit parts: 1.2.3 gives 0x00010002 here and 0x00030000 below, so the
    // fourth part must be zero.
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);

    auto text = [&](const wchar_t* key) -> std::wstring {
        wchar_t* value = nullptr;
        UINT chars = 0;
        // 0411 is Japanese and 04B0 is code page 1200, Unicode; strings stored under another pair
        // are not found and read as empty.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + key;
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &chars)) return L"";
        return value;
    };
    EXPECT_EQ(text(L"ProductName"), L"scankeys");
    EXPECT_EQ(text(L"OriginalFilename"), L"scankeys.exe");
    const std::string version = SCANKEYS_VERSION;
    EXPECT_EQ(text(L"ProductVersion"), std::wstring(version.begin(), version.end()));
}

TEST_F(ResourcesE2e, IconComesInTheSizesTheShellAsksFor) {
    ASSERT_NE(FindResourceW(module, L"APPICON", MAKEINTRESOURCEW(14)), nullptr) << "RT_GROUP_ICON APPICON";
    for (int size : {16, 24, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, L"APPICON", IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, size);
        // GetIconInfo hands out bitmap copies that DestroyIcon does not free, so each is deleted
        // here.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

}  // namespace
}  // namespace scankeys::e2e
