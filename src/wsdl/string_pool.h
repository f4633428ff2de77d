#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

// Names and namespace URIs of the documents, each kept once and known by a number: the model
// compares numbers, never texts. Id 0 is the empty text.
class StringPool {
public:
    StringPool() { id({}); }

    int id(std::string_view text)
    {
        const auto found = m_ids.find(text);
        if (found != m_ids.end()) {
            return found->second;
        }
        const std::string& kept = m_texts.emplace_back(text);
        const int id = int(m_texts.size()) - 1;
        m_ids.emplace(std::string_view(kept), id);
        return id;
    }
    // The id of a text already kept, or -1.
    int find(std::string_view text) const
    {
        const auto found = m_ids.find(text);
        return found == m_ids.end() ? -1 : found->second;
    }
    const std::string& utf8(int id) const { return m_texts[std::size_t(id)]; }
    QString text(int id) const { return QString::fromStdString(m_texts[std::size_t(id)]); }
    std::size_t size() const { return m_texts.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::deque<std::string> m_texts;
    std::unordered_map<std::string_view, int, Hash, std::equal_to<>> m_ids;
};

// A qualified name: namespace and local name as pool ids. An unknown prefix gives ns -1.
struct QualifiedName {
    int ns = 0;
    int local = 0;
    bool isNull() const { return local == 0; }
    bool operator==(const QualifiedName&) const = default;
};
