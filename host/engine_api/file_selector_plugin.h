/*
 * Declares one C-linkage function that receives a plug-in registrar; code built with
 * FILE_SELECTOR_PLUGIN_IMPLEMENTATION defined exports it, and other code imports it.
 */
#ifndef DORVEL_HOST_ENGINE_API_FILE_SELECTOR_PLUGIN_H_
#define DORVEL_HOST_ENGINE_API_FILE_SELECTOR_PLUGIN_H_

#include "ui_engine.h"

#ifdef FILE_SELECTOR_PLUGIN_IMPLEMENTATION
#define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

FILE_SELECTOR_PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(
    UiPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif  // DORVEL_HOST_ENGINE_API_FILE_SELECTOR_PLUGIN_H_
