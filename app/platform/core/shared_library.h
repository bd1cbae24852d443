#pragma once

#include <QString>

#include <stdexcept>

// A shared library opened when first needed rather than at start: what the first screen does not
// need is then neither mapped nor relocated before it shows. Users hold one in a function-local
// static built on first use. The library stays open: its functions remain in use.
// In a struct holding a SharedLibrary named library: a member of the same name and type as the
// C function, found in that library when the struct is built.
#define DORVEL_LIBRARY_FUNCTION(name) decltype(&::name) name = library.function<decltype(::name)>(#name)

class SharedLibrary {
public:
    // The library or one of its functions cannot be found; the message is French.
    class Missing : public std::runtime_error {
    public:
        explicit Missing(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    // fileName: the name the dynamic loader knows the library by, or a full path. Throws Missing.
    explicit SharedLibrary(const QString& fileName);

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The named function, with the type its header declares. Throws Missing.
    template <typename Function>
    Function* function(const char* name) const
    {
        return reinterpret_cast<Function*>(address(name));
    }

    // The folder of the loaded file that holds the given code or data.
    static QString folderOf(const void* address);

private:
    void* address(const char* name) const;

    QString m_fileName;
    void* m_handle;
};
