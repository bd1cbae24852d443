#pragma once

#include <QString>

#include <exception>

// The standard text form of any error, as the screens show it.
QString errorText(const std::exception& error);
QString errorText(std::exception_ptr error);
