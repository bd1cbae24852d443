/*
 * Opens a library once, in the constructor, and finds its functions by name through that handle; a
 * failure of either step becomes a Missing exception carrying the file name.
 */
#include "platform/core/shared_library.h"

#include <QFileInfo>

#include <dlfcn.h>

// RTLD_NOW resolves every function the library needs here, so an unresolved one throws now instead
// of ending the process at a later call.
SharedLibrary::SharedLibrary(const QString& fileName)
    : m_fileName(fileName), m_handle(dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        throw Missing(QStringLiteral("La bibliothèque %1 ne peut pas être chargée : %2")
                          .arg(fileName, QString::fromLocal8Bit(dlerror())));
}

void* SharedLibrary::address(const char* name) const
{
    void* found = dlsym(m_handle, name);
    if (!found)
        throw Missing(QStringLiteral("La fonction %1 manque dans la bibliothèque %2.")
                          .arg(QString::fromLatin1(name), m_fileName));
    return found;
}

QString SharedLibrary::folderOf(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}
