/*
 * Finds the preview library through the address of a function in this one, and looks up its entry.
 */
#include "platform/ui/print_preview_module.h"

#include "platform/core/shared_library.h"

#include <QDir>

namespace {

// The module lies beside the library that holds this function.
QString modulePath()
{
    const QString folder = SharedLibrary::folderOf(reinterpret_cast<const void*>(&modulePath));
    return QDir(folder).filePath(QStringLiteral(DORVEL_PRINT_PREVIEW_MODULE));
}

} // namespace

PrintPreviewModule::NewPreview* PrintPreviewModule::newPreview()
{
    // Both statics last as long as the process, so the entry stays valid. If opening throws, the
    // static stays unset and the next call tries again.
    static const SharedLibrary module(modulePath());
    static NewPreview* const entry = module.function<NewPreview>("dorvel_new_print_preview");
    return entry;
}
