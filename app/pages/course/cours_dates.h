#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The date texts of the course file and its forms.
class CoursDates {
public:
    // A stored date (yyyy-MM-dd, possibly with a time) as shown: d/m/y from its three parts,
    // "--" when blank, the stored text itself for any other shape.
    static QString formatDate(const std::optional<QString>& stored);
    // A shown date "d/m/y" whose three parts are whole numbers; none otherwise.
    static std::optional<QDate> parseDisplay(const QString& shown);
    // dd/MM/yyyy, or "" without a date.
    static QString forStorage(const std::optional<QDate>& date);
    // dd/MM/yyyy, or "Choisir une date" without a date.
    static QString display(const std::optional<QDate>& date);
};
