/*
 * Checks the resources built into dorvel.exe, which must lie in the folder of the test program,
 * without running it. One case reads the version block and compares its strings; the other maps
 * the program as data and looks for manifest parts and the icon group. The two reading helpers
 * answer an empty string when their entry is absent, so a missing resource shows up as a failed
 * check and the other checks still run.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "host_process.h"
#include "resource_ids.h"
#include "test_harness.h"

namespace {

std::wstring HostProgramPath() {
  return HostProcess::ProgramFolder() + L"\\dorvel.exe";
}

std::wstring VersionString(const std::vector<char>& version_info, const std::wstring& name) {
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(version_info.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &size) ||
      size < sizeof(Translation)) {
    return {};
  }
  wchar_t query[128];
  swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
           translation->code_page, name.c_str());
  wchar_t* value = nullptr;
  if (!VerQueryValueW(version_info.data(), query, reinterpret_cast<void**>(&value), &size)) {
    return {};
  }
  return value;
}

void CarriesVersionResource() {
  const std::wstring program = HostProgramPath();
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
  ASSERT_TRUE(size > 0);
  std::vector<char> version_info(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, version_info.data()));
  struct Row {
    const wchar_t* name;
    const wchar_t* value;
  };
  const Row rows[] = {
      {L"FileVersion", L"1.0.0+2"},      {L"ProductVersion", L"1.0.0+2"},
      {L"ProductName", L"Dorvel"},       {L"FileDescription", L"Dorvel"},
      {L"InternalName", L"dorvel"},      {L"OriginalFilename", L"dorvel.exe"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(VersionString(version_info, row.name), std::wstring(row.value));
  }
}

std::string ManifestText(HMODULE program) {
  const HRSRC resource = FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (resource == nullptr) {
    return {};
  }
  // A resource carries no promised terminator, so the text's length comes from SizeofResource. The
  // string returned is a copy and outlives the mapping.
  const char* text = static_cast<const char*>(LockResource(LoadResource(program, resource)));
  return std::string(text, SizeofResource(program, resource));
}

void CarriesManifestAndIcon() {
  const HMODULE program = LoadLibraryExW(HostProgramPath().c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(program != nullptr);
  const std::string manifest = ManifestText(program);
  for (const char* part : {
           "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
           ">PerMonitorV2</dpiAwareness>",
           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
       }) {
    // The failed condition's text is the same for each part, so the label is what tells them apart
    // in a report.
    TestHarness::RowLabel label(part);
    EXPECT_TRUE(manifest.find(part) != std::string::npos);
  }
  EXPECT_TRUE(FindResourceW(program, MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON) != nullptr);
  FreeLibrary(program);
}

}  // namespace

int main() {
  return TestHarness::Run({
      {"carries the version resource", CarriesVersionResource},
      {"carries the manifest and the icon", CarriesManifestAndIcon},
  });
}
