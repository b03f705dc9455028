#pragma once

// Data files that are not scenes (a skin, a table of tuning), read into any type that lists
// its fields():
//
//     SkinFile skin;
//     std::vector<std::string> errors;
//     if (!eng::readDataFile(path, skin, errors)) ... log errors, use a fallback
//
// Strictly: a key that is no field, a value of the wrong type, a number list of the wrong
// length are errors, each naming the field by its path in the file ("bones[3].length").
// Fields the file leaves out keep the values they had.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/fields.hpp"

namespace eng {

using DataVisitor = std::function<void(Fields&)>;

// False, with the reasons in `errors` (nothing added on success), when the text is not a
// JSON object or any of it does not fit the fields.
bool parseDataText(std::string_view text, const DataVisitor& visit, std::vector<std::string>& errors);
bool readDataFile(const std::string& path, const DataVisitor& visit, std::vector<std::string>& errors);

template <class T>
bool readDataFile(const std::string& path, T& out, std::vector<std::string>& errors) {
    return readDataFile(path, [&](Fields& f) { out.fields(f); }, errors);
}
template <class T>
bool parseDataText(std::string_view text, T& out, std::vector<std::string>& errors) {
    return parseDataText(text, [&](Fields& f) { out.fields(f); }, errors);
}

}  // namespace eng
