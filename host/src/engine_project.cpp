/*
 * Derives the engine's three file paths from one folder, so that "data" gives data\assets,
 * data\icudtl.dat and data\app.so, and holds the arguments for the entry point.
 */
#include "engine_project.h"

#include <filesystem>
#include <utility>

namespace {

std::wstring JoinPath(const std::wstring& folder, const wchar_t* name) {
  return (std::filesystem::path(folder) / name).wstring();
}

}  // namespace

EngineProject::EngineProject(const std::wstring& data_folder)
    : assets_path_(JoinPath(data_folder, L"assets")),
      icu_data_path_(JoinPath(data_folder, L"icudtl.dat")),
      aot_library_path_(JoinPath(data_folder, L"app.so")) {}

void EngineProject::set_entrypoint_arguments(std::vector<std::string> arguments) {
  entrypoint_arguments_ = std::move(arguments);
}
