/*
 * Splits the first line into column names, then turns each later non-empty line into a map from
 * those names to its fields; a file that cannot be read gives no rows.
 */
#pragma once
// Reads a tab-separated table with a header row into rows keyed by column name.

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kestrel::testing {

using TsvRow = std::map<std::string, std::string>;

inline std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        out.push_back(field);
    // getline reports no field after a final tab, so "a\t" would lose its empty second column.
    if (!line.empty() && line.back() == '\t')
        out.emplace_back();
    return out;
}

inline std::vector<TsvRow> readTsv(const std::filesystem::path& path)
{
    std::vector<TsvRow> rows;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line))
        return rows;
    const std::vector<std::string> names = splitTabs(line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const std::vector<std::string> fields = splitTabs(line);
        TsvRow row;
        // Short rows get empty strings for the missing columns; fields beyond the header are
        // dropped.
        for (std::size_t i = 0; i < names.size(); ++i)
            row[names[i]] = i < fields.size() ? fields[i] : std::string();
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace kestrel::testing
