/*
 * Logs which registrar it was handed by name, with "no registrar" standing for null.
 */
#include "printing_plugin.h"

#include "call_log.h"
#include "plugin_registrar.h"

void PrintingPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar) {
  AppendToCallLog("printing_plugin registered with " +
                  (registrar != nullptr ? registrar->plugin_name : std::string("no registrar")));
}
