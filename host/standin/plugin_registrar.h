#ifndef DORVEL_HOST_STANDIN_PLUGIN_REGISTRAR_H_
#define DORVEL_HOST_STANDIN_PLUGIN_REGISTRAR_H_

#include <string>

// Shared by the stand-in engine and the stand-in plug-ins only.
struct UiPluginRegistrar {
  std::string plugin_name;
};

#endif  // DORVEL_HOST_STANDIN_PLUGIN_REGISTRAR_H_
