/*
 * Turns paths into file URLs and back, and trims and tidies paths, by text alone. `fromPath`
 * encodes what `path` decodes, while `parent` works on the encoded text and so keeps the escapes
 * as they were written. Both readers let Boost.URL check the URL first, and both cut trailing
 * slashes with `withoutTrailingSlash`.
 */
#include "values/FileURL.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include <boost/url/parse.hpp>

namespace quarrow::FileURL {
namespace {

// `lower` must already be lower case, since just `text` is folded: "FILE" equals "file", but no
// text equals "File".
bool equalsFolded(std::string_view text, std::string_view lower)
{
    // The cast matters: `tolower` is undefined for the negative values a plain `char` can hold.
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
        [](char a, char b) { return char(std::tolower(static_cast<unsigned char>(a))) == b; });
}

/// Percent-encodes everything but the characters a URL path may hold as they are.
std::string encodedPath(std::string_view path)
{
    static constexpr std::string_view kept = "-._~!$&'()*+,;=:@/";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        auto byte = static_cast<unsigned char>(c);
        // The limit to ASCII keeps a locale's idea of a letter out: "é" is the bytes C3 A9 and
        // becomes "%C3%A9".
        if (std::isalnum(byte) != 0 && byte < 0x80)
            out += c;
        else if (kept.find(c) != std::string_view::npos)
            out += c;
        else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

} // namespace

std::string fromPath(std::string_view path, bool isDirectory)
{
    std::string full(path.empty() ? std::string_view("/") : path);
    if (full.front() != '/')
        full.insert(full.begin(), '/');
    if (isDirectory && full.back() != '/')
        full += '/';
    return "file://" + encodedPath(full);
}

std::optional<std::string> path(std::string_view url)
{
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || !equalsFolded(parsed->scheme(), "file"))
        return std::nullopt;
    if (parsed->has_authority()) {
        auto host = parsed->encoded_host();
        if (!host.empty() && !equalsFolded(host, "localhost"))
            return std::nullopt;
    }
    std::string decoded = parsed->path();
    // An escape "%00" decodes to NUL, where a C function would take the path to end.
    if (decoded.find('\0') != std::string::npos)
        return std::nullopt;
    if (decoded.empty())
        decoded = "/";
    decoded.resize(withoutTrailingSlash(decoded).size());
    return decoded;
}

bool isFileURL(std::string_view url)
{
    return path(url).has_value();
}

std::optional<std::string> parent(std::string_view url)
{
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        return std::nullopt;
    std::string encoded(parsed->encoded_path());
    if (encoded.empty() || encoded.front() != '/')
        return std::nullopt;
    encoded.resize(withoutTrailingSlash(encoded).size());
    // Found in every case, as the text starts with "/": "/a/b" is cut after index 2 to "/a/", and
    // "/" stays whole.
    auto slash = encoded.rfind('/');
    encoded.resize(slash + 1);
    std::string result(parsed->scheme());
    result += ':';
    if (parsed->has_authority()) {
        result += "//";
        result += std::string_view(parsed->encoded_authority());
    }
    return result + encoded;
}

std::string standardizedPath(std::string_view path)
{
    const bool isAbsolute = !path.empty() && path.front() == '/';
    const std::size_t length = path.size();
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        auto end = path.find('/');
        auto part = path.substr(0, end);
        if (part == "..") {
            // A kept ".." can't cancel another one, so relative "a/../../b" gives "../b"; "/../b"
            // gives "/b", as nothing lies above the root.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!isAbsolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (end == std::string_view::npos)
            break;
        path.remove_prefix(end + 1);
    }
    std::string out;
    out.reserve(length + 1);
    for (const auto& part : parts) {
        if (isAbsolute || !out.empty())
            out += '/';
        out += part;
    }
    if (isAbsolute && out.empty())
        out.push_back('/');
    return out;
}

std::string_view withoutTrailingSlash(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

} // namespace quarrow::FileURL
