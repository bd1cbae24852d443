/*
 * Declares one C-linkage function that receives a plug-in registrar, exported where
 * PRINTING_PLUGIN_IMPLEMENTATION is defined and imported by code built without it.
 */
#ifndef DORVEL_HOST_ENGINE_API_PRINTING_PLUGIN_H_
#define DORVEL_HOST_ENGINE_API_PRINTING_PLUGIN_H_

#include "ui_engine.h"

#ifdef PRINTING_PLUGIN_IMPLEMENTATION
#define PRINTING_PLUGIN_EXPORT __declspec(dllexport)
#else
#define PRINTING_PLUGIN_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

PRINTING_PLUGIN_EXPORT void PrintingPluginRegisterWithRegistrar(UiPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif

#endif  // DORVEL_HOST_ENGINE_API_PRINTING_PLUGIN_H_
