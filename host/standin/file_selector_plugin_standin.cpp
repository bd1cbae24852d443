/*
 * Logs the name held by the registrar it receives, or "no registrar" for a null one.
 */
#include "file_selector_plugin.h"

#include "call_log.h"
#include "plugin_registrar.h"

void FileSelectorPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar) {
  AppendToCallLog("file_selector_plugin registered with " +
                  (registrar != nullptr ? registrar->plugin_name : std::string("no registrar")));
}
