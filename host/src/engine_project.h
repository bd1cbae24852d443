#ifndef DORVEL_HOST_ENGINE_PROJECT_H_
#define DORVEL_HOST_ENGINE_PROJECT_H_

#include <string>
#include <vector>

// What the engine needs to start: where the application's files lie (relative
// to the program's folder) and what its entry point receives.
class EngineProject {
 public:
  explicit EngineProject(const std::wstring& data_folder);

  const std::wstring& assets_path() const { return assets_path_; }
  const std::wstring& icu_data_path() const { return icu_data_path_; }
  const std::wstring& aot_library_path() const { return aot_library_path_; }
  const std::string& entrypoint() const { return entrypoint_; }
  const std::vector<std::string>& entrypoint_arguments() const { return entrypoint_arguments_; }

  void set_entrypoint_arguments(std::vector<std::string> arguments);

 private:
  std::wstring assets_path_;
  std::wstring icu_data_path_;
  std::wstring aot_library_path_;
  std::string entrypoint_;  // empty: the application's default entry point
  std::vector<std::string> entrypoint_arguments_;  // UTF-8
};

#endif  // DORVEL_HOST_ENGINE_PROJECT_H_
